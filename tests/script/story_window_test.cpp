// The story window: a script run with the player's input, its clean-up, and
// the script's part of the save game.
#include "app/kit_kinds.h"
#include "app/system_data.h"
#include "app/warning_window.h"
#include "model/document_parts.h"
#include "platform/frame_hooks.h"
#include "platform/p_pad.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/story_window.h"
#include "script/story_window_debug.h"
#include "script/voice_play.h"
#include "support/script_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ov::platform;

using namespace ov::script;
using namespace ov::app;
using ov::test::ScriptFolder;

namespace {

// Runs short scripts through a script window one frame at a time and checks what is shown, played,
// saved and restored. The fixture prepares the shared state (system save data, window kinds, voice
// sink) before each test, and Make builds a window whose advance button is the fixture's flag. A
// typical test starts a script, calls FrameWork with a rising time until a message or choice
// appears, then presses, chooses, saves or restores. Frame loops are bounded, so a script that
// hangs ends in a failed check and not in an endless test.
const char* kChoiceStory = R"(
.var pick 0
    SCOM_MESSAGE 1 0 2 "VOICE\\VOICE001.voi" "Officer" "Officer" [ "Good morning." ]
    SCOM_SELECT [ @one "Ready" @two "Rest" ]
one:
    SCOM_SET $pick 1
    SCOM_GOTO @done
two:
    SCOM_SET $pick 2
done:
    SCOM_MESSAGE 2 0 0 "" "Officer" "Officer" [ "Understood." ]
    END 0
)";

// Filled by the voice sink's play function with each path it is handed. The list outlives the
// fixture, so the constructor empties it for every test.
std::vector<std::string> g_storyVoices;

struct StoryWindow : ::testing::Test
{
    StoryWindow()
    {
        // This memory belongs to the process and not to the fixture; zeroing it keeps one test's
        // values out of the next.
        std::memset(ShellSystemSaveData(), 0, SYSTEM_SAVE_DATA_SIZE);
        folder.PutSource("STORY", kChoiceStory);
        RegisterKitWindowKinds();
        RegisterScriptWindowKinds();
        g_storyVoices.clear();
        VoiceSink s;
        s.play = [](const char* p) { g_storyVoices.push_back(p); };
        s.stop = [] {};
        SetVoiceSink(s);
    }
    // Takes the recording sink out again, so tests that run later do not add to this list.
    ~StoryWindow() override { ResetVoiceSink(); }

    // Builds a created but stopped window. The button source captures the fixture and reads the
    // flag afresh whenever it is asked, so a test presses the button by setting the flag around a
    // FrameWork call, and the window must not outlive the fixture.
    std::unique_ptr<GWinScript> Make()
    {
        auto w = std::make_unique<GWinScript>(1920, 1080, 0, 0);
        w->OnCreate();
        w->Controller().SetDocument(nullptr);
        w->Message()->SetButtonSource([this] { return button; });
        return w;
    }
    // Runs frames until the window waits for the advance button.
    void RunToMessage(GWinScript& w)
    {
        // A message whose advance was already requested does not count, so a call made just after
        // a press goes on to the next message. After 50 frames the loop gives up without failing;
        // callers find out from their own check of the text or state.
        for (int i = 0; i < 50 && (!w.Message()->IsShown() || w.Message()->IsAdvanceRequested()); ++i)
            w.FrameWork(time++);
    }

    ScriptFolder folder;
    bool button = false;
    // Goes up by one for each frame and is shared by all windows of a test, so a second window
    // carries on from the time the first one reached.
    uint32_t time = 0;
};

} // namespace

TEST_F(StoryWindow, AChoiceIsStoredAndTheEndIsCleanedUpOnce)
{
    auto w = Make();
    ASSERT_TRUE(w->StartScript("STORY", 0, -1));
    RunToMessage(*w);
    EXPECT_EQ(w->Message()->Text(), "Good morning.");
    // The raw script text holds two backslashes and this C++ literal stands for one, so the
    // script's own escape has been resolved before the sink gets the path.
    EXPECT_EQ(g_storyVoices, (std::vector<std::string>{"VOICE\\VOICE001.voi"}));
    // The press lasts a single frame; held longer, it could also advance what comes next.
    button = true;
    w->FrameWork(time++);
    button = false;
    for (int i = 0; i < 10 && !w->Choice()->IsShown(); ++i)
        w->FrameWork(time++);
    ASSERT_TRUE(w->Choice()->IsShown());
    EXPECT_EQ(w->Choice()->Text(1), "Rest");
    // Index 1 is "Rest", whose branch sets pick to 2; index 0 would have led to 1.
    w->Choice()->Choose(1);
    int pick = 0;
    for (int i = 0; i < 20 && !w->IsStopped(); ++i) {
        w->FrameWork(time++);
        // Keeps the largest value seen while the script runs, so the check after the loop does not
        // depend on what the variable reads as once the script has ended.
        pick = std::max(pick, w->GetVariableValue("pick"));
        // The closing message "Understood." waits for a press too. The extra six frames let the
        // script move past it before the loop looks at the window again.
        if (w->Message()->IsShown() && !w->Message()->IsAdvanceRequested()) {
            button = true;
            w->FrameWork(time++);
            button = false;
            for (int k = 0; k < 6; ++k)
                w->FrameWork(time++);
        }
    }
    EXPECT_EQ(pick, 2);
    EXPECT_TRUE(w->IsStopped());
    // Further frames after the stop must not run the clean-up a second time, so the count stays at
    // 1.
    for (int i = 0; i < 5; ++i)
        w->FrameWork(time++);
    EXPECT_EQ(w->EndCount(), 1);
    EXPECT_FALSE(w->Message()->IsShown());
}

TEST_F(StoryWindow, TheSaveRecordHoldsItsFieldsAndNothingElse)
{
    using namespace script_record;
    auto w = Make();
    w->SetStageValue(7);
    w->SetPositionValues(11, 12);
    ASSERT_TRUE(w->StartScript("STORY", 3, -1));
    RunToMessage(*w);
    // The fill byte marks what the save leaves untouched: bytes between the fields must still hold
    // it afterwards.
    std::vector<uint8_t> a(script_record::SIZE, 0xA5);
    w->FillSaveRecord(a.data(), true);
    // Copies the four bytes out instead of casting the pointer, so a field's offset needs no
    // alignment.
    auto i32 = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, a.data() + at, 4);
        return v;
    };
    EXPECT_EQ(i32(START_VALUE), 3);
    EXPECT_EQ(i32(STAGE_VALUE), 7);
    EXPECT_EQ(i32(POSITION_1), 11);
    EXPECT_EQ(i32(POSITION_2), 12);
    EXPECT_EQ(i32(CONTROLLER_MARK), -1);
    EXPECT_EQ(i32(FURTHER_VALUE), 0);
    EXPECT_EQ(i32(DISPLAY), w->Output().ShownPage());
    // Five bytes are searched for a five-letter name, so a match is possible only at position 0:
    // the snapshot must begin with the script's name.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(a.data() + SNAPSHOT), 5).find("STORY"),
              std::string::npos);
    struct Gap
    {
        size_t from, to;
    };
    // The ranges are half open: {276, 280} stands for bytes 276 to 279. A stray write into one of
    // them fails with its offset printed.
    for (Gap g : {Gap{0, 260}, Gap{276, 280}, Gap{331648, 337808}, Gap{337812, 343812}})
        for (size_t i = g.from; i < g.to; ++i)
            ASSERT_EQ(a[i], 0xA5) << i;

    // Restored into a new window, the record fills the same bytes.
    auto r = Make();
    ASSERT_TRUE(r->RestoreFromSave(a.data(), a.size()));
    // Needs the same fill as the first buffer, since the whole records are compared, gaps
    // included.
    std::vector<uint8_t> b(script_record::SIZE, 0xA5);
    r->FillSaveRecord(b.data(), false);
    EXPECT_EQ(a, b);

    // A record whose display state is out of range changes nothing.
    auto fresh = Make();
    std::vector<uint8_t> bad = a;
    int32_t mode = 9;
    std::memcpy(bad.data() + DISPLAY + 4, &mode, 4);
    EXPECT_FALSE(fresh->RestoreFromSave(bad.data(), bad.size()));
    EXPECT_TRUE(fresh->IsStopped());
    // The bytes are good here but the stated length is far short of a full record, which is
    // refused as well.
    EXPECT_FALSE(fresh->RestoreFromSave(a.data(), 1000));
}

TEST_F(StoryWindow, AMovieHoldsTheScriptForOneFrameAndItsPlayerIsLetGo)
{
    folder.PutSource("MOVIE", R"(
    SCOM_PLAY_MOVIE "opening.mpg"
    SCOM_MESSAGE 1 0 0 "" "Officer" "Officer" [ "After the movie." ]
    END 0
)");
    auto w = Make();
    std::vector<std::string> movies;
    // Takes the current services, replaces one and sets them back, so the others stay as they
    // were.
    GScriptOutput::Services s = w->Output().GetServices();
    s.playMovie = [&](const std::string& path) { movies.push_back(path); };
    w->Output().SetServices(s);
    ASSERT_TRUE(w->StartScript("MOVIE", 0, -1));
    for (int i = 0; i < 10 && movies.empty(); ++i)
        w->FrameWork(time++);
    // The script's "opening.mpg" reaches the player in upper case, under /MOVIE/ and with the
    // extension MP4.
    EXPECT_EQ(movies, (std::vector<std::string>{"/MOVIE/OPENING.MP4"}));
    // The loop above stopped right after the frame that asked for the movie, so this sees the
    // hold; the frames run next must release it.
    EXPECT_TRUE(w->Output().IsBusy());
    RunToMessage(*w);
    EXPECT_FALSE(w->Output().IsBusy());
    EXPECT_EQ(w->Message()->Text(), "After the movie.");
}

TEST(StoryImageCache, OneCacheIsSharedAndGoesWithItsLastHolder)
{
    GImageMgrEx* a = AcquireStoryImageCache(8);
    // The different size does not make a second cache: while one is held, the same one is handed
    // out.
    GImageMgrEx* b = AcquireStoryImageCache(64);
    EXPECT_EQ(a, b);
    ReleaseStoryImageCache();
    // Holders go from 2 to 1 with the release above and back to 2 here, so the next two releases
    // bring them to 0.
    EXPECT_EQ(AcquireStoryImageCache(8), a) << "still held by the first holder";
    ReleaseStoryImageCache();
    ReleaseStoryImageCache();
    ReleaseStoryImageCache(); // one too many does nothing
    // A new holder gets a new cache (the lock of the last one was given back).
    GImageMgrEx* c = AcquireStoryImageCache(8);
    // Checked against null and not against the old pointer, because a freed address may be handed
    // out again.
    EXPECT_NE(c, nullptr);
    ReleaseStoryImageCache();
}

TEST(StoryDebugPanel, TwoGothicPanelsShowTheCommandAndTheVideoMemory)
{
    GWinScriptDebug panel(1920, 1080, 0, 0);
    panel.OnCreate();
    for (int id : {GWinScriptDebug::COMMAND_CHILD, GWinScriptDebug::VRAM_CHILD}) {
        GWinScriptDebugText* p = panel.Panel(id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetWidth(), 256);
        EXPECT_EQ(p->GetHeight(), 32);
        EXPECT_EQ(p->Font(), GWinScriptDebug::FONT);
    }
    panel.ShowCommand("SCOM_FADE");
    panel.ShowVideoMemory(7);
    // The label is written as byte escapes, so the comparison does not depend on the encoding of
    // this source file.
    EXPECT_EQ(panel.Panel(0)->Text(), "\x83\x52\x83\x7d\x83\x93\x83\x68: SCOM_FADE");
    EXPECT_EQ(panel.Panel(1)->Text(), "\x8e\x67\x97\x70VRAM:   7 M");
}

TEST_F(StoryWindow, TheFacePictureIsTheSpeechWindowsSecondChild)
{
    auto w = Make();
    GWindow* face = w->Message()->Face();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(w->Message()->FindChild(GWinMessage::FACE_CHILD), face);
    EXPECT_FALSE(face->IsVisible());
    w->Message()->ShowFace("chara\\adj_face0");
    EXPECT_TRUE(face->IsVisible());
    for (const char* none : {"__NULL", "", static_cast<const char*>(nullptr)}) {
        // Shown again before each value, so every pass tests a change from visible to hidden.
        // "__NULL", an empty name and a null pointer all mean no picture.
        w->Message()->ShowFace("chara\\adj_face0");
        w->Message()->ShowFace(none);
        // A null char pointer must not be streamed, so the message names it in words.
        EXPECT_FALSE(face->IsVisible()) << (none ? none : "null");
    }
}

TEST_F(StoryWindow, TheWarningDialogIsAHiddenChildThatTakesNoFocusUntilOpened)
{
    auto w = Make();
    AWindow* focusBefore = w->FindChild(GWinScript::BACK_LOG_CHILD);
    GWinWarning* warning = w->Warning();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(w->FindChild(GWinScript::WARNING_CHILD), warning);
    EXPECT_FALSE(warning->IsVisible());
    EXPECT_EQ(warning->GetWidth(), 400);
    EXPECT_EQ(warning->GetHeight(), 148);
    EXPECT_EQ(warning->GetMessageNumber(), 1);
    EXPECT_EQ(w->GetFocusChild(), focusBefore) << "the hidden dialog holds no focus";
    // The story still runs to its first message with the dialog made.
    ASSERT_TRUE(w->StartScript("STORY", 0, -1));
    RunToMessage(*w);
    EXPECT_EQ(w->Message()->Text(), "Good morning.");
    // Opened, it shows the first dialog text, takes the focus, and gives it
    // back when the decide button closes it.
    warning->Open(0);
    EXPECT_TRUE(warning->IsVisible());
    EXPECT_EQ(warning->GetMessageNumber(), 0);
    EXPECT_EQ(w->GetFocusChild(), warning);
    // The opening takes several animation steps. The button is sent only once the dialog is
    // Waiting, and closing again needs steps of its own.
    for (int i = 0; i < 6; ++i)
        warning->Animate();
    ASSERT_EQ(warning->GetState(), GWinWarning::Waiting);
    warning->HandlePressed(4);
    for (int i = 0; i < 10 && warning->IsVisible(); ++i)
        warning->Animate();
    EXPECT_FALSE(warning->IsVisible());
    EXPECT_EQ(w->GetFocusChild(), focusBefore);
}

TEST_F(StoryWindow, TheSpeechWindowMovesByTheChangeOfItsOffset)
{
    auto w = Make();
    GWinMessage* m = w->Message();
    int x0 = 0, y0 = 0, x = 0, y = 0;
    m->GetPos(&x0, &y0);
    // An offset is measured from the window's base place, not added to the last one. After (6,
    // -4), setting (2, 3) moves the window by (-4, 7), which leaves it at (2, 3); adding them up
    // would give (8, -1).
    m->SetOffset(6, -4);
    m->SetOffset(2, 3);
    m->GetPos(&x, &y);
    EXPECT_EQ(x - x0, 2);
    EXPECT_EQ(y - y0, 3);
    m->SetOffset(0, 0);
    m->GetPos(&x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
}

TEST_F(StoryWindow, AWheelStepBackSkipsASkippableWait)
{
    folder.PutSource("WAIT", R"(
    SCOM_WAIT_SKIPPABLE 600
    SCOM_MESSAGE 1 0 0 "" "Officer" "Officer" [ "Done waiting." ]
    END 0
)");
    // The pass with wheel 0 is the control: five frames are too few for the wait to run out, so
    // only the wheel step can bring the message up in the second pass.
    for (int wheel : {0, -1}) {
        auto w = Make();
        ASSERT_TRUE(w->StartScript("WAIT", 0, -1));
        w->SetActive(true);
        for (int i = 0; i < 5; ++i) {
            // The step must be in the pad state before ProcessPointer reads it, and is cleared at
            // once so that it counts for this frame only.
            p_pad_get_state(0)->wheel = wheel;
            w->ProcessPointer();
            p_pad_get_state(0)->wheel = 0;
            w->FrameWork(time++);
        }
        EXPECT_EQ(w->Message()->Text() == "Done waiting.", wheel < 0) << wheel;
    }
}

TEST_F(StoryWindow, ARightClickHidesTheSpeechWindowUntilTheNextAndAWheelStepOverItHolds)
{
    auto w = Make();
    ASSERT_TRUE(w->StartScript("STORY", 0, -1));
    RunToMessage(*w);
    GWinMessage* m = w->Message();
    ASSERT_TRUE(m->IsShown());

    // Hidden, the window takes no advance press; a second click shows it again.
    w->HandlePointer(0, true, 960, 540);
    EXPECT_FALSE(m->IsShown());
    button = true;
    w->FrameWork(time++);
    button = false;
    EXPECT_FALSE(m->IsAdvanceRequested());
    w->HandlePointer(0, true, 960, 540);
    EXPECT_TRUE(m->IsShown());
    EXPECT_EQ(m->Text(), "Good morning.");

    // A wheel step back holds the message only over the panel, for one frame.
    w->HandlePointer(-1, false, 960, 100);
    EXPECT_FALSE(m->Hold());
    w->HandlePointer(-1, false, 960, 850);
    EXPECT_TRUE(m->Hold());
    w->FrameWork(time++);
    EXPECT_FALSE(m->Hold());
}

TEST_F(StoryWindow, TheChoiceWindowTakesTenItemsAndShowsOneCursor)
{
    auto w = Make();
    GWinSCSelect* c = w->Choice();
    c->ClearChoices();
    for (int i = 0; i < 11; ++i)
        c->AddChoice(i, ("item " + std::to_string(i)).c_str());
    // Items 0 to 9 are kept and the eleventh is dropped, which makes 9 the last valid index below.
    EXPECT_EQ(c->Count(), 10) << "a choice command carries at most ten items";
    c->OpenChoices();
    // No item is marked until the cursor is moved, and moving it does not yet choose anything.
    EXPECT_EQ(c->Cursor(), -1);
    c->MoveCursor(9);
    EXPECT_EQ(c->Cursor(), 9);
    EXPECT_FALSE(c->IsChosen());
    c->Choose(9);
    EXPECT_EQ(c->GetChosenValue(), 9);
}

TEST_F(StoryWindow, TheStoryResumesFromTheCampaignStateItStored)
{
    // The record is shared by the whole process, so it is cleared here and again at the end.
    GetSystemDataRecord().Clear();
    auto w = Make();
    ASSERT_TRUE(w->StartScript("STORY", 3, -1));
    RunToMessage(*w);
    w->StoreStateToCampaign();
    // The global script state the save writes is the snapshot just stored.
    std::vector<uint8_t> table(ov::model::kScriptTableSize);
    ov::model::GetGlobalScriptState().Write(table.data());
    EXPECT_EQ(0, std::memcmp(table.data(), GetSystemDataRecord().ScriptVariables(), table.size()));

    auto r = Make();
    // This window never had StartScript called, so the script it runs can only come from the
    // stored state.
    r->RestoreStateFromCampaign();
    EXPECT_FALSE(r->IsStopped());
    RunToMessage(*r);
    EXPECT_TRUE(r->Message()->IsShown());

    EXPECT_EQ(r->GetRefusal(), "");

    // A damaged campaign state is refused, named for the player (the story
    // screen tells them), and does not start the campaign over.
    std::memset(GetSystemDataRecord().Campaign() + script_record::DISPLAY + 4, 0x7F, 4);
    auto fresh = Make();
    fresh->SetFirstStoryScript("STORY");
    fresh->RestoreStateFromCampaign();
    EXPECT_TRUE(fresh->IsStopped());
    EXPECT_EQ(fresh->GetRefusal(), "ストーリーの記録 (スクリプト STORY)");
    GetSystemDataRecord().Clear();
}

// What refused a story script, named for the player: a script file that is
// missing or damaged, and a fault while the script runs; a later start
// that succeeds forgets it.
TEST_F(StoryWindow, ARefusedOrFaultingScriptIsNamedForThePlayer)
{
    // This file exists but holds no script, unlike NOSUCH, which is not there at all.
    folder.Put("BROKEN", std::vector<uint8_t>(64, 0xEE));
    // FAULT itself loads, so StartScript succeeds; the fault comes only when the chain command
    // runs in a later frame.
    folder.PutSource("FAULT", "    SCOM_CHAIN_SCRIPT \"NOSUCH\" \"\"\n    END 0\n");
    auto w = Make();
    EXPECT_FALSE(w->StartScript("NOSUCH", 0, -1));
    EXPECT_TRUE(w->IsStopped());
    EXPECT_EQ(w->GetRefusal(), "スクリプト NOSUCH");
    EXPECT_FALSE(w->StartScript("BROKEN", 0, -1));
    EXPECT_EQ(w->GetRefusal(), "スクリプト BROKEN");
    ASSERT_TRUE(w->StartScript("STORY", 0, -1));
    // The successful start has emptied the refusal that BROKEN left behind.
    EXPECT_EQ(w->GetRefusal(), "");
    ASSERT_TRUE(w->StartScript("FAULT", 0, -1));
    for (int i = 0; i < 20 && !w->IsStopped(); ++i)
        w->FrameWork(time++);
    EXPECT_TRUE(w->IsStopped());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the name after it is left open.
    EXPECT_EQ(w->GetRefusal().rfind("スクリプト ", 0), 0u) << "the chained script is missing: " << w->GetRefusal();
}
