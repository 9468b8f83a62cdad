// What every command-line tool shares in reading its arguments: "--help" (or
// "-h") anywhere prints the usage on stdout and ends with 0; a wrong call
// prints the usage on stderr and ends with 2.
#pragma once

#include <cstdio>
#include <cstring>

inline bool ToolAsksHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// The usage text ends with its own line break.
inline int ToolShowHelp(const char* usage)
{
    std::fputs(usage, stdout);
    return 0;
}

inline int ToolUsageError(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}
