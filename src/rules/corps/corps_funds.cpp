/*
 * Prices units, upkeep, characters, facilities, research and sorties, and books the amounts
 * against two balances, the corps funds and a side's funds. Corps amounts are written through
 * StoreCorpsFunds and side amounts through StoreSideFunds, which clamp before storing. Operations
 * that can be refused test first and change the document afterwards, so a refusal leaves the
 * balances as they were; most report the outcome with the funds before and after. Sorties are paid
 * from the side and result bonuses are added to it. CommitResultFunds then writes the side's
 * balance over the corps funds, so it has to come after the bonus.
 */
#include "rules/corps/corps_funds.h"

#include "host/base/le_bytes.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/facility_levels.h"
#include "model/game_document.h"
#include "model/land_table.h"
#include "model/side_record.h"
#include "model/sides_troops.h"
#include "model/skilled_weapon.h"
#include "model/turn_state.h"
#include "model/weapon_info.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace ov::rules {

namespace {

constexpr int kHangarFirstOption = 63;
// This is the rate CalcPrice is given for a sale; repairs in UnitMaintenanceCost ask for 100.
constexpr int kSaleRate = 60;

// Builds a result in which the funds do not move. Despite the name it also serves successful
// actions that cost nothing, such as DismissCharacter and ChangeTreatment, which pass Done.
FundsResult Refused(FundsOutcome why, int64_t funds, int64_t amount)
{
    FundsResult r;
    r.outcome = why;
    r.amount = amount;
    r.fundsBefore = r.fundsAfter = funds;
    return r;
}

// The unit in use with the key, or null.
CorpsUnitRecord* UnitInUse(MyCorpsInfo_t& corps, uint32_t key)
{
    for (CorpsUnitRecord& u : corps.units)
        if (u.IsInUse() && u.key == key)
            return &u;
    return nullptr;
}

bool ValidSide(int side)
{
    return side >= 0 && side < ov::model::kSideCount;
}

} // namespace

// ------------------------------------------------------------ funds

int32_t StoreCorpsFunds(MyCorpsInfo_t& corps, int64_t value)
{
    // The upper end is the corps cap, while the lower end is that of the 32-bit field, so a
    // negative balance can be stored.
    corps.SetFunds(int(std::clamp<int64_t>(value, INT32_MIN, kCorpsFundsCap)));
    return corps.funds;
}

// The result is the balance actually stored, so close to the cap it can rise by less than delta.
int32_t AddCorpsFunds(MyCorpsInfo_t& corps, int64_t delta)
{
    // Deltas beyond the 32-bit field's span would overflow the sum; they
    // clamp to the same stored value anyway.
    delta = std::clamp<int64_t>(delta, -(int64_t(1) << 40), int64_t(1) << 40);
    return StoreCorpsFunds(corps, int64_t(corps.funds) + delta);
}

// Funds equal to the price are enough. A negative balance cannot pay even a price of 0, so a corps
// in debt is refused free things too.
bool CanPay(int64_t funds, int64_t price)
{
    return funds >= price;
}

FundsResult PayFromCorps(MyCorpsInfo_t& corps, int64_t price)
{
    const int64_t before = corps.funds;
    if (!CanPay(before, price))
        return Refused(FundsOutcome::RefusedFunds, before, price);
    FundsResult r;
    r.outcome = FundsOutcome::Done;
    r.amount = price;
    r.fundsBefore = before;
    // The balance after payment is what was really stored, not the bare difference.
    r.fundsAfter = StoreCorpsFunds(corps, before - price);
    return r;
}

int32_t StoreSideFunds(ov::model::SideRecord& side, int64_t value)
{
    // A side is held only to the 32-bit range and may exceed the corps cap; the excess is cut when
    // CommitResultFunds stores it.
    side.funds = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    return side.funds;
}

// ------------------------------------------------------------ hangar classes

int HangarClassOf(const ov::model::WeaponInfo_t& weapon)
{
    const int layer = weapon.GetLayerNo();
    if (layer >= 0 && layer <= 2)
        return HANGAR_AIR;
    if (layer == 3)
        return HANGAR_GROUND;
    if (layer == 4 || layer == 5)
        return HANGAR_SEA;
    // An unexpected layer is passed on as it stands. HangarOptionOfClass answers 0 for a number
    // outside the hangar classes, and HangarCapacity then gives no room.
    return layer;
}

int HangarOptionOfClass(int hangarClass)
{
    // HANGAR_AIR maps to option 63 and the classes after it to the numbers that follow; 0 stands
    // for no option.
    return hangarClass >= HANGAR_AIR && hangarClass <= HANGAR_SEA
               ? kHangarFirstOption + hangarClass - HANGAR_AIR
               : 0;
}

int HangarCapacity(const KVORDocument& doc, int hangarClass)
{
    const int option = HangarOptionOfClass(hangarClass);
    return option ? int(doc.getInvestFactor(option)) : 0;
}

int HangarRoom(const KVORDocument& doc, int hangarClass)
{
    // This goes below 0 when more units are held than the hangar takes, which MaxPurchaseQuantity
    // treats as no room.
    return HangarCapacity(doc, hangarClass) - doc.corps().getCorpsInfo().CountUnitsByClass(doc, hangarClass);
}

// ------------------------------------------------------------ purchase

int MaxPurchaseQuantity(int room, int64_t funds, int64_t total0, int64_t total1)
{
    if (room <= 0)
        return 0;
    // The price of one more unit is the difference of two order totals. With room 10, funds 1000
    // and totals 200 and 350, the step is 150 and 800 / 150 allows 5 units. A step of 0 must not
    // be divided by and leaves only the room as a limit.
    const int64_t step = total1 - total0;
    const int64_t affordable = step == 0 ? INT64_MAX : (funds - total0) / step;
    // If the funds do not even cover total0 the quotient can be negative, so the result is held at
    // 0.
    return int(std::max<int64_t>(0, std::min<int64_t>(room, affordable)));
}

// The order is checked for quantity, funds and room before the first unit is added, so a refused
// order leaves no part of itself behind. The position in `quantity` is the armament set the units
// get.
FundsResult BuyUnits(KVORDocument& doc, int weaponNumber, const std::array<uint16_t, 4>& quantity,
                     int64_t unitPrice)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    int n = 0;
    for (uint16_t q : quantity)
        n += q;
    if (n == 0)
        return Refused(FundsOutcome::Nothing, corps.funds, 0);
    // The product is 64 bits wide because unitPrice is, so a large order does not wrap before it
    // is compared with the funds.
    const int64_t total = unitPrice * n;
    if (!CanPay(corps.funds, total))
        return Refused(FundsOutcome::RefusedFunds, corps.funds, total);
    const ov::model::WeaponInfo_t& w = doc.tables().getWeaponInfo(weaponNumber);
    const int hangarClass = HangarClassOf(w);
    const int count = corps.CountUnitsByClass(doc, hangarClass);
    // A unit needs a free record: an order larger than the free records is
    // refused like one the hangar cannot take, rather than paid for whole.
    int freeRecords = 0;
    for (const CorpsUnitRecord& u : corps.units)
        freeRecords += !u.IsInUse();
    // The hangar must hold the present units and the whole order: with capacity 10 and 8 units
    // held, an order of 3 is refused and one of 2 passes.
    if (HangarCapacity(doc, hangarClass) < n + count || freeRecords < n)
        return Refused(FundsOutcome::RefusedRoom, corps.funds, total);
    for (int set = 0; set < int(quantity.size()); ++set)
        for (int k = 0; k < quantity[size_t(set)]; ++k)
            corps.AddUnit(doc, w.number, set, 0);
    return PayFromCorps(corps, total);
}

// ------------------------------------------------------------ sale

int64_t UnitSaleValue(const KVORDocument& doc, const CorpsUnitRecord& unit)
{
    // Only the weapon sets the value, so a damaged or empty unit sells for as much as a full one.
    return doc.tables().getWeaponInfo(unit.weaponNo).CalcPrice(kSaleRate, true);
}

FundsResult SellUnits(KVORDocument& doc, const std::vector<uint32_t>& keys)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    FundsResult r;
    r.fundsBefore = corps.funds;
    // Values are summed while the records are still in use; once reset, a unit can no longer be
    // found by UnitInUse.
    for (uint32_t key : keys)
        if (const CorpsUnitRecord* u = UnitInUse(corps, key))
            r.amount += UnitSaleValue(doc, *u);
    for (uint32_t key : keys)
        if (UnitInUse(corps, key))
            corps.ResetUnitByKey(key);
    // The amount reports the full sale value even when the cap keeps part of it out of the
    // balance. A sale in which no key matched still ends as Done, with amount 0.
    r.fundsAfter = AddCorpsFunds(corps, r.amount);
    r.outcome = FundsOutcome::Done;
    return r;
}

// ------------------------------------------------------------ maintenance

int64_t MemberRepairCost(int64_t memberPrice, int strengthPerMember, const uint8_t* strengths, int members)
{
    // Nothing to divide by: nothing to repair.
    if (strengthPerMember <= 0 || !strengths)
        return 0;
    int64_t cost = 0;
    // Each member costs the share of its price that matches its lost strength. At price 1000 and
    // full strength 10, a member at 7 costs 1000 - 700 = 300 and one at 0 costs the full 1000.
    // `strengths` must hold at least `members` entries.
    for (int m = 0; m < members; ++m)
        cost += memberPrice - memberPrice * strengths[m] / strengthPerMember;
    return cost;
}

int64_t UnitMaintenanceCost(const KVORDocument& doc, const CorpsUnitRecord& unit,
                            const MaintenanceRates& rates)
{
    ov::model::WeaponInfoAddSkill_t w;
    doc.buildSkilledWeapon(w, unit.weaponNo, true);
    // Each missing point of fuel adds 1 to the raw cost; missing ammunition below is weighted by
    // its armament's own value.
    int64_t raw = int64_t(w.GetArmsFuel(unit.armamentSet)) - unit.fuel;
    for (int slot = 0; slot < ov::model::kWeaponSlots; ++slot) {
        if (!w.IsSlotAvailable(doc, slot))
            continue;
        const ov::model::ArmamentRecord* a = w.GetSlotArmament(doc, slot);
        const int roundCost = a ? a->armsValue5 : 0;
        raw += int64_t(w.GetSlotAmmoAny(doc, unit.armamentSet, slot) - unit.ammo[size_t(slot)]) * roundCost;
    }
    // The member count is limited to the size of the unit's array, since the weapon table could
    // name more members than the record holds.
    raw += MemberRepairCost(w.CalcPrice(100, false), w.strengthPerMember, unit.members.data(),
                            std::min<int>(w.members, int(unit.members.size())));
    const int index = HangarClassOf(w) - HANGAR_AIR;
    // A class without a rate of its own falls back to the first one, which also keeps the index
    // inside the array.
    const int rate = index >= 0 && index < int(rates.size()) ? rates[size_t(index)] : rates[0];
    // The rate is a percentage of the whole raw cost: 500 at a rate of 80 comes to 400, with
    // fractions dropped.
    return raw * rate / 100;
}

FundsResult MaintainUnits(KVORDocument& doc, const std::vector<uint32_t>& keys, const MaintenanceRates& rates)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    int64_t total = 0;
    for (uint32_t key : keys)
        if (const CorpsUnitRecord* u = UnitInUse(corps, key))
            total += UnitMaintenanceCost(doc, *u, rates);
    // There is one payment for the whole list, so either every unit found is refilled or none is.
    // The total has to be taken before the refill, which would remove the very shortages it
    // prices.
    const FundsResult r = PayFromCorps(corps, total);
    if (r.Done())
        for (uint32_t key : keys)
            if (UnitInUse(corps, key))
                corps.RefillUnit(doc, key);
    return r;
}

// ------------------------------------------------------------ characters

int HiringCost(const ov::model::CharacterRecord& c)
{
    return c.hiringCost;
}

FundsOutcome CheckHire(const KVORDocument& doc, const ov::model::CharacterRecord& c)
{
    const MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    if (!CanPay(corps.funds, HiringCost(c)))
        return FundsOutcome::RefusedFunds;
    // The count must be below the barracks factor: with a factor of 10, a corps of 9 may hire and
    // one of 10 may not. Written as a negated comparison, it also refuses when the factor is not a
    // number.
    if (!(float(corps.CountCharacters()) < doc.getInvestFactor(kBarracksOption)))
        return FundsOutcome::RefusedRoom;
    return FundsOutcome::Done;
}

FundsResult HireCharacter(KVORDocument& doc, int n)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    const ov::model::CharacterRecord* c = corps.GetCharacter(n);
    if (!c)
        return Refused(FundsOutcome::Nothing, corps.funds, 0);
    const int cost = HiringCost(*c);
    if (const FundsOutcome check = CheckHire(doc, *c); check != FundsOutcome::Done)
        return Refused(check, corps.funds, cost);
    // The argument n is the position used to look the character up, while the selections hold the
    // character's own number, so both are needed.
    const uint16_t number = c->number;
    // CheckHire has already tested the same cost against the same funds, so this payment goes
    // through.
    const FundsResult r = PayFromCorps(corps, cost);
    corps.SetCharacterFlag(n);
    // A hired character must not stay on offer, so each selection slot holding its number is set
    // to the marker 0xFFFF.
    for (uint16_t& slot : corps.selections)
        if (slot == number)
            slot = 0xFFFF;
    return r;
}

bool CanDismissAny(const MyCorpsInfo_t& corps)
{
    return corps.CountCharacters() >= 1;
}

FundsResult DismissCharacter(MyCorpsInfo_t& corps, int n)
{
    if (!CanDismissAny(corps) || !corps.GetCharacter(n))
        return Refused(FundsOutcome::Nothing, corps.funds, 0);
    corps.ReleaseCharacter(n);
    // Dismissal refunds nothing, so the funds are reported unchanged.
    return Refused(FundsOutcome::Done, corps.funds, 0);
}

int MedicalPlaces(int level)
{
    // Levels up to 3 give 5 places, levels 4 to 8 give 10, and higher levels give 15.
    return level <= 3 ? 5 : level <= 8 ? 10 : 15;
}

int MedicalBeds(const KVORDocument& doc)
{
    return MedicalPlaces(doc.turn().getRuleOptionRaw(kMedicalOption));
}

FundsOutcome CheckTreatment(const KVORDocument& doc, const ov::model::CharacterRecord& c)
{
    // Ending a treatment needs no bed, so a character already under treatment passes even when the
    // beds are full.
    if (c.treatment != 0)
        return FundsOutcome::Done;
    const int free = MedicalBeds(doc) - doc.corps().getCorpsInfo().CountTreatedCharacters();
    return free >= 1 ? FundsOutcome::Done : FundsOutcome::RefusedRoom;
}

FundsResult ChangeTreatment(KVORDocument& doc, int n)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    const ov::model::CharacterRecord* c = corps.GetCharacter(n);
    if (!c)
        return Refused(FundsOutcome::Nothing, corps.funds, 0);
    if (const FundsOutcome check = CheckTreatment(doc, *c); check != FundsOutcome::Done)
        return Refused(check, corps.funds, 0);
    // The same call starts and ends a treatment, and neither costs funds.
    corps.SetCharacterTreatment(n, c->treatment == 0 ? 1 : 0);
    return Refused(FundsOutcome::Done, corps.funds, 0);
}

// ------------------------------------------------------------ renovation

float FacilityStepCost(const ov::model::InvestRecord& r, int level)
{
    // A level outside the table has no next step and costs 0, so a caller must not read 0 as proof
    // that an upgrade exists; RenovateFacility tests the top level itself.
    if (level < 0 || level >= kFacilityTopLevel)
        return 0.0f;
    // The prices are 4-byte floats packed from byte 121, so level 2 is read at byte 129. That
    // position need not be aligned for a float, so the bits are loaded as an integer and copied
    // over.
    const uint32_t bits = ov::LoadU32(&r.bytes[121 + 4 * size_t(level)]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

RenovationResult RenovateFacility(KVORDocument& doc, int type)
{
    RenovationResult r;
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    r.fundsBefore = r.fundsAfter = corps.funds;
    if (type < 0 || type >= kFacilityTypes)
        return r;
    const int option = ov::model::kFirstFacilityOption + type;
    // A stored level above the top is treated as the top one, which keeps the price lookup and the
    // reported levels in range.
    const int level = std::min(doc.turn().getRuleOptionRaw(option), kFacilityTopLevel);
    r.fromLevel = r.toLevel = level;
    const float cost = FacilityStepCost(doc.tables().getInvestRecord(type), level);
    // This is only the amount reported. Converting an infinite, NaN or oversized float to an
    // integer is undefined, hence the finite test and the clamp.
    r.amount = std::isfinite(cost) ? int64_t(std::clamp<double>(cost, -1e15, 1e15)) : 0;
    // The price is compared as the table's float with the funds as a float;
    // a price that is not a number (a damaged table) buys nothing.
    if (std::isnan(cost) || cost > float(corps.funds)) {
        r.outcome = FundsOutcome::RefusedFunds;
        return r;
    }
    if (level >= kFacilityTopLevel)
        return r;
    // The rest is worked out in double precision: funds beyond 2^24 would
    // lose units as a float.
    const double after =
        std::clamp(double(corps.funds) - double(cost), double(INT32_MIN), double(kCorpsFundsCap));
    // The conversion drops the fraction of what is left: funds of 100 and a price of 30.5 leave
    // 69.
    r.fundsAfter = StoreCorpsFunds(corps, int64_t(after));
    r.toLevel = level + 1;
    doc.turn().setRuleOption(option, r.toLevel);
    r.outcome = FundsOutcome::Done;
    return r;
}

// ------------------------------------------------------------ research

uint64_t ResearchCost(int rate, int64_t span)
{
    // A rate of 150 over a span of 30 costs 4500 / 100 = 45. The product is made unsigned before
    // the division, so a negative one turns into a huge cost that the 32-bit funds cannot meet,
    // instead of a payout.
    return uint64_t(int64_t(rate) * span) / 100u;
}

FundsResult PayResearch(MyCorpsInfo_t& corps, int rate, int64_t span)
{
    const uint64_t cost = ResearchCost(rate, span);
    if (cost > uint64_t(INT64_MAX))
        return Refused(FundsOutcome::RefusedFunds, corps.funds, INT64_MAX);
    return PayFromCorps(corps, int64_t(cost));
}

// ------------------------------------------------------------ set changes

FundsResult PaySetChanges(MyCorpsInfo_t& corps, int64_t total)
{
    return PayFromCorps(corps, total);
}

// ------------------------------------------------------------ sortie

int64_t SortieCost(int64_t pricePerMember, int members)
{
    // A negative price of damaged tables costs nothing rather than paying out.
    return std::max<int64_t>(0, pricePerMember * members) >> 1;
}

int64_t SortieCostOf(const KVORDocument& doc, const CorpsUnitRecord& unit)
{
    // The members the unit has now are counted, and half their price is charged: 5 members at 300
    // cost 750.
    return SortieCost(doc.tables().getWeaponInfo(unit.weaponNo).unitPrice, unit.CountMembers());
}

bool CanPaySortie(int64_t funds, int64_t cost)
{
    // A balance below 0 refuses every cost, even a negative one that CanPay would let through.
    return funds >= 0 && cost <= funds;
}

FundsResult PaySortie(KVORDocument& doc, int side, int64_t cost)
{
    // An invalid side is turned away before its record is fetched, and the funds are reported as
    // 0.
    if (!ValidSide(side))
        return Refused(FundsOutcome::Nothing, 0, cost);
    ov::model::SideRecord& s = doc.sides().getSide(side);
    if (!CanPaySortie(s.funds, cost))
        return Refused(FundsOutcome::RefusedFunds, s.funds, cost);
    FundsResult r;
    r.outcome = FundsOutcome::Done;
    r.amount = cost;
    r.fundsBefore = s.funds;
    r.fundsAfter = StoreSideFunds(s, int64_t(s.funds) - cost);
    return r;
}

// ------------------------------------------------------------ result bonus

float ResultMultiplier(int resultState, float ratio)
{
    // Withdrawal overrides the ratio, so even a high one earns nothing.
    if (resultState == kResultWithdrawal)
        return 0.0f;
    // The steps are tested from the top and each bound belongs to the higher step: 0.75 gives 1.2
    // and 0.74 gives 1.0. The order matters, since a high ratio also meets the lower bounds.
    if (ratio >= 0.9f)
        return 1.5f;
    if (ratio >= 0.75f)
        return 1.2f;
    if (ratio >= 0.6f)
        return 1.0f;
    if (ratio >= 0.45f)
        return 0.9f;
    if (ratio >= 0.3f)
        return 0.7f;
    return 0.5f;
}

int ResultBonus(int scoreSum, float multiplier)
{
    // The fraction is cut towards 0 for both signs: -5 times 1.5 gives -7.
    const double bonus = std::trunc(double(float(scoreSum) * multiplier));
    if (std::isnan(bonus))
        return 0;
    // A product beyond the int range (a damaged points table) stops at its ends.
    if (bonus <= double(INT_MIN))
        return INT_MIN;
    if (bonus >= double(INT_MAX))
        return INT_MAX;
    return int(bonus);
}

int32_t PayResultBonus(KVORDocument& doc, int side, int64_t bonus)
{
    // The 0 returned here looks the same as an empty balance, so the result alone does not show
    // that the side was invalid.
    if (!ValidSide(side))
        return 0;
    ov::model::SideRecord& s = doc.sides().getSide(side);
    return StoreSideFunds(s, int64_t(s.funds) + bonus);
}

int32_t CommitResultFunds(KVORDocument& doc, int side)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    if (!ValidSide(side))
        return corps.funds;
    // The side's balance replaces the corps funds and is not added to them, so a bonus paid to the
    // side afterwards would not reach the corps.
    return StoreCorpsFunds(corps, doc.sides().getSide(side).funds);
}

} // namespace ov::rules
