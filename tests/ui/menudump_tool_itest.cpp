// The menudump tool: one line per node of a menu document, in walk order.
#include "support/pack_builder.h"

#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs the built menudump tool on small menu documents in a temporary data root and compares the
// whole text it returns, so a change in node order, copying or number format shows as one string
// difference. The exit status is dropped here, so a test sees a failed run only through the text.
std::string MenuDump(const std::string& args)
{
    int status = 0;
    return ov::test::RunBuiltTool("menudump " + args, status, false);
}

TEST(MenuDumpTool, PrintsEveryNode)
{
    ovtest::TempDataRoot root;
    // Buttons come in index order, whatever the order of the lines.
    root.Write("menu.txt", ":Group#0/pos 10, 20, 0\n:Group#0/Window#0/pos 5, 5, 0\n"
                           ":Group#0/Window#0/Btn#1/pos 0, 0, 0\n:Group#0/Window#0/Btn#0/pos 0, 40, 0\n"
                           ":Group#0/Window#0/Btn#0/id 7\n:Group#0/Copy#0 0, 100, 0, 0\n");
    // The copy line yields Win 1: x is 5 + 100 = 105, y stays 5, and each button id is one above
    // its source, 7 to 8 and 0 to 1. Button positions stay as they were.
    EXPECT_EQ(MenuDump(root.Path() + "menu.txt"), "Base 0 kind 0 id -1 pos 10 20 0\n"
                                                  "Base 0/Win 0 kind 2 id -1 pos 5 5 1\n"
                                                  "Base 0/Win 0/Btn 0 kind 3 id 7 pos 0 40 1\n"
                                                  "Base 0/Win 0/Btn 1 kind 3 id 0 pos 0 0 1\n"
                                                  "Base 0/Win 1 kind 2 id -1 pos 105 5 1\n"
                                                  "Base 0/Win 1/Btn 0 kind 3 id 8 pos 0 40 1\n"
                                                  "Base 0/Win 1/Btn 1 kind 3 id 1 pos 0 0 1\n");
    EXPECT_EQ(MenuDump(root.Path() + "missing.txt"), "");
}

} // namespace
