// The lists window (child 72) and the unit detail window (child 67) on a real
// tactical screen over the demo map, and the arithmetic they share with no
// screen: the history chart, the bounded mandate texts, the detail list's
// scroll and the boarding icon.
#include "info_windows/info_windows.h"
#include "info_windows/lists_window.h"
#include "info_windows/unit_detail.h"
#include "info_windows/unit_info_detail.h"

#include "app/layout_link.h"
#include "app/window_maker.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_messages.h"
#include "model/game_variables.h"
#include "model/map_file.h"
#include "model/scenario_state.h"
#include "model/skilled_weapon.h"
#include "model/troop_record.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactical_windows/start_menu.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/player_base.h"
#include "tactics/screen/tac_human_port.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/tac_screen_fixture.h"

#include "support/demo_ui.h"

#include "engine/core/name_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::core;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

using tactest::TacScreenFixture;

// --- Arithmetic without a screen ----------------------------------------------

TEST(ListsChart, ExtentsRoundUpToFivesAndTensWithTheirFloors)
{
    struct Case
    {
        std::vector<int> values;
        int x, y;
    };
    const Case cases[] = {
        {{}, 5, 10},
        {{3}, 5, 10},
        {{1, 2, 3, 4, 5, 23, 7}, 10, 30},
        {{10, 20}, 5, 20},
        {std::vector<int>(11, 41), 15, 50},
    };
    for (const Case& c : cases) {
        const ListsChartExtent e = ListsChartExtents(c.values);
        EXPECT_EQ(e.x, c.x) << c.values.size();
        EXPECT_EQ(e.y, c.y) << c.values.size();
    }
}

TEST(ListsChart, PointsDivideBeforeTheyAddToTheOrigin)
{
    // Width 1000 over X 10 and height -400 over Y 30: each quotient is a
    // whole number first (-400 x 23 / 30 = -306, not -306.67 rounded later).
    const std::vector<int> v = {1, 2, 3, 4, 5, 23, 7};
    const std::vector<ListsChartPoint> p = ListsChartPoints(560, 960, 1000, -400, v);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].x, 560);
    EXPECT_EQ(p[0].y, 960);
    EXPECT_EQ(p[1].x, 660);
    EXPECT_EQ(p[1].y, 960 - 13);
    EXPECT_EQ(p[6].x, 1160);
    EXPECT_EQ(p[6].y, 960 - 306);
    EXPECT_EQ(p[3].x, 560 + 3 * 1000 / 10);
    EXPECT_EQ(p[7].y, 960 + (-400 * 7) / 30);
    // One record: a single segment from the origin.
    EXPECT_EQ(ListsChartPoints(0, 0, 500, -100, {5}).size(), 2u);
}

TEST(ListsMandate, TextsEndAtTheBlockWhenTheMapHoldsNoZero)
{
    std::vector<uint8_t> block(ov::model::kScenarioBlockSize, 'A');
    StringList lines;
    // The last text runs to the end of the block: 16063 - 9732 = 6331 letters.
    WrapMandateText(block, 9732, &lines);
    ASSERT_EQ(lines.size(), size_t((6331 + 22) / 23));
    EXPECT_EQ(lines.front().size(), 23u);
    EXPECT_EQ(lines.back().size(), size_t(6331 % 23));

    // A text with its zero byte; a two-byte character counts once.
    std::fill(block.begin(), block.end(), 0);
    const char* text = "\x8d\xec\x90\xed" "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::memcpy(&block[66], text, std::strlen(text));
    WrapMandateText(block, 66, &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("\x8d\xec\x90\xed") + "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(lines[1], "VWXYZ");
    // An offset past the block gives no lines.
    WrapMandateText(block, block.size(), &lines);
    EXPECT_TRUE(lines.empty());
}

TEST(UnitDetailList, ScrollAndCursorShowTheTroop)
{
    struct Case
    {
        int j, n, rows, scroll, cursor;
    };
    const Case cases[] = {
        {8, 10, 4, 6, 2}, {2, 10, 4, 2, 0}, {9, 10, 4, 6, 3}, {0, 2, 4, 0, 0}, {1, 2, 4, 0, 1}, {6, 10, 4, 6, 0},
    };
    for (const Case& c : cases) {
        const DetailListPos p = DetailListPosFor(c.j, c.n, c.rows);
        EXPECT_EQ(p.scroll, c.scroll) << c.j << "/" << c.n;
        EXPECT_EQ(p.cursor, c.cursor) << c.j << "/" << c.n;
    }
}

TEST(UnitDetailList, BoardingIconTakesTheHighestClassBit)
{
    const std::pair<uint32_t, int> cases[] = {
        {0x24, 4}, {0x100, 1}, {0x102, 1}, {0x02, 8}, {0x01, 0}, {0x00, 0}, {0x08, 6}, {0x200, 0},
    };
    for (const auto& [flags, icon] : cases)
        EXPECT_EQ(BoardingIconOf(flags), icon) << std::hex << flags;
}

// --- On the tactical screen ---------------------------------------------------

struct ListsFixture : TacScreenFixture
{
    void BeforeScreen() override
    {
        RegisterTacticalWindowKinds();
        RegisterInfoWindowKinds();
        CreateUIPlayerMgr();
        LoadDemoSystemTexts();
        ov::model::ClearGameVariables();
    }
    void TearDown() override
    {
        TacScreenFixture::TearDown();
        DestroyUIPlayerMgr();
        ov::model::ClearGameVariables();
    }
    ov::model::KVORDocument& Doc() { return *ov::model::GetGameDocument(); }
    SLGListsInfo* Lists() { return Child<SLGListsInfo>(72); }
    // Lets the input lock run out.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Lists()->FrameWork(0);
    }
    // The tab list's cursor and its event, as a click on a tab gives them.
    void SelectTab(int tab)
    {
        if (auto* tabs = dynamic_cast<UIListObject*>(Lists()->Layout(0)->GetListObject(0)))
            tabs->SetCursor(0, tab, 0, 0, true);
        Lists()->OnTabEvent(0, tab);
    }
    // Side 0's troop order as the turn start leaves it: its valid troops.
    void OrderSideZero()
    {
        auto& order = Doc().sides().getTroopOrderList(0);
        order.clear();
        for (int i = 0; i < Doc().sides().getTroopCount(0); ++i)
            if (Doc().sides().getTroop(0, i).IsValid())
                order.push_back(uint32_t(i) << 16);
    }
    static bool Open(UIPlayer* l) { return l && !l->IsPaused() && l->GetAnimState() != 4; }
    int ValidTroop(int side)
    {
        for (int i = 0; i < Doc().sides().getTroopCount(side); ++i)
            if (Doc().sides().getTroop(side, i).IsActive())
                return i;
        return -1;
    }
};

TEST_F(ListsFixture, TheListsMessageOpensTheWindowOnItsTerrainTab)
{
    SLGListsInfo* lists = Lists();
    ASSERT_NE(lists, nullptr);
    EXPECT_FALSE(lists->IsVisible());
    OnWorker([&] { Send(ov::MSG_LISTS_WINDOW, 0, 0); });
    EXPECT_TRUE(lists->IsVisible());
    EXPECT_EQ(lists->CurrentTab(), 0);
    EXPECT_TRUE(Open(lists->Layout(0)));
    EXPECT_TRUE(Open(lists->Layout(1)));
    EXPECT_FALSE(Open(lists->Layout(2)));
    EXPECT_EQ(lists->InputLock(), 0);
    // Terrain record 0 is never listed.
    auto* terrain = dynamic_cast<UIListObject*>(lists->Layout(1)->GetListObject(0));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetRowItemCount(), Doc().tables().getLandCount() - 1);
    ASSERT_GT(terrain->GetRowCount(), 0);
    const ov::model::LandRecord& first = Doc().tables().getLandInfo(1);
    UIBaseObject* name = terrain->GetCell(0)->FindById(0x4DE22849u, false);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name->GetText()), std::string(first.name, strnlen(first.name, sizeof first.name)));
    // The catalogue holds every weapon the document knows.
    ASSERT_NE(lists->Catalogue(), nullptr);
    EXPECT_FALSE(lists->Catalogue()->WeaponList().empty());
}

TEST_F(ListsFixture, TheCatalogueTabShowsTheCatalogueWhoseFilterWindowHoldsTheFrame)
{
    SLGListsInfo* lists = Lists();
    lists->Open(0);
    ov::home::GDatabase* db = lists->Catalogue();
    ASSERT_NE(db, nullptr);
    UIPlayer* main = db->Layout(ov::home::CATALOGUE_MAIN);
    ASSERT_NE(main, nullptr);
    // The battle-screen form: 5 pixels up, without the home base's frame.
    EXPECT_EQ(main->GetOffsetY(), -5);
    UIBaseObject* frame = main->FindObject(CalcNameHash("KYOTEN_DATABASE_WIN_C4"));
    if (frame && frame != GetNullUIObject()) {
        EXPECT_FALSE(frame->IsVisible());
    }
    EXPECT_FALSE(Open(main)) << "not shown before its tab";

    SelectTab(1);
    EXPECT_TRUE(Open(main));
    EXPECT_FALSE(Open(lists->Layout(1))) << "the terrain page closed";
    int known = 0;
    for (int w = 0; w < 6000; ++w)
        known += Doc().tables().isWeaponKnown(w);
    EXPECT_EQ(int(db->Display().size()), known);
    ASSERT_NE(db->Selected(), nullptr);

    // The filter window pauses the window's frame layout until it closes.
    db->OpenFilter();
    EXPECT_TRUE(lists->Layout(0)->IsPaused());
    db->CloseFilter();
    EXPECT_FALSE(lists->Layout(0)->IsPaused());

    SelectTab(2);
    EXPECT_EQ(main->GetAnimState(), 4) << "another tab closes the catalogue";
}

// The command menu's entry 2 reaches the window through the lists message.
struct ListsFromMenu : ListsFixture
{
    void BeforeScreen() override
    {
        ListsFixture::BeforeScreen();
        RegisterCommandMenuKinds();
    }
    void TearDown() override
    {
        ListsFixture::TearDown();
        for (int kind : {39, 86, 130})
            GWindowMaker::Register(kind, nullptr);
    }
};

TEST_F(ListsFromMenu, CommandEntryTwoOpensTheListsWindow)
{
    auto* menu = Child<GWinTacStartMenu>(tacchild::START_MENU);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    menu->OnCommandListEvent(2, 2, 0);
    for (int n = 0; n < 40 && menu->IsVisible(); ++n)
        menu->ProcessPad();
    EXPECT_FALSE(menu->IsVisible());
    ASSERT_NE(Lists(), nullptr);
    EXPECT_TRUE(Lists()->IsVisible());
    EXPECT_EQ(Lists()->CurrentTab(), 0);
}

TEST_F(ListsFixture, SubPageIndexSurvivesATabChangeAndTheInputLockHoldsKeys)
{
    SLGListsInfo* lists = Lists();
    lists->Open(0);
    lists->OnFrameEvent(11, 0x400);
    EXPECT_EQ(lists->SubPage(0), 1);
    EXPECT_EQ(lists->InputLock(), SLGListsInfo::INPUT_LOCK_FRAMES);
    // Locked: the right key does nothing for ten frames.
    Frames(9);
    lists->OnFrameEvent(11, 0x400);
    EXPECT_EQ(lists->SubPage(0), 1);
    Frames(1);
    lists->OnFrameEvent(11, 0x1); // the sub button steps too
    EXPECT_EQ(lists->SubPage(0), 2);
    EXPECT_EQ(lists->ShownSubPage(0), 2);

    SelectTab(2);
    EXPECT_EQ(lists->CurrentTab(), 2);
    EXPECT_EQ(lists->ChartCounter(), -30);
    SelectTab(0);
    // The first page shows again, the stored index stays 2.
    EXPECT_EQ(lists->ShownSubPage(0), 0);
    EXPECT_EQ(lists->SubPage(0), 2);
    Frames(10);
    lists->OnFrameEvent(11, 0x400);
    EXPECT_EQ(lists->SubPage(0), 3);
    EXPECT_EQ(lists->ShownSubPage(0), 3);
    // Left from 0 wraps to the last; right from the last wraps to the first.
    Frames(10);
    lists->OnFrameEvent(11, 0x400);
    EXPECT_EQ(lists->SubPage(0), 0);
    Frames(10);
    lists->OnFrameEvent(11, 0x100);
    EXPECT_EQ(lists->SubPage(0), 3);
    // Paging bits 16 and 32 and decide do nothing.
    Frames(10);
    for (uint32_t bits : {16u, 32u, 4u})
        lists->OnFrameEvent(11, bits);
    EXPECT_EQ(lists->SubPage(0), 3);
}

// Sub-page 3's transport rows for the first listed terrain (record 1): a
// port says yes to every harbour row; elsewhere each row needs its movement
// costs.
TEST_F(ListsFixture, TransportRowsFollowThePortAndTheMovementCosts)
{
    ov::model::LandRecord& land = const_cast<ov::model::LandRecord&>(Doc().tables().getLandInfo(1));
    const ov::model::LandRecord saved = land;
    SLGListsInfo* lists = Lists();
    lists->Open(0);
    for (int step = 0; step < 3; ++step) {
        Frames(10);
        lists->OnFrameEvent(11, 0x400);
    }
    ASSERT_EQ(lists->ShownSubPage(0), 3);
    auto* list = dynamic_cast<UIListObject*>(lists->Layout(4)->GetListObject(0));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetScrollRow(), 0);
    UIBaseObject* cell = list->GetCell(0);
    ASSERT_NE(cell, nullptr);

    // Rows: ground and shallow-water crossing (two objects), then the six
    // harbour rows and the port row.
    constexpr uint32_t ROWS[9] = {0x56242779u, 0xF031FE2Au, 0xB0046648u, 0x3AA4FD80u, 0x972A16BBu,
                                  0xF03E0002u, 0x94566E4Au, 0x99240AACu, 0xF5E57E8Au};
    struct Case
    {
        int kind;
        std::vector<int> costs; // movement types with a cost
        const char* yes;        // per row: 1 yes, 0 no
    };
    const Case CASES[] = {
        {17, {}, "001111111"},       // a port
        {1, {3, 14}, "110000000"},   // ground and 14
        {1, {11, 14}, "110000000"},  // ground by type 11
        {1, {14}, "000000000"},      // 14 without ground
        {1, {17, 1}, "001000000"},   // 17 with 1
        {1, {17, 2, 14}, "000110000"}, // 17 with 2 and with 14
        {1, {18, 2}, "000001000"},   // 18 with 2
        {1, {18, 14, 22}, "000000110"}, // 18 and 22 with 14
    };
    const std::string yesText = hud::Text(0x2B923750u), noText = hud::Text(0x72413DE6u);
    for (const Case& c : CASES) {
        land.kind = uint8_t(c.kind);
        std::fill(std::begin(land.moveCost), std::end(land.moveCost), uint8_t(0));
        for (int type : c.costs)
            land.moveCost[type] = 2;
        lists->BuildLandPage();
        for (int r = 0; r < 9; ++r) {
            UIBaseObject* o = cell->FindById(ROWS[r], false);
            ASSERT_NE(o, nullptr) << std::hex << ROWS[r];
            EXPECT_EQ(std::string(o->GetText()), c.yes[r] == '1' ? yesText : noText)
                << "kind " << c.kind << " row " << r;
        }
    }
    land = saved;
}

TEST_F(ListsFixture, MandatePagesWrapTheScenarioTextsAndReadTheStage)
{
    auto& block = Doc().scenario().scenarioBlock;
    std::fill(block.begin(), block.end(), 0);
    const std::string outline(30, 'O');
    std::memcpy(&block[66], outline.data(), outline.size());
    std::fill(block.begin() + 9732, block.end(), 'V'); // no zero byte to the end
    SLGListsInfo* lists = Lists();
    lists->Open(0);
    EXPECT_EQ(lists->Stage(), -1);
    ASSERT_EQ(lists->MandateLines(0).size(), 2u);
    EXPECT_EQ(lists->MandateLines(0)[0], std::string(23, 'O'));
    EXPECT_TRUE(lists->MandateLines(1).empty());
    EXPECT_EQ(lists->MandateLines(2).size(), size_t((6331 + 22) / 23));
    UIBaseObject* opTitle = tacdlg::Root(lists->Layout(8), 0xEF521072u);
    ASSERT_NE(opTitle, nullptr);
    EXPECT_EQ(std::string(opTitle->GetText()), " ");
    auto* outlineList = dynamic_cast<UIListObject*>(lists->Layout(7)->GetListObject(0));
    ASSERT_NE(outlineList, nullptr);
    EXPECT_EQ(outlineList->GetRowItemCount(), 2);
    UIBaseObject* line = outlineList->GetCell(0)->FindById(0xD3D5A45Cu, false);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line->GetText()), std::string(23, 'O'));
    lists->Close(0);

    // Stage 0: the operation title shows the map's title, no picture.
    ov::model::SetGameVariable("Select_Stage_ID", 0);
    lists->Open(0);
    EXPECT_EQ(lists->Stage(), 0);
    EXPECT_NE(std::string(opTitle->GetText()), " ");
    EXPECT_FALSE(tacdlg::Root(lists->Layout(7), 0x3D1723C4u)->IsVisible());
    // The mandate footer steps the mandate's sub-pages.
    SelectTab(4);
    lists->OnPCFooterCallback(nullptr, 0, 4, 0, 0);
    EXPECT_EQ(lists->SubPage(4), 1);
    EXPECT_EQ(lists->ShownSubPage(4), 1);
}

TEST_F(ListsFixture, SituationChartDrawsOneSegmentPerFrameWithItsLabels)
{
    auto& situations = Doc().sides().lists().situations;
    const int values[7] = {4, 9, 23, 12, 0, 5, 7};
    situations.assign(7, {});
    for (int i = 0; i < 7; ++i)
        situations[size_t(i)].values[0][0] = values[i];
    SLGListsInfo* lists = Lists();
    lists->Open(0);
    SelectTab(2);
    lists->DrawHistoryChart(); // 30 frames late after a tab change
    EXPECT_EQ(lists->ChartSegmentsDrawn(), 0);
    Frames(30);
    lists->DrawHistoryChart();
    EXPECT_EQ(lists->ChartSegmentsDrawn(), 1);
    Frames(10);
    lists->DrawHistoryChart();
    EXPECT_EQ(lists->ChartSegmentsDrawn(), 7);
    UIPlayer* page = lists->Layout(5);
    EXPECT_EQ(std::string(page->FindObject(0xCE57056Eu)->GetText()), "3");
    EXPECT_EQ(std::string(page->FindObject(0x8C1D2BF6u)->GetText()), "30");
    EXPECT_EQ(std::string(page->FindObject(0xCF956F59u)->GetText()), "2");
    EXPECT_EQ(std::string(page->FindObject(0xABF9AA5Du)->GetText()), "10");
    // The situation list's cursor draws the chart again from its start.
    lists->OnSituationListEvent(0);
    lists->DrawHistoryChart();
    EXPECT_EQ(lists->ChartSegmentsDrawn(), 1);
}

TEST_F(ListsFixture, DecidingATroopMovesTheMapCursorAndClosesTheWindow)
{
    OrderSideZero();
    SLGListsInfo* lists = Lists();
    lists->Open(0);
    ASSERT_FALSE(lists->Troops().empty());
    const ov::model::TroopRecord* first = lists->Troops().front();
    auto* list = dynamic_cast<UIListObject*>(tacdlg::Root(lists->Layout(6), SLGListsInfo::TROOPS_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRowItemCount(),
              int(lists->Troops().size()) + Doc().sides().countSideLogEntries(0));
    UIBaseObject* name = list->GetCell(0)->FindById(0x7021AB7Fu, false);
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(std::string(name->GetText()).empty());
    SelectTab(3);
    Frames(10);
    lists->OnTroopsListEvent(2, 0, 0);
    auto* map = dynamic_cast<TacMapWindowPort*>(screen->FindChild(0));
    ASSERT_NE(map, nullptr);
    int col = -1, row = -1;
    map->GetCursorHex(&col, &row);
    EXPECT_EQ(col, first->col);
    EXPECT_EQ(row, first->row);
    for (int i = 0; i < SLGListsInfo::LAYOUTS; ++i)
        if (UIPlayer* l = lists->Layout(i)) {
            EXPECT_EQ(l->GetAnimState(), 4) << i;
        }
    // Layout 0's close ends the window; the next frame drops the catalogue.
    lists->OnFrameEvent(9, 0);
    EXPECT_FALSE(lists->IsVisible());
    Frames(1);
    EXPECT_EQ(lists->Catalogue(), nullptr);
}

TEST_F(ListsFixture, MiddleClickOnAFriendlyTroopOpensTheDetailWindow)
{
    const int t = ValidTroop(0);
    ASSERT_GE(t, 0);
    ov::model::TroopRecord& troop = Doc().sides().getTroop(0, t);
    const int col = troop.col, row = troop.row;
    ASSERT_TRUE(HexHasDetailTroop(col, row));
    auto* window = Child<SLGUnitDetailWindow>(67);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsVisible());

    GPlayer* player = screen->Player(0);
    ASSERT_NE(player, nullptr);
    // The human port opens the window for the hex of a middle click.
    TacHumanPort port(*screen, Doc(), *player);
    port.OpenUnitDetail(col, row);
    ASSERT_TRUE(window->IsVisible());
    ASSERT_NE(window->Detail(), nullptr);
    ASSERT_FALSE(window->Detail()->Shown().empty());
    EXPECT_EQ(window->Detail()->Shown().front()->col, col);
    EXPECT_EQ(window->Detail()->PageWeapon(), troop.GetWeaponInfo()->number);

    // An empty hex opens nothing further and answers false.
    EXPECT_FALSE(window->ShowHex(-1, -1));
    window->Close(0);
    window->FrameWork(0);
    EXPECT_EQ(window->Detail(), nullptr);
    port.OpenUnitDetail(-1, -1);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(ListsFixture, StackPopupDetailListLeavesHostileTroopsOut)
{
    const int mine = ValidTroop(0);
    int enemySide = -1, enemy = -1;
    for (int s = 1; s < 8 && enemy < 0; ++s)
        if (Doc().sides().isEnemySide(0, s) && (enemy = ValidTroop(s)) >= 0)
            enemySide = s;
    ASSERT_GE(mine, 0);
    auto* window = Child<SLGUnitDetailWindow>(67);
    GPlayer* player = screen->Player(0);
    ASSERT_NE(player, nullptr);
    std::vector<uint32_t> pairs = {0u, uint32_t(mine)};
    if (enemy >= 0)
        pairs.insert(pairs.begin(), {uint32_t(enemySide), uint32_t(enemy)});
    player->ShowInfoWindow(pairs);
    ASSERT_TRUE(window->IsVisible());
    ASSERT_EQ(window->Detail()->Shown().size(), 1u);
    EXPECT_EQ(window->Detail()->Shown().front(), &Doc().sides().getTroop(0, mine));
    // A list of only hostile troops shows nothing.
    if (enemy >= 0) {
        EXPECT_FALSE(window->ShowTroops({uint32_t(enemySide), uint32_t(enemy)}));
    }
}

// The page's parts of one troop, found as the page finds them.
struct DetailPage
{
    UIPlayer* layout;
    UIBaseObject* Root(uint32_t key) const { return tacdlg::Root(layout, key); }
    std::string Text(uint32_t root, uint32_t part = 0) const
    {
        UIBaseObject* o = part ? tacdlg::Below(Root(root), part) : Root(root);
        return o ? o->GetText() : "(missing)";
    }
    bool Shown(uint32_t root, const char* part = nullptr) const
    {
        UIBaseObject* o = part ? tacdlg::BelowNamed(Root(root), part) : Root(root);
        return o && o->IsVisible();
    }
    UIBaseObject* SlotCell(int i) const
    {
        auto* list = dynamic_cast<UIListObject*>(Root(0x8E6FBD41u));
        return list ? list->GetCell(i) : nullptr;
    }
    std::string SlotText(int i, uint32_t part) const
    {
        UIBaseObject* o = tacdlg::Below(SlotCell(i), part);
        return o ? o->GetText() : "(missing)";
    }
};

TEST_F(ListsFixture, TheDetailPageShowsTheCharacterThePropertiesAndTheSlotFigures)
{
    const int t = ValidTroop(0);
    ASSERT_GE(t, 0);
    ov::model::TroopRecord& troop = Doc().sides().getTroop(0, t);
    ov::model::WeaponInfoAddSkill_t* weapon = troop.GetWeaponInfo();
    ASSERT_NE(weapon, nullptr);
    ov::model::CharacterRecord* chara = Doc().corps().getCharacter(troop.GetCharacterIndex());
    ASSERT_NE(chara, nullptr);
    const ov::model::WeaponInfoAddSkill_t savedWeapon = *weapon;
    const ov::model::CharacterRecord savedChara = *chara;
    const ov::model::TroopRecord savedTroop = troop;

    chara->experience = 9750; // level 2, half way to level 3
    chara->skillEntry[1] = 1;
    chara->specialNumber = 2;
    troop.condition = 40;
    troop.experience = 700;
    troop.ammo[0] = 6; // what the troop has left, not its pack's full load
    // Sixteen properties: the four grades, the four ability flags, the
    // percentage by tens, the three service flags and engineering.
    weapon->rating1 = weapon->rating2 = weapon->rating3 = weapon->weaponValue3 = 1;
    weapon->flags = 0x40 | 0x80 | 0x400 | 0x1 | 0x1000;
    weapon->percentValue = 10;
    weapon->serviceFlags = 0x7;
    // Slot 0's figures.
    const std::string armName = tacdlg::Sjis("試験砲");
    weapon->slots[0].armsNumber = 1;
    weapon->slots[0].slotCount = 3;
    ov::model::ArmamentRecord& e = weapon->entries[0];
    e.name = armName.c_str();
    e.armsValue1 = 4;
    e.armsValue2 = 2;
    for (int k = 1; k <= 5; ++k)
        e.attack[k] = uint8_t(10 * k);
    e.armsValue3 = 0;
    e.armsValue4 = 7;
    e.kind = 1;
    e.armsValue5 = 120;
    e.flags = 0x01 | 0x80 | 0x40 | 0x08;

    auto* window = Child<SLGUnitDetailWindow>(67);
    window->Open(0);
    ASSERT_TRUE(window->ShowTroops({0u, uint32_t(t)}));
    SLGUnitDetail* detail = window->Detail();
    const DetailPage page{detail->Layout()};

    // The character: name, experience, level, percentage, skill, portrait.
    EXPECT_EQ(page.Text(0x2A8EAD4Eu), std::string(chara->name.data()));
    EXPECT_EQ(page.Text(0xD481B6A7u, 0x70DA7273u), "50");
    EXPECT_TRUE(page.Shown(0x87A4CA2Eu, "ICN_LV_03"));
    EXPECT_FALSE(page.Shown(0x87A4CA2Eu, "ICN_LV_01"));
    EXPECT_EQ(page.Text(0x6CDEDC9Bu, 0x70DA7273u), "40");
    const ov::model::SkillRecord& skill = Doc().tables().findSkill(1);
    EXPECT_EQ(page.Text(0xB7A967D9u), std::string(skill.name.data()));
    EXPECT_TRUE(page.Shown(0xA165D498u));
    // The troop's level beside its name and under its gauge, and its percent.
    char level[32];
    std::snprintf(level, sizeof level, "ICN_LV_%02d", troop.GetLevel() + 1);
    EXPECT_TRUE(page.Shown(0x3034FAB0u, level));
    EXPECT_TRUE(page.Shown(0xEC179284u, level));
    EXPECT_FALSE(page.Shown(0xEC179284u, troop.GetLevel() == 0 ? "ICN_LV_02" : "ICN_LV_01"));
    EXPECT_EQ(page.Text(0x3E2B6C11u, 0x70DA7273u), std::to_string(int(troop.GetLevelProgress() * 100.0f)));

    // Sixteen properties: the first twelve by number fill the twelve slots.
    const std::vector<int> first = {1, 10, 19, 28, 37, 38, 39, 40, 41};
    ASSERT_EQ(detail->PageProperties().size(), 12u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), detail->PageProperties().begin()));
    EXPECT_TRUE(page.Shown(0x45C0FDCFu)) << "the twelfth slot";

    // Slot 0: every figure, the texts of its flags.
    EXPECT_EQ(page.SlotText(0, 0xB9670ED3u), armName);
    EXPECT_EQ(page.SlotText(0, 0xABEDEB4Fu), "2");
    EXPECT_EQ(page.SlotText(0, 0xD798811Au), "3");
    EXPECT_EQ(page.SlotText(0, 0x1D4FC534u), "4");
    EXPECT_EQ(page.SlotText(0, 0x15ECAEE4u), "10");
    EXPECT_EQ(page.SlotText(0, 0x54BBF1F1u), "50");
    EXPECT_EQ(page.SlotText(0, 0xFC63CA9Eu), tacdlg::Sjis("対空・対地"));
    EXPECT_EQ(page.SlotText(0, 0xD85DE8A7u), tacdlg::Sjis("直接"));
    EXPECT_EQ(page.SlotText(0, 0x0EC68035u), tacdlg::Sjis("○"));
    EXPECT_EQ(page.SlotText(0, 0x97BCA885u), "7");
    EXPECT_EQ(page.SlotText(0, 0xE7F83805u), "120");
    EXPECT_EQ(page.SlotText(0, 0xDE71EFF7u), "6");
    // The secondary count: "none" for missile kinds 2 and 3 or a count of 0.
    struct Second
    {
        int kind, count;
        const char* text;
    };
    const Second SECONDS[] = {{1, 0, "－"}, {1, 2, "2"}, {2, 2, "－"}, {3, 5, "－"}, {4, 5, "5"}};
    for (const Second& c : SECONDS) {
        e.kind = uint8_t(c.kind);
        e.armsValue3 = uint8_t(c.count);
        detail->BuildPage();
        EXPECT_EQ(page.SlotText(0, 0x28D5B80Bu), tacdlg::Sjis(c.text)) << c.kind << " " << c.count;
    }
    e.flags = 0x02;
    detail->BuildPage();
    EXPECT_EQ(page.SlotText(0, 0xD85DE8A7u), tacdlg::Sjis("間接"));
    EXPECT_EQ(page.SlotText(0, 0x0EC68035u), tacdlg::Sjis("×"));

    // Without skill or portrait; a weapon of few properties hides the other slots.
    chara->skillEntry[1] = 0;
    chara->specialNumber = 0;
    weapon->rating1 = weapon->rating2 = weapon->rating3 = weapon->weaponValue3 = weapon->percentValue = 0;
    weapon->flags = 0x4000;
    weapon->serviceFlags = 0;
    detail->BuildPage();
    EXPECT_EQ(page.Text(0xB7A967D9u), "");
    EXPECT_FALSE(page.Shown(0xA165D498u));
    const std::vector<int>& few = detail->PageProperties();
    EXPECT_NE(std::find(few.begin(), few.end(), 60), few.end()) << "the landing flag's icon";
    ASSERT_LT(few.size(), 12u);
    EXPECT_TRUE(page.Shown(0xC5D29D34u));
    EXPECT_FALSE(page.Shown(0x45C0FDCFu));

    window->Close(0);
    window->FrameWork(0);
    *weapon = savedWeapon;
    *chara = savedChara;
    troop = savedTroop;
}

TEST_F(ListsFixture, TheDetailPageNeverGivesBackTheTroopsAlternateWeapon)
{
    const int t = ValidTroop(0);
    ASSERT_GE(t, 0);
    ov::model::TroopRecord& troop = Doc().sides().getTroop(0, t);
    ov::model::WeaponInfoAddSkill_t* weapon = troop.GetWeaponInfo();
    ASSERT_NE(weapon, nullptr);
    const uint16_t savedTarget = weapon->upgradeTarget;
    ov::model::WeaponInfoAddSkill_t* savedAlternate = weapon->alternate;
    // An upgrade target: the troop's weapon holds a record of the pool.
    weapon->upgradeTarget = uint16_t(weapon->number + 1);
    weapon->AttachAlternate();
    ov::model::WeaponInfoAddSkill_t* alternate = weapon->alternate;
    ASSERT_NE(alternate, nullptr);
    auto* window = Child<SLGUnitDetailWindow>(67);
    window->Open(0);
    ASSERT_TRUE(window->ShowTroops({0u, uint32_t(t)}));
    SLGUnitDetail* detail = window->Detail();
    detail->BuildPage();
    // The paging bits (a pad record: this platform's pad never sets them)
    // flip the transform view, which builds the target weapon over the page's
    // copy; flipping back copies the troop's weapon again.
    detail->OnPadBits(4);
    EXPECT_FALSE(detail->TransformView());
    detail->OnPadBits(16);
    EXPECT_TRUE(detail->TransformView());
    detail->OnPadBits(32);
    EXPECT_FALSE(detail->TransformView());
    window->Close(0);
    window->FrameWork(0);
    EXPECT_EQ(weapon->alternate, alternate);
    EXPECT_NE(alternate->builtMark, 0);
    // The troop's own release is the only one.
    weapon->DropAlternate();
    weapon->upgradeTarget = savedTarget;
    weapon->alternate = savedAlternate;
}

// The weapon sheet over the demo's tables and texts: the airborne infantry
// (3960) against the line infantry (3801), which differ in the strength of a
// member and in two abilities.
TEST_F(ListsFixture, TheWeaponSheetNamesItsFiguresSlotsTerrainsAndEffects)
{
    using S = GWinUnitInfoDetail;
    const ov::model::WeaponInfo_t& airborne = Doc().tables().getWeaponInfo(3960);
    const ov::model::WeaponInfo_t& line = Doc().tables().getWeaponInfo(3801);
    ASSERT_EQ(airborne.number, 3960);
    ASSERT_EQ(line.number, 3801);
    S sheet;
    sheet.BuildTexts(airborne, nullptr, nullptr, &line);
    const auto sj = [](const char* utf8) { return tacdlg::Sjis(utf8); };

    EXPECT_EQ(sheet.Item(S::kItemMoveClass), sj("歩兵A")) << "the weapon table's word for its movement type";
    const uint32_t smaller = 0xFFFF0000u;
    struct Figure
    {
        int item;
        const char* text;
        int64_t mark;
    };
    const int slot0 = S::kItemSlots, slot1 = S::kItemSlots + S::kSlotItems;
    const Figure figures[] = {
        {S::kItemMembers, "10", -1},
        {S::kItemMemberStrength, "9", smaller},
        {S::kItemStrength, "90", smaller},
        {S::kItemSight + 1, "2", -1},                    // low air
        {S::kItemAttackRange + 2, "1", -1},              // ground
        {S::kItemPower + 2, "75", -1},                   // ground: the missile, the stronger slot
        {slot0 + S::kSlotCount, "1", -1},                // rifle
        {slot0 + S::kSlotRange, "1", -1},
        {slot0 + S::kSlotPower + 2, "15", -1},
        {slot1 + S::kSlotRange, "2", -1},                // anti-tank missile
        {slot1 + S::kSlotPower + 1, "10", -1},
    };
    for (const Figure& f : figures) {
        EXPECT_EQ(sheet.Item(f.item), f.text) << f.item;
        EXPECT_EQ(sheet.Mark(f.item), f.mark) << f.item;
    }
    EXPECT_EQ(sheet.Item(slot0 + S::kSlotName), sj("小銃"));
    EXPECT_EQ(sheet.Item(slot0 + S::kSlotDirect), sj("直"));
    EXPECT_EQ(sheet.Item(slot0 + S::kSlotIndirect), "") << "the rifle fires directly only";
    EXPECT_EQ(sheet.Item(slot1 + S::kSlotIndirect), sj("間"));
    const int slot2 = S::kItemSlots + 2 * S::kSlotItems;
    for (int part = 0; part < S::kSlotItems; ++part)
        EXPECT_EQ(sheet.Item(slot2 + part), "") << "an empty slot shows nothing: " << part;

    // Terrains 1-55 by the infantry's costs: the mountain costs 3, the sea is closed.
    EXPECT_EQ(sheet.Item(S::kItemLand + 4 - 1), "3");
    EXPECT_EQ(sheet.Item(S::kItemLand + 6 - 1), "-");
    EXPECT_EQ(sheet.Item(S::kItemLand + S::kLandItems - 1), "2") << "terrain 55";

    // Each effect code by its name, in the codes' order: night fighting at
    // 80 %, then the abilities that set the airborne unit apart.
    const std::vector<SheetEffectCode>& codes = sheet.EffectCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front().code, 7);
    EXPECT_EQ(sheet.Item(S::kItemEffects), sj("夜戦能力 80%"));
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(sheet.Item(S::kItemEffects + int(i)), TextForKeyName(SheetEffectNameKey(codes[i].code).c_str()));
        EXPECT_NE(sheet.Item(S::kItemEffects + int(i)), "") << codes[i].code;
    }
    const auto hasName = [&](const char* name) {
        for (size_t i = 0; i < codes.size(); ++i)
            if (sheet.Item(S::kItemEffects + int(i)) == sj(name))
                return true;
        return false;
    };
    EXPECT_TRUE(hasName("占領可能"));
    EXPECT_TRUE(hasName("空挺降下"));
    EXPECT_EQ(sheet.Item(S::kItemEffects + int(codes.size())), "");

    EXPECT_EQ(sheet.Item(S::kItemTypeHeader), sj("兵器名タイプ"));
    EXPECT_EQ(sheet.Item(S::kItemSlotHeaders), sj("兵器名 1"));
    EXPECT_EQ(sheet.Item(S::kItemSlotHeaders + 4), sj("兵器名 5"));

    // Every code the sheet can give has its name in the demo's texts.
    for (int code = 0; code <= 78; ++code) {
        const bool unused = code == 38 || code == 39 || (code >= 44 && code <= 53);
        EXPECT_EQ(std::string(TextForKeyName(SheetEffectNameKey(code).c_str())).empty(), unused) << code;
    }

    // Against itself nothing is marked; a weaker comparison marks larger.
    sheet.BuildTexts(airborne, nullptr, nullptr);
    for (int i = 0; i < S::kItems; ++i)
        EXPECT_EQ(sheet.Mark(i), -1) << i;
    sheet.BuildTexts(line, nullptr, nullptr, &airborne);
    EXPECT_EQ(sheet.Mark(S::kItemStrength), int64_t(0xFF0000FFu));
}

} // namespace
