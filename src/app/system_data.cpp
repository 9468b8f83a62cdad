/*
 * The campaign record is one flat byte block, and the accessors read and write its fields at fixed
 * offsets in little-endian form. One shared record is made on first use and handed out by
 * reference. Build and Parse turn a record and its three extra blocks into a single image and
 * back, so both must keep the same order. The save description has a fixed layout of its own,
 * shared by its writer and reader. After a load, ResumeKindOfRecord picks the window to go on in
 * from the record's contents.
 */
#include "app/system_data.h"

#include "app/window_maker.h"
#include "engine/core/byte_io.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

using namespace ov::core;

namespace ov::app {

namespace {

// Indexed by which + 1, so -1, the current corps, is entry 0 and slot 3 is entry 4.
constexpr size_t CORPS_BASE[5] = {
    sysrec::CURRENT_CORPS, sysrec::CORPS_SLOTS, sysrec::CORPS_SLOTS + CORPS_RECORD_BYTES,
    sysrec::CORPS_SLOTS + 2 * CORPS_RECORD_BYTES, sysrec::CORPS_SLOTS + 3 * CORPS_RECORD_BYTES};
// The offsets are written by hand, so these checks stop the build when a changed size opens a gap
// or makes neighbouring blocks overlap.
static_assert(sysrec::CORPS_SLOTS + 4 * CORPS_RECORD_BYTES == sysrec::TAIL_BYTES);
static_assert(sysrec::TAIL_WORD + 4 == SYSTEM_DATA_RECORD_SIZE);
static_assert(sysrec::CAMPAIGN + sysrec::CAMPAIGN_SIZE == sysrec::FURTHER_BLOCK);
static_assert(sysrec::FURTHER_BLOCK + sysrec::FURTHER_BLOCK_SIZE == sysrec::CURRENT_CORPS);
// The phase record lies inside the campaign block: 345252 + 2350 = 347602, two bytes short of the
// next block.
static_assert(sysrec::PHASE_RECORD + PHASE_RECORD_BYTES <= sysrec::FURTHER_BLOCK);

constexpr int RESUME_KIND_TACTICS = 11, RESUME_KIND_STORY = 9;

// Description offsets.
constexpr size_t D_TIME = 0, D_CORPS = 8, D_INVEST = 45, D_FUNDS = 48, D_CLASSES = 52, D_CHARACTERS = 64,
                 D_MAP = 66, D_TURN = 326, D_TURN_LIMIT = 328, D_SIDES = 330, D_PHASE = 332, D_THUMB = 334;

// Stops at the first zero or after n bytes, so a field filled to its last byte needs no terminator
// and nothing behind it is read.
std::string BoundedText(const uint8_t* p, size_t n)
{
    size_t len = 0;
    while (len < n && p[len])
        ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

} // namespace

int32_t SystemDataRecord::I32(size_t off) const
{
    return ov::LoadLE<int32_t>(&bytes_[off]);
}

void SystemDataRecord::SetI32(size_t off, int32_t v)
{
    ov::StoreLE<int32_t>(&bytes_[off], v);
}

std::string SystemDataRecord::Text(size_t off, size_t n) const
{
    return BoundedText(&bytes_[off], n);
}

void SystemDataRecord::SetText(size_t off, size_t n, const std::string& s)
{
    // The whole field is cleared first so that no tail of a longer old text stays in the saved
    // bytes. Copying at most n - 1 bytes keeps the last one zero: a 42-byte name field takes 41.
    std::memset(&bytes_[off], 0, n);
    std::memcpy(&bytes_[off], s.data(), std::min(s.size(), n - 1));
}

int SystemDataRecord::CorpsSlot() const
{
    return ov::LoadLE<uint16_t>(&bytes_[sysrec::CORPS_SLOT]);
}

void SystemDataRecord::SetCorpsSlot(int slot)
{
    // Only 16 bits are kept, so a slot of -1 reads back from CorpsSlot as 65535.
    ov::StoreLE<uint16_t>(&bytes_[sysrec::CORPS_SLOT], static_cast<uint16_t>(slot));
}

int SystemDataRecord::GetState() const
{
    // Only the first byte of a text is tested: a game counts as in progress exactly when its name
    // is not empty.
    if (!bytes_[sysrec::GAME_NAME])
        return 0;
    return bytes_[sysrec::POSITION_B] ? 1 : 2;
}

bool SystemDataRecord::HasNoPosition() const
{
    return !bytes_[sysrec::POSITION_A] && !bytes_[sysrec::POSITION_B];
}

uint8_t* SystemDataRecord::Corps(int which)
{
    // Any other number gives null, which the readers below turn into an empty name or 0 and
    // SetInvestLevel into no change.
    return which >= -1 && which <= 3 ? &bytes_[CORPS_BASE[which + 1]] : nullptr;
}

const uint8_t* SystemDataRecord::Corps(int which) const
{
    return which >= -1 && which <= 3 ? &bytes_[CORPS_BASE[which + 1]] : nullptr;
}

std::string SystemDataRecord::CorpsName(int which) const
{
    const uint8_t* c = Corps(which);
    return c ? BoundedText(c + sysrec::CORPS_NAME, sysrec::CORPS_NAME_BYTES) : std::string();
}

int32_t SystemDataRecord::CorpsFunds(int which) const
{
    const uint8_t* c = Corps(which);
    // The funds start at the odd offset 45 of a corps record, so they go through LoadLE and not
    // through a cast pointer.
    return c ? ov::LoadLE<int32_t>(c + sysrec::CORPS_FUNDS) : 0;
}

int SystemDataRecord::InvestLevel(int which, int k) const
{
    const uint8_t* c = Corps(which);
    return c && k >= 0 && k < INVESTMENT_SETTINGS ? ov::LoadLE<uint16_t>(c + sysrec::CORPS_INVEST + 2 * k)
                                                  : 0;
}

void SystemDataRecord::SetInvestLevel(int which, int k, int level)
{
    if (uint8_t* c = Corps(which); c && k >= 0 && k < INVESTMENT_SETTINGS)
        ov::StoreLE<uint16_t>(c + sysrec::CORPS_INVEST + 2 * k, static_cast<uint16_t>(level));
}

namespace {

// The record is made at its first use, zeroed: the title clears it for a
// new game, and making its 4 MB only to clear them again would keep them
// resident at the title while nothing reads them.
std::once_flag g_recordMade;
// Null until the record is made, which lets ClearSystemDataRecord see that there is nothing to
// zero without creating it.
std::atomic<SystemDataRecord*> g_record{nullptr};

} // namespace

SystemDataRecord& GetSystemDataRecord()
{
    // Concurrent first callers wait here until one has built the record, so the load below cannot
    // return null. The static object keeps its address, and references to it stay valid until the
    // program ends.
    std::call_once(g_recordMade, [] {
        static SystemDataRecord record;
        g_record.store(&record, std::memory_order_release);
    });
    return *g_record.load(std::memory_order_acquire);
}

void ClearSystemDataRecord()
{
    if (SystemDataRecord* record = g_record.load(std::memory_order_acquire))
        record->Clear();
}

int GetSystemDataState(const SystemDataRecord* record)
{
    return record ? record->GetState() : -1;
}

std::vector<uint8_t> BuildSystemDataImage(const SystemDataRecord& record, const SystemDataExtras& extras)
{
    std::vector<uint8_t> image;
    // Reserved in full so that the appends do not regrow and copy a buffer of over 4 MB.
    image.reserve(SYSTEM_DATA_IMAGE_HEADER + extras.mapImage.size() + extras.sideSetup.size() +
                  extras.saveGame.size());
    image.insert(image.end(), record.Bytes().begin(), record.Bytes().end());
    // The three sizes stand together right behind the record, in the order map image, side set-up,
    // save game. The blocks follow in that order, and the reader finds each one by adding up the
    // sizes before it.
    ov::core::AppendLE<uint32_t>(image, static_cast<uint32_t>(extras.mapImage.size()));
    ov::core::AppendLE<uint32_t>(image, static_cast<uint32_t>(extras.sideSetup.size()));
    ov::core::AppendLE<uint32_t>(image, static_cast<uint32_t>(extras.saveGame.size()));
    image.insert(image.end(), extras.mapImage.begin(), extras.mapImage.end());
    image.insert(image.end(), extras.sideSetup.begin(), extras.sideSetup.end());
    image.insert(image.end(), extras.saveGame.begin(), extras.saveGame.end());
    return image;
}

bool ParseSystemDataImage(const uint8_t* data, size_t size, SystemDataRecord& record,
                          SystemDataExtras& extras, std::string* why)
{
    const auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!data || size < SYSTEM_DATA_IMAGE_HEADER)
        return fail("system data of " + std::to_string(size) + " bytes is shorter than its " +
                    std::to_string(SYSTEM_DATA_IMAGE_HEADER) + "-byte record and sizes");
    // Read into 64 bits so that the sum of three 32-bit sizes cannot wrap and match a small image
    // by accident.
    const uint64_t a = ov::LoadLE<uint32_t>(data + SYSTEM_DATA_RECORD_SIZE);
    const uint64_t b = ov::LoadLE<uint32_t>(data + SYSTEM_DATA_RECORD_SIZE + 4);
    const uint64_t c = ov::LoadLE<uint32_t>(data + SYSTEM_DATA_RECORD_SIZE + 8);
    if (b != 0 && b != SIDE_SETUP_BLOCK_BYTES)
        return fail("side set-up size " + std::to_string(b) + " is neither 0 nor 2401");
    const uint64_t want = SYSTEM_DATA_IMAGE_HEADER + a + b + c;
    // The match must be exact. With 100, 2401 and 0 bytes of extras the image has to hold 4386592
    // + 2501 = 4389093 bytes.
    if (want != size)
        return fail("sizes " + std::to_string(a) + " + " + std::to_string(b) + " + " + std::to_string(c) +
                    " do not match the " + std::to_string(size - SYSTEM_DATA_IMAGE_HEADER) +
                    " bytes behind the record");
    // Writing starts only after the last check, so a refused image leaves record and extras as
    // they were. The copy relies on the record's vector having its full size, as the constructor
    // and Clear leave it.
    std::memcpy(record.Bytes().data(), data, SYSTEM_DATA_RECORD_SIZE);
    const uint8_t* p = data + SYSTEM_DATA_IMAGE_HEADER;
    extras.mapImage.assign(p, p + a);
    p += a;
    extras.sideSetup.assign(p, p + b);
    p += b;
    extras.saveGame.assign(p, p + c);
    return true;
}

int InvestPercent(const int levels[INVESTMENT_SETTINGS])
{
    int sum = 0;
    for (int k = 0; k < INVESTMENT_SETTINGS; ++k)
        sum += levels[k];
    // Nine settings of 9 sum to 81 and give 100. The division cuts off: a sum of 40 gives 4000 /
    // 81 = 49.
    return sum * 100 / 81;
}

std::vector<uint8_t> WriteSaveDescription(const SaveDescription& d)
{
    // Starting from zeroes keeps the gaps between fields, the bytes behind the thumbnail and the
    // rest of a short thumbnail at zero.
    std::vector<uint8_t> out(SAVE_DESCRIPTION_BYTES, 0);
    uint8_t* p = out.data();
    ov::StoreLE<int64_t>(p + D_TIME, d.time);
    std::memcpy(p + D_CORPS, d.corpsName.data(), d.corpsName.size());
    p[D_INVEST] = d.investPercent;
    ov::StoreLE<int32_t>(p + D_FUNDS, d.funds);
    for (size_t i = 0; i < 3; ++i) {
        // Counts and factors alternate, four bytes to a class: the counts lie at 52, 56 and 60,
        // the factors at 54, 58 and 62.
        ov::StoreLE<uint16_t>(p + D_CLASSES + 4 * i, d.classCounts[i]);
        ov::StoreLE<uint16_t>(p + D_CLASSES + 4 * i + 2, d.classFactors[i]);
    }
    ov::StoreLE<uint16_t>(p + D_CHARACTERS, d.characters);
    std::memcpy(p + D_MAP, d.mapName.data(), d.mapName.size());
    ov::StoreLE<uint16_t>(p + D_TURN, d.turn);
    ov::StoreLE<uint16_t>(p + D_TURN_LIMIT, d.turnLimit);
    ov::StoreLE<uint16_t>(p + D_SIDES, d.sideCount);
    ov::StoreLE<uint16_t>(p + D_PHASE, d.phaseValue);
    // A thumbnail longer than its area is cut, so it cannot run on into the bytes behind it.
    std::memcpy(p + D_THUMB, d.thumbnail.data(), std::min(d.thumbnail.size(), THUMBNAIL_BYTES));
    return out;
}

bool ReadSaveDescription(const uint8_t* data, size_t size, SaveDescription& d, std::string* why)
{
    // Only the exact length is accepted, which keeps each fixed offset below inside the data. On
    // failure d is left unchanged.
    if (!data || size != SAVE_DESCRIPTION_BYTES) {
        if (why)
            *why = "a description holds " + std::to_string(SAVE_DESCRIPTION_BYTES) + " bytes, not " +
                   std::to_string(size);
        return false;
    }
    const uint8_t* p = data;
    d.time = ov::LoadLE<int64_t>(p + D_TIME);
    std::memcpy(d.corpsName.data(), p + D_CORPS, d.corpsName.size());
    d.investPercent = p[D_INVEST];
    d.funds = ov::LoadLE<int32_t>(p + D_FUNDS);
    for (size_t i = 0; i < 3; ++i) {
        d.classCounts[i] = ov::LoadLE<uint16_t>(p + D_CLASSES + 4 * i);
        d.classFactors[i] = ov::LoadLE<uint16_t>(p + D_CLASSES + 4 * i + 2);
    }
    d.characters = ov::LoadLE<uint16_t>(p + D_CHARACTERS);
    std::memcpy(d.mapName.data(), p + D_MAP, d.mapName.size());
    d.turn = ov::LoadLE<uint16_t>(p + D_TURN);
    d.turnLimit = ov::LoadLE<uint16_t>(p + D_TURN_LIMIT);
    d.sideCount = ov::LoadLE<uint16_t>(p + D_SIDES);
    d.phaseValue = ov::LoadLE<uint16_t>(p + D_PHASE);
    // The thumbnail comes back at its full size even if a shorter one was written, with zeroes at
    // its end.
    d.thumbnail.assign(p + D_THUMB, p + D_THUMB + THUMBNAIL_BYTES);
    return true;
}

int ResumeKindOfRecord(const SystemDataRecord& record, bool singleMap)
{
    constexpr int GAME_OVER_SCREEN = 19; // shows a game that has just ended: nothing to resume
    int kind = record.ResumeKind();
    // A stored 19 becomes 0 here and, with no game in progress and no single map, ends as 9. Zero
    // and negative kinds skip the test and fall through to the same default.
    if (kind > 0 && (!IsScreenKind(kind) || kind == GAME_OVER_SCREEN))
        kind = 0; // a stored kind that names no screen resumes as if none were stored
    if (singleMap)
        kind = RESUME_KIND_SINGLE_MAP;
    // Tested after the single-map choice so that it overrides it: a record with a game name
    // resumes in 11 whatever kind was picked above.
    if (record.GetState() != 0)
        return RESUME_KIND_TACTICS;
    return kind > 0 ? kind : RESUME_KIND_STORY;
}

}  // namespace ov::app
