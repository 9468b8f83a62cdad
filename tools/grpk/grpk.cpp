// grpk: writes and inspects the game's pack files.
//
//   grpk create OUT.DAT DIR [--skip NAME]...
//                                    pack every file under DIR, keyed by its
//                                    relative path ('/' separated), leaving out
//                                    the named top-level folders and files
//                                    (NAME: a relative path, any case);
//                                    an unchanged pack is not rewritten;
//                                    every entry gets its check value
//   grpk list PACK                   key, unpacked size, packed size per entry
//                                    (each entry unpacked and checked)
//   grpk extract PACK RELPATH OUT    unpack one entry into OUT
//   grpk hash RELPATH                the pack key of a relative path
//   grpk hash --raw TEXT             CalcNameHash of the bytes as given
//
// Any failure ends with one line on stderr and exit code 1.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/core/pack.h"
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::core;

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "grpk: %s\n", why.c_str());
    return 1;
}

constexpr char kToolUsage[] = "usage: grpk create OUT.DAT DIR [--skip NAME]... | list PACK | extract PACK RELPATH OUTFILE | hash [--raw] RELPATH\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

bool ReadWhole(const fs::path& path, std::vector<uint8_t>& out)
{
    return ToolReadWhole(path.string(), out, ToolEmpty::Accept).empty();
}

// Writes beside the target and renames, so a failed run leaves no half file.
// A file that already holds these bytes is left alone, so that what depends
// on it is not rebuilt.
bool WriteWhole(const fs::path& path, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> old;
    std::error_code exists;
    if (fs::is_regular_file(path, exists) && ReadWhole(path, old) && old.size() == size &&
        std::equal(old.begin(), old.end(), data))
        return true;
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        f.flush();
        if (!f) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

bool SameFolderName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

int Create(const fs::path& out, const fs::path& dir, const std::vector<std::string>& skips)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return Fail("not a folder: " + dir.string());
    std::vector<fs::path> paths;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::follow_directory_symlink, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) {
            const std::string top = it->path().lexically_relative(dir).generic_string();
            if (it.depth() == 0 && std::any_of(skips.begin(), skips.end(),
                                               [&](const std::string& s) { return SameFolderName(s, top); }))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec))
            return Fail("not a regular file: " + it->path().string());
        const std::string name = it->path().lexically_relative(dir).generic_string();
        if (std::any_of(skips.begin(), skips.end(), [&](const std::string& s) { return SameFolderName(s, name); }))
            continue; // a file left out by its path
        paths.push_back(it->path());
    }
    if (ec)
        return Fail("cannot walk " + dir.string() + ": " + ec.message());
    std::sort(paths.begin(), paths.end());

    std::vector<PackSource> files;
    files.reserve(paths.size());
    for (const fs::path& p : paths) {
        PackSource src;
        src.name = p.lexically_relative(dir).generic_string();
        if (src.name.size() > DATA_KEY_MAX)
            return Fail("name longer than " + std::to_string(DATA_KEY_MAX) + " characters: " + src.name);
        if (!ReadWhole(p, src.data))
            return Fail("cannot read " + p.string());
        files.push_back(std::move(src));
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!BuildPackImage(files, image, error))
        return Fail(error);
    if (!WriteWhole(out, image.data(), image.size()))
        return Fail("cannot write " + out.string());
    return 0;
}

bool OpenPack(PackFile& pack, const char* path)
{
    // The reader prints the reason in one line of its own.
    return pack.OpenHostFile(path) >= 0;
}

int List(const char* path)
{
    PackFile pack;
    if (!OpenPack(pack, path))
        return 1;
    std::vector<uint8_t> scratch;
    for (const PackDirEntry& e : pack.Entries()) {
        scratch.resize(e.unpackedSize);
        // Unpack each entry once so that a corrupt stream is named here too.
        if (pack.Read(e.key, scratch.data(), 0, 0) < 0)
            return 1;
        std::printf("%08X %u %u\n", e.key, e.unpackedSize, e.packedSize);
    }
    return 0;
}

int Extract(const char* path, const char* rel, const fs::path& out)
{
    PackFile pack;
    if (!OpenPack(pack, path))
        return 1;
    const uint32_t key = MakePackKey(rel);
    const int32_t size = pack.GetSize(key);
    if (size < 0) {
        char why[64];
        std::snprintf(why, sizeof(why), "no entry with key %08X: ", key);
        return Fail(why + std::string(rel));
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (pack.Read(key, data.data(), 0, 0) != size)
        return 1;
    if (!WriteWhole(out, data.data(), data.size()))
        return Fail("cannot write " + out.string());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2)
        return Usage();
    const std::string cmd = argv[1];
    if (cmd == "create" && argc >= 4 && argc % 2 == 0) {
        std::vector<std::string> skips;
        for (int i = 4; i < argc; i += 2) {
            if (std::string(argv[i]) != "--skip")
                return Usage();
            skips.push_back(argv[i + 1]);
        }
        return Create(argv[2], argv[3], skips);
    }
    if (cmd == "list" && argc == 3)
        return List(argv[2]);
    if (cmd == "extract" && argc == 5)
        return Extract(argv[2], argv[3], argv[4]);
    if (cmd == "hash" && argc == 3) {
        std::printf("%08X\n", MakePackKey(argv[2]));
        return 0;
    }
    if (cmd == "hash" && argc == 4 && std::string(argv[2]) == "--raw") {
        std::printf("%08X\n", CalcNameHash(argv[3]));
        return 0;
    }
    return Usage();
}
