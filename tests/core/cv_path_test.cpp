/*
 * Pins the exact texts that the path and string classes produce: extensions and path parts,
 * relative names resolved against a base file, refused names, null arguments and cuts at capacity.
 * The two classes differ in places, for example when a text is appended to itself, so a change to
 * one should not be copied blindly to the other.
 */
#include "engine/core/cv_path.h"
#include "engine/core/cv_string.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::core;

namespace {

// The meaning of arg depends on the test: the new extension for SetExtension, the base file for
// ResolveRelative.
struct PathCase
{
    const char* input;
    const char* arg;
    const char* expected;
};

// The first dot of the whole path counts, even one in a folder name, so dir.old/model.txt becomes
// dir.bin. Without a dot the extension is joined on bare, as in abcpng.
TEST(CVPath, SetExtensionCutsAfterFirstDot)
{
    const PathCase cases[] = {
        {"a.b.c", "png", "a.png"},
        {"abc", "png", "abcpng"},
        {"model.lod.txt", "bin", "model.bin"},
        {"dir.old/model.txt", "bin", "dir.bin"},
    };
    for (const auto& c : cases) {
        CVPath p(c.input);
        p.SetExtension(c.arg);
        EXPECT_STREQ(p.GetString(), c.expected) << c.input;
    }
}

TEST(CVPath, PartsOfAPath)
{
    CVPath p("a/b/c.txt");
    // Argument 0 keeps the closing separator, 1 drops it.
    EXPECT_STREQ(p.GetDirectory(0).GetString(), "a/b/");
    EXPECT_STREQ(p.GetDirectory(1).GetString(), "a/b");
    EXPECT_STREQ(CVPath("c.txt").GetDirectory(0).GetString(), "");
    EXPECT_STREQ(CVPath("a\\b\\c.txt").GetFileName().GetString(), "c.txt");
    // The folder is removed before the cut at the first dot, so the dot in dir.old does no harm
    // here. GetExtension below takes the text after the last dot instead.
    EXPECT_STREQ(CVPath("dir.old/model.x.vmx").GetFileTitle().GetString(), "model");
    EXPECT_STREQ(CVPath("a.b.c").GetExtension().GetString(), "c");
    EXPECT_STREQ(CVPath("abc").GetExtension().GetString(), "");
    EXPECT_STREQ(GetPathTitle("x/y/shader.fx"), "shader");
}

TEST(CVPath, ResolveRelative)
{
    // The base's file name is dropped first, then a leading run of n dots climbs n - 1 folders:
    // .../y from a/b/c/x goes from a/b/c up two to a, giving a/y. A refused name yields an empty
    // text.
    const PathCase cases[] = {
        {"../y", "a/b/c/x", "a/b/y"},
        {"./y", "a/b/x", "a/b/y"},
        {".../y", "a/b/c/x", "a/y"},
        {"y", "a/b/x", "a/b/y"},
        {"y", "x", "y"},
        {".\\tex\\t.png", "m\\models\\a.x", "m\\models\\tex\\t.png"},
        // Names that would leave the data root are refused.
        {"..../y", "a/b/c/x", ""},
        {"../y", "x", ""},
        {"./../../y", "a/b/x", ""},
        {"../..", "a/b/c/x", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CVPath(c.input).ResolveRelative(CVPath(c.arg)).GetString(), c.expected)
            << c.input << " from " << c.arg;
    }
}

TEST(CVPath, SelfAssignAppendAndNull)
{
    CVPath p("abc");
    CVPath& same = p;
    p = same;
    // Appending a path to itself changes nothing, whereas a CVString doubles.
    p.Append(p);
    EXPECT_STREQ(p.GetString(), "abc");
    EXPECT_STREQ(p.Concat(nullptr).GetString(), "abc");
    EXPECT_STREQ((p + CVPath("/d")).GetString(), "abc/d");
    EXPECT_EQ(p.Equals("abc"), 1);
    EXPECT_EQ(p.Equals("ABC"), 0);
    EXPECT_EQ(p.NotEquals(nullptr), 1);
    // A null text keeps the old value here, but the constructor turns null into an empty path.
    p.SetString(nullptr);
    EXPECT_STREQ(p.GetString(), "abc");
    EXPECT_STREQ(CVPath(nullptr).GetString(), "");
}

TEST(CVPath, EscapesRoot)
{
    EXPECT_TRUE(CVPathEscapesRoot("../x"));
    EXPECT_TRUE(CVPathEscapesRoot("a/../../x"));
    // Refused although it would end up inside the root again; two dots count only as a whole
    // component, so ..b below passes.
    EXPECT_TRUE(CVPathEscapesRoot("a\\..\\x"));
    EXPECT_TRUE(CVPathEscapesRoot("/etc/passwd"));
    EXPECT_TRUE(CVPathEscapesRoot("C:\\x"));
    EXPECT_FALSE(CVPathEscapesRoot("a/..b/x.txt"));
    EXPECT_FALSE(CVPathEscapesRoot("DATA/SLG/LAND.DAT"));
}

TEST(CVPath, LongTextsAreCutToCapacity)
{
    std::string longText(400, 'x');
    CVPath p(longText.c_str());
    EXPECT_EQ(p.GetLength(), CVPath::CAPACITY - 1);
    p.Append("more");
    EXPECT_EQ(p.GetLength(), CVPath::CAPACITY - 1);
}

TEST(CVString, NullTextsAndComparison)
{
    CVString s(nullptr);
    EXPECT_STREQ(s.GetString(), "");
    // Built from null, the string reads as empty yet equals nullptr; assigning null later is
    // ignored.
    EXPECT_TRUE(s == nullptr);
    s = "a";
    s = static_cast<const char*>(nullptr);
    EXPECT_STREQ(s.GetString(), "a");
    EXPECT_TRUE(s != nullptr);
    CVString b("b");
    CVString ab = s + b;
    EXPECT_STREQ(ab.GetString(), "ab");
    EXPECT_STREQ(s.GetString(), "a");
    EXPECT_STREQ(b.GetString(), "b");
    s += s;
    EXPECT_STREQ(s.GetString(), "aa");
}

TEST(CVString, CutKeepsShiftJisPairsWhole)
{
    // 126 single bytes then a double-byte character: the pair would end at
    // byte 128, so it is dropped whole rather than split.
    std::string text(126, 'a');
    text += "\x82\xA0";
    CVString s(text.c_str());
    EXPECT_EQ(s.GetLength(), 126u);
    // With one byte less in front, the pair ends at byte 127 and is kept.
    std::string fits(125, 'a');
    fits += "\x82\xA0";
    EXPECT_EQ(CVString(fits.c_str()).GetLength(), 127u);
}

} // namespace
