// How every command-line tool reads a whole input file. A folder, a missing or
// unreadable file and (unless the caller accepts one) an empty file are refused
// with one line on stderr, "TOOL: PATH: reason", and no exception: the streams'
// whole-file reads throw on a folder, which ended the tools with a core dump.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

enum class ToolEmpty { Refuse, Accept };

// Why PATH cannot be read as a whole file, or "" when it can be opened. FD gets
// the open descriptor when it can.
inline std::string ToolOpenInput(const std::string& path, int* fd)
{
    *fd = -1;
    if (path.empty())
        return "no file named";
    const int f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0)
        return std::string("cannot open (") + std::strerror(errno) + ")";
    struct stat st{};
    if (::fstat(f, &st) != 0) {
        const int e = errno;
        ::close(f);
        return std::string("cannot read (") + std::strerror(e) + ")";
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(f);
        return "is a folder, not a file";
    }
    *fd = f;
    return "";
}

// Reads the whole of PATH into OUT (a std::string or a vector of bytes).
// Returns "" or the reason it refuses, printing nothing.
template <class Bytes>
std::string ToolReadWhole(const std::string& path, Bytes& out, ToolEmpty empty = ToolEmpty::Refuse)
{
    out.clear();
    int fd = -1;
    std::string why = ToolOpenInput(path, &fd);
    if (!why.empty())
        return why;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = std::string("cannot read (") + std::strerror(errno) + ")";
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    if (why.empty() && out.empty() && empty == ToolEmpty::Refuse)
        why = "is empty";
    if (!why.empty())
        out.clear();
    return why;
}

// As ToolReadWhole, and prints "TOOL: PATH: reason" on stderr when it refuses.
template <class Bytes>
bool ToolReadFile(const char* tool, const std::string& path, Bytes& out, ToolEmpty empty = ToolEmpty::Refuse)
{
    const std::string why = ToolReadWhole(path, out, empty);
    if (why.empty())
        return true;
    std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), why.c_str());
    return false;
}
