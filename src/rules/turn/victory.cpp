// Victory, defeat and side elimination.
#include "rules/turn/victory.h"

#include "rules/map/situation_history.h"

#include <algorithm>

namespace ov::rules {

namespace turnphase = ov::model::turnphase;

using namespace ov::model;

namespace {
// Decides which sides are beaten, which have won and whether the game is over. checkVictory is
// driven by the change bits in state.outcome and passes a beaten side first to eliminateSide,
// which turns its capital into ruins, then to removeSide, which gives away its other bases and
// takes its troops off the map. Side results are 0 for won, 1 for lost and -1 for undecided; the
// game's own outcome stays 0 while play goes on. Owner fields ending in 1 are one-based, with 0
// for nobody.
constexpr int kCapitalKind = 12;
// The land a fallen or destroyed capital turns into.
constexpr int kRuinsLand = 32;

bool TakesPart(KVORDocument& doc, int side)
{
    // The range test comes first, so that -1 or a code such as side + 100 never reaches getSide.
    return side >= 0 && side < 8 && doc.sides().getSide(side).IsInPlayAndType1();
}

bool FriendlyOrSelf(KVORDocument& doc, int a, int b)
{
    return a == b || IsFriendly(doc, a, b);
}

// Clears every layer of the base hex and removes what stood there.
void ClearBaseHex(KVORDocument& doc, BaseRecord& base, int destroyer)
{
    for (BaseOccupant& o : base.occupants) {
        // An empty place holds 0 and gives -1, which is skipped; 3 means side 2.
        int side = o.side1 - 1;
        if (side >= 0 && o.index < TroopCount(doc, side))
            removeDestroyedTroop(doc, side, o.index, false, destroyer);
        o = BaseOccupant{};
    }
    for (int layer = 0; layer < 6; ++layer) {
        TroopRef ref;
        if (HexTroop(doc, base.col, base.row, layer, ref)) {
            removeDestroyedTroop(doc, ref.side, ref.index, false, -1);
            doc.setHexTroop(base.col, base.row, layer, 0, 0);
        }
    }
}

void Lose(KVORDocument& doc, ActionState& state, ScreenLink& link, int side, int reason)
{
    // The capital must be dealt with first: removeSide reassigns every base the side still owns,
    // and eliminateSide would then find no capital to ruin.
    eliminateSide(doc, state, side);
    SetSideResult(doc, side, 1, reason);
    removeSide(doc, state, link, side, true);
}
} // namespace

int SideResult(KVORDocument& doc, int side)
{
    return doc.sides().getSide(side).result;
}
int SideResultReason(KVORDocument& doc, int side)
{
    return doc.sides().getSide(side).resultReason;
}
void SetSideResult(KVORDocument& doc, int side, int result, int reason)
{
    doc.sides().getSide(side).SetWords58(result, reason);
}

bool hasCapital(KVORDocument& doc, int side)
{
    for (int b = 0; b < BaseCount(doc); ++b) {
        const BaseRecord& base = Base(doc, b);
        if (base.owner1 == side + 1 && LandKind(doc, base.land) == kCapitalKind && !base.IsDestroyed())
            return true;
    }
    return false;
}

int countKeyTroops(KVORDocument& doc, int side)
{
    int n = 0;
    for (int t = 0; t < TroopCount(doc, side); ++t)
        n += Troop(doc, side, t).IsValid() && Troop(doc, side, t).HasFlagByteBits0Or2();
    return n;
}

int countSideMembers(KVORDocument& doc, int side)
{
    int n = 0;
    for (int t = 0; t < TroopCount(doc, side); ++t)
        if (Troop(doc, side, t).IsValid())
            n += Troop(doc, side, t).CountMembers();
    return n;
}

int requiredArrivals(const KVORDocument& doc, int side)
{
    // Integer division rounds down: 10 members at 75 percent require 7.
    return PhaseSideCount(doc, 1, side) * GetSideByte(doc, side, SideByte::EscortPercentage) / 100;
}

bool arrivalGoalMet(const KVORDocument& doc, int side)
{
    int arrived = PhaseSideCount(doc, 2, side);
    // At least one arrival is needed even when rounding leaves nothing required: 1 member at 50
    // percent requires 0.
    return arrived != 0 && arrived >= requiredArrivals(doc, side);
}

bool arrivalGoalReachable(KVORDocument& doc, int side)
{
    if (GetSideByte(doc, side, SideByte::EscortPercentage) <= 0)
        return true;
    // Counts members already there plus those still able to arrive. With 7 required, 2 arrived and
    // 4 on the way make 6, so the goal is lost.
    int n = PhaseSideCount(doc, 2, side);
    for (int t = 0; t < TroopCount(doc, side); ++t) {
        const TroopRecord& r = Troop(doc, side, t);
        if (r.IsValid() && r.HasFlagByteBit1())
            n += r.CountMembers();
    }
    return n != 0 && n >= requiredArrivals(doc, side);
}

int findWinnerSide(KVORDocument& doc)
{
    // The current side goes first if several have won; after it the lowest number counts.
    int current = CurrentSide(doc);
    if (current >= 0 && current < 8 && SideResult(doc, current) == 0)
        return current;
    for (int s = 0; s < 8; ++s)
        if (SideResult(doc, s) == 0)
            return s;
    return -1;
}

void eliminateSide(KVORDocument& doc, ActionState& state, int side)
{
    const int phase = doc.turn().phase().GetPhase();
    const int current = CurrentSide(doc);
    int heir = -1;
    // The heir is the side that may take the capital. If side 2 falls during side 5's commands,
    // that is side 5, provided it takes part; if the current side itself falls, it is the last
    // destroyer. In the missile phase it is the acting side, and in other phases there is none.
    if (phase == turnphase::COMMANDS || phase == turnphase::PRODUCTION)
        heir = side != current ? (TakesPart(doc, current) ? current : -1) : state.lastDestroyerSide;
    else if (phase == turnphase::MISSILES && state.outcome.actingSide >= 0)
        heir = SideOfCode(state.outcome.actingSide);
    for (int b = 0; b < BaseCount(doc); ++b) {
        BaseRecord& base = Base(doc, b);
        if (base.owner1 != side + 1 || LandKind(doc, base.land) != kCapitalKind)
            continue;
        // The fallen capital lies in ruins: hex and base take the ruins'
        // land, the base's strength and durability no higher than its values.
        const LandRecord& ruins = Land(doc, kRuinsLand);
        HexRecord& hex = doc.map().getHex(base.col, base.row);
        hex.land = hex.landAsLoaded = kRuinsLand;
        doc.map().noteTerrainChanged();
        hex.linkTile = uint16_t(ruins.landValue8);
        base.land = kRuinsLand;
        base.count = std::min(base.count, ruins.landValue1);
        base.landValue3 = std::min(base.landValue3, ruins.landValue3);
        const int to1 = (heir < 0 || !RuleOptionRaw(doc, kOption25CapitalTakesBases)) ? 0 : heir + 1;
        // transferBase needs the old owner, so owner1 is overwritten only afterwards.
        transferBase(doc, to1, base.land, base.owner1, base.IsOperational());
        base.owner1 = uint8_t(to1);
        ClearBaseHex(doc, base, heir);
        state.outcome.changeBits |= CHANGE_BASE_OWNER;
    }
}

void removeSide(KVORDocument& doc, ActionState& state, ScreenLink& link, int side, bool notify)
{
    int receiver = 0;
    if (RuleOptionRaw(doc, kOption25CapitalTakesBases)) {
        HexPos cap = SideCapitalHex(doc, side);
        int b = HexBaseNo(doc, cap.col, cap.row);
        // Whoever now owns the base on the capital hex gets the remaining bases too. Without a
        // base there the current side gets them, and a side never inherits from itself.
        receiver = b > 0 ? Base(doc, b - 1).owner1 : CurrentSide(doc) + 1;
        if (receiver == side + 1)
            receiver = 0;
    }
    for (int b = 0; b < BaseCount(doc); ++b) {
        BaseRecord& base = Base(doc, b);
        if (base.owner1 != side + 1)
            continue;
        transferBase(doc, receiver, base.land, base.owner1, base.IsOperational());
        base.owner1 = uint8_t(receiver);
        ClearBaseHex(doc, base, -1);
    }
    // A side keeps troops under two codes, its number and its number plus 100; both are emptied.
    for (int code : {side, side + 100}) {
        for (int t = 0; t < TroopCount(doc, code); ++t) {
            TroopRecord& r = Troop(doc, code, t);
            if (r.presence != 1)
                continue;
            const WeaponInfo_t* w = r.Weapon(doc);
            TroopRef ref;
            // The hex layer is cleared only if it names this very troop, so another troop's entry
            // there survives.
            if (w && HexTroop(doc, r.col, r.row, w->GetLayer(), ref) && ref.side == code && ref.index == t)
                doc.setHexTroop(r.col, r.row, w->GetLayer(), 0, 0);
            r.presence = 0;
        }
    }
    doc.sides().setTroopArray(side, 0);
    doc.sides().setTroopArray(side + 100, 0);
    doc.sides().getSide(side).SetState(2);
    if (notify) {
        int d = state.lastDestroyerSide != -1 ? state.lastDestroyerSide : side;
        link.trigger(8, d + 1, 0, 0, 0);
    }
}

// The order matters: lost capitals, then sides without members, then victory conditions, then the
// sides held back, and last the question whether the remaining sides are all friends. The local
// code remembers why a side fell (1 capital, 2 no members, 3 escort goal out of reach) and becomes
// the game's outcome only if that last step ends the game.
int checkVictory(KVORDocument& doc, ActionState& state, ScreenLink& link, const VictoryInputs& inputs)
{
    // A reference, so bits raised by one step are seen by the later ones: a fallen capital sets
    // CHANGE_TROOP_LOST and thereby starts the member check below.
    int& flags = state.outcome.changeBits;
    int code = 0;
    bool eliminated = false;
    if (flags & CHANGE_BASE_OWNER) {
        // The mask has one bit per side: 5 means that sides 0 and 2 can lose by having no capital.
        for (int s = 0; s < 8; ++s)
            if (TakesPart(doc, s) && (PhaseCapitalMask(doc) & (1 << s)) && !hasCapital(doc, s)) {
                eliminateSide(doc, state, s);
                SetSideResult(doc, s, 1, 0);
                flags |= CHANGE_TROOP_LOST;
                removeSide(doc, state, link, s, true);
                code = 1;
                eliminated = true;
            }
    }
    std::vector<int> deferred;
    if (flags & CHANGE_TROOP_LOST) {
        for (int s = 0; s < 8; ++s) {
            if (!TakesPart(doc, s) || countSideMembers(doc, s) != 0)
                continue;
            flags |= CHANGE_KEY_TROOP;
            // A side whose last members have just arrived may have won by that, so its defeat
            // waits until the conditions are judged.
            if (inputs.arrivals[size_t(s)] > 0) {
                deferred.push_back(s);
                continue;
            }
            Lose(doc, state, link, s, 1);
            // An earlier reason is kept: after a fallen capital the code stays 1.
            code = code ? code : 2;
            eliminated = true;
        }
    }
    // Victory conditions count unless the scenario switched them off.
    if (!inputs.conditionsOff) {
        if (flags & CHANGE_TROOP_LOST)
            for (int s = 0; s < 8; ++s)
                if (TakesPart(doc, s) && GetSideByte(doc, s, SideByte::EscortPercentage) > 0 &&
                    !arrivalGoalReachable(doc, s)) {
                    Lose(doc, state, link, s, 2);
                    code = 3;
                    eliminated = true;
                }
        // Per side and condition: 0 not demanded, 1 demanded but open, 2 met. A side wins with at
        // least one 2 and no 1. Only sides with bit 0x02 get the 1s, so they must meet all their
        // conditions: 2, 1, 0 does not win. Without the bit the same side has 2, 0, 0 and wins.
        int states[8][3] = {};
        for (int s = 0; s < 8; ++s) {
            if (!TakesPart(doc, s) || !(GetSideByte(doc, s, SideByte::Conditions) & 0x02))
                continue;
            states[s][0] = GetSideByte(doc, s, SideByte::ObjectiveCondition) != 0;
            states[s][1] = GetSideByte(doc, s, SideByte::KeyTroopCondition) != 0;
            states[s][2] = GetSideByte(doc, s, SideByte::EscortPercentage) > 0;
        }
        for (int s = 0; s < 8; ++s)
            if (GetSideByte(doc, s, SideByte::EscortPercentage) > 0 && arrivalGoalMet(doc, s))
                states[s][2] = 2;
        for (int s = 0; s < 8; ++s) {
            int cond = GetSideByte(doc, s, SideByte::ObjectiveCondition);
            if (!TakesPart(doc, s) || cond == 0)
                continue;
            // Condition 1 starts as met and fails on one intact objective base that is unowned or
            // in unfriendly hands. Condition 2 starts as unmet and needs one objective base that
            // the side owns now but did not own at setup.
            bool met = cond == 1;
            for (HexPos p : inputs.objectives) {
                int b = HexBaseNo(doc, p.col, p.row);
                if (b <= 0)
                    continue;
                const BaseRecord& base = Base(doc, b - 1);
                int owner = base.owner1 - 1;
                if (cond == 1 && !base.IsDestroyed() && (owner < 0 || !FriendlyOrSelf(doc, s, owner)))
                    met = false;
                if (cond == 2 && owner == s && base.setupOwner1 != s + 1)
                    met = true;
            }
            if (met)
                states[s][0] = 2;
        }
        for (int s = 0; s < 8; ++s) {
            int cond = GetSideByte(doc, s, SideByte::KeyTroopCondition);
            if (!TakesPart(doc, s) || cond == 0)
                continue;
            // Condition 1 demands that unfriendly sides which started with key troops have none
            // left; condition 2 is content with one loss. An enemy going from 3 to 2 meets
            // condition 2 but not 1.
            bool met = cond == 1;
            for (int i = 0; i < 8; ++i) {
                if (FriendlyOrSelf(doc, s, i))
                    continue;
                int now = countKeyTroops(doc, i), start = PhaseSideCount(doc, 0, i);
                if (cond == 2 && now < start)
                    met = true;
                if (cond == 1 && start > 0 && now > 0)
                    met = false;
            }
            if (met)
                states[s][1] = 2;
        }
        int current = CurrentSide(doc) >= 8 ? 0 : CurrentSide(doc);
        for (int k = 0; k < 8; ++k) {
            // The current side changes places with side 0: for current side 3 the order is 3, 1,
            // 2, 0, 4 and on. The loop does not stop at a winner, so several sides can win
            // together.
            int s = k == 0 ? current : (k == current ? 0 : k);
            bool any2 = false, any1 = false;
            for (int c = 0; c < 3; ++c)
                any2 |= states[s][c] == 2, any1 |= states[s][c] == 1;
            if (any2 && !any1) {
                SetPhaseOutcome(doc, 3);
                SetSideResult(doc, s, 0, 2);
            }
        }
    }
    // TakesPart is asked again because the escort check may have removed a held-back side already.
    if (PhaseOutcome(doc) == 0)
        for (int s : deferred)
            if (TakesPart(doc, s)) {
                Lose(doc, state, link, s, 1);
                code = code ? code : 2;
                eliminated = true;
            }
    if (PhaseOutcome(doc) != 0) {
        int w = -1;
        for (int s = 0; s < 8 && w < 0; ++s)
            if (TakesPart(doc, s) && SideResult(doc, s) == 0)
                w = s;
        if (w >= 0) {
            int r = SideResultReason(doc, w);
            // Results already set are kept; undecided friends of the winner win with it and the
            // others lose, all with its reason.
            for (int s = 0; s < 8; ++s)
                if (TakesPart(doc, s) && SideResult(doc, s) == -1)
                    SetSideResult(doc, s, FriendlyOrSelf(doc, w, s) ? 0 : 1, r);
        }
    }
    if (eliminated && PhaseOutcome(doc) == 0) {
        int first = -1;
        bool allFriends = true, humanExists = false, humanPlays = false;
        for (int s = 0; s < 8; ++s) {
            humanExists |= doc.sides().getSide(s).inPlay == 1;
            if (!TakesPart(doc, s))
                continue;
            humanPlays |= doc.sides().getSide(s).inPlay == 1;
            // Each further side is compared with the first one left. A sole survivor has nobody to
            // compare with, so allFriends stays true and it wins.
            if (first < 0)
                first = s;
            else
                allFriends &= IsFriendly(doc, first, s);
        }
        if (first >= 0 && allFriends) {
            for (int s = 0; s < 8; ++s)
                if (TakesPart(doc, s))
                    SetSideResult(doc, s, 0, 1);
            SetPhaseOutcome(doc, code);
        } else if (humanExists && !humanPlays) {
            // No human side plays any more, so the game ends although the remaining sides are not
            // all friends; their results are left as they are.
            SetPhaseOutcome(doc, code);
        }
    }
    return PhaseOutcome(doc);
}

} // namespace ov::rules
