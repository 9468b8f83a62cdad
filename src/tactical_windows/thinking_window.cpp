/*
 * Keeps the screen's thinking display in step with the option and passes the progress on to the HQ
 * map, and fills the labels of a separate state panel. Open enters the display, FrameWork checks
 * the option again while the window is visible, and Close leaves the display if this window still
 * holds it. The flag displayEntered_ carries that ownership between the three calls. In the state
 * panel, OnCreate makes the labels that Refresh later fills from the document.
 */
#include "tactical_windows/thinking_window.h"

#include "app/game_options.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hq_map.h"
#include "tactical_windows/land_panel.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_accessors.h"

#include <cstdio>

using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

bool DrawInThinking()
{
    const GameOptions* o = GetGameOptions();
    return o && o->drawInThinking != 0;
}

} // namespace

GMainWinTactics* GWinThinking::Screen() const
{
    return dynamic_cast<GMainWinTactics*>(GetParent());
}

void GWinThinking::Open(int how)
{
    // The passive flag has to be set before Open to keep the display untouched. Close clears it
    // again, so it holds for one showing.
    if (DrawInThinking() && !passive_) {
        displayEntered_ = true;
        if (GMainWinTactics* screen = Screen())
            screen->EnterThinkingDisplay();
    }
    GWindow::Open(how);
    progress_ = 0;
}

void GWinThinking::Close(int how)
{
    GWindow::Close(how);
    // FrameWork clears displayEntered_ when it leaves the display early, so the display is not
    // left a second time here.
    if (displayEntered_ && !passive_)
        if (GMainWinTactics* screen = Screen())
            screen->LeaveThinkingDisplay();
    displayEntered_ = false;
    passive_ = false;
}

void GWinThinking::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!IsVisible())
        return;
    GMainWinTactics* screen = Screen();
    // A change of the option while the computer thinks takes effect at once,
    // but never under the command menu.
    if (screen && !passive_ && !screen->IsStartMenuVisible()) {
        const bool want = DrawInThinking();
        if (!want && screen->IsThinkingDisplayEntered()) {
            screen->LeaveThinkingDisplay();
            SetVisible(true);
            displayEntered_ = false;
        } else if (want && !screen->IsThinkingDisplayEntered()) {
            screen->EnterThinkingDisplay();
            displayEntered_ = true;
        }
    }
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!screen || !doc)
        return;
    const int side = doc->turn().phase().GetCurrentSide();
    // With no end request and the current side in play, the HQ map is told nothing.
    if (tacdoc::getEndRequest() == 0 && doc->sides().isSideInPlay(side))
        return;
    if (AWindow* panel = screen->FindChild(tacchild::PANEL))
        if (auto* hq = dynamic_cast<GWinTacHQMap*>(panel->FindChild(tacchild::PANEL_HQ_MAP)))
            hq->ShowThinking(side, progress_);
}

const char* StatePanelPhaseName(int phase)
{
    static const char* const NAMES[8] = {"開始", "開始", "収入", "補給", "補充", "行動", "生産", "終了"};
    return phase >= 0 && phase < 8 ? NAMES[phase] : "";
}

void GWinTacStatePanel::OnCreate()
{
    struct Geometry
    {
        int w, h, x, y;
    };
    static const Geometry LABELS[4] = {{54, 24, 92, 4}, {54, 24, 92, 21}, {72, 30, 92, 38}, {54, 24, 92, 55}};
    for (int i = 0; i < 4; ++i) {
        // The child number i is what Label looks up, so the order of LABELS decides where Refresh
        // writes: 0 funds, 1 percentage, 2 turn, 3 phase.
        auto* label = new GWinString(LABELS[i].w, LABELS[i].h, LABELS[i].x, LABELS[i].y);
        label->SetFont(0, 12, nullptr);
        label->SetColor(0xFF000000u);
        label->SetVisible(true);
        SetChild(label, i);
    }
}

GWinString* GWinTacStatePanel::Label(int n) const
{
    return dynamic_cast<GWinString*>(const_cast<GWinTacStatePanel*>(this)->FindChild(n));
}

void GWinTacStatePanel::Refresh()
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return;
    const ov::model::PhaseRecord& ph = doc->turn().phase();
    int side = doc->turn().getViewSide();
    // A view side of 8 or more falls back to the side of the current phase. The mask below then
    // keeps the index within 0-7.
    if (side >= 8)
        side = ph.GetCurrentSide();
    side &= 7;
    const ov::model::SideRecord& s = doc->sides().getSide(side);
    char text[64];
    auto put = [this](int n, const std::string& t) {
        if (GWinString* l = Label(n)) {
            l->Clear();
            l->DrawText(0, 0, t.c_str(), -1, -1);
        }
    };
    std::snprintf(text, sizeof text, "%8u", unsigned(s.funds));
    put(0, text);
    std::snprintf(text, sizeof text, "%7d%%", int(s.costPercent));
    put(1, text);
    const int limit = doc->map().mapHeader().GetTurnLimit();
    // With rule option 16 on, turn 5 of 30 reads "005/030" and the day or night sign. Without it
    // the sign is dropped and a space leads the text.
    if (doc->turn().getRuleOption(16) != 0)
        std::snprintf(text, sizeof text, "%03d/%03d %s", ph.GetTurn(), limit,
                      tacdlg::Sjis(doc->isNightTurn() ? "夜" : "昼").c_str());
    else
        std::snprintf(text, sizeof text, " %03d/%03d", ph.GetTurn(), limit);
    put(2, text);
    // The width of 8 counts bytes, so the padding depends on the encoded length of the name and
    // not on its number of characters.
    std::snprintf(text, sizeof text, "%8s", tacdlg::Sjis(StatePanelPhaseName(ph.GetPhase())).c_str());
    put(3, text);
}

}  // namespace ov::tactical_windows
