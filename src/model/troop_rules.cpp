// Rules on one troop: weapon slots and firing tests, supply amounts, sight,
// movement, experience and skills (cargo in troop_cargo.cpp). They read the game
// document (GetGameDocument) for weapons, options and other troops.
#include "model/game_document.h"
#include "model/troop_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/sjis_text.h"

namespace ov::model {

using namespace troop_detail;

const WeaponInfo_t* TroopRecord::Weapon() const
{
    if (weapon)
        return weapon;
    KVORDocument* doc = Doc();
    return doc ? &doc->getWeaponInfo(weaponNo) : nullptr;
}

bool TroopRecord::IsValue58NotAtHundred() const
{
    KVORDocument* doc = Doc();
    return !(doc && doc->getRuleOption(37) && condition == 100);
}

bool TroopRecord::IsSlotLoaded(int slot) const
{
    const WeaponInfo_t* w = Weapon();
    return w && w->IsSlotUsed(slot) && ammo[slot] > 0;
}

bool TroopRecord::CanAttackLayer(int layer) const
{
    if (!IsValue58NotAtHundred())
        return false;
    const WeaponInfo_t* w = Weapon();
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(s) && w->GetSlotAttack(s, layer) > 0)
            return true;
    return false;
}

int TroopRecord::SlotValueIf(int layer, int slot, bool indirect, int required, int excluded) const
{
    if (!IsValue58NotAtHundred() || !IsSlotLoaded(slot))
        return 0;
    const WeaponInfo_t* w = Weapon();
    if (indirect)
        required |= 0x80;
    int flags = w->GetSlotArmsFlags(slot);
    if (w->IsMissileSlot(slot) || (flags & required) != required || (flags & excluded))
        return 0;
    if (w->GetSlotAttack(slot, layer) <= 0)
        return 0;
    int v = w->GetSlotArmsValue1(slot);
    return v > 0 ? v : 0;
}

int TroopRecord::BestSlotValue(int layer, bool indirect, int required, int excluded) const
{
    int best = 0;
    for (int s = 0; s < 5; ++s)
        best = std::max(best, SlotValueIf(layer, s, indirect, required, excluded));
    return best;
}

int TroopRecord::FindSlotAtLeast(int layer, int minimum, bool indirect, int required, int excluded) const
{
    for (int s = 0; s < 5; ++s) {
        int v = SlotValueIf(layer, s, indirect, required, excluded);
        if (v > 0 && v >= minimum)
            return s;
    }
    return -1;
}

int TroopRecord::SlotValueOfKind(int kind, bool only80, int slot) const
{
    if (!IsValue58NotAtHundred() || !IsSlotLoaded(slot))
        return 0;
    const WeaponInfo_t* w = Weapon();
    if (w->GetSlotArmsKind(slot) != kind || (only80 && !(w->GetSlotArmsFlags(slot) & 0x80)))
        return 0;
    int v = w->GetSlotArmsValue1(slot);
    return v > 0 ? v : 0;
}

bool TroopRecord::ListFireableSlots(bool readyOnly, std::vector<int>& list, bool only80) const
{
    if (!IsValue58NotAtHundred())
        return false;
    const WeaponInfo_t* w = Weapon();
    bool any = false;
    for (int s = 0; s < 5; ++s) {
        if (!IsSlotLoaded(s) || w->GetSlotArmsValue6(s) <= 0)
            continue;
        if ((readyOnly && slotWait[s] != 0) || (only80 && !(w->GetSlotArmsFlags(s) & 0x80)))
            continue;
        list.push_back(s);
        any = true;
    }
    return any;
}

int TroopRecord::MinSlotWait() const
{
    const WeaponInfo_t* w = Weapon();
    int best = -1;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(s) && w->GetSlotArmsValue6(s) > 0 && (best < 0 || slotWait[s] < best))
            best = slotWait[s];
    return best < 0 ? 0 : best;
}

int TroopRecord::ListSlotsOfKind(std::vector<int>& list) const
{
    int n = 0;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(s) && Weapon()->GetSlotArmsKind(s) == ARMS_KIND_SELF_DESTRUCT) {
            list.push_back(s);
            ++n;
        }
    return n;
}

int TroopRecord::FindKind10Slot() const
{
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(s) && Weapon()->GetSlotArmsKind(s) == ARMS_KIND_ECM)
            return s;
    return -1;
}

int TroopRecord::AttackStrength(int slot) const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 0;
    if (slot < 0)
        return w->unitType == UNIT_ENGINEERS ? CountMembers() * 5 : GetStrengthPercent();
    return w->GetSlotArmsValue3(slot) * w->GetSlotCount(slot) * CountMembers();
}

int TroopRecord::GetCharacterLayerSkill(int layer) const
{
    const CharacterRecord* c = CharacterOf(*this);
    return (c && layer >= 0 && layer < 6) ? c->layerValueA[layer] : 0;
}

int TroopRecord::GetCharacterLevel() const
{
    const CharacterRecord* c = CharacterOf(*this);
    return c ? CharacterLevelFromExperience(c->experience) : 0;
}

namespace {
int ApplySkillFactor(int v, int skill)
{
    double r = v + (skill * 0.005 - 0.2) * v;
    return r < 2 ? 1 : int(r);
}
} // namespace

int TroopRecord::GetSlotPower(int slot, int layer) const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 0;
    int v = w->GetSlotAttack(slot, layer);
    if (v <= 0)
        return v;
    KVORDocument* doc = Doc();
    if (doc && doc->isNightTurn())
        v = v * w->percentValue / 100;
    return ApplySkillFactor(v, GetCharacterLayerSkill(w->layer));
}

int TroopRecord::GetWeaponValueScaled(int n) const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 0;
    int v = w->GetWord72(n);
    return v <= 0 ? v : ApplySkillFactor(v, GetCharacterLayerSkill(w->layer));
}

int TroopRecord::GetSightRange(int layer) const
{
    if (blinded)
        return 1;
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 1;
    KVORDocument* doc = Doc();
    double b = (doc && doc->getRuleOption(32) && layer >= 0 && layer < 6) ? w->sightRange[layer]
                                                                          : w->GetMaxSightRange();
    if (doc && doc->isNightTurn())
        b = int(b * w->percentValue / 100);
    int r = int(GetLevel() * 0.3 * b / 10 + b);
    return r < 1 ? 1 : r;
}

int TroopRecord::GetSetAmmo(int slot) const
{
    const WeaponInfo_t* w = Weapon();
    return w ? w->GetSetAmmo(armamentSet, slot) : 0;
}

int TroopRecord::GetMoveRange() const
{
    const WeaponInfo_t* w = Weapon();
    return w ? std::min<int>(w->GetArmsParam0(armamentSet), fuel) : 0;
}

int TroopRecord::GetMoveRangeHalfFuel() const
{
    const WeaponInfo_t* w = Weapon();
    return w ? std::min<int>(w->GetArmsParam1(armamentSet), fuel / 2) : 0;
}

int TroopRecord::GetFuelPercent() const
{
    const WeaponInfo_t* w = Weapon();
    int capacity = w ? w->GetArmsFuel(armamentSet) : 0;
    return capacity ? fuel * 100 / capacity : 0;
}

int TroopRecord::GetStrengthPercent() const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 0;
    if (w->members == 1) {
        int full = std::max<int>(w->strengthPerMember, 1);
        return (members[0] * 10 + full - 1) / full;
    }
    return CountMembers() * 10 / std::max<int>(w->members, 1);
}

int TroopRecord::FreeMemberSlots() const
{
    const WeaponInfo_t* w = Weapon();
    if (w && w->unitType == UNIT_HQ)
        return 0;
    return std::max(0, MemberSlotCount() - CountMembers());
}

bool TroopRecord::HasWeakMember() const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return false;
    for (uint8_t m : members)
        if (m && m < w->strengthPerMember)
            return true;
    return false;
}

int TroopRecord::GetAmmo(int slot) const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 0;
    int v = w->GetSetAmmo(armamentSet, slot);
    if (weapon && weapon->alternate)
        v = std::max(v, weapon->alternate->GetSetAmmo(armamentSet, slot));
    return v;
}

int TroopRecord::GetSlotPrice(int slot) const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 0;
    int v = w->IsSlotUsed(slot) ? w->GetSlotArmsValue5(slot) : 0;
    if (weapon && weapon->alternate && weapon->alternate->IsSlotUsed(slot))
        v = std::max(v, weapon->alternate->GetSlotArmsValue5(slot));
    return v;
}

bool TroopRecord::NeedsFuel() const
{
    const WeaponInfo_t* w = Weapon();
    return w && fuel < w->GetArmsFuel(armamentSet);
}

bool TroopRecord::NeedsResupply() const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return false;
    for (int s = 0; s < 5; ++s)
        if (w->IsSlotAvailable(s) && GetAmmo(s) > ammo[s])
            return true;
    return false;
}

namespace {
bool IsEngineeringSlot(const WeaponInfo_t& w, int s)
{
    const char* name = w.GetSlotName(s);
    return w.GetSlotArmsKind(s) == ARMS_KIND_ENGINEERING && name &&
           std::strcmp(name, kEngineeringSuppliesName) == 0;
}
} // namespace

int TroopRecord::SumAmmoOfKind6() const
{
    int n = 0;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(s) && Weapon()->GetSlotArmsKind(s) == ARMS_KIND_SUPPLY)
            n += ammo[s];
    return n;
}

void TroopRecord::UseAmmoOfKind6(int n)
{
    for (int s = 0; s < 5 && n > 0; ++s)
        if (IsSlotLoaded(s) && Weapon()->GetSlotArmsKind(s) == ARMS_KIND_SUPPLY) {
            int take = std::min<int>(n, ammo[s]);
            ammo[s] = uint8_t(ammo[s] - take);
            n -= take;
        }
}

int TroopRecord::SumEngineeringSupplies() const
{
    int n = 0;
    for (int s = 0; s < 5; ++s)
        if (IsSlotLoaded(s) && IsEngineeringSlot(*Weapon(), s))
            n += ammo[s];
    return n;
}

void TroopRecord::UseEngineeringSupplies(int n)
{
    for (int s = 0; s < 5 && n > 0; ++s)
        if (IsSlotLoaded(s) && IsEngineeringSlot(*Weapon(), s)) {
            int take = std::min<int>(n, ammo[s]);
            ammo[s] = uint8_t(ammo[s] - take);
            n -= take;
        }
}

void TroopRecord::SelectArmamentSet(int set)
{
    const WeaponInfo_t* w = Weapon();
    if (!w || !WeaponInfo_t::ValidSet(set))
        return;
    armamentSet = uint8_t(set);
    for (int s = 0; s < 5; ++s)
        ammo[s] = uint8_t(w->GetSetAmmo(set, s));
    fuel = uint16_t(w->GetArmsFuel(set));
}

bool TroopRecord::AddExperience(int a)
{
    int before = GetLevel();
    KVORDocument* doc = Doc();
    if (SetExperience(std::min<int64_t>(int64_t(experience) + a, kMaxTroopExperience)) && doc &&
        doc->services().unlockAchievement)
        doc->services().unlockAchievement(9);
    int c = GetCharacterIndex();
    if (doc && c >= 0 && c < kCharacterCapacity) {
        CharacterRecord& ch = doc->getCorpsInfo().characters[c];
        if (ch.number < 500 &&
            ch.SetExperience(std::min<int64_t>(int64_t(ch.experience) + a, kMaxCharacterExperience)) &&
            doc->services().unlockAchievement)
            doc->services().unlockAchievement(8);
    }
    bool rose = GetLevel() > before;
    if (rose && side == 0)
        if (const auto& mark = GetTroopNotices().levelUpMark)
            mark(col, row);
    return rose;
}

void TroopRecord::SetActed()
{
    flags |= TROOP_ACTED;
    KVORDocument* doc = Doc();
    const WeaponInfo_t* w = Weapon();
    // Mines next to a troop that acted in the phase of side s are known to s.
    const int side = doc ? doc->phase().GetCurrentSide() : 8;
    if (!w || !IsStandingOnMap() || side < 0 || side > 7)
        return;
    int mineKind = w->layer == 3 ? 1 : w->layer == 4 ? 2 : 0;
    if (!mineKind)
        return;
    for (int d = 0; d < 6; ++d) {
        HexPos p = doc->neighbour(col, row, d);
        if (p.col >= 0 && doc->getHex(p.col, p.row).mineMark == mineKind)
            doc->getHex(p.col, p.row).sideMarkMask |= uint8_t(1u << side);
    }
}

namespace {
void SkillSums(const TroopRecord& t, int& additiveA, int& propA, int& additiveB, int& propB)
{
    additiveA = propA = additiveB = propB = 0;
    KVORDocument* doc = Doc();
    if (!doc || t.skillList[0] == 0)
        return;
    const SkillRecord& s = doc->findSkill(t.skillList[0] - 1);
    (s.IsAdditive() ? additiveA : propA) += s.skillValueA;
    (s.IsAdditive() ? additiveB : propB) += s.skillValueB;
}
} // namespace

int TroopRecord::GetSkillValueA() const
{
    int a, pa, b, pb;
    SkillSums(*this, a, pa, b, pb);
    return a;
}
int TroopRecord::GetSkillValueAProportional() const
{
    int a, pa, b, pb;
    SkillSums(*this, a, pa, b, pb);
    return pa;
}
int TroopRecord::GetSkillValueB() const
{
    int a, pa, b, pb;
    SkillSums(*this, a, pa, b, pb);
    return b;
}
int TroopRecord::GetSkillValueBProportional() const
{
    int a, pa, b, pb;
    SkillSums(*this, a, pa, b, pb);
    return pb;
}

int CharacterLevelFromExperience(uint32_t experience)
{
    int n = 0;
    for (int i = 1; i <= 9; ++i)
        n += uint32_t(1500 * i * i) <= experience;
    return n;
}

} // namespace ov::model
