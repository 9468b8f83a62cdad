// Saving and resuming a script: the snapshot taken at each message, the
// checks a saved table must pass, and a resumed run that ends where an
// uninterrupted one does.
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/frame_hooks.h"
#include "script/script_runner.h"
#include "support/script_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace ov::platform;

using namespace ov::script;
using namespace ov::model;
using ov::test::ScriptFolder;

namespace {

// $a is 1 at the first message and 11 at the second, and SCOM_CALC with mode 0 multiplies it by 3
// to give 33. Any command run twice or left out by a resume changes that final number.
const char* kStory = R"(
.var a 0
.var b 0
    SCOM_ADD $a 1
    SCOM_MESSAGE 1 0 0 "" "" "" [ "first" ]
    SCOM_ADD $a 10
    SCOM_MESSAGE 2 0 0 "" "" "" [ "second" ]
    SCOM_ADD $b 5
    SCOM_CALC $a 0 3
    END 0
)";

struct Restore : ::testing::Test
{
    Restore()
    {
        std::memset(ShellSystemSaveData(), 0, SYSTEM_SAVE_DATA_SIZE);
        folder.PutSource("STORY", kStory);
    }
    // Each controller gets its own trace, so the output of a resumed run is not mixed with that of
    // the run before it. The controller is given only the address of out, so the tests declare the
    // trace first and it is destroyed last.
    std::unique_ptr<GScriptController> Make(ScriptTraceOutput& out)
    {
        auto c = std::make_unique<GScriptController>();
        c->SetOutput(&out);
        c->SetOwner(&out);
        c->SetDocument(nullptr);
        return c;
    }
    ScriptFolder folder;
};

TEST_F(Restore, AResumedScriptRepeatsItsLastMessageAndEndsTheSame)
{
    ScriptTraceOutput full;
    auto whole = Make(full);
    ScriptRunOptions o;
    o.name = "STORY";
    ASSERT_EQ(ScriptRunEnd::Ended, RunScript(*whole, full, o).end);

    // Stop after the second message, save, resume in a new controller.
    ScriptTraceOutput part;
    auto first = Make(part);
    // Each message takes a frame, so two frames end just after the second one is shown. The limit
    // is hit on purpose, and Timeout is the expected result.
    o.frames = 2;
    ASSERT_EQ(ScriptRunEnd::Timeout, RunScript(*first, part, o).end);
    std::vector<uint8_t> saved(kScriptTableSize);
    // The snapshot belongs to the last message shown, so it holds $a as 11 and the place of the
    // second message.
    first->CopySnapshot(saved.data());
    EXPECT_EQ(std::string("second"), first->Snapshot().GetTitle());

    ScriptTraceOutput resumed;
    auto second = Make(resumed);
    o.frames = 100;
    // The options keep only a pointer, so saved must live until RunScript returns.
    o.restore = &saved;
    auto r = RunScript(*second, resumed, o);
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    int shown1 = 0, shown2 = 0;
    for (auto& line : resumed.Lines()) {
        shown1 += line.find("ShowMessage 1 ") != std::string::npos;
        shown2 += line.find("ShowMessage 2 ") != std::string::npos;
    }
    // The first message must not come back, and the second must come exactly once. That shows the
    // run began at the snapshot and not at the top of the script.
    EXPECT_EQ(0, shown1);
    EXPECT_EQ(1, shown2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(whole->GetValueAt(i), second->GetValueAt(i)) << i;
    // Checked as a plain number too, since the comparison above would also pass if both runs were
    // wrong in the same way.
    EXPECT_EQ(33, second->GetValueAt(0));
}

TEST_F(Restore, AFreshStartKeepsOnlyDeclaredNames)
{
    ScriptTraceOutput out;
    auto c = Make(out);
    auto saved = std::make_unique<ScriptVariableTable>();
    saved->SetScriptName("STORY");
    // The saved order differs from the script's on purpose. With resume offset 0 the script's own
    // declarations set the places, a at 0 and b at 1, and saved values are matched by name: a gets
    // 3 and b gets 7.
    saved->Declare(0, "stranger", 5);
    saved->Declare(1, "b", 7);
    saved->Declare(2, "a", 3);
    ASSERT_TRUE(c->RestoreState(*saved));
    EXPECT_EQ("a", c->Live().NameAt(0));
    EXPECT_EQ(3, c->GetValueAt(0));
    EXPECT_EQ(7, c->GetValueAt(1));
    EXPECT_EQ(-1, c->Live().Find("stranger"));

    // Past the start, the saved variables come back whole.
    saved->SetResumeOffset(10);
    ASSERT_TRUE(c->RestoreState(*saved));
    EXPECT_EQ("stranger", c->Live().NameAt(0));
    EXPECT_EQ(5, c->GetValueAt(0));
}

TEST_F(Restore, AFreshStartClearsTheFallenMark)
{
    auto doc = std::make_unique<KVORDocument>();
    // The second bit, 0x01, is there to show that only 0x04 is cleared and the other flags stay.
    // The mark is removed in two places, the document's corps and the campaign progress.
    doc->corps().getCorpsInfo().characters[4].flags = 0x04 | 0x01;
    GetCampaignProgress().slots[2].characters[9].flags = 0x04;
    ScriptTraceOutput out;
    auto c = Make(out);
    c->SetDocument(doc.get());
    auto saved = std::make_unique<ScriptVariableTable>();
    saved->SetScriptName("STORY");
    ASSERT_TRUE(c->RestoreState(*saved));
    EXPECT_EQ(0x01, doc->corps().getCorpsInfo().characters[4].flags);
    EXPECT_EQ(0, GetCampaignProgress().slots[2].characters[9].flags);
}

TEST_F(Restore, ABadSavedTableIsRefusedAndChangesNothing)
{
    ScriptTraceOutput out;
    auto c = Make(out);
    ASSERT_TRUE(c->Start("STORY", 0));
    // Gives the running script a value of its own, so a refused restore that had already reset or
    // overwritten the live table would show up in the comparison.
    c->SetValueAt(0, 123);
    std::vector<uint8_t> before(kScriptTableSize);
    c->Live().Write(before.data());

    auto good = std::make_unique<ScriptVariableTable>();
    good->SetScriptName("STORY");
    using Change = void (*)(ScriptVariableTable&);
    // Each change spoils one field of a fresh copy of good. The return address case also sets the
    // depth to 1, because only entries below the depth are in use. The two memset cases fill a
    // whole field, 64 bytes for the first variable name and 260 for the music, so no terminator is
    // left.
    const std::pair<const char*, Change> cases[] = {
        {"depth 17", [](ScriptVariableTable& t) { t.SetCallDepth(17); }},
        {"negative depth", [](ScriptVariableTable& t) { t.SetCallDepth(-1); }},
        {"resume past the code", [](ScriptVariableTable& t) { t.SetResumeOffset(5000); }},
        {"return past the code",
         [](ScriptVariableTable& t) {
             t.SetCallDepth(1);
             t.SetCallEntry(0, 5000);
         }},
        {"name not terminated", [](ScriptVariableTable& t) { std::memset(t.Bytes() + 368, 'x', 64); }},
        {"music not terminated", [](ScriptVariableTable& t) { std::memset(t.Bytes() + 139768, 'x', 260); }},
        {"unknown script", [](ScriptVariableTable& t) { t.SetScriptName("NOPE"); }},
        {"escaping name", [](ScriptVariableTable& t) { t.SetScriptName("../STORY"); }},
    };
    for (auto& [what, change] : cases) {
        auto bad = std::make_unique<ScriptVariableTable>(*good);
        change(*bad);
        EXPECT_FALSE(c->RestoreState(*bad)) << what;
        std::vector<uint8_t> after(kScriptTableSize);
        c->Live().Write(after.data());
        EXPECT_TRUE(before == after) << what;
    }
    // A raw buffer must have the full table size; one byte less is refused.
    EXPECT_FALSE(c->RestoreState(before.data(), before.size() - 1));
}

TEST_F(Restore, CostumeBitsAndLoopingMusicComeBack)
{
    folder.PutSource("COS", ".var getcos_0001_03 0\n    END 0\n");
    // 0x08 is bit 3, matching the 03 at the end of the variable name. The saved value is 0, so the
    // 1 expected below can only come from the system data.
    ShellSystemSaveData()[8804] = 0x08;
    ScriptTraceOutput out;
    auto c = Make(out);
    auto saved = std::make_unique<ScriptVariableTable>();
    saved->SetScriptName("COS");
    saved->Declare(0, "getcos_0001_03", 0); // restored tables carry the name
    saved->SetLoopMusic("bgm\\bgm4.voi");
    saved->SetWindowStyle(3);
    ASSERT_TRUE(c->RestoreState(*saved));
    EXPECT_EQ(1, c->GetValueAt(0));
    // The restored script does not run on at once: it first waits for its music, as it would after
    // a play command.
    EXPECT_EQ(SCRIPT_WAIT_MUSIC_START, c->GetState());
    // The count proves that nothing else was sent. The music is restarted before the window style
    // is set, both in frame 0.
    ASSERT_EQ(2u, out.Lines().size());
    EXPECT_EQ("0 PlayBgm \"bgm\\\\bgm4.voi\" 1", out.Lines()[0]);
    EXPECT_EQ("0 SetWindowStyle 3", out.Lines()[1]);
}

} // namespace
