/*
 * Pure calculations behind the battle dialogs: merging units, supply and repair costs, and
 * stepping through choices. Nothing is stored, so each result depends on the arguments alone.
 * Supply and repair options are bit masks, 1 and 2 for the single services and 3 for both, and the
 * option functions and cost functions must agree on that.
 */
#include "tactical_windows/dialog_rules.h"

#include <algorithm>

namespace ov::tactical_windows {

namespace tacdlg {

// The minimum is one above the receiver's count, so at least one member moves unless the cap
// forbids it. Counts 3 and 4 with cap 10 give 5 to 7; a receiver already at 10 gives 10 to 10.
MergeBounds MergeBoundsOf(int giverCount, int receiverCount, int cap)
{
    MergeBounds b;
    b.maximum = std::min(giverCount + receiverCount, cap);
    b.minimum = std::min(receiverCount + 1, b.maximum);
    return b;
}

// Average weighted by members, rounded down: 2 moved with 100 and 3 present with 40 give 320 / 5 =
// 64. The sum is 64-bit so large experience values do not wrap.
uint32_t MergedExperience(uint32_t giverExp, int moved, uint32_t receiverExp, int receiverCount)
{
    const int n = moved + receiverCount;
    if (n <= 0)
        return receiverExp;
    const uint64_t sum = uint64_t(giverExp) * uint32_t(std::max(moved, 0)) +
                         uint64_t(receiverExp) * uint32_t(std::max(receiverCount, 0));
    return uint32_t(sum / uint32_t(n));
}

int MergedFuel(int receiverFuel, int receiverCount, int giverFuel, int landCost, int moved)
{
    const int n = moved + receiverCount;
    if (n <= 0)
        return receiverFuel;
    // Landing cost is taken from each moved member's fuel. When it exceeds that fuel the movers
    // bring nothing, but they still count in the divisor and lower the average.
    const int carried = std::max(0, (giverFuel - landCost) * moved);
    return (receiverFuel * receiverCount + carried) / n;
}

namespace {
// Thresholds grow with the square of the level: base 100 gives 100, 400, 900.
uint32_t Threshold(int level, int base)
{
    return level <= 0 ? 0u : uint32_t(base) * uint32_t(level * level);
}
} // namespace

int LevelOf(uint32_t experience, int base)
{
    int level = 0;
    for (int n = 1; n <= 9; ++n)
        if (experience >= Threshold(n, base))
            level = n;
    return level;
}

float ProgressOf(uint32_t experience, int base)
{
    const int level = LevelOf(experience, base);
    // Level 9 is taken as the band from the eighth threshold to the ninth.
    const uint32_t low = level >= 9 ? Threshold(8, base) : Threshold(level, base);
    const uint32_t high = level >= 9 ? Threshold(9, base) : Threshold(level + 1, base);
    if (high <= low)
        return 0.0f;
    // With base 100, experience 650 is level 2, so (650 - 400) / (900 - 400) = 0.5. Capping at the
    // upper threshold keeps level 9 at 1.0.
    const float p = float(std::min(experience, high) - low) / float(high - low);
    return std::clamp(p, 0.0f, 1.0f);
}

SupplyOptions SupplyOptionsOf(const ServiceEntry& fuel, const std::array<ServiceEntry, 3>& ammo, int funds)
{
    SupplyOptions o;
    int ammoCost = 0;
    bool anyAmmo = false;
    for (const ServiceEntry& e : ammo)
        if (e.available) {
            anyAmmo = true;
            ammoCost += e.cost;
        }
    if (fuel.available && funds >= fuel.cost) {
        o.enabled[1] = true;
        o.option = 1;
    }
    if (anyAmmo && funds >= ammoCost) {
        o.enabled[2] = true;
        o.option = 2;
    }
    // Both services need the combined price. With fuel 30, ammunition 50 and funds 60, each is
    // enabled alone but 80 is too much, so the preselected option stays 2.
    if (o.enabled[1] && o.enabled[2] && funds >= fuel.cost + ammoCost) {
        o.enabled[3] = true;
        o.option = 3;
    }
    return o;
}

SupplyOptions RepairOptionsOf(int repairPoints, int replenishCount)
{
    SupplyOptions o;
    if (repairPoints > 0) {
        o.enabled[1] = true;
        o.option = 1;
    }
    if (replenishCount > 0) {
        o.enabled[2] = true;
        o.option = 2;
    }
    if (o.enabled[1] && o.enabled[2]) {
        o.enabled[3] = true;
        o.option = 3;
    }
    return o;
}

int SupplyCostOf(int option, const ServiceEntry& fuel, const std::array<ServiceEntry, 3>& ammo)
{
    int cost = 0;
    if ((option & 1) && fuel.available)
        cost += fuel.cost;
    if (option & 2)
        for (const ServiceEntry& e : ammo)
            if (e.available)
                cost += e.cost;
    return cost;
}

RepairCost RepairCostOf(int option, int unitCost, int repairPoints, int strengthPerMember, int replenishCount,
                        int funds)
{
    RepairCost r;
    if ((option & 1) && strengthPerMember > 0)
        r.cost = int(int64_t(unitCost) * repairPoints / strengthPerMember);
    if (option & 2) {
        r.added = std::max(0, replenishCount);
        // Repair is paid first and replenishment is cut to what remains. Unit cost 1000, 5 points
        // at 10 per member and funds 2700 give 500 for repair, then 2 of 3 members, 2500 in all.
        if (unitCost > 0 && int64_t(r.added) * unitCost > int64_t(funds) - r.cost)
            r.added = std::max(0, (funds - r.cost) / unitCost);
        r.cost += r.added * unitCost;
    }
    return r;
}

int StepOption(const std::array<bool, 4>& enabled, int option, int dir)
{
    // Three steps visit every option but the current one, so -1 means there is no other choice.
    // Adding 4 before the second remainder keeps backward steps from going negative.
    for (int k = 1; k <= 3; ++k) {
        const int o = ((option + dir * k) % 4 + 4) % 4;
        if (enabled[size_t(o)])
            return o;
    }
    return -1;
}

int StepPack(const std::array<bool, 4>& usable, int cursor, int dir)
{
    // The fourth step returns to the cursor's own pack.
    for (int k = 1; k <= 4; ++k) {
        const int p = ((cursor + dir * k) % 4 + 4) % 4;
        if (usable[size_t(p)])
            return p;
    }
    return cursor;
}

int SlotChangeCost(int price, int rounds, int members, int fullMembers)
{
    if (fullMembers <= 0 || rounds <= 0)
        return 0;
    // Rounds up: price 7, 3 rounds, 5 of 10 members give (105 + 9) / 10 = 11.
    const int64_t num = int64_t(price) * rounds * members + fullMembers - 1;
    return int(num / fullMembers);
}

int StepSlot(const std::array<int, 5>& slotList, int slotIndex, int dir)
{
    int pos;
    if (dir < 0)
        pos = slotIndex <= 0 ? 4 : slotIndex - 1;
    else
        pos = slotIndex >= 4 ? 0 : slotIndex + 1;
    for (int k = 0; k < 5; ++k) {
        // Returns the slot number stored in the list, not its position; -1 entries are skipped.
        if (slotList[size_t(pos)] != -1)
            return slotList[size_t(pos)];
        pos = dir < 0 ? (pos == 0 ? 4 : pos - 1) : (pos == 4 ? 0 : pos + 1);
    }
    return -1;
}

int16_t DoubleSaturated(int16_t value)
{
    // Doubling in int avoids wrapping before the clamp: 20000 becomes 32767.
    const int v = int(value) * 2;
    return int16_t(std::clamp(v, -32768, 32767));
}

const char* DisplayModeText(int mode)
{
    static const char* const texts[3] = {"簡易戦闘", "リアルファイト", "戦闘表示なし"};
    return mode >= 0 && mode < 3 ? texts[mode] : "";
}

} // namespace tacdlg

}  // namespace ov::tactical_windows
