// A temporary folder for targets whose reader takes files rather than bytes:
// made on first use, removed when the fuzzer exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// The folder's path with a trailing '/', or empty when it cannot be made.
inline const std::string& FuzzTempFolder()
{
    // Never destroyed: the removal at exit runs after static destructors.
    static const std::string* folder = [] {
        char name[] = "/tmp/ostrevan-fuzz-XXXXXX";
        if (!mkdtemp(name))
            return new std::string();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return new std::string(std::string(name) + "/");
    }();
    return *folder;
}
