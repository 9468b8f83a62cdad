/*
 * Derives research levels from points, lists and counts weapon types by class tab, and carries out
 * a purchase. No level is stored here: ResearchStepOf works it out afresh from the document's
 * points and thresholds. BuyResearchLevel therefore reads the step, pays, adds the points and
 * reads the step again to learn the new level, and that order must hold. The unit stores and the
 * achievement sum follow from that second reading.
 */
#include "home/weapon_research.h"

#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/weapon_info.h"
#include "rules/corps/corps_funds.h"
#include "system/media_links.h"

#include <algorithm>

namespace ov::home {

namespace {

bool IsAcquired(const KVORDocument& doc, int number)
{
    return (doc.corps().getWeaponSeenFlags(doc.tables().getWeaponIndexEntry(number) - 1) & 0x02) != 0;
}

bool ClassMatches(const model::WeaponInfo_t& w, int tab)
{
    return tab == 0 || WeaponClassTab(w) == tab;
}

// Callers add in 64 bits and narrow through this, so a byte of 250 plus a gain of 10 stops at 255
// instead of wrapping to 4.
int ClampTo(int64_t v, int64_t largest)
{
    return int(std::clamp<int64_t>(v, 0, largest));
}

} // namespace

int WeaponClassTab(const model::WeaponInfo_t& w)
{
    const int layer = w.GetLayerNo();
    if (layer <= 2)
        return 1;
    return layer == 3 ? 2 : 3;
}

// Counts the thresholds met, in order. With thresholds 100, 300 and 600, 350 points give level 2,
// floor 300, next 600 and span 300; at level 3 floor and next are both 600, so the span is 0.
ResearchStep ResearchStepOf(const KVORDocument& doc, int weaponNumber)
{
    ResearchStep s;
    const model::DevelopRecord* r = doc.tables().findDevelopRecord(weaponNumber);
    if (!r) {
        s.level = -1;
        return s;
    }
    const int64_t points = doc.getDevelopPoints(weaponNumber);
    while (s.level < 3 && points >= int64_t(r->thresholds[size_t(s.level)]))
        ++s.level;
    s.floor = s.level == 0 ? 0 : int64_t(r->thresholds[size_t(s.level - 1)]);
    s.next = int64_t(r->thresholds[size_t(std::min(s.level, 2))]);
    return s;
}

uint64_t ResearchCost(int rate, int64_t span)
{
    return ov::rules::ResearchCost(rate, span);
}

std::vector<int> ResearchListWeapons(const KVORDocument& doc, int classTab)
{
    std::vector<int> list;
    const model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    for (int n = 0; n < model::kWeaponIndexSize; ++n) {
        if (!doc.tables().isWeaponKnown(n) || !doc.tables().findDevelopRecord(n))
            continue;
        if (corps.CountUnitsOfWeapon(n) < 1 || !IsAcquired(doc, n))
            continue;
        if (ClassMatches(doc.tables().getWeaponInfo(n), classTab))
            list.push_back(n);
    }
    return list;
}

int CountClassWeapons(const KVORDocument& doc, int classTab)
{
    int count = 0;
    for (int n = 0; n < model::kWeaponIndexSize; ++n) {
        if (!doc.tables().isWeaponKnown(n))
            continue;
        if (classTab == 0)
            ++count;
        else if (IsAcquired(doc, n) && ClassMatches(doc.tables().getWeaponInfo(n), classTab))
            ++count;
    }
    return count;
}

int StepClassTab(const KVORDocument& doc, int classTab, int step)
{
    int tab = classTab;
    for (int tries = 0; tries < 4; ++tries) {
        // In C++ the remainder of a negative number is negative, so 4 is added before the second
        // %: tab 0 stepped by -1 gives -1, then 3.
        tab = ((tab + step) % 4 + 4) % 4;
        if (CountClassWeapons(doc, tab) > 0)
            return tab;
    }
    return classTab;
}

std::vector<int> ResearchAchievements(int levelSum)
{
    std::vector<int> out;
    if (levelSum > 0)
        out.push_back(22);
    if (levelSum > 49)
        out.push_back(14);
    if (levelSum > 99)
        out.push_back(5);
    return out;
}

ResearchPurchase BuyResearchLevel(KVORDocument& doc, int weaponNumber, int rate, const std::vector<int>& listWeapons)
{
    ResearchPurchase p;
    const ResearchStep step = ResearchStepOf(doc, weaponNumber);
    if (step.level < 0 || step.level > 2)
        return p;
    model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    p.span = step.Span();
    p.cost = ResearchCost(rate, p.span);
    // Payment comes before the changes to points and stores, so a refusal leaves those as they
    // were; span and cost stay filled in while bought is false.
    if (!ov::rules::PayResearch(corps, rate, p.span).Done())
        return p;
    p.bought = true;
    doc.addDevelopPoints(weaponNumber, p.span);
    const model::WeaponInfo_t& w = doc.tables().getWeaponInfo(weaponNumber);
    // The target is stored one higher than the weapon number, with 0 for none.
    if (w.upgradeTarget != 0)
        doc.addDevelopPoints(int(w.upgradeTarget) - 1, p.span);

    // The stores of the units of this type grow by what the new level adds;
    // an ammunition byte or the fuel word stops at its largest value.
    p.newLevel = ResearchStepOf(doc, weaponNumber).level;
    const int now = p.newLevel, before = p.newLevel - 1;
    const int ammoGain = doc.sumResearchBonus(weaponNumber, 0, now) - doc.sumResearchBonus(weaponNumber, 0, before);
    const int fuelNow = doc.sumResearchBonus(weaponNumber, 2, now);
    const int fuelBefore = doc.sumResearchBonus(weaponNumber, 2, before);
    for (model::CorpsUnitRecord& u : corps.units) {
        if (!u.inUse || u.weaponNo != weaponNumber)
            continue;
        const int set = u.armamentSet < model::kArmamentSets ? u.armamentSet : 0;
        const model::ArmamentSetEntry& base = w.sets[size_t(set)];
        for (int j = 0; j < model::kWeaponSlots; ++j)
            if (base.ammo[j] != 0)
                u.ammo[size_t(j)] = uint8_t(ClampTo(int64_t(u.ammo[size_t(j)]) + ammoGain, 0xFF));
        const int64_t cap = base.fuel;
        // Both percentages are rounded down before the subtraction: a cap of 55 with bonuses of 10
        // and 20 percent gains 11 - 5 = 6, not 5.
        const int64_t fuelGain = cap * fuelNow / 100 - cap * fuelBefore / 100;
        u.fuel = uint16_t(ClampTo(int64_t(u.fuel) + fuelGain, 0xFFFF));
    }

    // Summed after the points were added, so a bought weapon in the list counts at its new level.
    // The result names each mark the sum reaches, not just newly passed ones.
    int levelSum = 0;
    for (int n : listWeapons)
        levelSum += std::max(0, ResearchStepOf(doc, n).level);
    p.achievements = ResearchAchievements(levelSum);
    for (int a : p.achievements)
        ov::system::UnlockAchievement(a, 0);
    return p;
}

} // namespace ov::home
