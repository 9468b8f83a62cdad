// The tactical screen's choice windows: the stack popup's choice read from
// the map command thread's list (1187), and the clauses that let a placement
// at a hex open the production panel or a warning (1192).
#include "tac_screen_fixture.h"

#include "app/key_assign_frame.h"
#include "engine/ui/text_table.h"
#include "model/campaign_globals.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/land_table.h"
#include "model/side_record.h"
#include "tactics/map_unit.h"
#include "tactics/screen/tactics_operations.h"
#include "tactics/screen/target_windows.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/unit_group.h"

using namespace ov::app;
using namespace ov::tactics;


namespace {

using ov::model::zqCEvent;
using tactest::TacScreenFixture;

// Packs a troop into the 32-bit form the choice list uses, with the troop index in the high half
// and the side in the low half. Entry(1, 2) gives 0x00020001.
uint32_t Entry(int side, int index)
{
    return (uint32_t(index) << 16) | uint32_t(side);
}

// Runs ParseStackChoice on hand-made lists with a lookup function in place of the screen's pieces,
// so the parsing rules are checked without a tactical screen.
TEST(TacStackChoice, ListEntries)
{
    // Pieces of troops (0, 3) at (5, 6) and (1, 2) at (7, 8); (0, 9) has none.
    const TacPieceAt pieceAt = [](int side, int index, int* col, int* row) {
        // The comma operator stores column and row first and then yields true as the return value.
        if (side == 0 && index == 3)
            return *col = 5, *row = 6, true;
        if (side == 1 && index == 2)
            return *col = 7, *row = 8, true;
        // An unknown troop leaves the column and row unwritten, so the parser may read them only
        // after a true answer.
        return false;
    };
    using Troops = std::vector<TacStackChoice::Troop>;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> entries;
        int kind;
        bool hasHex;
        // The hex expected from the first usable entry, and the kind expected back. With no such
        // entry the hex stays at -1, -1.
        int col, row, outKind;
        Troops troops;
        bool firstOption;
    };
    // A low half of 250 marks a hex target instead of a side. Its high half then holds the row in
    // the upper byte and the column in the lower one, so 0x0809 is column 9, row 8. Such an entry
    // in first place sets the hex and turns kind 0 into 2, while the later 0x0101 entry neither
    // moves the hex nor adds a troop.
    const Case cases[] = {
        {"two troops", {Entry(0, 3), Entry(1, 2)}, 0, true, 5, 6, 0, {{0, 3}, {1, 2}}, true},
        {"a hex target first gives the hex and kind 2",
         {(0x0809u << 16) | 250u, Entry(1, 2), (0x0101u << 16) | 250u},
         0,
         true,
         9,
         8,
         2,
         {{1, 2}},
         true},
        {"a first entry of 0x8000 names nothing", {0x8000u, Entry(0, 3)}, 0, true, 5, 6, 0, {{0, 3}}, true},
        {"a troop without a piece is left out", {Entry(0, 9), Entry(1, 2)}, 0, true, 7, 8, 0, {{1, 2}}, true},
        {"kind 27 offers no first option", {Entry(0, 3)}, 27, true, 5, 6, 27, {{0, 3}}, false},
        {"an empty list", {}, 1, false, -1, -1, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request only points at the case's vector, which outlives the call. For the empty
        // list the count of 0 has to stop the parse, since data() may then be null.
        const TacChoiceRequest request{c.entries.data(), int32_t(c.entries.size()), 44, c.kind};
        const TacStackChoice choice = ParseStackChoice(request, pieceAt);
        EXPECT_EQ(choice.hasHex, c.hasHex);
        EXPECT_EQ(choice.col, c.col);
        EXPECT_EQ(choice.row, c.row);
        // The request's value 44 is passed on only together with a hex. The empty list gives 0
        // although the request carried 44.
        EXPECT_EQ(choice.value, c.hasHex ? 44 : 0);
        EXPECT_EQ(choice.kind, c.outKind);
        EXPECT_EQ(choice.troops, c.troops);
        EXPECT_EQ(choice.firstOption, c.firstOption);
    }
}

// Sends a one-troop list from a worker, as the command thread would, and follows it to the popup,
// the player's command result and the recorded input.
TEST_F(TacScreenFixture, StackChoiceOpensThePopupForTheController)
{
    GUnitGroup* group = screen->UnitGroup();
    ASSERT_TRUE(group && group->GetCount() > 0);
    GOUnit* piece = group->At(0);
    // The entry names a troop that has a piece on the map. A troop without one would be left out
    // of the choice and give no hex.
    const uint32_t entries[] = {Entry(piece->GetSide(), piece->GetTroopIndex())};
    const TacChoiceRequest request{entries, 1, 5, 0};
    int result = -1, signals = -1;
    // The event lives inside the lambda, so its signal count is copied out before it is destroyed.
    // Exactly one signal is expected, because the sender would wait on this event for its answer.
    OnWorker([&] {
        zqCEvent ev;
        result = Send(ov::REQ_LIST, uintptr_t(&request), intptr_t(&ev));
        signals = ev.signalCount();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(signals, 1);
    auto* popup = Child<FakeTacStackPopup>(tacchild::STACK_POPUP);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(popup->Choice().col, piece->GetColumn());
    EXPECT_EQ(popup->Choice().row, piece->GetRow());
    ASSERT_EQ(popup->Choice().troops.size(), 1u);
    GPlayer* p = screen->Player(screen->GetCurrentSide());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(popup->Player(), p);
    EXPECT_EQ(p->GetCommandResult(), 1);
    ASSERT_FALSE(p->Inputs().empty());
    // The answer must also reach the player as a RESULT input, after the command result itself has
    // been set.
    EXPECT_EQ(p->Inputs().back().kind, tacinput::RESULT);
}

TEST_F(TacScreenFixture, PlacementRequestClauses)
{
    ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
    const int side = screen->GetCurrentSide();
    ov::model::SideRecord& s = doc.sides().getSide(side);
    // A full copy, because the cases overwrite the side's production fields through the reference
    // s. It is written back at the end.
    const ov::model::SideRecord saved = s;
    // An open hex whose land holds no base occupants.
    int col = -1, row = -1;
    // Both loops test col, so the search ends at the first match and keeps its hex. The inside-map
    // test comes first and guards the lookups after it. The last condition, a landValue4 of 0, is
    // what lets the option 17 case reach warning 33.
    for (int r = 0; r < 20 && col < 0; ++r)
        for (int c = 0; c < 20 && col < 0; ++c)
            if (doc.map().isInsideMap(c, r) && doc.map().getHexBaseNo(c, r) == 0 &&
                doc.tables().getLandInfo(doc.getHexLandId(c, r)).landValue4 == 0)
                col = c, row = r;
    ASSERT_GE(col, 0);
    // The hex travels in one word, row in the high half and column in the low half. Column 3, row
    // 2 would be 0x00020003.
    const uintptr_t hex = (uintptr_t(row) << 16) | uintptr_t(col);
    // The capacities are built from this count: valid + 1 leaves room for one more troop, while
    // valid alone is already full.
    const int valid = doc.sides().countValidTroops(side);
    struct Case
    {
        const char* name;
        int option6, option17;
        uint16_t placements, limit, capacity;
        int warning; // 0: the production panel opens
    };
    // Each warning case breaks a single clause and keeps the others satisfied. Placements of 5
    // against a limit of 5 give warning 31 with option 6 on, but open the panel with it off.
    const Case cases[] = {
        {"room: the production panel", 0, 0, 0, 5, uint16_t(valid + 1), 0},
        {"placements at their limit", 1, 0, 5, 5, uint16_t(valid + 1), 31},
        {"the limit counts only with option 6", 0, 0, 5, 5, uint16_t(valid + 1), 0},
        {"troops fill the capacity", 0, 0, 0, 5, uint16_t(valid), 32},
        {"the land holds no occupant", 0, 1, 0, 5, uint16_t(valid + 1), 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.turn().setRuleOption(ov::model::kOption6ProductionLimit, c.option6);
        doc.turn().setRuleOption(ov::model::kOption17Stowing, c.option17);
        s.productionCount = c.placements;
        s.productionLimit = c.limit;
        s.unitCapacity = c.capacity;
        auto* panel = Child<TacStandinWindow>(tacchild::FORM_PANEL);
        auto* warning = Child<TacStandinWindow>(tacchild::WARNING);
        ASSERT_TRUE(panel && warning);
        // The windows keep their requests from one case to the next, so the checks compare the
        // growth of the lists rather than their sizes.
        const size_t panelBefore = panel->Requests().size(), warningBefore = warning->Requests().size();
        GPlayer* p = screen->Player(side);
        // Starting from idle makes the later kPlacement check meaningful. Without it the state
        // could be left over from an earlier case that opened the panel.
        p->SetState(GPlayer::kIdle);
        int result = -1, signals = -1;
        OnWorker([&] {
            zqCEvent ev;
            result = Send(ov::REQ_PLACE, hex, intptr_t(&ev));
            signals = ev.signalCount();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(signals, 1);
        EXPECT_EQ(panel->Requests().size() - panelBefore, c.warning ? 0u : 1u);
        EXPECT_EQ(warning->Requests().size() - warningBefore, c.warning ? 1u : 0u);
        if (c.warning) {
            // The warning window receives the number of the clause that failed as its mode.
            EXPECT_EQ(warning->Requests().back().mode, c.warning);
        } else {
            EXPECT_TRUE(panel->IsVisible());
            EXPECT_EQ(p->GetState(), GPlayer::kPlacement);
            // Closed again so that the visibility check of a later case cannot pass on a panel
            // that was still open.
            panel->Close(0);
        }
    }
    // The rule options belong to the shared document, so they are put back to 0 together with the
    // side's record.
    doc.turn().setRuleOption(ov::model::kOption6ProductionLimit, 0);
    doc.turn().setRuleOption(ov::model::kOption17Stowing, 0);
    s = saved;
}

} // namespace

namespace {

TEST(TacOperations, ScenarioCounterStopsAt128)
{
    // The function returns a reference to the counter itself, so the test sets it directly and has
    // to put the old value back.
    int& counter = CampaignScenarioCounter();
    const int saved = counter;
    // From 126 two raises give 127 and 128, and the third must leave 128 unchanged.
    counter = 126;
    RaiseScenarioCounter();
    RaiseScenarioCounter();
    EXPECT_EQ(counter, 128);
    RaiseScenarioCounter();
    EXPECT_EQ(counter, 128);
    counter = saved;
}

TEST_F(TacScreenFixture, LeavingTheScenarioChoosesTheNextScreen)
{
    ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
    // Not a story game: a further tactical screen, the scenario marked left.
    screen->TakeSwitchRequest();
    // The switch request was taken just before, so the one read next can only come from leaving
    // the scenario.
    screen->LeaveScenario();
    EXPECT_EQ(screen->TakeSwitchRequest(), KIND_TACTICS);
    EXPECT_TRUE(screen->ScenarioLeft());
    // The end of a game outside a story: the main menu, the next name gone,
    // the scenario counter untouched.
    ov::model::NextScenarioName() = "MAP3.JQM";
    const int counter = CampaignScenarioCounter();
    screen->GoToNextScreen();
    EXPECT_EQ(screen->TakeSwitchRequest(), 2);
    EXPECT_TRUE(ov::model::NextScenarioName().empty());
    EXPECT_EQ(CampaignScenarioCounter(), counter);
    // A victory by event gives the playing sides the result words of a win.
    const int side = screen->GetCurrentSide();
    ov::model::SideRecord& s = doc.sides().getSide(side);
    const ov::model::SideRecord saved = s;
    // The side is made a playing one first, since the event's victory writes its result words to
    // playing sides.
    s.inPlay = 1;
    s.state = ov::model::SIDE_PLAYING;
    screen->RunEventAction(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.resultReason, 4);
    s = saved;
}

} // namespace

namespace {

TEST_F(TacScreenFixture, ChildrenHiddenAroundAWindowComeBackAsTheyWere)
{
    // Some children shown, one of them hidden.
    std::vector<int> visible;
    AWindow* hiddenBefore = nullptr;
    // Probes ids 0 to 74 and skips those without a window. The first four windows found are shown
    // and the rest hidden, and the fifth is remembered as the one that must stay hidden.
    for (int id = 0; id < 75; ++id)
        if (AWindow* w = screen->FindChild(id)) {
            const bool show = visible.size() < 4;
            w->SetVisible(show);
            if (show)
                visible.push_back(id);
            else if (!hiddenBefore)
                hiddenBefore = w;
        }
    ASSERT_EQ(visible.size(), 4u);
    ASSERT_NE(hiddenBefore, nullptr);
    // Collects the visible ids in ascending order, the same order in which visible was filled, so
    // the two lists can be compared directly.
    auto shown = [&] {
        std::vector<int> ids;
        for (int id = 0; id < 75; ++id)
            if (AWindow* w = screen->FindChild(id); w && w->IsVisible())
                ids.push_back(id);
        return ids;
    };
    screen->HideChildWindows();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(screen->ChildrenHidden());
    screen->RestoreChildWindows();
    EXPECT_EQ(shown(), visible);
    // Restoring must not simply show all children: a window hidden beforehand stays hidden.
    EXPECT_FALSE(hiddenBefore->IsVisible());
    // The second way of hiding returns how many windows it hid, here the four that the first
    // restore brought back.
    EXPECT_EQ(screen->HideChildrenToList(), 4);
    screen->RestoreChildrenFromList();
    EXPECT_EQ(shown(), visible);
    // Without the key-assignment frame its text stays unset.
    ASSERT_EQ(screen->FindChild(tacchild::KEY_ASSIGN), nullptr);
    screen->SetKeyAssignText(77);
    EXPECT_EQ(screen->KeyAssignText(), 0u);
}

TEST_F(TacScreenFixture, AnAttachedKeyAssignmentFrameTakesTheWindowsKeyHelp)
{
    // The set-up makes no frame; one attached as the child gets the ids, and
    // each id the battle windows hand over has its line in the demo texts.
    auto* frame = new GWinLBFrame(0, 0, 0, 0);
    frame->OnCreate();
    screen->SetChild(frame, tacchild::KEY_ASSIGN);
    const uint32_t ids[] = {0xC329F466u, 0x6D962C84u, 0xACBEB02Eu, 0xFD2222D5u, 0xD19D92E5u,
                            0xAB293BA4u, 0x20D75D82u, 0x0AFA7D65u, 0x8C2E97D0u, 0x24018F53u};
    // Setting an id must be remembered by the screen, and the text table must hold a non-empty
    // line for it.
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        screen->SetKeyAssignText(id);
        EXPECT_EQ(screen->KeyAssignText(), id);
        ASSERT_NE(ov::ui::GetTextDataMgr(), nullptr);
        const char* text = ov::ui::GetTextDataMgr()->GetText(id);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(*text, 0);
    }
}

TEST_F(TacScreenFixture, MenuCursorAndDialogNotificationsReachTheInput)
{
    GPlayer* p = screen->Player(screen->GetCurrentSide());
    ASSERT_NE(p, nullptr);
    struct Case
    {
        int child, value;
        TacInputRecord input;
    };
    // The command menu's items arrive as different input kinds. For children 39 and 40 the
    // notified value becomes the input's first word, and the child decides its sub value, 1 or
    // CONFIRMED.
    const Case cases[] = {
        {tacchild::COMMAND_MENU, 0, {tacinput::MOVE, 0, 0, tacinput::PLAIN}},
        {tacchild::COMMAND_MENU, 19, {tacinput::ROUTE_DONE, 0, 0, tacinput::PLAIN}},
        {tacchild::COMMAND_MENU, 4, {tacinput::RESULT, 0, 0, tacinput::PLAIN}},
        {39, 1, {tacinput::DIALOG_ANSWER, 1, 0, 1}},
        {40, 0, {tacinput::DIALOG_ANSWER, 0, 0, tacinput::CONFIRMED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.child) + " " + std::to_string(c.value));
        screen->OnChildNotify(c.child, c.value);
        ASSERT_FALSE(p->Inputs().empty());
        // Only the newest input is compared, because the player's list grows with each
        // notification.
        const TacInputRecord& r = p->Inputs().back();
        EXPECT_EQ(r.kind, c.input.kind);
        EXPECT_EQ(r.first, c.input.first);
        EXPECT_EQ(r.sub, c.input.sub);
    }
    // The cursor window's confirmation is a click at the map cursor.
    screen->SetCursorHex(4, 5);
    screen->OnChildNotify(tacchild::CURSOR_WINDOW, 0);
    const TacInputRecord& click = p->Inputs().back();
    EXPECT_EQ(click.kind, tacinput::HEX_CLICK);
    EXPECT_EQ(click.first, 4);
    EXPECT_EQ(click.second, 5);
}

} // namespace

namespace {

// Repeats each HUD call to show that asking for the present state changes nothing, then answers
// the withdrawal question both ways.
TEST_F(TacScreenFixture, HudWindowsActOnlyOnAChangeAndWithdrawalEndsTheGame)
{
    screen->ShowHudWindows(true); // shown already
    EXPECT_FALSE(screen->HudHidden());
    screen->ShowHudWindows(false);
    EXPECT_TRUE(screen->HudHidden());
    screen->ShowHudWindows(false);
    EXPECT_TRUE(screen->HudHidden());
    screen->ShowHudWindows(true);
    EXPECT_FALSE(screen->HudHidden());
    // The withdrawal: interrupted, the side's words 3 and -1.
    ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
    // An answer of 1 declines and leaves the phase running. Only the 0 that follows interrupts it,
    // so the order of the two calls matters here.
    screen->OnChildNotify(37, 1);
    EXPECT_FALSE(doc.turn().phase().IsInterrupted());
    screen->OnChildNotify(37, 0);
    EXPECT_TRUE(doc.turn().phase().IsInterrupted());
    EXPECT_EQ(doc.sides().getSide(screen->GetCurrentSide()).result, 3);
    EXPECT_EQ(doc.sides().getSide(screen->GetCurrentSide()).resultReason, -1);
}

} // namespace
