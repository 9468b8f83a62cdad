// The battle screen's command and system menu on a real tactical screen:
// which entries can be chosen, when a choice is carried out, the questions
// that ending the phase asks, the real-fight switch and the change of faces.
#include "app/footer_util.h"
#include "app/game_options.h"
#include "app/gdialog.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/rule_options.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/gplayer.h"
#include "platform/p_pad.h"
#include "tactics/tactical_map.h"
#include "tactical_windows/map_window.h"
#include "tactics/standin/tac_child_ids.h"

#include "tactics/tac_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ov::ui;
using namespace ov::platform;
using namespace ov::app;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

struct StartMenu : tactest::TacScreenFixture
{
    void BeforeScreen() override { RegisterCommandMenuKinds(); }
    void TearDown() override
    {
        tactest::TacScreenFixture::TearDown();
        for (int kind : {19, 39, 86, 130})
            GWindowMaker::Register(kind, nullptr);
    }
    GWinTacStartMenu* Menu() { return Child<GWinTacStartMenu>(tacchild::START_MENU); }
    ov::model::KVORDocument& Doc() { return *ov::model::GetGameDocument(); }
    // Pad passes until the menu has closed; how many it took (0: still open after 40).
    int PassesToClose()
    {
        for (int n = 1; n <= 40; ++n) {
            Menu()->ProcessPad();
            if (!Menu()->IsVisible())
                return n;
        }
        return 0;
    }
    void SetPhase(int phase) { Doc().turn().phase().SetPhase(phase); }
};

TEST_F(StartMenu, TheActionEntryIsOnlyOpenInTheActionPhase)
{
    GWinTacStartMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    SetPhase(3);
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_FALSE(menu->IsEntryEnabled(3));
    // The cursor moved onto row 3 goes on in the direction it came from.
    menu->OnCommandListEvent(1, 2, 0);
    menu->OnCommandListEvent(1, 3, 0);
    EXPECT_EQ(menu->GetCursor(), 4);
    menu->OnCommandListEvent(1, 3, 0);
    EXPECT_EQ(menu->GetCursor(), 2);
    // Wrapping from row 0 to row 4 is a step up.
    menu->OnCommandListEvent(1, 0, 0);
    menu->OnCommandListEvent(1, 4, 0);
    EXPECT_EQ(menu->GetCursor(), 4);
    // Stepping skips it too; deciding it does nothing.
    menu->OnCommandListEvent(1, 2, 0);
    menu->StepCursor(1);
    EXPECT_EQ(menu->GetCursor(), 4);
    menu->OnCommandListEvent(2, 3, 0);
    EXPECT_FALSE(menu->IsClosing());
    SetPhase(5);
    EXPECT_TRUE(menu->IsEntryEnabled(3));
}

TEST_F(StartMenu, ACommandEntryRunsOnTheTwentyFifthPassACancelOnTheNext)
{
    GWinTacStartMenu* menu = Menu();
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    menu->OnCommandListEvent(4, 0, 0);
    EXPECT_EQ(PassesToClose(), 1);
    EXPECT_EQ(menu->GetCursor(), -1);
    AWindow* withdraw = screen->FindChild(37);
    ASSERT_NE(withdraw, nullptr);
    EXPECT_FALSE(withdraw->IsVisible());

    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    menu->OnCommandListEvent(2, 4, 0);
    EXPECT_EQ(PassesToClose(), 25);
    EXPECT_EQ(menu->GetMode(), GWinTacStartMenu::kClosed);
    EXPECT_TRUE(withdraw->IsVisible()); // the withdrawal question, question 10
    EXPECT_EQ(dynamic_cast<GDialog*>(withdraw)->GetQuestion(), 10);
}

// The map window takes neither pointer nor pad while the menu still carries
// out a choice, nor while the save screen is about to come.
TEST_F(StartMenu, TheMapWindowIsDeafWhileTheMenuIsBusyOrTheSaveScreenIsComing)
{
    GWinTacStartMenu* menu = Menu();
    TacticalMapScene scene;
    scene.map.SetMapSize(64, 64);
    GPlayer player{nullptr, nullptr};
    auto* map = new GWinMap;
    screen->SetChild(map, 140);
    map->AttachScene(&scene);
    map->SetVisible(true);
    map->SetPlayer(&player);
    map->SetCursorHex(5, 4, 1);
    PadRecord* pad = p_pad_get_state(0);
    ASSERT_NE(pad, nullptr);
    int x = 0;
    // One frame's passes with the pointer moved: whether the map took them.
    auto takes = [&] {
        pad->pointerX = 600 + 40 * ++x, pad->pointerY = 400; // moved every time
        const size_t records = map->Records().size();
        int col = -1, row = -1;
        map->SetCursorHex(5, 4, 1);
        map->ProcessPointer();
        map->GetCursorHex(&col, &row);
        const bool pointer = col != 5 || row != 4;
        map->ProcessPad();
        const bool padTaken = map->Records().size() > records;
        EXPECT_EQ(pointer, padTaken) << "both passes share the gate";
        return pointer && padTaken;
    };
    EXPECT_TRUE(takes()) << "idle";

    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    menu->OnCommandListEvent(2, 1, 0); // the unit list, carried out after the close delay
    EXPECT_TRUE(menu->IsBusy());
    EXPECT_FALSE(takes()) << "the close delay runs";
    ASSERT_EQ(PassesToClose(), 25);
    EXPECT_FALSE(menu->IsBusy());
    EXPECT_TRUE(takes()) << "the menu has closed";

    screen->RequestSaveScreen();
    EXPECT_FALSE(takes()) << "the save screen is coming";
    EXPECT_EQ(screen->TakePushRequest(), 3);
    EXPECT_TRUE(takes()) << "the mode control has taken the request";

    screen->RemoveChild(map);
    delete map;
    p_pad_reset();
}

TEST_F(StartMenu, EndingThePhaseAsksTwelveOrThirtySixOrEndsAtOnce)
{
    GWinTacStartMenu* menu = Menu();
    auto* question = Child<GDialog>(38);
    ASSERT_NE(question, nullptr);
    GetGameOptions()->showTurnEnd = 0;
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    EXPECT_TRUE(menu->ShowsPlainCaption());
    menu->OnCommandListEvent(2, 0, 0);
    ASSERT_EQ(PassesToClose(), 25);
    EXPECT_TRUE(question->IsVisible());
    EXPECT_EQ(question->GetQuestion(), 12);
    question->Close(0);

    // The action phase under rule option 1, the screens waited for: question 36.
    SetPhase(5);
    Doc().turn().setRuleOption(ov::model::kOption1Production, 1);
    Doc().turn().handOver().waitingForUi = 1;
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    if (!screen->IsPlainPhaseEnd()) {
        EXPECT_FALSE(menu->ShowsPlainCaption());
        menu->OnCommandListEvent(2, 0, 0);
        ASSERT_EQ(PassesToClose(), 25);
        EXPECT_EQ(question->GetQuestion(), 36);
        question->Close(0);
    } else {
        ADD_FAILURE() << "the screen's side cannot end its phase here";
    }
    Doc().turn().handOver().waitingForUi = 0;

    // With "ShowTurnEnd" set nothing is asked.
    GetGameOptions()->showTurnEnd = 1;
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    menu->OnCommandListEvent(2, 0, 0);
    ASSERT_EQ(PassesToClose(), 25);
    EXPECT_FALSE(question->IsVisible());
    GetGameOptions()->showTurnEnd = 0;
}

TEST_F(StartMenu, TheMenuIsRefusedWhileAMapCommandRuns)
{
    Doc().turn().handOver().mapCommandBusy = 1;
    EXPECT_NE(screen->OpenStartMenu(0), 0);
    EXPECT_FALSE(Menu()->IsVisible());
    Doc().turn().handOver().mapCommandBusy = 0;
    Doc().turn().handOver().listMode = 1; // the list mode set by a new phase does not refuse it
    EXPECT_EQ(screen->OpenStartMenu(0), 0);
    Doc().turn().handOver().listMode = 0;
}

TEST_F(StartMenu, TheRealFightSwitchTogglesAndOnlyTheFooterRelabelsAtOnce)
{
    GWinTacStartMenu* menu = Menu();
    GetGameOptions()->showFight = 1;
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    ASSERT_EQ(menu->Footer()->CurrentTexts().size(), 1u);
    const std::string shown = menu->Footer()->CurrentTexts()[0];
    ASSERT_TRUE(menu->Footer()->PressButton(4)); // the footer's own button
    EXPECT_EQ(GetBattleDisplayMode(), 2);
    const std::string hidden = menu->Footer()->CurrentTexts()[0];
    EXPECT_NE(shown, hidden);
    menu->OnCommandListEvent(5, 0, 0); // the list's own key
    EXPECT_EQ(GetBattleDisplayMode(), 1);
    EXPECT_EQ(menu->Footer()->CurrentTexts()[0], hidden);
    // Only on rows 0, 1 and 4.
    menu->OnCommandListEvent(1, 2, 0);
    menu->OnCommandListEvent(5, 0, 0);
    EXPECT_EQ(GetBattleDisplayMode(), 1);
}

TEST_F(StartMenu, SwitchingFacesClosesBothAndOpensTheSystemMenuDeafForFourFrames)
{
    GWinTacStartMenu* menu = Menu();
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    menu->OnCommandListEvent(21, 0, 0);
    EXPECT_EQ(menu->GetMode(), GWinTacStartMenu::kToSystem);
    EXPECT_EQ(PassesToClose(), 1);
    EXPECT_EQ(menu->GetMode(), GWinTacStartMenu::kToSystem); // nothing performed
    menu->OnLayoutEvent(9);
    EXPECT_EQ(menu->GetMode(), GWinTacStartMenu::kSystem);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->SystemInputDelay(), 4);
    for (int i = 0; i < 4; ++i)
        menu->FrameWork(0);
    EXPECT_EQ(menu->SystemInputDelay(), 0);
    // A system choice closes on the next pass: the settings (child 69).
    menu->OnSystemListEvent(2, 0, 2);
    EXPECT_EQ(PassesToClose(), 1);
}

// With the layout manager, so that the menu's layouts exist.
struct StartMenuLayouts : StartMenu
{
    void BeforeScreen() override
    {
        StartMenu::BeforeScreen();
        CreateUIPlayerMgr();
    }
    void TearDown() override
    {
        StartMenu::TearDown();
        DestroyUIPlayerMgr();
    }
};

TEST_F(StartMenuLayouts, TheCursorRowAloneIsDrawnAgainOnLayerTwelve)
{
    GWinTacStartMenu* menu = Menu();
    EXPECT_FALSE(menu->RowLayerHookOn());
    ASSERT_EQ(screen->OpenStartMenu(0), 0);
    EXPECT_TRUE(menu->RowLayerHookOn());
    ASSERT_NE(menu->Layout(0), nullptr);
    auto* list = dynamic_cast<UIListObject*>(menu->Layout(0)->GetListObject(0));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetRowCount(), 3);
    // The objects of each row and the pass the hook leaves them in.
    auto passes = [&] {
        std::vector<int> out;
        for (int row = 0; row < list->GetRowCount(); ++row)
            for (UIBaseObject* o = list->GetRowCell(row)->FirstChildObject(); o; o = o->NextSiblingObject())
                out.push_back(row * 10 + o->GetDrawPass());
        return out;
    };
    for (int cursor : {2, 0}) {
        list->SetCursor(0, 0, 0, cursor, true);
        GWinTacStartMenu::DrawCommandRows(menu);
        const std::vector<int> seen = passes();
        ASSERT_FALSE(seen.empty()) << "the rows hold objects";
        for (int v : seen)
            EXPECT_EQ(v % 10, cursor != 0 && v / 10 == cursor ? 1 : 0) << "row " << v / 10 << " cursor " << cursor;
    }
}

TEST_F(StartMenu, TheQuitQuestionsYesReadsTheSystemDataAndFadesToTheMainMenu)
{
    const std::filesystem::path saves =
        std::filesystem::temp_directory_path() / ("startmenu-" + std::to_string(getpid()));
    std::filesystem::create_directories(saves);
    setenv("OSTREVAN_SAVE_DIR", saves.c_str(), 1);
    GWinTacStartMenu* menu = Menu();
    screen->OnChildNotify(35, 0);
    EXPECT_EQ(menu->ReturnState(), 100);
    for (int i = 0; i < 2000 && menu->ReturnState() != 0; ++i) {
        menu->FrameWork(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(menu->ReturnState(), 0);
    EXPECT_EQ(screen->GetDelayedSwitch(), 2);
    unsetenv("OSTREVAN_SAVE_DIR");
    std::filesystem::remove_all(saves);
}

} // namespace
