// The tactical screen's share of the heads-up windows: the thinking
// indicator's messages (1135-1137) and the thinking display, the progress
// hook of the document, and the per-frame filling of the land, selection,
// operator and HQ map windows.
#include "tactics/screen/tactics_screen.h"

#include "app/footer_util.h"
#include "engine/ui/ui_player.h"

#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_messages.h"
#include "tactics/screen/app_turn_screens.h"
#include "tactics/screen/tac_map_thread.h"
#include "tactics/screen/tac_hud_ports.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_document.h"
#include "tactics/unit_group.h"

#include <algorithm>
#include <atomic>

using namespace ov::ui;
using namespace ov::app;

namespace ov::tactics {

namespace {

std::atomic<bool> g_thinkingDisplay{false};

constexpr int HUD_HIDEABLE = 75;

} // namespace

bool IsThinkingDisplayOn()
{
    return g_thinkingDisplay.load();
}

void SetThinkingDisplayFlag(bool on)
{
    g_thinkingDisplay = on;
}

void GMainWinTactics::EnterThinkingDisplay()
{
    if (hud_.thinkingDisplay)
        return;
    hud_.thinkingDisplay = true;
    SetThinkingDisplayFlag(true);
    hud_.thinkingHidden.clear();
    // Every shown child is hidden and remembered, the map too (the map window
    // hides itself while the display lasts); the map and the indicator then
    // show.
    for (int id = 0; id < HUD_HIDEABLE; ++id)
        if (AWindow* w = FindChild(id); w && w->IsVisible()) {
            w->SetVisible(false);
            hud_.thinkingHidden.push_back(id);
        }
    for (int id : {tacchild::THINKING, tacchild::MAP})
        if (AWindow* w = FindChild(id))
            w->SetVisible(true);
    // The panel's, the command strip's and the footer's layouts draw apart
    // from their windows: the shown ones are hidden too.
    hud_.thinkingHiddenLayouts.clear();
    for (UIPlayer* layout : ThinkingLayouts())
        if (layout->IsShown()) {
            layout->SetShown(false);
            hud_.thinkingHiddenLayouts.push_back(layout);
        }
}

std::vector<UIPlayer*> GMainWinTactics::ThinkingLayouts()
{
    std::vector<UIPlayer*> layouts;
    if (auto* holder = dynamic_cast<const TacLayoutHolder*>(FindChild(tacchild::PANEL)))
        holder->AppendLayouts(layouts);
    const std::vector<UIPlayer*> rest = StripAndFooterLayouts();
    layouts.insert(layouts.end(), rest.begin(), rest.end());
    return layouts;
}

std::vector<UIPlayer*> GMainWinTactics::StripAndFooterLayouts()
{
    std::vector<UIPlayer*> layouts;
    if (auto* holder = dynamic_cast<const TacLayoutHolder*>(FindChild(tacchild::COMMAND_MENU)))
        holder->AppendLayouts(layouts);
    if (const CFooterUtil* footer = Footer())
        for (int slot = 0; slot < footer->GetLayoutCount(); ++slot)
            if (UIPlayer* layout = footer->GetLayout(slot))
                layouts.push_back(layout);
    return layouts;
}

void GMainWinTactics::ShowStripAndFooter(bool show)
{
    if (show != hud_.stripFooterHidden)
        return; // already so
    hud_.stripFooterHidden = !show;
    if (!show) {
        hud_.stripFooterHiddenLayouts.clear();
        for (UIPlayer* layout : StripAndFooterLayouts())
            if (layout->IsShown()) {
                layout->SetShown(false);
                hud_.stripFooterHiddenLayouts.push_back(layout);
            }
        return;
    }
    // Only layouts that still belong to the windows are shown again.
    const std::vector<UIPlayer*> layouts = StripAndFooterLayouts();
    for (UIPlayer* layout : hud_.stripFooterHiddenLayouts)
        if (std::find(layouts.begin(), layouts.end(), layout) != layouts.end())
            layout->SetShown(true);
    hud_.stripFooterHiddenLayouts.clear();
}

void GMainWinTactics::LeaveThinkingDisplay()
{
    if (!hud_.thinkingDisplay)
        return;
    hud_.thinkingDisplay = false;
    for (int id : hud_.thinkingHidden)
        if (AWindow* w = FindChild(id))
            w->SetVisible(true);
    hud_.thinkingHidden.clear();
    // Only layouts that still belong to the windows are shown again.
    const std::vector<UIPlayer*> layouts = ThinkingLayouts();
    for (UIPlayer* layout : hud_.thinkingHiddenLayouts)
        if (std::find(layouts.begin(), layouts.end(), layout) != layouts.end())
            layout->SetShown(true);
    hud_.thinkingHiddenLayouts.clear();
    SetThinkingDisplayFlag(false);
    if (AWindow* w = FindChild(tacchild::THINKING))
        w->SetVisible(false);
}

void GMainWinTactics::OnThinkingStart(int flag)
{
    AWindow* w = FindChild(tacchild::THINKING);
    if (!w)
        return;
    // A passive indicator leaves the screen as it is; it is passive unless
    // the turn thread asked for the display, and then only without an end
    // request.
    if (auto* port = dynamic_cast<TacThinkingPort*>(w))
        port->SetPassive(flag > 0 ? tacdoc::getEndRequest() != 0 : true);
    w->Open(0);
}

void GMainWinTactics::OnThinkProgress(int percent, int flag)
{
    if (auto* port = dynamic_cast<TacThinkingPort*>(FindChild(tacchild::THINKING)))
        port->SetProgress(percent, doc_ ? doc_->turn().phase().GetCurrentSide() : 0);
    if (flag <= 0 || !doc_)
        return;
    // The held event goes before it is signalled: once signalled, the turn
    // thread may hold the next one.
    ov::model::zqCEvent* held = doc_->turn().thinkProgressEvent();
    doc_->turn().dropThinkProgressEvent();
    if (held)
        held->signal();
}

void GMainWinTactics::OnThinkingEnd(ov::model::zqCEvent* ev)
{
    AWindow* w = FindChild(tacchild::THINKING);
    if (w) {
        bool handBack = false;
        if (auto* port = dynamic_cast<TacThinkingPort*>(w))
            handBack = port->IsPassive();
        else if (auto* target = dynamic_cast<TacRequestTarget*>(w))
            handBack = target->IsShownState();
        if (handBack) {
            if (GPlayer* p = CurrentPlayer())
                p->SetCommandResult(cmdresult::NOTHING);
            PostInput(tacinput::RESULT);
        }
        w->Close(0);
    }
    if (ev)
        ev->signal(); // also without the indicator: the computer turn waits on it
}

void GMainWinTactics::InstallThinkProgress()
{
    if (!doc_ || !screens_)
        return;
    // The turn thread reports; the indicator hears of it on the main thread
    // through message 1137, with 1 when the document holds an event for it.
    AppTurnScreens* screens = screens_.get();
    ov::model::KVORDocument* doc = doc_;
    doc_->services().reportThinkProgress = [screens, doc](int percent) {
        screens->post(ov::MSG_COMMAND_PANEL, percent, doc->turn().thinkProgressEvent() ? 1 : 0);
    };
}

void GMainWinTactics::RemoveThinkProgress()
{
    if (doc_) {
        doc_->services().reportThinkProgress = nullptr;
        doc_->events().eventState().hooks.showStageText = nullptr;
        doc_->events().eventState().hooks.playOfficerVoice = nullptr;
    }
}

void GMainWinTactics::InstallHudHooks()
{
    // The windows outlive the engine threads: the screen stops those first.
    if (auto* op = dynamic_cast<TacOperatorPort*>(FindChild(tacchild::OPERATOR)); op && doc_) {
        doc_->events().eventState().hooks.showStageText = [op](const char* text) {
            op->ShowMessage(text);
            return true;
        };
        doc_->events().eventState().hooks.playOfficerVoice = [op](int officer, int line) {
            op->PlayVoice(officer, line);
        };
    }
    auto* result = dynamic_cast<TacCommandResultPort*>(FindChild(tacchild::COMMAND_RESULT));
    if (result && mapThread_)
        mapThread_->SetHexCommandHooks(
            [result](int command, int side, int troop, int col, int row) {
                result->ShowHexCommand(command, side, troop, col, row);
            },
            [result](int col, int row) { result->RememberHexLand(col, row); });
    // The turn thread shows its own actions' result (a computer side taking
    // a base of a person-played one): the hex's land is remembered as the
    // call comes, before the action changes it.
    if (result && screens_)
        screens_->onHexCommand = [result](int command, int side, int troop, int col, int row) {
            result->RememberHexLand(col, row);
            result->ShowHexCommand(command, side, troop, col, row);
        };
}

void GMainWinTactics::SetHighlightedTroop(int side, int index)
{
    hud_.highlightSide = side;
    hud_.highlightIndex = index;
}

void GMainWinTactics::GetHighlightedTroop(int* side, int* index) const
{
    *side = hud_.highlightSide;
    *index = hud_.highlightIndex;
}

void GMainWinTactics::StepTroopByPad(uint32_t pressed)
{
    auto* panel = dynamic_cast<TacInfoPanelPort*>(FindChild(tacchild::PANEL));
    if (!panel || !(pressed & 0xF0))
        return;
    if (pressed & 0xA0)
        panel->SelectPrevious((pressed & 0x20) != 0);
    else
        panel->SelectNext((pressed & 0x10) != 0);
}

void GMainWinTactics::RequestHudRefresh()
{
    hud_.refresh = true;
}

void GMainWinTactics::RunHudStep()
{
    if (!doc_)
        return;
    // The unit table follows the side on the move.
    auto* panel = dynamic_cast<TacInfoPanelPort*>(FindChild(tacchild::PANEL));
    if (panel && hud_.panelSide != currentSide_) {
        hud_.panelSide = currentSide_;
        panel->SetSide(currentSide_);
    }
    // The HQ map's information block while a person plays, unless the
    // heads-up windows are hidden (a fight or a window over the map).
    const int side = doc_->turn().phase().GetCurrentSide();
    if (!hudHidden_ && doc_->sides().isSideInPlayChecked(side) && tacdoc::getEndRequest() == 0)
        if (panel)
            panel->ShowThinking(0, -1);
    // The operator's name and picture, once.
    if (auto* op = dynamic_cast<TacOperatorPort*>(FindChild(tacchild::OPERATOR)); op && op->IsOperatorPending()) {
        const ov::model::OfficerRecord* o = ov::model::StageOperator(*doc_);
        op->SetOperator(o ? o->Name() : "", o ? o->Portrait() : 0);
    }
    RunRealFightOverlay();
    int col = -1, row = -1;
    if (TacMapWindowPort* map = MapWindow())
        map->GetCursorHex(&col, &row);
    FollowCursorInUnitTable(panel, col, row);
    if (hudHidden_ || hud_.thinkingDisplay)
        return;
    if (col == hud_.col && row == hud_.row && !hud_.refresh)
        return;
    hud_.col = col;
    hud_.row = row;
    hud_.refresh = false;
    if (AWindow* land = FindChild(tacchild::LAND_INFO)) {
        if (auto* port = dynamic_cast<TacLandInfoPort*>(land)) {
            if (port->IsClosed())
                land->Open(0);
            port->ShowHex(col, row);
        }
    }
    if (auto* sel = dynamic_cast<TacSelectingPort*>(FindChild(tacchild::SELECTING)))
        sel->ShowForHex(col, row);
}

void GMainWinTactics::FollowCursorInUnitTable(TacInfoPanelPort* panel, int col, int row)
{
    if (!panel || !tacdoc::IsInsideMap(col, row))
        return;
    const bool moved = col != lastCol_ || row != lastRow_;
    if (moved || refreshRequested_ || refreshForced_) {
        // The piece the hex shows (the lowest layer's), when the viewing side
        // may see it.
        GUnitGroup* group = UnitGroup();
        GOUnit* piece = group ? group->PickAtHex(MakeHexPos(col, row, 0)) : nullptr;
        const int view = tacdoc::ViewSide();
        const bool shown = piece && piece->IsOnMap() &&
                           (piece->GetSide() == view ||
                            tacdoc::IsTroopVisibleToSide(view, piece->GetSide(), piece->GetTroopIndex()));
        if (!piece)
            panel->ClearSelection();
        if (refreshRequested_) {
            panel->SelectTroopAtHex(col, row);
            refreshRequested_ = false;
        }
        if (refreshForced_ || moved) {
            if (shown)
                panel->SelectTroopByKey(piece->GetSide(), piece->GetTroopIndex());
            refreshForced_ = false;
        }
    }
    lastCol_ = col;
    lastRow_ = row;
}

void GMainWinTactics::RunRealFightOverlay()
{
    AWindow* w = FindChild(tacchild::REAL_FIGHT);
    auto* overlay = dynamic_cast<TacRealFightPort*>(w);
    if (!overlay)
        return;
    // Until the 3D view opens and closes the overlay itself, the screen does:
    // filled while the fight waits, opened once the view took it, closed
    // when the view has gone.
    if (battleRecord_) {
        if (battleRecord_ != hud_.fight)
            overlay->SetFight(*battleRecord_, doc_->turn().getCriticalHitFlag(0), doc_->turn().getCriticalHitFlag(1));
        hud_.fight = battleRecord_;
        return;
    }
    if (hud_.fight) {
        hud_.fight = nullptr;
        w->Open(0);
        hud_.overlayFrames = 0;
        return;
    }
    if (!overlay->IsOpen())
        return;
    AWindow* view = FindChild(tacchild::VIEW_3D);
    if (++hud_.overlayFrames > 1 && !(view && view->IsVisible()))
        w->Close(0);
}

}  // namespace ov::tactics
