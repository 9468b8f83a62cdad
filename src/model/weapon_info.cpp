/*
 * Loads the weapon table from the cells of WEAPON.DAT and answers questions about a single weapon:
 * its slots, loadout sets, layers, cargo and price. The parser stores armaments and upgrades as
 * numbers, which the getters look up in the document's tables on each call. Plain slot getters see
 * only the weapon's own slots; those ending in Any, as well as IsSlotAvailable and
 * GetSlotArmsValue5, turn to the upgrade weapon when the weapon itself has nothing there. The
 * queries change nothing in the weapon.
 */
#include "model/weapon_info.h"

#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/sjis_strings.h"
#include "model/sjis_text.h"
#include "model/turn_state.h"

#include <cmath>
#include <cstring>

namespace ov::model {

namespace {
// Returns the weapon this one upgrades to, or null. The stored target is the weapon number plus 1,
// so that 0 can mean no upgrade: a stored 13 leads to weapon 12.
const WeaponInfo_t* UpgradeOf(const KVORDocument& doc, const WeaponInfo_t& w)
{
    if (!w.upgradeTarget)
        return nullptr;
    int n = w.upgradeTarget - 1;
    if (!doc.tables().isWeaponKnown(n))
        return nullptr;
    const WeaponInfo_t* up = &doc.tables().getWeaponInfo(n);
    return up == &w ? nullptr : up; // a weapon naming itself is no upgrade
}
} // namespace

// Null for a bad slot number as well as for an empty slot, so callers need no range check of their
// own.
const ArmamentRecord* WeaponInfo_t::GetSlotArmament(const KVORDocument& doc, int slot) const
{
    if (!ValidSlot(slot) || slots[slot].armsNumber == 0)
        return nullptr;
    return doc.tables().getArmament(slots[slot].armsNumber);
}

bool WeaponInfo_t::IsSlotUsed(int slot) const
{
    return ValidSlot(slot) && slots[slot].armsNumber > 0;
}

bool WeaponInfo_t::IsSlotAvailable(const KVORDocument& doc, int slot) const
{
    if (IsSlotUsed(slot))
        return true;
    // Research never changes which slots are used, so the plain upgrade record answers.
    const WeaponInfo_t* up = UpgradeOf(doc, *this);
    // Only one upgrade step is followed: IsSlotUsed looks at the upgrade's own slots and not at a
    // further upgrade.
    return up && up->IsSlotUsed(slot);
}

const char* WeaponInfo_t::GetSlotName(int slot) const
{
    return ValidSlot(slot) ? slots[slot].armsName : nullptr;
}

// Makes getters that read one armament field of the weapon's own slot. They give 0 for an empty or
// invalid slot, which cannot be told apart from a stored 0.
#define SLOT_FIELD(fn, field)                                                                                \
    int WeaponInfo_t::fn(const KVORDocument& doc, int slot) const                                            \
    {                                                                                                        \
        const ArmamentRecord* a = GetSlotArmament(doc, slot);                                                \
        return a ? a->field : 0;                                                                             \
    }
SLOT_FIELD(GetSlotArmsValue1, armsValue1)
SLOT_FIELD(GetSlotArmsValue2, armsValue2)
SLOT_FIELD(GetSlotArmsValue4, armsValue4)
SLOT_FIELD(GetSlotArmsFlags, flags)
SLOT_FIELD(GetSlotArmsValue3, armsValue3)
SLOT_FIELD(GetSlotArmsKind, kind)
SLOT_FIELD(GetSlotArmsValue6, armsValue6)
SLOT_FIELD(GetSlotArmsValue7, armsValue7)
SLOT_FIELD(GetSlotArmsGroup, group)
#undef SLOT_FIELD

int WeaponInfo_t::GetSlotArmsValue5(const KVORDocument& doc, int slot) const
{
    if (const ArmamentRecord* a = GetSlotArmament(doc, slot))
        return a->armsValue5;
    const WeaponInfo_t* up = UpgradeOf(doc, *this);
    // The class-qualified call runs this class's own version of the method, even where a derived
    // class overrides it.
    if (up && up->IsSlotUsed(slot))
        if (const ArmamentRecord* a = up->WeaponInfo_t::GetSlotArmament(doc, slot))
            return a->armsValue5;
    return 0;
}

int WeaponInfo_t::GetSlotAttack(const KVORDocument& doc, int slot, int code) const
{
    const ArmamentRecord* a = GetSlotArmament(doc, slot);
    return (a && code >= 0 && code < 9) ? a->attack[code] : 0;
}

// The choice depends on whether the slot is used, not on the value found: an own armament with
// attack 0 for this code answers 0 and the upgrade is not asked.
int WeaponInfo_t::GetSlotAttackAny(const KVORDocument& doc, int slot, int code) const
{
    if (IsSlotUsed(slot))
        return GetSlotAttack(doc, slot, code);
    const WeaponInfo_t* up = UpgradeOf(doc, *this);
    return (up && up->IsSlotUsed(slot)) ? up->WeaponInfo_t::GetSlotAttack(doc, slot, code) : 0;
}

// Resupply sorts ammo by this kind, so a slot that exists only through the upgrade still lands in
// the right part of the request.
int WeaponInfo_t::GetSlotArmsKindAny(const KVORDocument& doc, int slot) const
{
    if (IsSlotUsed(slot))
        return GetSlotArmsKind(doc, slot);
    const WeaponInfo_t* up = UpgradeOf(doc, *this);
    return (up && up->IsSlotUsed(slot)) ? up->WeaponInfo_t::GetSlotArmsKind(doc, slot) : ARMS_KIND_NONE;
}

int WeaponInfo_t::GetSlotCount(int slot) const
{
    return ValidSlot(slot) ? slots[slot].slotCount : 0;
}

int LayerGroup(int layer)
{
    if (layer == 3 || layer == 6)
        return 1;
    if (layer == 4 || layer == 5)
        return 2;
    return 0;
}

// Layer 3 is reported as 6 unless the weapon has the flag that keeps it at 3; other layers pass
// through unchanged.
int WeaponInfo_t::GetEffectiveLayer() const
{
    if (layer == 3)
        return (flags & WEAPON_FLAG_GROUND_AS_3) ? 3 : 6;
    return layer;
}

int WeaponInfo_t::GetLayerGroup() const
{
    return LayerGroup(layer);
}

// Classes 0 to 2 are for layers up to 2, and CanServiceTroop relies on them: it lets a supply
// truck serve class 1 only on land flagged for VTOL and class 2 only on land flagged for
// helicopters.
int WeaponInfo_t::GetMoveClass() const
{
    if (layer <= 2) {
        if (unitType == UNIT_VTOL)
            return 1;
        if (unitType >= 12 && unitType <= 15)
            return 2;
        return 0;
    }
    // Tested before the layer, so these two move types give class 5 on any layer above 2.
    if (moveType == 22 || moveType == 23)
        return 5;
    return layer == 3 ? 3 : 4;
}

int WeaponInfo_t::GetKindGroup() const
{
    if (moveType >= 3 && moveType <= 8)
        return 1;
    // Move type 29 has to be caught here, because the test for 17 and above would otherwise put it
    // in group 4.
    if ((moveType >= 9 && moveType <= 13) || moveType == 29)
        return 2;
    if (moveType >= 14 && moveType <= 16)
        return 3;
    if (moveType >= 17)
        return 4;
    return 0;
}

// Maps unit types to role classes by number range; a type that no range names falls into class 6.
int WeaponInfo_t::GetRoleClass() const
{
    int u = unitType;
    if (u <= 2 || (u >= 25 && u <= 28))
        return 1;
    if ((u >= 3 && u <= 5) || u == 12 || u == 16 || u == 17 || (u >= 20 && u <= 24) || u == 32)
        return 3;
    if (u == 9 || u == 15)
        return 5;
    if (u == 29 || (u >= 35 && u <= 40) || u == 47)
        return 4;
    return 6;
}

// The columns are not in step with the unit types, so a table is needed: type 12 is in column 13
// and type 24 in column 33. Types outside 0-47 get column 0.
int WeaponInfo_t::GetIconColumn(int u)
{
    static const int kColumns[48] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 16, 17,
                                     19, 20, 21, 22, 23, 24, 25, 26, 33, 28, 30, 29, 31, 32, 35, 36,
                                     37, 38, 39, 40, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54};
    return (u >= 0 && u < 48) ? kColumns[u] : 0;
}

bool WeaponInfo_t::IsUpgradeFaster(const KVORDocument& doc) const
{
    const WeaponInfo_t* up = UpgradeOf(doc, *this);
    return up && up->sets[0].moveRange > sets[0].moveRange;
}

// Not the plain opposite of IsUpgradeFaster: without an upgrade both are false. Both compare the
// move range of set 0 only, and an equal range counts as not faster.
bool WeaponInfo_t::IsUpgradeNotFaster(const KVORDocument& doc) const
{
    const WeaponInfo_t* up = UpgradeOf(doc, *this);
    return up && !(up->sets[0].moveRange > sets[0].moveRange);
}

// Six unit types have an icon class of their own, 48 to 53, for when the upgrade moves faster; the
// others keep their unit type as the class.
int WeaponInfo_t::GetIconClass(const KVORDocument& doc, bool useUpgrade) const
{
    if (!useUpgrade || !IsUpgradeFaster(doc))
        return unitType;
    switch (unitType) {
    case 22:
        return 48;
    case 27:
        return 49;
    case 28:
        return 50;
    case 29:
        return 51;
    case 24:
        return 52;
    case 30:
        return 53;
    default:
        return unitType;
    }
}

bool WeaponInfo_t::HasLoadoutSet(int set) const
{
    if (!ValidSet(set))
        return false;
    // The default set counts as present even if it loads no ammo, so a weapon with a valid default
    // set has at least one set.
    if (set == defaultSet)
        return true;
    for (int s = 0; s < kWeaponSlots; ++s)
        if (sets[set].ammo[s] > 0)
            return true;
    return false;
}

bool WeaponInfo_t::HasSeveralLoadoutSets() const
{
    int n = 0;
    for (int s = 0; s < kArmamentSets; ++s)
        n += HasLoadoutSet(s);
    return n > 1;
}

// A zero in the weapon's own set is replaced by the upgrade's ammo for the same set and slot.
// UpgradeOf serves as the check that the target is known and is not the weapon itself.
int WeaponInfo_t::GetSlotAmmoAny(const KVORDocument& doc, int set, int slot) const
{
    int v = GetSetAmmo(set, slot);
    if (v == 0 && upgradeTarget) {
        if (UpgradeOf(doc, *this))
            v = doc.skilledSetAmmo(upgradeTarget - 1, set, slot);
    }
    return v;
}

bool WeaponInfo_t::CanSetAttackLayer(const KVORDocument& doc, int set, int code) const
{
    if (!ValidSet(set))
        return false;
    for (int s = 0; s < kWeaponSlots; ++s) {
        if (!IsSlotUsed(s) || sets[set].ammo[s] == 0)
            continue;
        // Two codes have a second attack column that counts as well: column 6 for code 3 and
        // column 7 for code 1.
        if (GetSlotAttack(doc, s, code) > 0 || (code == 3 && GetSlotAttack(doc, s, 6) > 0) ||
            (code == 1 && GetSlotAttack(doc, s, 7) > 0))
            return true;
    }
    return false;
}

bool WeaponInfo_t::CanAttackAnyLayer(const KVORDocument& doc) const
{
    for (int l = 0; l < 6; ++l) {
        // A layer out of range is passed over however strong the armament is, so both a range and
        // a loaded slot with an attack value are required.
        if (attackRange[l] == 0)
            continue;
        for (int set = 0; set < kArmamentSets; ++set)
            if (HasLoadoutSet(set) && CanSetAttackLayer(doc, set, l))
                return true;
    }
    return false;
}

// Picks the slot that stands for a set, -1 when the set loads nothing. The first pass looks for a
// slot that no other set loads: if set 0 loads slots 0 and 1 and set 1 loads slots 0 and 2, set 1
// gets slot 2.
int WeaponInfo_t::ChooseSlotForSet(const KVORDocument& doc, int set) const
{
    if (!ValidSet(set))
        return -1;
    for (int s = 0; s < kWeaponSlots; ++s) {
        if (!IsSlotAvailable(doc, s) || GetSlotAmmoAny(doc, set, s) <= 0)
            continue;
        bool elsewhere = false;
        for (int o = 0; o < kArmamentSets; ++o)
            if (o != set && HasLoadoutSet(o) && GetSlotAmmoAny(doc, o, s) > 0)
                elsewhere = true;
        if (!elsewhere)
            return s;
    }
    // Reached when every loaded slot is shared with another set. Some unit types then prefer the
    // slot for their task over the first one.
    int preferred = (unitType == 11 || unitType == 36) ? ARMS_KIND_SUPPLY
                    : unitType == 38                   ? ARMS_KIND_ENGINEERING
                                                       : ARMS_KIND_NONE;
    int found = -1;
    for (int s = 0; s < kWeaponSlots; ++s) {
        if (!IsSlotAvailable(doc, s) || GetSlotAmmoAny(doc, set, s) <= 0)
            continue;
        // The first loaded slot is kept as the answer unless a later one is of the preferred kind.
        if (found < 0)
            found = s;
        else if (GetSlotArmsKindAny(doc, s) == preferred)
            return s;
    }
    return found;
}

// Layer 3 is the answer when the set has no slot or the slot has no attack above 0. On a tie the
// lower code wins: attacks 0, 40, 0, 40 give 1.
int WeaponInfo_t::GetBestAttackLayer(const KVORDocument& doc, int set) const
{
    int slot = ChooseSlotForSet(doc, set);
    if (slot < 0)
        return 3;
    int best = 0, at = 3;
    for (int code = 0; code < 6; ++code) {
        int v = GetSlotAttackAny(doc, slot, code);
        if (v > best) {
            best = v;
            at = code;
        }
    }
    return at;
}

// Only a strictly longer range replaces the current one, so equal ranges go to the lowest layer.
int WeaponInfo_t::GetLongestAttackRangeLayer() const
{
    int at = 0;
    for (int l = 1; l < 6; ++l)
        if (attackRange[l] > attackRange[at])
            at = l;
    return at;
}

int WeaponInfo_t::GetLongestSightLayer() const
{
    int at = 0;
    for (int l = 1; l < 6; ++l)
        if (sightRange[l] > sightRange[at])
            at = l;
    // When layers 0 and 1 tie for the longest sight, layer 1 is preferred; this also holds when
    // all ranges are 0.
    if (at == 0 && sightRange[0] == sightRange[1])
        return 1;
    return at;
}

int WeaponInfo_t::GetMaxSightRange() const
{
    return sightRange[GetLongestSightLayer()];
}

int WeaponInfo_t::CountCargoCompartments() const
{
    int n = 0;
    for (uint16_t m : cargoMask)
        n += m != 0;
    return n;
}

// One shared bit in one compartment is enough. The free room in the compartment is not looked at.
bool WeaponInfo_t::CanCarryClass(uint16_t bits) const
{
    for (uint16_t m : cargoMask)
        if (m & bits)
            return true;
    return false;
}

bool WeaponInfo_t::IsMissileSlot(const KVORDocument& doc, int slot) const
{
    int k = GetSlotArmsKind(doc, slot);
    return k == ARMS_KIND_CRUISE_MISSILE || k == ARMS_KIND_BALLISTIC_MISSILE;
}

// Missile slots are left out, so a weapon whose only ranged armaments are cruise or ballistic
// missiles gives false.
bool WeaponInfo_t::HasRangedSlot(const KVORDocument& doc) const
{
    for (int s = 0; s < kWeaponSlots; ++s)
        if (IsSlotUsed(s) && GetSlotArmsValue3(doc, s) > 0 && !IsMissileSlot(doc, s))
            return true;
    return false;
}

namespace {
// Looks at the weapon's own slots only; an armament that comes with the upgrade does not count.
bool HasSlotOfKind(const KVORDocument& doc, const WeaponInfo_t& w, int kind)
{
    for (int s = 0; s < kWeaponSlots; ++s)
        if (w.IsSlotUsed(s) && w.GetSlotArmsKind(doc, s) == kind)
            return true;
    return false;
}
} // namespace

bool WeaponInfo_t::HasSupplySlot(const KVORDocument& doc) const
{
    return HasSlotOfKind(doc, *this, ARMS_KIND_SUPPLY);
}
bool WeaponInfo_t::HasEcmSlot(const KVORDocument& doc) const
{
    return HasSlotOfKind(doc, *this, ARMS_KIND_ECM);
}
bool WeaponInfo_t::HasSelfDestructSlot(const KVORDocument& doc) const
{
    return HasSlotOfKind(doc, *this, ARMS_KIND_SELF_DESTRUCT);
}

// The slot must have armsValue2 above 0 too; armsValue6 alone is not enough.
bool WeaponInfo_t::HasSlotWithArmsValue6(const KVORDocument& doc) const
{
    for (int s = 0; s < kWeaponSlots; ++s)
        if (IsSlotUsed(s) && GetSlotArmsValue2(doc, s) > 0 && GetSlotArmsValue6(doc, s) > 0)
            return true;
    return false;
}

// Gives numbered access to a run of fields: 0-6 are the layer ratings, and other numbers past 9 or
// below 0 give 0.
int WeaponInfo_t::GetWord72(int n) const
{
    if (n >= 0 && n < 7)
        return layerRating[n];
    switch (n) {
    case 7:
        return serviceFlags;
    case 8:
        // Two bytes share this word, the default set in the low one: set 2 with 3 equipment slots
        // gives 2 + 3 * 256 = 770.
        return defaultSet | (equipmentSlotCount << 8);
    case 9:
        return upgradeTarget;
    default:
        return 0;
    }
}

// Prices count parts out of a whole unit. In a campaign, 10 members at 50 with 80 percent make
// 400; 3 of 4 parts make 300, and a cost factor of 1.5 makes 450. Outside a campaign costPercent
// has no effect.
int WeaponInfo_t::CalcCost(const KVORDocument& doc, int costPercent, int count, int of) const
{
    if (of == 0)
        of = 1;
    // More parts than the whole are charged as the whole.
    if (count > of)
        count = of;
    long long unit = (long long)members * unitPrice;
    if (doc.turn().isCampaign())
        unit = (long long)((unsigned long long)unit * unsigned(costPercent) / 100u);
    if (unit < 1)
        unit = 1;
    long long v = unit * count / of;
    float factor = doc.weaponCostFactor(*this);
    v = (long long)std::floor(double(v) * factor);
    // The result stays between 1 and the largest int, so nothing is ever free and the conversion
    // cannot overflow.
    return v < 1 ? 1 : int(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
}

// Reads a cell of ones and zeros as a binary number with the last character as bit 0: "101" gives
// 5. Characters beyond the last 16 are ignored, and a null cell gives 0.
uint16_t ParseCargoMask(const char* cell)
{
    uint16_t mask = 0;
    size_t len = cell ? std::strlen(cell) : 0;
    for (size_t i = 0; i < len && i < 16; ++i)
        if (cell[len - 1 - i] == '1')
            mask |= uint16_t(1u << i);
    return mask;
}

// Adds one record per weapon line. True means the file was read to its end; false means reading
// stopped early or a pool or the table was full. Records stored before that stay in the table, so
// a caller must not take false for an empty table.
bool ParseWeaponTable(TextTableFile& file, WeaponTable& table, const ArmamentTable& arms,
                      LoadProblems& problems)
{
    char line[kLineBufferSize];
    Cells c;
    int accepted = 0;
    while (true) {
        bool stopped;
        if (!NextTableLine(file, line, c, "WEAPON.DAT", table.count, problems, stopped))
            return !stopped;
        // Lines that do not begin with a digit, such as headings, are not weapon records.
        if (!(line[0] >= '0' && line[0] <= '9'))
            continue;
        if (table.count >= kWeaponCapacity) {
            problems.add("WEAPON.DAT: more than %d weapons; the rest is ignored", kWeaponCapacity);
            return false;
        }
        WeaponInfo_t w;
        int number = CellInt(c[0]);
        if (number < 0 || number >= kWeaponIndexSize) {
            problems.add("WEAPON.DAT: weapon number %d outside 0-%d; line skipped", number,
                         kWeaponIndexSize - 1);
            continue;
        }
        w.number = uint16_t(number);
        // Counts the accepted lines, apart from the weapon number, which comes from the file and
        // may have gaps.
        w.recordIndex = uint16_t(accepted++);
        w.name = table.names.Intern(c[1]);
        if (!w.name) {
            problems.add("WEAPON.DAT: weapon name pool full; table stops at %d records", table.count);
            return false;
        }
        w.isDefined = 1;
        w.layer = uint8_t(CellKeyword(c[2], kLayerKeywords, 6));
        w.moveType = uint8_t(CellKeyword(c[3], kMoveTypeKeywords, 26));
        w.unitType = uint8_t(CellKeyword(c[4], kUnitTypeKeywords, UNIT_TYPE_COUNT));
        w.members = uint8_t(CellInt(c[6]));
        w.strengthPerMember = uint8_t(CellInt(c[7]));
        w.weaponValue1 = uint8_t(CellInt(c[8]));
        w.weaponValue2 = uint8_t(CellInt(c[9]));
        w.rating1 = uint8_t(CellInt(c[10]));
        w.rating2 = uint8_t(CellInt(c[11]));
        w.rating3 = uint8_t(CellInt(c[12]));
        w.weaponValue3 = uint8_t(CellInt(c[13]));
        // Cells 14 to 21 each switch one flag, but the bits do not follow the cell order: a mark
        // in cell 16 sets 0x100.
        static const uint16_t kFlagBits[8] = {0x40, 0x80, 0x100, 0x1000, 0x400, 0x800, 0x4, 0x1};
        for (int i = 0; i < 8; ++i)
            if (CellIsMark(c[14 + i]))
                w.flags |= kFlagBits[i];
        w.percentValue = uint8_t(CellInt(c[22]));
        // Sight ranges for layers 1-5 are in cells 23-27 and attack ranges in cells 28-32. Layer 0
        // has no cell.
        for (int l = 1; l <= 5; ++l) {
            w.sightRange[l] = uint8_t(CellInt(c[22 + l]));
            w.attackRange[l] = uint8_t(CellInt(c[27 + l]));
        }
        w.unitPrice = CellInt(c[33]);
        for (int k = 0; k < kCargoCompartments; ++k) {
            w.cargoMask[k] = ParseCargoMask(c[34 + 2 * k]);
            w.cargoCapacity[k] = uint8_t(CellInt(c[35 + 2 * k]));
        }
        static const uint16_t kClassBits[9] = {0, 0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2};
        // The keyword's position selects the class bit, and position 0 means no class.
        w.carrierClass = kClassBits[CellKeyword(c[50], kCarrierClassKeywords, 9)];
        if (StrCompareAll(c[51], kLandingShipMark) == 0)
            w.flags |= WEAPON_FLAG_LANDING_SHIP;
        for (int code = 1; code < 7; ++code)
            w.layerRating[code] = uint16_t(CellInt(c[52]));
        // These are the bits CanServiceTroop tests in the receiver: 0x2 for tanker aircraft, 0x1
        // for supply trucks and 0x4 for supply ships.
        if (CellIsMark(c[53]))
            w.serviceFlags |= 0x2;
        if (CellIsMark(c[54]))
            w.serviceFlags |= 0x1;
        if (CellIsMark(c[55]))
            w.serviceFlags |= 0x4;
        w.defaultSet = uint8_t(CellInt(c[56]));
        // The default set is used as an index into the sets, so a number outside them must not be
        // kept.
        if (w.defaultSet >= kArmamentSets) {
            problems.add("WEAPON.DAT: weapon %d default set %d outside 0-3; set 0 used", number,
                         w.defaultSet);
            w.defaultSet = 0;
        }
        int up = CellInt(c[57]);
        // Stored plus 1, as UpgradeOf expects: a cell of 12 becomes 13. An empty, zero or negative
        // cell means no upgrade, so weapon 0 cannot be a target.
        w.upgradeTarget = up > 0 ? uint16_t(int64_t(up) + 1) : 0; // no overflow on a huge cell
        for (int s = 0; s < kWeaponSlots; ++s) {
            const char* n1 = c[58 + 4 * s];
            const char* n2 = c[59 + 4 * s];
            WeaponSlotEntry& slot = w.slots[s];
            slot.armsName = table.slotNames.Intern(n1);
            slot.armsSecondName = table.slotSecondNames.Intern(n2);
            if (!slot.armsName || !slot.armsSecondName) {
                problems.add("WEAPON.DAT: slot armament name pool full; table stops at %d records",
                             table.count);
                return false;
            }
            slot.slotCount = uint8_t(CellInt(c[60 + 4 * s]));
            if (n1[0]) {
                int a = FindArmament(arms, n1, n2, -1);
                // An unknown armament is reported but the weapon is kept; number 0 makes
                // IsSlotUsed treat the slot as empty.
                if (a == 0)
                    problems.add("WEAPON.DAT: weapon %d slot %d names an armament the armament table lacks",
                                 number, s);
                slot.armsNumber = uint16_t(a);
            }
        }
        for (int set = 0; set < kArmamentSets; ++set) {
            ArmamentSetEntry& e = w.sets[set];
            // Each set takes nine cells, five for ammo and four for movement, set value and fuel,
            // so set 2 starts at cell 96.
            int base = 78 + 9 * set;
            for (int s = 0; s < kWeaponSlots; ++s)
                e.ammo[s] = uint8_t(CellInt(c[base + s]));
            e.moveRange = uint8_t(CellInt(c[base + 5]));
            e.moveRange2 = uint8_t(CellInt(c[base + 6]));
            e.moveRange2Copy = e.moveRange2;
            e.setValue = uint8_t(CellInt(c[base + 7]));
            e.fuel = uint16_t(CellInt(c[base + 8]));
        }
        w.pictureNumber = uint16_t(CellInt(c[114]));
        for (int i = 0; i < 4; ++i)
            w.mediaNumber[i] = uint16_t(CellInt(c[115 + i]));
        w.equipmentSlotCount = 0;
        for (int j = 0; j < 4 && c.Has(119 + j); ++j) {
            int v = CellInt(c[119 + j]);
            // The type is stored plus 1, so a cell of -1 becomes 0 and is not counted: cells 3,
            // -1, 7 give types 4, 0, 8 and a count of 2.
            w.sets[j].equipmentType = uint8_t(int64_t(v) + 1);
            if (v != -1)
                ++w.equipmentSlotCount;
        }
        w.lastNumber = uint16_t(CellInt(c[123])); // an absent cell reads as empty
        table.records[table.count].Assign(w);
        ++table.count;
        // The index holds the record's position plus 1, so the count must be raised first. If a
        // weapon number occurs twice, both records remain and the index leads to the later one.
        table.index[w.number] = uint16_t(table.count);
    }
}

// Takes a percentage of the price of one member or of the full unit and rounds up: 33 percent of
// 50 is 16.5, so 17. Unlike CalcCost, it can give 0.
int WeaponInfo_t::CalcPrice(int ratePercent, bool fullUnit) const
{
    uint32_t product = uint32_t(ratePercent) * uint32_t(unitPrice);
    if (fullUnit)
        product *= uint32_t(members);
    return int(std::ceil(double(float(product)) * 0.01));
}

} // namespace ov::model
