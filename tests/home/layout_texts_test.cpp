// The texts the home base's layouts and the options' window tab show as
// they stand: none of them may be an unfinished label such as "値6" or
// "ウィンドウ設定１" (a word followed by a bare number).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layouts of the home base (100-199) and the options' window tab.
std::vector<fs::path> CheckedLayouts()
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(OSTREVAN_SOURCE_DIR) / "data" / "ui")) {
        const std::string name = e.path().filename().string();
        if (name.size() > 3 && (name[0] == '1' || name.rfind("010_", 0) == 0) && e.path().extension() == ".layout")
            files.push_back(e.path());
    }
    return files;
}

TEST(HomeLayoutTexts, NoShownTextIsAPlaceholderLabel)
{
    // "値" or "設定" directly followed by a digit, half or full width.
    const std::regex placeholder("(値|設定)([0-9]|１|２|３|４|５|６|７|８|９|０)");
    const std::vector<fs::path> files = CheckedLayouts();
    ASSERT_GT(files.size(), 10u);
    for (const fs::path& f : files) {
        std::ifstream in(f);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const size_t at = line.find("text \"");
            if (at != std::string::npos) {
                EXPECT_FALSE(std::regex_search(line.substr(at), placeholder)) << f.filename() << ":" << n << " " << line;
            }
        }
    }
}

TEST(HomeLayoutTexts, TheCheckFindsAPlaceholder)
{
    const std::regex placeholder("(値|設定)([0-9]|１|２|３|４|５|６|７|８|９|０)");
    EXPECT_TRUE(std::regex_search(std::string("text \"値6\""), placeholder));
    EXPECT_TRUE(std::regex_search(std::string("text \"ウィンドウ設定７\""), placeholder));
    EXPECT_FALSE(std::regex_search(std::string("text \"防御\""), placeholder));
}

} // namespace
