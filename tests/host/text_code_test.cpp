// UTF-8 <-> code page 932 conversion and its errors.
#include <gtest/gtest.h>

#include <string>

#include "host/base/text_code.h"

namespace {

TEST(TextCode, RoundTripsBetweenUtf8AndCp932)
{
    struct Case
    {
        const char* utf8;
        std::string sjis;
    };
    const Case cases[] = {
        {"", ""},
        {"A-1", "A-1"},
        {"\xE6\x88\xA6\xE8\xBB\x8A", "\x90\xED\x8E\xD4"}, // two kanji
        {"\xEF\xBD\xB1", "\xB1"},                         // half-width katakana
        {"\xE2\x80\xA6", "\x81\x63"},                     // the ellipsis
        {"x\xE3\x81\x82y", std::string("x\x82\xA0y")},    // hiragana between ASCII
    };
    for (const Case& c : cases) {
        std::string sjis, back, error;
        ASSERT_TRUE(ov::Utf8ToCp932(c.utf8, sjis, &error)) << c.utf8 << ": " << error;
        EXPECT_EQ(sjis, c.sjis) << c.utf8;
        ASSERT_TRUE(ov::Cp932ToUtf8(sjis, back, &error)) << error;
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(TextCode, InvalidBytesFailWithTheirOffset)
{
    std::string out, error;
    // 0x85 0x20: a lead byte followed by a byte that cannot trail it.
    EXPECT_FALSE(ov::Cp932ToUtf8(std::string("ab\x85\x20", 4), out, &error));
    EXPECT_NE(error.find("byte 2"), std::string::npos) << error;
    EXPECT_EQ(out, "ab");
    // Text cut off after a lead byte.
    EXPECT_FALSE(ov::Cp932ToUtf8("a\x90", out, &error));
    EXPECT_NE(error.find("ends inside a character"), std::string::npos) << error;
    // Invalid UTF-8, and a character with no Shift-JIS form.
    EXPECT_FALSE(ov::Utf8ToCp932("\xFF", out, &error));
    EXPECT_FALSE(ov::Utf8ToCp932("\xF0\x9F\x98\x80", out, &error)); // an emoji
    EXPECT_NE(error.find("byte 0"), std::string::npos) << error;
    // Without an error string the answer is still false.
    EXPECT_FALSE(ov::Utf8ToCp932("\xFF", out));
}

TEST(TextCode, LossyConversionDropsWhatDoesNotConvert)
{
    EXPECT_EQ(ov::ConvertTextLossy(ov::TextCode::Utf8, ov::TextCode::Cp932, std::string("a\x85\x20z", 4)),
              "a z");
    const std::string u32 = ov::ConvertTextLossy(ov::TextCode::Utf32Le, ov::TextCode::Cp932, "\x90\xED");
    EXPECT_EQ(u32, std::string("\x26\x62\x00\x00", 4)); // U+6226
}

} // namespace
