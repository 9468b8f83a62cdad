// The think-pattern table against a second encoding of it, typed apart: one
// text line per row, "filter: codes", with F standing for the frequent
// opening 21 7 8 (fill, supply, automatic orders).
#include "ai/think_table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ov::ai {
namespace {

// Rows are compared by position, so their order matters as much as their content: filter 7, for
// instance, opens several rows with different codes. F need not come first; "22:27 F 23" stands
// for 27 21 7 8 23. A row with no codes, such as "58:", is a filter followed by zeros. The list
// must fill the whole array, since an entry left out would be a null pointer and Decode builds a
// string from it.
const char* const kTyped[kThinkRows] = {
    "31:F",
    "46:F",
    "11:F",
    "56:F 5",
    "58:",
    "49:F 24 3",
    "10:8 28",
    "43:8 28",
    "45:8 28",
    "44:8 28",
    "53:35 21 7 36 8 10",
    "2:F 40 10 38",
    "3:F 40 10 38",
    "12:F 40 10 38",
    "4:F 40 10 38",
    "47:F 10 38",
    "35:F 10 38",
    "36:F 10 38",
    "37:F 10 38",
    "38:F 10 38",
    "39:F 10 38",
    "0:F 10 38",
    "1:F 10 38",
    "14:F 10 38",
    "12:F 10 38",
    "21:F 10 37 38",
    "23:F 10 37 38",
    "25:F 10 38",
    "26:F 10 38",
    "16:F 10 38",
    "17:F 10 38",
    "20:F 10 38",
    "15:F 10 38",
    "57:42",
    "10:F 29 26",
    "43:F 29 26",
    "45:F 29 26",
    "44:F 29 26",
    "56:4",
    "49:24 3",
    "19:F 27 1",
    "7:F 1",
    "8:F 1",
    "14:F 1",
    "9:F 1",
    "7:F 1",
    "15:1",
    "30:F 22",
    "13:F 12",
    "0:16 6 12 13",
    "1:16 6 12 13",
    "14:16 6 12 13",
    "2:10 11 16 6 12 13",
    "3:10 11 6 12 13",
    "12:10 11 6 12 13",
    "4:10 11 6 12 13",
    "5:F 40 11 10",
    "6:F 30 12",
    "12:16 6 12 9 13",
    "50:33 39 32",
    "51:25 33 39 32",
    "21:27 6 12 9",
    "22:27 F 23",
    "23:27 6 12 9",
    "25:27 6 12 9",
    "27:27 F 23",
    "26:27 6 12 9",
    "28:27 F 23",
    "29:27 F 23",
    "24:27 F 23",
    "41:F 41",
    "42:F 41",
    "35:15 6 41 14",
    "36:15 6 41 14",
    "37:15 6 41 14",
    "38:15 6 41 14",
    "39:15 6 41 14",
    "40:F 9",
    "38:F 9",
    "47:21 6 41 14",
    "17:27 F",
    "18:27 F",
    "32:27 2 33 39 32",
    "32:12 18 10 13",
    "16:27 6 12 9 13",
    "17:27 6 12 9 13",
    "20:27 6 12 9 13",
    "33:F 25 33 27 39 32 12",
    "5:17 20 13",
    "6:17 20 13",
    "7:17 20 13",
    "8:17 20 13",
    "9:17 20 13",
    "7:17 20 13",
    "15:17 20 13",
    "11:31 17 20 13",
    "12:17 20 13",
    "13:17 20 13",
    "14:17 20 13",
    "15:17 20 13",
    "17:18 20 13",
    "18:18 20 13",
    "19:18 20 13",
    "21:18 20 13",
    "22:18 20 13",
    "23:18 20 13",
    "25:18 20 13",
    "27:18 20 13",
    "26:18 20 13",
    "28:18 20 13",
    "29:18 20 13",
    "24:18 20 13",
    "30:18 20 13",
    "31:31 18 20 13",
    "33:18 20 13",
    "40:19 20 41 14",
    "38:19 20 41 14",
    "41:19 20 41 14",
    "42:19 20 41 14",
    "46:31 19 20 41 14",
    "47:19 20 41 14",
    "10:28 46 20 13",
    "43:28 44 45 20 43",
    "45:28 44 45 20 43",
    "44:28 44 20 43",
};

// Builds a full-width table row from one text line: "56:F 5" becomes 56 21 7 8 5, then zeros up to
// kThinkColumns.
std::vector<int> Decode(const std::string& line)
{
    std::vector<int> row;
    std::istringstream in(line);
    std::string filter;
    // Reading up to the colon also consumes it, so the word loop starts at the first code and ends
    // at once when there is none.
    std::getline(in, filter, ':');
    row.push_back(std::stoi(filter));
    std::string word;
    while (in >> word) {
        if (word == "F") {
            row.insert(row.end(), {21, 7, 8});
        } else {
            row.push_back(std::stoi(word));
        }
    }
    // The zero padding lets the caller index every column and matches the zeros that follow a
    // table row's last code.
    row.resize(kThinkColumns, 0);
    return row;
}

TEST(ThinkTable, EveryRowMatchesTheEncodingTypedApart)
{
    std::vector<uint8_t> bytes;
    for (int r = 0; r < kThinkRows; ++r) {
        std::vector<int> want = Decode(kTyped[r]);
        for (int c = 0; c < kThinkColumns; ++c) {
            EXPECT_EQ(kThinkPatternTable[r][c], want[size_t(c)]) << "row " << r << " column " << c;
            // The checksum input is built from the typed rows, not from the table, row by row with
            // the low byte first: 21 goes in as 21, 0. Splitting by shifts keeps the bytes the
            // same on any host byte order.
            bytes.push_back(uint8_t(want[size_t(c)] & 0xFF));
            bytes.push_back(uint8_t((want[size_t(c)] >> 8) & 0xFF));
        }
    }
    EXPECT_EQ(ThinkTableCrc32(), Crc32(bytes.data(), int(bytes.size())));
}

TEST(ThinkTable, FiltersAndCodesCoverWhatTheDriverExpects)
{
    std::set<int> filters, codes;
    for (const auto& row : kThinkPatternTable) {
        filters.insert(row[0]);
        // The first zero ends a row. A code behind a zero would fail here even if both encodings
        // agreed on it.
        bool ended = false;
        for (int c = 1; c < kThinkColumns; ++c) {
            if (row[c] == 0) {
                ended = true;
            } else {
                EXPECT_FALSE(ended) << "a code after the row's end";
            }
            if (row[c] != 0)
                codes.insert(row[c]);
        }
    }
    for (int unused : {48, 52, 54, 55, 34})
        EXPECT_EQ(filters.count(unused), 0u) << unused;
    // Type 34 is left out here because the loop above demands that no row has it as a filter.
    for (int t = 0; t <= 47; ++t) {
        if (t != 34) {
            EXPECT_GE(filters.count(t), 1u) << "unit type " << t;
        }
    }
    // The set holds a code at most once however many rows use it, so the count is 0 or 1; 34 is
    // the one gap in 1 to 46.
    for (int code = 1; code <= 46; ++code)
        EXPECT_EQ(codes.count(code), code == 34 ? 0u : 1u) << "code " << code;
    // A main battle tank meets the attack in row 29 and the advance in row 84.
    EXPECT_EQ(kThinkPatternTable[29][0], 16);
    // Row 29 is "16:F 10 38": column 0 is the filter, F fills columns 1 to 3, so 10 lands in
    // column 4.
    EXPECT_EQ(kThinkPatternTable[29][4], 10);
    EXPECT_EQ(kThinkPatternTable[84][0], 16);
    EXPECT_EQ(kThinkPatternTable[84][5], 13);
}

// 0xCBF43926 is the well-known CRC-32 check value for these nine digits. It tests the routine
// without the table, so a checksum failure above can be told apart from a wrong algorithm.
TEST(ThinkTable, Crc32OfAKnownText)
{
    const char* text = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

} // namespace
} // namespace ov::ai
