// Rules on one troop: weapon slots and firing tests, supply amounts, sight,
// movement, experience and skills (cargo in troop_cargo.cpp). They read the game
// document passed by the caller for weapons, options and other troops.
#include "model/character_level.h"
#include "model/corps_state.h"
#include "model/document_services.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/troop_internal.h"
#include "model/turn_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/sjis_text.h"

namespace ov::model {

using namespace troop_detail;

// A troop that holds its own weapon pointer uses it, and otherwise weaponNo picks the entry from
// the document's tables. The rules below go through here, so setting that pointer changes firing,
// sight, movement and supply together.
const WeaponInfo_t* TroopRecord::Weapon(const KVORDocument& doc) const
{
    if (weapon)
        return weapon;
    return &doc.tables().getWeaponInfo(weaponNo);
}

// False only when the fatigue option is on and condition is exactly 100; at 99, or with the option
// off, the troop passes. The firing tests below use this as their first gate.
bool TroopRecord::IsValue58NotAtHundred(KVORDocument& doc) const
{
    return !(doc.turn().getRuleOption(kOption37Fatigue) && condition == 100);
}

// A true result also proves that Weapon is not null, which is why callers dereference it without a
// test of their own. The slot indexes ammo directly, so it must be 0 to 4.
bool TroopRecord::IsSlotLoaded(KVORDocument& doc, int slot) const
{
    const WeaponInfo_t* w = Weapon(doc);
    return w && w->IsSlotUsed(slot) && ammo[slot] > 0;
}

bool TroopRecord::CanAttackLayer(KVORDocument& doc, int layer) const
{
    if (!IsValue58NotAtHundred(doc))
        return false;
    const WeaponInfo_t* w = Weapon(doc);
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(doc, s) && w->GetSlotAttack(doc, s, layer) > 0)
            return true;
    return false;
}

// Returns the slot's arms value 1 if it passes every test, else 0. Every bit of required must be
// set in the slot's flags, while a single bit of excluded rules it out. Missile slots never
// qualify, nor do slots with no attack against the layer.
int TroopRecord::SlotValueIf(KVORDocument& doc, int layer, int slot, bool indirect, int required,
                             int excluded) const
{
    if (!IsValue58NotAtHundred(doc) || !IsSlotLoaded(doc, slot))
        return 0;
    const WeaponInfo_t* w = Weapon(doc);
    // Folding the indirect bit into the mask lets one comparison cover both conditions: required
    // 0x01 becomes 0x81, and a slot with flags 0x80 then fails.
    if (indirect)
        required |= 0x80;
    int flags = w->GetSlotArmsFlags(doc, slot);
    if (w->IsMissileSlot(doc, slot) || (flags & required) != required || (flags & excluded))
        return 0;
    if (w->GetSlotAttack(doc, slot, layer) <= 0)
        return 0;
    int v = w->GetSlotArmsValue1(doc, slot);
    // Negative values become 0, so callers can read 0 as "slot not usable".
    return v > 0 ? v : 0;
}

int TroopRecord::BestSlotValue(KVORDocument& doc, int layer, bool indirect, int required, int excluded) const
{
    int best = 0;
    for (int s = 0; s < 5; ++s)
        best = std::max(best, SlotValueIf(doc, layer, s, indirect, required, excluded));
    return best;
}

// Returns the first slot in index order that reaches the minimum, not the strongest one, or -1 if
// none does.
int TroopRecord::FindSlotAtLeast(KVORDocument& doc, int layer, int minimum, bool indirect, int required,
                                 int excluded) const
{
    for (int s = 0; s < 5; ++s) {
        int v = SlotValueIf(doc, layer, s, indirect, required, excluded);
        // The test for v > 0 keeps unusable slots out when the minimum is 0 or less.
        if (v > 0 && v >= minimum)
            return s;
    }
    return -1;
}

// Unlike SlotValueIf, this looks at the kind of arms and does not ask whether the slot can attack
// a given layer or is a missile slot.
int TroopRecord::SlotValueOfKind(KVORDocument& doc, int kind, bool indirectOnly, int slot) const
{
    if (!IsValue58NotAtHundred(doc) || !IsSlotLoaded(doc, slot))
        return 0;
    const WeaponInfo_t* w = Weapon(doc);
    if (w->GetSlotArmsKind(doc, slot) != kind || (indirectOnly && !(w->GetSlotArmsFlags(doc, slot) & 0x80)))
        return 0;
    int v = w->GetSlotArmsValue1(doc, slot);
    return v > 0 ? v : 0;
}

// Appends to the list without clearing it. The result tells whether this call added a slot, not
// whether the list holds one.
bool TroopRecord::ListFireableSlots(KVORDocument& doc, bool readyOnly, std::vector<int>& list,
                                    bool indirectOnly) const
{
    if (!IsValue58NotAtHundred(doc))
        return false;
    const WeaponInfo_t* w = Weapon(doc);
    bool any = false;
    for (int s = 0; s < 5; ++s) {
        if (!IsSlotLoaded(doc, s) || w->GetSlotArmsValue6(doc, s) <= 0)
            continue;
        if ((readyOnly && slotWait[s] != 0) || (indirectOnly && !(w->GetSlotArmsFlags(doc, s) & 0x80)))
            continue;
        list.push_back(s);
        any = true;
    }
    return any;
}

// The shortest wait among loaded slots with a positive arms value 6; waits of 3 and 1 give 1. With
// no such slot the result is also 0, so 0 alone does not prove that something can fire.
int TroopRecord::MinSlotWait(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    int best = -1;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(doc, s) && w->GetSlotArmsValue6(doc, s) > 0 && (best < 0 || slotWait[s] < best))
            best = slotWait[s];
    return best < 0 ? 0 : best;
}

// Matches only the self-destruct kind. Slots are appended to whatever the list already holds, and
// the count covers just those added here.
int TroopRecord::ListSlotsOfKind(KVORDocument& doc, std::vector<int>& list) const
{
    int n = 0;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(doc, s) && Weapon(doc)->GetSlotArmsKind(doc, s) == ARMS_KIND_SELF_DESTRUCT) {
            list.push_back(s);
            ++n;
        }
    return n;
}

int TroopRecord::FindKind10Slot(KVORDocument& doc) const
{
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(doc, s) && Weapon(doc)->GetSlotArmsKind(doc, s) == ARMS_KIND_ECM)
            return s;
    return -1;
}

// A negative slot asks for strength without any arms: engineers count 5 per member, so 10 members
// give 50, and other troops use GetStrengthPercent. For a real slot, value 3 of 4, a count of 2
// and 10 members give 80.
int TroopRecord::AttackStrength(KVORDocument& doc, int slot) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 0;
    if (slot < 0)
        return w->unitType == UNIT_ENGINEERS ? CountMembers() * 5 : GetStrengthPercent(doc);
    return w->GetSlotArmsValue3(doc, slot) * w->GetSlotCount(slot) * CountMembers();
}

// No character, or a layer outside 0 to 5, yields skill 0. ApplySkillFactor treats that as a 20
// percent cut, not as neutral.
int TroopRecord::GetCharacterLayerSkill(KVORDocument& doc, int layer) const
{
    const CharacterRecord* c = CharacterOf(doc, *this);
    return (c && layer >= 0 && layer < 6) ? c->layerValueA[layer] : 0;
}

int TroopRecord::GetCharacterLevel(KVORDocument& doc) const
{
    const CharacterRecord* c = CharacterOf(doc, *this);
    return c ? CharacterLevelFromExperience(c->experience) : 0;
}

namespace {
// Skill 40 leaves the value unchanged, and each point either side shifts it by half a percent. A
// value of 50 becomes 40 at skill 0 and 65 at skill 100. The result never drops below 1.
int ApplySkillFactor(int v, int skill)
{
    double r = v + (skill * 0.005 - 0.2) * v;
    return r < 2 ? 1 : int(r);
}
} // namespace

// The layer argument picks the attack value, but the character's skill is taken for the weapon's
// own layer. Zero and negative attacks return untouched, so the minimum of 1 cannot turn them into
// a hit.
int TroopRecord::GetSlotPower(KVORDocument& doc, int slot, int layer) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 0;
    int v = w->GetSlotAttack(doc, slot, layer);
    if (v <= 0)
        return v;
    // Night scaling comes before skill and truncates: attack 55 at 50 percent gives 27, which
    // skill 0 lowers to 21.
    if (doc.isNightTurn())
        v = v * w->percentValue / 100;
    return ApplySkillFactor(v, GetCharacterLayerSkill(doc, w->layer));
}

int TroopRecord::GetWeaponValueScaled(KVORDocument& doc, int n) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 0;
    int v = w->GetWord72(n);
    return v <= 0 ? v : ApplySkillFactor(v, GetCharacterLayerSkill(doc, w->layer));
}

int TroopRecord::GetSightRange(KVORDocument& doc, int layer) const
{
    if (blinded)
        return 1;
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 1;
    // Without the layered scouting option, or with a layer outside 0 to 5, the weapon's longest
    // sight range serves for every layer.
    double b = (doc.turn().getRuleOption(kOption32LayeredScouting) && layer >= 0 && layer < 6)
                   ? w->sightRange[layer]
                   : w->GetMaxSightRange();
    if (doc.isNightTurn())
        b = int(b * w->percentValue / 100);
    // Each level adds 3 percent of the base, truncated at the end: base 10 at level 5 gives 11.5,
    // so 11.
    int r = int(GetLevel() * 0.3 * b / 10 + b);
    return r < 1 ? 1 : r;
}

int TroopRecord::GetSetAmmo(KVORDocument& doc, int slot) const
{
    const WeaponInfo_t* w = Weapon(doc);
    return w ? w->GetSetAmmo(armamentSet, slot) : 0;
}

int TroopRecord::GetMoveRange(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    return w ? std::min<int>(w->GetArmsParam0(armamentSet), fuel) : 0;
}

// Half the fuel is rounded down, so 9 units allow at most 4.
int TroopRecord::GetMoveRangeHalfFuel(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    return w ? std::min<int>(w->GetArmsParam1(armamentSet), fuel / 2) : 0;
}

int TroopRecord::GetFuelPercent(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    int capacity = w ? w->GetArmsFuel(armamentSet) : 0;
    return capacity ? fuel * 100 / capacity : 0;
}

// The result is in tenths, with 10 for full strength, despite the name.
int TroopRecord::GetStrengthPercent(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 0;
    // A single-member weapon is measured by that member's remaining strength. Rounding up keeps a
    // survivor above zero: 1 of 20 gives 1. Larger troops count members and round down, so 3 of 4
    // gives 7.
    if (w->members == 1) {
        int full = std::max<int>(w->strengthPerMember, 1);
        return (members[0] * 10 + full - 1) / full;
    }
    return CountMembers() * 10 / std::max<int>(w->members, 1);
}

int TroopRecord::FreeMemberSlots(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (w && w->unitType == UNIT_HQ)
        return 0;
    return std::max(0, MemberSlotCount() - CountMembers());
}

bool TroopRecord::HasWeakMember(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    // Zero entries are skipped, so an empty place does not count as a weak member.
    for (uint8_t m : members)
        if (m && m < w->strengthPerMember)
            return true;
    return false;
}

// Takes the larger load of the troop's own weapon and its alternate, whereas GetSetAmmo looks at
// the current weapon only.
int TroopRecord::GetAmmo(KVORDocument& doc, int slot) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 0;
    int v = w->GetSetAmmo(armamentSet, slot);
    if (weapon && weapon->alternate)
        v = std::max(v, weapon->alternate->GetSetAmmo(armamentSet, slot));
    return v;
}

int TroopRecord::GetSlotPrice(KVORDocument& doc, int slot) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 0;
    int v = w->IsSlotUsed(slot) ? w->GetSlotArmsValue5(doc, slot) : 0;
    if (weapon && weapon->alternate && weapon->alternate->IsSlotUsed(slot))
        v = std::max(v, weapon->alternate->GetSlotArmsValue5(doc, slot));
    return v;
}

bool TroopRecord::NeedsFuel(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    return w && fuel < w->GetArmsFuel(armamentSet);
}

// Compares with GetAmmo, so a troop holding the 4 rounds its current weapon takes still needs
// supply if the alternate takes 6.
bool TroopRecord::NeedsResupply(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    for (int s = 0; s < 5; ++s)
        if (w->IsSlotAvailable(doc, s) && GetAmmo(doc, s) > ammo[s])
            return true;
    return false;
}

namespace {
// The kind alone is not enough; the slot's name must match exactly too. The null test has to stay
// ahead of strcmp.
bool IsEngineeringSlot(const KVORDocument& doc, const WeaponInfo_t& w, int s)
{
    const char* name = w.GetSlotName(s);
    return w.GetSlotArmsKind(doc, s) == ARMS_KIND_ENGINEERING && name &&
           std::strcmp(name, kEngineeringSuppliesName) == 0;
}
} // namespace

int TroopRecord::SumAmmoOfKind6(KVORDocument& doc) const
{
    int n = 0;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(doc, s) && Weapon(doc)->GetSlotArmsKind(doc, s) == ARMS_KIND_SUPPLY)
            n += ammo[s];
    return n;
}

// Drains slots in index order: taking 5 from slots holding 3 and 4 leaves 0 and 2. A shortfall is
// not reported, so compare with SumAmmoOfKind6 first if the full amount matters.
void TroopRecord::UseAmmoOfKind6(KVORDocument& doc, int n)
{
    for (int s = 0; s < 5 && n > 0; ++s)
        if (IsSlotLoaded(doc, s) && Weapon(doc)->GetSlotArmsKind(doc, s) == ARMS_KIND_SUPPLY) {
            // Taking no more than the slot holds keeps the 8-bit count from wrapping below zero.
            int take = std::min<int>(n, ammo[s]);
            ammo[s] = uint8_t(ammo[s] - take);
            n -= take;
        }
}

int TroopRecord::SumEngineeringSupplies(KVORDocument& doc) const
{
    int n = 0;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(doc, s) && IsEngineeringSlot(doc, *Weapon(doc), s))
            n += ammo[s];
    return n;
}

// Works like UseAmmoOfKind6, and must select the same slots as SumEngineeringSupplies for the sum
// to match what can be spent.
void TroopRecord::UseEngineeringSupplies(KVORDocument& doc, int n)
{
    for (int s = 0; s < 5 && n > 0; ++s)
        if (IsSlotLoaded(doc, s) && IsEngineeringSlot(doc, *Weapon(doc), s)) {
            int take = std::min<int>(n, ammo[s]);
            ammo[s] = uint8_t(ammo[s] - take);
            n -= take;
        }
}

// Refills ammo and fuel to the new set's full load, discarding what was left. An invalid set
// changes nothing.
void TroopRecord::SelectArmamentSet(KVORDocument& doc, int set)
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w || !WeaponInfo_t::ValidSet(set))
        return;
    armamentSet = uint8_t(set);
    for (int s = 0; s < 5; ++s)
        ammo[s] = uint8_t(w->GetSetAmmo(set, s));
    fuel = uint16_t(w->GetArmsFuel(set));
}

// Gives the same amount to the troop and its character, but the result reports only a rise in the
// troop's level.
bool TroopRecord::AddExperience(KVORDocument& doc, int a)
{
    int before = GetLevel();
    // The 64-bit sum is capped before it is stored, so a large gain cannot wrap around.
    if (SetExperience(std::min<int64_t>(int64_t(experience) + a, kMaxTroopExperience)) &&
        doc.services().unlockAchievement)
        doc.services().unlockAchievement(9);
    int c = GetCharacterIndex();
    if (c >= 0 && c < kCharacterCapacity) {
        CharacterRecord& ch = doc.corps().getCorpsInfo().characters[c];
        // Characters numbered 500 or higher gain nothing here.
        if (ch.number < 500 &&
            ch.SetExperience(std::min<int64_t>(int64_t(ch.experience) + a, kMaxCharacterExperience)) &&
            doc.services().unlockAchievement)
            doc.services().unlockAchievement(8);
    }
    bool rose = GetLevel() > before;
    if (rose && side == 0)
        if (const auto& mark = GetTroopNotices().levelUpMark)
            mark(col, row);
    return rose;
}

void TroopRecord::SetActed(KVORDocument& doc)
{
    // The flag is set before the early returns, so it holds even for troops that are off the map.
    flags |= TROOP_ACTED;
    const WeaponInfo_t* w = Weapon(doc);
    // Mines next to a troop that acted in the phase of side s are known to s.
    const int side = doc.turn().phase().GetCurrentSide();
    // The side becomes a bit in an 8-bit mask, hence the limit of 0 to 7.
    if (!w || !IsStandingOnMap() || side < 0 || side > 7)
        return;
    // Layer 3 reveals hexes with mine mark 1 and layer 4 those with mark 2; other layers reveal
    // none.
    int mineKind = w->layer == 3 ? 1 : w->layer == 4 ? 2 : 0;
    if (!mineKind)
        return;
    for (int d = 0; d < 6; ++d) {
        HexPos p = doc.map().neighbour(col, row, d);
        if (p.col >= 0 && doc.map().getHex(p.col, p.row).mineMark == mineKind) {
            // The bit is added to the mask, so what other sides know is kept; side 2 adds 4.
            doc.map().getHex(p.col, p.row).sideMarkMask |= uint8_t(1u << side);
            doc.map().noteTerrainChanged();
        }
    }
}

namespace {
// Only the first entry of skillList counts. Entries are stored one higher than the number looked
// up, leaving 0 for "no skill". The skill fills either the additive pair or the proportional pair,
// and the other pair stays 0.
void SkillSums(KVORDocument& doc, const TroopRecord& t, int& additiveA, int& propA, int& additiveB,
               int& propB)
{
    additiveA = propA = additiveB = propB = 0;
    if (t.skillList[0] == 0)
        return;
    const SkillRecord& s = doc.tables().findSkill(t.skillList[0] - 1);
    (s.IsAdditive() ? additiveA : propA) += s.skillValueA;
    (s.IsAdditive() ? additiveB : propB) += s.skillValueB;
}
} // namespace

int TroopRecord::GetSkillValueA(KVORDocument& doc) const
{
    int a, pa, b, pb;
    SkillSums(doc, *this, a, pa, b, pb);
    return a;
}
int TroopRecord::GetSkillValueAProportional(KVORDocument& doc) const
{
    int a, pa, b, pb;
    SkillSums(doc, *this, a, pa, b, pb);
    return pa;
}
int TroopRecord::GetSkillValueB(KVORDocument& doc) const
{
    int a, pa, b, pb;
    SkillSums(doc, *this, a, pa, b, pb);
    return b;
}
int TroopRecord::GetSkillValueBProportional(KVORDocument& doc) const
{
    int a, pa, b, pb;
    SkillSums(doc, *this, a, pa, b, pb);
    return pb;
}

// Level n needs 1500 times n squared, so 5999 is level 1 and 6000 is level 2. The top is level 9,
// at 121500.
int CharacterLevelFromExperience(uint32_t experience)
{
    int n = 0;
    for (int i = 1; i <= 9; ++i)
        n += uint32_t(1500 * i * i) <= experience;
    return n;
}

// The fraction of the way to the next level: 3750 lies halfway between 1500 and 6000 and gives
// 0.5. Level 9 has no next threshold and counts as full.
float CharacterLevelProgress(uint32_t experience)
{
    const int level = CharacterLevelFromExperience(experience);
    if (level >= 9)
        return 1.0f;
    const double low = 1500.0 * level * level, high = 1500.0 * (level + 1) * (level + 1);
    return float((double(experience) - low) / (high - low));
}

} // namespace ov::model
