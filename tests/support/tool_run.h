// Runs a program of the build's bin folder through the shell and returns
// what it printed on standard output (and standard error unless told not to).
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace ov::test {

// Built with the thread checker (clang names it by feature, gcc by macro).
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadChecked = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadChecked = true;
#else
inline constexpr bool kThreadChecked = false;
#endif
#else
inline constexpr bool kThreadChecked = false;
#endif

inline std::string RunBuiltTool(const std::string& commandLine, int& status, bool withErrors = true)
{
    std::string cmd =
        std::string(OSTREVAN_BINARY_DIR) + "/bin/" + commandLine + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    status = p ? WEXITSTATUS(pclose(p)) : -1;
    return out;
}

// The first expected line a transcript does not hold in that order (other
// lines may come between them), or "" when it holds them all.
inline std::string FirstLineMissingInOrder(const std::string& transcript, const std::vector<std::string>& expected)
{
    std::istringstream in(transcript);
    std::string line;
    size_t next = 0;
    while (next < expected.size() && std::getline(in, line))
        if (line == expected[next])
            ++next;
    return next < expected.size() ? expected[next] : std::string();
}

} // namespace ov::test
