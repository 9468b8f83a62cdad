/*
 * Runs a program from the build's bin folder through the shell and collects its standard output;
 * error output is discarded and the exit status is not reported, so a shell that cannot start
 * looks the same as a tool that printed nothing.
 */
#include "tool_run.h"

#include <cstdio>

namespace ovtest {

std::string RunTool(const std::string& tool, const std::string& args)
{
    const std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/bin/" + tool + " " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    // Appends by length, so zero bytes in the output are kept.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

} // namespace ovtest
