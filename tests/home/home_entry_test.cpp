// The mission title the request page leaves for the battle, and the text
// wrap of the briefing and training pages.
#include "engine/ui/text_wrap.h"
#include "model/home_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ov::ui;

namespace {

using ov::model::GetMissionTitle;
using ov::model::SetMissionTitle;

TEST(MissionTitle, CutAtTheFirstCharacterBoundaryFromByte40)
{
    const std::string kanji = "\x93\xfa"; // one two-byte character
    struct
    {
        std::string title;
        size_t want;
    } cases[] = {
        {std::string(40, 'a'), 40},
        {std::string(45, 'a'), 40},
        {std::string(39, 'a') + kanji + "bcd", 41},  // the character across byte 40 stays whole
        {std::string(38, 'a') + kanji + kanji, 40},  // ends on byte 40
        {std::string(38, 'a') + "\xb1\xb2\xb3", 40}, // half-width kana are one byte
        {std::string(39, 'a') + "\x93", 39},         // a lead byte without its second byte goes
        {"", 0},
    };
    for (const auto& c : cases) {
        SetMissionTitle(c.title.c_str());
        EXPECT_EQ(std::strlen(GetMissionTitle()), c.want) << c.title;
        EXPECT_EQ(std::string(GetMissionTitle()), c.title.substr(0, c.want));
        EXPECT_EQ(GetMissionTitle()[c.want + 1], 0) << "two zero bytes end it";
    }
    SetMissionTitle(nullptr);
    EXPECT_STREQ(GetMissionTitle(), "");
}

TEST(TextWrap, LinesOfTheBriefing)
{
    const std::string kanji = "\x93\xfa";
    struct
    {
        const char* what;
        std::string text;
        int max;
        std::vector<std::string> lines;
    } cases[] = {
        {"30 characters", std::string(30, 'x'), 23, {std::string(23, 'x'), std::string(7, 'x')}},
        {"two-byte characters count once", kanji + kanji + kanji, 2, {kanji + kanji, kanji}},
        {"spaces stay but do not count", "a b c", 3, {"a b c"}},
        {"backslash n breaks", "ab\\ncd", 23, {"ab", "cd"}},
        {"newline breaks", "ab\ncd\n", 23, {"ab", "cd"}},
        {"a newline after a full line is its break", "abc\ndef", 3, {"abc", "def"}},
        {"a lone backslash stays", "a\\b", 23, {"a\\b"}},
        {"a lead byte at the end", "ab\x93", 23, {"ab\x93"}},
        {"empty", "", 23, {}},
    };
    StringList list{"old"};
    for (const auto& c : cases) {
        WrapTextToLines(&list, c.text.c_str(), c.max);
        EXPECT_EQ(list, c.lines) << c.what;
    }
    WrapTextToLines(&list, nullptr, 23);
    EXPECT_TRUE(list.empty());
    WrapTextToLines(nullptr, "x", 23);
    FreeStringList(nullptr);
}

} // namespace
