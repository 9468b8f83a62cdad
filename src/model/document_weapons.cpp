// KVORDocument: the skilled weapon records of troops and hangar units.
#include "model/document_parts.h"

#include <algorithm>

namespace ov::model {

namespace {
// Skill target index -> layer code; 0xFFFF means any layer.
constexpr int kSkillTargetLayer[13] = {1, 2, 3, 6, 4, 5, 0, 1, 2, 3, 6, 4, 5};

// Beyond the any-layer value, the target picks a layer code from the table: target 3 gives layer 6
// and so matches only weapons on layer 6. A target of 13 or more matches nothing, and the range
// test must come before the lookup.
bool SkillMatchesWeapon(const CharacterRecord& c, const WeaponInfo_t& w)
{
    int target = c.SkillTarget();
    if (target == 0xFFFF)
        return true;
    return target < 13 && kSkillTargetLayer[target] == w.layer;
}

// Both the flag and the number are needed. buildTroopWeaponState subtracts 500 from the number to
// index an array of five, so this range and that array must change together.
bool IsSpecialOfficer(const CharacterRecord& c)
{
    return c.specialFlag && c.specialNumber >= 500 && c.specialNumber <= 504;
}
} // namespace

void SidesAndTroops::setEquipment(int n, const EquipmentRecord& e)
{
    if (n >= 0 && n < 255)
        equipment_[n] = e;
}

void SidesAndTroops::addCharacterBonus(WeaponInfoAddSkill_t& record)
{
    AddOfficerSetBonus(record);
}

void KVORDocument::applyDevelopBonuses(int weaponNumber, TroopRecord& troop)
{
    WeaponInfoAddSkill_t* r = troop.weapon;
    if (!r)
        return;
    // A weapon without a development record gives -1 here, which skips the research bonuses just
    // as level 0 does.
    int level = tables().getDevelopLevel(weaponNumber, getDevelopPoints(weaponNumber));
    if (level > 0) {
        int bonus[5];
        for (int k = 0; k < 5; ++k)
            bonus[k] = sumResearchBonus(weaponNumber, k, level);
        ApplyResearchBonuses(*r, bonus);
    }
    // upgradeTarget holds a weapon number plus one, so 0 means no upgrade. The alternate record is
    // then filled with the upgrade weapon and its own research bonuses.
    if (r->upgradeTarget) {
        r->AttachAlternate();
        if (r->alternate) {
            WeaponInfoAddSkill_t up;
            buildSkilledWeapon(up, r->upgradeTarget - 1, false);
            WeaponInfoAddSkill_t* keep = r->alternate;
            *keep = up;
            keep->builtMark = 1;
            up.alternate = nullptr;
        }
    }
}

namespace {
// The character-skill and equipment passes shared by troops and hangar units.
// listOut (9 entries) receives the skill and equipment numbers + 1 when given.
void RunBonusPasses(const KVORDocument& doc, const CharacterRecord* character, const uint16_t equipment[8],
                    WeaponInfoAddSkill_t& r, uint16_t* listOut)
{
    bool skillApplies = character && character->SkillNumber() != 0 && SkillMatchesWeapon(*character, r);
    int skillNo = skillApplies ? character->SkillNumber() : 0;
    const SkillRecord* skill = skillApplies ? &doc.tables().findSkill(skillNo) : nullptr;

    WeaponBonus a;
    // An additive skill is summed with the equipment into one bonus. Clearing skill afterwards
    // keeps the second pass from applying it again.
    if (skill && skill->IsAdditive()) {
        // Skill numbers above 24 share one entry: skill 6 is listed as 7, skill 30 as 25.
        if (listOut)
            listOut[0] = uint16_t(std::min(skillNo, 24) + 1);
        AddSkillBonus(a, *skill, r);
        skill = nullptr;
    }
    for (int j = 0; j < 8; ++j) {
        int n = equipment[j];
        if (n == 0)
            continue;
        const EquipmentRecord& e = doc.sides().getEquipment(n);
        if (!e.AcceptsWeapon(doc, r))
            continue;
        // An accepted item is listed before the armour test, so armour and special items appear in
        // the list although they add nothing to the bonus here.
        if (listOut)
            listOut[j + 1] = uint16_t(n + 1);
        if (e.IsArmour() || e.IsSpecial())
            continue;
        AddEquipmentBonus(a, e);
        // The price changes on the record at once, in integer steps: 1000 becomes 750 with item
        // 146, and 375 if item 147 follows.
        if (e.number == 146)
            r.unitPrice = r.unitPrice * 3 / 4;
        else if (e.number == 147)
            r.unitPrice = r.unitPrice * 2 / 4;
    }
    ApplyBonus(a, r);

    if (skill) { // a proportional skill reads the record as adjusted by the first pass
        if (listOut)
            listOut[0] = uint16_t(std::min(skillNo, 24) + 1);
        WeaponBonus b;
        AddSkillBonus(b, *skill, r);
        ApplyBonus(b, r);
    }
}
} // namespace

void KVORDocument::applyCharacterAndEquipment(int weaponNumber, int characterIndex,
                                              const uint16_t equipment[8], WeaponInfoAddSkill_t& record)
{
    // An index out of range means no character, and the equipment pass still runs.
    const CharacterRecord* c = (characterIndex >= 0 && characterIndex < kCharacterCapacity)
                                   ? &partCorps_->corps_->characters[characterIndex]
                                   : nullptr;
    if (c && c->number >= 500)
        c = nullptr; // generic soldiers carry no personal skill
    RunBonusPasses(*this, c, equipment, record, nullptr);
    FinishRecord(record);
    EnsureAttacks(*this, record, tables().getWeaponInfo(weaponNumber));
}

void KVORDocument::buildTroopWeaponState(int side, int index, bool withBonuses)
{
    if (!sides().isTroopIndexValid(side, index))
        return;
    TroopRecord& t = sides().getTroop(side, index);
    // RunBonusPasses writes only the entries that apply, so the old ones must be cleared first.
    t.skillList = {};
    t.side = uint8_t(side);
    if (!t.weaponNo) {
        t.weapon = nullptr;
        return;
    }
    WeaponInfoAddSkill_t* r = sides().getTroopWeaponRecord(side, index);
    t.weapon = r;
    if (!r)
        return;
    const WeaponInfo_t& plain = tables().getWeaponInfo(t.weaponNo);
    // Starting again from the plain table entry keeps repeated builds from stacking their bonuses.
    r->AssignBase(plain);
    r->RebuildAndDropAlternate(*this);
    t.displayName = t.name[0] ? t.name.data() : r->name;

    if (withBonuses) {
        int ci = t.GetCharacterIndex();
        const CharacterRecord* c =
            (ci >= 0 && ci < kCharacterCapacity) ? &partCorps_->corps_->characters[ci] : nullptr;
        RunBonusPasses(*this, c, t.equipment.data(), *r, t.skillList.data());
        if (c && IsSpecialOfficer(*c)) {
            // The set bonus needs all five numbers 500 to 504 among the side's first eight troops,
            // and it goes only to a troop whose own character is one of them.
            bool found[5] = {};
            for (int i = 0; i < 8 && i < sides().getTroopCount(side); ++i) {
                int k = sides().getTroop(side, i).GetCharacterIndex();
                if (k >= 0 && k < kCharacterCapacity && IsSpecialOfficer(partCorps_->corps_->characters[k]))
                    found[partCorps_->corps_->characters[k].specialNumber - 500] = true;
            }
            if (std::all_of(std::begin(found), std::end(found), [](bool b) { return b; }))
                AddOfficerSetBonus(*r);
        }
        FinishRecord(*r);
        EnsureAttacks(*this, *r, plain);
    }

    r->AttachAlternate();
    if (WeaponInfoAddSkill_t* alt = r->alternate) {
        int upNo = r->upgradeTarget - 1;
        alt->AssignBase(tables().getWeaponInfo(upNo));
        alt->RebuildEntries(*this);
        if (withBonuses)
            applyCharacterAndEquipment(upNo, t.GetCharacterIndex(), t.equipment.data(), *alt);
        alt->DropAlternate();
        alt->builtMark = 1;
    }
    // Research bonuses depend on the corps' development points. They are added for side 0 only,
    // once the record is finished.
    if (side == 0)
        applyDevelopBonuses(t.weaponNo, t);
}

void KVORDocument::rebuildAllTroopWeapons()
{
    for (int s = 0; s < 8; ++s) {
        if (!sides().isSideInPlay(s))
            continue;
        for (int i = 0; i < sides().getTroopCount(s); ++i)
            if (sides().getTroop(s, i).IsValid())
                buildTroopWeaponState(s, i, true);
    }
}

} // namespace ov::model
