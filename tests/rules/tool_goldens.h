// Stored outputs of the rules' command-line tools: compares a tool's output
// with tests/rules/goldens/<file>, or writes it anew when
// OSTREVAN_UPDATE_GOLDENS is set.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ov::rules::test {

inline void ExpectToolGolden(const std::string& file, const std::string& out)
{
    std::string path = std::string(OSTREVAN_SOURCE_DIR) + "/tests/rules/goldens/" + file;
    if (std::getenv("OSTREVAN_UPDATE_GOLDENS")) {
        std::ofstream(path, std::ios::binary) << out;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(out, expected.str()) << file;
}

} // namespace ov::rules::test
