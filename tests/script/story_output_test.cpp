// The story output: layers, characters, transitions, the speech window and voices.
#include "app/standin_sound.h"
#include "harness/script/character_text.h"
#include "script/choice_window.h"
#include "script/game_script_output.h"
#include "script/message_window.h"
#include "script/voice_play.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace ov::script;
using namespace ov::app;

namespace {

std::vector<std::string> g_voiceCalls;

// Sends the sink's calls to the global list as "play <path>" and "stop", in order. It has to live
// for the whole test, as its destructor puts the normal sink back.
struct VoiceRecorder
{
    VoiceRecorder()
    {
        g_voiceCalls.clear();
        VoiceSink s;
        s.play = [](const char* p) { g_voiceCalls.push_back(std::string("play ") + p); };
        s.stop = [] { g_voiceCalls.push_back("stop"); };
        SetVoiceSink(s);
        GSound reset;
        (void)reset;
    }
    ~VoiceRecorder() { ResetVoiceSink(); }
};

// A character file whose expression e shows "FACE_e" on part 1 only.
std::vector<uint8_t> MakeCharacterFile(const std::string& base)
{
    // Filled with zeros, so each name copied in without its terminator still ends, and each entry
    // not written is an empty name.
    std::vector<uint8_t> f(CharacterFile::SIZE, 0);
    std::memcpy(f.data(), base.c_str(), base.size());
    int32_t w = 400, h = 900;
    std::memcpy(f.data() + 256, &w, 4);
    std::memcpy(f.data() + 260, &h, 4);
    for (int e = 0; e < 10; ++e) {
        std::string n = "FACE_" + std::to_string(e);
        // Each expression has four entries in a row and only the first, part 1, is filled:
        // expression 2 goes into entry 8 and entries 9 to 11 stay empty.
        std::memcpy(f.data() + CharacterFile::EXPRESSIONS + CharacterFile::EXPRESSION_ENTRY * (e * 4),
                    n.c_str(), n.size());
    }
    return f;
}

// An output with no disk and no textures: files plays the disk and every texture lookup answers 0.
// The map is read when a file is asked for, so a test can fill it after SetUp.
struct OutputFixture : ::testing::Test
{
    GScriptOutput out;
    std::map<std::string, std::vector<uint8_t>> files;
    void SetUp() override
    {
        GScriptOutput::Services s;
        s.findTexture = [](const std::string&) { return 0; };
        s.readFile = [this](const std::string& name, std::vector<uint8_t>& data) {
            auto it = files.find(name);
            if (it == files.end())
                return false;
            data = it->second;
            return true;
        };
        out.SetServices(s);
        out.Init();
    }
};

} // namespace

TEST_F(OutputFixture, LayerCommandsActAtOnceWhenTheyHaveNoTime)
{
    // A zoom below -100 is held at -100.
    out.ZoomLayer(true, 2, -150, 0);
    EXPECT_EQ(out.Layer(true, 2).zoomX, -100);
    // Zero and negative times both act at once. The target x is 30 in the first pass and 25 in the
    // second, so the second cannot pass on the position the first one left.
    for (int frames : {0, -5}) {
        out.MoveLayer(true, 1, 30 + frames, 40, frames);
        EXPECT_EQ(out.Layer(true, 1).x, 30 + frames);
        EXPECT_EQ(out.Layer(true, 1).mode, 0);
        out.ZoomLayer(true, 1, 50, frames);
        EXPECT_EQ(out.Layer(true, 1).zoomY, 50);
    }
    // Fades and slides without time, or while skipping, flip at once.
    int page = out.ShownPage();
    // Pages are numbered 0 and 1, so 1 - page is the other one. The fade goes there, the slide
    // comes back, and the fade while skipping goes there again in spite of its 30 frames.
    out.FadePage(-3);
    EXPECT_EQ(out.ShownPage(), 1 - page);
    out.SlidePage(2, false, 0);
    EXPECT_EQ(out.ShownPage(), page);
    out.SetSkipping(true);
    out.FadePage(30);
    EXPECT_EQ(out.ShownPage(), 1 - page);
    EXPECT_FALSE(out.IsBusy());
}

TEST_F(OutputFixture, AMovingLayerEndsExactlyOnItsTarget)
{
    // Neither 100 nor -10 divides evenly by 3, so adding rounded steps could stop short. The third
    // update has to land on the target itself and put the mode back to 0.
    out.MoveLayer(true, 0, 100, -10, 3);
    EXPECT_EQ(out.Layer(true, 0).mode, 1);
    for (int i = 0; i < 3; ++i)
        out.Update(i);
    EXPECT_EQ(out.Layer(true, 0).x, 100);
    EXPECT_EQ(out.Layer(true, 0).y, -10);
    EXPECT_EQ(out.Layer(true, 0).mode, 0);
}

// Each call is just outside its own limit or beyond it, and the error must give the number as the
// script wrote it. Each refusal replaces the text of the one before.
TEST_F(OutputFixture, OutOfRangeNumbersAreRefusedWithTheirText)
{
    out.SetLayerRect(true, 10, 0, 0, 10, 10, 0xFF0000);
    EXPECT_NE(out.LastError().find("layer_no=10"), std::string::npos);
    const int v[8] = {};
    out.SetPartPicture(true, 0, 5, "X", v);
    EXPECT_NE(out.LastError().find("parts_no=5"), std::string::npos);
    out.ShowCharacter(true, 0, "C.chr", 12);
    EXPECT_NE(out.LastError().find("expression_no=12"), std::string::npos);
    // The character was refused before its load was queued; otherwise the output would still be
    // waiting for it.
    EXPECT_FALSE(out.IsLoading());
}

TEST_F(OutputFixture, MaskFadeRunsForItsTimeInFrames)
{
    // Drawn on the hidden page, the one the fade brings in. 500 ms at 60 frames a second is 30
    // frames.
    out.SetLayerPicture(false, 0, "bg\\sky", 0, 0, -1, -1, 1, 1);
    out.MaskFade("mask", 0, 500); // 30 frames
    EXPECT_TRUE(out.IsBusy());
    int frames = 0;
    // Update returns true while the fade still runs, so 29 passes are counted and the 30th call
    // ends the loop. The limit of 100 keeps a fade that never ends from hanging the test.
    while (out.Update(frames) && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 29); // the 30th update ends it
    EXPECT_FALSE(out.IsBusy());
    // The pages have changed places, so the picture is now found on the shown one. Its name is
    // kept with a forward slash.
    EXPECT_STREQ(out.Layer(true, 0).parts[0].name, "bg/sky");
}

TEST_F(OutputFixture, ANinthCharacterEvictsTheLeastRecentlyUsed)
{
    for (int i = 0; i < 9; ++i)
        files["C" + std::to_string(i) + ".chr"] = MakeCharacterFile("BASE" + std::to_string(i));
    // Fills all eight slots in order: C0 to C3 on the shown page's layers 0 to 3, C4 to C7 on the
    // same layers of the hidden page.
    for (int i = 0; i < 8; ++i)
        out.ShowCharacter(i < 4, i % 4, ("C" + std::to_string(i) + ".chr").c_str(), 1);
    EXPECT_TRUE(out.IsLoading());
    out.Update(0); // loads complete on the next frame
    EXPECT_FALSE(out.IsLoading());
    // Touch the first again: the second is now the oldest.
    out.ShowCharacter(true, 0, "C0.chr", 2);
    out.Update(1);
    // C0 was just used again, which leaves C1 in slot 1 as the oldest, so C8 must take that slot.
    out.ShowCharacter(true, 5, "C8.chr", 0);
    out.Update(2);
    EXPECT_STREQ(out.Slot(1).name, "C8.chr");
    EXPECT_STREQ(out.Slot(0).name, "C0.chr");
    EXPECT_STREQ(out.Layer(true, 0).parts[1].name, "FACE_2");
    // A layer holds its slot number plus one, so slot 1 reads as 2 and 0 is left to mean no
    // character.
    EXPECT_EQ(out.Layer(true, 5).character, 2);
}

TEST_F(OutputFixture, AMissingOrShortCharacterFileLeavesTheSlotEmpty)
{
    // Too short for a character file, and filled with ones so that even a partial copy would leave
    // a name in the slot that is not empty.
    files["SHORT.chr"] = std::vector<uint8_t>(100, 1);
    out.ShowCharacter(true, 0, "SHORT.chr", 0);
    out.ShowCharacter(true, 1, "NONE.chr", 0);
    out.Update(0);
    // A failed load also ends the wait; otherwise the output would stay in its loading state.
    EXPECT_FALSE(out.IsLoading());
    EXPECT_EQ(out.Slot(0).name[0], 0);
    EXPECT_EQ(out.Layer(true, 0).character, 0);
}

TEST(ScriptNames, PicturesAndMovies)
{
    EXPECT_EQ(ScriptPicturePath("foo\\bar"), "IMAGE/FOO/BAR.PNG");
    EXPECT_EQ(ScriptMoviePath("a.mpg"), "/MOVIE/A.MP4");
    // Both times fall as the setting rises. Only the two ends of the range, 0 and 10, are checked.
    EXPECT_EQ(MessageAutoWait(0), 3960);
    EXPECT_EQ(MessageAutoWait(10), 2760);
    EXPECT_EQ(MessageTextSpeed(0), 352);
    EXPECT_EQ(MessageTextSpeed(10), 242);
}

TEST(SpeechWindow, AdvancesOncePerPressAfterFiveReleasedFrames)
{
    VoiceRecorder rec;
    GWinMessage w(100, 100, 0, 0);
    bool down = false;
    w.SetButtonSource([&] { return down; });
    w.Show(true);
    ScriptMessageRecord r;
    // One frame of the window: set the button, run the frame, read the request, then give the same
    // message again as a waiting script would.
    auto press = [&](bool d) {
        down = d;
        w.FrameWork(0);
        bool got = w.IsAdvanceRequested();
        w.SetMessage(r, false);
        return got;
    };
    w.SetMessage(r, false);
    // Held: one advance only.
    EXPECT_TRUE(press(true));
    EXPECT_FALSE(press(true));
    EXPECT_FALSE(press(true));
    // Four released frames are not enough...
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(press(false));
    // Pressed too early, after four released frames, so it is refused. Five more released frames
    // follow before the press that counts.
    EXPECT_FALSE(press(true));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(press(false));
    EXPECT_TRUE(press(true));
    // One stop for each accepted press. The held frames, the refused press and the repeated
    // message add none.
    EXPECT_EQ(g_voiceCalls, (std::vector<std::string>{"stop", "stop"}));
}

TEST(SpeechWindow, FaceAndEnabledFlag)
{
    GWinMessage w(100, 100, 0, 0);
    w.ShowFace("FACE01");
    EXPECT_TRUE(w.FaceShown());
    for (const char* none : {"__NULL", "", static_cast<const char*>(nullptr)}) {
        // The face is shown again before each way of hiding it, so every one has a face to take
        // away.
        w.ShowFace("FACE01");
        w.ShowFace(none);
        EXPECT_FALSE(w.FaceShown());
    }
    // Shown and enabled are kept apart: Show(true) on a disabled window is remembered, and
    // enabling it is enough to bring it up.
    w.SetEnabled(0);
    w.Show(true);
    EXPECT_FALSE(w.IsShown());
    w.SetEnabled(1);
    EXPECT_TRUE(w.IsShown());
}

TEST(SpeechWindow, ALongMessageIsCutAtACharacterBoundary)
{
    ScriptMessageRecord r;
    r.lineCount = ScriptMessageRecord::MAX_LINES;
    for (auto& line : r.lines) {
        std::memset(line, 0, sizeof line);
        // one ASCII byte, then two-byte characters: the cut falls inside one.
        line[0] = 'a';
        // The loop stops short of the line's last byte, which stays zero and ends the string.
        for (int i = 1; i + 1 < ScriptMessageRecord::LINE_SIZE - 1; i += 2) {
            line[i] = static_cast<char>(0x82);
            line[i + 1] = static_cast<char>(0xA0);
        }
    }
    // The record's lines hold 950 bytes at most, within the window's 1,023.
    EXPECT_EQ(JoinMessageLines(r).size(), 950u);
    // Bytes 96-97 and 98-99 are characters: a limit of 99 stops before the second.
    std::string t = JoinMessageLines(r, 99);
    // Cutting at 99 would keep the lead byte at 98 without its trail byte at 99. The cut moves
    // back to 98 bytes, and the last one kept is the trail byte at 97.
    EXPECT_EQ(t.size(), 98u);
    EXPECT_EQ(static_cast<uint8_t>(t.back()), 0xA0);
}

TEST(Voices, OptionsDecideWhatPlays)
{
    VoiceRecorder rec;
    EXPECT_EQ(OfficerVoicePath(1, 4), "VOICE/OFFICER/A/A04.ogg");
    SetVoiceEnabled(false);
    PlayOfficerVoice(1, 4);
    // With voices disabled not even a stop is sent, so the call has no effect on the sink at all.
    EXPECT_TRUE(g_voiceCalls.empty());
    SetVoiceEnabled(true);
    PlayOfficerVoice(1, 4);
    EXPECT_EQ(g_voiceCalls, (std::vector<std::string>{"stop", "play VOICE/OFFICER/A/A04.ogg"}));
    g_voiceCalls.clear();
    // Switch 3 is set to silence its own voices, and a voice under 4 still plays. Unlike an
    // officer's line, a checked voice sends no stop before it.
    SetVoiceSwitch(3, 1);
    PlayVoiceChecked("v.voi", 3);
    PlayVoiceChecked("w.voi", 4);
    EXPECT_EQ(g_voiceCalls, (std::vector<std::string>{"play w.voi"}));
    g_voiceCalls.clear();
    // Turning the voices off also stops the one that may be playing. They are turned on again
    // below because the setting outlives this test.
    SetVoicesOn(false);
    EXPECT_EQ(g_voiceCalls, (std::vector<std::string>{"stop"}));
    SetVoicesOn(true);
}

TEST(Voices, AMessageLineStartsItsVoiceAndMarksTheWindow)
{
    VoiceRecorder rec;
    GScriptOutput out;
    GWinMessage msg(100, 100, 0, 0);
    GWinSCSelect choice(100, 100, 0, 0);
    out.SetWindows(&msg, &choice);
    ScriptMessageRecord r;
    std::strcpy(r.name, "Officer");
    std::strcpy(r.voiceName, "VOICE\\VOICE001.voi");
    r.voiceValue = 2;
    out.ShowMessage(r, false);
    // The old voice is stopped before the new one starts, and the path reaches the sink as the
    // script wrote it.
    EXPECT_EQ(g_voiceCalls, (std::vector<std::string>{"stop", "play VOICE\\VOICE001.voi"}));
    EXPECT_TRUE(msg.VoiceMark());
    EXPECT_EQ(msg.Name(), "Officer");
    EXPECT_FALSE(out.IsMessageReady());
}

TEST_F(OutputFixture, DisplayStateRoundTripsAndRefusesBadValues)
{
    files["C.chr"] = MakeCharacterFile("BASE");
    out.SetLayerRect(true, 3, 1, 2, 30, 40, 0x102030);
    out.ShowCharacter(false, 4, "@C.chr", 3);
    out.Update(0);
    out.SaveDisplayState();
    std::vector<uint8_t> a(DISPLAY_STATE_SIZE), b(DISPLAY_STATE_SIZE);
    out.CopyDisplayState(a.data());
    // A second output that was given no way to read files: the restore has to work from the bytes
    // alone. Saving it again and comparing whole buffers also covers fields not checked by name.
    GScriptOutput other;
    GScriptOutput::Services s;
    s.findTexture = [](const std::string&) { return 0; };
    other.SetServices(s);
    ASSERT_TRUE(other.RestoreDisplayState(a.data(), a.size()));
    other.SaveDisplayState();
    other.CopyDisplayState(b.data());
    EXPECT_EQ(a, b);
    // The colour was given without alpha and is stored as fully opaque.
    EXPECT_EQ(other.Layer(true, 3).parts[0].colour, 0xFF102030u);
    // A page's four trailing bytes are written as zero.
    EXPECT_EQ(a[4 + OutputPage::SIZE - 1], 0);

    struct Bad
    {
        size_t offset;
        int32_t value;
    };
    // The second layer of the first page, which follows a four-byte head. A layer begins with its
    // mode.
    const size_t layer1 = 4 + OutputLayer::SIZE;
    // A character slot naming a file outside the data root.
    {
        std::vector<uint8_t> c = a;
        // The character slots come after both pages. 17 bytes are the 16 characters of the name
        // and its terminator.
        std::memcpy(c.data() + 4 + 2 * OutputPage::SIZE, "../../etc/passwd", 17);
        EXPECT_FALSE(other.RestoreDisplayState(c.data(), c.size()));
    }
    for (Bad bad : {Bad{0, 2}, Bad{layer1, 7}, Bad{layer1 + 1700 + 24, 9}, Bad{layer1 + 1700 + 20, 0}}) {
        std::vector<uint8_t> c = a;
        // No steps is wrong for a layer that moves, so this case also sets the mode to 1. The
        // other cases are wrong by their one value.
        if (bad.offset == layer1 + 1700 + 20)
            std::memcpy(c.data() + layer1, "\x01\0\0\0", 4); // moving with no steps
        std::memcpy(c.data() + bad.offset, &bad.value, 4);
        EXPECT_FALSE(other.RestoreDisplayState(c.data(), c.size())) << bad.offset;
        // A refused state must change nothing, so the checks have to be finished before any of it
        // is applied. The output still saves the bytes it was given before.
        other.SaveDisplayState();
        other.CopyDisplayState(b.data());
        EXPECT_EQ(a, b);
    }
}

TEST_F(OutputFixture, AHiddenPagePictureShowsOnlyWithTheFade)
{
    out.SetLayerRect(true, 0, 0, 0, -1, -1, 0x000000);
    out.SetLayerPicture(false, 1, "story\\briefing", 0, 0, -1, -1, 1, 1);
    auto pages = [&] {
        std::vector<std::pair<int, int>> seen; // (page, alpha)
        for (const OutputQuad& q : out.CollectQuads())
            seen.emplace_back(q.page, q.alpha);
        return seen;
    };
    const int shown = out.ShownPage();
    EXPECT_EQ(pages(), (std::vector<std::pair<int, int>>{{shown, 255}}));
    out.FadePage(4);
    out.Update(0);
    out.Update(1);
    // Two of four updates give 255 * 2 / 4 = 127. The old page stays at full strength beneath, and
    // the new one comes after it in the list and so is drawn over it.
    EXPECT_EQ(pages(), (std::vector<std::pair<int, int>>{{shown, 255}, {1 - shown, 127}}));
    out.Update(2);
    out.Update(3);
    EXPECT_EQ(pages(), (std::vector<std::pair<int, int>>{{1 - shown, 255}}));
    // The size -1 by -1 was asked for, which fills the 1920 wide screen.
    EXPECT_EQ(out.CollectQuads()[0].width, 1920);
}

TEST(CharacterText, BuildDumpBuildGivesTheSameFileAndErrorsNameTheLine)
{
    const std::string source = "; adjutant\nbase CHARA\\ADJ_BASE 400 900\npart 1 120 80 0 0 0 1 1 0 0 0\n"
                               "expr 1 1 CHARA\\ADJ_FACE1 160 160\n";
    std::vector<uint8_t> a, b;
    std::string text, error;
    ASSERT_TRUE(BuildCharacterFile(source, a, error)) << error;
    ASSERT_EQ(a.size(), CharacterFile::SIZE);
    ASSERT_TRUE(DumpCharacterFile(a, text, error));
    // Only the bytes have to match. The dumped text need not look like the source, whose comment
    // line, for one, has no place in the file.
    ASSERT_TRUE(BuildCharacterFile(text, b, error)) << error;
    EXPECT_EQ(a, b);
    CharacterFile f;
    std::memcpy(f.bytes, a.data(), a.size());
    EXPECT_EQ(f.ExpressionName(1, 1), "CHARA\\ADJ_FACE1");
    EXPECT_EQ(f.PartValue(1, 0), 120);
    // Expressions run from 0 to 9, so 10 is refused, and it stands on the second line.
    EXPECT_FALSE(BuildCharacterFile("base X 1 1\nexpr 10 1 Y 1 1\n", a, error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(DumpCharacterFile(std::vector<uint8_t>(100), text, error));
}

TEST(SpeechWindow, TheMessageTextDrawsAtMost29Lines)
{
    std::string text;
    // Two bytes of text and four of "<BR>" make six a line, so 29 lines are 174 bytes.
    for (int i = 0; i < 40; ++i)
        text += "\x82\xa0<BR>";
    const std::string cut = LimitDrawnLines(text, GWinMessage::MAX_DRAWN_LINES);
    // 29 lines of text and the break that ends the 29th.
    EXPECT_EQ(cut.size(), 29u * 6u);
    EXPECT_EQ(LimitDrawnLines("a<BR>b", 29), "a<BR>b");
    // A plain newline counts as a break too, and the break that ends the last line is kept.
    EXPECT_EQ(LimitDrawnLines("a\nb\nc", 2), "a\nb\n");
}

// Frame times and frame grids beyond any real character file (or script) are
// taken in 64 bits and held to the part's range: the part still animates.
TEST_F(OutputFixture, ExtremeFrameTimesAndGridsOfACharacterFileStayInRange)
{
    std::vector<uint8_t> f = MakeCharacterFile("BASE");
    // Writes one of part 1's 32-bit values by its index.
    auto put = [&](int value, int32_t v) {
        std::memcpy(f.data() + CharacterFile::PART_VALUES + 4 * size_t(value), &v, 4); // part 1
    };
    put(5, 70000); // columns
    put(6, 70000); // rows: 4.9e9 frames
    put(7, INT32_MAX);
    put(8, INT32_MIN);
    files["BIG.chr"] = f;
    out.ShowCharacter(true, 0, "BIG.chr", 1);
    // The first update loads the file and the later ones run the animation with these values,
    // which must neither overflow nor divide wrongly.
    for (uint32_t t = 0; t < 4; ++t)
        out.Update(t * 40);
    const OutputPart& p = out.Layer(true, 0).parts[1];
    EXPECT_EQ(p.frameTime, INT32_MAX);
    EXPECT_EQ(p.randomTime, INT32_MIN);
    EXPECT_EQ(p.columns, 70000);

    // The same limits the other way round, now from the script's side. p refers to the part inside
    // the output, so it shows the new values.
    out.SetPartAnimation(true, 0, 1, INT32_MIN, INT32_MAX, 1);
    EXPECT_EQ(p.frameTime, INT32_MIN);
    EXPECT_EQ(p.randomTime, INT32_MAX);
}
