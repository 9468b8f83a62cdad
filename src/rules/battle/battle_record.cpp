// Byte layouts of the forecast record and the real-fight record.
#include "rules/battle/battle_record.h"

#include "engine/core/sjis.h"
#include "host/base/le_bytes.h"

#include <cstring>

using namespace ov::core;

namespace ov::rules {

// Turns the two fight records into fixed little-endian byte layouts and back. The forecast record
// is two 128-byte halves with the self-destruct byte behind them at 256; the real-fight record is
// two 260-byte sides followed by single bytes. Each Encode clears its whole buffer first, so bytes
// that belong to no field come out as zero, and each Decode reads the same offsets back. The
// functions take no length, so callers must supply buffers of the full record size. CopySjisName
// prepares text for the 32-byte name fields.
int BattleForecastRecord::CountMembersBefore(int n) const
{
    int c = 0;
    // Only entries above zero count, so {30, 0, -1, 12} with zeros behind it gives 2.
    for (int16_t s : half[n].before)
        c += s > 0;
    return c;
}

int BattleForecastRecord::CountMembersAfter(int n) const
{
    int c = 0;
    // UpdateMemberCount stores this result in the half's members field, and Encode writes that
    // stored value, so it must be refreshed after a change to the after array.
    for (int16_t s : half[n].after)
        c += s > 0;
    return c;
}

namespace {
void EncodeHalf(const ForecastHalf& h, uint8_t* p)
{
    std::memset(p, 0, kHalfBytes);
    StoreI32(p + FH_COLUMN, h.column);
    StoreI32(p + FH_ROW, h.row);
    // The order is the layout: entry i goes to byte 8 + 2 * i, which puts sideCode at 8 and
    // members, entry 13, at 34. DecodeHalf must list the same fields in the same order.
    const int16_t words[] = {h.sideCode, h.troop,   h.side,        h.weapon,     h.slot,
                             h.hit,      h.rawHit,  h.evasion,     h.rawEvasion, h.damage,
                             h.shots,    h.display, h.strikeOrder, h.members};
    for (std::size_t i = 0; i < std::size(words); ++i)
        StoreU16(p + FH_SIDE_CODE + 2 * i, uint16_t(words[i]));
    for (std::size_t i = 0; i < 10; ++i) {
        StoreU16(p + FH_BEFORE + 2 * i, uint16_t(h.before[i]));
        StoreU16(p + FH_AFTER + 2 * i, uint16_t(h.after[i]));
    }
    StoreLE<int64_t>(p + FH_EXP_BEFORE, h.expBefore);
    StoreLE<int64_t>(p + FH_EXP_AFTER, h.expAfter);
    p[FH_MOVED_FIRST] = h.movedFirst;
    p[FH_REVEALED] = h.revealed;
    // The eight values fill bytes 94 to 125; the last two bytes of the half stay zero.
    for (std::size_t i = 0; i < 8; ++i)
        StoreI32(p + FH_MODIFIERS + 4 * i, h.modifiers[i]);
}

void DecodeHalf(ForecastHalf& h, const uint8_t* p)
{
    h.column = LoadI32(p + FH_COLUMN);
    h.row = LoadI32(p + FH_ROW);
    int16_t* words[] = {&h.sideCode, &h.troop,   &h.side,        &h.weapon,     &h.slot,
                        &h.hit,      &h.rawHit,  &h.evasion,     &h.rawEvasion, &h.damage,
                        &h.shots,    &h.display, &h.strikeOrder, &h.members};
    // Signed loads restore negative values, such as a slot of -1 that was stored as 0xFFFF.
    for (std::size_t i = 0; i < std::size(words); ++i)
        *words[i] = LoadI16(p + FH_SIDE_CODE + 2 * i);
    for (std::size_t i = 0; i < 10; ++i) {
        h.before[i] = LoadI16(p + FH_BEFORE + 2 * i);
        h.after[i] = LoadI16(p + FH_AFTER + 2 * i);
    }
    h.expBefore = LoadLE<int64_t>(p + FH_EXP_BEFORE);
    h.expAfter = LoadLE<int64_t>(p + FH_EXP_AFTER);
    h.movedFirst = p[FH_MOVED_FIRST];
    h.revealed = p[FH_REVEALED];
    for (std::size_t i = 0; i < 8; ++i)
        h.modifiers[i] = LoadI32(p + FH_MODIFIERS + 4 * i);
}

// Positions inside one 260-byte side of the real-fight record.
enum ZezoSideOffset : std::size_t
{
    // Bytes 8 to 11, 28 to 35 and 184 to 187 have no field; Encode leaves them zero and Decode
    // skips them.
    ZS_WEAPON = 0,
    ZS_UNIT_TYPE = 4,
    ZS_SIDE_CODE = 12,
    ZS_SLOT = 16,
    ZS_MEMBERS_BEFORE = 20,
    ZS_MEMBERS_AFTER = 24,
    ZS_LAYER = 36,
    ZS_LAND = 40,
    ZS_LEVEL_BEFORE = 44,
    ZS_LEVEL_AFTER = 48,
    ZS_BEFORE = 52,
    ZS_AFTER = 92,
    ZS_SHOWN = 132,
    ZS_STRENGTH_PER_MEMBER = 172,
    ZS_FULL_MEMBERS = 176,
    ZS_CHARACTER = 180,
    ZS_WEAPON_NAME = 188,
    ZS_ARMS_NAME = 220,
    ZS_TROOP = 252,
    ZS_FULL_DAMAGE = 256,
};
enum ZezoRecordOffset : std::size_t
{
    ZR_CLOSE_RANGE = 520,
    ZR_DISTANCE = 521,
    ZR_HUMAN_PHASE = 522,
};

// Pairs a byte position with the member kept there, so Encode and Decode walk one table and cannot
// disagree on a 32-bit field. Arrays, names and single bytes are handled by hand in both.
struct ZezoField
{
    std::size_t offset;
    int32_t ZezoZovevSideRecord::*field;
};
constexpr ZezoField kZezoFields[] = {
    {ZS_WEAPON, &ZezoZovevSideRecord::weapon},
    {ZS_UNIT_TYPE, &ZezoZovevSideRecord::unitType},
    {ZS_SIDE_CODE, &ZezoZovevSideRecord::sideCode},
    {ZS_SLOT, &ZezoZovevSideRecord::slot},
    {ZS_MEMBERS_BEFORE, &ZezoZovevSideRecord::membersBefore},
    {ZS_MEMBERS_AFTER, &ZezoZovevSideRecord::membersAfter},
    {ZS_LAYER, &ZezoZovevSideRecord::layer},
    {ZS_LAND, &ZezoZovevSideRecord::land},
    {ZS_LEVEL_BEFORE, &ZezoZovevSideRecord::levelBefore},
    {ZS_LEVEL_AFTER, &ZezoZovevSideRecord::levelAfter},
    {ZS_STRENGTH_PER_MEMBER, &ZezoZovevSideRecord::strengthPerMember},
    {ZS_FULL_MEMBERS, &ZezoZovevSideRecord::fullMembers},
    {ZS_CHARACTER, &ZezoZovevSideRecord::character},
    {ZS_TROOP, &ZezoZovevSideRecord::troop},
    {ZS_FULL_DAMAGE, &ZezoZovevSideRecord::fullDamage},
};
} // namespace

void BattleForecastRecord::Encode(uint8_t* out) const
{
    // The halves clear themselves, but bytes 257 to 259 are zeroed only here.
    std::memset(out, 0, kForecastRecordBytes);
    EncodeHalf(half[0], out);
    EncodeHalf(half[1], out + kHalfBytes);
    out[kForecastSelfDestructOffset] = selfDestruct;
}

void BattleForecastRecord::Decode(const uint8_t* in)
{
    DecodeHalf(half[0], in);
    DecodeHalf(half[1], in + kHalfBytes);
    selfDestruct = in[kForecastSelfDestructOffset];
}

void ZezoZovevRecord::Encode(uint8_t* out) const
{
    std::memset(out, 0, kZezoRecordBytes);
    for (std::size_t s = 0; s < 2; ++s) {
        uint8_t* p = out + s * kZezoSideBytes;
        const ZezoZovevSideRecord& r = side[s];
        for (const ZezoField& f : kZezoFields)
            StoreI32(p + f.offset, r.*f.field);
        for (std::size_t i = 0; i < 10; ++i) {
            StoreI32(p + ZS_BEFORE + 4 * i, r.before[i]);
            StoreI32(p + ZS_AFTER + 4 * i, r.after[i]);
            StoreI32(p + ZS_SHOWN + 4 * i, r.shown[i]);
        }
        std::memcpy(p + ZS_WEAPON_NAME, r.weaponName.data(), kZezoNameBytes);
        std::memcpy(p + ZS_ARMS_NAME, r.armsName.data(), kZezoNameBytes);
    }
    out[ZR_CLOSE_RANGE] = closeRange;
    out[ZR_DISTANCE] = distance;
    out[ZR_HUMAN_PHASE] = humanPhase;
}

void ZezoZovevRecord::Decode(const uint8_t* in)
{
    for (std::size_t s = 0; s < 2; ++s) {
        const uint8_t* p = in + s * kZezoSideBytes;
        ZezoZovevSideRecord& r = side[s];
        for (const ZezoField& f : kZezoFields)
            r.*f.field = LoadI32(p + f.offset);
        for (std::size_t i = 0; i < 10; ++i) {
            r.before[i] = LoadI32(p + ZS_BEFORE + 4 * i);
            r.after[i] = LoadI32(p + ZS_AFTER + 4 * i);
            r.shown[i] = LoadI32(p + ZS_SHOWN + 4 * i);
        }
        std::memcpy(r.weaponName.data(), p + ZS_WEAPON_NAME, kZezoNameBytes);
        std::memcpy(r.armsName.data(), p + ZS_ARMS_NAME, kZezoNameBytes);
        // The input may hold no zero in its 32 bytes, so the last one is overwritten to keep the
        // name terminated.
        r.weaponName.back() = 0;
        r.armsName.back() = 0;
    }
    closeRange = in[ZR_CLOSE_RANGE];
    distance = in[ZR_DISTANCE];
    humanPhase = in[ZR_HUMAN_PHASE];
}

void CopySjisName(std::array<char, kZezoNameBytes>& out, const char* text)
{
    // Supplies the terminator and removes old text; a null text leaves an empty name.
    out.fill(0);
    if (!text)
        return;
    std::size_t n = 0;
    while (text[n]) {
        std::size_t w = (IsSjisLeadByte(uint8_t(text[n])) && text[n + 1]) ? 2 : 1;
        // At most 31 bytes are kept. With n at 30 a two-byte character would reach 32, so copying
        // stops, while a one-byte character still fits.
        if (n + w > kZezoNameBytes - 1)
            break;
        std::memcpy(out.data() + n, text + n, w);
        n += w;
    }
}

} // namespace ov::rules
