// Pack files and the pack registry (format in pack.h).
//
// The directory is the only part held in memory; entry data is read with
// pread on the pack's descriptor, which several threads may share. Every
// directory entry is checked when the pack opens, so a read never reaches
// outside the file and a decode never allocates more than the stream could
// produce. A pack with check values has each entry's unpacked bytes compared
// with its check value on every read.
#include "engine/core/pack.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "engine/core/data_file.h"
#include "engine/core/data_range.h"
#include "engine/core/lz.h"
#include "engine/core/name_hash.h"
#include "engine/core/path_fold.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

namespace ov::core {

namespace {

// Compared with memcmp as four raw bytes, so the array holds no terminating zero and byte order
// plays no part.
constexpr char PACK_MAGIC[4] = {'G', 'R', 'P', 'K'};
constexpr char CHECK_MAGIC[4] = {'G', 'R', 'C', 'K'};
// Every item of a stream takes at least one input byte per output byte for
// literals, or two bytes (and a flag bit) for at most 65 output bytes.
constexpr uint64_t LZ_MAX_EXPANSION = 33;

} // namespace

PackFile::~PackFile()
{
    Close();
}

// Runs at the start of both open calls and in the destructor, so it must be harmless on a pack
// that was never opened. Setting m_fd to -1 keeps a second call from closing a descriptor number
// the system may have reused.
void PackFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_entries.clear();
    m_damaged.reset();
    m_hasChecks = false;
}

int32_t PackFile::Open(const char* path)
{
    // Dropping the old state first means a failed reopen leaves an empty directory, never the
    // entries of the previous pack.
    Close();
    m_path = path ? path : "";
    std::string host;
    if (!ResolveDiskPath(m_path.c_str(), host)) {
        ov::Log(ov::LogLevel::Error, "pack", "pack %s: not found under the data root (%s)", m_path.c_str(),
                host.c_str());
        return -1;
    }
    // A failed open is passed on as a negative descriptor; OpenFd builds its message from errno,
    // so no call that could change errno may come in between.
    return OpenFd(::open(host.c_str(), O_RDONLY | O_CLOEXEC), m_path.c_str());
}

int32_t PackFile::OpenHostFile(const char* hostPath)
{
    Close();
    m_path = hostPath ? hostPath : "";
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ov::Log(ov::LogLevel::Error, "pack", "pack %s: cannot open: %s", m_path.c_str(),
                std::strerror(errno));
        return -1;
    }
    return OpenFd(fd, m_path.c_str());
}

// Takes ownership of fd: it is closed on every failure, and stored in m_fd only after all checks
// have passed. Everything is parsed into locals first, so a rejected pack ends with no entries.
int32_t PackFile::OpenFd(int fd, const char* label)
{
    if (fd < 0) {
        m_openError = std::string("cannot open: ") + std::strerror(errno);
        ov::Log(ov::LogLevel::Error, "pack", "pack %s: %s", label, m_openError.c_str());
        return -1;
    }
    m_openError.clear();
    // Copies `why` into m_openError, so callers may pass a local buffer. It closes the local fd,
    // which m_fd does not hold yet, and clears m_entries because the check table step below fills
    // it early.
    auto fail = [&](const char* why) {
        m_openError = why;
        ov::Log(ov::LogLevel::Error, "pack", "pack %s: %s", label, why);
        ::close(fd);
        m_entries.clear();
        return -1;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail("not a regular file");
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint8_t header[PACK_HEADER_SIZE];
    if (fileSize < PACK_HEADER_SIZE || !ReadHostRange(fd, header, sizeof(header), 0))
        return fail("too short for a header");
    if (std::memcmp(header, PACK_MAGIC, 4) != 0)
        return fail("no GRPK magic");
    // Held in 64 bits so that the size product below cannot wrap. With 3 entries the directory
    // ends at 8 + 3 * 16 = 56, and a shorter file is refused before any memory is sized from the
    // count.
    const uint64_t count = ov::LoadU32(header + 4);
    if (count > 0x7FFFFFFF || PACK_HEADER_SIZE + count * PACK_DIR_ENTRY_SIZE > fileSize)
        return fail("directory runs past the end of the file");

    std::vector<uint8_t> raw(count * PACK_DIR_ENTRY_SIZE);
    if (!ReadHostRange(fd, raw.data(), raw.size(), PACK_HEADER_SIZE))
        return fail("cannot read the directory");
    std::vector<PackDirEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = raw.data() + i * PACK_DIR_ENTRY_SIZE;
        PackDirEntry& e = entries[i];
        e.key = ov::LoadU32(p);
        e.unpackedSize = ov::LoadU32(p + 4);
        e.dataPos = ov::LoadU32(p + 8);
        e.packedSize = ov::LoadU32(p + 12);
        char why[96];
        // Widened to 64 bits, since a position near 4 GiB plus the prefix and packed size would
        // wrap in 32 bits and pass the test.
        if (uint64_t{e.dataPos} + PACK_ENTRY_PREFIX + e.packedSize > fileSize) {
            std::snprintf(why, sizeof(why), "entry %zu (key %08X) lies past the end of the file", i, e.key);
            return fail(why);
        }
        // Bounds what a read will later allocate: 10 packed bytes may claim at most 330 unpacked
        // ones. The PACK_MAX_UNPACKED limit also lets sizes be returned as int32_t without turning
        // negative.
        if (e.unpackedSize > PACK_MAX_UNPACKED ||
            uint64_t{e.unpackedSize} > e.packedSize * LZ_MAX_EXPANSION) {
            std::snprintf(why, sizeof(why), "entry %zu (key %08X) has an impossible size", i, e.key);
            return fail(why);
        }
        // The comparison is strict, so a directory large enough for binary search also has no
        // duplicate keys. Up to PACK_LINEAR_MAX entries any order passes, because Find scans
        // those.
        if (count > PACK_LINEAR_MAX && i > 0 && entries[i - 1].key >= e.key) {
            std::snprintf(why, sizeof(why), "directory not sorted by key at entry %zu", i);
            return fail(why);
        }
    }
    // The check table, when the pack ends with its footer. An older pack ends
    // with a stream's end token (FF FF), never with the footer's magic.
    const uint64_t dirEnd = PACK_HEADER_SIZE + count * PACK_DIR_ENTRY_SIZE;
    uint8_t footer[PACK_CHECK_FOOTER_SIZE];
    bool hasChecks = false;
    // The size test comes first so that the footer cannot overlap the directory.
    if (fileSize >= dirEnd + PACK_CHECK_FOOTER_SIZE &&
        ReadHostRange(fd, footer, sizeof(footer), fileSize - PACK_CHECK_FOOTER_SIZE) &&
        std::memcmp(footer + 4, CHECK_MAGIC, 4) == 0) {
        // This test also keeps the subtraction for the table's position from going below zero.
        // With 2 entries in a 200-byte file the table starts at 200 - 8 - 16 = 176.
        if (ov::LoadU32(footer) != count ||
            dirEnd + count * PACK_CHECK_PAIR_SIZE + PACK_CHECK_FOOTER_SIZE > fileSize)
            return fail("check table does not match the directory");
        std::vector<uint8_t> table(count * PACK_CHECK_PAIR_SIZE);
        const uint64_t at = fileSize - PACK_CHECK_FOOTER_SIZE - table.size();
        if (!ReadHostRange(fd, table.data(), table.size(), at))
            return fail("cannot read the check table");
        m_entries = std::move(entries); // Find looks here
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = table.data() + i * PACK_CHECK_PAIR_SIZE;
            PackDirEntry* e = const_cast<PackDirEntry*>(Find(ov::LoadU32(p)));
            // There are exactly as many pairs as entries, so refusing unknown and repeated keys
            // means every entry has received its check value when the loop ends.
            if (!e || e->hasCheck)
                return fail("check table does not match the directory");
            e->check = ov::LoadU32(p + 4);
            e->hasCheck = true;
        }
        // Moved back so that packs with and without a table share the final steps below.
        entries = std::move(m_entries);
        m_entries.clear();
        hasChecks = true;
    }
    m_entries = std::move(entries);
    // The trailing () starts every flag as false. Flags are matched to entries by index, so
    // m_entries must not be resized or reordered while the pack is open.
    m_damaged.reset(new std::atomic<bool>[m_entries.size()]());
    m_hasChecks = hasChecks;
    m_fd = fd;
    return static_cast<int32_t>(m_entries.size());
}

const PackDirEntry* PackFile::Find(uint32_t key) const
{
    const size_t n = m_entries.size();
    if (n <= PACK_LINEAR_MAX) {
        for (const PackDirEntry& e : m_entries)
            if (e.key == key)
                return &e;
        return nullptr;
    }
    // With keys 10, 20, 30, 40, 50 and a search for 40: mid 2 holds 30, so low becomes 3; mid 4
    // holds 50, so high becomes 4; mid 3 matches.
    size_t low = 0, high = n; // half-open [low, high)
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const uint32_t k = m_entries[mid].key;
        if (k == key)
            return &m_entries[mid];
        if (k > key)
            high = mid;
        else
            low = mid + 1;
    }
    return nullptr;
}

// `entry` must point into this pack's own m_entries, as Find returns it, because the flag's index
// is the pointer's distance from the first entry.
bool PackFile::IsDamaged(const PackDirEntry* entry) const
{
    return entry && m_damaged && m_damaged[static_cast<size_t>(entry - m_entries.data())].load();
}

// Const because reads are const and discover the damage. The flag is atomic, as threads sharing
// the pack may set and test it at once; it stays set until the pack is closed.
void PackFile::MarkDamaged(const PackDirEntry* entry) const
{
    if (entry && m_damaged)
        m_damaged[static_cast<size_t>(entry - m_entries.data())].store(true);
}

// Looks only at the directory, so a damaged entry still reports its size here, unlike in
// PackRegistry::GetSize.
int32_t PackFile::GetSize(uint32_t key) const
{
    const PackDirEntry* e = Find(key);
    return e ? static_cast<int32_t>(e->unpackedSize) : -1;
}

bool PackFile::DecodeEntry(const PackDirEntry& e, uint8_t* out) const
{
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[size_t{e.packedSize} + PACK_ENTRY_PREFIX]);
    // Running out of memory says nothing about the data, so the entry is not marked damaged and a
    // later read can succeed.
    if (!packed)
        return false;
    if (!ReadHostRange(m_fd, packed.get(), size_t{e.packedSize} + PACK_ENTRY_PREFIX, e.dataPos)) {
        ov::Log(ov::LogLevel::Error, "pack", "pack %s: cannot read entry %08X", m_path.c_str(), e.key);
        MarkDamaged(&e);
        return false;
    }
    const uint8_t* stream = packed.get() + PACK_ENTRY_PREFIX;
    const int32_t n = LzDecode(stream, e.packedSize, out, e.unpackedSize);
    // A short result counts as corrupt too: the decode must fill exactly the size the directory
    // promises.
    if (n != static_cast<int32_t>(e.unpackedSize)) {
        ov::Log(ov::LogLevel::Error, "pack", "pack %s: entry %08X is corrupt", m_path.c_str(), e.key);
        MarkDamaged(&e);
        return false;
    }
    // Comes after the size test because the hash covers all unpacked bytes. By now `out` has been
    // written, so its contents are meaningless when this returns false.
    if (e.hasCheck && CalcNameHash(out, e.unpackedSize) != e.check) {
        ov::Log(ov::LogLevel::Error, "pack", "pack %s: entry %08X fails its check value", m_path.c_str(), e.key);
        MarkDamaged(&e);
        return false;
    }
    return true;
}

int32_t PackFile::Read(uint32_t key, void* buffer, uint64_t offset, uint64_t length) const
{
    const PackDirEntry* e = Find(key);
    if (!e)
        return -1;
    const uint64_t size = e->unpackedSize;
    // Judged on the request as the caller made it. For a 100-byte entry, offset 0 with length 0 or
    // 100 is whole; offset 0 with length 50 takes the slower path below.
    const bool whole = offset == 0 && (length == 0 || length == size);
    if (!ResolveDataRange(size, offset, length))
        return -1;
    if (whole) // straight into the caller's buffer, which holds the unpacked size
        return DecodeEntry(*e, static_cast<uint8_t*>(buffer)) ? static_cast<int32_t>(size) : -1;
    // A part is cut from a full decode, so even a small range costs the whole entry in time and
    // memory, but it gets the same size and check value tests.
    std::unique_ptr<uint8_t[]> full(new (std::nothrow) uint8_t[size]);
    if (!full || !DecodeEntry(*e, full.get()))
        return -1;
    if (length > 0)
        std::memcpy(buffer, full.get() + offset, length);
    return static_cast<int32_t>(length);
}

// Registered before opening, so GetPack indices follow the order of the calls whether or not each
// open succeeds. The registry owns the pack until Clear.
void PackRegistry::AddPack(const char* path)
{
    auto* pack = new PackFile;
    m_packs.push_back(pack);
    pack->Open(path);
}

void PackRegistry::AddHostPack(const char* hostPath)
{
    auto* pack = new PackFile;
    m_packs.push_back(pack);
    pack->OpenHostFile(hostPath);
}

int32_t PackRegistry::GetSize(uint32_t key) const
{
    for (auto it = m_packs.rbegin(); it != m_packs.rend(); ++it) {
        const PackDirEntry* e = (*it)->Find(key);
        if (e && !(*it)->IsDamaged(e))
            return static_cast<int32_t>(e->unpackedSize);
    }
    return -1;
}

int32_t PackRegistry::Read(uint32_t key, void* buffer, uint64_t offset, uint64_t length,
                           const PackFile** damagedIn) const
{
    for (auto it = m_packs.rbegin(); it != m_packs.rend(); ++it) {
        const PackDirEntry* e = (*it)->Find(key);
        if (!e || (*it)->IsDamaged(e))
            continue;
        // The newest pack holding the key answers, also when it fails.
        const int32_t n = (*it)->Read(key, buffer, offset, length);
        // Tells bad data apart from a bad range or lack of memory, which also give -1 but leave
        // *damagedIn untouched. Once the entry is marked, the next read of the key moves on to an
        // older pack.
        if (n < 0 && damagedIn && (*it)->IsDamaged(e))
            *damagedIn = *it;
        return n;
    }
    return -1;
}

const PackFile* PackRegistry::GetPack(int32_t index) const
{
    return (index >= 0 && static_cast<size_t>(index) < m_packs.size()) ? m_packs[index] : nullptr;
}

// Pointers handed out by GetPack or through damagedIn dangle after this.
void PackRegistry::Clear()
{
    for (PackFile* p : m_packs)
        delete p;
    m_packs.clear();
}

PackRegistry& GetPackRegistry()
{
    // Never destroyed: readers on other threads may outlive static destruction.
    static PackRegistry* registry = new PackRegistry;
    return *registry;
}

// Items point into `files`, which must stay unchanged during the call. A failure before the layout
// step leaves `out` as it was; the 4 GiB failures leave it partly built.
bool BuildPackImage(const std::vector<PackSource>& files, std::vector<uint8_t>& out, std::string& error)
{
    struct Item
    {
        uint32_t key;
        const PackSource* src;
    };
    std::vector<Item> items;
    items.reserve(files.size());
    for (const PackSource& f : files) {
        if (f.data.size() > PACK_MAX_UNPACKED) {
            error = "file too large for a pack: " + f.name;
            return false;
        }
        items.push_back({MakePackKey(f.name.c_str()), &f});
    }
    // Gives the order Open demands and puts equal keys side by side, so comparing neighbours finds
    // every duplicate. Names differing only in case collide here, as keys come from the
    // upper-cased path.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i].key == items[i - 1].key) {
            error = "two names share one key: " + items[i - 1].src->name + " and " + items[i].src->name;
            return false;
        }
    }

    // Compress on a few threads; the layout below stays in key order.
    std::vector<std::vector<uint8_t>> streams(items.size());
    // Each index is handed out once, so every worker writes its own element of `streams` and no
    // lock is needed.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < items.size(); i = next++)
            streams[i] = LzEncode(items[i].src->data.data(), items[i].src->data.size());
    };
    // The calling thread is one of the workers: 8 cores and 2 files give 2 workers, so one extra
    // thread. hardware_concurrency may return 0, hence the floor of 1; with no files, work()
    // returns at once.
    const size_t workers =
        std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), items.size()});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < workers; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();

    const uint64_t dirEnd = PACK_HEADER_SIZE + uint64_t{PACK_DIR_ENTRY_SIZE} * items.size();
    // The directory is reserved as zeros and filled in as positions become known. With 2 files
    // data starts at 40; if the first stream has 10 bytes, it takes 12 with its prefix and the
    // second entry starts at 52.
    out.assign(dirEnd, 0);
    std::memcpy(out.data(), PACK_MAGIC, 4);
    ov::StoreU32(out.data() + 4, static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const PackSource& f = *items[i].src;
        const std::vector<uint8_t>& stream = streams[i];
        const uint64_t pos = out.size();
        if (pos + PACK_ENTRY_PREFIX + stream.size() > 0xFFFFFFFFu) {
            error = "pack would pass 4 GiB at " + f.name;
            return false;
        }
        out.insert(out.end(), PACK_ENTRY_PREFIX, 0);
        out.insert(out.end(), stream.begin(), stream.end());
        // Computed after the inserts, since they may move the buffer and leave an earlier pointer
        // dangling.
        uint8_t* d = out.data() + PACK_HEADER_SIZE + i * PACK_DIR_ENTRY_SIZE;
        ov::StoreU32(d, items[i].key);
        ov::StoreU32(d + 4, static_cast<uint32_t>(f.data.size()));
        ov::StoreU32(d + 8, static_cast<uint32_t>(pos));
        ov::StoreU32(d + 12, static_cast<uint32_t>(stream.size()));
    }
    if (out.size() + uint64_t{PACK_CHECK_PAIR_SIZE} * items.size() + PACK_CHECK_FOOTER_SIZE > 0xFFFFFFFFu) {
        error = "pack would pass 4 GiB with its check table";
        return false;
    }
    for (const Item& item : items) {
        uint8_t pair[PACK_CHECK_PAIR_SIZE];
        ov::StoreU32(pair, item.key);
        ov::StoreU32(pair + 4, CalcNameHash(item.src->data.data(), item.src->data.size()));
        out.insert(out.end(), pair, pair + sizeof(pair));
    }
    // Must be the last bytes of the image, as OpenFd looks for it only at the file's end.
    uint8_t footer[PACK_CHECK_FOOTER_SIZE];
    ov::StoreU32(footer, static_cast<uint32_t>(items.size()));
    std::memcpy(footer + 4, CHECK_MAGIC, 4);
    out.insert(out.end(), footer, footer + sizeof(footer));
    return true;
}

} // namespace ov::core
