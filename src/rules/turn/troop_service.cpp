// Troop service at bases.
#include "rules/turn/troop_service.h"
#include "rules/framework/user_options.h"

#include "model/game_document.h"

#include <algorithm>

namespace ov::rules {

namespace {

// Replenishes and repairs troops and works out what that costs. SupplyTroop walks a troop and its
// cargo, and ServiceTroop does the work for each: it counts both services, gets the answers from a
// callback or accepts them itself, then repairs and replenishes. Counts are limited by the side's
// funds, except for repair from a carrier, which uses ammunition instead. The callback is kept per
// thread, so SetSupplyAsk must be called on the thread that runs the service. The two dialog
// functions only convert a supply request and its answers.
thread_local SupplyAsk tsSupplyAsk;

int ServiceUnitCost(KVORDocument& doc, int side, const WeaponInfo_t& w)
{
    // This serves as the price of one member: ReplenishTroop multiplies it by the members added,
    // and RepairTroop charges it in proportion to the points out of a full strength.
    return w.CalcCost(doc, doc.sides().getSide(side).costPercent, 1, w.members);
}

int ServiceFreePlaces(const TroopRecord& t, const WeaponInfo_t& w)
{
    return w.unitType == 34 ? 0 : std::max(0, t.MemberSlotCount() - t.CountMembers());
}

bool ServiceNeedsRepair(const TroopRecord& t, const WeaponInfo_t& w)
{
    // A member at 0 is a gap for replenishment, not damage, so it does not ask for repair.
    for (int k = 0; k < w.members && k < 10; ++k)
        if (t.members[size_t(k)] > 0 && t.members[size_t(k)] < w.strengthPerMember)
            return true;
    return false;
}

void ServiceSupplyAt(KVORDocument& doc, int side, int index, int depth)
{
    if (depth >= ov::model::kMaxCargoDepth)
        return;
    auto& t = doc.sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!t.IsValid() || !w || w->unitType == 34)
        return;
    bool baseService = RuleOption(doc, kOption17Stowing) == 0 || t.IsInBase();
    int base = HexBaseNo(doc, t.col, t.row);
    if (baseService && base > 0 && base <= BaseCount(doc)) {
        bool replenish = RuleOption(doc, kOption35Replenishment) != 0 &&
                         doc.baseCanSupplyWeapon(base - 1, side, *w) && ServiceFreePlaces(t, *w) > 0;
        bool repair = RuleOption(doc, kOption36Repair) != 0 &&
                      doc.baseCanSupplyLayer(base - 1, side, w->GetMoveClass()) && ServiceNeedsRepair(t, *w);
        if (replenish || repair)
            ServiceTroop(doc, side, index, replenish, repair);
    }
    int carried = 0;
    // Cargo is walked whether or not the carrier was served, and each troop then passes the same
    // tests itself. An entry naming an invalid troop is emptied on the way.
    for (int e = 0; e < 8; ++e) {
        int code = side; // an entry without the side-8 bit names a troop of the carrier's side
        int n = doc.sides().getTroop(side, index).GetCargoEntry(e, code);
        if (code != side || n < 1 || n > doc.sides().getTroopCount(side))
            continue;
        if (doc.sides().getTroop(side, n - 1).IsValid()) {
            ServiceSupplyAt(doc, side, n - 1, depth + 1);
            ++carried;
        } else {
            doc.sides().getTroop(side, index).ClearCargoEntry(e);
        }
    }
    auto& after = doc.sides().getTroop(side, index);
    if ((after.flags & ov::model::TROOP_CARRIES) && carried == 0)
        after.flags &= uint16_t(~ov::model::TROOP_CARRIES);
}

} // namespace

int MissingStrength(KVORDocument& doc, int side, int index)
{
    const auto& t = doc.sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return 0;
    // Empty slots count in full: at a strength of 10 with three slots, members of 10, 6 and 0 miss
    // 0 + 4 + 10 = 14.
    int sum = 0;
    for (int k = 0; k < t.MemberSlotCount() && k < 10; ++k)
        sum += std::max(0, int(w->strengthPerMember) - int(t.members[size_t(k)]));
    return sum;
}

int ReplenishRate(KVORDocument& doc, int side, int index)
{
    const auto& t = doc.sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return 0;
    int rate;
    if (RuleOption(doc, kOption4ProductionCount) != 0) {
        int time = std::max(1, w->GetWord22());
        int d = std::max(1, int(w->members) / time);
        // With 10 members and a time of 3, d is 3 and b is 5. The random bounds are then 3 and 6,
        // and a result above 5 is cut to 5.
        int b = std::min(d + (d + 1) / 2, int(w->members));
        rate = b > d ? std::min(b, GetRandom(doc, d, d + 2 * (b - d) - 1)) : b;
    } else {
        rate = MissingStrength(doc, side, index);
    }
    // Members beyond the weapon's count lower the rate: 8 present against 6 takes 2 off.
    int excess = t.CountMembers() - int(w->members);
    return excess > 0 ? rate - excess : rate;
}

int CountReplenish(KVORDocument& doc, int side, int index)
{
    const auto& t = doc.sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return 0;
    int r = std::min(ServiceFreePlaces(t, *w), ReplenishRate(doc, side, index));
    int cap = w->members;
    if (RuleOption(doc, kOption34CarriedLimit) != 0 && t.IsCarried() &&
        t.carrierIndex < doc.sides().getTroopCount(side))
        cap = w->members * doc.sides().getTroop(side, t.carrierIndex).GetStrengthPercent(doc) / 10;
    int present = t.CountMembers();
    // A troop over the cap gets a negative count, which skips the funds test and which
    // ServiceTroop treats as nothing to do.
    if (present + r > cap)
        r = cap - present;
    if (r > 0) {
        int u = ServiceUnitCost(doc, side, *w);
        int64_t funds = doc.sides().getSide(side).funds;
        // A cost of 0 sets no limit.
        if (u > 0 && funds < int64_t(r) * u)
            r = int(std::max<int64_t>(0, funds / u));
    }
    return r;
}

int CountRepair(KVORDocument& doc, int side, int index, bool fromCarrier)
{
    const auto& t = doc.sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return 0;
    int full = w->strengthPerMember;
    int s = 0;
    for (int k = 0; k < w->members && k < 10; ++k)
        if (t.members[size_t(k)] > 0 && t.members[size_t(k)] < full)
            s += full - t.members[size_t(k)];
    // This sum includes empty slots while s holds only the damage of living members, so the
    // smaller is taken. With 10, 6 and 0 in three slots at full strength 10, s is 4 and p is 14;
    // halved to 7, p still allows all 4. Without the gap p would be 4, halved to 2.
    int p = MissingStrength(doc, side, index);
    int base = HexBaseNo(doc, t.col, t.row);
    if (!fromCarrier && base > 0 && base <= BaseCount(doc) && !doc.baseCanSupplyWeapon(base - 1, side, *w))
        p = (p + 1) / 2;
    p = std::min(s, p);
    if (p <= 0 || fromCarrier)
        return p;
    int c = ServiceUnitCost(doc, side, *w);
    // Funds of 30 at a cost of 100 and a full strength of 10 pay for 3 points.
    int64_t funds = doc.sides().getSide(side).funds;
    // A full strength of 0 leaves nothing to repair (s is 0); a cost of 0 sets no limit.
    if (full > 0 && c > 0 && funds < int64_t(p) * c / full)
        p = int(std::max<int64_t>(0, funds * full / c));
    return p;
}

void ReplenishTroop(KVORDocument& doc, int side, int index, int count)
{
    auto& t = doc.sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return;
    int c = ServiceUnitCost(doc, side, *w);
    int64_t funds = doc.sides().getSide(side).funds;
    // The count is checked against the funds again, because ServiceTroop counts both services from
    // the same funds and the repair is paid first.
    if (c > 0 && funds < int64_t(count) * c)
        count = int(std::max<int64_t>(0, funds / c));
    if (count <= 0)
        return;
    int m0 = t.CountMembers();
    int added = 0;
    for (size_t k = 0; k < t.members.size() && added < count; ++k)
        if (t.members[k] == 0) {
            t.members[k] = w->strengthPerMember;
            ++added;
        }
    doc.sides().getSide(side).memberTotal += uint32_t(added);
    doc.paySideFunds(side, c * added);
    int present = t.CountMembers();
    // New members bring no experience, so the average sinks: 6 members at 50 joined by 2 give 300
    // / 8 = 37.
    if (present > 0)
        t.SetExperience(int(int64_t(m0) * t.GetExperience() / present));
}

void RepairTroop(KVORDocument& doc, int side, int index, int points, bool fromCarrier)
{
    auto& t = doc.sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || points <= 0)
        return;
    int full = w->strengthPerMember;
    int used = 0;
    for (auto& m : t.members) {
        if (used >= points)
            break;
        // Points go to members in order until used up: 5 points on members of 7 and 6 at a full
        // strength of 10 give 10 and 8.
        if (m > 0 && m < full) {
            int add = std::min(points - used, full - int(m));
            m = uint8_t(m + add);
            used += add;
        }
    }
    // The carrier pays with one use of its kind 6 ammunition, however many points were restored.
    if (fromCarrier) {
        if (t.IsCarried() && t.carrierIndex < doc.sides().getTroopCount(side))
            doc.sides().getTroop(side, t.carrierIndex).UseAmmoOfKind6(doc, 1);
        return;
    }
    if (full > 0)
        doc.paySideFunds(side, int(int64_t(used) * ServiceUnitCost(doc, side, *w) / full));
}

SupplyDialogRecord SupplyDialogOf(const ov::model::SupplyRequest& req)
{
    SupplyDialogRecord r;
    r.side = req.side;
    r.index = req.index;
    // The dialog's order: fuel, ordinary ammunition, kind 11, kind 6.
    const ov::model::SupplyPart* parts[4] = {&req.fuel, &req.ammo[2], &req.ammo[0], &req.ammo[1]};
    for (int k = 0; k < 4; ++k) {
        SupplyDialogEntry& e = r.entries[size_t(k)];
        e.needed = parts[k]->needed;
        e.cost = parts[k]->cost;
        e.available = parts[k]->granted;
        e.chosen = parts[k]->granted;
    }
    return r;
}

void TakeSupplyChoice(const SupplyDialogRecord& r, ov::model::SupplyRequest& req)
{
    // The order must match SupplyDialogOf, or an answer would land on another part. A choice can
    // only take a grant away; a part not granted stays so.
    ov::model::SupplyPart* parts[4] = {&req.fuel, &req.ammo[2], &req.ammo[0], &req.ammo[1]};
    for (int k = 0; k < 4; ++k)
        parts[k]->granted = uint8_t(parts[k]->granted && r.entries[size_t(k)].chosen);
}

void SetSupplyAsk(SupplyAsk ask)
{
    tsSupplyAsk = std::move(ask);
}

void ServiceTroop(KVORDocument& doc, int side, int index, bool replenish, bool repair)
{
    SupplyRecord rec;
    rec.side = side, rec.index = index;
    rec.replenish = replenish ? CountReplenish(doc, side, index) : 0;
    rec.repair = repair ? CountRepair(doc, side, index, false) : 0;
    if (rec.replenish <= 0 && rec.repair <= 0)
        return;
    // For a side that is not human, without a callback, or with AskSupply other than 0, each
    // service with a positive count is accepted. Otherwise the answers are read back from rec.
    if (IsHumanSide(doc, side) && tsSupplyAsk && ReadUserOption(UserOption::AskSupply) == 0) {
        tsSupplyAsk(rec);
    } else {
        rec.repairAnswer = rec.repair > 0;
        rec.replenishAnswer = rec.replenish > 0;
    }
    if (rec.repairAnswer && rec.repair > 0)
        RepairTroop(doc, side, index, rec.repair);
    if (rec.replenishAnswer && rec.replenish > 0)
        ReplenishTroop(doc, side, index, rec.replenish);
}

void SupplyCarriedTroop(KVORDocument& doc, int side, int index)
{
    const auto& t = doc.sides().getTroop(side, index);
    if (RuleOption(doc, kOption36Repair) == 0 || !t.HasSupplyCarrier(doc, side))
        return;
    // CountRepair and RepairTroop get the same fromCarrier value, so the points are neither
    // limited by funds nor charged to them.
    int p = CountRepair(doc, side, index, true);
    if (p > 0)
        RepairTroop(doc, side, index, p, true);
}

void SupplyTroop(KVORDocument& doc, int side, int index)
{
    // Depth 0 is the troop asked for; each level of cargo adds 1 until kMaxCargoDepth ends the
    // walk, even if the cargo entries loop.
    ServiceSupplyAt(doc, side, index, 0);
}

} // namespace ov::rules
