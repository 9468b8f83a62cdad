// Fuzz target: a whole pack file as input. It is opened through the pack
// reader; every directory entry is then read whole and in part. Corrupt
// packs must be refused or read within bounds, never crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/pack.h"
#include "fuzz_temp.h"

using namespace ov::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzTempFolder() + "fuzz.dat";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    PackFile pack;
    if (pack.OpenHostFile(path.c_str()) < 0)
        return 0;
    for (const PackDirEntry& e : pack.Entries()) {
        const int32_t n = pack.GetSize(e.key);
        if (n < 0)
            std::abort(); // every listed key must be found
        std::vector<uint8_t> whole(static_cast<size_t>(n));
        pack.Read(e.key, whole.data(), 0, 0);
        if (n >= 3) {
            std::vector<uint8_t> part(2);
            pack.Read(e.key, part.data(), 1, 2);
        }
        std::vector<uint8_t> none(1);
        if (pack.Read(e.key, none.data(), static_cast<uint64_t>(n) + 1, 0) != -1)
            std::abort(); // past the end is refused
    }
    return 0;
}
