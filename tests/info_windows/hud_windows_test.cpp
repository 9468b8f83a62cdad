// The battle screen's heads-up windows on a real tactical screen over the
// demo map: the thinking indicator's handshake with the turn thread's
// messages, the HQ map's information block, and the land, selection,
// operator, command result and real-fight panels driven directly.
#include "info_windows/command_panel.h"
#include "info_windows/command_result_window.h"
#include "info_windows/hud_info_windows.h"
#include "info_windows/land_info_window.h"
#include "info_windows/operator_window.h"
#include "info_windows/real_fight_overlay.h"
#include "info_windows/selecting_window.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hq_map.h"
#include "tactical_windows/hud_kinds.h"
#include "tactical_windows/hud_support.h"
#include "tactical_windows/info_panel.h"
#include "tactical_windows/thinking_window.h"

#include "app/footer_util.h"
#include "app/game_options.h"
#include "engine/ui/text_object.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_pict_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_messages.h"
#include "model/map_layers.h"
#include "model/rule_options.h"
#include "model/rule_tables.h"
#include "model/troop_record.h"
#include "rules/battle/battle_record.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_screen_fixture.h"

#include "app/standin_sound.h"
#include "script/voice_play.h"
#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

using ov::model::zqCEvent;
using tactest::TacScreenFixture;

// The common ground of the tests here: it registers the window kinds, brings up the layout player
// and the texts, and puts back the global game options afterwards. The helpers turn a missing
// window or object into a plain value, so a check fails with a message instead of a crash.
struct HudFixture : TacScreenFixture
{
    // Runs before the screen is built, because the screen creates its child windows from the kinds
    // registered here and their layouts need the player manager and the texts.
    void BeforeScreen() override
    {
        RegisterTacticalWindowKinds();
        RegisterHudInfoWindows();
        CreateUIPlayerMgr();
        LoadDemoSystemTexts();
        if (GameOptions* o = GetGameOptions()) {
            // The whole option set is copied before drawInThinking is changed, so TearDown can
            // restore it whatever else a test alters. With the option at 1 the thinking display
            // may take over the screen.
            saved = *o;
            o->drawInThinking = 1;
        }
        // The hidden flag is shared state; setting it here gives each test a visible HQ map to
        // start from.
        SetHqMapHidden(false);
    }
    void SetUp() override
    {
        TacScreenFixture::SetUp();
        // The battle shows the map and the panel once it runs.
        if (AWindow* panel = screen->FindChild(tacchild::PANEL))
            panel->SetVisible(true);
    }
    void TearDown() override
    {
        // The reverse of the set-up: the screen goes first, while the player manager that its
        // layouts belong to still exists.
        TacScreenFixture::TearDown();
        DestroyUIPlayerMgr();
        if (GameOptions* o = GetGameOptions())
            *o = saved;
    }
    ov::model::KVORDocument& Doc() { return *ov::model::GetGameDocument(); }
    // A child that does not exist reads as not visible, so a negative check on its own does not
    // prove that the window is there.
    bool Visible(int id) { return screen->FindChild(id) && screen->FindChild(id)->IsVisible(); }
    // Finds a root object by key, or with a second key the object below that root.
    UIBaseObject* Object(UIPlayer* layout, uint32_t key, uint32_t below = 0)
    {
        UIBaseObject* o = tacdlg::Root(layout, key);
        return below ? tacdlg::Below(o, below) : o;
    }
    static bool Shown(UIBaseObject* o) { return o && o->IsVisible(); }
    // A missing object gives "(none)" rather than an empty string, so a check for "" passes only
    // when the object exists and its text is blank.
    static std::string Text(UIBaseObject* o) { return o ? o->GetText() : "(none)"; }
    // A valid troop of the side (index), -1 when the side has none.
    int ValidTroop(int side, int skip = -1)
    {
        // `skip` lets a caller ask for a second, different troop: first a, then ValidTroop(0, a)
        // for b. If a is -1 nothing is skipped and b is -1 as well, so testing b alone covers
        // both.
        for (int i = 0; i < Doc().sides().getTroopCount(side); ++i)
            if (i != skip && Doc().sides().getTroop(side, i).IsValid())
                return i;
        return -1;
    }
    GameOptions saved{};
};

// --- The thinking indicator ---------------------------------------------------

TEST_F(HudFixture, ThinkingIndicatorShowsOnlyTheMapAndAnswersEachHeldEventOnce)
{
    auto* thinking = Child<GWinThinking>(tacchild::THINKING);
    ASSERT_NE(thinking, nullptr);
    ASSERT_TRUE(Visible(tacchild::PANEL));
    screen->FindChild(tacchild::MAP)->SetVisible(true);
    ov::model::KVORDocument& doc = Doc();
    zqCEvent held, ended;
    // The messages are sent from a worker, as the turn thread would send them, while the windows
    // belong to the test's thread.
    OnWorker([&] {
        Send(ov::MSG_COMMAND_FLAG, 1, 0);
        // The turn thread holds an event for its progress report.
        doc.turn().handOver().running = 1;
        doc.reportThinkProgress(40, &held);
        // Two progress messages follow one held event. The event must be signalled once, not once
        // per message, its pointer must be dropped from the turn, and the progress must be that of
        // the later message, 60.
        Send(ov::MSG_COMMAND_PANEL, 40, 1);
        Send(ov::MSG_COMMAND_PANEL, 60, 0);
    });
    EXPECT_TRUE(screen->IsThinkingDisplayEntered());
    EXPECT_TRUE(IsThinkingDisplayOn());
    EXPECT_TRUE(Visible(tacchild::THINKING));
    EXPECT_TRUE(Visible(tacchild::MAP));
    EXPECT_FALSE(Visible(tacchild::PANEL));
    EXPECT_EQ(held.signalCount(), 1);
    EXPECT_EQ(doc.turn().thinkProgressEvent(), nullptr);
    EXPECT_EQ(thinking->Progress(), 60);
    EXPECT_FALSE(thinking->IsPassive());
    // The map draws on the display's first frame and is hidden from its second.
    AWindow* map = screen->FindChild(tacchild::MAP);
    ASSERT_NE(map, nullptr);
    map->DrawContents(0);
    EXPECT_TRUE(Visible(tacchild::MAP));
    map->DrawContents(0);
    EXPECT_FALSE(Visible(tacchild::MAP));

    // The number of queued inputs is noted before the order ends, so that the check at the end can
    // tell whether anything was added. A side without a player skips that check.
    GPlayer* p = screen->Player(screen->GetCurrentSide());
    const size_t inputs = p ? p->Inputs().size() : 0;
    // The event's address travels as the message's first argument, so `ended` has to stay alive
    // until the message is handled.
    OnWorker([&] { Send(ov::MSG_ORDER_ENDED, uintptr_t(&ended), 0); });
    EXPECT_EQ(ended.signalCount(), 1);
    EXPECT_FALSE(screen->IsThinkingDisplayEntered());
    EXPECT_FALSE(IsThinkingDisplayOn());
    EXPECT_FALSE(Visible(tacchild::THINKING));
    EXPECT_TRUE(Visible(tacchild::PANEL));
    EXPECT_TRUE(Visible(tacchild::MAP)) << "the map is back after the display";
    // An indicator that was not passive hands the player nothing.
    if (p) {
        EXPECT_EQ(p->Inputs().size(), inputs);
    }
    doc.turn().handOver().running = 0;
}

TEST_F(HudFixture, PassiveIndicatorLeavesTheScreenAndHandsTheMenuCodeBack)
{
    // Two separate ways to a passive indicator. The second sends flag 1, which would otherwise
    // enter the display as in the test above, so there the end request alone makes the difference.
    struct Case
    {
        int flag;
        int endRequest;
        const char* what;
    };
    for (const Case& c : {Case{0, 0, "opened with flag 0"}, Case{1, 1, "opened with the end request set"}}) {
        SCOPED_TRACE(c.what);
        // Set before the flag message goes out, because the indicator makes its choice when it
        // handles that message.
        tacdoc::setEndRequest(c.endRequest);
        OnWorker([&] { Send(ov::MSG_COMMAND_FLAG, uintptr_t(c.flag), 0); });
        auto* thinking = Child<GWinThinking>(tacchild::THINKING);
        ASSERT_NE(thinking, nullptr);
        EXPECT_TRUE(thinking->IsPassive());
        EXPECT_FALSE(screen->IsThinkingDisplayEntered());
        EXPECT_TRUE(Visible(tacchild::PANEL));
        zqCEvent ended;
        OnWorker([&] { Send(ov::MSG_ORDER_ENDED, uintptr_t(&ended), 0); });
        EXPECT_EQ(ended.signalCount(), 1);
        GPlayer* p = screen->Player(screen->GetCurrentSide());
        ASSERT_NE(p, nullptr);
        // The queue must hold something before back() may be called. The input of kind 1 at its
        // end is what a passive indicator hands to the player when the order ends.
        ASSERT_FALSE(p->Inputs().empty());
        EXPECT_EQ(p->Inputs().back().kind, 1);
        // The request is global, so it is cleared before the next case and for later tests.
        tacdoc::setEndRequest(0);
    }
}

TEST_F(HudFixture, OptionChangeWhileThinkingActsAtOnceButNotUnderTheMenu)
{
    GameOptions* o = GetGameOptions();
    ASSERT_NE(o, nullptr);
    // With the option off, flag 1 still creates the indicator but leaves the screen as it is. That
    // is the starting point for switching the option on midway.
    o->drawInThinking = 0;
    OnWorker([&] { Send(ov::MSG_COMMAND_FLAG, 1, 0); });
    auto* thinking = Child<GWinThinking>(tacchild::THINKING);
    ASSERT_NE(thinking, nullptr);
    EXPECT_FALSE(screen->IsThinkingDisplayEntered());
    // The visible menu holds the switch back: the option is already 1, yet the frame must not
    // enter the display.
    AWindow* menu = screen->FindChild(tacchild::START_MENU);
    ASSERT_NE(menu, nullptr);
    menu->SetVisible(true);
    o->drawInThinking = 1;
    thinking->FrameWork(0);
    EXPECT_FALSE(screen->IsThinkingDisplayEntered()) << "switched under the command menu";
    menu->SetVisible(false);
    // Nothing but the menu's visibility has changed since the last frame, so the option is looked
    // at again on a later frame and a change made under the menu is delayed, not lost.
    thinking->FrameWork(0);
    EXPECT_TRUE(screen->IsThinkingDisplayEntered());
    // The way back works without a new message too: the next frame sees the option off and leaves
    // the display.
    o->drawInThinking = 0;
    thinking->FrameWork(0);
    EXPECT_FALSE(screen->IsThinkingDisplayEntered());
    EXPECT_TRUE(thinking->IsVisible()) << "the indicator shows itself again after the leave";
    zqCEvent ended;
    OnWorker([&] { Send(ov::MSG_ORDER_ENDED, uintptr_t(&ended), 0); });
}

// The panel's HQ map, the command strip and the footer draw their layouts
// apart from their windows: the thinking display hides the shown ones and
// shows exactly those again when it ends.
struct HudThinkingLayouts : HudFixture
{
    // The base registers its kinds first, then the creator for the command strip is set, so this
    // one is in force when the screen builds its children.
    void BeforeScreen() override
    {
        HudFixture::BeforeScreen();
        SetTacticsChildCreator(tacchild::COMMAND_MENU, [](int) -> GWindow* { return new DrawMnuParts(0, 0, 0, 0); });
    }
};

TEST_F(HudThinkingLayouts, TheDisplayHidesThePanelStripAndFooterLayoutsAndShowsThemAgain)
{
    auto* strip = Child<DrawMnuParts>(tacchild::COMMAND_MENU);
    auto* panel = Child<GWinTacInfoPanel>(tacchild::PANEL);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(screen->Footer(), nullptr);
    ASSERT_NE(panel->HqMap(), nullptr);
    panel->HqMap()->DrawContents(0); // the layout comes with the first draw
    UIPlayer* hq = panel->HqMap()->Layout();
    ASSERT_NE(hq, nullptr);
    ASSERT_NE(strip->StripLayout(), nullptr);
    ASSERT_NE(strip->LandLayout(), nullptr);
    ASSERT_GT(screen->Footer()->GetLayoutCount(), 0);
    const std::vector<UIPlayer*> layouts = screen->ThinkingLayouts();
    // The four layouts reached through their own windows must be in the screen's list, since the
    // checks below walk that list and would miss a layout left out of it.
    for (UIPlayer* l : {hq, strip->StripLayout(), strip->LandLayout(), screen->Footer()->GetLayout(0)})
        EXPECT_NE(std::find(layouts.begin(), layouts.end(), l), layouts.end());
    // Every layout shown but the land panel's, which stays hidden after.
    for (UIPlayer* l : layouts)
        l->SetShown(l != strip->LandLayout());
    // The layouts go in with a mixed state, the land panel's hidden and the others shown. With all
    // of them shown, simply showing everything afterwards would pass unnoticed.
    OnWorker([&] { Send(ov::MSG_COMMAND_FLAG, 1, 0); });
    ASSERT_TRUE(screen->IsThinkingDisplayEntered());
    // Holds for the whole list, including the layout that was hidden beforehand.
    for (UIPlayer* l : layouts)
        EXPECT_FALSE(l->IsShown());
    zqCEvent ended;
    OnWorker([&] { Send(ov::MSG_ORDER_ENDED, uintptr_t(&ended), 0); });
    EXPECT_FALSE(screen->IsThinkingDisplayEntered());
    // Each layout must be back in the state it had before the display: true for all but the land
    // layout, which must not be shown by the end of the display.
    for (UIPlayer* l : layouts)
        EXPECT_EQ(l->IsShown(), l != strip->LandLayout());
}

// --- The HQ map ------------------------------------------------------------

TEST_F(HudFixture, HqMapInformationAndThinkingGauge)
{
    auto* panel = Child<GWinTacInfoPanel>(tacchild::PANEL);
    ASSERT_NE(panel, nullptr);
    GWinTacHQMap* hq = panel->HqMap();
    ASSERT_NE(hq, nullptr);
    hq->DrawContents(0); // the layout comes with the first draw
    UIPlayer* layout = hq->Layout();
    ASSERT_NE(layout, nullptr);
    ov::model::KVORDocument& doc = Doc();
    // Turn, phase and funds are written straight into the document. The block takes them over on
    // the next ShowThinking call, which is why that call comes after them.
    doc.turn().phase().SetTurn(7);
    doc.turn().phase().SetPhase(5);
    doc.sides().getSide(0).funds = 12345;

    // Side 2 at progress 50: the side picks the gauge to show, and the progress sets both the
    // number and the fill.
    hq->ShowThinking(2, 50);
    const uint32_t info = 0xCAB0CC27u, progress = 0xD5C46DF0u;
    UIBaseObject* block = Object(layout, info, progress);
    EXPECT_EQ(Text(Object(layout, info, 0x20CF5FFAu)), "7");
    EXPECT_EQ(Text(Object(layout, info, 0x6FDA1E93u)), "12345");
    // The caption is compared with the text table's entry rather than a literal, so the test does
    // not depend on the wording of the demo texts.
    EXPECT_EQ(Text(Object(layout, info, 0x44663012u)), hud::Text(0x57F6F04Eu));
    EXPECT_TRUE(Shown(block));
    EXPECT_EQ(Text(tacdlg::Below(block, 0xAF550CAAu)), "50");
    for (int s = 0; s < 8; ++s) {
        // The gauge has to exist before its visibility is read, because Shown gives false for a
        // missing object and seven of the eight gauges are expected to be hidden.
        UIBaseObject* g = tacdlg::BelowNamed(block, hud::SideGaugeName(s));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(Shown(g), s == 2) << "gauge " << s;
    }
    auto* green = dynamic_cast<UIPictObject*>(tacdlg::BelowNamed(block, "GREEN_GAUGE"));
    ASSERT_NE(green, nullptr);
    // The fill rate is a fraction of the full gauge: 50 becomes 0.5, while the text beside it
    // keeps the whole number.
    EXPECT_FLOAT_EQ(green->GetFillRate(), 0.5f);

    // A negative progress fills the information and hides the gauge; phases
    // 0 and 7 have no caption.
    doc.turn().phase().SetPhase(7);
    // The turn changes together with the phase, so the "8" proves that the information was filled
    // again although there is no progress to show.
    doc.turn().phase().SetTurn(8);
    hq->ShowThinking(0, -1);
    EXPECT_EQ(Text(Object(layout, info, 0x20CF5FFAu)), "8");
    EXPECT_EQ(Text(Object(layout, info, 0x44663012u)), "");
    EXPECT_FALSE(Shown(block));
    // Without the HQ map option the frame object and the rectangle go.
    int rect[4];
    // The map is made visible and its rectangle is read once while the option allows it. The
    // refusal after the switch can then come from the option alone.
    hq->SetVisible(true);
    EXPECT_TRUE(hq->ViewRect(rect));
    SetHqMapHidden(true);
    hq->ShowThinking(0, -1);
    EXPECT_FALSE(Shown(Object(layout, 0x709B6F30u)));
    EXPECT_FALSE(hq->ViewRect(rect));
    // Back to the shared default, as the flag outlives this screen.
    SetHqMapHidden(false);
}

// --- The land panel ------------------------------------------------------------

// The land panel, the command result and the lists name a land's hex-tip
// icon by the land's picture number: every land of the demo table has one
// (a plain hex named icon 60, which was missing).
TEST_F(HudFixture, EveryLandOfTheDemoTableHasItsHexTipIcon)
{
    const ov::model::KVORDocument& doc = Doc();
    // More than 60 entries means that index 60 is part of the loop; a shorter table would pass
    // without touching it.
    ASSERT_GT(doc.tables().getLandCount(), 60);
    for (int l = 0; l < doc.tables().getLandCount(); ++l) {
        char path[64];
        // The number is padded to three digits, so a picture number of 60 gives
        // ICN_HEXTIP_060.QVA. It comes from the land's record and need not equal the index l.
        std::snprintf(path, sizeof path, "/UI/ICN/HEXTIP/ICN_HEXTIP_%03d.QVA",
                      int(doc.tables().getLandInfo(l).landValue7));
        EXPECT_TRUE(std::filesystem::exists(tactest::DataRoot() + path)) << "land " << l << ": " << path;
    }
}

TEST_F(HudFixture, LandPanelPagesFollowScoutingBasesAndFacilities)
{
    auto* land = Child<SLGLandInfo>(63);
    ASSERT_NE(land, nullptr);
    ASSERT_NE(land->Layout(), nullptr);
    ov::model::KVORDocument& doc = Doc();
    // Base 0 serves as the test hex, so the table must not be empty before its record is taken by
    // reference.
    ASSERT_GT(doc.bases().getBaseCount(), 0);
    ov::model::BaseRecord& base = doc.bases().getBase(0);
    const int col = base.col, row = base.row;
    ov::model::ScoutedLayer& scouted = doc.mapLayers().scouted;

    // Unscouted: the plain page, even on a base.
    for (int l = 0; l < 6; ++l)
        scouted.clearLayer(l);
    // Opened by hand, since the test drives the panel directly instead of moving the cursor.
    land->Open(0);
    land->ShowHex(col, row);
    EXPECT_EQ(land->ShownPage(), SLGLandInfo::PAGE_TERRAIN);

    // Scouted with occupants in slots 1 and 4: cells 0 and 1 show them.
    for (int l = 0; l < 6; ++l)
        scouted.fillLayer(l);
    // Two different valid troops are needed to tell the cells apart; b is -1 if either is missing.
    const int a = ValidTroop(0), b = ValidTroop(0, a);
    ASSERT_GE(b, 0);
    // All slots are emptied first, so the demo map's own occupants cannot fill further cells. In
    // each pair the first number is the side plus 1, here 1 for side 0, and the second is the
    // troop's index.
    base.occupants = {};
    base.occupants[1] = {1, uint16_t(a)};
    base.occupants[4] = {1, uint16_t(b)};
    land->ShowHex(col, row);
    ASSERT_EQ(land->ShownPage(), SLGLandInfo::PAGE_BASE);
    UIBaseObject* list = Object(land->Layout(), SLGLandInfo::PAGE_BASE, 0x38AC17C6u);
    UIBaseObject* cells[6] = {};
    // The cells are used as pointers below, so all six must have been found. The occupied slots
    // are packed to the front: slot 1 goes to cell 0 and slot 4 to cell 1, which leaves cell 2
    // hidden.
    ASSERT_EQ(hud::Cells(list, cells, 6), 6);
    EXPECT_TRUE(Shown(cells[0]));
    EXPECT_TRUE(Shown(cells[1]));
    EXPECT_FALSE(Shown(cells[2]));
    EXPECT_EQ(Text(tacdlg::Below(cells[0], 0xFFCB8FBBu)), hud::TroopName(doc.sides().getTroop(0, a)));
    EXPECT_EQ(Text(tacdlg::Below(cells[1], 0xFFCB8FBBu)), hud::TroopName(doc.sides().getTroop(0, b)));
    UIBaseObject* occupation = Object(land->Layout(), SLGLandInfo::PAGE_BASE, 0x8E37FFC2u);
    EXPECT_EQ(Text(tacdlg::Below(occupation, 0xB7D5F535u)), std::to_string(base.landValue3));

    // A river hex of extra state 2 is described as terrain 26.
    int rc = -1, rr = -1;
    // Looks for the first hex that has a land and no base, base number 0 meaning none. The break
    // leaves the inner loop only; the `rc < 0` condition ends the outer one.
    for (int r = 0; r < doc.map().mapHeight() && rc < 0; ++r)
        for (int c = 0; c < doc.map().mapWidth(); ++c)
            if (doc.map().getHexBaseNo(c, r) == 0 && doc.map().getHex(c, r).land != 0) {
                rc = c, rr = r;
                break;
            }
    ASSERT_GE(rc, 0);
    ov::model::HexRecord& hex = doc.map().getHex(rc, rr);
    const uint16_t keep = hex.extraState;
    // The state sits above the low six bits: 2 << 6 is 128, and with bit 0 set the value is 129.
    // The old value is kept and written back, because the hex belongs to the shared document.
    hex.extraState = uint16_t((2 << 6) | 1);
    land->ShowHex(rc, rr);
    EXPECT_EQ(land->ShownTerrain(), 26);
    hex.extraState = keep;

    // Off the map the panel closes; the next hex reopens it with its animation.
    const int opens = land->OpenCount();
    // Column -1 lies off the map and must close the panel rather than look up a hex.
    land->ShowHex(-1, 0);
    EXPECT_TRUE(land->IsClosed());
    // This time the panel is reached through the screen: a refresh is requested, the cursor is put
    // on the base, and the HUD step passes the hex on. No direct Open call is involved.
    screen->RequestHudRefresh();
    if (TacMapWindowPort* map = screen->MapWindow())
        map->SetCursorHex(col, row, 0);
    screen->RunHudStep();
    EXPECT_FALSE(land->IsClosed());
    // The count rises by exactly one, so the panel was opened anew once and not merely made
    // visible.
    EXPECT_EQ(land->OpenCount(), opens + 1);
}

// --- The selection panel ---------------------------------------------------------

TEST_F(HudFixture, SelectionPanelCountsScoutedLayersAndPrefersTheMarkedTroop)
{
    auto* sel = Child<SLGSelectingInfo>(65);
    ASSERT_NE(sel, nullptr);
    UIPlayer* layout = sel->Layout();
    ASSERT_NE(layout, nullptr);
    ov::model::KVORDocument& doc = Doc();
    // Both rule options are switched on for a hex that holds two troops on different layers, whose
    // layers are then scouted one at a time.
    doc.turn().setRuleOption(ov::model::kOption28Stacking, 1);
    doc.turn().setRuleOption(ov::model::kOption32LayeredScouting, 1);
    ov::model::ScoutedLayer& scouted = doc.mapLayers().scouted;
    const int a = ValidTroop(0), b = ValidTroop(0, a);
    ASSERT_GE(b, 0);
    const int col = 1, row = 1;
    for (int layer = 0; layer < 6; ++layer)
        doc.setHexTroop(col, row, layer, 0, 0); // occupancy codes are side + 1, 0 empty
    // Troop a stands on layer 2 and troop b on layer 4, both of side 0, hence the code 1.
    doc.setHexTroop(col, row, 2, 1, a);
    doc.setHexTroop(col, row, 4, 1, b);
    // A marked troop takes precedence over the cursor's hex, so the mark is cleared or the cases
    // would show that troop instead.
    screen->SetHighlightedTroop(-1, -1);

    // What is scouted and what must follow from it. Page 0 means that the panel stays closed and
    // no page is looked at.
    struct Case
    {
        bool layer2, layer4;
        bool shown;
        uint32_t page;
        const char* what;
    };
    const Case cases[] = {
        {false, false, false, 0, "unscouted: nothing, closed"},
        {true, false, true, SLGSelectingInfo::PAGE_SINGLE, "one scouted layer: the single page"},
        {true, true, true, SLGSelectingInfo::PAGE_LIST, "two: the list page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with nothing scouted; otherwise the layers set by the case before would
        // add to the count.
        for (int l = 0; l < 6; ++l)
            scouted.clearLayer(l);
        if (c.layer2)
            scouted.setScouted(0, col, row, 2);
        if (c.layer4)
            scouted.setScouted(0, col, row, 4);
        // The return value and the closed state must agree: a hex with nothing to show also closes
        // a panel that was open.
        EXPECT_EQ(sel->ShowForHex(col, row), c.shown);
        EXPECT_EQ(sel->IsClosed(), !c.shown);
        if (c.page == SLGSelectingInfo::PAGE_SINGLE) {
            EXPECT_TRUE(Shown(Object(layout, SLGSelectingInfo::PAGE_SINGLE)));
            EXPECT_EQ(Text(Object(layout, SLGSelectingInfo::PAGE_SINGLE, 0xFFCB8FBBu)),
                      hud::TroopName(doc.sides().getTroop(0, a)));
        }
        if (c.page == SLGSelectingInfo::PAGE_LIST) {
            EXPECT_TRUE(Shown(Object(layout, SLGSelectingInfo::PAGE_LIST)));
            // Five cells serve the list. They keep the layer's place and are not packed to the
            // front: layers 2 and 4 fill cells 1 and 3, and cells 0, 2 and 4 stay hidden.
            UIBaseObject* cells[5] = {};
            ASSERT_EQ(hud::Cells(Object(layout, SLGSelectingInfo::UNIT_LIST), cells, 5), 5);
            // One cell per counted layer, at index layer - 1.
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(Shown(cells[i]), i == 1 || i == 3) << "cell " << i;
            EXPECT_EQ(Text(tacdlg::Below(cells[3], 0xFFCB8FBBu)), hud::TroopName(doc.sides().getTroop(0, b)));
        }
    }
    // A marked troop wins over the cursor hex, even an unscouted one elsewhere.
    for (int l = 0; l < 6; ++l)
        scouted.clearLayer(l);
    // Troop b is marked while no layer is scouted and the cursor is one column further on, so the
    // panel can have the troop from the mark alone.
    screen->SetHighlightedTroop(0, b);
    EXPECT_TRUE(sel->ShowForHex(col + 1, row));
    EXPECT_EQ(Text(Object(layout, SLGSelectingInfo::PAGE_SINGLE, 0xFFCB8FBBu)),
              hud::TroopName(doc.sides().getTroop(0, b)));
    screen->SetHighlightedTroop(-1, -1);
}

// The character's first skill: its name and its explanation; without a
// skill both are hidden.
TEST_F(HudFixture, SelectionPanelShowsTheCharactersSkillAndItsExplanation)
{
    auto* sel = Child<SLGSelectingInfo>(65);
    ASSERT_NE(sel, nullptr);
    ov::model::KVORDocument& doc = Doc();
    int t = -1;
    // Takes the first valid troop of side 0 that has a character; the condition `t < 0` ends the
    // loop at that troop.
    for (int i = 0; i < doc.sides().getTroopCount(0) && t < 0; ++i)
        if (doc.sides().getTroop(0, i).IsValid() && doc.sides().getTroop(0, i).HasCharacter())
            t = i;
    ASSERT_GE(t, 0) << "no side-0 troop with a character";
    ov::model::CharacterRecord* chara = doc.corps().getCharacter(doc.sides().getTroop(0, t).GetCharacterIndex());
    ASSERT_NE(chara, nullptr);
    // A copy of the whole record. The test edits the document's own character through the pointer
    // and writes this copy back at the end.
    const ov::model::CharacterRecord saved = *chara;
    const ov::model::SkillRecord& skill = doc.tables().findSkill(1);
    // An empty explanation would leave nothing to tell shown from hidden, so the demo data must
    // supply one.
    ASSERT_NE(skill.description[0], '\0') << "the demo skill 1 has no explanation";
    UIBaseObject* page = Object(sel->Layout(), SLGSelectingInfo::PAGE_SINGLE);
    // The entry holds a skill number: 1 names the demo skill fetched above, and 0 stands for no
    // skill.
    chara->skillEntry[1] = 1;
    sel->ShowTroop(0, t);
    EXPECT_TRUE(Shown(tacdlg::Below(page, 0xC2BC8AF1u)));
    EXPECT_EQ(Text(tacdlg::Below(page, 0xC2BC8AF1u)), std::string(skill.name.data()));
    EXPECT_TRUE(Shown(tacdlg::Below(page, 0x5BB5DB4Bu)));
    EXPECT_EQ(Text(tacdlg::Below(page, 0x5BB5DB4Bu)), std::string(skill.description.data()));
    chara->skillEntry[1] = 0;
    // The panel is filled again after the entry changed. Name and explanation must now be hidden,
    // not left over from the call before.
    sel->ShowTroop(0, t);
    EXPECT_FALSE(Shown(tacdlg::Below(page, 0xC2BC8AF1u)));
    EXPECT_FALSE(Shown(tacdlg::Below(page, 0x5BB5DB4Bu)));
    *chara = saved;
}

// --- The hex command result ------------------------------------------------------

TEST_F(HudFixture, CommandResultValuesGaugeAndDecideAfterSixtyFrames)
{
    auto* dlg = Child<SLGCommandDialog>(66);
    ASSERT_NE(dlg, nullptr);
    ov::model::KVORDocument& doc = Doc();
    // A hex without a base whose terrain has no durability limit.
    int col = -1, row = -1, land = -1;
    // The hex has to meet several conditions at once: a land, no base, a landValue1 of 0, and a
    // kind other than 7 and 10. The inner break stops the row and `col < 0` stops the search.
    for (int r = 0; r < doc.map().mapHeight() && col < 0; ++r)
        for (int c = 0; c < doc.map().mapWidth(); ++c) {
            const int l = doc.map().getHex(c, r).land;
            if (doc.map().getHexBaseNo(c, r) == 0 && l != 0 && doc.tables().getLandInfo(l).landValue1 == 0 &&
                doc.tables().getLandInfo(l).kind != 7 && doc.tables().getLandInfo(l).kind != 10) {
                col = c, row = r, land = l;
                break;
            }
        }
    ASSERT_GE(col, 0);

    // Command 104 leaves the dialog untouched.
    dlg->ShowHexCommand(104, 0, 0, col, row);
    // A result is taken over on a frame, so one is run before looking; without it the dialog would
    // be hidden whatever the command.
    dlg->FrameWithPad(0);
    EXPECT_FALSE(dlg->IsShown());

    // Stores the land the hex has at this moment, before the command's result is handed over; it
    // must be the index found by the search.
    dlg->RememberHexLand(col, row);
    EXPECT_EQ(dlg->RememberedLand(), land);
    // Command 107 is shown with terrain 52 whatever land the hex has. As that land has no
    // durability limit, the values come out as 0 of 1.
    dlg->ShowHexCommand(107, 9, 0, col, row);
    dlg->FrameWithPad(0); // the main thread takes the handed result
    ASSERT_TRUE(dlg->IsShown());
    EXPECT_EQ(dlg->Shown().terrain, 52);
    EXPECT_EQ(dlg->Shown().current, 0);
    EXPECT_EQ(dlg->Shown().maximum, 1);
    UIPlayer* layout = dlg->Layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Text(Object(layout, 0x54475280u)), "0");
    EXPECT_EQ(Text(Object(layout, 0x5B1C4C05u)), "1");
    // Side 9 has no gauge.
    for (int s = 0; s < 8; ++s)
        EXPECT_FALSE(Shown(tacdlg::RootNamed(layout, hud::SideGaugeName(s)))) << "gauge " << s;

    // A decide press closes it only once 60 frames have passed.
    for (int f = 0; f < SLGCommandDialog::MIN_FRAMES - 1; ++f)
        dlg->FrameWithPad(4);
    EXPECT_TRUE(dlg->IsShown());
    dlg->FrameWithPad(0);
    EXPECT_TRUE(dlg->IsShown());
    dlg->FrameWithPad(4);
    EXPECT_FALSE(dlg->IsShown());

    // A side's gauge fills current / maximum; a maximum of 0 fills nothing.
    HexCommandResult r{106, 1, land, 3, 0};
    // Present takes a finished result and skips the hand-over. The fields are command, side, land,
    // current and maximum; side 1 goes with the red gauge. With 3 of 0 the rate must be 0, not the
    // outcome of a division by zero.
    dlg->Present(r);
    auto* red = dynamic_cast<UIPictObject*>(tacdlg::RootNamed(layout, "RED_GAUGE"));
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->IsVisible());
    EXPECT_FLOAT_EQ(red->GetFillRate(), 0.0f);
    // 3 of 4 fills the same gauge to 0.75, which also shows that a second result replaces the
    // first while the dialog is open.
    r = {103, 1, land, 3, 4};
    dlg->Present(r);
    EXPECT_FLOAT_EQ(red->GetFillRate(), 0.75f);
}

// --- The operator panel ----------------------------------------------------------

TEST_F(HudFixture, OperatorMessageStays151FramesAfterTheLastOne)
{
    auto* op = Child<SLGOperatorInfo>(64);
    ASSERT_NE(op, nullptr);
    ASSERT_NE(op->Layout(), nullptr);
    op->ShowMessage("first");
    // A message is taken by the next frame, so the panel is open after this call and not already
    // after ShowMessage.
    op->FrameWork(0);
    EXPECT_FALSE(op->IsClosed());
    // With the frame above, 101 of the first message's 151 frames are used up. If the second
    // message did not start the count anew, the panel would close about 50 frames later.
    for (int f = 0; f < 100; ++f)
        op->FrameWork(0);
    op->ShowMessage("second");
    int frames = 0;
    // The limit of 400 ends the loop if the panel does not close; the count below then fails
    // instead of the test hanging.
    while (!op->IsClosed() && frames < 400) {
        op->FrameWork(0);
        ++frames;
    }
    // The frame that takes the message is the first of its 151.
    EXPECT_EQ(frames, 151);
    EXPECT_EQ(Text(tacdlg::RootNamed(op->Layout(), "SLG_OPERA_TXT")), "second");
}

TEST_F(HudFixture, OperatorMessageShowsAtMostSixteenLines)
{
    auto* op = Child<SLGOperatorInfo>(64);
    ASSERT_NE(op, nullptr);
    std::string text = "L1";
    // Builds 20 lines, L1 to L20, joined by 19 breaks, which is four more than the panel shows.
    for (int i = 2; i <= 20; ++i)
        text += "<BR>L" + std::to_string(i);
    op->ShowMessage(text.c_str());
    op->FrameWork(0);
    const std::string shown = Text(tacdlg::RootNamed(op->Layout(), "SLG_OPERA_TXT"));
    // The count shows the cut and the last characters show its place: the first 16 lines are kept,
    // so the text ends in L16.
    EXPECT_EQ(CountTextLines(shown.c_str()), 16);
    EXPECT_EQ(shown.substr(shown.size() - 3), "L16");
}

// The officer's spoken line comes with its text: handed over from the
// thread that reported the event, played on the main thread on the frame
// that shows the text, once.
std::vector<std::string> g_spoken;
// Records which thread called the sink, as the path alone cannot show that the voice was played on
// the main thread.
std::thread::id g_spokenOn;

TEST_F(HudFixture, OperatorSpeaksTheOfficersLineOnTheFrameThatShowsItsText)
{
    auto* op = Child<SLGOperatorInfo>(64);
    ASSERT_NE(op, nullptr);
    const bool voices = GetVoiceEnabled();
    ov::script::VoiceSink sink;
    // Stores the path and the calling thread. Both go to namespace scope, since the lambda
    // captures nothing.
    sink.play = [](const char* path) {
        g_spoken.emplace_back(path);
        g_spokenOn = std::this_thread::get_id();
    };
    sink.stop = [] {};
    ov::script::SetVoiceSink(sink);
    ov::script::SetVoicesOn(true);
    g_spoken.clear();
    // Text and voice are handed over together from the worker. Until a frame has run on the main
    // thread the list must stay empty.
    OnWorker([&] {
        op->ShowMessage("line twenty");
        op->PlayVoice(1, 20);
    });
    EXPECT_TRUE(g_spoken.empty()) << "nothing plays on the reporting thread";
    op->FrameWork(0);
    // The second frame is there to catch a repeat: the voice request must be used up by the first.
    op->FrameWork(0);
    EXPECT_EQ(g_spoken, std::vector<std::string>{"VOICE/OFFICER/A/A20.ogg"});
    EXPECT_EQ(g_spokenOn, std::this_thread::get_id());
    EXPECT_EQ(Text(tacdlg::RootNamed(op->Layout(), "SLG_OPERA_TXT")), "line twenty");
    ov::script::ResetVoiceSink();
    ov::script::SetVoicesOn(voices);
}

// --- The real-fight overlay --------------------------------------------------------

TEST_F(HudFixture, RealFightOverlayNamesLossAndCriticals)
{
    auto* overlay = Child<SLGZezoZovevUI>(73);
    ASSERT_NE(overlay, nullptr);
    ov::model::KVORDocument& doc = Doc();
    // One valid troop from each side; the overlay reads their present members, while the record
    // holds their full strength.
    const int a = ValidTroop(0), d = ValidTroop(1);
    ASSERT_GE(a, 0);
    ASSERT_GE(d, 0);
    ov::model::TroopRecord& ta = doc.sides().getTroop(0, a);
    ov::model::TroopRecord& td = doc.sides().getTroop(1, d);
    ov::rules::ZezoZovevRecord rec;
    rec.side[0].sideCode = 0;
    rec.side[0].troop = a;
    rec.side[0].slot = 1;
    // Full strength is 10 for each of 4 members, 40 in all, and the loss is measured against it.
    // The other side gets the same numbers.
    rec.side[0].strengthPerMember = 10;
    rec.side[0].fullMembers = 4;
    ov::rules::CopySjisName(rec.side[0].weaponName, "ATTACKER");
    ov::rules::CopySjisName(rec.side[0].armsName, "GUN");
    rec.side[1].sideCode = 1;
    rec.side[1].troop = d;
    // Slot -1 stands against slot 1 on the first side, and no arms name is given here, so this
    // side's arms name must stay hidden.
    rec.side[1].slot = -1;
    rec.side[1].strengthPerMember = 10;
    rec.side[1].fullMembers = 4;
    // Four members of 10 make 40 of 40, a loss of 0 percent. The other troop has 10 + 10 = 20 of
    // 40, a loss of 50.
    ta.members = {10, 10, 10, 10};
    td.members = {10, 10};
    // The record goes in before Open, which fills the layout from it. The two flags switch the
    // critical texts, one for each side.
    overlay->SetFight(rec, true, true);
    overlay->Open(0);
    UIPlayer* layout = overlay->Layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Text(tacdlg::RootNamed(layout, "SLG_RF_PER_NUM")), "0");
    EXPECT_EQ(Text(tacdlg::RootNamed(layout, "SLG_RF_PER_NUM_ENEMY")), "50");
    EXPECT_EQ(Text(tacdlg::RootNamed(layout, "SLG_REAL_FIGHT_UNIT_NAME_ATTACK")), "ATTACKER");
    EXPECT_TRUE(Shown(tacdlg::RootNamed(layout, "SLG_REAL_FIGHT_ARMS_NAME_ATTACK")));
    EXPECT_FALSE(Shown(tacdlg::RootNamed(layout, "SLG_REAL_FIGHT_ARMS_NAME_DEFENSE")));
    EXPECT_TRUE(Shown(tacdlg::RootNamed(overlay->CriticalLayout(), "RF_CRITICAL_EFTXT_SELF")));
    EXPECT_TRUE(Shown(tacdlg::RootNamed(overlay->CriticalLayout(), "RF_CRITICAL_EFTXT_ENEMY")));
    // Closed before the second fight is set, so that the next Open fills the panel from the new
    // record.
    overlay->Close(0);

    // A half that is no troop, or a weapon of no members, shows no loss.
    rec.side[1].sideCode = -1;
    // Full strength is now 10 times 0, so there is nothing to take a percentage of and the number
    // must be hidden rather than computed.
    rec.side[0].fullMembers = 0;
    overlay->SetFight(rec, false, false);
    overlay->Open(0);
    // The layout pointer dates from the first opening, so closing and reopening the overlay must
    // keep the same layout alive.
    EXPECT_FALSE(Shown(tacdlg::RootNamed(layout, "SLG_RF_PER_NUM")));
    EXPECT_FALSE(Shown(tacdlg::RootNamed(layout, "SLG_RF_PER_NUM_ENEMY")));
    EXPECT_FALSE(Shown(tacdlg::RootNamed(overlay->CriticalLayout(), "RF_CRITICAL_EFTXT_SELF")));
}

} // namespace
