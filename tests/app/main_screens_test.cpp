// The title screens and the options window driven directly: the story flag,
// the opening's deafness to the pad, the options rows (decide, wheel, the
// values shown modulo their choices, cancel), the save of SYSTEM.SAV and a
// failed continue.
#include "app/config_window.h"
#include "app/document_link.h"
#include "app/game_options.h"
#include "app/invest_table.h"
#include "app/kit_kinds.h"
#include "app/main_screens.h"
#include "app/prepare_screen.h"
#include "app/save_load_window.h"
#include "app/screen_flags.h"
#include "app/script_window.h"
#include "platform/shell_services.h"
#include "app/system_data.h"
#include "app/system_data_service.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/turn_state.h"
#include "rules/framework/doc_adapter.h"
#include "platform/main_window.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "platform/p_system.h"
#include "platform/shell_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::core;

namespace {

// Resets the pad before writing to it, because a reset afterwards would wipe the new input. The
// mask is assigned, not added to the old one, so each call replaces the keys of the call before.
// Only pad 0 is written, and the input stays there until the next Press or reset.
void Press(uint32_t mask, int wheel = 0)
{
    p_pad_reset();
    PadRecord* pad = p_pad_get_state(0);
    pad->triggered = mask;
    pad->wheel = wheel;
}

// The flag sits in the global screen flags, so it is set before the menu is made and must read
// false once OnCreate has taken it. If it stayed set, the next main menu in the same process would
// jump to the story as well.
TEST(MainMenu, TheStoryFlagGoesStraightToTheStoryWithoutItsLayouts)
{
    GetScreenFlags().toStory = true;
    GMainWinMainMenu menu(0, 0);
    menu.OnCreate();
    EXPECT_EQ(menu.TakeSwitchRequest(), KIND_STORY);
    EXPECT_FALSE(GetScreenFlags().toStory) << "the flag is used once";
    EXPECT_EQ(menu.GetMenuLayout(), nullptr);
    EXPECT_FALSE(menu.IsReady()) << "no new-game reset was started";
}

TEST(Opening, PadInputIsIgnored)
{
    GMainWinOpening opening(0, 0);
    // 0x1000 and 0x2 are the masks that act as done and cancel in the options tests below, so the
    // opening ignores input that other windows react to. 0xffff presses the low sixteen bits at
    // once.
    for (uint32_t mask : {0x1000u, 0x4u, 0x2u, 0xffffu}) {
        Press(mask);
        EXPECT_EQ(opening.ProcessPad(), 0) << mask;
    }
    p_pad_reset();
}

// Gives each options test an opened window over known options. The temporary directory is declared
// before the window, so it is destroyed after it and still exists while the window goes. The
// window is constructed with the fixture but reads nothing useful until SetUp has filled the
// options and opened it.
struct OptionsTest : ::testing::Test
{
    shelltest::TempProgramDir dir;
    GameOptions before{};
    GWinConfig config;
    void SetUp() override
    {
        RegisterSystemSaveHooks();
        p_pad_reset();
        *GetGameOptions() = GameOptions{};
        // 16 lies inside the range 0 to 19, so a test can step the volume down and up and see both
        // changes.
        GetGameOptions()->bgmVolume = 16;
        // The copy is taken after the volume is set and before the window can change anything. It
        // is what a cancel has to bring back.
        before = *GetGameOptions();
        // Open comes after the options are written, because it is Open that reads them into the
        // rows.
        config.OnCreate();
        config.Open(0);
    }
    void TearDown() override
    {
        // The pad and the options are shared by the whole process, so whatever a test pressed or
        // changed is cleared for the next one.
        p_pad_reset();
        *GetGameOptions() = GameOptions{};
    }
};

TEST_F(OptionsTest, DecideFlipsTwoValueRowsNotVolumesAndCancelPutsEverythingBack)
{
    // The starting value is read instead of assumed, so the checks hold for either default of the
    // row.
    const uint8_t income = GetGameOptions()->showIncome;
    config.SelectRow(1); // the income row of the window tab
    config.DecideRow();
    EXPECT_EQ(GetGameOptions()->showIncome, income ? 0 : 1) << "a decide flips the row at once";
    config.DecideRow();
    EXPECT_EQ(GetGameOptions()->showIncome, income);
    // A third decide leaves the row flipped. After two it would equal its starting value again,
    // and the cancel check at the end would pass with nothing to restore.
    config.DecideRow();

    config.SelectTab(CONFIG_SYSTEM_TAB);
    config.SelectRow(0);
    config.DecideRow();
    EXPECT_EQ(GetGameOptions()->bgmVolume, 16) << "decide on a volume row changes nothing";
    // One wheel step of -1 moves the selected row by one choice, from 16 to 15, with no key
    // pressed.
    Press(0, -1);
    config.ProcessPad();
    EXPECT_EQ(GetGameOptions()->bgmVolume, 15) << "the wheel sets the volume live";
    // From 15 only four steps lead to 19, so 30 steps run far past the end. A volume that wrapped
    // round would finish on another value: (15 + 30) % 20 is 5, not 19.
    for (int i = 0; i < 30; ++i)
        config.StepItem(1);
    EXPECT_EQ(GetGameOptions()->bgmVolume, CONFIG_VOLUME_CHOICES - 1) << "volumes stop at their last choice";

    // At this point the volume is 19 and the income row is flipped, on two different tabs. The
    // cancel has to undo both, not just the tab on display.
    Press(0x2); // cancel
    config.ProcessPad();
    EXPECT_TRUE(config.IsClosed());
    EXPECT_EQ(GetGameOptions()->bgmVolume, before.bgmVolume);
    EXPECT_EQ(GetGameOptions()->showIncome, before.showIncome);
}

TEST_F(OptionsTest, AReopenReadsTheOptionsAgainShownModuloTheirChoices)
{
    // The window is closed before the odd values are written, since a cancel puts the old options
    // back and would overwrite them.
    Press(0x2);
    config.ProcessPad();
    ASSERT_TRUE(config.IsClosed());
    GetGameOptions()->seVolume = 45;  // 20 choices
    GetGameOptions()->showSwerve = 3; // 2 choices
    config.Open(0);
    // 45 % 20 gives 5 for the volume, and 3 % 2 gives 1 for the two-value row below. Stored values
    // beyond the choices therefore still select an existing choice.
    EXPECT_EQ(config.ItemValue(CONFIG_SYSTEM_TAB, 1), 45 % CONFIG_VOLUME_CHOICES);
    EXPECT_EQ(config.ItemValue(CONFIG_WINDOW_TAB, 3), 1);
}

TEST_F(OptionsTest, DoneSavesSystemSavIgnoringThePadAndClosesAfterTheSave)
{
    config.SelectTab(CONFIG_SYSTEM_TAB);
    config.SelectRow(2);
    config.StepItem(-3);
    // Read after the three steps down, so the later checks compare with the changed volume and do
    // not depend on the default.
    const int voice = GetGameOptions()->voiceVolume;
    // Done only starts the save. The window reports IsSaving and stays open until the save has
    // ended.
    Press(0x1000);
    config.ProcessPad();
    ASSERT_TRUE(config.IsSaving());
    Press(0x2);
    config.ProcessPad();
    EXPECT_FALSE(config.IsClosed()) << "cancel is ignored while the save runs";
    // The deadline turns a save that never finishes into a failed check at the ASSERT below
    // instead of a test that hangs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!config.IsClosed() && std::chrono::steady_clock::now() < until) {
        // The window needs its frames while it waits, so the loop keeps calling FrameWork. The
        // short sleep leaves time for the save to run.
        config.FrameWork(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(config.IsClosed());
    EXPECT_EQ(GetGameOptions()->voiceVolume, voice) << "done keeps the changes";
    ASSERT_TRUE(std::filesystem::exists(dir.Save("SYSTEM.SAV")));
    // The file is the system block followed by the options, so its exact size shows that both
    // parts were written.
    EXPECT_EQ(std::filesystem::file_size(dir.Save("SYSTEM.SAV")),
              SYSTEM_SAVE_BLOCK_BYTES + GAME_OPTIONS_BYTES);

    // Read back into cleared options, the saved volume returns.
    *GetGameOptions() = GameOptions{};
    // Poll returns 0 while the load is running. End follows once it has finished, and only then
    // does OptionsFromBlock take the options out of the loaded block; called earlier, it would
    // read a block that is not filled yet.
    SaveDataRequest request;
    ASSERT_TRUE(request.StartSystemLoad());
    while (request.Poll() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    request.End();
    OptionsFromBlock();
    EXPECT_EQ(GetGameOptions()->voiceVolume, voice);
}

// Collects what the window's callback reports. The count tells "never called" apart from a call
// that happened to answer -1, the starting value of last.
struct Answers
{
    int last = -1, count = 0;
};

TEST(SaveLoadWindow, ARefusedContinueIsShownAndStaysAndAnEmptySlotShowsTheEmptyText)
{
    shelltest::TempProgramDir dir;
    RegisterSystemSaveHooks();
    // Slot 0 has a description but its data is cut short.
    SystemDataRecord& record = GetSystemDataRecord();
    record.Clear();
    record.SetResumeKind(9);
    SaveDataRequest save;
    // The slot is first saved in the regular way, so it has a proper description for the list to
    // show before its data is damaged.
    ASSERT_TRUE(save.StartGameSave(0, SaveSystemData(1700000000)));
    while (save.Poll() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    save.End();
    // The file is cut only after End, when the save is no longer writing to it. The 1000 bytes
    // that remain are what the continue has to refuse.
    std::filesystem::resize_file(dir.Save("GAMEDATA00.SAV"), 1000);

    Answers answers;
    GWinSaveLoad window(SAVELOAD_MODE_CONTINUE);
    // The callback captures nothing and reaches the answers through the data pointer. They are
    // declared before the window and so outlive it.
    window.SetCallback(
        [](int answer, void* data) {
            auto* a = static_cast<Answers*>(data);
            a->last = answer;
            ++a->count;
        },
        &answers);
    window.OnCreate();
    EXPECT_NE(window.RowText(0), window.RowText(1)) << "slot 0 shows its corps, slot 1 the empty text";
    // Only slot 0 was saved in this directory, so rows 1 and 4 are both empty. Comparing them with
    // each other avoids fixing the wording of the empty text here.
    EXPECT_EQ(window.RowText(1), window.RowText(4));

    window.MoveCursor(1);
    window.Choose();
    EXPECT_FALSE(window.IsBusy()) << "an empty slot is not loaded";
    // Static because the hook captures nothing and could not reach a local vector. It is cleared
    // because a static keeps its contents when the test is repeated in one process.
    static std::vector<std::string> boxes;
    boxes.clear();
    // Installed before the damaged slot is chosen, so the error is recorded instead of opening a
    // dialog that would wait for a click. Returning 1 answers it at once.
    ShellSetMessageBoxHook([](HWND, const char*, const char* caption, UINT) {
        boxes.push_back(caption);
        return 1;
    });
    // MoveCursor takes a row number, not a distance, so 0 leads back from the empty slot 1 to the
    // damaged slot 0.
    window.MoveCursor(0);
    window.Choose();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (window.IsBusy() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker is joined before the frame that follows, so that frame sees the finished result
    // of the load. The hook is taken away only after it, since the error box may come up in that
    // very frame.
    window.JoinWorker();
    window.FrameWork(0);
    ShellSetMessageBoxHook(nullptr);
    EXPECT_EQ(answers.count, 0) << "the refused load keeps the player on the slots";
    ASSERT_EQ(boxes.size(), 1u) << "the refused load is shown";
    EXPECT_EQ(boxes[0], "ロードエラー");
    EXPECT_FALSE(window.IsBusy()) << "the window takes input again";
}

} // namespace

namespace {

// Applies each of the four rule classes to options filled with a marker, then looks at options 0
// to 76. Of the numbers 0 to 61, seven keep the marker and the other 55 must match the class
// record; 62 to 76 keep it too.
TEST(ScreenBase, RuleClassOptionsLeaveTheSevenKeptOptionsAndTheRestAlone)
{
    SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    CreateGameSingletons();
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    ASSERT_NE(doc, nullptr);
    auto& options = doc->turn().ruleOptions();
    // Counts the options that are not zero in the four classes. With tables that were never
    // loaded, the comparisons below would only match zeros against zeros.
    int set = 0;
    for (int rule = 0; rule < 4; ++rule)
        for (uint8_t v : doc->tables().getRuleClass(rule).options)
            set += v != 0;
    EXPECT_GT(set, 0) << "the demo rule classes are loaded";
    for (int rule = 0; rule < 4; ++rule) {
        // The marker goes in first and the class number second, because option 0 selects the class
        // to apply and the fill would overwrite it. Filling again for each class keeps the results
        // of the last one from passing as new.
        options.fill(0xEE);
        options[0] = static_cast<uint8_t>(rule);
        ApplyRuleClassOptions();
        const ov::model::RuleClassRecord& wanted = doc->tables().getRuleClass(rule);
        for (int n = 0; n <= 76; ++n) {
            const bool kept =
                n == 8 || n == 16 || n == 26 || n == 48 || n == 49 || n == 51 || n == 57 || n > 61;
            EXPECT_EQ(doc->turn().getRuleOptionRaw(n), kept ? 0xEE : wanted.option(n))
                << "class " << rule << " option " << n;
        }
    }
    options.fill(0);
    DeleteGameSingletons();
}

// The app writes the rule options by their numbers: what the investments, a
// save, a load and a new game write as option N the rules read as option N,
// and the neighbouring options keep their values.
// The investment levels (options 52-62) reach the rules as the factors of
// the investment table's rows; a kind without a row gives 1.
TEST(ScreenBase, TheDocumentTakesTheInvestmentFactorsFromTheInvestmentTable)
{
    SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    CreateGameSingletons();
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    ASSERT_NE(doc, nullptr);
    // Drops rows an earlier test may have left, so the factors come from the table loaded on the
    // next line.
    FreeInvestTable();
    ASSERT_TRUE(LoadInvestTable());
    struct Case
    {
        int option, level;
        float factor;
    };
    // The demo's income row: 1.0 at level 0, then 0.05 a level; the weather
    // forecast's: 1.0 down to 0.5; option 61 has no row.
    for (const Case& c : {Case{59, 0, 1.0f}, Case{59, 4, 1.2f}, Case{58, 9, 0.5f}, Case{61, 5, 1.0f}}) {
        // The factor follows the level stored in the document: option 59 at level 4 gives 1.0 + 4
        // * 0.05 = 1.2. Each case sets its level back to 0, so none carries over into the next.
        doc->turn().setRuleOption(c.option, c.level);
        EXPECT_FLOAT_EQ(doc->getInvestFactor(c.option), c.factor) << "option " << c.option << " level " << c.level;
        doc->turn().setRuleOption(c.option, 0);
    }
    FreeInvestTable();
    DeleteGameSingletons();
}

// Takes one document through investments, save, load and new game. Every option gets a filler
// value before a step that writes the document, so an option the step should leave alone shows up
// as soon as it changes.
TEST(ScreenBase, OptionsTheAppWritesByNumberAreTheOptionsTheRulesRead)
{
    SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    CreateGameSingletons();
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    ASSERT_NE(doc, nullptr);
    ov::model::TurnState& turn = doc->turn();
    const auto fill = [&turn](int value) {
        for (int n = 0; n <= 76; ++n)
            turn.setRuleOption(n, value);
    };
    struct Written
    {
        const char* what;
        int option, value;
    };
    // Compares all 77 options, not just the listed ones: an option without an entry must still
    // hold the value given as others. The reading goes through RuleOptionRaw, the rules' own
    // access, so a number that app and rules understand differently is caught.
    const auto expectOptions = [&doc](const char* step, const std::vector<Written>& cases, int others) {
        for (int n = 0; n <= 76; ++n) {
            int want = others;
            const char* what = "untouched";
            for (const Written& c : cases)
                if (c.option == n)
                    want = c.value, what = c.what;
            EXPECT_EQ(ov::rules::RuleOptionRaw(*doc, ov::model::RuleOptionId(n)), want)
                << step << ": option " << n << " (" << what << ")";
        }
    };

    // Investments: levelled kinds store their level, switches their negation.
    const auto row = [](int kind, int current) {
        // Builds one investment row by hand. The step kind has to agree with IsSwitchKind, because
        // switches are stored in another way than levels.
        InvestWorkRow r;
        r.kindId = kind;
        r.stepKind = IsSwitchKind(kind) ? 1 : 0;
        r.current = current;
        return r;
    };
    // The levelled kinds land at option 52 plus their kind: 0 at 52, 7 at 59, 10 at 62. The
    // switches have options of their own and are stored negated, so kind 11 at 1 writes 0 to
    // option 7, and kind 15 at 0 writes 1 to option 3.
    InvestRows() = {row(0, 3), row(7, 2), row(10, 4), row(11, 1), row(15, 0)};
    fill(0xEE);
    ApplyInvestmentsToDocument();
    expectOptions("investments",
                  {{"training level", 52, 3}, {"income level", 59, 2}, {"high layers' cost level", 62, 4},
                   {"paid supply switched on", 7, 0}, {"market switch off", 3, 1}},
                  0xEE);
    // The rows are shared, so the hand-made ones are removed before the next steps work on the
    // document.
    FreeInvestTable();

    // A save keeps the facility levels with the corps slot; a load puts the
    // slot's levels back as options 63-71.
    SystemDataRecord& record = GetSystemDataRecord();
    record.Clear();
    fill(0xEE);
    // Nine different levels, 1 to 9, go into options 63 to 71, so a facility stored in the wrong
    // place is noticed.
    for (int k = 0; k < 9; ++k)
        turn.setRuleOption(63 + k, k + 1);
    StoreDocumentIntoSystemData(record);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(record.InvestLevel(0, k), k + 1) << "saved facility " << k;
        // The saved levels are turned round after they are checked: 1 to 9 becomes 9 to 1. The
        // load must then bring back what the record holds and not what the document had when it
        // was saved.
        record.SetInvestLevel(0, k, 9 - k);
    }
    fill(0xEE);
    LoadDocumentFromSystemData(record);
    std::vector<Written> loaded;
    for (int k = 0; k < 9; ++k)
        loaded.push_back({"facility level", 63 + k, 9 - k});
    // The loaded level must also reach the factors. For k = 2, option 65 holds level 7 and has to
    // give the factor of invest record 2 at level 7.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(doc->getInvestFactor(63 + k), doc->tables().getInvestRecord(k).Factor(9 - k)) << k;
    expectOptions("load", loaded, 0xEE);

    // A new game clears the investment and facility levels, turns the
    // switch investments off (their options 1) and leaves option 72 on.
    fill(7);
    // Option 0 selects the rule class, and the classes used in these tests are 0 to 3, so the
    // filler 7 is replaced by 0 before the reset.
    turn.ruleOptions()[0] = 0;
    ResetDocumentForNewGame();
    // Options 52 to 71 must be cleared, while 72 to 76 still hold the filler 7.
    for (int n = 52; n <= 76; ++n)
        EXPECT_EQ(turn.getRuleOptionRaw(n), n <= 71 ? 0 : 7) << "new game: option " << n;
    for (int n : {3, 4, 7, 31, 43})
        EXPECT_EQ(turn.getRuleOptionRaw(n), 1) << "new game: switch option " << n;

    // The system data record and the investment rows are global, so the record is emptied here to
    // keep these levels out of later tests.
    record.Clear();
    turn.ruleOptions().fill(0);
    DeleteGameSingletons();
}

} // namespace

namespace {

// Counts calls of Open and does nothing else in them, so a test can tell one opening from two.
struct OpenCounter : GWindow
{
    OpenCounter() : GWindow(10, 10, 0, 0) {}
    int opens = 0;
    void Open(int) override { ++opens; }
};

TEST(ScreenBase, APendingChildOpensOnceAndTheDelayedSwitchWaitsForTheFade)
{
    PSystem sys;
    SetPSystem(&sys);
    // The frame rate is fixed because the number of frames counted below depends on it.
    p_set_frame_rate(30);
    InitScreenFade();
    {
        GMainWindowBase screen(0, 0);
        auto* child = new OpenCounter;
        screen.SetChild(child, 3);
        child->SetParent(&screen, 3);
        screen.SetPendingChild(0);
        screen.FrameWork(0);
        EXPECT_EQ(child->opens, 0) << "an id of 0 is never opened";
        screen.SetPendingChild(3);
        screen.FrameWork(0);
        screen.FrameWork(0);
        EXPECT_EQ(child->opens, 1) << "opened once, the id then -1";

        screen.SwitchAfterFade(4);
        int frames = 0;
        // Each pass runs the frame callbacks and then draws the fade; the expected 10 frames
        // belong to this order. The limit of 40 ends the loop if the switch never comes.
        while (frames < 40 && !screen.HasSwitchRequest()) {
            sys.RunFrameCallbacks();
            DrawScreenFade();
            ++frames;
        }
        EXPECT_EQ(frames, 10) << "the switch comes once the 15-tick fade-out has ended";
        EXPECT_EQ(screen.TakeSwitchRequest(), 4);
        EXPECT_EQ(screen.GetDelayedSwitch(), -1);
        EXPECT_EQ(sys.slots[FRAME_SLOT_SWITCH_AFTER_FADE].flags & FRAME_SLOT_ACTIVE, 0u) << "slot 9 cleared";

        // The screen is destroyed while this second switch is still waiting. Its frame slot must
        // be released with it, or the next callback would work on a screen that is gone.
        screen.SwitchAfterFade(2);
    }
    EXPECT_EQ(sys.slots[FRAME_SLOT_SWITCH_AFTER_FADE].flags & FRAME_SLOT_ACTIVE, 0u)
        << "a screen that goes takes its watch along";
    // sys is a local object, so the global pointer to it is cleared before it goes out of scope.
    SetPSystem(nullptr);
}

} // namespace

namespace {

// Takes the place of a script window and records the order in which the story calls it. The story
// creates the window itself and the test holds no pointer to it, which is why the list is static;
// each test clears it before use.
struct RecordingScript : GWinScriptBase
{
    RecordingScript(int w, int h, int x, int y) : GWinScriptBase(w, h, x, y) {}
    static inline std::vector<std::string> calls;
    bool RunScript(const char* name, int, int) override
    {
        calls.push_back(std::string("run ") + name);
        return true;
    }
    bool IsStopped() const override { return false; }
    void RestoreStateFromCampaign() override { calls.push_back("restore"); }
    void StartController() override { calls.push_back("start"); }
};

TEST(StoryScreen, AResumedStoryRestoresItsStateAndLoadsNoScriptByName)
{
    for (const bool resume : {false, true}) {
        GWindowMaker::ResetRegistrations();
        GWindowMaker::Register(KIND_SCRIPT_WINDOW, [](int, int w, int h, int x, int y) -> GWindow* {
            return new RecordingScript(w, h, x, y);
        });
        RecordingScript::calls.clear();
        // Set before the story is made, because the story reads the byte and uses it up while it
        // starts.
        GetScreenFlags().resume = resume ? 1 : 0;
        {
            GMainWinAdv story(0, 0);
            story.OnCreate();
            // The story gets ready in the background, so the test waits up to 1000 rounds of at
            // least 1 ms. The ASSERT after it reports a story that never got ready.
            for (int i = 0; i < 1000 && !story.IsReady(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(story.IsReady());
        }
        const std::vector<std::string> expected =
            resume ? std::vector<std::string>{"restore", "start"}
                   : std::vector<std::string>{"run " + GetStoryScriptName(GetStoryKind(), GetStoryIndex()),
                                              "start"};
        EXPECT_EQ(RecordingScript::calls, expected) << resume;
        EXPECT_EQ(GetScreenFlags().resume, 0) << "the resume byte is used once";
    }
    // Registrations are global; without this reset, later tests would get the recording window
    // too.
    GWindowMaker::ResetRegistrations();
}

// A story made after a game was loaded starts its script from its first
// frame and uses the loaded-game flag up; otherwise the loader starts it.
TEST(StoryScreen, ALoadedGamesStoryStartsItsScriptAtTheFirstFrameAndUsesTheFlagUp)
{
    for (const bool loaded : {true, false}) {
        GWindowMaker::ResetRegistrations();
        GWindowMaker::Register(KIND_SCRIPT_WINDOW, [](int, int w, int h, int x, int y) -> GWindow* {
            return new RecordingScript(w, h, x, y);
        });
        RecordingScript::calls.clear();
        GetScreenFlags().resume = 1;
        // The flag must be set before the constructor runs, since the start mode is already
        // checked right after it: 2 for a loaded game, 3 otherwise.
        SetStoryLoadFlag(loaded);
        GMainWinAdv story(0, 0);
        EXPECT_EQ(story.GetStartMode(), loaded ? 2 : 3);
        story.OnCreate();
        for (int i = 0; i < 1000 && !story.IsReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(story.IsReady());
        const std::vector<std::string> byLoader =
            loaded ? std::vector<std::string>{"restore"} : std::vector<std::string>{"restore", "start"};
        EXPECT_EQ(RecordingScript::calls, byLoader) << loaded;
        // Two frames, because the first may start the script and the second must not start it
        // again. In the other case the loader has already started it, so both frames must add
        // nothing to the list.
        story.FrameWork(0);
        story.FrameWork(0);
        EXPECT_EQ(RecordingScript::calls, (std::vector<std::string>{"restore", "start"})) << loaded;
        EXPECT_FALSE(GetStoryLoadFlag()) << loaded;
        EXPECT_EQ(story.GetStartMode(), 3);
    }
    GetScreenFlags().resume = 0;
    GWindowMaker::ResetRegistrations();
}

// A script that has stopped naming its next scenario leads to the stage
// preparation, unless a resume is pending.
TEST(StoryScreen, AStoppedScriptWithANextScenarioStartsTheStageUnlessAResumeIsPending)
{
    // Reports itself stopped from the beginning and names a next scenario, so the first frames
    // already meet the end of the script.
    struct StoppedScript : RecordingScript
    {
        using RecordingScript::RecordingScript;
        bool IsStopped() const override { return true; }
        std::string GetNextScriptName() const override { return "MAP1.JQM"; }
    };
    for (const bool resume : {true, false}) {
        GWindowMaker::ResetRegistrations();
        GWindowMaker::Register(KIND_SCRIPT_WINDOW, [](int, int w, int h, int x, int y) -> GWindow* {
            return new StoppedScript(w, h, x, y);
        });
        GetScreenFlags().resume = 0;
        GMainWinAdv story(0, 0);
        story.OnCreate();
        for (int i = 0; i < 1000 && !story.IsReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(story.IsReady());
        // The resume byte is set only now, after the story is ready. Set earlier, it would have
        // been used up during creation and no resume would be pending in the frames below.
        GetScreenFlags().resume = resume ? 1 : 0;
        story.FrameWork(0);
        story.FrameWork(0);
        // -1 means that no switch was requested, so the story stays where it is while the resume
        // is pending.
        EXPECT_EQ(story.TakeSwitchRequest(), resume ? -1 : KIND_PREPARE) << resume;
    }
    GetScreenFlags().resume = 0;
    GWindowMaker::ResetRegistrations();
}

// A story script that was refused (at its start, its restore from a save, or
// while it ran) is shown to the player once in the error dialog, and the
// story goes back to the title rather than to a stage or a still screen.
TEST(StoryScreen, ARefusedScriptIsShownOnceAndLeadsBackToTheTitle)
{
    // Gives a refusal and a next scenario at the same time. Without the refusal it would lead to
    // the stage like the script in the test above, so the test shows that the refusal takes
    // precedence.
    struct RefusedScript : RecordingScript
    {
        using RecordingScript::RecordingScript;
        bool IsStopped() const override { return true; }
        std::string GetRefusal() const override { return "スクリプト main\\maintk"; }
        std::string GetNextScriptName() const override { return "MAP1.JQM"; }
    };
    static std::vector<std::string> boxes;
    boxes.clear();
    // Caption and text are joined into one entry, so a single comparison checks the whole dialog.
    ShellSetMessageBoxHook([](HWND, const char* text, const char* caption, UINT) {
        boxes.push_back(std::string(caption) + ": " + text);
        return 1;
    });
    GWindowMaker::ResetRegistrations();
    GWindowMaker::Register(KIND_SCRIPT_WINDOW, [](int, int w, int h, int x, int y) -> GWindow* {
        return new RefusedScript(w, h, x, y);
    });
    GetScreenFlags().resume = 0;
    {
        GMainWinAdv story(0, 0);
        story.OnCreate();
        for (int i = 0; i < 1000 && !story.IsReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(story.IsReady());
        // Three frames with a script that stays refused: a story that reported it in every frame
        // would leave more than one box.
        for (int f = 0; f < 3; ++f)
            story.FrameWork(0);
        EXPECT_EQ(story.TakeSwitchRequest(), KIND_MAIN_MENU) << "not the stage the stopped script names";
        EXPECT_FALSE(story.IsVisible()) << "the story screen never showed";
    }
    ShellSetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ロードエラー: ロードできませんでした。\nスクリプト main\\maintk が壊れているか、見つかりません。");
    GWindowMaker::ResetRegistrations();
}

} // namespace

namespace {

TEST(KitKinds, EveryKindOfTheKitIsOfferedAndStandInsFillTheGaps)
{
    GWindowMaker::ResetRegistrations();
    RegisterKitWindowKinds();
    for (int kind : {1, 2, 3, 4, 9, 10, 12, 13, 24, 26, 30, 31, 45, 59, 138, 145})
        EXPECT_TRUE(GWindowMaker::IsRegistered(kind)) << kind;
    for (int kind : {19, 20, 40})
        EXPECT_FALSE(GWindowMaker::IsRegistered(kind)) << kind << " makes no window here";
    // The caller owns the window that Create returns. A dynamic_cast of a null pointer gives null,
    // so a kind that made no window fails the check as well.
    std::unique_ptr<GWindow> script(GWindowMaker::Create(KIND_SCRIPT_WINDOW, 0, 0, 0, 0, nullptr, 0));
    EXPECT_NE(dynamic_cast<StandinScriptWindow*>(script.get()), nullptr);
    std::unique_ptr<GWindow> stage(GWindowMaker::Create(KIND_STAGE_DATA, 0, 0, 0, 0, nullptr, 0));
    EXPECT_NE(dynamic_cast<StandinStageDataWindow*>(stage.get()), nullptr);

    // A kind another area registered first keeps its own creator.
    GWindowMaker::ResetRegistrations();
    // Registered before the kit this time, because the order is what is tested: the kit fills only
    // kinds that have no creator yet.
    GWindowMaker::Register(KIND_SCRIPT_WINDOW, [](int, int w, int h, int x, int y) -> GWindow* {
        return new RecordingScript(w, h, x, y);
    });
    RegisterKitWindowKinds();
    script.reset(GWindowMaker::Create(KIND_SCRIPT_WINDOW, 0, 0, 0, 0, nullptr, 0));
    EXPECT_NE(dynamic_cast<RecordingScript*>(script.get()), nullptr);
    GWindowMaker::ResetRegistrations();
}

} // namespace

// Steps through the stored values 0, 2 and 1. A stored 0 reads as 1, so the first step goes to 2
// and the next one back to 1, never to 0. The options are global and this test has no fixture, so
// it puts the old value back itself.
TEST(BattleDisplayMode, AStoredZeroReadsAsOneAndTheStepAlternatesOneAndTwo)
{
    GameOptions& options = *GetGameOptions();
    const uint8_t kept = options.showFight;
    options.showFight = 0;
    EXPECT_EQ(GetBattleDisplayMode(), 1);
    EXPECT_EQ(NextBattleDisplayMode(), 2);
    EXPECT_EQ(GetBattleDisplayMode(), 2);
    EXPECT_EQ(NextBattleDisplayMode(), 1);
    EXPECT_EQ(options.showFight, 1);
    options.showFight = kept;
}
