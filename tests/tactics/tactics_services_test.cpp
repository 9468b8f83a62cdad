// What the tactical screen offers its windows: the footer bar around a window
// of its own, the start menu, and the notifications of the map window, the
// panel, the quit question, the game-over window and the system menu.
#include "tac_screen_fixture.h"

#include "app/footer_util.h"
#include "app/screen_flags.h"
#include "app/system_data.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "tactics/standin/tac_child_ids.h"

using namespace ov::app;
using namespace ov::tactics;


namespace {

using tactest::TacScreenFixture;

void SetInGame(bool on)
{
    ScreenFlags& f = GetScreenFlags();
    std::lock_guard<std::mutex> hold(f.lock);
    f.second = on ? 1 : 0;
}

TEST_F(TacScreenFixture, FooterAndStartMenuFromTheFooterAndTheMap)
{
    ASSERT_NE(screen->Footer(), nullptr);
    // Without a footer layout (no layer here) no footer input is on.
    EXPECT_FALSE(screen->IsFooterItemEnabled());
    ASSERT_TRUE(screen->Footer()->Select(1));
    ASSERT_EQ(screen->Footer()->CurrentTexts().size(), 2u);
    EXPECT_STREQ(screen->Footer()->CurrentTexts()[1], "DEF");
    ASSERT_TRUE(screen->Footer()->Select(0));
    ASSERT_EQ(screen->Footer()->CurrentTexts().size(), 2u);
    EXPECT_STREQ(screen->Footer()->CurrentTexts()[1], "\x83\x81\x83\x6A\x83\x85\x81\x5B"); // "menu"

    auto* menu = Child<TacStandinWindow>(tacchild::START_MENU);
    ASSERT_NE(menu, nullptr);
    struct Case
    {
        const char* what;
        bool inGame;
        int footerMenu, command; // footer callback; -1: map window notification
        int mapValue;
        bool opens;
        int form;
    };
    const Case cases[] = {
        {"footer system menu", true, 0, 0, 0, true, 1},
        {"footer menu button", true, 0, 2, 0, true, 0},
        {"footer other button", true, 0, 1, 0, false, 0},
        {"footer outside a game", false, 0, 0, 0, false, 0},
        {"footer second menu", true, 1, 0, 0, false, 0},
        {"map start menu", true, -1, 0, 0, true, 0},
        {"map start menu after capture", true, -1, 0, 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->Close(0);
        SetInGame(c.inGame);
        const int opens = menu->OpenCount();
        if (c.footerMenu >= 0)
            screen->OnPCFooterCallback(screen->Footer(), c.footerMenu, c.command, FOOTER_LIST_CHOSEN, 1);
        else
            screen->OnChildNotify(tacchild::MAP, c.mapValue);
        EXPECT_EQ(menu->OpenCount(), opens + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(screen->StartMenuForm(), c.form);
        }
    }
    SetInGame(false);
}

TEST_F(TacScreenFixture, MapWindowRunsTheCommandUnderTheCursor)
{
    GPlayer* p = screen->Player(screen->GetCurrentSide());
    ASSERT_NE(p, nullptr);
    screen->SetCursorHex(6, 7);
    // The route command asks the cursor window for the hex.
    auto* cursor = Child<TacStandinWindow>(tacchild::CURSOR_WINDOW);
    ASSERT_NE(cursor, nullptr);
    screen->SetCommandLetterOfItem(0);
    const int opens = cursor->OpenCount();
    screen->OnChildNotify(tacchild::MAP, 1);
    EXPECT_EQ(cursor->OpenCount(), opens + 1);
    // A command of the hex takes the cursor hex at once.
    screen->SetCommandLetterOfItem(1);
    const size_t inputs = p->Inputs().size();
    screen->OnChildNotify(tacchild::MAP, 1);
    ASSERT_EQ(p->Inputs().size(), inputs + 1);
    EXPECT_EQ(p->Inputs().back().kind, tacinput::HEX_CLICK);
    EXPECT_EQ(p->Inputs().back().first, 6);
    EXPECT_EQ(p->Inputs().back().second, 7);
}

// The command menu's resupply item (6): the screen's letter becomes 106 while
// the player is handed the resupply's menu kind (15), which orders command
// 123; the map command thread keeps 123 under that letter.
TEST_F(TacScreenFixture, TheResupplyItemShowsItsLetterAndHandsTheResupplyKind)
{
    GPlayer* p = screen->Player(screen->GetCurrentSide());
    ASSERT_NE(p, nullptr);
    const size_t inputs = p->Inputs().size();
    screen->OnChildFocus(2, 6);
    EXPECT_EQ(screen->CommandLetter(), 106);
    ASSERT_EQ(p->Inputs().size(), inputs + 1);
    EXPECT_EQ(p->Inputs().back().kind, 15);
}

TEST_F(TacScreenFixture, PanelQuitGameOverAndSystemMenuNotifications)
{
    ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
    // The production panel shown and hidden.
    if (AWindow* panel = screen->FindChild(tacchild::FORM_PANEL)) {
        screen->OnChildNotify(tacchild::FORM_PANEL, 7);
        EXPECT_TRUE(panel->IsVisible());
        screen->OnChildNotify(tacchild::FORM_PANEL, 8);
        EXPECT_FALSE(panel->IsVisible());
    }
    // The system menu: load screen, quit question.
    screen->OnChildNotify(56, 1);
    EXPECT_EQ(screen->TakePushRequest(), 4);
    if (auto* quit = Child<TacStandinWindow>(35)) {
        const int opens = quit->OpenCount();
        screen->OnChildNotify(56, 5);
        EXPECT_EQ(quit->OpenCount(), opens + 1);
    }
    // Game over outside the first corps slot: the main menu.
    doc.corps().setCorpsSlot(0);
    screen->OnChildNotify(36, 1);
    EXPECT_EQ(screen->GameOverValue(), 1);
    EXPECT_EQ(screen->TakeSwitchRequest(), 2);
    screen->OnChildNotify(36, 0);
    EXPECT_EQ(screen->GameOverValue(), 0);
    EXPECT_FALSE(screen->HasSwitchRequest());
    // In the first slot the game in progress ends with the results.
    doc.corps().setCorpsSlot(1);
    doc.turn().setCampaign(true);
    GetSystemDataRecord().SetGameName("GAME");
    screen->OnChildNotify(36, 1);
    EXPECT_EQ(GetSystemDataRecord().GameName(), "");
    EXPECT_FALSE(doc.turn().isCampaign());
    EXPECT_FALSE(screen->HasSwitchRequest());
    // The quit question: a refusal plays on, a yes stops the screen.
    EXPECT_FALSE(screen->IsLoadIdle());
    screen->OnChildNotify(35, 1);
    EXPECT_FALSE(screen->IsLoadIdle());
    screen->OnChildNotify(35, 0);
    EXPECT_TRUE(screen->IsLoadIdle());
    // The stand-in script window runs no tutorial.
    EXPECT_FALSE(screen->IsTutorialRunning());
}

} // namespace

namespace {

using tactest::TacScreenFixture;

TEST(TacEffectWorker, WithoutAScreenTheCallbackRunsAtOnce)
{
    ASSERT_EQ(GMainWinTactics::GetInstance(), nullptr);
    int calls = 0;
    RunTacticsWorker([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ReleaseEffectImages(); // nothing to do
}

TEST_F(TacScreenFixture, EffectReloadFinishesOnTheMainThreadAfterTheWorker)
{
    auto* forecast = Child<TacStandinWindow>(tacchild::FORECAST);
    ASSERT_NE(forecast, nullptr);
    forecast->Open(0);
    screen->BeginEffectReload();
    EXPECT_TRUE(screen->EffectReloadPending());
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    RunTacticsWorker([&] { ranOn = std::this_thread::get_id(); });
    screen->ReloadEffectsInWorker(); // waits for the first worker
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (screen->EffectReloadPending() && std::chrono::steady_clock::now() < until) {
        screen->RunFinishedWorkerCallback();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(screen->EffectReloadPending());
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_FALSE(forecast->IsVisible());
    EXPECT_FALSE(screen->EffectWorkerRunning());
}

TEST_F(TacScreenFixture, TheScreenGoesOnlyAfterItsEffectWorker)
{
    bool called = false;
    RunTacticsWorker([&] { called = true; });
    screen.reset(); // waits for the worker; its callback never runs
    EXPECT_FALSE(called);
}

} // namespace
