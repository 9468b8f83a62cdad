// Weapon research: a weapon type with a development record has three
// research levels, reached when its research points meet the thresholds.
// A level is bought whole: the purchase adds the points of the current
// level's span (next threshold less the floor), costs the research rate x
// span / 100 in funds, gives the same points to the weapon it transforms
// into, raises the stores of the hangar units of that type at once and may
// unlock the research achievements.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::model {
class KVORDocument;
struct WeaponInfo_t;
} // namespace ov::model

namespace ov::home {

using ov::model::KVORDocument;

// The class of a weapon type as the hangar tabs count it: layers 0-2 air
// (tab 1), 3 land (tab 2), 4-5 sea (tab 3); tab 0 takes every class.
int WeaponClassTab(const model::WeaponInfo_t& w);

struct ResearchStep
{
    int level = 0;    // 0-3; -1 without a development record
    int64_t floor = 0; // points of the current level
    int64_t next = 0;  // points of the next level (the last threshold at level 3)
    int64_t Span() const { return next - floor; }
};
ResearchStep ResearchStepOf(const KVORDocument& doc, int weaponNumber);

// rate x span / 100 taken unsigned: a negative rate or span (damaged
// tables) is a cost no corps can pay, never a gain.
uint64_t ResearchCost(int rate, int64_t span);

// The weapon numbers the research list shows for a class tab, ascending:
// with a development record, a hangar unit in use carrying it, acquired,
// of the tab's class.
std::vector<int> ResearchListWeapons(const KVORDocument& doc, int classTab);
// The weapon types a tab can step to: every existing one for tab 0, the
// acquired ones of the class for tabs 1-3 (the list's other conditions do
// not apply).
int CountClassWeapons(const KVORDocument& doc, int classTab);
// The tab after stepping by -1 or +1 (wrapping 0-3) past tabs that count no
// weapon type; the tab itself when none counts.
int StepClassTab(const KVORDocument& doc, int classTab, int step);

// The achievements a sum of research levels unlocks: 22 above 0, 14 above
// 49, 5 above 99.
std::vector<int> ResearchAchievements(int levelSum);

struct ResearchPurchase
{
    bool bought = false;
    uint64_t cost = 0;
    int64_t span = 0;
    int newLevel = 0;
    std::vector<int> achievements; // unlocked by this purchase's level sum
};
// Buys the next level of a weapon type at the rate (percent). Nothing
// happens at level 3, without a development record or when the funds are
// short. The achievements go through the system's achievement link.
ResearchPurchase BuyResearchLevel(KVORDocument& doc, int weaponNumber, int rate, const std::vector<int>& listWeapons);

} // namespace ov::home
