// Stored outputs of the rules' command-line tools: compares a tool's output
// with tests/rules/goldens/<file>, or writes it anew when
// OSTREVAN_UPDATE_GOLDENS is set.
#pragma once

#include "model/map_fixtures.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ov::rules::test {

// Path of a demo map in the built data root.
inline std::string DemoMapPath(const char* name)
{
    return ov::model::test::DemoDataRoot() + "/Map/" + name;
}

// Runs one of the built tools with its arguments; its standard output.
inline std::string RunRulesTool(const std::string& tool, const std::string& args, int& status)
{
    return ov::test::RunBuiltTool(tool + " " + args, status, false);
}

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
