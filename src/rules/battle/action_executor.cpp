// The action executor.
#include "rules/battle/action_executor.h"
#include "rules/actions/after_move_exec.h"
#include "rules/framework/screen_waits.h"

#include "rules/battle/battle_calc.h"
#include "rules/battle/battle_formulas.h"
#include "rules/battle/fight_display.h"
#include "rules/framework/engine_window.h"
#include "rules/battle/level_notes.h"
#include "rules/search/mark_procs.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ov::rules {

namespace turnphase = ov::model::turnphase;

using namespace ov::model;

namespace {

// A side counts as friendly to itself here, so callers that treat an ally differently from their
// own side, as Diplomacy does, must compare the two sides as well.
bool Friendly(KVORDocument& doc, int a, int b)
{
    return a == b || IsFriendly(doc, a, b);
}

// The outcome for one troop caught by the splash, parked until WriteBack. SplashBlastArea reuses a
// single record for its victims, so strengths and experience have to be copied out before the next
// SetDefender overwrites them.
struct SplashResult
{
    int code, troop;
    std::array<int16_t, 10> after;
    int64_t expBefore, expAfter;
};

// One volley of the splash: the caught troop takes the reduced damage from
// its first standing place at or after i mod 10.
int SplashVolley(KVORDocument& doc, BattleForecastRecord& r)
{
    // CalculateSplash leaves the damage at 0 when the attacker has no weapon or slot. Leaving here
    // also avoids drawing random numbers for such a volley.
    if (r.half[0].damage <= 0)
        return 0;
    // The jittered chance is rolled once and then holds for the whole volley. With a chance of 30,
    // the rolls 0 to 29 hit and 30 to 99 miss; a chance of 0 or less cannot hit, since no roll
    // lies below it.
    int chance = CalcVolleyHitChance(doc, 0, r, true);
    int hits = 0;
    const int shots = r.half[0].members * r.half[0].shots;
    for (int i = 0; i < shots; ++i) {
        if (GetRandom(doc, 0, 99) >= chance)
            continue;
        ++hits;
        // Shot 13 starts at place 3; if places 3 and 4 are already at 0 it strikes place 5. Damage
        // beyond a place's strength is lost rather than passed on, so 4 damage on a strength of 3
        // leaves 0 and the next place untouched. A hit that finds all ten places empty still
        // counts in the returned total.
        for (int k = 0; k < 10; ++k) {
            int16_t& s = r.half[1].after[size_t((i + k) % 10)];
            if (s > 0) {
                s = int16_t(std::max(0, s - r.half[0].damage));
                break;
            }
        }
    }
    return hits;
}

// Copies half n into one side of the 3D view's record. The counts, levels and strengths come from
// the battle record, because the troops themselves are not written until WriteBack; the weapon and
// character details come from the document.
void FillRealFightSide(KVORDocument& doc, const BattleForecastRecord& r, int n, bool selfDestroyed,
                       const std::array<int16_t, 10>& beforeSelfDestruct, ZezoZovevSideRecord& z,
                       int fullMark)
{
    const ForecastHalf& h = r.half[size_t(n)];
    z = ZezoZovevSideRecord{};
    z.sideCode = h.sideCode;
    z.slot = h.slot;
    z.troop = h.troop;
    z.membersBefore = r.CountMembersBefore(n);
    z.membersAfter = r.CountMembersAfter(n);
    z.levelBefore = ExperienceLevel(int(h.expBefore));
    z.levelAfter = ExperienceLevel(int(h.expAfter));
    for (size_t i = 0; i < 10; ++i) {
        z.before[i] = h.before[i];
        z.after[i] = h.after[i];
        // A self-destroyed attacker has all its after values at 0. The view gets the strengths it
        // had just before that, so its losses from the fight itself can still be told apart.
        z.shown[i] = selfDestroyed ? beforeSelfDestruct[i] : h.after[i];
    }
    z.fullDamage = fullMark;
    // For codes above 108 the troop field is a packed hex and not an index, so no troop record may
    // be looked up. The fields below keep their reset values.
    if (!r.HasTroop(n) || h.sideCode > 108)
        return;
    const TroopRecord& t = Troop(doc, h.sideCode, h.troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    z.character = t.GetCharacterIndex();
    z.land = HexLandId(doc, h.column, h.row);
    if (!w)
        return;
    z.weapon = w->number;
    z.unitType = w->unitType;
    z.layer = w->GetLayer();
    z.strengthPerMember = w->strengthPerMember;
    z.fullMembers = w->GetMemberCount();
    CopySjisName(z.weaponName, w->name);
    // A half without a slot has a negative slot number, and its armsName stays as the reset left
    // it.
    if (h.slot >= 0 && h.slot < 5)
        CopySjisName(z.armsName, w->GetSlotName(h.slot));
}

// Runs after executeAction has restored the caller's record, so losses can't be read from the
// halves. It asks the document's troops instead, which carry the written-back strengths, and looks
// at the pair the caller prepared, not at a neighbour hit by a stray shot.
void NotifyDestroyedOccurrences(KVORDocument& doc, const BattleForecastRecord& r, ScreenLink& link)
{
    for (int n = 0; n < 2; ++n) {
        const ForecastHalf& h = r.half[size_t(n)];
        if (!r.HasTroop(n) || h.sideCode > 108 || Troop(doc, h.sideCode, h.troop).CountMembers() > 0)
            continue;
        const ForecastHalf& o = r.half[size_t(1 - n)];
        // Sides go to the triggers counted from one, so a sideCode of 2 is passed as 3.
        link.trigger(7, -1, h.sideCode + 1, 0, 0);
        link.trigger(5, -1, o.sideCode + 1, -1, h.sideCode + 1);
        link.trigger(9, h.sideCode + 1, PhaseSideCount(doc, 3, h.side), 0, 0);
    }
}

// Attack-start notes (character notification kind 3) of the troops the
// attacker's slot is about to reach: on a hex target every troop of a layer
// the slot has power against, on the hex and, for an area-only armament,
// its six neighbours; and the defender when the attack has power.
void NoteAttackStart(KVORDocument& doc, const BattleForecastRecord& r, const WeaponInfo_t* aw)
{
    const ForecastHalf& a = r.half[0];
    const ForecastHalf& d = r.half[1];
    if (!aw || a.slot < 0 || a.sideCode < 0 || a.sideCode > 108)
        return;
    if (r.IsNonTroopTarget(1)) {
        // The whole flag word must equal 0x04. An armament with further flags reports the target
        // hex alone, because the loop then starts at 6, the step that stands for the hex itself.
        const bool area = ArmsFlags(doc, *aw, a.slot) == 0x04;
        for (int k = area ? 0 : 6; k <= 6; ++k) {
            const HexPos p = k < 6 ? Neighbour(doc, d.column, d.row, k) : HexPos{d.column, d.row};
            if (p.col < 0 || !IsInsideMap(doc, p.col, p.row))
                continue;
            for (int layer = 0; layer < 6; ++layer) {
                TroopRef ref;
                if (!HexTroop(doc, p.col, p.row, layer, ref) ||
                    GetSlotPower(doc, a.sideCode, a.troop, a.slot, layer) <= 0)
                    continue;
                // A troop is reported just for the layer its weapon names. If the map lists it
                // under several layers, it still gives one note.
                const WeaponInfo_t* tw = TroopWeapon(doc, ref.side, ref.index);
                if (tw && tw->GetLayer() == layer)
                    doc.events().reportTroopHit(a.sideCode, a.troop, ref.side, ref.index);
            }
        }
    }
    // modifiers[0] is the slot power that FillModifiers stored, so the record must have gone
    // through Calculate before it reaches the executor.
    if (r.HasTroop(1) && a.modifiers[0] > 0)
        doc.events().reportTroopHit(a.sideCode, a.troop, d.sideCode, d.troop);
}

// One lock covers the record and its flag together, so a thread taking the battle cannot see the
// flag set while the copy is half done. A battle that finishes before the previous one was taken
// replaces it.
std::mutex g_finishedLock;
BattleForecastRecord g_finished;
bool g_hasFinished = false;

void KeepFinishedBattle(const BattleForecastRecord& r)
{
    std::lock_guard<std::mutex> lock(g_finishedLock);
    g_finished = r;
    g_hasFinished = true;
}

// One execution of an action record: the steps run in order over the
// record, the document and the executor's state.
struct ActionRun
{
    // a and d refer into r.half, so a later SetDefender on r shows through d at once. beganAsHex
    // and distance are snapshots of the attack as declared and stay put when the target changes.
    // Members are initialised in the order of their declaration, so a and d must stay declared
    // above aw and distance, which read them.
    ActionRun(KVORDocument& doc, BattleForecastRecord& r, ActionState& state, ScreenLink& link,
              const ActionSettings& settings)
        : doc(doc), r(r), state(state), link(link), settings(settings), a(r.half[0]), d(r.half[1]),
          aw(TroopWeapon(doc, a.sideCode, a.troop)), beganAsHex(r.IsNonTroopTarget(1)),
          distance(HexDistance(HexPos{a.column, a.row}, HexPos{d.column, d.row}))
    {
    }

    KVORDocument& doc;
    BattleForecastRecord& r;
    ActionState& state;
    ScreenLink& link;
    const ActionSettings& settings;
    ForecastHalf& a;
    ForecastHalf& d;
    const WeaponInfo_t* aw;
    const bool beganAsHex;
    const int distance;
    ActionResult result;
    // Layer of the troops the attack can catch. It stays 3 for a hex target and for a defender
    // without a weapon.
    int targetLayer = 3;
    bool unseen = false; // a stray shot neither side's troops were seen for
    std::array<bool, 2> critical{};
    bool defenderFired = false;
    std::vector<SplashResult> splash;
    std::vector<std::pair<int, int>> splashDestroyed;
    std::array<int16_t, 10> beforeSelfDestruct{};
    bool selfDestroyed = false;

    int Volley(int n)
    {
        // The mark is set when a critical volley is really fired. A side that rolled a critical
        // but gets no shot keeps 0, and the 3D view's fullDamage with it.
        if (critical[size_t(n)])
            state.fullDamageMark[size_t(n)] = 1;
        return FireVolley(doc, r, n, critical[size_t(n)]);
    }

    // Target layer; a hex target with a ground troop on it is fought as that troop.
    void ChooseTargetLayer()
    {
        if (beganAsHex) {
            TroopRef ref;
            if (HexTroop(doc, d.column, d.row, 3, ref)) {
                const WeaponInfo_t* tw = TroopWeapon(doc, ref.side, ref.index);
                bool friendly = SideOfCode(ref.side) == a.side || Friendly(doc, a.side, SideOfCode(ref.side));
                // An own or friendly ground troop on the hex is taken as the defender only under
                // the stray friendly damage option. Otherwise the attack stays one on the bare
                // hex.
                if (tw && tw->GetLayer() == 3 &&
                    (!friendly || RuleOption(doc, kOption44StrayFriendlyDamage))) {
                    // ChooseSlots picks for both halves. The attacker's slot was settled when the
                    // attack was declared, so it is put back, and just the new defender's return
                    // slot is taken from the choice. Calculate must follow, as SetDefender has
                    // cleared the defender's values.
                    int slot = a.slot;
                    SetDefender(doc, r, ref.side, ref.index);
                    ChooseSlots(doc, r);
                    a.slot = int16_t(slot);
                    Calculate(doc, r);
                }
            }
        } else if (r.HasTroop(1)) {
            const WeaponInfo_t* dw = TroopWeapon(doc, d.sideCode, d.troop);
            targetLayer = dw ? dw->GetLayer() : 3;
        }
    }

    // Confirmations of a human side; false when a human attacker refused.
    bool ConfirmWithHumanSides()
    {
        // A human defender is asked first. A human attacker is asked only when the defender's side
        // is not human, the attacker has a slot, the defender has none, and the current side is
        // another one. No fight asks both.
        if (settings.confirmFights && r.HasTroop(1)) {
            if (IsHumanSide(doc, d.side)) {
                // The request carries the address of this local, which holds as long as
                // SendRequestAndWait returns only after the answer.
                AttackConfirmRequest ask{&r, 1, 2};
                if (SendRequestAndWait(doc, link, REQ_FORECAST, reinterpret_cast<intptr_t>(&ask)) == -1)
                    d.slot = kNoSlot;
                Calculate(doc, r);
            } else if (a.slot >= 0 && d.slot < 0 && IsHumanSide(doc, a.side) && CurrentSide(doc) != a.side) {
                AttackConfirmRequest ask{&r, 0, 2};
                if (SendRequestAndWait(doc, link, REQ_FORECAST, reinterpret_cast<intptr_t>(&ask)) == -1) {
                    a.slot = kNoSlot;
                    // executeAction leaves at once on a refusal and does not reach its own reset
                    // of this flag, so it has to be cleared here.
                    state.actionRunning = false;
                    result.refused = true;
                    return false;
                }
                Calculate(doc, r);
            }
        }
        return true;
    }

    // Stray shot.
    void StrayShot()
    {
        if (distance > 1 && RuleOption(doc, kOption43StrayFire) && aw && a.slot >= 0) {
            // An armament of kind 5 can stray only onto hexes with a land value 17 above 0. If no
            // neighbour of the target has one, the stray is ruled out before any number is drawn,
            // and the cooldown does not move.
            bool pathBound = ArmsKind(doc, *aw, a.slot) == 5;
            auto strayOpen = [&](int col, int row) {
                return !pathBound || doc.getHexLandValue(col, row, 17) > 0;
            };
            bool possible = true;
            if (pathBound) {
                possible = false;
                for (int k = 0; k < 6; ++k) {
                    HexPos p = Neighbour(doc, d.column, d.row, k);
                    possible |= p.col >= 0 && IsInsideMap(doc, p.col, p.row) && strayOpen(p.col, p.row);
                }
            }
            // The first lookup creates the entry with 0, so a troop that has not strayed yet has
            // no cooldown. The reference writes straight into the state that outlives this action.
            int& cooldown = state.strayCooldown[PackTroop(a.sideCode, a.troop)];
            int odds = StrayShotOdds(Troop(doc, a.sideCode, a.troop).GetLevel());
            // The cooldown counts the troop's own attacks, not turns. With odds of 20 the roll
            // runs from 0 to 19 and strays on 0; the cooldown then becomes 10, and the next ten
            // attacks that could stray merely count it down.
            if (possible && cooldown > 0) {
                --cooldown;
            } else if (possible && GetRandom(doc, 0, odds - 1) == 0) {
                result.strayed = true;
                d.revealed = 0;
                // Has to be settled while d is still the original target. The fight goes unshown
                // if the viewing side sees neither the attacker nor that target.
                int v = ViewSide(doc);
                if (v >= 0 && v < 8 && !IsTroopVisibleToSide(doc, v, a.sideCode, a.troop) &&
                    !(r.HasTroop(1) && IsTroopVisibleToSide(doc, v, d.sideCode, d.troop)))
                    unseen = true;
                cooldown = odds / 2;
                // Starting at a random direction and going round keeps the landing hex from
                // favouring direction 0. A start of 4 tries 4, 5, 0, 1, 2, 3 and takes the first
                // hex that qualifies.
                int start = GetRandom(doc, 0, 5);
                for (int k = 0; k < 6; ++k) {
                    HexPos p = Neighbour(doc, d.column, d.row, (start + k) % 6);
                    if (p.col < 0 || !IsInsideMap(doc, p.col, p.row) || HexLandId(doc, p.col, p.row) == 0 ||
                        !strayOpen(p.col, p.row))
                        continue;
                    TroopRef ref;
                    const WeaponInfo_t* tw = nullptr;
                    // Three outcomes: another troop in the target layer becomes the defender,
                    // without a return slot; a hex target moves to the new hex; a troop target
                    // that lands on an empty hex leaves no defender, with sideCode -1.
                    if (HexTroop(doc, p.col, p.row, targetLayer, ref) &&
                        !(ref.side == d.sideCode && ref.index == d.troop) &&
                        (tw = TroopWeapon(doc, ref.side, ref.index)) && tw->GetLayer() == targetLayer) {
                        SetDefender(doc, r, ref.side, ref.index);
                        d.slot = kNoSlot;
                        Calculate(doc, r);
                    } else if (r.IsNonTroopTarget(1)) {
                        // Column in the low byte and row in the next, the form UnpackHex reads:
                        // column 5, row 2 gives 517.
                        d.troop = int16_t(p.col | (p.row << 8));
                        d.slot = kNoSlot;
                    } else {
                        d.sideCode = -1;
                        d.slot = kNoSlot;
                    }
                    // The splash and the mine clearing centre on these, so they follow the shot to
                    // where it landed. The distance remains that of the aimed hex.
                    d.column = p.col;
                    d.row = p.row;
                    break;
                }
            }
        }
    }

    // Critical rolls.
    void RollCriticals()
    {
        for (int n = 0; n < 2; ++n) {
            const ForecastHalf& h = r.half[size_t(n)];
            if (!r.HasTroop(n) || h.sideCode > 108)
                continue;
            int c = CriticalChance(Troop(doc, h.sideCode, h.troop).GetLevel(), 0, 0, r.HasTroop(1 - n), 0, 0);
            // With the option off the test stops before GetRandom, so no number is used up. A
            // chance of 5 is met by the rolls 0 to 4.
            if (RuleOption(doc, kOption42CriticalHits) && GetRandom(doc, 0, 99) < c)
                critical[size_t(n)] = true;
        }
        // Both flags are written in each fight, also when false, so a critical from the previous
        // fight does not linger.
        for (int n = 0; n < 2; ++n)
            doc.turn().setCriticalHitFlag(n, critical[size_t(n)]);
    }

    // Pre-emptive return fire.
    void PreemptiveReturnFire()
    {
        // The lower strike order shoots first, and a tie leaves the reply to OrdinaryReturnFire.
        // UpdateMemberCount(0) brings the attacker's losses into its member count, from which
        // FireVolley takes the number of shots, so the attacker answers weakened. defenderFired
        // prevents a second reply.
        if (d.strikeOrder < a.strikeOrder && d.hit > 0) {
            if (r.HasTroop(1)) {
                result.defenderHits += Volley(1);
                r.UpdateMemberCount(0);
            }
            defenderFired = true;
        }
    }

    // The attacker's volley.
    void AttackerVolley()
    {
        // A shot that strayed onto an own or friendly troop does no harm unless the option allows
        // it. The splash applies the same exemption to each troop it meets.
        bool strayFriend = result.strayed && !RuleOption(doc, kOption44StrayFriendlyDamage) &&
                           r.HasTroop(1) && (d.side == a.side || Friendly(doc, a.side, d.side));
        if (r.HasTroop(1) && !strayFriend)
            result.attackerHits += Volley(0);
    }

    // Splash over the blast area.
    void SplashBlastArea()
    {
        if (aw && a.slot >= 0 && (distance > 1 || (ArmsFlags(doc, *aw, a.slot) & 0x04))) {
            result.splashed = true;
            // The splash works on its own record, so the main pair's values stay intact.
            // SetAttacker clears the slot, which is why it is copied afterwards.
            BattleForecastRecord s;
            SetAttacker(doc, s, a.sideCode, a.troop, a.column, a.row, a.movedFirst);
            s.half[0].slot = a.slot;
            const int radius = ArmsBlastRadius(doc, *aw, a.slot);
            // run marks the hexes of the blast for the attacker's side in the placed layer, and
            // the loops below then visit each marked hex on the map.
            KVORHexRangeSetMegaPlaced marker(doc, a.side);
            marker.run(d.column, d.row, radius);
            std::vector<TroopRef> list;
            for (int col = 0; col < MapWidth(doc); ++col)
                for (int row = 0; row < MapHeight(doc); ++row) {
                    if (!Layers(doc).placed.isPlaced(a.side, col, row))
                        continue;
                    list.clear();
                    ListHexTroops(doc, col, row, list);
                    for (const TroopRef& t : list) {
                        int side = SideOfCode(t.side);
                        // The main defender is left out because it has already faced the full
                        // volley.
                        if ((!RuleOption(doc, kOption44StrayFriendlyDamage) &&
                             (side == a.side || Friendly(doc, a.side, side))) ||
                            (t.side == d.sideCode && t.index == d.troop))
                            continue;
                        const WeaponInfo_t* tw = TroopWeapon(doc, t.side, t.index);
                        if (!tw || tw->GetLayer() != targetLayer)
                            continue;
                        // The defender half is read afresh from the document, where nothing has
                        // been written yet, so each caught troop starts from its strength before
                        // the fight.
                        SetDefender(doc, s, t.side, t.index);
                        CalculateSplash(doc, s);
                        result.attackerHits += SplashVolley(doc, s);
                        // Being caught is worth 10 experience whether or not a shot hit. WriteBack
                        // grants it to codes below 100.
                        s.half[1].expAfter += 10;
                        if (s.CountMembersAfter(1) == 0) {
                            splashDestroyed.push_back({t.side, t.index});
                            if (result.strayed && Friendly(doc, a.side, side))
                                state.friendlyLossMask |= uint16_t(1 << side);
                        }
                        splash.push_back(
                            {t.side, t.index, s.half[1].after, s.half[1].expBefore, s.half[1].expAfter});
                    }
                }
            // The area marks serve this splash alone: left in place they would
            // widen the side's next splash whenever this one is not shown.
            Layers(doc).placed.clearAll();
        }
    }

    // Ordinary return fire.
    void OrdinaryReturnFire()
    {
        if (r.HasTroop(1) && !defenderFired && r.selfDestruct != 1 && d.hit > 0) {
            // With this option a ranged defender replies with its survivors: 10 members of whom 4
            // fell fire for 6. Otherwise it fires with the count it had before the attacker's
            // volley, as if both shot at once.
            if (RuleOption(doc, kOption46PreemptiveAttack) && distance > 1)
                r.UpdateMemberCount(1);
            result.defenderHits += Volley(1);
        }
    }

    // Experience.
    void GainExperience()
    {
        if (RuleOption(doc, kOption38Experience) && r.HasTroop(1)) {
            // Both levels come from the experience before the fight, so the first gain can't
            // influence the second. This step has to precede SelfDestruct, or the attacker's own
            // destruction would be credited to the defender as losses it caused.
            int l0 = ExperienceLevel(int(a.expBefore)), l1 = ExperienceLevel(int(d.expBefore));
            int lost1 = r.CountMembersBefore(1) - r.CountMembersAfter(1);
            int lost0 = r.CountMembersBefore(0) - r.CountMembersAfter(0);
            // An attack declared on a hex earns the attacker nothing here, even if a troop on it
            // became the defender. The defender still gains.
            if (!beganAsHex)
                a.expAfter += FightExperience(l0, l1, lost1, r.CountMembersAfter(1) == 0);
            d.expAfter += FightExperience(l1, l0, lost0, r.CountMembersAfter(0) == 0);
        }
    }

    // Mines around the target of a ranged attack.
    void ClearMines()
    {
        if (RuleOption(doc, kOption47IndirectAtPoints) && distance > 1 && a.sideCode >= 0 && a.sideCode < 8) {
            for (int k = 0; k <= 6; ++k) {
                HexPos p = k < 6 ? Neighbour(doc, d.column, d.row, k) : HexPos{d.column, d.row};
                if (p.col < 0 || !IsInsideMap(doc, p.col, p.row))
                    continue;
                HexRecord& hex = doc.map().getHex(p.col, p.row);
                if (hex.mineMark != 1 || hex.mineCount == 0)
                    continue;
                // The draw includes both ends and needs the count to be at least 1, which the test
                // above ensures. From 5 mines a draw of 2 leaves 3, while a draw of 5 clears the
                // marks and reports the terrain as changed.
                int cut = GetRandom(doc, 1, hex.mineCount);
                if (cut == hex.mineCount) {
                    hex.ClearMarks();
                    doc.map().noteTerrainChanged();
                } else
                    hex.mineCount = uint8_t(hex.mineCount - cut);
            }
        }
    }

    // Self-destroying armament.
    void SelfDestruct()
    {
        // Taken before the strengths are zeroed, since ShowFight hands them to the view.
        beforeSelfDestruct = a.after;
        selfDestroyed = aw && a.slot >= 0 && (ArmsFlags(doc, *aw, a.slot) & 0x100);
        if (selfDestroyed) {
            a.after.fill(0);
            r.UpdateMemberCount(0);
        }
    }

    // Show decision and the real-fight record.
    void ShowFight()
    {
        // Runs ahead of WriteBack, so the screens show the fight while the document still has both
        // troops in place. The damage notes below also read the caught troops' hexes, before
        // removal can touch them.
        const bool showAllFights = settings.showAllFights || IsShowAllFightsOn();
        const bool realFightDisplay = settings.realFightDisplay || IsRealFightDisplayOn();
        bool show = !unseen && (showAllFights || IsHumanSide(doc, a.side) ||
                                (r.HasTroop(1) && IsHumanSide(doc, d.side)));
        state.realFightSent = false;
        if (show) {
            Notify(link, AttackNote{{a.column, a.row}, {d.column, d.row}});
            if (realFightDisplay && (r.HasTroop(1) || beganAsHex)) {
                // The request passes this record's address. It lives in the state and not on the
                // stack, so it remains after the fight for whoever reads lastRealFight.
                ZezoZovevRecord& z = state.lastRealFight;
                z = ZezoZovevRecord{};
                FillRealFightSide(doc, r, 0, selfDestroyed, beforeSelfDestruct, z.side[0],
                                  state.fullDamageMark[0]);
                // An attack on a bare hex has no second troop. The attacker is filled in on both
                // sides and the 3D request is not sent.
                bool skip = beganAsHex && !r.HasTroop(1);
                FillRealFightSide(doc, r, skip ? 0 : 1, false, beforeSelfDestruct, z.side[1],
                                  state.fullDamageMark[1]);
                // Gives 0 just for a ranged fight under the pre-emptive option, the same case in
                // which OrdinaryReturnFire makes the defender reply with its survivors.
                z.closeRange = distance <= 1 ? 1 : (RuleOption(doc, kOption46PreemptiveAttack) ? 0 : 1);
                z.distance = uint8_t(distance);
                z.humanPhase = IsHumanSide(doc, CurrentSide(doc)) ? 1 : 0;
                bool anyHuman = IsHumanSide(doc, a.side) || (r.HasTroop(1) && IsHumanSide(doc, d.side));
                if (!skip && (anyHuman || showAllFights)) {
                    // The record stays put until the screens have shown the fight.
                    SendRequestAndWait(doc, link, REQ_BATTLE_3D, reinterpret_cast<intptr_t>(&z));
                    state.realFightSent = true;
                }
            }
            if (settings.mapEffects && result.splashed)
                Notify(link, SplashNote{{d.column, d.row}});
            for (const SplashResult& s : splash)
                if (settings.mapEffects)
                    Notify(link,
                           DamageNote{{Troop(doc, s.code, s.troop).col, Troop(doc, s.code, s.troop).row}});
            // The attack-end note (kind 4) of the main pair comes once, before
            // the first destroyed half is shown.
            bool endNoted = false;
            auto noteEnd = [&] {
                if (!endNoted && a.sideCode >= 0 && a.sideCode <= 108 && r.HasTroop(1))
                    doc.events().reportTroopHitByCode(a.sideCode, a.troop, d.sideCode, d.troop);
                endNoted = true;
            };
            for (int n = 0; n < 2; ++n) {
                const ForecastHalf& h = r.half[size_t(n)];
                bool destroyed =
                    (r.HasTroop(n) && r.CountMembersAfter(n) == 0) || (n == 0 && r.selfDestruct == 1);
                if (destroyed && settings.mapEffects) {
                    noteEnd();
                    Notify(link, DestroyedNote{{h.column, h.row}, h.sideCode, h.troop});
                }
            }
            if (settings.mapEffects) {
                noteEnd();
                for (const auto& [code, troop] : splashDestroyed)
                    if (a.sideCode >= 0 && a.sideCode <= 108)
                        doc.events().reportTroopHitByCode(a.sideCode, a.troop, code, troop);
            }
        }
    }

    // Write-back: splash results, then the two halves.
    void WriteBack()
    {
        // The strengths of all caught troops are written before any of them is removed, as removal
        // may also take a troop's cargo along.
        for (const SplashResult& s : splash) {
            TroopRecord& t = Troop(doc, s.code, s.troop);
            uint8_t strengths[10];
            for (size_t i = 0; i < 10; ++i)
                strengths[i] = uint8_t(std::max<int>(0, s.after[i]));
            t.SetMemberStrengths(doc, s.code, strengths, a.side, 0);
            if (s.code < 100)
                t.AddExperience(doc, int(s.expAfter - s.expBefore));
            noteLevelUp(doc, link, s.code, s.troop, t.col, t.row, int(s.expBefore), t.GetExperience(),
                        settings.levelEffect);
        }
        for (const auto& [code, troop] : splashDestroyed) {
            int destroyer = code == a.sideCode ? a.sideCode : d.sideCode;
            const TroopRecord& t = Troop(doc, code, troop);
            const WeaponInfo_t* tw = t.Weapon(doc);
            // The hex layer is cleared first, while the record still gives the position and the
            // weapon that names the layer.
            if (tw)
                doc.setHexTroop(t.col, t.row, tw->GetLayer(), 0, 0);
            removeDestroyedTroop(doc, code, troop, true, destroyer, &state.outcome);
        }
        for (int n = 0; n < 2; ++n) {
            ForecastHalf& h = r.half[size_t(n)];
            if (!r.HasTroop(n) || h.sideCode > 108)
                continue;
            // Must come before ApplyResult, which copies these values into the troop, and before
            // the member count below decides whether it is gone.
            if (n == 0 && r.selfDestruct == 1)
                h.after.fill(0);
            ApplyResult(doc, r, n);
            noteLevelUp(doc, link, h.sideCode, h.troop, h.column, h.row, int(h.expBefore),
                        Troop(doc, h.sideCode, h.troop).GetExperience(), settings.levelEffect);
            if (r.CountMembersAfter(n) > 0)
                continue;
            // A destroyed defender is removed here unless it is the command's acting troop. A
            // destroyed attacker is not removed in this function; lastDestroyerSide records whose
            // fire it fell to.
            if (n == 1 && !(state.outcome.actingSide == h.sideCode && state.outcome.actingTroop == h.troop)) {
                const TroopRecord& t = Troop(doc, h.sideCode, h.troop);
                const WeaponInfo_t* tw = t.Weapon(doc);
                if (tw)
                    doc.setHexTroop(t.col, t.row, tw->GetLayer(), 0, 0);
                removeDestroyedTroop(doc, h.sideCode, h.troop, true, a.sideCode, &state.outcome);
                if (result.strayed && Friendly(doc, a.side, h.side))
                    state.friendlyLossMask |= uint16_t(1 << (h.side & 7));
            } else if (n == 0) {
                state.lastDestroyerSide = d.side;
            }
        }
    }

    // Diplomacy.
    void Diplomacy()
    {
        // Only a deliberate attack on a troop breaks ties: stray shots, attacks declared on a hex,
        // the missile phase and code 8 are exempt. An alliance is looked at first, and a treaty
        // between the two sides only if no alliance was broken.
        if (r.HasTroop(1) && !result.strayed && !beganAsHex && doc.turn().phase().GetPhase() != turnphase::MISSILES &&
            d.sideCode != 8) {
            if (Friendly(doc, a.side, d.side) && a.side != d.side)
                breakAlliance(doc, a.side);
            else if (doc.sides().hasTreaty(a.side, d.side))
                breakTreaty(doc, a.side, d.side);
        }
    }
};

} // namespace

bool TakeFinishedBattle(BattleForecastRecord* out)
{
    std::lock_guard<std::mutex> lock(g_finishedLock);
    if (!g_hasFinished)
        return false;
    // Passing null drops the kept battle without copying it.
    if (out)
        *out = g_finished;
    g_hasFinished = false;
    return true;
}

// The order of the steps carries the rules. The target must be final before criticals are rolled
// and volleys fired, the volleys change the record alone, and the document's troops follow in
// WriteBack after the screens have shown the fight.
ActionResult executeAction(KVORDocument& doc, BattleForecastRecord& action, ActionState& state,
                           ScreenLink& link, const ActionSettings& settings)
{
    state.actionRunning = true;
    const BattleForecastRecord saved = action;
    ActionRun run(doc, action, state, link, settings);
    NoteAttackStart(doc, action, run.aw);
    state.fullDamageMark = {0, 0};
    run.ChooseTargetLayer();
    if (!run.ConfirmWithHumanSides())
        return run.result; // refused: the record keeps the declined slot
    run.StrayShot();
    run.RollCriticals();
    run.PreemptiveReturnFire();
    run.AttackerVolley();
    run.SplashBlastArea();
    run.OrdinaryReturnFire();
    run.GainExperience();
    run.ClearMines();
    run.SelfDestruct();
    run.ShowFight();
    run.WriteBack();
    run.Diplomacy();

    state.actionRunning = false;
    // The finished record has to be stored before the caller's copy is put back, and before the
    // note goes out, because the screens take it when the action-over message arrives.
    KeepFinishedBattle(action);
    action = saved;
    Notify(link, ActionOverNote{});
    // The result may show again: the thread goes on once it has gone (or the game stops).
    YieldWhileBusy(doc, [] { return IsForecastUp(); });
    NotifyDestroyedOccurrences(doc, action, link);
    return run.result;
}

} // namespace ov::rules
