// KVORDocument: sides, troops, bases, the side event logs and random numbers.
#include "engine/core/c_rand.h"

#include "host/base/log.h"
#include "model/document_parts.h"

#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::model {

namespace {
// Each thread gets its own zeroed stand-in for a bad troop or base index.
thread_local TroopRecord t_dummyTroop;
// getBase blanks this record on each bad number, so anything written to it is lost at the thread's
// next bad lookup.
thread_local BaseRecord t_dummyBase;

// Each row is a different order of the four byte positions, 24 in all. randomRange uses one row
// per pass over the pool, so moving a row changes the number sequence.
constexpr uint8_t kByteOrder[24][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2},
                                       {0, 3, 2, 1}, {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0},
                                       {1, 3, 0, 2}, {1, 3, 2, 0}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 0, 1, 3},
                                       {2, 0, 3, 1}, {2, 3, 1, 0}, {2, 3, 0, 1}, {3, 1, 2, 0}, {3, 1, 0, 2},
                                       {3, 2, 1, 0}, {3, 2, 0, 1}, {3, 0, 1, 2}, {3, 0, 2, 1}};
} // namespace

// ---- Sides ----

SideRecord& SidesAndTroops::getSide(int side)
{
    // A bad side yields this blank record instead of an error; writes to it never reach a real
    // side.
    static thread_local SideRecord dummy;
    if (side < 0 || side >= 8) {
        dummy = SideRecord();
        return dummy;
    }
    return sides_[side];
}

// Not symmetric: only bit b of a's own mask is read, so the argument order matters. Equal numbers
// count as friendly before the range check.
bool SidesAndTroops::isFriendlySide(int a, int b) const
{
    if (a == b)
        return true;
    if (a < 0 || b < 0 || a > 7 || b > 7)
        return false;
    return (sides_[a].friendMask >> b) & 1;
}

bool SidesAndTroops::hasTreaty(int a, int b) const
{
    // Side code 8 is answered here with no, without asking the record.
    if (a < 0 || a > 7 || b == 8)
        return false;
    return sides_[a].HasTreatyWith(b);
}

// Takes at most what the side has and returns the remaining balance, not the sum paid. With funds
// 300 and amount 500 the balance becomes 0 and spentTotal grows by 300.
int KVORDocument::paySideFunds(int side, int amount)
{
    if (side < 0 || side > 7)
        return 0;
    SideRecord& s = partSides_->sides_[side];
    int old = s.funds;
    s.funds = old < amount ? 0 : old - amount;
    s.spentTotal += int64_t(old) - s.funds;
    bool warn = core_->services_.lowFundsWarningEnabled && core_->services_.lowFundsWarningEnabled();
    if (warn && side == partTurn_->phase_.GetCurrentSide() && core_->services_.lowFundsThreshold) {
        int threshold = core_->services_.lowFundsThreshold();
        // Sounds only when this payment crosses the threshold: with threshold 1000, going from
        // 1200 to 900 plays it, going on from 900 to 800 does not.
        if (s.funds < threshold && old >= threshold && sides().isSideInPlay(side) &&
            core_->services_.playSoundEffect)
            core_->services_.playSoundEffect(251);
    }
    return s.funds;
}

int SidesAndTroops::addSideFunds(int side, int amount)
{
    if (side < 0 || side > 7)
        return 0;
    SideRecord& s = sides_[side];
    // Summed in 64 bits so that a large income cannot overflow before the cap applies. Funds 900
    // plus 250 with maxFunds 1000 gives 1000.
    int64_t v = int64_t(s.funds) + amount;
    if (v > int64_t(s.maxFunds))
        v = s.maxFunds;
    if (v > INT32_MAX)
        v = INT32_MAX;
    s.funds = int32_t(v);
    return s.funds;
}

void KVORDocument::addSideLogEntry(int side, int index, int kind)
{
    if (side < 0 || side > 7)
        return;
    auto& log = partSides_->sideLogs_[side];
    int at = -1;
    // Turn 0 marks a free entry. Entries fill from the front, which keeps the log in the order it
    // was written.
    for (int i = 0; i < kSideLogEntries; ++i)
        if (log[i].turn == 0) {
            at = i;
            break;
        }
    if (at < 0) {
        // The log is full: drop the oldest entry and move the rest down one. The ranges overlap,
        // hence memmove and not memcpy.
        std::memmove(&log[0], &log[1], sizeof(SideLogEntry) * (kSideLogEntries - 1));
        at = kSideLogEntries - 1;
    }
    const TroopRecord& t = sides().getTroop(side, index);
    SideLogEntry e;
    e.turn = uint8_t(partTurn_->phase_.GetTurn());
    e.unitDefNo1 = uint8_t(t.unitDefNo1);
    e.weaponNo = t.weaponNo;
    // characterNo1 counts from 1 and the log from 0, so a troop with 0 there is logged as 65535.
    e.characterIndex = uint16_t(t.characterNo1 - 1);
    e.col = t.col;
    e.row = t.row;
    // Visibility is fixed at the time of logging, one bit per side: seen by sides 0 and 2 sets 1 +
    // 4 = 5. Later movement does not change it.
    for (int v = 0; v < 8; ++v)
        if (isTroopVisibleToSide(v, side, index))
            e.visibleMask |= uint8_t(1u << v);
    e.kind1 = uint8_t(kind + 1);
    log[at] = e;
}

int SidesAndTroops::countSideLogEntries(int side) const
{
    if (side < 0 || side > 7)
        return 0;
    int n = 0;
    for (const SideLogEntry& e : sideLogs_[side])
        n += e.turn > 0;
    return n;
}

// ---- Troops ----

void SidesAndTroops::setTroopArray(int code, int count)
{
    if (count < 0)
        count = 0;
    // Codes 0-7 and 100-107 address two separate sets of arrays; other codes do nothing. The old
    // array is freed, so references and pointers into it end here.
    if (code >= 0 && code < 8) {
        troops_[code].reset(count ? new TroopRecord[count] : nullptr);
        troopCount_[code] = count;
    } else if (code >= 100 && code < 108) {
        troops2_[code - 100].reset(count ? new TroopRecord[count] : nullptr);
        troopCount2_[code - 100] = count;
    }
}

// Tests only the array bounds; the record at the index may still be one that IsValid rejects.
bool SidesAndTroops::isTroopIndexValid(int code, int index) const
{
    if (code >= 0 && code < 8)
        return index >= 0 && index < troopCount_[code];
    if (code >= 100 && code < 108)
        return index >= 0 && index < troopCount2_[code - 100];
    return false;
}

// Each call on a thread returns the same record, wiped again, so do not hold on to two results at
// once.
TroopRecord& SidesAndTroops::scratchTroop()
{
    t_dummyTroop = TroopRecord();
    return t_dummyTroop;
}

// Only adds log lines: a reported index still goes on to getTroop and is not refused here.
TroopRecord& SidesAndTroops::getTroopChecked(int code, int index)
{
    if (code < 100 && code >= 0 && code < 8 && (index < 0 || index >= troopCount_[code]))
        OV_LOG_WARN("model", "troop index %d of side %d outside 0..%d", index, code, troopCount_[code] - 1);
    else if (code >= 100 && code > 107)
        OV_LOG_WARN("model", "troop side code %d is not 100-107", code);
    return getTroop(code, index);
}

int SidesAndTroops::countActiveTroops(int side)
{
    int n = 0;
    for (int i = 0; i < getTroopCount(side); ++i)
        n += getTroop(side, i).IsActive();
    return n;
}

int SidesAndTroops::countReserveTroops(int side)
{
    int n = 0;
    for (int i = 0; i < getTroopCount(side); ++i) {
        const TroopRecord& t = getTroop(side, i);
        // An active troop with flag 40 counts here and in countActiveTroops too, so the two counts
        // need not add up to the valid troops.
        n += t.IsValid() && (t.HasFlag40() || !t.IsActive());
    }
    return n;
}

int SidesAndTroops::countValidTroops(int side)
{
    int n = 0;
    for (int i = 0; i < getTroopCount(side); ++i)
        n += getTroop(side, i).IsValid();
    return n;
}

int SidesAndTroops::countTroopsOnMap(int side)
{
    int n = 0;
    for (int i = 0; i < getTroopCount(side); ++i)
        n += getTroop(side, i).presence == 1;
    return n;
}

int SidesAndTroops::sumLiveMembers(int side)
{
    int n = 0;
    for (int i = 0; i < getTroopCount(side); ++i) {
        const TroopRecord& t = getTroop(side, i);
        if (t.IsValid())
            n += t.CountMembers();
    }
    return n;
}

int KVORDocument::sumTroopValue(int side)
{
    if (side < 0 || side > 7)
        return 0;
    int64_t v = 0;
    for (int i = 0; i < sides().getTroopCount(side); ++i) {
        const TroopRecord& t = sides().getTroop(side, i);
        if (!t.IsValid())
            continue;
        // The troop's own weapon record goes before the shared table, so its price is the one that
        // counts.
        const WeaponInfo_t& w =
            t.weapon ? static_cast<const WeaponInfo_t&>(*t.weapon) : tables().getWeaponInfo(t.weaponNo);
        v += int64_t(t.CountMembers()) * w.unitPrice;
    }
    // The 64-bit total is capped rather than wrapped when it exceeds the int range.
    return int(v > INT32_MAX ? INT32_MAX : v);
}

bool SidesAndTroops::isNoTroopInBase()
{
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < troopCount_[s]; ++i) {
            const TroopRecord& t = troops_[s][i];
            if (t.IsValid() && t.IsInBase())
                return false;
        }
    return true;
}

// Finds the troop by its address, not its contents, so a copy or the scratch record is not found.
// On failure index keeps its old value.
bool SidesAndTroops::findTroopIndex(const TroopRecord* troop, int side, int& index)
{
    if (side < 0 || side > 7 || !troops_[side])
        return false;
    const TroopRecord* base = troops_[side].get();
    if (troop < base || troop >= base + troopCount_[side])
        return false;
    int i = int(troop - base);
    if (!base[i].IsValid())
        return false;
    index = i;
    return true;
}

// Sides out of play are skipped, so their troops are not found even when the pointer lies in their
// array.
bool SidesAndTroops::findTroopSide(const TroopRecord* troop, int& side, int& index)
{
    for (int s = 0; s < 8; ++s)
        if (isSideInPlay(s) && findTroopIndex(troop, s, index)) {
            side = s;
            return true;
        }
    return false;
}

// These capacities also set where each side's records begin in getTroopWeaponRecord; changing one
// moves the records of all later sides.
void SidesAndTroops::setSideWeaponCapacity(int side, int a, int b)
{
    if (side >= 0 && side < 8)
        sideWeaponCapacity_[side] = int16_t(a + b);
}

int SidesAndTroops::getMaxSideWeaponCapacity() const
{
    int m = 0;
    for (int16_t c : sideWeaponCapacity_)
        m = c > m ? c : m;
    return m;
}

WeaponInfoAddSkill_t* SidesAndTroops::getTroopWeaponRecord(int side, int troop)
{
    if (side < 0 || side > 7 || troop < 0)
        return nullptr;
    // The sides' records lie back to back in one array. With capacities 100 and 50 for sides 0 and
    // 1, troop 3 of side 2 is record 153.
    int at = troop;
    for (int s = 0; s < side; ++s)
        at += sideWeaponCapacity_[s] > 0 ? sideWeaponCapacity_[s] : 0;
    if (at >= 1600) {
        OV_LOG_WARN("model", "skilled weapon record %d of side %d troop %d beyond the 1600 records", at, side,
                    troop);
        return nullptr;
    }
    WeaponInfoAddSkill_t* r = &troopWeapons_[at];
    // Runs on every lookup, so even a caller that only wants to read can change the record.
    r->DropAlternate();
    return r;
}

// ---- Bases ----

BaseRecord& BaseTable::getBase(int n)
{
    // The limit is the capacity, not the current count, so unused slots past the last base can be
    // reached; getBaseChecked stops at the count.
    if (n >= 0 && n < kBaseCapacity)
        return bases_[n];
    t_dummyBase = BaseRecord();
    return t_dummyBase;
}

BaseRecord* BaseTable::getBaseChecked(int n)
{
    if (n < 0 || n >= getBaseCount()) {
        OV_LOG_WARN("model", "base %d refused: outside 0..%d", n, getBaseCount() - 1);
        return nullptr;
    }
    return &bases_[n];
}

int KVORDocument::sumBaseLandValue(int side)
{
    if (partMap_->mapHeader_.GetBaseValueByte() != 1)
        return 0;
    int v = 0;
    for (int i = 0; i < bases().getBaseCount(); ++i) {
        const BaseRecord& b = partBases_->bases_[i];
        // owner1 is the side plus 1, with 0 for no owner: side 2 matches the value 3.
        if (b.owner1 == side + 1 && b.IsOperational())
            v += tables().getLandInfo(b.land).landValue5;
    }
    return v;
}

int BaseTable::countBasesOfSide(int side)
{
    int n = 0;
    for (int i = 0; i < getBaseCount(); ++i)
        n += bases_[i].owner1 == side + 1;
    return n;
}

bool KVORDocument::baseCanEnterLayer(int n, int side, int layer)
{
    const BaseRecord& b = bases().getBase(n);
    const LandRecord& land = tables().getLandInfo(b.land);
    if (!b.owner1 || b.IsDestroyed() || land.landValue4 == 0)
        return false;
    // Here the owner must count the visitor as friendly; the production, replenishment and repair
    // tests ask the visiting side's mask instead.
    if (!sides().isFriendlySide(b.owner1 - 1, side))
        return false;
    bool anyMask = false, allowed = false;
    for (int m = 0; m < 4; ++m) {
        anyMask |= land.layerMask[m] != 0;
        allowed |= layer >= 0 && layer < 16 && ((land.layerMask[m] >> layer) & 1);
    }
    // Any of the four masks may admit the layer. Land whose masks are all zero admits layer 3
    // only; with masks 0, 0, 2, 0 only layer 1 passes.
    if (anyMask ? !allowed : layer != 3)
        return false;
    return b.HasFreeSlot(land);
}

namespace {
// The range check comes first because shifting by a negative count is undefined.
bool MaskHas(uint16_t mask, int bit)
{
    return bit >= 0 && bit < 16 && ((mask >> bit) & 1);
}
} // namespace

// Uses the land's first mask and the owner's view of friendship, with no rule option involved.
bool KVORDocument::baseCanSupplyLayer(int n, int side, int layer)
{
    const BaseRecord& b = bases().getBase(n);
    const LandRecord& land = tables().getLandInfo(b.land);
    return b.owner1 && b.IsOperational() && MaskHas(land.layerMask[0], layer) &&
           sides().isFriendlySide(b.owner1 - 1, side) && b.HasStateBit0();
}

bool KVORDocument::baseCanProduceLayer(int n, int side, int layer)
{
    const BaseRecord& b = bases().getBase(n);
    const LandRecord& land = tables().getLandInfo(b.land);
    if (!b.IsOperational() || !MaskHas(land.layerMask[1], layer) || !b.owner1)
        return false;
    // A friendly side's base serves only under option 14; otherwise the side must own it.
    bool owner = b.owner1 == side + 1 ||
                 (turn().getRuleOption(kOption14AlliedRearm) && sides().isFriendlySide(side, b.owner1 - 1));
    return owner && b.HasStateBit0();
}

bool KVORDocument::baseCanSupplyWeapon(int n, int side, const WeaponInfo_t& w)
{
    const BaseRecord& b = bases().getBase(n);
    const LandRecord& land = tables().getLandInfo(b.land);
    // The third mask is indexed by move class, not by layer as the other masks are.
    if (!b.owner1 || !b.IsOperational() || !MaskHas(land.layerMask[2], w.GetMoveClass()))
        return false;
    // With option 12 a base of a side that this side counts as friendly serves too.
    bool owner = b.owner1 == side + 1 || (turn().getRuleOption(kOption12AlliedReplenish) &&
                                          sides().isFriendlySide(side, b.owner1 - 1));
    if (!owner)
        return false;
    // A base mask of 0 sets no limit; otherwise it must also hold the weapon's layer.
    if (b.layerMask && !MaskHas(b.layerMask, w.layer))
        return false;
    return b.HasStateBit0();
}

bool KVORDocument::baseCanServeLayer4(int n, int side, int layer)
{
    const BaseRecord& b = bases().getBase(n);
    const LandRecord& land = tables().getLandInfo(b.land);
    if (!b.owner1 || !b.IsOperational() || !MaskHas(land.layerMask[3], layer))
        return false;
    bool owner = b.owner1 == side + 1 ||
                 (turn().getRuleOption(kOption13AlliedRepair) && sides().isFriendlySide(side, b.owner1 - 1));
    return owner && b.HasStateBit0();
}

// ---- Random numbers ----

int TurnState::randomRange(int low, int high)
{
    int64_t span = int64_t(high) - low + 1;
    // Both ends are included: 1 to 6 gives span 6, and r % 6 + 1 lies in 1-6. A span of 0, when
    // high is low - 1, would divide by zero, so 65535 stands in.
    uint32_t modulus = span == 0 ? 65535u : uint32_t(span);
    if (span < 0)
        modulus = uint32_t(span); // wraps as the original unsigned arithmetic did
    // The full int range has a span of 2^32, which becomes 0 in 32 bits.
    if (modulus == 0)
        modulus = 65535u;
    uint32_t r;
    if (!random_.poolOn) {
        r = uint32_t(CRand());
    } else {
        const uint8_t* row = kByteOrder[random_.permutation % 24];
        // position counts words of four bytes, so 4096 draws use up 16384 pool bytes.
        size_t base = size_t(4 * (random_.position % 4096));
        r = (uint32_t(random_.pool[base + row[0]]) << 24) | (uint32_t(random_.pool[base + row[1]]) << 16) |
            (uint32_t(random_.pool[base + row[2]]) << 8) | uint32_t(random_.pool[base + row[3]]);
        // After each full pass the same bytes are read in the next order. An unchanged pool
        // therefore repeats after 24 x 4096 = 98304 draws.
        if (++random_.position >= 4096) {
            random_.position = 0;
            if (++random_.permutation > 23)
                random_.permutation = 0;
        }
    }
    return int(int64_t(low) + int64_t(r % modulus));
}

bool KVORDocument::isNightTurn() const
{
    if (!turn().getRuleOption(kOption16DayNight))
        return false;
    int d = partMap_->mapHeader_.GetDayLength();
    int t = partTurn_->phase_.GetTurn();
    // Turns count from 1, so shift them to 0 for the division. With d = 3, turns 1-3 are day and
    // 4-6 night; a night start adds d and swaps them.
    if (t > 0)
        --t;
    if (partMap_->mapHeader_.GetNightStart() == 1)
        t += d;
    return (t / d) % 2 == 1;
}

// ---- Map records ----

int HexMap::countMapRecords() const
{
    // Gives the last used position plus 1, gaps included: with only records 0 and 5 in use the
    // result is 6.
    for (int n = 99; n >= 0; --n)
        if (mapRecords_[n].bytes[0] != 0)
            return n + 1;
    return 0;
}

// Fills the first gap, so countMapRecords may stay the same. Returns -1 when all 100 are in use.
int HexMap::addMapRecord(const MapRecord& r)
{
    for (int n = 0; n < 100; ++n)
        if (mapRecords_[n].bytes[0] == 0) {
            mapRecords_[n] = r;
            return n;
        }
    return -1;
}

void HexMap::clearMapRecords()
{
    for (int n = 0; n < 100; ++n)
        mapRecords_[n] = MapRecord();
}

} // namespace ov::model
