// The demo's SVG art sources (data/art/) and the pictures built from them:
// every source draws at the size its picture file needs, is not empty, and
// draws the same bytes twice; the unit class pictures differ in outline.
#include "host/base/image_codec.h"
#include "svg_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace ov::host;

namespace {

namespace fs = std::filesystem;

const fs::path kArt = fs::path(OSTREVAN_SOURCE_DIR) / "data/art";

// The size each source must draw at, by its path under data/art/ or its folder.
struct ExpectedSize
{
    // Compared with the start of the path, so a folder, a whole file name or the common start of
    // several names can be given.
    const char* prefix;
    int w, h;
};
// Where several rows fit, the longest prefix wins whatever the order: objects/owner_flag.svg also
// matches objects/ (64 x 72) but must draw at 72 x 96.
constexpr ExpectedSize kSizes[] = {
    {"units/", 128, 96},
    {"marks/plate.svg", 128, 96},
    {"marks/plate_air.svg", 128, 96},
    {"marks/shadow.svg", 80, 60},
    {"marks/digits.svg", 160, 32},
    {"story/hq_dawn.svg", 1920, 1080},
    {"story/briefing.svg", 1920, 1080},
    {"story/adjutant_base.svg", 400, 900},
    {"story/adjutant_face", 160, 160},
    {"ui/arrow_left.svg", 40, 40},
    {"ui/arrow_right.svg", 40, 40},
    {"ui/foot_button.svg", 256, 24},
    {"ui/panel.svg", 256, 128},
    {"ui/title.svg", 1920, 1080},
    {"terrain/", 32, 25},
    {"objects/", 64, 72},
    {"objects/owner_flag.svg", 72, 96},
};

std::vector<fs::path> Sources(const fs::path& dir)
{
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".svg")
            found.push_back(e.path());
    // The directory iterator gives no fixed order; sorting makes the failure output the same from
    // run to run.
    std::sort(found.begin(), found.end());
    return found;
}

SvgPicture Render(const fs::path& path)
{
    SvgPicture pic;
    std::string error;
    // A failure is recorded but does not stop the test, so callers still get the picture as the
    // renderer left it.
    EXPECT_TRUE(RenderSvgFile(path.string(), pic, error)) << error;
    return pic;
}

bool AnyPixelDiffersFromCorner(const std::vector<uint8_t>& rgba)
{
    // Starts at the second pixel and compares it and those after it with the first, all four bytes
    // at once. An empty or one-pixel picture gives false. The channel order does not matter, so
    // the BGRA images of the unit list can use it too.
    for (size_t i = 4; i + 4 <= rgba.size(); i += 4)
        if (!std::equal(rgba.begin() + long(i), rgba.begin() + long(i) + 4, rgba.begin()))
            return true;
    return false;
}

TEST(ArtSources, EverySourceDrawsAtItsPictureSizeNotEmptyAndTheSameTwice)
{
    const std::vector<fs::path> sources = Sources(kArt);
    ASSERT_FALSE(sources.empty());
    for (const fs::path& path : sources) {
        const std::string rel = fs::relative(path, kArt).generic_string();
        SCOPED_TRACE(rel);
        const ExpectedSize* size = nullptr;
        for (const ExpectedSize& s : kSizes)
            if (rel.rfind(s.prefix, 0) == 0 && (!size || std::string(s.prefix).size() > std::string(size->prefix).size()))
                size = &s;
        // A new source in a folder without a row of its own stops here until kSizes gets a size
        // for it.
        ASSERT_NE(size, nullptr) << "no picture size is known for this source";
        // Drawn twice from the file so that leftover state or uninitialised pixels show up as a
        // difference; the PNG encoder is held to the same rule below.
        const SvgPicture first = Render(path), second = Render(path);
        EXPECT_EQ(first.w, size->w);
        EXPECT_EQ(first.h, size->h);
        EXPECT_TRUE(AnyPixelDiffersFromCorner(first.rgba)) << "the picture is one colour";
        EXPECT_EQ(first.rgba, second.rgba);
        EXPECT_EQ(HostEncodePngRgba(first.w, first.h, first.rgba.data()),
                  HostEncodePngRgba(second.w, second.h, second.rgba.data()));
    }
}

TEST(ArtSources, ABrokenSourceIsRefusedWithItsName)
{
    const fs::path dir = fs::temp_directory_path() / "ostrevan_art_broken";
    fs::create_directories(dir);
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"cut.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect"},
        {"unsized.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>"},
        {"missing.svg", nullptr},
    };
    for (const auto& c : cases) {
        const fs::path path = dir / c.name;
        // Removes what an earlier run may have left; the missing.svg case needs the file to be
        // absent.
        fs::remove(path);
        if (c.text)
            std::ofstream(path) << c.text;
        SvgPicture pic;
        std::string error;
        EXPECT_FALSE(RenderSvgFile(path.string(), pic, error)) << c.name;
        // The message must name the file, so that a failed build of many pictures points to the
        // source at fault.
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

// Two outlines differ in at least a tenth of the pixels either covers.
TEST(ArtSources, NoTwoUnitClassesShareAnOutline)
{
    std::map<std::string, std::vector<bool>> masks;
    for (const fs::path& path : Sources(kArt / "units")) {
        const SvgPicture pic = Render(path);
        std::vector<bool> mask(size_t(pic.w) * size_t(pic.h));
        // Byte 3 of each pixel is its alpha; half opaque or more counts as covered, so faint edges
        // do not add to the outline.
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = pic.rgba[i * 4 + 3] >= 128;
        masks[path.stem().string()] = mask;
    }
    ASSERT_GE(masks.size(), 2u);
    for (auto a = masks.begin(); a != masks.end(); ++a)
        for (auto b = std::next(a); b != masks.end(); ++b) {
            // "either" counts pixels covered by at least one of the two pictures, "one" those
            // covered by exactly one. With 3000 pixels covered, at least 300 must differ;
            // multiplying by 10 avoids a rounded division. The loop uses the size of a for both
            // masks, which relies on unit pictures sharing one size.
            size_t either = 0, one = 0;
            for (size_t i = 0; i < a->second.size(); ++i) {
                either += a->second[i] || b->second[i];
                one += a->second[i] != b->second[i];
            }
            EXPECT_GE(one * 10, either) << a->first << " and " << b->first << " differ in " << one << " of "
                                        << either << " pixels";
        }
}

// The unit image list the map reads: the shadow, then for pictures 1-53 a unit
// picture and its plate in the map's cell size, each with something drawn.
TEST(ArtSources, TheBuiltUnitListHoldsEveryPictureAtItsSize)
{
    const fs::path file = fs::path(OSTREVAN_BINARY_DIR) / "windowsroot/IMAGE/UNIT.BIN";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads a little-endian 32-bit number. Past the end of the file it gives 0, so a cut file
    // fails a check instead of being read out of bounds.
    auto word = [&](size_t at) {
        return at + 4 <= bytes.size() ? uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                                            uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24
                                      : 0u;
    };
    // The file starts with a table of offsets, and the first offset is also the table's length in
    // bytes. The expected count is 3 + 106 + 1 = 110, which needs a first word of 448. An empty
    // file gives 0 here, and the subtraction wraps to a huge number that the next check refuses.
    const size_t count = word(0) / 4 - 2;
    ASSERT_EQ(count, 3u + 53u * 2u + 1u);
    for (size_t i = 0; i + 1 < count; ++i) {
        if (i == 1 || i == 2)
            continue; // the two empty entries
        SCOPED_TRACE(i);
        // An entry ends where the next one begins. Both bounds are checked before decoding because
        // the decoder gets a bare pointer and the length between them.
        const uint32_t from = word(i * 4), to = word(i * 4 + 4);
        ASSERT_LT(from, to);
        ASSERT_LE(to, bytes.size());
        HostImage image;
        ASSERT_TRUE(HostImageDecode(bytes.data() + from, to - from, &image));
        EXPECT_EQ(image.width, i == 0 ? 80 : 128);
        EXPECT_EQ(image.height, i == 0 ? 60 : 96);
        EXPECT_TRUE(AnyPixelDiffersFromCorner(image.bgra));
    }
}

} // namespace
