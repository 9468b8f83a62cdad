// Builders for data-file tests (see pack_builder.h).
#include "support/pack_builder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

#include "engine/core/data_file.h"
#include "engine/core/pack.h"
#include "engine/core/preload_cache.h"
#include "host/base/le_bytes.h"

using namespace ov::core;

namespace fs = std::filesystem;

namespace ovtest {

std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

PackBuilder& PackBuilder::Add(std::string name, std::vector<uint8_t> data)
{
    m_files.push_back({std::move(name), std::move(data)});
    return *this;
}

// Gathers the added files as sources in the order of the Add calls. A refused image becomes an
// exception carrying the builder's error text, so a test never goes on with a partial pack.
std::vector<uint8_t> PackBuilder::Build() const
{
    std::vector<PackSource> sources;
    for (const File& f : m_files)
        sources.push_back({f.name, f.data});
    std::vector<uint8_t> out;
    std::string error;
    if (!BuildPackImage(sources, out, error))
        throw std::runtime_error(error);
    return out;
}

// Checking the last of the four bytes covers the whole field: offset 10 in a 12-byte image asks
// for byte 13 and throws std::out_of_range.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at)
{
    static_cast<void>(b.at(at + 3)); // throws when the field is not all there
    return ov::LoadU32(b.data() + at);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // The same check comes before the store, so a bad offset throws and leaves the image
    // unchanged.
    static_cast<void>(b.at(at + 3));
    ov::StoreU32(b.data() + at, v);
}

TempDataRoot::TempDataRoot()
{
    // mkdtemp replaces the six X's in place, so the template must be a writable string; afterwards
    // it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "ostrevan-root-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // The slash is added only now because mkdtemp needs the X's at the very end of its template.
    m_path = pattern + "/";
    SetDataRoot(m_path.c_str());
    GetPackRegistry().Clear();
    GetFilePreloadCache().Clear();
}

TempDataRoot::~TempDataRoot()
{
    GetPackRegistry().Clear();
    GetFilePreloadCache().Clear();
    // The error_code overload reports a failed removal through `ec` instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TempDataRoot::Write(const std::string& rel, const std::vector<uint8_t>& data) const
{
    // `rel` must not start with a slash: joining an absolute path replaces the root, and the file
    // would land outside the test's folder.
    const fs::path p = fs::path(m_path) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Catches a failed open as well, since writing to a stream that never opened leaves it in a
    // failed state.
    if (!f)
        throw std::runtime_error("cannot write " + p.string());
    return p.string();
}

std::vector<uint8_t> ReadHostFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The standard fixes the output of mt19937, so a size and seed give the same bytes on every run.
// Changing the word list or the order of the draws changes the data for each seed.
std::vector<uint8_t> TextLike(size_t size, uint32_t seed)
{
    static const char* const words[] = {
        "troop ",  "side ", "hex ", "supply ", "attack ", "base,", "120,", "0,", "\xE6\x88\xA6\xE8\xBB\x8A,",
        "WEAPON_", "\r\n",  "//",   "air ",    "sea "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 16);
    while (out.size() < size) {
        const char* w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        // A word is cut when the size is reached, yet the digit below may still go one over. For
        // size 5, "troop " stops at "troop", a digit can make it 6 bytes, and the final resize
        // trims it back.
        while (*w && out.size() < size)
            out.push_back(static_cast<uint8_t>(*w++));
        if (rng() % 7 == 0)
            out.push_back(static_cast<uint8_t>('0' + rng() % 10));
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    // Keeps the low byte of each draw, one draw per output byte.
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

} // namespace ovtest
