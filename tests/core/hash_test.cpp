// Name keys and pack keys.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "support/pack_builder.h"

using namespace ov::core;

namespace {

// Bit-at-a-time reference of the same CRC, to check the table version on
// every length and alignment the eight-byte steps meet.
uint32_t ReferenceKey(const uint8_t* p, size_t n)
{
    uint32_t key = 0;
    for (size_t i = 0; i < n; ++i) {
        key ^= p[i];
        for (int k = 0; k < 8; ++k)
            key = (key & 1) ? (key >> 1) ^ 0xEDB88320u : key >> 1;
    }
    return key;
}

TEST(CalcNameHash, KnownKeys)
{
    EXPECT_EQ(CalcNameHash("abc"), 0xCA6598D0u);
    EXPECT_EQ(CalcNameHash("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(CalcNameHash(""), 0u);
    EXPECT_EQ(CalcNameHash("", 0), 0u);
    EXPECT_NE(CalcNameHash("ABC"), CalcNameHash("abc")); // no case folding
}

TEST(CalcNameHash, MatchesBitwiseReferenceOnAllLengths)
{
    const std::vector<uint8_t> data = ovtest::RandomBytes(80, 7);
    for (size_t start = 0; start < 8; ++start)
        for (size_t n = 0; start + n <= data.size(); ++n)
            ASSERT_EQ(CalcNameHash(data.data() + start, n), ReferenceKey(data.data() + start, n))
                << "start " << start << " length " << n;
}

TEST(PackKey, FoldsCaseAndOneLeadingSeparatorOnly)
{
    const uint32_t key = CalcNameHash("DATA/SLG/SKILL.DAT");
    EXPECT_EQ(MakePackKey("DATA/SLG/SKILL.DAT"), key);
    EXPECT_EQ(MakePackKey("/DATA/SLG/SKILL.DAT"), key);
    EXPECT_EQ(MakePackKey("\\data/slg/Skill.dat"), key);
    EXPECT_NE(MakePackKey("DATA\\SLG\\SKILL.DAT"), key); // '\' and '/' stay distinct
    EXPECT_NE(MakePackKey("//DATA/SLG/SKILL.DAT"), key); // only one separator is dropped

    char out[DATA_KEY_MAX + 1];
    EXPECT_EQ(MakeUpperKey(out, "/mes/sys\xE6x.dat"), 13u);
    EXPECT_STREQ(out, "MES/SYS\xE6X.DAT"); // only a..z change

    const std::string longName(400, 'a');
    EXPECT_EQ(MakeUpperKey(out, longName.c_str()), DATA_KEY_MAX);
    EXPECT_EQ(MakePackKey(longName.c_str()), CalcNameHash(std::string(DATA_KEY_MAX, 'A').c_str()));
}

} // namespace
