/*
 * Checks the three ways a CVScript document is filled: script text, its binary form and CSV. All
 * of them give one flat, ordered list of named elements holding numbers and texts, which Dump
 * prints so that whole documents can be compared as one string. Nested blocks appear only as
 * slashes in a name, and a CSV cell is named #row#column. The binary tests build their input by
 * writing a parsed document, then read it back whole or damaged.
 */
#include "engine/core/cv_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ov::core;

namespace {

// One line per element: "path: n1 n2 | "t1" "t2"".
std::string Dump(const CVScript& doc)
{
    std::ostringstream out;
    for (CVScriptElement* e = doc.GetFirstElement(); e != nullptr; e = CVScript::NextElement(e)) {
        out << e->GetName() << ":";
        // Numbers and texts sit in separate lists with their own indexes, so their order relative
        // to each other is lost: the values "name", 4, "" print as 4 | "name" "".
        for (int32_t i = 0; i < e->GetFloatCount(); ++i) {
            out << " " << e->GetFloat(i, 0.0f);
        }
        out << " |";
        for (int32_t i = 0; i < e->GetStringCount(); ++i) {
            out << " \"" << e->GetString(i) << "\"";
        }
        out << "\n";
    }
    return out.str();
}

std::string ParseDump(const std::string& text)
{
    CVScript doc;
    doc.Parse(text.data(), text.size());
    return Dump(doc);
}

struct TextCase
{
    const char* name;
    const char* text;
    const char* expected;
};

TEST(CVScriptText, Grammar)
{
    // A value that opens with a quote is a text; others are read as numbers, and unreadable ones
    // give 0. The comma splits even inside quotes: "a,b" becomes the text a and then b", which
    // reads as 0. A line feed straight after the key is used up by the key, so the value comes
    // from the next line; after a blank or a CR the value has already begun, and the line feed
    // ends it empty, as 0.
    const TextCase cases[] = {
        {"label at key depth is replaced", "[A]\n:x 1\n", "x: 1 |\n"},
        {"nested blocks", "[A]{\n[B]{\n:k 1, 2, \"t\"\n}\n}\n", "A/B/k: 1 2 | \"t\"\n"},
        {"comment after value", ":k 1 // note\n", "k: 1 |\n"},
        {"unquoted slash value", ":k 1/2\n", "k: 1 |\n"},
        {"blank in quotes removed", ":k \"a b\"\n", "k: | \"ab\"\n"},
        {"comma in quotes splits", ":k \"a,b\"\n", "k: 0 | \"a\"\n"},
        {"trailing comma adds 0", ":k 1,\n", "k: 1 0 |\n"},
        {"key ended by line feed reads next line", ":k\n5\n", "k: 5 |\n"},
        {"key ended by blank gets 0", ":k \n", "k: 0 |\n"},
        {"CR LF after key gives 0", ":k\r\n", "k: 0 |\n"},
        {"brace in value is a value character", ":k {1}\n", "k: 0 |\n"},
        {"stray closing brace at depth 0", "}}[A]{:k 1\n}", "A/k: 1 |\n"},
        {"key without value at end is dropped", ":a 1\n:b", "a: 1 |\n"},
        {"end of text closes a value", ":a 1, 2", "a: 1 2 |\n"},
        {"line comment in normal mode", "// :x 1\n:y 2\n", "y: 2 |\n"},
        {"unterminated quote", ":k \"abc\n", "k: | \"abc\"\n"},
        {"text after the closing quote ignored", ":k \"ab\"cd\n", "k: | \"ab\"\n"},
        {"sibling blocks", "[P]{[#0]{:t 1\n}[#1]{:t 2\n}}", "P/#0/t: 1 |\nP/#1/t: 2 |\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDump(c.text), c.expected) << c.name;
    }
}

TEST(CVScriptText, DepthIsCappedAt14)
{
    std::string text;
    for (int i = 0; i < 20; ++i) {
        // Twenty blocks are opened and none closed, which also shows that a key is stored without
        // its closing braces.
        text += "[L" + std::to_string(i) + "]{";
    }
    text += ":k 1\n";
    // Levels beyond 14 reuse the deepest label slot, so the path holds the
    // labels of depths 0..13 and the key at depth 14.
    std::string expected;
    for (int i = 0; i < 14; ++i) {
        expected += "L" + std::to_string(i) + "/";
    }
    expected += "k: 1 |\n";
    EXPECT_EQ(ParseDump(text), expected);
}

TEST(CVScriptText, StopsAtEndOfDataWithoutTerminator)
{
    // The buffer holds no NUL: the reader must stop at its length.
    std::vector<char> bytes = {':', 'k', ' ', '7'};
    CVScript doc;
    doc.Parse(bytes.data(), bytes.size());
    EXPECT_EQ(Dump(doc), "k: 7 |\n");
}

TEST(CVScriptText, OverlongNamesAndValuesAreCut)
{
    std::string key(300, 'k');
    std::string value = "\"" + std::string(600, 'v') + "\"";
    CVScript doc;
    std::string text = ":" + key + " " + value + "\n";
    doc.Parse(text.data(), text.size());
    // The cut-off characters are thrown away; they must not spill into a second element.
    ASSERT_EQ(doc.GetElementCount(), 1);
    EXPECT_EQ(std::strlen(doc.GetFirstElement()->GetName()), 127u);
    EXPECT_EQ(std::strlen(doc.GetFirstElement()->GetString(0)), 127u);
}

TEST(CVScriptText, Lookups)
{
    CVScript doc;
    doc.Parse(":a 1, 2, \"x\"\n:a 9\n:b 3\n");
    EXPECT_EQ(doc.GetFloat("a", 0, -1), 1.0f);
    EXPECT_EQ(doc.GetFloat("a", 1, -1), 2.0f);
    // Only the first element named a is searched: its third value is a text, so number 2 is
    // missing and the default comes back, not the 9 of the second a.
    EXPECT_EQ(doc.GetFloat("a", 2, -1), -1.0f);
    EXPECT_EQ(doc.GetFloat("a", -1, -1), -1.0f);
    EXPECT_EQ(doc.GetFloat("missing", 0, -1), -1.0f);
    // x is the third value but the first text, hence index 0.
    EXPECT_STREQ(doc.GetString("a", 0), "x");
    EXPECT_EQ(doc.GetString("a", 1), nullptr);
    EXPECT_EQ(doc.GetString("b", 0), nullptr);
    CVScriptElement* second = CVScript::NextElement(doc.FindElement("a"));
    // The search includes the starting element itself, and it does not wrap round: starting from
    // b, below, finds no a.
    EXPECT_EQ(doc.FindElementFrom("a", second), second);
    EXPECT_EQ(doc.FindElementFrom("a", doc.FindElement("b")), nullptr);
}

TEST(CVScriptBinary, RoundTripKeepsTheElementList)
{
    const char* text = "[Screen]{[View]{:cam_pos 1.5, -2, 30\n:title \"name\", 4, \"\"\n}}\n:empty \"\"\n"
                       ":n 0.1\n";
    CVScript doc;
    doc.Parse(text);
    std::vector<uint8_t> bytes;
    doc.WriteBinaryToMemory(bytes);
    // The 24 characters are compared without a terminator, because the element count follows
    // directly.
    ASSERT_EQ(std::memcmp(bytes.data(), "Kovalyn8_ScriptBinary1.0", 24), 0);
    CVScript again;
    ASSERT_EQ(again.ReadBinaryFromMemory(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(Dump(again), Dump(doc));
    // Compared exactly, since Dump prints only six significant digits and would hide a small loss.
    EXPECT_EQ(again.GetFloat("n", 0, 0), 0.1f);

    // Through a file as well.
    std::string path = testing::TempDir() + "roundtrip_" + std::to_string(getpid()) + ".bin";
    ASSERT_EQ(doc.WriteBinary(path.c_str()), 1);
    CVScript fromFile;
    ASSERT_EQ(fromFile.ReadBinary(path.c_str()), 1);
    EXPECT_EQ(Dump(fromFile), Dump(doc));
    std::remove(path.c_str());
}

TEST(CVScriptBinary, DamagedFilesAreRefusedAndLeaveTheDocument)
{
    CVScript source;
    source.Parse(":a 1, 2, \"x\"\n:b \"yz\"\n");
    std::vector<uint8_t> good;
    source.WriteBinaryToMemory(good);

    // Overwrites bytes in a copy of the good data without changing its length, so the offset plus
    // the new bytes must stay inside it.
    auto patch = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
        return v;
    };
    // Layout: magic 0..23, count 24..27, "a\0" 28..29, P 30..33, S 34..37, floats 38..45, "x\0".
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each count is checked against the bytes that really follow. The data holds two elements, so
    // a count of 3 runs out, and 0x7FFFFFFF numbers of four bytes each would overflow a 32-bit
    // size. The last case lacks just the final terminator.
    const Case cases[] = {
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"wrong magic", patch(0, {'X'})},
        {"negative count", patch(24, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"count beyond data", patch(24, {3, 0, 0, 0})},
        {"huge number count", patch(30, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"negative text count", patch(34, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"cut inside a float", std::vector<uint8_t>(good.begin(), good.begin() + 42)},
        {"unterminated last text", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& c : cases) {
        CVScript doc;
        // The earlier content must survive a refusal, so the reader may not clear or fill the
        // document until the whole input has proved good; the last case fails only at its very
        // end.
        doc.Parse(":keep 5\n");
        EXPECT_EQ(doc.ReadBinaryFromMemory(c.bytes.data(), c.bytes.size()), 0) << c.name;
        EXPECT_EQ(Dump(doc), "keep: 5 |\n") << c.name;
    }
    CVScript missing;
    EXPECT_EQ(missing.ReadBinary("/nonexistent/doc.bin"), 0);
}

struct CsvCase
{
    const char* name;
    const char* data;
    const char* expected;
};

TEST(CVScriptCsv, Cells)
{
    // A field is stored when a comma or line end closes it, so a last c without one is lost. An
    // empty field between commas is stored as an empty text, but an empty line stores nothing and
    // only moves the row on: b lands in row 2. Quotes are ordinary characters and do not protect a
    // comma.
    const CsvCase cases[] = {
        {"last field without line end dropped", "a,b\nc", "#0#0: | \"a\"\n#0#1: | \"b\"\n"},
        {"final line feed stores last field", "a,b\nc\n", "#0#0: | \"a\"\n#0#1: | \"b\"\n#1#0: | \"c\"\n"},
        {"empty field", "a,,b\n", "#0#0: | \"a\"\n#0#1: | \"\"\n#0#2: | \"b\"\n"},
        {"two line feeds advance two rows", "a\n\nb\n", "#0#0: | \"a\"\n#2#0: | \"b\"\n"},
        {"CR LF counts once", "a\r\nb\r\n", "#0#0: | \"a\"\n#1#0: | \"b\"\n"},
        {"no quoting", "\"x,y\"\n", "#0#0: | \"\"x\"\n#0#1: | \"y\"\"\n"},
        {"empty data", "", ""},
    };
    for (const auto& c : cases) {
        CVScript doc;
        doc.ParseCSV(c.data, std::strlen(c.data));
        EXPECT_EQ(Dump(doc), c.expected) << c.name;
    }
}

TEST(CVScriptCsv, CellAccessors)
{
    const char data[] = "id,12.9\nname,tank\n";
    CVScript doc;
    // The length leaves out the array's terminating NUL, which would otherwise count as data.
    doc.ParseCSV(data, sizeof data - 1);
    // A cell's number is cut to a whole one, so 12.9 gives 12; numbers in script text keep their
    // fraction.
    EXPECT_EQ(doc.GetCellFloat(0, 1, -1), 12.0f);
    EXPECT_EQ(doc.GetCellFloat(5, 5, -1), -1.0f);
    EXPECT_STREQ(doc.GetCellString(1, 1), "tank");
    // Rows count from 0 and the data has two, so row 2 gives null.
    EXPECT_EQ(doc.GetCellString(2, 0), nullptr);
    int row = -1, column = -1;
    EXPECT_EQ(doc.FindCellByText("tank", &row, &column), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    // Both outputs are required: with a null row the search reports failure although the text is
    // there.
    EXPECT_EQ(doc.FindCellByText("tank", nullptr, &column), 0);
    EXPECT_EQ(doc.FindCellByText("absent", &row, &column), 0);
}

TEST(CVScriptCsv, LongFieldsAreCut)
{
    // The comma closes the long field; without a separator or line end it would not be stored.
    std::string data = std::string(300, 'c') + ",\n";
    CVScript doc;
    doc.ParseCSV(data.data(), data.size());
    ASSERT_NE(doc.GetCellString(0, 0), nullptr);
    EXPECT_EQ(std::strlen(doc.GetCellString(0, 0)), 127u);
}

} // namespace
