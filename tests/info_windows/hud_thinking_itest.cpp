// The thinking indicator through the real tactical screen: an all-computer
// game of the tool tacrun, whose computer player thinks by default. Each computer
// step opens the indicator (1135), reports its progress (1137) and ends
// with 1136 (the step's end and the thinking's close each send one), whose
// event is signalled exactly once; nothing is left open.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunTool(const std::string& args, int* status)
{
    const std::string command = std::string(OSTREVAN_BINARY_DIR) + "/bin/tacrun " + args + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    *status = pclose(p);
    return lines;
}

TEST(ThinkingIndicatorRun, EachComputerStepOpensReportsAndEndsOnce)
{
    int status = -1;
    const std::vector<std::string> lines = RunTool("MAP20 --seed 7 --timeout 100", &status);
    EXPECT_EQ(status, 0);
    std::map<std::string, int> count;
    int endedSignalledOnce = 0, endedOther = 0, unanswered = 0;
    for (const std::string& l : lines) {
        for (const char* m : {"message 1135 ", "message 1136 ", "message 1137 "})
            if (l.rfind(m, 0) == 0)
                ++count[m];
        if (l.rfind("message 1136 a E ", 0) == 0)
            ++(l.find(" signals 1") != std::string::npos ? endedSignalledOnce : endedOther);
        if (l.rfind("unanswered", 0) == 0 || l.rfind("unsignalled", 0) == 0)
            ++unanswered;
    }
    EXPECT_GE(count["message 1135 "], 1);
    EXPECT_GE(count["message 1137 "], count["message 1135 "]) << "some progress in each step";
    EXPECT_GE(endedSignalledOnce, count["message 1135 "]) << "each step ends, its event signalled";
    EXPECT_EQ(endedOther, 0) << "an end whose event was signalled other than once";
    EXPECT_EQ(unanswered, 0);
}

} // namespace
