// The footer buttons' labels stay readable: every label of the built footer
// layouts (and of the options window's tabs, drawn the same way) has at least
// 4.5:1 contrast (the usual accessibility level for
// normal text) against each pixel of the button picture it sits on.
#include "engine/core/qva.h"
#include "engine/ui/ui_layout_format.h"
#include "host/base/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::core;
using namespace ov::host;

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(OSTREVAN_BINARY_DIR) / "windowsroot";

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(double r, double g, double b)
{
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The lowest contrast of the colour against the picture's pixels under the
// label: right of its x, inside the picture's one-pixel rim, each pixel laid
// over the black screen by its alpha.
double LowestContrast(const HostImage& image, int fromX, double textLum)
{
    double lowest = 21.0;
    for (int y = 2; y < image.height - 2; ++y)
        for (int x = std::max(2, fromX); x < image.width - 2; ++x) {
            const uint8_t* p = &image.bgra[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            const double a = p[3] / 255.0;
            const double lum = Luminance(p[2] / 255.0 * a, p[1] / 255.0 * a, p[0] / 255.0 * a);
            lowest = std::min(lowest, Contrast(textLum, lum));
        }
    return lowest;
}

TEST(FooterContrast, EveryLabelReadsAgainstItsButton)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(kRoot / "UI")) {
        const std::string name = entry.path().filename().string();
        if ((name.find("CMN_FOOT") == std::string::npos && name != "014_OPT_WIN.MNU") ||
            entry.path().extension() != ".MNU")
            continue;
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadAll(entry.path());
        std::vector<UILayoutRecord> records;
        std::string err;
        ASSERT_TRUE(DecodeUILayout(bytes.data(), bytes.size(), &records, &err)) << err;
        for (const UILayoutRecord& text : records) {
            if (text.kind != UI_LAYOUT_TEXT || !text.hasParent)
                continue;
            for (const UILayoutRecord& pict : records) {
                if (pict.kind != UI_LAYOUT_PICT || !pict.hasParent || pict.parentName != text.parentName)
                    continue;
                SCOPED_TRACE(text.name + " on " + pict.path);
                const std::vector<uint8_t> file = ReadAll(kRoot / pict.path.substr(1));
                ASSERT_FALSE(file.empty());
                const QvaImage at = FindQvaImage(file.data(), file.size());
                HostImage image;
                ASSERT_TRUE(HostImageDecode(file.data() + at.offset, file.size() - at.offset, &image));
                const double lowest = LowestContrast(
                    image, int(text.posX - pict.posX), Luminance(text.textRed, text.textGreen, text.textBlue));
                EXPECT_GE(lowest, 4.5);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "no footer label lies on a button picture";
}

} // namespace
