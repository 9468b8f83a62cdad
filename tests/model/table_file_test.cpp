// Reading Shift-JIS table text: lines, cells, numbers, keywords, marks, name pools.
#include "model/sjis_strings.h"
#include "model/sjis_text.h"
#include "model/table_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::model;

namespace {

std::vector<std::string> Split(std::string line)
{
    Cells c;
    c.Split(line.data());
    std::vector<std::string> out;
    for (size_t i = 0; i < c.count(); ++i)
        out.emplace_back(c[i]);
    return out;
}

TEST(TextTable, SplitCellsKeepsDoubleByteCharactersWhole)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Split("12,abc"), (V{"12", "abc"}));
    EXPECT_EQ(Split("a,,b"), (V{"a", "", "b"}));
    EXPECT_EQ(Split(""), (V{""}));
    // 0x81 0x2C is one character (its trail byte is an ASCII comma) and does not split the cell.
    EXPECT_EQ(Split("x\x81,y,z"), (V{"x\x81,y", "z"}));
    Cells c;
    std::string line = "one";
    c.Split(line.data());
    EXPECT_STREQ(c[5], ""); // a missing cell reads as empty
}

TEST(TextTable, ReadLineEndsAndBounds)
{
    const char raw[] = "a\r\nb\nc\rd\0e\x81\nf\nlast";
    const std::string data(raw, sizeof raw - 1);
    TextTableFile f;
    f.OpenMemory(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    char buf[kLineBufferSize];
    std::vector<std::string> lines;
    while (f.ReadLine(buf, sizeof buf) == TextTableFile::Line::Ok)
        lines.emplace_back(buf);
    // CR alone stays in the line; a lead byte takes the LF after it along.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c\rd", "e\x81\nf", "last"}));

    std::string longLine(2000, 'x');
    f.OpenMemory(reinterpret_cast<const uint8_t*>(longLine.data()), longLine.size());
    EXPECT_EQ(f.ReadLine(buf, sizeof buf), TextTableFile::Line::TooLong);
    EXPECT_TRUE(f.AtEnd());
}

TEST(TextTable, NumbersMarksAndKeywords)
{
    EXPECT_EQ(CellInt(" -42x"), -42);
    EXPECT_EQ(CellInt("abc"), 0);
    EXPECT_EQ(CellInt("99999999999"), 2147483647);
    EXPECT_TRUE(CellIsMark(kMarkCircle));
    EXPECT_FALSE(CellIsMark("O"));
    EXPECT_FALSE(CellIsMark("\x81\x9c")); // the filled circle
    EXPECT_FALSE(CellIsMark(""));
    // "高空" stores 1; with a trailing blank it matches nothing and reads as the first entry.
    EXPECT_EQ(CellKeyword(kLayerKeywords[1], kLayerKeywords, 6), 1);
    EXPECT_EQ(CellKeyword((std::string(kLayerKeywords[1]) + " ").c_str(), kLayerKeywords, 6), 0);
}

TEST(TextTable, NamePoolSharesEqualNamesAndStopsWhenFull)
{
    NamePool pool(16);
    const char* a = pool.Intern("tank");
    EXPECT_EQ(pool.Intern("tank"), a);
    EXPECT_NE(pool.Intern("jeep"), a);
    EXPECT_EQ(pool.Find("jeep"), pool.Intern("jeep"));
    EXPECT_EQ(pool.Intern("helicopter"), nullptr); // no room: refused, nothing overrun
}

TEST(Sjis, CountsAndProbes)
{
    EXPECT_EQ(CountCharsPlusOne("ABC"), 4);
    EXPECT_EQ(CountCharsPlusOne("\x82\xa0"
                                "A"),
              3);
    EXPECT_EQ(CountTextChars(kLayerKeywords[3]), 2);
    EXPECT_EQ(IsSjisAt("0123456789", 10), 0);
    EXPECT_EQ(IsSjisAt("\x82\xa0", 0), 1);
    EXPECT_EQ(IsSjisAt("\x82\xa0", 1), 2);
    EXPECT_EQ(StrCompareAll(nullptr, "a"), -1);
    EXPECT_EQ(StrCompareN("ZOCx", "ZOC", 3), 0);
    EXPECT_LT(CompareTextSigned("\x82\xa0", "A"), 0); // high bytes sort before ASCII
    char out[4];
    CopySjisTruncated(out, sizeof out, "A\x82\xa0\x82\xa2");
    EXPECT_STREQ(out, "A\x82\xa0"); // never splits a double-byte character
}

} // namespace
