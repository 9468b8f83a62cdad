/*
 * Reads a scenario map from bytes into a MapFile and writes one back. A map is a magic, a header
 * length and a directory of sections, each with offset, element size and count; ParseMapFile
 * checks a section with SectionFits before CopyElement touches it. Units exist in two forms, a
 * file form and a memory image, and MapFile holds the image form whichever was read.
 * UnitFileToImage and UnitImageToFile translate between them through one shared offset table. The
 * writer plans all section offsets first and then fills a single buffer.
 */
#include "model/map_file.h"

#include "engine/core/byte_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::model {

namespace {

// The position is the version minus one, so the order matters. Each string is exactly 16
// characters, the length GetMapVersion compares.
const char* const kMagics[7] = {
    "RV5QMSCENARI0001", "RV5QMSCENARI0002", "RV5QMSCENARI0003", "RV5QMSCENARI0004",
    "KERNOSCENARI0005", "KERNOSCENARI0006", "NW1971SCENARI001",
};

// Fields shared by the two unit forms: file offset, image offset, size. File
// bytes 120-137 carry the automatic order's byte, via points and count (the
// troop's bytes 124-141), so that a map can start troops on standing orders.
struct UnitField
{
    uint16_t file, image, size;
};
// From file byte 52 on, most runs sit two bytes later in the image, because the image has the
// character field at 52 that the file lacks. File bytes in no run, such as 154-159, are dropped on
// reading and written as zero.
constexpr UnitField kUnitFields[] = {
    {0, 0, 1},     {1, 1, 34},    {36, 36, 2},    {38, 38, 4},   {42, 42, 5},    {48, 48, 2},   {50, 50, 2},
    {52, 54, 2},   {54, 56, 2},   {56, 58, 16},   {72, 74, 2},   {74, 76, 2},    {76, 78, 12},  {88, 90, 6},
    {94, 96, 1},   {95, 97, 10},  {106, 108, 12}, {118, 120, 1}, {120, 122, 18}, {138, 140, 6}, {144, 146, 1},
    {145, 147, 5}, {150, 152, 1}, {152, 154, 2},  {160, 156, 4},
};
constexpr int kFileCarrier = 72, kImageCarrier = 74;
constexpr int kFileByte93 = 93, kImageByte95 = 95;
constexpr int kImageCharacter = 52;
constexpr uint16_t kSoldierCharacter1 = 501;

// Always returns false, so a caller can set the message and leave in one statement; a null error
// is allowed.
bool Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

struct Section
{
    uint32_t offset = 0, elementSize = 0, count = 0;
};

// Copies element k of a section into dst (at most dstSize bytes, the rest
// zero). The caller has checked with SectionFits that the element lies inside.
void CopyElement(const ByteSpan& span, const Section& s, uint64_t stride, uint64_t k, uint8_t* dst,
                 size_t dstSize, size_t want)
{
    std::memset(dst, 0, dstSize);
    // The smaller size wins, so a longer element is cut and a shorter one leaves zeros at the end:
    // 16 stored bytes for a 20-byte record leave the last four zero.
    size_t n = want < dstSize ? want : dstSize;
    std::memcpy(dst, span.data() + s.offset + k * stride, n);
}

// A section the reader takes `count` elements of, `read` bytes each at `stride`
// apart, must lie inside the file, and so must the whole section as the
// directory describes it. A map cut short is refused rather than played with
// zeros in place of its units.
bool SectionFits(size_t fileSize, const Section& s, int index, uint64_t stride, uint64_t count, uint64_t read,
                 std::string* error)
{
    // An empty section passes whatever its offset says, since nothing is read from it.
    if (count == 0)
        return true;
    // The sums are done in 64 bits, where three 32-bit directory values cannot wrap. With offset
    // 1000, three elements of 20 bytes and 16 read from each, the reads end at 1056 but the
    // section ends at 1060, so 1060 is needed.
    uint64_t need = std::max(uint64_t(s.offset) + (count - 1) * stride + read,
                             uint64_t(s.offset) + uint64_t(s.elementSize) * count);
    if (need <= fileSize)
        return true;
    if (error) {
        char text[128];
        std::snprintf(text, sizeof text, "cut short: section %d needs %llu bytes, the file has %zu", index,
                      static_cast<unsigned long long>(need), fileSize);
        *error = text;
    }
    return false;
}

} // namespace

// The caller provides 16 readable bytes; the extra zero in the copy ends the text. The result is 1
// to 7, or -1 for an unknown magic.
int GetMapVersion(const uint8_t* magic)
{
    char text[17] = {};
    std::memcpy(text, magic, 16);
    for (int v = 0; v < 7; ++v)
        if (std::strncmp(text, kMagics[v], 16) == 0)
            return v + 1;
    return -1;
}

const char* GetMapMagic(int version)
{
    return (version >= 1 && version <= 7) ? kMagics[version - 1] : nullptr;
}

int MapSideSetup::UnitCount() const
{
    return LoadU16(&bytes[48]);
}
// Only the low 16 bits are stored, so 65536 would read back as 0.
void MapSideSetup::SetUnitCount(int n)
{
    StoreU16(&bytes[48], uint16_t(n));
}
// Signed, unlike FundsLimit: with all 32 bits set this gives -1, where FundsLimit gives
// 4294967295.
int32_t MapSideSetup::StartingFunds() const
{
    return int32_t(LoadU32(&bytes[50]));
}
int MapSideSetup::Word60() const
{
    return LoadU16(&bytes[60]);
}
uint32_t MapSideSetup::FundsLimit() const
{
    return LoadU32(&bytes[64]);
}
uint32_t MapSideSetup::ProductionShares() const
{
    return LoadU32(&bytes[328]);
}

MapUnitImage UnitFileToImage(const uint8_t* f)
{
    MapUnitImage u;
    // The runs also copy the carrier and byte 93 unadjusted, so the corrections below have to come
    // after this loop.
    for (const UnitField& x : kUnitFields)
        std::memcpy(&u.bytes[x.image], f + x.file, x.size);
    // The file form has no character field, so each unit read from it gets this fixed one.
    StoreU16(&u.bytes[kImageCharacter], kSoldierCharacter1);
    uint16_t carrier = LoadU16(f + kFileCarrier);
    // The file counts carriers one higher than the image: 5 becomes 4. Zero is kept apart because
    // subtracting from it would wrap to 65535.
    StoreU16(&u.bytes[kImageCarrier], carrier > 0 ? uint16_t(carrier - 1) : 0);
    uint8_t b = f[kFileByte93];
    u.bytes[kImageByte95] = b > 0 ? uint8_t(b - 1) : 0;
    return u;
}

void UnitImageToFile(const MapUnitImage& u, uint8_t* f)
{
    // Clears the bytes that no run covers, so nothing left in the caller's buffer reaches the map.
    std::memset(f, 0, kMapUnitFileSize);
    for (const UnitField& x : kUnitFields)
        std::memcpy(f + x.file, &u.bytes[x.image], x.size);
    uint16_t carrier = LoadU16(&u.bytes[kImageCarrier]);
    // Reverses the shift made on reading, so 4 becomes 5 again, while 0 stays 0.
    StoreU16(f + kFileCarrier, carrier > 0 ? uint16_t(carrier + 1) : 0);
    uint8_t b = u.bytes[kImageByte95];
    f[kFileByte93] = b > 0 ? uint8_t(b + 1) : 0;
}

// Resets out first and fills it as it goes, so after a false return it may hold part of a map and
// should not be used. The steps depend on each other: the directory gives the sections, section 1
// gives the width and height, and those bound the hexes.
bool ParseMapFile(const uint8_t* data, size_t size, MapForm form, MapFile& out, std::string* error)
{
    out = MapFile();
    ByteSpan span(data, size);
    // 20 bytes cover the magic and the header length, the least needed to go on.
    if (!span.at(0, 20))
        return Fail(error, "shorter than the map header");
    uint8_t header[kMapHeaderLength] = {};
    uint32_t length = LoadU32(data + 16);
    // A stored length below the full header is accepted; the directory entries it leaves out stay
    // zero and so count as empty.
    size_t headerBytes = length < kMapHeaderLength ? length : kMapHeaderLength;
    bool headerCut = headerBytes > size;
    // Copies what there is and fails only after the version test, so that a short file of an
    // unknown type is reported as unknown and not as cut short.
    if (headerCut)
        headerBytes = size;
    std::memcpy(header, data, headerBytes);
    out.version = GetMapVersion(header);
    bool fileForm = form == MapForm::File;
    // The file form accepts versions 4 to 7, the other form only 4 and 5.
    if (out.version < 4 || out.version > (fileForm ? 7 : 5))
        return Fail(error, out.version < 0 ? "not a scenario map (unknown magic)"
                                           : "scenario map version not readable in this form");
    if (headerCut)
        return Fail(error, "cut short: shorter than its header");
    Section sec[kMapSections];
    // Entries are 12 bytes each after the first 20, so entry 3 starts at byte 56.
    for (int i = 0; i < kMapSections; ++i) {
        const uint8_t* e = header + 20 + 12 * i;
        sec[i] = {LoadU32(e), LoadU32(e + 4), LoadU32(e + 8)};
    }

    // Sections 0 and 1 are read as one element whatever their count says, hence stride 0 and count
    // 1.
    if (!SectionFits(size, sec[0], 0, 0, 1, std::min<uint64_t>(sec[0].elementSize, kScenarioBlockSize), error) ||
        !SectionFits(size, sec[1], 1, 0, 1, MapHeader::kSize, error))
        return false;
    CopyElement(span, sec[0], 0, 0, out.scenario.data(), kScenarioBlockSize, sec[0].elementSize);
    CopyElement(span, sec[1], 0, 0, out.header.bytes.data(), MapHeader::kSize, MapHeader::kSize);
    int width = out.Width(), height = out.Height();
    // Must come before width * height is used to bound and allocate the hexes.
    if (width > kMapMaxSide || height > kMapMaxSide)
        return Fail(error, "map width or height above 128");

    if (sec[2].count > 8)
        return Fail(error, "more than 8 side set-ups");
    out.sideCount = int(sec[2].count);
    if (!SectionFits(size, sec[2], 2, sec[2].elementSize, sec[2].count,
                     std::min<uint64_t>(sec[2].elementSize, kMapSideSetupSize), error))
        return false;
    for (int j = 0; j < out.sideCount; ++j)
        CopyElement(span, sec[2], sec[2].elementSize, j, out.sides[j].bytes.data(), kMapSideSetupSize,
                    sec[2].elementSize);

    // Only the size of the rule option section is kept; its bytes are not copied.
    out.ruleOptionSize = sec[3].elementSize;

    uint32_t hexCount = sec[4].count;
    if (hexCount > uint32_t(kMapMaxHexes) || hexCount > uint32_t(width * height))
        return Fail(error, "more hexes than the map holds");
    if (!SectionFits(size, sec[4], 4, sec[4].elementSize, hexCount,
                     std::min<uint64_t>(sec[4].elementSize, kMapHexSize), error))
        return false;
    // The grid gets its full size even when the section holds fewer hexes; the cells behind the
    // last stored one keep their default.
    out.hexes.resize(size_t(width) * size_t(height));
    for (uint32_t k = 0; k < hexCount; ++k)
        CopyElement(span, sec[4], sec[4].elementSize, k, out.hexes[k].bytes.data(), kMapHexSize,
                    sec[4].elementSize);

    if (sec[5].count > uint32_t(kMapRecordCapacity))
        return Fail(error, "more than 100 map records");
    if (!SectionFits(size, sec[5], 5, sec[5].elementSize, sec[5].count,
                     std::min<uint64_t>(sec[5].elementSize, MapRecord::kSize), error))
        return false;
    out.records.resize(sec[5].count);
    for (uint32_t n = 0; n < sec[5].count; ++n)
        CopyElement(span, sec[5], sec[5].elementSize, n, out.records[n].bytes.data(), MapRecord::kSize,
                    sec[5].elementSize);

    // Side s has its units in section 7 + s; section 6 is not read here.
    for (int s = 0; s < 8; ++s) {
        const Section& u = sec[7 + s];
        // A side places at most its unit count plus extra slots (both 16-bit);
        // anything longer is corrupt rather than a map.
        if (u.count > 0xFFFF)
            return Fail(error, "unit section count beyond any side's capacity");
        if (u.count == 0)
            continue;
        // The file form steps by its fixed unit size and ignores the directory's element size,
        // while the image form steps by the directory's.
        uint64_t stride = fileForm ? kMapUnitFileSize : u.elementSize;
        uint64_t read = fileForm ? kMapUnitFileSize : kMapUnitImageSize;
        // Checked before the resize, so a false count cannot cause an allocation the file does not
        // back.
        if (!SectionFits(size, u, 7 + s, stride, u.count, read, error))
            return false;
        out.units[s].resize(u.count);
        for (uint32_t f = 0; f < u.count; ++f) {
            if (fileForm) {
                uint8_t raw[kMapUnitFileSize];
                CopyElement(span, u, stride, f, raw, kMapUnitFileSize, kMapUnitFileSize);
                out.units[s][f] = UnitFileToImage(raw);
            } else {
                CopyElement(span, u, stride, f, out.units[s][f].bytes.data(), kMapUnitImageSize,
                            kMapUnitImageSize);
            }
        }
    }
    return true;
}

// Lays the sections out back to back behind the header, then copies into them. The result parses
// again only in the same form, because the unit size and layout depend on it.
std::vector<uint8_t> WriteMapFile(const MapFile& map, MapForm form)
{
    bool fileForm = form == MapForm::File;
    Section sec[kMapSections];
    size_t at = kMapHeaderLength;
    // Each call takes the current end as its offset and moves it on, so the order of the calls is
    // the order in the file. Section 6 is never placed, and its entry stays all zero.
    auto place = [&](int i, size_t elementSize, size_t count) {
        sec[i] = {uint32_t(at), uint32_t(elementSize), uint32_t(count)};
        at += elementSize * count;
    };
    size_t hexCount = map.hexes.size();
    place(0, kScenarioBlockSize, 1);
    place(1, MapHeader::kSize, 1);
    place(2, kMapSideSetupSize, size_t(map.sideCount));
    place(3, kRuleOptionSize, 1);
    place(4, kMapHexSize, hexCount);
    place(5, MapRecord::kSize, map.records.size());
    size_t unitSize = fileForm ? kMapUnitFileSize : kMapUnitImageSize;
    for (int s = 0; s < 8; ++s)
        place(7 + s, unitSize, map.units[s].size());

    // The zero fill is what section 3 ends up holding, as no rule options are copied in. The magic
    // also stays zero when GetMapMagic knows no such version.
    std::vector<uint8_t> out(at, 0);
    const char* magic = GetMapMagic(map.version);
    if (magic)
        std::memcpy(out.data(), magic, kMapMagicSize);
    StoreU32(&out[16], uint32_t(kMapHeaderLength));
    for (int i = 0; i < kMapSections; ++i) {
        uint8_t* e = &out[20 + 12 * i];
        StoreU32(e, sec[i].offset);
        StoreU32(e + 4, sec[i].elementSize);
        StoreU32(e + 8, sec[i].count);
    }
    // Bounded by the block size, so a longer scenario vector cannot run into section 1; a shorter
    // one leaves zeros.
    std::memcpy(&out[sec[0].offset], map.scenario.data(), std::min(map.scenario.size(), kScenarioBlockSize));
    std::memcpy(&out[sec[1].offset], map.header.bytes.data(), MapHeader::kSize);
    for (int j = 0; j < map.sideCount && j < 8; ++j)
        std::memcpy(&out[sec[2].offset + j * kMapSideSetupSize], map.sides[j].bytes.data(),
                    kMapSideSetupSize);
    for (size_t k = 0; k < hexCount; ++k)
        std::memcpy(&out[sec[4].offset + k * kMapHexSize], map.hexes[k].bytes.data(), kMapHexSize);
    for (size_t n = 0; n < map.records.size(); ++n)
        std::memcpy(&out[sec[5].offset + n * MapRecord::kSize], map.records[n].bytes.data(),
                    MapRecord::kSize);
    for (int s = 0; s < 8; ++s)
        for (size_t f = 0; f < map.units[s].size(); ++f) {
            // unitSize is the same value that was used to place the sections; a different step
            // here would overlap units or leave gaps.
            uint8_t* dst = &out[sec[7 + s].offset + f * unitSize];
            if (fileForm)
                UnitImageToFile(map.units[s][f], dst);
            else
                std::memcpy(dst, map.units[s][f].bytes.data(), kMapUnitImageSize);
        }
    return out;
}

} // namespace ov::model
