// The script variable table: named look-ups, index bounds, the title, the
// stored layout (every field at its offset, byte-exact round trip) and the
// campaign table that GetGameVariable reads.
#include "model/game_variables.h"
#include "model/script_variables.h"
#include "script/script_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace ov::model;

namespace {

// Entries 0 and 2 share a name and entry 3 is the first free one; the test below relies on both
// facts. The table is large, so it is kept on the heap.
std::unique_ptr<ScriptVariableTable> Table()
{
    auto t = std::make_unique<ScriptVariableTable>();
    t->Declare(0, "alpha", 1);
    t->Declare(1, "beta", 2);
    t->Declare(2, "alpha", 3); // a second entry of the same name
    return t;
}

TEST(ScriptVariableTable, NamesAndIndexes)
{
    auto t = Table();
    // A copy of the whole table, so a failed SetByName is shown to leave every byte alone and not
    // just the values.
    std::vector<uint8_t> before(t->Bytes(), t->Bytes() + kScriptTableSize);
    EXPECT_FALSE(t->SetByName("gamma", 9)); // undeclared: nothing changes
    EXPECT_EQ(0, std::memcmp(before.data(), t->Bytes(), kScriptTableSize));

    int32_t v = 0;
    EXPECT_TRUE(t->SetByName("alpha", 7)); // the first of two equal names
    EXPECT_TRUE(t->GetAt(0, &v));
    EXPECT_EQ(7, v);
    EXPECT_TRUE(t->GetAt(2, &v));
    EXPECT_EQ(3, v);
    EXPECT_TRUE(t->GetByName("alpha", &v));
    EXPECT_EQ(7, v);

    // The table has 2048 entries, so 2048 is the first index past the end and -1 the last one
    // before the start.
    for (int bad : {-1, 2048}) {
        EXPECT_FALSE(t->GetAt(bad, &v));
        EXPECT_FALSE(t->SetAt(bad, 1));
    }
    EXPECT_FALSE(t->GetAt(0, nullptr));
    // An empty name finds the first free entry.
    EXPECT_EQ(3, t->Find(""));

    ov::script::AScriptController c;
    c.Live().Declare(0, "x", 5);
    EXPECT_EQ(5, c.GetValueAt(0));
    // The controller has no way to report a bad index from GetValueAt and returns 0, so callers
    // cannot tell it from a variable that holds 0.
    EXPECT_EQ(0, c.GetValueAt(2048));
    EXPECT_EQ(0, c.GetValueAt(-1));
}

TEST(ScriptVariableTable, TitleIsCutToThirtyTwoBytesAtACharacter)
{
    ScriptVariableTable t;
    t.SetTitle(std::string(40, 'a').c_str());
    EXPECT_EQ(std::string(32, 'a'), t.GetTitle());
    // The 32 bytes of title are followed by a terminator of their own, so a title of full length
    // still ends inside its field.
    EXPECT_EQ(0, t.Bytes()[script_table::TITLE + 32]);
    // 31 single bytes and a double-byte character: the character does not fit.
    std::string text(31, 'b');
    // The two bytes form one character in code page 932. With the 31 before them they make 33, and
    // cutting at 32 would leave half a character, so the whole character is dropped.
    text += "\x88\x9f";
    t.SetTitle(text.c_str());
    EXPECT_EQ(std::string(31, 'b'), t.GetTitle());
}

TEST(ScriptVariableTable, FieldsLandAtTheirOffsets)
{
    auto t = std::make_unique<ScriptVariableTable>();
    t->SetScriptName("OPENING");
    t->SetStartValue(0x11223344);
    t->SetResumeOffset(0x55667788);
    t->SetTitle("T");
    // Uses the last variable, and below the last call entry and the last loop sound, because a
    // wrong entry size or count shows most clearly at the end of an array.
    t->Declare(2047, "last", -2);
    t->SetCallDepth(3);
    t->SetCallEntry(15, 0xAABBCCDD);
    t->SetWindowStyle(9);
    t->SetLoopMusic("bgm\\bgm1.voi");
    t->SetLoopSound(4, "se");
    t->SetChainedName("NEXT");
    t->SetChainedValue(77);
    t->SetTimedChannel(-5);
    const uint8_t* b = t->Bytes();
    auto i32 = [&](size_t at) {
        // Puts the bytes together from the lowest up, so the test fixes the stored byte order
        // whatever the machine uses. The top byte is made unsigned before the shift, as it may
        // reach the sign bit.
        return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
    };
    EXPECT_STREQ("OPENING", reinterpret_cast<const char*>(b + 0));
    EXPECT_EQ(0x11223344, i32(260));
    EXPECT_EQ(int32_t(0x55667788), i32(328));
    EXPECT_STREQ("T", reinterpret_cast<const char*>(b + 332));
    // An entry is 64 bytes of name and 4 of value. 2048 entries of 68 bytes from 368 on end at
    // 139632, exactly where the call depth lies.
    EXPECT_STREQ("last", reinterpret_cast<const char*>(b + 368 + 2047 * 68));
    EXPECT_EQ(-2, i32(368 + 2047 * 68 + 64));
    EXPECT_EQ(3, i32(139632));
    // Sixteen entries of 4 bytes from 139636 end at 139700, the window style.
    EXPECT_EQ(int32_t(0xAABBCCDD), i32(139636 + 15 * 4));
    EXPECT_EQ(9, i32(139700));
    EXPECT_STREQ("bgm\\bgm1.voi", reinterpret_cast<const char*>(b + 139768));
    // Five sounds of 260 bytes from 140028 end at 141328, where the chained name begins.
    EXPECT_STREQ("se", reinterpret_cast<const char*>(b + 140028 + 4 * 260));
    EXPECT_STREQ("NEXT", reinterpret_cast<const char*>(b + 141328));
    EXPECT_EQ(77, i32(141588));
    EXPECT_EQ(-5, i32(141592));
    // Reserved fields stay zero.
    for (size_t at : {256u, 264u, 327u, 139704u, 139767u})
        EXPECT_EQ(0, b[at]) << at;
}

TEST(ScriptVariableTable, WriteReadWriteGivesTheSameBytes)
{
    std::vector<uint8_t> first(kScriptTableSize);
    // The pattern takes on all 256 byte values and fills names, counts and reserved fields with
    // nonsense. Read must take it as it is: it checks the size only, and judging the content is
    // left to RestoreState.
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = uint8_t(i * 13 + 1);
    auto t = std::make_unique<ScriptVariableTable>();
    ASSERT_TRUE(t->Read(first.data(), first.size()));
    std::vector<uint8_t> second(kScriptTableSize);
    t->Write(second.data());
    auto u = std::make_unique<ScriptVariableTable>();
    ASSERT_TRUE(u->Read(second.data(), second.size()));
    std::vector<uint8_t> third(kScriptTableSize);
    u->Write(third.data());
    EXPECT_EQ(first, second);
    EXPECT_EQ(second, third);
    EXPECT_FALSE(t->Read(first.data(), first.size() - 1));
}

TEST(ScriptVariableTable, GameVariablesReadTheCampaignTable)
{
    // The campaign table is global, so it is emptied before and after to keep other tests out of
    // this one.
    ClearGameVariables();
    GetGlobalScriptState().Declare(0, "COMMAND_ID", 4);
    int v = 0;
    EXPECT_TRUE(GetGameVariable("COMMAND_ID", v));
    EXPECT_EQ(4, v);
    EXPECT_FALSE(GetGameVariable("missing", v));
    {
        // A script started with value 2 keeps the campaign in its own table.
        ov::script::AScriptController c;
        c.Live().SetStartValue(2);
        c.Live().Declare(0, "COMMAND_ID", 8);
        EXPECT_TRUE(GetGameVariable("COMMAND_ID", v));
        EXPECT_EQ(8, v);
        c.Live().SetStartValue(0);
        EXPECT_TRUE(GetGameVariable("COMMAND_ID", v));
        EXPECT_EQ(4, v);
    }
    ClearGameVariables();
    EXPECT_FALSE(GetGameVariable("COMMAND_ID", v));
}

TEST(ScriptVariableTable, HandOverCopiesMoveTheWholeVariablesField)
{
    ov::script::AScriptController c;
    // The first and the last entry are set, so a copy that stops short loses "z".
    c.Live().Declare(0, "a", 1);
    c.Live().Declare(2047, "z", 9);
    ov::script::ExportScriptVariables(c);
    c.CopyVariablesForBattle();
    // The live table is emptied after both copies are taken, so the values checked after the
    // import can only come from the exported copy.
    c.Live().ClearVariables();
    EXPECT_EQ(0, std::memcmp(ExportedScriptVariables().data(), BattleScriptVariables().data(), kScriptVariablesSize));
    ov::script::ImportScriptVariables(c);
    EXPECT_EQ(9, c.GetValueAt(2047));
    EXPECT_EQ("a", c.Live().NameAt(0));
    // The campaign's copy goes to the global state unless the script keeps it.
    GetGlobalScriptState().Clear();
    c.Live().ClearVariables();
    c.ImportCampaignVariables();
    EXPECT_EQ("z", GetGlobalScriptState().NameAt(2047));
    EXPECT_EQ("", c.Live().NameAt(2047));
    c.Live().SetStartValue(2);
    c.ImportCampaignVariables();
    EXPECT_EQ("z", c.Live().NameAt(2047));
    // Leaves the global state empty for the tests that follow.
    GetGlobalScriptState().Clear();
}

} // namespace
