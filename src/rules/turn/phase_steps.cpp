// Phase work on the document.
#include "rules/turn/phase_steps.h"

#include "model/game_document.h"
#include "rules/map/map_state.h"
#include "rules/moves/move_hazards.h"
#include "rules/actions/troop_removal.h"

#include <algorithm>
#include <climits>

namespace ov::rules {

namespace {

using ov::model::TROOP_ACTED;
using ov::model::TROOP_CARRIED;
using ov::model::TROOP_IN_BASE;

// Does the document work of a side's phases: weapon states, production counts, idle fuel,
// resupply, pay, the situation record and the interception of idle troops. The functions keep no
// state of their own; they are tied together by the flags, fuel and presence of the troop records
// and by the hex layers, which have to agree with each other. EndSidePhase reads the acted flag to
// tell idle troops from the rest before it clears it, while a troop in production keeps the flag
// until its production ends.
constexpr uint16_t kPhaseInProduction = 0x40;
constexpr uint16_t kPhaseWaitingToAppear = 0x80;

int PhaseLayerOf(KVORDocument& doc, const TroopRecord& t)
{
    const WeaponInfo_t* w = t.Weapon(doc);
    return w ? w->GetLayer() : 0;
}

bool PhaseLayerTaken(KVORDocument& doc, const TroopRecord& t)
{
    TroopRef r;
    return doc.getHexTroop(t.col, t.row, PhaseLayerOf(doc, t), r);
}

// The troop leaves the production occupants of its hex and stands there.
void PhaseAppear(KVORDocument& doc, int side, int index, TroopRecord& t)
{
    // The layer is read once so that the same one is emptied among the production occupants and
    // filled on the map. Hex entries store the side 1-based, so side 0 is written as 1, and 0
    // means nobody.
    int layer = PhaseLayerOf(doc, t);
    doc.setHexTroopAlt(t.col, t.row, layer, 0, 0);
    doc.setHexTroop(t.col, t.row, layer, side + 1, index);
    TroopProductionCounter(t) = 0;
    t.flags &= uint16_t(~(TROOP_ACTED | kPhaseInProduction | kPhaseWaitingToAppear));
}

void PhaseClearActed(KVORDocument& doc, int code)
{
    for (int i = 0; i < TroopCount(doc, code); ++i) {
        auto& t = Troop(doc, code, i);
        if (t.presence == 1 && !(t.flags & kPhaseInProduction))
            t.flags &= uint16_t(~TROOP_ACTED);
    }
}

} // namespace

void RebuildTroopStates(KVORDocument& doc)
{
    for (int s = 0; s < 8; ++s) {
        if (!IsSideTakingPart(doc, s))
            continue;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i)
            if (doc.sides().getTroop(s, i).IsValid())
                doc.buildTroopWeaponState(s, i, true);
    }
}

void CountDownProduction(KVORDocument& doc, int side)
{
    if (RuleOption(doc, kOption4ProductionCount) == 0 || side < 0 || side > 7)
        return;
    for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
        auto& t = doc.sides().getTroop(side, i);
        if (t.presence != 1 || !(t.flags & kPhaseInProduction))
            continue;
        uint8_t& counter = TroopProductionCounter(t);
        // A count of 1 means due now: a counter of 3 becomes 2, then 1, and the third call lets
        // the troop appear.
        if (counter != 1) {
            --counter; // an unsigned byte, as stored
            continue;
        }
        if (t.IsStandingOnMap()) {
            if (PhaseLayerTaken(doc, t)) {
                // The counter stays at 1, so the side's next count tries again, and the second
                // loop can release the troop during another side's count.
                t.flags |= kPhaseWaitingToAppear;
                continue;
            }
            PhaseAppear(doc, side, i, t);
            continue;
        }
        // A troop that does not stand on the map needs no free layer, so its production just ends
        // here.
        counter = 0;
        t.flags &= uint16_t(~(TROOP_ACTED | kPhaseInProduction | kPhaseWaitingToAppear));
    }
    for (int s = 0; s < 8; ++s) {
        if (s == side || !IsSideAlive(doc, s))
            continue;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            auto& t = doc.sides().getTroop(s, i);
            // The other sides' counters are not touched; only a troop already found due and
            // blocked qualifies. PhaseAppear fills the layer, so of two troops waiting for one hex
            // layer the first in side and index order gets it.
            if (t.presence == 1 && (t.flags & kPhaseInProduction) && (t.flags & kPhaseWaitingToAppear) &&
                TroopProductionCounter(t) == 1 && t.IsStandingOnMap() && !PhaseLayerTaken(doc, t))
                PhaseAppear(doc, s, i, t);
        }
    }
}

int IdleFuelBurn(KVORDocument& doc, const TroopRecord& t)
{
    const WeaponInfo_t* w = t.Weapon(doc);
    // A range of 7 burns 3, 1, 0 or 7 for option 39 at 0, 1, 2 or anything else, as the division
    // drops the remainder. Without a weapon the burn is 0.
    int c = w ? w->GetArmsParam0(t.armamentSet) : 0;
    switch (RuleOptionRaw(doc, kOption39MinimumMoveCost)) {
    case 0:
        return c / 2;
    case 1:
        return c / 4;
    case 2:
        return 0;
    default:
        return c;
    }
}

bool StandsSafe(KVORDocument& doc, int side, const TroopRecord& t)
{
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return false;
    int moveClass = w->GetMoveClass();
    int base = HexBaseNo(doc, t.col, t.row);
    if (RuleOption(doc, kOption17Stowing) == 0 && base > 0 &&
        doc.baseCanSupplyLayer(base - 1, side, moveClass))
        return true;
    bool harbour = (moveClass == 1 && doc.hexHasLandFlag4(t.col, t.row, side)) ||
                   (moveClass == 2 && doc.hexHasLandFlag8(t.col, t.row, side));
    if (!harbour)
        return false;
    // On such land without a base, or with option 19 set, ownership does not matter. Otherwise the
    // base must have an owner friendly to the side: owner1 is 1-based, so 0, a base without an
    // owner, fails.
    if (RuleOption(doc, kOption19AnyOwnerBoarding) != 0 || base <= 0)
        return true;
    int owner = Base(doc, base - 1).owner1;
    return owner > 0 && IsFriendly(doc, owner - 1, side);
}

int EndSidePhase(KVORDocument& doc, int side, const std::function<void(int index)>& beforeLoss,
                 RemovalOutcome* outcome)
{
    int lost = 0;
    for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
        auto& t = doc.sides().getTroop(side, i);
        if (t.presence != 1 || (t.flags & (kPhaseInProduction | TROOP_ACTED | TROOP_CARRIED | TROOP_IN_BASE)))
            continue;
        const WeaponInfo_t* w = t.Weapon(doc);
        if (!w || w->GetKindGroup() != 0 || StandsSafe(doc, side, t))
            continue;
        int c = IdleFuelBurn(doc, t);
        // Fuel equal to the burn is already too little: 30 less 29 leaves 1, while 30 less 30
        // loses the troop. A troop with fuel 0 is lost even when the burn is 0.
        if (c < int(t.fuel)) {
            t.fuel = uint16_t(t.fuel - c);
            continue;
        }
        t.fuel = 0;
        if (beforeLoss)
            beforeLoss(i);
        // The position is copied first because the record goes to removal before the hex is marked
        // dirty.
        int col = t.col, row = t.row;
        doc.setHexTroop(col, row, w->GetLayer(), 0, 0);
        removeDestroyedTroop(doc, side, i, false, -1, outcome);
        MarkHexDirty(doc, col, row);
        ++lost;
    }
    // This has to follow the loop, which skips troops by the acted flag; cleared earlier, troops
    // that acted would burn idle fuel as well.
    PhaseClearActed(doc, side);
    PhaseClearActed(doc, side + 100);
    return lost;
}

void RecoverFatigue(TroopRecord& t)
{
    // The test against 10 keeps the unsigned value from wrapping: 15 becomes 5 and 7 becomes 0.
    if (t.flags & ov::model::TROOP_UPKEEP_20)
        t.flags &= uint16_t(~ov::model::TROOP_UPKEEP_20);
    else
        t.condition = uint16_t(t.condition > 10 ? t.condition - 10 : 0);
    t.flags &= uint16_t(~ov::model::TROOP_UPKEEP_100);
}

void ResupplySide(KVORDocument& doc, int side)
{
    for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
        auto& t = doc.sides().getTroop(side, i);
        if (t.IsActive() && !t.HasActed() && t.CountMembers() > 0)
            t.RequestSupply(doc, side, i);
    }
    refreshTroopLayers(doc);
    for (int r = 0; r < MapHeight(doc); ++r)
        for (int c = 0; c < MapWidth(doc); ++c)
            MarkHexDirty(doc, c, r);
}

void TurnStartMapWork(KVORDocument& doc, int side)
{
    clearDetectionBit(doc, side);
    clearTurnMarks(doc);
    rebuildScoutedLayers(doc);
    refreshTroopLayers(doc);
    updateSupplyState(doc);
}

uint8_t& BaseProductionList(ov::model::BaseRecord& b)
{
    return b.bytes2[0];
}

uint8_t& BaseProductionCounter(ov::model::BaseRecord& b)
{
    return b.bytes2[1];
}

void CountDownBaseProduction(KVORDocument& doc, int side)
{
    for (int n = 0; n < BaseCount(doc); ++n) {
        auto& b = Base(doc, n);
        if (b.owner1 == side + 1 && !b.IsDestroyed() && BaseProductionList(b) > 0 &&
            BaseProductionCounter(b) > 0)
            --BaseProductionCounter(b);
    }
}

int OfficerPay(KVORDocument& doc, int side)
{
    // The sum runs in 64 bits and is clamped at the end, so it cannot overflow the int. Presence
    // is not tested, so a valid troop still waiting to arrive is paid too.
    int64_t pay = 0;
    for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
        const auto& t = doc.sides().getTroop(side, i);
        if (t.IsValid() && t.HasCharacter())
            pay += doc.corps().getCharacterClamped(t.characterNo1 - 1).cost;
    }
    return int(std::clamp<int64_t>(pay, 0, INT32_MAX));
}

int MissileFuelAfterStep(int startFuel, int burn, int fuel)
{
    // Flight and idle burn do not add up; the larger use counts. From 20 with a burn of 5 the
    // limit is 15: a present fuel of 18 drops to 15, one of 12 stays.
    int r = std::max(0, startFuel - burn);
    return r < fuel ? r : fuel;
}

bool MissileFuelStep(KVORDocument& doc, int side, int index, int startFuel)
{
    auto& m = Troop(doc, side + 100, index);
    if (!m.IsValid())
        return false;
    m.fuel = uint16_t(MissileFuelAfterStep(startFuel, IdleFuelBurn(doc, m), m.fuel));
    if (m.fuel > 0)
        return true;
    // Out of fuel: the missile falls and leaves its hex when it stands there.
    if (const WeaponInfo_t* w = m.Weapon(doc);
        w && doc.isTroopAt(m.col, m.row, w->GetLayer(), side + 100, index))
        doc.setHexTroop(m.col, m.row, w->GetLayer(), 0, 0);
    m.presence = 0;
    return false;
}

void UpdateSituation(KVORDocument& doc)
{
    auto& list = doc.sides().lists().situations;
    if (list.empty())
        return;
    // The last record stands for the current turn. Its numbers are overwritten, not added to, so a
    // repeated call just replaces them.
    auto& r = list.back();
    for (int s = 0; s < 8; ++s) {
        int troops = 0, value = 0;
        if (IsSideAlive(doc, s)) {
            for (int i = 0; i < doc.sides().getTroopCount(s); ++i)
                if (doc.sides().getTroop(s, i).IsValid())
                    ++troops;
            value = doc.sumTroopValue(s);
        }
        r.values[s][SIT_TROOPS] = troops;
        r.values[s][SIT_TROOP_VALUE] = value;
    }
}

int InterceptIdleTroops(KVORDocument& doc, ActionState& state, ScreenLink& link,
                        const ActionSettings& settings, int side, const std::function<bool()>& stopping,
                        const std::function<void()>& refresh)
{
    if (RuleOption(doc, kOption41Interception) == 0)
        return 0;
    int intercepted = 0;
    InterceptedList(doc).clear();
    for (int i = 0; i < doc.sides().getTroopCount(side) && !(stopping && stopping()); ++i) {
        auto& t = doc.sides().getTroop(side, i);
        if (!t.IsActive() || !t.IsStandingOnMap() || t.HasActed())
            continue;
        if (!isInterceptedAt(doc, t.col, t.row, side, i))
            continue;
        // Counted before the list is built, so a troop for which no interceptor is listed still
        // counts and is still marked as having acted.
        ++intercepted;
        std::vector<int64_t> list;
        if (listInterceptors(doc, side, side, i, list)) {
            BattleForecastRecord rec;
            performInterception(doc, state, link, settings, side, i, 100, list, rec);
        }
        // Fetched again because the battle may have changed or removed the troop. One still valid
        // but without members is taken off its hex and removed here; one no longer valid is left
        // alone.
        auto& after = doc.sides().getTroop(side, i);
        if (after.IsActive() && after.CountMembers() > 0) {
            after.flags |= 0x01;
        } else if (after.IsValid()) {
            if (const WeaponInfo_t* w = after.Weapon(doc))
                doc.setHexTroop(after.col, after.row, w->GetLayer(), 0, 0);
            removeDestroyedTroop(doc, side, i, false, -1, &state.outcome);
        }
        // Done per troop so that the next one is tested against the layers as this battle left
        // them.
        refreshTroopLayers(doc);
        markAllHexesDirty(doc);
        if (refresh)
            refresh();
    }
    return intercepted;
}

} // namespace ov::rules
