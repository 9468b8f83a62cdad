// Every character the demo's texts use draws: each non-ASCII character of the
// UTF-8 texts under data/ has a cell in the built text fonts' grid (the one
// the text drawer reads, engine/ui/bitmap_font) that holds some ink.
#include "engine/core/qva.h"
#include "engine/ui/bitmap_font.h"
#include "host/base/image_codec.h"
#include "host/base/text_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace ov::core;
using namespace ov::host;

namespace font_coverage {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(OSTREVAN_BINARY_DIR) / "windowsroot";
const fs::path kData = fs::path(OSTREVAN_SOURCE_DIR) / "data";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each non-ASCII character (UTF-8) of the text files under data/ (the
// pictures' sources left out) with one file that uses it.
std::map<std::string, std::string> UsedCharacters()
{
    std::map<std::string, std::string> used;
    for (const auto& entry : fs::recursive_directory_iterator(kData)) {
        const fs::path rel = fs::relative(entry.path(), kData);
        if (!entry.is_regular_file() || *rel.begin() == "art")
            continue;
        const std::string text = ReadAll(entry.path());
        std::string check;
        if (!ov::ConvertText(ov::TextCode::Utf32Le, ov::TextCode::Utf8, text, check))
            continue;
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<uint8_t>(text[i]);
            const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // The ideographic space is blank by nature.
            if (lead >= 0x80 && text.compare(i, n, "\u3000") != 0)
                used.emplace(text.substr(i, n), rel.string());
            i += n;
        }
    }
    return used;
}

struct Sheet
{
    HostImage image;
    int cellW = 0, cellH = 0;
};

bool LoadSheet(const char* name, int cellW, int cellH, Sheet* sheet)
{
    const std::string bytes = ReadAll(kRoot / "UI/FONT" / name);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const QvaImage at = FindQvaImage(data, bytes.size());
    sheet->cellW = cellW;
    sheet->cellH = cellH;
    return !bytes.empty() && HostImageDecode(data + at.offset, bytes.size() - at.offset, &sheet->image);
}

// Whether the cell (column, row) lies on the sheet and has a visible pixel.
bool CellHasInk(const Sheet& s, int column, int row)
{
    const int x0 = column * s.cellW, y0 = row * s.cellH;
    if (column < 0 || row < 0 || x0 + s.cellW > s.image.width || y0 + s.cellH > s.image.height)
        return false;
    for (int y = y0; y < y0 + s.cellH; ++y)
        for (int x = x0; x < x0 + s.cellW; ++x)
            if (s.image.bgra[(size_t(y) * size_t(s.image.width) + size_t(x)) * 4 + 3] > 64)
                return true;
    return false;
}

TEST(FontCoverage, EveryCharacterOfTheDemoTextsHasAGlyphInBothTextFonts)
{
    const std::map<std::string, std::string> used = UsedCharacters();
    ASSERT_GT(used.size(), 100u) << "the demo texts were not found under " << kData;
    const struct
    {
        const char* file;
        int w, h;
    } fonts[] = {{"FONT.QVA", 20, 24}, {"FONT_BIG.QVA", 28, 32}};
    for (const auto& font : fonts) {
        Sheet sheet;
        ASSERT_TRUE(LoadSheet(font.file, font.w, font.h, &sheet)) << font.file;
        std::string missing;
        for (const auto& [utf8, file] : used) {
            std::string sjis;
            bool drawn = false;
            if (ov::Utf8ToCp932(utf8, sjis)) {
                std::vector<uint8_t> text(sjis.begin(), sjis.end());
                text.push_back(0);
                text.push_back(0);
                const ov::ui::GlyphCell g = ov::ui::GetGlyphCell(text.data());
                drawn = g.found && CellHasInk(sheet, g.column, g.row);
            }
            if (!drawn)
                missing += " " + utf8 + " (" + file + ")";
        }
        EXPECT_TRUE(missing.empty()) << font.file << " has no glyph for:" << missing;
    }
}

} // namespace
} // namespace font_coverage
