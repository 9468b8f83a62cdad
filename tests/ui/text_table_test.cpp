// Text tables: lookups across tables, the built-in help line, the checked
// reader on damaged files, and the mesg compiler's round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/ui/text_table.h"
#include "support/pack_builder.h"

using namespace ov::ui;

namespace {

std::vector<uint8_t> Table(std::vector<std::pair<uint32_t, std::string>> rows)
{
    return EncodeTextTable(rows);
}

} // namespace

TEST(TextTable, LookupOrderAndBuiltInHelp)
{
    TextDataMgr mgr;
    // The built-in line answers with no table loaded.
    ASSERT_NE(mgr.GetText(TEXT_ID_KEY_HELP), nullptr);
    EXPECT_EQ(std::string(mgr.GetText(TEXT_ID_KEY_HELP)).substr(0, 9), "   <ICN0>");
    EXPECT_EQ(mgr.GetText(7), nullptr);

    const auto older = Table({{7, "old"}, {8, "eight"}, {9, "first"}, {9, "second"}});
    const auto newer = Table({{7, "new"}});
    mgr.Load(older.data(), older.size(), "A");
    TextData* b = mgr.Load(newer.data(), newer.size(), "B");
    EXPECT_STREQ(mgr.GetText(7), "new");   // the later table wins
    EXPECT_STREQ(mgr.GetText(8), "eight"); // falls through to the older one
    EXPECT_STREQ(mgr.GetText(9), "first"); // duplicate key: first row
    mgr.Remove(b);
    EXPECT_STREQ(mgr.GetText(7), "old");
    TextData stranger;
    mgr.Remove(&stranger); // not in the list: nothing happens
    EXPECT_STREQ(mgr.GetText(7), "old");
}

TEST(TextTable, NullDataLinksAnEmptyTable)
{
    TextDataMgr mgr;
    TextData* t = mgr.Load(nullptr, 10, "none");
    EXPECT_EQ(mgr.GetHead(), t);
    EXPECT_EQ(t->GetCount(), 0);
    EXPECT_EQ(mgr.GetText(1), nullptr);
}

TEST(TextTable, DamagedFilesStayEmpty)
{
    const auto good = Table({{1, "one"}, {2, "two"}});
    struct Case
    {
        const char* what;
        size_t at; // word to overwrite (or -1 for a truncation to `value` bytes)
        uint32_t value;
    };
    // Layout of `good`: 12 header, 4 column word, 8 keys, 8 offsets, strings.
    const Case cases[] = {
        {"bad magic", 0, 0x4753454Eu},
        {"row count beyond the file", 4, 1000},
        {"huge row count", 4, 0xFFFFFFFFu},
        {"huge column count", 8, 0x40000000u},
        {"string offset beyond the file", 24, 5000},
        {"string offset at the end", 28, static_cast<uint32_t>(good.size())},
        {"truncated inside the offsets", static_cast<size_t>(-1), 30},
        {"truncated inside the last string", static_cast<size_t>(-1), static_cast<uint32_t>(good.size() - 1)},
        {"shorter than the header", static_cast<size_t>(-1), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        if (c.at == static_cast<size_t>(-1))
            bytes.resize(c.value);
        else
            ovtest::PutU32(bytes, c.at, c.value);
        TextData t;
        EXPECT_FALSE(t.Read(bytes.data(), bytes.size(), "bad"));
        EXPECT_EQ(t.GetCount(), 0);
        EXPECT_EQ(t.GetText(1), nullptr);
    }
    TextData ok;
    EXPECT_TRUE(ok.Read(good.data(), good.size(), "good"));
    EXPECT_STREQ(ok.GetText(2), "two");
}

TEST(TextTable, MesgRoundTrip)
{
    const std::string bin = std::string(OSTREVAN_BINARY_DIR) + "/bin/mesg";
    const std::string dir = ::testing::TempDir();
    const std::string src = dir + "/mesg_src.txt", dat = dir + "/mesg.dat", again = dir + "/mesg_again.dat";
    {
        std::ofstream f(src, std::ios::binary);
        f << "# comment\n0x00000010\tあいう、「漢字」<BR>ABC\n\n42\tﾊﾟｰﾄ\nNAME_KEY\t<C02>赤<C00>\n";
    }
    ASSERT_EQ(std::system(("'" + bin + "' build '" + src + "' '" + dat + "'").c_str()), 0);
    std::ifstream in(dat, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TextData t;
    ASSERT_TRUE(t.Read(bytes.data(), bytes.size(), "mesg"));
    ASSERT_EQ(t.GetCount(), 3);
    // Shift-JIS of あ is 82 A0; the half-width kana stay single bytes.
    EXPECT_EQ(std::string(t.GetText(0x10)).substr(0, 2), "\x82\xA0");
    EXPECT_STREQ(t.GetText(42), "\xCA\xDF\xB0\xC4");
    // dump | build gives the same bytes.
    ASSERT_EQ(std::system(("'" + bin + "' dump '" + dat + "' > '" + src + "' && '" + bin + "' build '" + src +
                           "' '" + again + "'")
                              .c_str()),
              0);
    std::ifstream in2(again, std::ios::binary);
    const std::vector<uint8_t> bytes2((std::istreambuf_iterator<char>(in2)),
                                      std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, bytes2);
    // A text Shift-JIS cannot hold is refused.
    {
        std::ofstream f(src, std::ios::binary);
        f << "1\t\xF0\x9F\x98\x80\n";
    }
    EXPECT_NE(std::system(("'" + bin + "' build '" + src + "' '" + dat + "' 2>/dev/null").c_str()), 0);
}
