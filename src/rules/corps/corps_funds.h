// The corps' money and stock rules: what the home base's pages, the
// formation window and the results screen pay or receive, and what they may
// buy, hire, treat or raise with it. Plain functions on the document, with no
// window behind them: a page shows the answer, a tool or a test reads it.
//
// The corps' funds are written only through StoreCorpsFunds: sums are taken
// in 64 bits and the stored value is clamped to the 32-bit field, at most
// 99,999,999. A side's funds likewise go through StoreSideFunds.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ov::model {
class KVORDocument;
struct CharacterRecord;
struct CorpsUnitRecord;
struct InvestRecord;
struct MyCorpsInfo_t;
struct SideRecord;
struct WeaponInfo_t;
} // namespace ov::model

namespace ov::rules {

using ov::model::CorpsUnitRecord;
using ov::model::KVORDocument;
using ov::model::MyCorpsInfo_t;

enum class FundsOutcome
{
    Done,
    RefusedFunds, // the funds do not cover the price
    RefusedRoom,  // no room: hangar, hangar records, barracks or beds
    Nothing,      // nothing to do: an empty order, the top level, no one to act on
};

struct FundsResult
{
    FundsOutcome outcome = FundsOutcome::Nothing;
    int64_t amount = 0; // the price paid (a sale: the value received)
    int64_t fundsBefore = 0;
    int64_t fundsAfter = 0; // as stored; the funds before when refused
    bool Done() const { return outcome == FundsOutcome::Done; }
};

// --- Funds ---
inline constexpr int64_t kCorpsFundsCap = 99999999;
// Stores a value into the corps' funds, clamped to [INT32_MIN, 99,999,999];
// the stored value. The one place the corps' funds are written.
int32_t StoreCorpsFunds(MyCorpsInfo_t& corps, int64_t value);
int32_t AddCorpsFunds(MyCorpsInfo_t& corps, int64_t delta);
// Funds cover a price when they are at least the price (negative funds cover
// nothing above 0).
bool CanPay(int64_t funds, int64_t price);
// Takes the price from the corps when the funds cover it.
FundsResult PayFromCorps(MyCorpsInfo_t& corps, int64_t price);
// Stores a value into a side's funds, clamped to the 32-bit field.
int32_t StoreSideFunds(ov::model::SideRecord& side, int64_t value);

// --- Hangar classes and room ---
enum HangarClassNumber
{
    HANGAR_AIR = 2,    // layers 0-2
    HANGAR_GROUND = 3, // layer 3
    HANGAR_SEA = 4,    // layers 4-5
};
// 2, 3 or 4 by the weapon's layer; any other layer is returned unchanged.
int HangarClassOf(const ov::model::WeaponInfo_t& weapon);
// The facility option of a hangar class (63-65), 0 for any other class.
int HangarOptionOfClass(int hangarClass);
// Units a hangar class takes: the integer part of its facility's factor; 0
// for any other class.
int HangarCapacity(const KVORDocument& doc, int hangarClass);
// Capacity less the class's units in use (may be negative).
int HangarRoom(const KVORDocument& doc, int hangarClass);

// --- Purchase ---
// The largest quantity of one armament set an order may take: the room, and
// what the funds buy beyond the rest of the order ((funds - total0) /
// (total1 - total0)); a unit price of 0 leaves the room alone as the limit.
int MaxPurchaseQuantity(int room, int64_t funds, int64_t total0, int64_t total1);
// Buys quantity[s] full units of the weapon in armament set s at the unit
// price. Refused (nothing changes) when the funds do not cover the total, when
// the class's hangar has no room for them, or when fewer hangar records are
// free than units ordered; an empty order does nothing.
FundsResult BuyUnits(KVORDocument& doc, int weaponNumber, const std::array<uint16_t, 4>& quantity,
                     int64_t unitPrice);

// --- Sale ---
// A unit sells for its weapon's full-unit price at rate 60, whatever its state.
int64_t UnitSaleValue(const KVORDocument& doc, const CorpsUnitRecord& unit);
// Sells the units with those keys (units not in use are skipped): their value
// goes to the funds and their records are cleared.
FundsResult SellUnits(KVORDocument& doc, const std::vector<uint32_t>& keys);

// --- Maintenance ---
// Maintenance rates in percent of the air, ground and sea shops.
using MaintenanceRates = std::array<int, 3>;
// The repair share of a unit's cost: per member below `members`, the
// member's price less the share its strength still holds (integer division
// per member). A strength per member of 0 leaves nothing to repair.
int64_t MemberRepairCost(int64_t memberPrice, int strengthPerMember, const uint8_t* strengths, int members);
// What resupplying and repairing a unit costs: missing fuel, missing
// ammunition at the rounds' cost and the missing strength of each member,
// measured against the weapon with its bonuses, times the rate of the unit's
// class / 100 (a class other than ground or sea pays the air rate).
int64_t UnitMaintenanceCost(const KVORDocument& doc, const CorpsUnitRecord& unit,
                            const MaintenanceRates& rates);
// Resupplies and repairs the units with those keys for their summed cost;
// refused when the funds do not cover it.
FundsResult MaintainUnits(KVORDocument& doc, const std::vector<uint32_t>& keys,
                          const MaintenanceRates& rates);

// --- Characters ---
inline constexpr int kBarracksOption = 69;
inline constexpr int kMedicalOption = 70;
int HiringCost(const ov::model::CharacterRecord& c);
// Whether character c may be hired: refused for the funds below its cost, or
// for the room when the corps holds as many characters as the barracks'
// factor (compared as a float).
FundsOutcome CheckHire(const KVORDocument& doc, const ov::model::CharacterRecord& c);
// Hires character n: refused when the funds are below its cost, or when the
// corps holds as many characters as the barracks' factor. The character
// comes into use and leaves the candidate slots.
FundsResult HireCharacter(KVORDocument& doc, int n);
// Dismisses character n (no money changes hands): nothing without any
// character in the corps.
bool CanDismissAny(const MyCorpsInfo_t& corps);
FundsResult DismissCharacter(MyCorpsInfo_t& corps, int n);
// Beds of the medical facility at a level: 5 (0-3), 10 (4-8), 15 (9 on).
int MedicalPlaces(int level);
// Beds at the medical facility's level (rule option 70 read raw).
int MedicalBeds(const KVORDocument& doc);
// A start of c's treatment needs a free bed; a stop always goes ahead.
FundsOutcome CheckTreatment(const KVORDocument& doc, const ov::model::CharacterRecord& c);
// Starts the treatment of character n when it is not under treatment,
// stops it otherwise. A start is refused when no bed is free; a stop
// always goes ahead. Either way the character leaves any unit it crews.
FundsResult ChangeTreatment(KVORDocument& doc, int n);

// --- Renovation ---
inline constexpr int kFacilityTypes = 9;
inline constexpr int kFacilityTopLevel = 9;
// The price of the step from level L to L + 1 in the facility's row; 0 at
// the top level and outside 0-8.
float FacilityStepCost(const ov::model::InvestRecord& r, int level);
struct RenovationResult : FundsResult
{
    int fromLevel = 0;
    int toLevel = 0;
};
// Raises facility t (0-8) one level. The price is compared as the table's
// float with the funds as a float, and paid truncated; a price that is not a
// number is refused. At the top level nothing changes (once the funds cover
// the shown price of 0).
RenovationResult RenovateFacility(KVORDocument& doc, int type);

// --- Research ---
// rate x span / 100 taken unsigned: a negative rate or span (damaged
// tables) is a cost no corps can pay, never a gain.
uint64_t ResearchCost(int rate, int64_t span);
// Pays for a research level of that span at the rate (percent).
FundsResult PayResearch(MyCorpsInfo_t& corps, int rate, int64_t span);

// --- Organisation: armament set changes ---
// Pays for the pending set changes; refused when the funds do not cover them.
FundsResult PaySetChanges(MyCorpsInfo_t& corps, int64_t total);

// --- Sortie ---
// A hangar unit sorties for half its weapon's price per member times its
// members, rounded down; a negative price of damaged tables costs nothing.
int64_t SortieCost(int64_t pricePerMember, int members);
int64_t SortieCostOf(const KVORDocument& doc, const CorpsUnitRecord& unit);
// Whether a side's funds cover a sortie (negative funds cover nothing).
bool CanPaySortie(int64_t funds, int64_t cost);
// Takes the cost from side s's funds when they cover it.
FundsResult PaySortie(KVORDocument& doc, int side, int64_t cost);

// --- Result bonus ---
inline constexpr int kResultWithdrawal = 3;
// The multiplier of a total ratio: 0 after a withdrawal; else 1.5 from 0.9,
// 1.2 from 0.75, 1.0 from 0.6, 0.9 from 0.45, 0.7 from 0.3, and 0.5 below.
float ResultMultiplier(int resultState, float ratio);
// The summed scores times the multiplier, truncated toward zero.
int ResultBonus(int scoreSum, float multiplier);
// Side s's funds grow by the bonus; the funds after.
int32_t PayResultBonus(KVORDocument& doc, int side, int64_t bonus);
// At the results' end the corps takes the result side's funds (capped).
int32_t CommitResultFunds(KVORDocument& doc, int side);

} // namespace ov::rules
