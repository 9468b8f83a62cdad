// Mines, interception and zones of control on a moving troop's route.
#include "rules/moves/move_hazards.h"
#include "rules/actions/after_move_exec.h"

#include "rules/battle/battle_calc.h"
#include "rules/framework/engine_window.h"
#include "rules/map/hex_around.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::rules {

using namespace ov::model;

namespace {
} // namespace

// Tells what a hex does to a troop that enters it, and carries out the damage. The checks for
// mines, interception and zones of control only answer yes or no, while explodeMine and
// performInterception change the troop, so a caller asks first and acts second. A mine hits by
// layer: mark 1 goes with layer 3 and mark 2 with layer 4. listInterceptors searches from the
// troop's recorded col and row, not from a hex passed in, so the caller must place the troop
// before asking for the list.
bool isMineHexForTroop(KVORDocument& doc, int col, int row, int code, int troop)
{
    const WeaponInfo_t* w = TroopWeapon(doc, code, troop);
    if (!w || !IsInsideMap(doc, col, row))
        return false;
    int mark = doc.map().getHex(col, row).mineMark;
    return (w->GetLayer() == 3 && mark == 1) || (w->GetLayer() == 4 && mark == 2);
}

void explodeMine(KVORDocument& doc, ScreenLink& link, const ActionSettings& settings, int col, int row,
                 int code, int troop, int hits)
{
    TroopRecord& t = Troop(doc, code, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    const int full = w ? w->strengthPerMember : 0;
    uint8_t strengths[10];
    for (size_t i = 0; i < 10; ++i)
        strengths[i] = t.members[i];
    // An empty place does not use up a hit: with places 0 to 4 standing and two hits, places 4 and
    // 3 are struck.
    for (int i = 9; i >= 0 && hits > 0; --i) {
        if (strengths[i] == 0)
            continue;
        --hits;
        // Clamped before the narrowing cast: strength 5 against a draw of 8 gives 0 instead of
        // wrapping to 253.
        strengths[i] = uint8_t(std::max(0, strengths[i] - GetRandom(doc, 0, full)));
    }
    t.SetMemberStrengths(doc, SideOfCode(code), strengths, 8, 0);
    if (settings.mapEffects) {
        Notify(link, StrayImpactNote{{col, row}, 0});
        if (t.SumMembers() == 0)
            Notify(link, DestroyedNote{{col, row}, code, troop});
    }
    HexRecord& h = doc.map().getHex(col, row);
    if (h.mineCount > 0)
        --h.mineCount;
    // One explosion uses one mine however many places it struck. The marks go with the last mine;
    // until then the bit of the troop's side is set, for side 3 the value 8.
    if (h.mineCount == 0)
        h.ClearMarks();
    else
        h.sideMarkMask = uint8_t(h.sideMarkMask | (1 << (SideOfCode(code) & 7)));
    doc.map().noteTerrainChanged();
}

bool isInterceptedAt(KVORDocument& doc, int col, int row, int code, int troop)
{
    if (!isMoveIntercepted(doc, code, troop, col, row))
        return false;
    const WeaponInfo_t* w = TroopWeapon(doc, code, troop);
    if (!w || IsVisibleTroopOnHex(doc, col, row, w->GetLayer(), code, troop))
        return false;
    const int own = SideOfCode(code);
    // One unfriendly side that sees the troop is enough.
    for (int i = 0; i < 8; ++i)
        if (i != own && !IsFriendly(doc, own, i) && IsTroopVisibleToSide(doc, i, code, troop))
            return true;
    return false;
}

bool listInterceptors(KVORDocument& doc, int side, int code, int troop, std::vector<int64_t>& list)
{
    const TroopRecord& t = Troop(doc, code, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return false;
    KVORHexRangeInterceptEnemy search(doc, side, w->GetEffectiveLayer(), w->GetLayer());
    search.runOverTroops(t.col, t.row, 99);
    const HexPositionList& found = search.getPositionList();
    for (int i = 0; i < found.Count(); ++i)
        list.push_back(found.At(i).key);
    // The keys are appended without clearing the list, so the answer speaks for this search only
    // when the caller passes an empty one.
    return !list.empty();
}

void performInterception(KVORDocument& doc, ActionState& state, ScreenLink& link,
                         const ActionSettings& settings, int code, int troop, int command,
                         const std::vector<int64_t>& list, BattleForecastRecord& action)
{
    for (int64_t key : list) {
        // The low 16 bits hold the side code and the next 16 the troop index: 0x00050002 is troop
        // 5 of code 2.
        const int isCode = int16_t(key & 0xFFFF), isTroop = int(key >> 16) & 0xFFFF;
        const BattleForecastRecord saved = action;
        BattleForecastRecord r;
        SetAttackerTroop(doc, r, isCode, isTroop);
        SetDefender(doc, r, code, troop);
        ChooseSlots(doc, r);
        if (r.half[0].slot < 0)
            continue;
        // Emptied before Calculate, so the forecast is worked out without return fire.
        r.half[1].slot = kNoSlot;
        Calculate(doc, r);
        if (r.HasTroop(1))
            r.half[1].revealed = 1;
        if (IsHumanSide(doc, SideOfCode(code)))
            SendRequestAndWait(doc, link, REQ_WARNING, 7);
        if (IsHumanSide(doc, SideOfCode(code)) && IsHumanSide(doc, SideOfCode(isCode))) {
            AttackConfirmRequest ask{&r, 1, 2}; // the intercepted defender confirms
            SendRequestAndWait(doc, link, REQ_FORECAST, reinterpret_cast<intptr_t>(&ask));
        }
        executeAction(doc, r, state, link, settings);
        recordInterceptor(doc, isCode, isTroop);
        action = saved;
        // When command 101 targets this very interceptor, its forecast is worked out again after
        // the fight. The attacker's slot is kept aside because ChooseSlots picks both anew.
        if (command == 101 && Troop(doc, code, troop).CountMembers() > 0 &&
            saved.half[1].sideCode == isCode && saved.half[1].troop == isTroop) {
            int slot = action.half[0].slot;
            ChooseSlots(doc, action);
            action.half[0].slot = int16_t(slot);
            Calculate(doc, action);
        }
        if (Troop(doc, code, troop).CountMembers() == 0)
            break;
    }
}

bool isHexFreeOfZoc(KVORDocument& doc, int actingSide, int actingCode, int actingTroop, int col, int row)
{
    if (!RuleOption(doc, kOption29Zoc))
        return true;
    const WeaponInfo_t* mover = TroopWeapon(doc, actingCode, actingTroop);
    return !AnyTroopAround(doc, col, row, [&](const TroopRef& t) {
        int s = SideOfCode(t.side);
        if (t.side >= 100 || s == actingSide || IsFriendly(doc, actingSide, s))
            return false;
        // With option 30 on, a troop holds the mover only if it can attack the mover's layer, so a
        // mover without a weapon is held by none.
        return !RuleOption(doc, kOption30ZocNeedsWeapon) ||
               (mover && Troop(doc, t.side, t.index).CanAttackLayer(doc, mover->GetEffectiveLayer()));
    });
}

} // namespace ov::rules
