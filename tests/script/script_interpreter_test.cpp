// The interpreter: end mark, expressions, waits, messages, calls, choices,
// music states, and the bounds a hostile script runs into.
#include "host/base/text_code.h"
#include "platform/frame_hooks.h"
#include "platform/p_bgm_state.h"
#include "script/game_script_controller.h"
#include "script/script_runner.h"
#include "support/script_builder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::platform;

using namespace ov::script;
using ov::test::ScriptBuilder;
using ov::test::ScriptFolder;

namespace {

struct Fixture : ::testing::Test
{
    Fixture()
    {
        // The system save data is shared by the whole process and scripts write flags into it.
        // Without this, a flag set by one test would still be there in the next one.
        std::memset(ShellSystemSaveData(), 0, SYSTEM_SAVE_DATA_SIZE);
        controller.SetOutput(&output);
        controller.SetOwner(&output);
        controller.SetDocument(nullptr);
    }
    void Load(const std::vector<uint8_t>& bytes)
    {
        folder.Put("T", bytes);
        // ASSERT_TRUE needs a function that returns void, and a failure leaves only Load, not the
        // test that called it. Start does not run any command yet; the test drives the script
        // through Step.
        ASSERT_TRUE(controller.Start("T", 0));
    }
    void LoadSource(const std::string& source) { Load(ov::test::AssembleForTest(source)); }
    // Runs whatever bytes_ holds, so RunSource and RunBytes fill it first, and a test may call Run
    // again to repeat the same script. The frame limit turns a script that never finishes into a
    // Timeout result instead of a hanging test.
    ScriptRunResult Run(std::vector<int> choices = {}, int frames = 600)
    {
        ScriptRunOptions o;
        o.name = "T";
        o.choices = std::move(choices);
        o.frames = frames;
        folder.Put("T", bytes_);
        return RunScript(controller, output, o);
    }
    ScriptRunResult RunSource(const std::string& source, std::vector<int> choices = {})
    {
        bytes_ = ov::test::AssembleForTest(source);
        return Run(std::move(choices));
    }
    ScriptRunResult RunBytes(std::vector<uint8_t> bytes)
    {
        bytes_ = std::move(bytes);
        return Run();
    }
    bool Has(const std::string& line) const
    {
        // A line must match in full, including the frame number it starts with, so Has checks when
        // something happened as well as what happened.
        for (auto& l : output.Lines())
            if (l == line)
                return true;
        return false;
    }

    ScriptFolder folder;
    GScriptController controller;
    ScriptTraceOutput output;
    std::vector<uint8_t> bytes_;
};

TEST_F(Fixture, EndMarkEndsAtTheFirstStepOnce)
{
    Load(ScriptBuilder().Op(37).Lit(5).Build());
    EXPECT_EQ(1, controller.Step(0));
    EXPECT_EQ(5, controller.GetResult());
    // The end is reported by one step only; a later step on the finished script returns 0, the
    // same value as a step that is still running.
    EXPECT_EQ(0, controller.Step(33));
    // Running off the end of the code is the end mark with result 0.
    Load(ScriptBuilder().Op(38).Build());
    EXPECT_EQ(1, controller.Step(0));
    EXPECT_EQ(0, controller.GetResult());
}

TEST_F(Fixture, ExpressionsFoldLeftToRight)
{
    struct Case
    {
        const char* expr;
        int expected;
    };
    // The result so far is the left side of the next operator: "0 || 1 && 0" becomes 1 after the
    // first operator, then 1 && 0 gives 0. In the token case 26 is 0x1A, that is 0x12 with 0x08
    // added, and there the extra bit does not invert anything.
    const Case cases[] = {
        {"1 && 0 || 1", 1},
        {"0 || 1 && 0", 0},
        {"1 !&& 1", 0},   // 0x08 inverts the truth before it: !1 && 1
        {"0 !|| 0", 1},   // !0 || 0
        {"2 t0:26 2", 1}, // a comparison word with 0x08 set (0x1A) is a plain "=="
        {"3 > 2 && 1 < 2", 1},
        {"5 != 5", 0},
        {"0", 0},
    };
    for (const Case& c : cases) {
        // A true condition steps over the SCOM_JUMP behind it and reaches END 1. A false one runs
        // the jump and ends with 0, so the end value is the truth of the expression.
        auto r = RunSource(std::string(".var x 0\n    SCOM_IF { ") + c.expr +
                           " }\n    SCOM_JUMP @no\n    END 1\nno:\n    END 0\n");
        ASSERT_EQ(ScriptRunEnd::Ended, r.end) << c.expr;
        EXPECT_EQ(c.expected, r.result) << c.expr;
    }
}

TEST_F(Fixture, CalcAndSwitchAndCalls)
{
    // $w starts at 2 and each call of add raises it by 1, giving 4. The switch counts its labels
    // from 0, so 4 picks the fifth, @e, which ends with 14. A SCOM_RETURN without a call carries
    // on with the next command, and a divisor of 0 leaves $v at 7.
    auto r = RunSource(R"(
.var v 7
.var w 2
    SCOM_CALC $v 1 0        ; divides by 1
    SCOM_CALC $w 9 5        ; changes nothing
    SCOM_RETURN             ; nothing on the stack
    SCOM_CALL @add
    SCOM_CALL @add
    SCOM_SWITCH $w [ @a @b @c @d @e ]
a:
    END 10
b:
    END 11
c:
    END 12
d:
    END 13
e:
    END 14
add:
    SCOM_ADD $w 1
    SCOM_RETURN
)");
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    EXPECT_EQ(1, r.frames); // everything above runs in one frame
    EXPECT_EQ(7, controller.GetValueAt(0));
    EXPECT_EQ(4, controller.GetValueAt(1));
    EXPECT_EQ(0, controller.Live().GetCallDepth());
    EXPECT_EQ(14, r.result);
}

TEST_F(Fixture, WaitsCountThirtyFramesASecond)
{
    LoadSource("    SCOM_WAIT 30\n    END 1\n");
    EXPECT_EQ(0, controller.Step(0));
    controller.SetInput(1, 0); // a plain wait cannot be skipped
    EXPECT_EQ(0, controller.Step(999));
    // Step takes the time in milliseconds: 30 frames at 30 a second are 1000 ms, so 999 still
    // waits. The step that ends this wait also runs the END behind it.
    EXPECT_EQ(1, controller.Step(1000));

    LoadSource("    SCOM_WAIT_SKIPPABLE 300\n    END 2\n");
    // Releases the input left pressed by the first half; otherwise the skippable wait would be
    // skipped at once.
    controller.SetInput(0, 0);
    EXPECT_EQ(0, controller.Step(0));
    EXPECT_EQ(0, controller.Step(100));
    controller.SetInput(1, 0);
    EXPECT_EQ(0, controller.Step(200)); // the skip ends the wait in this frame
    EXPECT_EQ(SCRIPT_RUNNING, controller.GetState());
    // Only the step after the skip runs the next command. Unskipped, 300 frames would have lasted
    // until 10000 ms.
    EXPECT_EQ(1, controller.Step(233));
    EXPECT_EQ(2, controller.GetResult());
}

TEST_F(Fixture, MessagesMarkThemselvesRead)
{
    auto r = RunSource(R"(
    SCOM_CALL @say
    SCOM_CALL @say
    END 0
say:
    SCOM_MESSAGE 9 1 2 "voice" "名" "札" [ "一行目" "二行目" ]
    SCOM_RETURN
)");
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    // The number after the message id is the read mark: 0 the first time, 1 when the same message
    // comes again. Then follow the name, the line count and the lines joined by a newline.
    EXPECT_TRUE(Has("0 ShowMessage 9 0 \"名\" 2 \"一行目\\n二行目\""));
    EXPECT_TRUE(Has("1 ShowMessage 9 1 \"名\" 2 \"一行目\\n二行目\""));
    EXPECT_TRUE(Has("0 PlayVoice 2 \"voice\""));
    EXPECT_TRUE(Has("0 SetSpeaker 1 2"));
    // The title is taken from the first line of the message and held in code page 932, so it is
    // converted before the comparison with this UTF-8 literal.
    EXPECT_EQ("一行目",
              ov::ConvertTextLossy(ov::TextCode::Utf8, ov::TextCode::Cp932, controller.Live().GetTitle()));
    // The message also records where to resume; an offset of 0 would mean a start from the
    // beginning.
    EXPECT_NE(0u, controller.Live().GetResumeOffset());
}

TEST_F(Fixture, ChoicesGoToTheChosenLabel)
{
    const char* src = R"(
    SCOM_SELECT [ @one "a" @two "b" ]
one:
    END 1
two:
    END 2
)";
    // Answers are counted from 1 and used up one by one, while the AddChoice lines count from 0.
    // Answer 2 is therefore the choice traced as 1, and the choices are cleared in frame 2, after
    // the refused 5.
    auto r = RunSource(src, {5, 2}); // 5 is not offered: the script keeps waiting
    ASSERT_EQ(ScriptRunEnd::Ended, r.end);
    EXPECT_EQ(2, r.result);
    EXPECT_TRUE(Has("0 AddChoice 1 \"b\""));
    EXPECT_TRUE(Has("2 ClearChoices"));
}

TEST_F(Fixture, MusicWaitsEndAndARefusedStreamDoesNotHang)
{
    auto r = RunSource(R"(
    SCOM_PLAY_BGM "bgm\\bgm1.voi" 1
    SCOM_STOP_BGM 0
    SCOM_PLAY_AND_WAIT 4 "x" 0
    END 3
)");
    // Reaching the end at all is the point: a wait for a stream that never starts would use up the
    // 600 frames and come back as Timeout.
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    EXPECT_EQ(3, r.result);
    EXPECT_FALSE(output.IsLoading());
    EXPECT_EQ(4, controller.Live().GetTimedChannel());
}

TEST_F(Fixture, PreviewEndStopsOnlyAPreview)
{
    bytes_ = ov::test::AssembleForTest("    SCOM_END_PREVIEW\n    END 4\n");
    ScriptRunOptions o;
    o.name = "T";
    // A start value of 1 marks the run as a preview, so SCOM_END_PREVIEW ends it with result 0.
    // The second run goes through Run, which leaves the start value at its default, and gets on to
    // END 4.
    o.startValue = 1;
    folder.Put("T", bytes_);
    auto r = RunScript(controller, output, o);
    ASSERT_EQ(ScriptRunEnd::Ended, r.end);
    EXPECT_EQ(0, r.result);
    r = Run();
    ASSERT_EQ(ScriptRunEnd::Ended, r.end);
    EXPECT_EQ(4, r.result);
}

// SetBgmStreamQuery takes a plain function pointer, which cannot carry any state of its own, so
// the pretended stream state is a global that the test changes between steps.
int g_stream = BGM_STREAM_PLAYING;
int StreamState()
{
    return g_stream;
}

TEST_F(Fixture, StoppingTheMusicWaitsForTheStream)
{
    SetBgmStreamQuery(&StreamState);
    g_stream = BGM_STREAM_PLAYING;
    LoadSource("    SCOM_PLAY_BGM \"bgm\\\\bgm1.voi\" 0\n    SCOM_STOP_BGM 0\n    END 6\n");
    EXPECT_EQ(0, controller.Step(0));
    EXPECT_EQ(SCRIPT_WAIT_MUSIC_START, controller.GetState());
    EXPECT_EQ(0, controller.Step(33)); // playing: started
    // Leaving a music wait takes a step of its own. The step at 33 only sees that the stream
    // plays, and SCOM_STOP_BGM runs at 66. In the same way 133 sees the stop and 166 runs END 6.
    EXPECT_EQ(0, controller.Step(66));
    EXPECT_EQ(SCRIPT_WAIT_MUSIC_STOP, controller.GetState());
    EXPECT_EQ(0, controller.Step(100)); // still playing
    EXPECT_EQ(SCRIPT_WAIT_MUSIC_STOP, controller.GetState());
    g_stream = BGM_STREAM_STOPPED;
    EXPECT_EQ(0, controller.Step(133));
    EXPECT_EQ(1, controller.Step(166));
    EXPECT_EQ(6, controller.GetResult());
    // The query is global, so the stand-alone function is taken out again before other tests use
    // music.
    SetBgmStreamQuery(nullptr);
}

TEST_F(Fixture, FlagZeroSelectsTheShownPage)
{
    auto r = RunSource("    SCOM_CLEAR_LAYER 0 3\n    SCOM_CLEAR_LAYER 1 4\n    END 0\n");
    ASSERT_EQ(ScriptRunEnd::Ended, r.end);
    // The flag is turned round on its way to the output: 0 is passed on as page 1, and 1 as page
    // 0. The frame numbers show that each clear ends its frame.
    EXPECT_TRUE(Has("0 ClearLayer 1 3"));
    EXPECT_TRUE(Has("1 ClearLayer 0 4"));
}

TEST_F(Fixture, LongTextsAreCutToTheirFields)
{
    std::string line(120, 'x');
    auto r = RunSource("    SCOM_MESSAGE 1 0 0 \"\" \"" + std::string(40, 'n') + "\" \"\" [ \"" + line +
                       "\" ]\n    END 0\n");
    ASSERT_EQ(ScriptRunEnd::Ended, r.end);
    // 40 bytes of name are cut to 31 and 120 bytes of text to 95, one less than 32 and 96, which
    // leaves room for a terminator.
    EXPECT_TRUE(Has("0 ShowMessage 1 0 \"" + std::string(31, 'n') + "\" 1 \"" + std::string(95, 'x') + "\""));
}

// Scripts that break a bound stop with an error naming script and offset.
TEST_F(Fixture, HostileScriptsStopWithAnError)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    ScriptBuilder tokens;
    tokens.Op(8);
    for (int i = 0; i < 300; ++i)
        tokens.Lit(1);
    tokens.End();
    ScriptBuilder calls;
    // The call goes to offset 0, the call itself, and nothing returns. The stack has 16 entries,
    // so the seventeenth call must be refused.
    calls.Op(6).I32(0); // calls itself
    ScriptBuilder choices;
    choices.Op(26).Byte(11);
    ScriptBuilder lines;
    lines.Op(21).I32(1).Lit(0).Lit(0).Str("").Str("").Str("").I32(11);
    ScriptBuilder sw;
    // The variable holds 2 and the switch has two labels, numbered 0 and 1, so the value is just
    // one past the last.
    sw.Var("v", 2).Op(17).I32(0).I32(2).I32(0).I32(0);
    // The endless goto never waits, so it has to be stopped within a step; a limit on frames alone
    // would never be reached. The cut operands and the open string check that reading stops at the
    // end of the code.
    const Case cases[] = {
        {"endless goto", ScriptBuilder().Label("top", 0).Op(7).I32(0).Build()},
        {"jump past the end", ScriptBuilder().Op(25).I32(1000).Build()},
        {"call past the end", ScriptBuilder().Op(6).I32(1000).Build()},
        {"call depth 17", calls.Build()},
        {"300 tokens", tokens.Build()},
        {"cut operand", ScriptBuilder().Op(14).I32(0).Byte(0).Byte(1).Build()},
        {"cut end value", ScriptBuilder().Op(37).Byte(0).Build()},
        {"string without end", ScriptBuilder().Op(54).Byte('a').Build()},
        {"11 choices", choices.Build()},
        {"11 lines", lines.Build()},
        {"switch value outside", sw.Build()},
        {"switch of 40 labels", ScriptBuilder().Op(17).I32(0).I32(40).Build()},
        {"variable list past the end", ScriptBuilder().Op(46).I32(0).I32(1 << 30).Build()},
    };
    for (const Case& c : cases) {
        auto r = RunBytes(c.bytes);
        // Error is required here, not Timeout: the interpreter itself must notice the broken bound
        // and stop running.
        EXPECT_EQ(ScriptRunEnd::Error, r.end) << c.what;
        EXPECT_NE(std::string::npos, r.error.find("T at offset")) << c.what << ": " << r.error;
        EXPECT_FALSE(controller.IsRunning()) << c.what;
    }
}

TEST_F(Fixture, SystemDataWritesStayInTheirFields)
{
    // Unlike the broken bounds above, an index outside the flag fields is not an error. The write
    // is dropped and the script goes on to its end. Message 70000 is still shown, with read mark
    // 0.
    auto r = RunSource(R"(
.var f 0
    SCOM_SET_SYSTEM_FLAG 2
    SCOM_SET_SYSTEM_FLAG 6
    SCOM_SET_SYSTEM_FLAG -1
    SCOM_SET_GAME_FLAG 5
    SCOM_SET_GAME_FLAG 100000
    SCOM_GET_SYSTEM_FLAG 2 $f
    SCOM_MESSAGE 70000 0 0 "" "" "" [ ]
    END 0
)");
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    const uint8_t* sys = ShellSystemSaveData();
    EXPECT_EQ(1, sys[2]);
    EXPECT_EQ(0, sys[6]);
    // The game flags start at byte 134 of the system data, so game flag 5 is byte 139.
    EXPECT_EQ(1, sys[134 + 5]);
    EXPECT_EQ(1, controller.GetValueAt(0));
    EXPECT_TRUE(Has("0 ShowMessage 70000 0 \"\" 0 \"\""));
}

} // namespace
