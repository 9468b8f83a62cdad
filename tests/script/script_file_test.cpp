// The compiled script file: table layout, the reader's checks, loading and
// label jumps, and the assembler/dumper round trip.
#include "model/campaign_globals.h"
#include "script/game_script_controller.h"
#include "harness/script/script_asm.h"
#include "script/script_file.h"
#include "support/script_builder.h"

#include <gtest/gtest.h>

using namespace ov::script;
using ov::test::ScriptBuilder;
using ov::test::ScriptFolder;

namespace {

TEST(ScriptFile, EmptyTablesPutTheCodeAt404)
{
    ScriptFileImage img;
    ASSERT_TRUE(ParseScriptFile(ScriptBuilder().Op(37).Lit(5).Build(), img));
    EXPECT_EQ(404u, img.codeAt);
    // The code is counted from codeAt, not from the start of the file: Op adds one byte and Lit
    // five, which makes 6. Label and entry offsets in these tests use the same base.
    EXPECT_EQ(6u, img.CodeSize());
}

TEST(ScriptFile, ReaderRefusesTablesTheBytesDoNotHold)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortHeader(300, 0);
    std::vector<uint8_t> cutTable = ScriptBuilder().Var("a", 1).Build();
    // Takes the last bytes off a well-formed file while its variable count still says 1, so the
    // reader has to compare the counted size with the bytes that are left.
    cutTable.resize(cutTable.size() - 10);
    // Each image breaks one rule. The limit for a count is 2048, so 2049 is the first value above
    // it. The label case has 6 bytes of code and points at 7, one further than the end position
    // that is still accepted below.
    const Case cases[] = {
        {"short header", shortHeader},
        {"count above 2048", ScriptBuilder().Count(1, 2049).Build()},
        {"count past the end", ScriptBuilder().Count(0, 3).Build()},
        {"cut table", cutTable},
        {"label past the code", ScriptBuilder().Label("a", 7).Op(37).Lit(0).Build()},
        {"entry past the code", ScriptBuilder().Entry(0, 100).Op(37).Build()},
    };
    for (const Case& c : cases) {
        ScriptFileImage img;
        std::string why;
        EXPECT_FALSE(ParseScriptFile(c.bytes, img, &why)) << c.what;
        // A refusal must also give its reason, because callers have nothing else to show for a
        // file that was not read.
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // A negative count is an absent table; a label at the very end is inside.
    ScriptFileImage img;
    EXPECT_TRUE(ParseScriptFile(ScriptBuilder().Count(2, -4).Label("end", 6).Op(37).Lit(0).Build(), img));
}

TEST(ScriptFile, LoadingDeclaresVariablesAndJumpsToLabels)
{
    ScriptFolder folder;
    ScriptBuilder b;
    // Each Op(56) is one byte, so the labels at 0, 1 and 2 sit on the three commands, and label
    // number and offset happen to be equal.
    b.Var("first", 11).Var("second", 22).Label("zero", 0).Label("tutorial_2", 1).Label("other", 2);
    b.Op(56).Op(56).Op(56);
    folder.Put("S", b.Build());
    GScriptController c;
    ASSERT_TRUE(c.Start("S", 0));
    EXPECT_EQ(11, c.GetValueAt(0));
    EXPECT_EQ(22, c.GetValueAt(1));
    EXPECT_EQ("", c.Live().NameAt(2));

    // The mode is global state, so it is set to 0 first. Jumping to "other" must leave it alone,
    // while jumping to "tutorial_2" sets it to 1: the effect hangs on the label reached, not on
    // the jump itself.
    ov::model::SetTutorialMode(0);
    c.GotoLabel(2);
    EXPECT_EQ(2u, c.Offset());
    EXPECT_EQ(0, ov::model::GetTutorialMode());
    c.GotoLabel(1);
    EXPECT_EQ(1u, c.Offset());
    EXPECT_EQ(1, ov::model::GetTutorialMode());
    ov::model::SetTutorialMode(0);
    c.GotoLabel(3); // the label count: offset 0
    EXPECT_EQ(0u, c.Offset());

    // Reloading keeps the live values, also those changed since the load.
    c.SetValueAt(0, 99);
    // Moves away from offset 0 first. Otherwise the offset check after the reload could not tell a
    // kept position from one that was reset.
    c.GotoLabel(2);
    ASSERT_TRUE(c.ReloadScript("S"));
    EXPECT_EQ(99, c.GetValueAt(0));
    EXPECT_EQ(2u, c.Offset());
}

TEST(ScriptFile, AFileThatStaysUnreadableFailsAfterAFewAttempts)
{
    ScriptFolder folder;
    GScriptController c;
    EXPECT_FALSE(c.Start("MISSING", 0));
    EXPECT_EQ(kScriptLoadAttempts, folder.Reads());
    EXPECT_FALSE(c.Start("../ESCAPE", 0)); // never leaves the script folder
    // The count is the same as after the missing file, so the escaping name was refused before any
    // read was tried.
    EXPECT_EQ(kScriptLoadAttempts, folder.Reads());
}

// Whatever the reader accepts dumps to a source that builds the same bytes.
TEST(ScriptAssembler, DumpBuildsBackIdentically)
{
    std::vector<std::vector<uint8_t>> files;
    files.push_back(ov::test::AssembleForTest(R"(
.header "TarvelDX Script 1.00"
.var n 0
.var "with space" 3
.entry 0 @top "extra"
top:
    SCOM_IF { $n == 1 && 1 !|| 0 }:9
    SCOM_JUMP @done
    SCOM_SWITCH $n [ @top @done ]
    SCOM_SELECT [ @top "はい" @done "いいえ" ]
    SCOM_MESSAGE 4 t3:1 $1 "v" "名前" "" [ "一行目" "\x82" ]
    SCOM_STOP_BGM x"0102030405"
    SCOM_SET $n t9
    OP_200
done:
    END 0
)"));
    // Hand-made files: a label inside a command, cut operands, a name with
    // bytes after its terminator, odd counts.
    ScriptBuilder inner;
    // Two labels share a name, stand in descending order and point at bytes 3 and 1, both within
    // the first command's operand at bytes 1 to 4. The dump has to keep all of that. The closing
    // Op(37) has no value behind it.
    inner.Label("mid", 3).Label("mid", 1).Op(14).I32(0).Lit(5).Op(37);
    files.push_back(inner.Build());
    files.push_back(ScriptBuilder().Count(3, -1).Op(21).I32(1).Byte(0).Build());
    std::vector<uint8_t> junk = ScriptBuilder().Var("ab", 1).Op(8).Lit(1).Build();
    junk[396 + 10] = 'z'; // a byte after the variable name's terminator
    files.push_back(junk);
    // A 64-byte name is as long as the name field in the variable table, which leaves no room for
    // a terminator.
    files.push_back(
        ScriptBuilder().Var(std::string(64, 'i'), 1).Label(std::string(64, 'L'), 0).Op(37).Lit(0).Build());
    for (size_t i = 0; i < files.size(); ++i) {
        ScriptFileImage img;
        ASSERT_TRUE(ParseScriptFile(files[i], img)) << i;
        const std::string source = DumpScript(img);
        std::vector<uint8_t> again;
        std::string error;
        ASSERT_TRUE(AssembleScript(source, again, error)) << i << ": " << error << "\n" << source;
        // Compares whole files, not only the code, so counts such as -1 and stray bytes in name
        // fields must survive the trip through text as well.
        EXPECT_EQ(files[i], again) << i << "\n" << source;
    }
}

TEST(ScriptAssembler, ErrorsNameTheLine)
{
    std::vector<uint8_t> out;
    std::string error;
    // The variable is used without a .var line. The other sources fail on an undefined label, an
    // unknown command and a string that is not closed.
    EXPECT_FALSE(AssembleScript("SCOM_SET $x 1\n", out, error));
    EXPECT_NE(std::string::npos, error.find("line 1")) << error;
    EXPECT_FALSE(AssembleScript(".var a 0\nSCOM_GOTO @nowhere\n", out, error));
    EXPECT_NE(std::string::npos, error.find("nowhere")) << error;
    EXPECT_FALSE(AssembleScript("SCOM_NOPE 1\n", out, error));
    EXPECT_FALSE(AssembleScript("SCOM_FADE \"x\n", out, error));
}

} // namespace
