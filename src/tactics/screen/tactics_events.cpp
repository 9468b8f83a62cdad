// The tactical screen's side of the scenario events: the event manager's
// view of the pieces and of the screen, the event step of each frame and
// the events' actions.
#include "tactics/screen/tactics_screen.h"

#include "app/script_window.h"
#include "host/base/log.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/script_variables.h"
#include "model/side_weapon_table.h"
#include "rules/turn/reinforcements.h"
#include "rules/turn/victory.h"
#include "tactics/map_unit.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/unit_group.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::app;


using ov::model::zqCEvent;

namespace ov::tactics {

namespace {

// The game's result key: the country the defeat is declared for. Maps of
// the campaign name the player's side by the placeholder production table.
std::string GameResultKey()
{
    return "DummyProductType";
}

// The weapon and the unit count of the unit the tutorial hands out.
constexpr int TUTORIAL_WEAPON = 3873;
constexpr int HANGAR_RECORDS = 300;

} // namespace

int TacEventPieces::Count() const
{
    const GUnitGroup* g = screen_.UnitGroup();
    return g ? g->GetCount() : 0;
}

int TacEventPieces::SideAt(int index) const
{
    const GUnitGroup* g = screen_.UnitGroup();
    const GOUnit* p = g ? g->At(index) : nullptr;
    return p ? p->GetSide() : -1;
}

bool TacEventPieces::ShownAndInPlay(int index) const
{
    const GUnitGroup* g = screen_.UnitGroup();
    const GOUnit* p = g ? g->At(index) : nullptr;
    return p && p->IsOnMap() && !p->IsRemoved();
}

int TacEventPieces::SideOfUnit(int unitId) const
{
    const GUnitGroup* g = screen_.UnitGroup();
    const GOUnit* p = g ? g->FindById(unitId) : nullptr;
    return p ? p->GetSide() : -1;
}

void TacEventScreen::ExecuteEventAction(int kind, int x1, int x2, int x3, int x4, int x5)
{
    screen_.RunEventAction(kind, x1, x2, x3, x4, x5);
}

void TacEventScreen::HideChildWindows()
{
    screen_.HideChildWindows();
}

void TacEventScreen::RestoreChildWindows()
{
    screen_.RestoreChildWindows();
}

void TacEventScreen::SetScriptRunning(bool on)
{
    screen_.scriptRunning_ = on;
}

void TacEventScreen::FocusScriptWindow()
{
    AWindow* script = screen_.FindChild(tacchild::SCRIPT);
    if (!script)
        return;
    screen_.MoveChildToFrontById(tacchild::SCRIPT);
    screen_.SaveFocus();
    screen_.SetFocusChild(script);
}

void TacEventScreen::RestoreScriptFocus()
{
    screen_.RestoreFocus();
}

void TacEventScreen::ResetTutorialHangar()
{
    ov::model::KVORDocument* doc = screen_.doc_;
    if (!doc)
        return;
    ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    for (int i = 0; i < HANGAR_RECORDS; ++i)
        if (const ov::model::CorpsUnitRecord* u = corps.GetHangarUnit(i); u && u->inUse)
            corps.ResetUnitByKey(u->key);
    corps.AddUnit(*doc, TUTORIAL_WEAPON, -1, -1);
}

void GMainWinTactics::EventTrace(const std::string& line)
{
    if (TacObserver())
        TacObserver()->OnEventTrace(line);
}

void GMainWinTactics::KeepStartRequest(zqCEvent* ev, bool priority)
{
    startRequest_ = ev;
    events_.SetPriorityRequest(priority);
    EventTrace("kept 1211");
}

void GMainWinTactics::SignalStartRequest()
{
    zqCEvent* ev = startRequest_;
    startRequest_ = nullptr;
    EventTrace("signalled 1211");
    ev->signal();
}

// The event step: the events run while the turn thread waits on its start
// request; actions go to the screen as they come; sides an event eliminated
// go once the events are idle; then the thread goes on.
int GMainWinTactics::RunScenarioEvents()
{
    events_.ApplyPostedReports();
    // The events run while the turn thread waits on its start request, and
    // after the game's end, while it waits on the results (or has ended):
    // an event that the command which ended the game triggered (a side's
    // elimination that clears the mission) still runs then.
    if (!startRequest_ && !gameEnded_)
        return 0;
    events_.SetProcessing(true);
    int result = 0;
    for (;;) {
        result = events_.Process();
        // A running script answers 1 each frame: one line for the run; after
        // the game's end the idle frames say nothing.
        const bool idleAfterEnd = result == 0 && !startRequest_;
        if (!idleAfterEnd && (result != 1 || lastProcessTraced_ != 1))
            EventTrace("process " + std::to_string(result));
        lastProcessTraced_ = result;
        if (result == 2 || result == 3) {
            int kind = 0, x[5] = {};
            events_.TakePendingAction(&kind, &x[0], &x[1], &x[2], &x[3], &x[4]);
            if (kind > 0)
                RunEventAction(kind, x[0], x[1], x[2], x[3], x[4]);
            continue;
        }
        if (result == 1) {
            if (AWindow* script = FindChild(tacchild::SCRIPT); script && script->IsVisible())
                if (AWindow* thinking = FindChild(tacchild::THINKING); thinking && thinking->IsVisible()) {
                    thinking->SetVisible(false);
                    thinkingHidden_ = true;
                }
        }
        break;
    }
    if (result != 0)
        return result;
    if (!eliminated_.empty() && events_.IsProcessing() && !events_.GetPriorityRequest())
        EliminateListedSides();
    if (events_.IsProcessing()) {
        events_.SetProcessing(false);
        if (startRequest_)
            SignalStartRequest();
    }
    return 0;
}

void GMainWinTactics::EliminateListedSides()
{
    std::vector<int> sides;
    sides.swap(eliminated_);
    for (int s : sides) {
        if (doc_ && s >= 0 && s < 8 && doc_->sides().getSide(s).IsInPlayAndType1()) {
            // The turn thread waits on the start request: the document is ours.
            ov::rules::ActionState state;
            ov::rules::RecordingScreenLink quiet;
            ov::rules::eliminateSide(*doc_, state, s);
            ov::rules::removeSide(*doc_, state, quiet, s, false);
        }
        events_.NotifyTrigger(8, s + 1, 0, 0, 0);
    }
}

// Sides whose result an event decided end their turn.
void GMainWinTactics::EndTurnsOfDecidedSides()
{
    for (int s = 0; doc_ && s < 8; ++s) {
        const ov::model::SideRecord& r = doc_->sides().getSide(s);
        if (r.IsInPlayAndType1() && r.result != -1)
            RequestTurnEnd();
    }
}

void GMainWinTactics::RunEventAction(int action, int a, int b, int c, int d, int e)
{
    char line[96];
    std::snprintf(line, sizeof line, "action %d %d %d %d %d %d", action, a, b, c, d, e);
    EventTrace(line);
    switch (action) {
    case 1:
        MarkStageCleared();
        DeclareVictory(a, b);
        break;
    case 2:
        DeclareDefeat(a, b);
        break;
    case 4:
        QueueDestroyShows(a, b);
        break;
    case 6:
        PlaceEventTroop(a, b, c, d, e);
        break;
    case 7:
        SetTroopSlotValue(a, b, c);
        break;
    case 8:
        ClearTroopSlotValue(a, b);
        break;
    case 9:
        // Side numbers of events are 1-based.
        if (a >= 1 && a <= 8)
            eliminated_.push_back(a - 1);
        break;
    case 10:
        if (doc_ && b >= 1 && b <= 8)
            doc_->sides().getSideWeaponTable(b - 1).ClearOffered(a);
        break;
    default:
        // 3 and 5 have no effect.
        break;
    }
}

// A troop an event places: character a (-1 none) with weapon b for side
// e (1-based) near column c, row d, as a corps unit joins the map. The
// deployment's notices come straight to this screen, on its own thread: the
// piece updates, the battle-screen dialog after turn 1, the new piece on the
// map. Its index, or -1.
int GMainWinTactics::PlaceEventTroop(int a, int b, int c, int d, int e)
{
    if (!doc_)
        return -1;
    const int side = (e - 1) & 15;
    const int index =
        ov::rules::DeployCorpsUnit(*doc_, a, c, d, side, b, 0, 0, false,
                                   [this](const ov::rules::ScreenNote& note) { HandleNote(note); });
    if (index < 0)
        OV_LOG_WARN("tactics", "event troop: weapon %d for side %d at %d,%d was not placed", b, e, c, d);
    return index;
}

// The selected stage counts as cleared in the campaign variables, when the
// campaign declares both names.
void GMainWinTactics::MarkStageCleared()
{
    ov::model::ScriptVariableTable& vars = ov::model::GetCampaignVariables();
    int32_t stage = -1;
    if (!vars.GetByName("Select_Stage_ID", &stage) || stage < 0)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "m%03d_clear_flag", stage);
    vars.SetByName(name, 1);
}

// A victory or defeat declared by a scenario event: the game-end state 5 and
// the result words of the sides that play on.
void GMainWinTactics::DeclareVictory(int, int)
{
    if (!doc_)
        return;
    doc_->turn().phase().bytes[9] = 5;
    for (int side = 0; side < 8; ++side)
        if (ov::model::SideRecord& r = doc_->sides().getSide(side); r.IsInPlayAndType1())
            r.SetWords58(0, 4);
    RequestTurnEnd();
}

void GMainWinTactics::DeclareDefeat(int, int)
{
    if (!doc_)
        return;
    doc_->turn().phase().bytes[9] = 5;
    const std::string winner = GameResultKey();
    for (int side = 0; side < 8; ++side) {
        ov::model::SideRecord& r = doc_->sides().getSide(side);
        if (!r.IsInPlayAndType1())
            continue;
        const ov::model::SideWeaponTable* t = doc_->sides().getSideWeaponTableCopy(r.weaponTableNo);
        std::string country;
        if (t)
            country.assign(t->name.data(), strnlen(t->name.data(), t->name.size()));
        r.SetWords58(t && country == winner ? 1 : 0, 4);
    }
}

ov::model::TroopRecord* GMainWinTactics::FindTroopByKey(int key)
{
    for (int s = 0; doc_ && s < 8; ++s) {
        if (!doc_->sides().isSideInPlay(s) && !doc_->sides().getSide(s).IsInPlay())
            continue;
        for (int i = 0; i < doc_->sides().getTroopCount(s); ++i) {
            ov::model::TroopRecord& t = doc_->sides().getTroop(s, i);
            if (t.presence != 0 && key != 0 && t.hangarKey == uint32_t(key))
                return &t;
        }
    }
    return nullptr;
}

void GMainWinTactics::SetTroopSlotValue(int key, int value, int slot)
{
    ov::model::TroopRecord* t = FindTroopByKey(key);
    if (!t)
        return;
    if (slot >= 0 && slot < 8) {
        t->equipment[size_t(slot)] = uint16_t(value);
        return;
    }
    if (slot < 0)
        for (uint16_t& v : t->equipment)
            if (v == 0) {
                v = uint16_t(value);
                return;
            }
}

void GMainWinTactics::ClearTroopSlotValue(int key, int value)
{
    if (ov::model::TroopRecord* t = FindTroopByKey(key))
        for (uint16_t& v : t->equipment)
            if (v == uint16_t(value)) {
                v = 0;
                return;
            }
}

}  // namespace ov::tactics
