// The numbers behind the unit dialogs of the battle screen, kept apart from
// the windows that show them: the merge bounds and previews, the supply and
// repair options with their costs, the pack steps, the weapon-slot steps of
// the forecast and the doubling of an active skill.
#pragma once

#include <array>
#include <cstdint>

namespace ov::tactical_windows {

namespace tacdlg {

// --- Merge ---------------------------------------------------------------
struct MergeBounds
{
    int minimum = 0, maximum = 0;
};
// The receiver's member count after the merge lies in [minimum, maximum]:
// the maximum is min(countA + countB, cap); the minimum is countB + 1, but
// never above the maximum (a full receiver can take no one).
MergeBounds MergeBoundsOf(int giverCount, int receiverCount, int cap);
// The members-weighted mean of both experiences, truncated (unsigned).
uint32_t MergedExperience(uint32_t giverExp, int moved, uint32_t receiverExp, int receiverCount);
// The receiver's fuel after the merge: (fuelB x countB + max(0, (fuelA - cost) x moved)) / (moved + countB).
int MergedFuel(int receiverFuel, int receiverCount, int giverFuel, int landCost, int moved);
// Level (0-9) and its progress (0-1) for experience on the thresholds
// base x n squared, n = 1-9 (500 for troops, 1500 for characters); level 9
// is taken as the band from the eighth threshold to the ninth.
int LevelOf(uint32_t experience, int base);
float ProgressOf(uint32_t experience, int base);

// --- Supply and repair -----------------------------------------------------
// One service entry of the supply dialog's record.
struct ServiceEntry
{
    bool available = false;
    int cost = 0;
};
struct SupplyOptions
{
    std::array<bool, 4> enabled{};
    int option = 0;
};
// Option 1 fuel, 2 ammunition, 3 both; each enabled when its cost fits the
// funds, and 3 only when both are enabled and the funds cover their sum.
SupplyOptions SupplyOptionsOf(const ServiceEntry& fuel, const std::array<ServiceEntry, 3>& ammo, int funds);
// Option 1 repair, 2 replenish, 3 both, offered by what the request holds.
SupplyOptions RepairOptionsOf(int repairPoints, int replenishCount);
// The cost of an option in the supply dialog (bit 0 fuel, bit 1 ammunition).
int SupplyCostOf(int option, const ServiceEntry& fuel, const std::array<ServiceEntry, 3>& ammo);
// A repair option's cost and the members it adds: U per member, F strength
// per member; F 0 repairs nothing for nothing, U 0 sets no funds limit.
struct RepairCost
{
    int cost = 0, added = 0;
};
RepairCost RepairCostOf(int option, int unitCost, int repairPoints, int strengthPerMember, int replenishCount,
                        int funds);
// The first enabled option after (dir +1) or before (dir -1) the current one,
// counted modulo 4; -1 when none.
int StepOption(const std::array<bool, 4>& enabled, int option, int dir);

// --- Weapon pack change ------------------------------------------------------
// The next usable pack after (dir +1) or before (dir -1) the cursor among
// packs 0-3, wrapping and skipping unusable ones; the cursor when none.
int StepPack(const std::array<bool, 4>& usable, int cursor, int dir);
// The change cost of one slot: (price x rounds x members + full - 1) / full.
int SlotChangeCost(int price, int rounds, int members, int fullMembers);

// --- Forecast ----------------------------------------------------------------
// The weapon-slot list entry the previous (dir -1) or next (dir +1) button
// reaches from slotIndex, looking at five positions with wrap; -1 none.
int StepSlot(const std::array<int, 5>& slotList, int slotIndex, int dir);
// An active skill's doubling of a 16-bit value, held at 32767.
int16_t DoubleSaturated(int16_t value);
// The battle display texts by display mode (index 0 is never shown).
const char* DisplayModeText(int mode);

} // namespace tacdlg

}  // namespace ov::tactical_windows
