// Pack files ("GRPK") and the process-wide pack registry.
//
// A pack is: "GRPK", u32 entry count N, N directory entries of 16 bytes
// {u32 key, u32 unpacked size, u32 data position, u32 packed size}, all
// little-endian. At the data position lie 2 ignored bytes and then the LZ
// stream (lz.h). Keys are CalcNameHash of the upper-cased relative path
// (MakePackKey in data_file.h). Directories of more than 3 entries are sorted
// by key and binary-searched. A pack registered later overrides earlier ones.
//
// Packs written since check values came in end with a check table: N pairs
// {u32 key, u32 check value} (the check value is CalcNameHash of the entry's
// unpacked bytes), then the footer {u32 N, "GRCK"}. Readers of the plain
// format stop at the directory and the entries and never see the table; a
// pack without the footer (the older packs) still reads, its entries checked
// only by their decoded size. With the table, every read compares the check
// value and refuses an entry that differs.
//
// Every directory entry is checked against the pack's size when the pack is
// opened; a pack that fails the checks stays registered with no entries.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::core {

constexpr uint32_t PACK_HEADER_SIZE = 8;
constexpr uint32_t PACK_DIR_ENTRY_SIZE = 16;
constexpr uint32_t PACK_ENTRY_PREFIX = 2; // ignored bytes in front of each stream
constexpr uint32_t PACK_LINEAR_MAX = 3;   // directories up to this size may be unsorted
constexpr uint32_t PACK_MAX_UNPACKED = 0x7FFFFFFFu;
constexpr uint32_t PACK_CHECK_PAIR_SIZE = 8; // key, check value
constexpr uint32_t PACK_CHECK_FOOTER_SIZE = 8; // count, "GRCK"

struct PackDirEntry
{
    uint32_t key = 0;
    uint32_t unpackedSize = 0;
    uint32_t dataPos = 0;
    uint32_t packedSize = 0;
    uint32_t check = 0;      // check value of the unpacked bytes, when hasCheck
    bool hasCheck = false;   // false in packs written without check values
};

class PackFile
{
public:
    PackFile() = default;
    ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // Opens the pack at a data path (under the data root) and reads its
    // directory. Returns the entry count, or -1 (one log line says why).
    int32_t Open(const char* path);
    // Opens a pack given by a host file-system path (tools and tests).
    int32_t OpenHostFile(const char* hostPath);

    // Unpacked size of the entry with `key`, or -1.
    int32_t GetSize(uint32_t key) const;
    // Reads `length` bytes (0 = to the end) from `offset` of the entry.
    // Returns the byte count, or -1 when the key is absent, the range lies
    // outside the entry, or the entry's data is corrupt.
    int32_t Read(uint32_t key, void* buffer, uint64_t offset, uint64_t length) const;

    // Directory lookup; null when absent.
    const PackDirEntry* Find(uint32_t key) const;

    // An entry whose data turned out unreadable or corrupt on a read is marked
    // damaged; the registry then passes over it (to older packs and the loose
    // files), so that later sizes and reads agree with what is really there.
    bool IsDamaged(const PackDirEntry* entry) const;
    // Why the last Open failed ("" after a good one).
    const std::string& GetOpenError() const { return m_openError; }

    const std::vector<PackDirEntry>& Entries() const { return m_entries; }
    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    const std::string& GetPath() const { return m_path; }
    // Whether the pack carries check values (packs written before them do not).
    bool HasCheckValues() const { return m_hasChecks; }

private:
    void Close();
    int32_t OpenFd(int fd, const char* label);

    void MarkDamaged(const PackDirEntry* entry) const;
    // Decodes the whole entry into `out` (its unpacked size) and verifies it.
    bool DecodeEntry(const PackDirEntry& e, uint8_t* out) const;

    std::string m_path;
    std::string m_openError;
    int m_fd = -1;
    bool m_hasChecks = false;
    std::vector<PackDirEntry> m_entries;
    std::unique_ptr<std::atomic<bool>[]> m_damaged; // one per entry
};

class PackRegistry
{
public:
    // Registers and opens a pack (a data path such as "PK/P000.DAT"). The pack
    // stays registered even when it fails to open; it then has no entries.
    void AddPack(const char* path);
    // The same for a host file-system path (tools and tests).
    void AddHostPack(const char* hostPath);

    // Asks the packs from the last registered to the first, passing over
    // entries marked damaged. When the entry that answers turns out damaged on
    // this read, Read returns -1 and names its pack in *damagedIn.
    int32_t GetSize(uint32_t key) const;
    int32_t Read(uint32_t key, void* buffer, uint64_t offset, uint64_t length,
                 const PackFile** damagedIn = nullptr) const;

    int32_t GetCount() const { return static_cast<int32_t>(m_packs.size()); }
    const PackFile* GetPack(int32_t index) const;

    // Forgets every pack. Only for tests and tools: the game registers its
    // packs once before any other thread starts and never removes them.
    void Clear();

private:
    std::vector<PackFile*> m_packs;
};

// The process-wide registry, created empty on first use.
PackRegistry& GetPackRegistry();

// Pack-file writing, shared by the pack tool and the test builders.
struct PackSource
{
    std::string name;          // relative path as the game names it
    std::vector<uint8_t> data; // unpacked bytes
};

// Builds a whole pack image from the given files (keys from MakePackKey,
// directory sorted by key, check table at the end). Fails (returns false, sets `error`) on duplicate
// keys or files too large for the format.
bool BuildPackImage(const std::vector<PackSource>& files, std::vector<uint8_t>& out, std::string& error);

} // namespace ov::core
