// The battle calculation on the document.
#include "rules/battle/battle_calc.h"

#include "model/weather_holder.h"
#include "rules/battle/battle_formulas.h"
#include "rules/search/optimize_proc.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ov::rules {

using namespace ov::model;

// Armament values under the battle's names: reach (value 1), damage per hit
// (value 3), blast radius (value 2), unit cost (value 5), support value
// (value 6) and strike order (value 7); shots per member are the slot count.
int ArmsRange(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    return w.GetSlotArmsValue1(doc, slot);
}
int ArmsDamage(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    return w.GetSlotArmsValue3(doc, slot);
}
int ArmsBlastRadius(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    return w.GetSlotArmsValue2(doc, slot);
}
int ArmsCost(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    return w.GetSlotArmsValue5(doc, slot);
}
int ArmsFlags(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    // Just the low 16 bits are flags. Callers test single bits, or compare the whole word as
    // NoteAttackStart does, so anything above them must be masked away.
    return w.GetSlotArmsFlags(doc, slot) & 0xFFFF;
}
int ArmsKind(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    return w.GetSlotArmsKind(doc, slot);
}
int ArmsStrikeOrder(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    return w.GetSlotArmsValue7(doc, slot);
}
int SlotShots(const WeaponInfo_t& w, int slot)
{
    return w.GetSlotCount(slot);
}
bool HasArms(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    // The range test comes first, so a missing slot, which is negative, gives false without a
    // lookup.
    return slot >= 0 && slot < 5 && w.GetSlotArmament(doc, slot) != nullptr;
}

namespace {
const WeaponInfo_t* WeaponOf(KVORDocument& doc, int code, int index)
{
    return TroopWeapon(doc, code, index);
}
int DisplayValue(const WeaponInfo_t& w)
{
    return w.weaponValue1;
}
int TerrainEvasion(const KVORDocument& doc, const WeaponInfo_t& w, int col, int row)
{
    // A percentage that CalcEvasion adds to the defence value. A move type outside the table gives
    // no bonus instead of reading past its end.
    const LandRecord& land = Land(doc, HexLandId(doc, col, row));
    return w.moveType < kMoveTypeCount ? land.evasion[w.moveType] : 0;
}
int TargetLayer(KVORDocument& doc, int targetSide, int targetTroop)
{
    // A bare hex is fought as layer 3, the ground, and so is a troop without a weapon.
    if (targetSide == kHexTargetCode)
        return 3;
    const WeaponInfo_t* w = WeaponOf(doc, targetSide, targetTroop);
    return w ? w->GetEffectiveLayer() : 3;
}
HexPos UnpackHex(int troop)
{
    // Low byte column, next byte row: 517 is 2 * 256 + 5, so column 5 and row 2. The masks also
    // undo the sign when the value went through a 16-bit field.
    return HexPos{troop & 0xFF, (troop >> 8) & 0xFF};
}
int Capped99(int v)
{
    return std::min(v, 99);
}
} // namespace

bool IsNight(const KVORDocument& doc)
{
    if (!RuleOption(doc, kOption16DayNight))
        return false;
    const MapHeader& h = doc.map().mapHeader();
    return IsNightTurnOf(h.GetDayLength(), h.GetNightStart(), doc.turn().phase().GetTurn());
}

bool IsExhausted(KVORDocument& doc, const TroopRecord& t)
{
    // Without the fatigue rule no troop is exhausted. With it, an exhausted troop gets a hit
    // chance of 0 from CalcHitChance and no slot from PrepareChoice.
    return RuleOption(doc, kOption37Fatigue) && !t.IsValue58NotAtHundred(doc);
}

int GetSlotPower(KVORDocument& doc, int code, int index, int slot, int layer)
{
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return 0;
    int p = w->GetSlotAttack(doc, slot, layer);
    // Zero or less means the slot has no power against that layer. It is returned unscaled, and
    // callers test for it.
    if (p <= 0)
        return p;
    // At night the power shrinks or grows by the weapon's percentage: 50 at 80 percent becomes 40.
    // The character's aptitude is applied afterwards and depends on the layer of the troop's own
    // weapon, not on the target's.
    if (IsNight(doc))
        p = p * w->percentValue / 100;
    return ScaleByAptitude(p, t.GetCharacterLayerSkill(doc, w->layer));
}

int GetDefenceValue(KVORDocument& doc, int code, int index, int layer)
{
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return 0;
    int p = w->GetWord72(layer);
    // Defence against attacks from the given layer. Unlike GetSlotPower it takes no account of
    // night.
    return p <= 0 ? p : ScaleByAptitude(p, t.GetCharacterLayerSkill(doc, w->layer));
}

int CalcLevelModifier(KVORDocument& doc, int code, int index, int value)
{
    return LevelModifier(Troop(doc, code, index).GetLevel(), value);
}

int CalcEcmCover(KVORDocument& doc, int side, int troop, int col, int row, int layer)
{
    if (side < 0 || side > 7)
        return 0;
    const WeaponInfo_t* own = WeaponOf(doc, side, troop);
    // The coverage layer is a quick way out that saves the walk over the side's troops. A weapon
    // with flag 27 is let through even where the layer shows no cover.
    if (!Layers(doc).ecm.isCoveredBy(side, col, row) && !(own && own->IsFlag27Set()))
        return 0;
    int best = 0;
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        const TroopRecord& t = Troop(doc, side, i);
        const WeaponInfo_t* w = t.Weapon(doc);
        if (!t.IsActive() || !w || w->GetLayer() != layer || EcmRange(*w) <= 0)
            continue;
        int d = HexDistance(HexPos{col, row}, HexPos{t.col, t.row});
        // Cover is strongest at the source and falls by 10 per hex: a range of 3 gives 40 at
        // distance 0, 30 at distance 1 and 10 at distance 3. Several sources don't add up; the
        // best one counts.
        if (d <= EcmRange(*w))
            best = std::max(best, (EcmRange(*w) - d + 1) * 10);
    }
    return best;
}

// Measures how hard the troops of one side press on a hex from its six neighbours. The excluded
// troop is the opponent in the fight itself, whose own attack is reckoned separately.
// CalcHitChance does not call CalcEvasion, so using it here cannot loop back.
int CalcEncirclement(KVORDocument& doc, int side, int excludedTroop, int targetSide, int targetTroop, int col,
                     int row)
{
    int sum = 0;
    std::vector<TroopRef> list;
    for (int d = 0; d < 6; ++d) {
        HexPos n = Neighbour(doc, col, row, d);
        if (n.col < 0 || !IsInsideMap(doc, n.col, n.row))
            continue;
        list.clear();
        ListHexTroops(doc, n.col, n.row, list);
        for (const TroopRef& it : list) {
            if (it.side != side || it.index == excludedTroop)
                continue;
            const TroopRecord& t = Troop(doc, it.side, it.index);
            int b = 0;
            // A neighbour counts with its best loaded slot, and one without ammunition or without
            // a chance to hit adds nothing.
            for (int s = 0; s < 5; ++s)
                if (t.GetSlotAmmo(s) > 0)
                    b = std::max(b, Capped99(CalcHitChance(doc, it.side, it.index, targetSide, targetTroop,
                                                           col, row, s)));
            if (b > 0)
                sum += t.GetStrengthPercent(doc) * b / 10;
        }
    }
    // Scales the total down but keeps any pressure at 1 or more. One neighbour with a strength
    // value of 20 and a chance of 50 adds 20 * 50 / 10 = 100, which becomes 20; a total of 3 would
    // round to 0 and is lifted to 1.
    if (sum > 0)
        sum = std::max(sum / 5, 1);
    return sum;
}

// Raw chance before the target's evasion. It may exceed 99, so callers cap it where they need a
// percentage. A negative col leaves out the guided-weapon reductions below.
int CalcHitChance(KVORDocument& doc, int side, int troop, int targetSide, int targetTroop, int col, int row,
                  int slot)
{
    int layer = TargetLayer(doc, targetSide, targetTroop);
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || IsExhausted(doc, t) || !HasArms(doc, *w, slot))
        return 0;
    int h = GetSlotPower(doc, side, troop, slot, layer);
    if (h <= 0)
        return h;
    // For armaments with flag 0x40 the two protections work one after the other, not as a sum. A
    // power of 80 against a protection of 25 gives 60, and a cover of 30 then leaves 42.
    if (col >= 0 && (ArmsFlags(doc, *w, slot) & 0x40) && targetSide != kHexTargetCode) {
        const TroopRecord& target = Troop(doc, targetSide, targetTroop);
        const WeaponInfo_t* tw = target.Weapon(doc);
        if (tw) {
            h = (100 - tw->GetArmsParam3(target.armamentSet)) * h / 100;
            h = (100 - CalcEcmCover(doc, targetSide, targetTroop, col, row, tw->GetLayer())) * h / 100;
        }
    }
    h += CalcLevelModifier(doc, side, troop, h);
    // A slot that has power against the layer keeps at least 1, however far the level modifier
    // pulls it down. A 0 therefore means it cannot attack at all.
    return h <= 0 ? 1 : h;
}

int CalcEvasion(KVORDocument& doc, int side, int troop, int col, int row, int enemySide, int enemyTroop,
                int attackLayer)
{
    int f = GetDefenceValue(doc, side, troop, attackLayer);
    int e = f;
    if (col >= 0) {
        const WeaponInfo_t* w = WeaponOf(doc, side, troop);
        int t = w ? TerrainEvasion(doc, *w, col, row) : 0;
        int s = CalcEncirclement(doc, enemySide, enemyTroop, side, troop, col, row);
        // Terrain raises the defence value and encirclement cuts the result. A value of 40 with 25
        // percent terrain is 50, and an encirclement of 20 leaves 80 percent of that, 40. With a
        // negative col neither applies.
        e = (100 - s) * (f + f * t / 100) / 100;
    }
    e += CalcLevelModifier(doc, side, troop, e);
    if (e > 0)
        return e;
    // A troop with some defence value does not fall below 1; just a value of 0 gives 0.
    return f != 0 ? 1 : 0;
}

int CalcExpectedDamage(KVORDocument& doc, int side, int troop, int targetSide, int targetTroop, int col,
                       int row, int slot)
{
    int g = Capped99(CalcHitChance(doc, side, troop, targetSide, targetTroop, col, row, slot));
    if (g < 1)
        return 0;
    const WeaponInfo_t* w = WeaponOf(doc, side, troop);
    const TroopRecord& target = Troop(doc, targetSide, targetTroop);
    const WeaponInfo_t* tw = target.Weapon(doc);
    if (!w || !tw)
        return 0;
    int b = CalcEvasion(doc, targetSide, targetTroop, col, row, side, troop, w->GetEffectiveLayer());
    int h = ArmsDamage(doc, *w, slot);
    // Three quarters of the full damage stand for an average hit, held between 1 and one member's
    // strength, since a hit can't take more than the member has. Damage 8 gives 6, or 5 against
    // members of strength 5.
    if (h > 0)
        h = std::clamp(h * 3 / 4, 1, std::max<int>(1, tw->strengthPerMember));
    int members = Troop(doc, side, troop).CountMembers();
    // The product is divided once, after the multiplication, so that small numbers don't vanish.
    // With 2 shots, 10 members and a reduced chance of 40 there are 20 * 40 / 100 = 8 hits, at 5
    // each 40 damage.
    return h * (SlotShots(*w, slot) * members * ReducePercentChance(g, std::min(b, 99)) / 100);
}

int CalcAttackScore(KVORDocument& doc, int side, int troop, int targetSide, int targetTroop, int slot)
{
    HexPos p = targetSide == kHexTargetCode
                   ? UnpackHex(targetTroop)
                   : HexPos{Troop(doc, targetSide, targetTroop).col, Troop(doc, targetSide, targetTroop).row};
    const WeaponInfo_t* w = WeaponOf(doc, side, troop);
    if (!w)
        return 0;
    // A rough measure that leaves out members and evasion, so it also works for a bare hex, where
    // CalcExpectedDamage has no troop to reckon with. Damage 4, 2 shots and a chance of 50 give
    // 400.
    return ArmsDamage(doc, *w, slot) * SlotShots(*w, slot) *
           Capped99(CalcHitChance(doc, side, troop, targetSide, targetTroop, p.col, p.row, slot));
}

std::unique_ptr<KVOROptimizeProc> MakePathReachMap(KVORDocument& doc, int side, int col, int row, int limit)
{
    // The settings must be made before buildMaps, which works the routes out. The caller owns the
    // map and reads costs from it with getRouteCostIn.
    auto map = std::make_unique<KVOROptimizeProc>(doc, SideOfCode(side), col, row, 17, 4);
    map->setMoveLimit(limit);
    map->setSeaMode(true);
    map->setMarkTroops(false);
    map->buildMaps();
    return map;
}

namespace {
// What the five slots of one choice have in common. PrepareChoice fills it once, and SlotPasses
// then reads it for each slot.
struct SlotContext
{
    const WeaponInfo_t* w = nullptr;
    int distance = 0;
    HexPos target{-1, -1};
    HexPos from{-1, -1};
};

// The candidate tests of one slot (loaded, armed, in reach, flags, kind, path).
bool SlotPasses(KVORDocument& doc, int side, int troop, int slot, const SlotChoice& c, const SlotContext& x)
{
    const WeaponInfo_t& w = *x.w;
    const TroopRecord& t = Troop(doc, side, troop);
    if (!HasArms(doc, w, slot) || t.GetSlotAmmo(slot) <= 0)
        return false;
    int range = ArmsRange(doc, w, slot), kind = ArmsKind(doc, w, slot), flags = ArmsFlags(doc, w, slot);
    // Kind 12 is let through here without a reach, yet the later range test still applies to it.
    // With a reach of 0 it thus passes at distance 0, where other kinds need a reach above 0.
    if (!((range > 0 && range >= x.distance) || kind == 12))
        return false;
    if (c.kind2or3Only && kind != 2 && kind != 3)
        return false;
    // One excluded bit is enough to reject, while the required bits must all be there: 0x88 asks
    // for both 0x80 and 0x08.
    if ((flags & c.excluded) || (flags & c.required) != c.required)
        return false;
    // Bit 0x01 allows fighting at distance 0 or 1, bit 0x02 at 2 and more. A negative distance is
    // treated as far.
    if ((x.distance == 0 || x.distance == 1) && !(flags & 0x01))
        return false;
    if ((x.distance >= 2 || x.distance < 0) && !(flags & 0x02))
        return false;
    if (range < x.distance)
        return false;
    // Kind 5 must reach its target along a route, not just in a straight count of hexes. The
    // route's cost has to lie between 0 and the reach; a negative cost is rejected too.
    if (kind == 5 && c.col >= 0) {
        int64_t cost;
        // A caller that tests many targets can hand in a ready map. Without one, a map is built
        // for this slot alone, from the given hex or, if there is none, from the troop's own.
        if (c.rangeMap) {
            cost = c.rangeMap->getRouteCostIn(x.target.col, x.target.row, 0);
        } else {
            HexPos o = x.from.col >= 0 ? x.from : HexPos{t.col, t.row};
            cost = MakePathReachMap(doc, side, o.col, o.row, range)
                       ->getRouteCostIn(x.target.col, x.target.row, 0);
        }
        if (cost < 0 || cost > range)
            return false;
    }
    return true;
}

bool PrepareChoice(KVORDocument& doc, int side, int troop, const SlotChoice& c, SlotContext& x, bool weather)
{
    const TroopRecord& t = Troop(doc, side, troop);
    x.w = t.Weapon(doc);
    if (!x.w || IsExhausted(doc, t))
        return false;
    // Weapons of kind groups 0 and 4 can be grounded by the weather, each under its own feature,
    // and then none of their slots is offered.
    if (weather) {
        int g = x.w->GetKindGroup(), wx = doc.turn().getWeather();
        if ((g == 0 && IsFeatureOnForLevel(8, wx)) || (g == 4 && IsFeatureOnForLevel(16, wx)))
            return false;
    }
    x.target = {c.col, c.row};
    // A troop target given without a hex is taken where it stands now.
    if (c.targetSide != kHexTargetCode && c.col < 0) {
        const TroopRecord& target = Troop(doc, c.targetSide, c.targetTroop);
        x.target = {target.col, target.row};
    }
    x.from = {c.fromCol, c.fromRow};
    // With a negative fromCol, fromRow is not a row but the distance itself: -1 and 3 mean three
    // hexes away.
    x.distance = c.fromCol < 0 ? c.fromRow : HexDistance(x.from, x.target);
    return true;
}
} // namespace

int ChooseAttackSlot(KVORDocument& doc, int side, int troop, const SlotChoice& c, int* outKills)
{
    if (outKills)
        *outKills = 0;
    SlotContext x;
    if (!PrepareChoice(doc, side, troop, c, x, true))
        return kNoSlot;
    const bool troopTarget = c.targetSide != kHexTargetCode;
    const TroopRecord* target = troopTarget ? &Troop(doc, c.targetSide, c.targetTroop) : nullptr;
    const WeaponInfo_t* tw = target ? target->Weapon(doc) : nullptr;
    const int targetMembers = target ? target->CountMembers() : 0;
    // Two rankings run side by side: expected kills against a troop, and the plain attack score as
    // a fallback for a hex or for a troop no slot is expected to damage. The fallback is used only
    // if the first ranking found nothing.
    int best = kNoSlot, bestKills = 0, bestDamage = 0;
    int fallback = kNoSlot, fallbackScore = 0;
    for (int s = 0; s < 5; ++s) {
        if (!SlotPasses(doc, side, troop, s, c, x))
            continue;
        if (troopTarget && tw) {
            int d = CalcExpectedDamage(doc, side, troop, c.targetSide, c.targetTroop, x.target.col,
                                       x.target.row, s);
            if (d > 0) {
                // Kills are whole members: 23 damage against strength 5 makes 4. Capping at the
                // members present lets every slot that wipes the target out tie with the others.
                int kills = std::min(d / std::max<int>(1, tw->strengthPerMember), targetMembers);
                bool better = best == kNoSlot || kills > bestKills;
                // When both slots destroy the target, the cheaper one wins. Otherwise the higher
                // damage decides, then the higher power. The first candidate is accepted above, so
                // best is a real slot whenever it is used here.
                if (!better && kills == bestKills) {
                    if (kills == targetMembers)
                        better = ArmsCost(doc, *x.w, s) < ArmsCost(doc, *x.w, best);
                    else
                        better =
                            d > bestDamage || (d == bestDamage &&
                                               GetSlotPower(doc, side, troop, best, tw->GetEffectiveLayer()) <
                                                   x.w->GetSlotAttack(doc, s, tw->GetEffectiveLayer()));
                }
                if (better)
                    best = s, bestKills = kills, bestDamage = d;
            }
        }
        int score = CalcAttackScore(doc, side, troop, c.targetSide, c.targetTroop, s);
        // A score must be greater to replace another, so the lower slot keeps a tie and a score of
        // 0 is not chosen.
        if (score > fallbackScore)
            fallback = s, fallbackScore = score;
    }
    if (best != kNoSlot) {
        if (outKills)
            *outKills = bestKills;
        return best;
    }
    return fallback;
}

int CheckAttackSlot(KVORDocument& doc, int side, int troop, int slot, const SlotChoice& c)
{
    SlotContext x;
    // Here the weather counts only while endRequest is set, whereas ChooseAttackSlot applies it
    // each time.
    bool weather = doc.turn().handOver().endRequest.load() != 0;
    if (!PrepareChoice(doc, side, troop, c, x, weather))
        return kNoSlot;
    return SlotPasses(doc, side, troop, slot, c, x) ? slot : kNoSlot;
}

// ---- The forecast record ----

namespace {
// Resets one half completely, so a slot, modifiers or fire values from an earlier pairing don't
// carry over. Codes above 108 describe a hex: the troop number is unpacked into a position, and
// members and strengths keep their reset values.
void FillHalf(KVORDocument& doc, ForecastHalf& h, int code, int troop)
{
    h = ForecastHalf{};
    h.sideCode = int16_t(code);
    h.troop = int16_t(troop);
    h.slot = kNoSlot;
    if (code > 108) {
        h.side = int16_t(code);
        HexPos p = UnpackHex(troop);
        h.column = p.col;
        h.row = p.row;
        return;
    }
    TroopRecord& t = doc.sides().getTroopChecked(code, troop);
    h.side = int16_t(SideOfCode(code));
    h.weapon = int16_t(t.weaponNo);
    h.column = t.col;
    h.row = t.row;
    h.members = int16_t(t.CountMembers());
    // before and after start equal, so a half that is not shot at shows no losses. The experience
    // pair below works the same way.
    for (int i = 0; i < 10; ++i)
        h.before[size_t(i)] = h.after[size_t(i)] = t.members[size_t(i)];
    h.expBefore = h.expAfter = t.GetExperience();
}
} // namespace

void SetAttacker(KVORDocument& doc, BattleForecastRecord& r, int side, int troop, int col, int row,
                 bool movedFirst)
{
    SetAttackerTroop(doc, r, side, troop);
    // Set after SetAttackerTroop, which fills in the troop's present position. This lets an attack
    // be reckoned from a hex the troop has not moved to.
    r.half[0].column = col;
    r.half[0].row = row;
    r.half[0].movedFirst = movedFirst ? 1 : 0;
}

void SetAttackerTroop(KVORDocument& doc, BattleForecastRecord& r, int side, int troop)
{
    FillHalf(doc, r.half[0], side, troop);
    r.selfDestruct = 0;
}

void SetDefender(KVORDocument& doc, BattleForecastRecord& r, int side, int troop)
{
    FillHalf(doc, r.half[1], side, troop);
    r.selfDestruct = 0;
}

// Brings members and strengths up to date and drops any result held in after. The slot, position,
// experience and fire values stay as they are.
void RefreshStrengths(KVORDocument& doc, BattleForecastRecord& r, int n)
{
    ForecastHalf& h = r.half[size_t(n)];
    if (!r.HasTroop(n) || h.sideCode > 108)
        return;
    const TroopRecord& t = Troop(doc, h.sideCode, h.troop);
    h.members = int16_t(t.CountMembers());
    for (int i = 0; i < 10; ++i)
        h.before[size_t(i)] = h.after[size_t(i)] = t.members[size_t(i)];
}

void ChooseSlots(KVORDocument& doc, BattleForecastRecord& r)
{
    ForecastHalf& a = r.half[0];
    ForecastHalf& d = r.half[1];
    // Codes from 100 up take their first armed slot of kind 1, 2, 3 or 9, with no test of reach or
    // ammunition. The defender gets no return slot against them.
    if (a.sideCode >= 100) {
        const WeaponInfo_t* w = WeaponOf(doc, a.sideCode, a.troop);
        for (int s = 0; w && s < 5; ++s) {
            int k = ArmsKind(doc, *w, s);
            if (HasArms(doc, *w, s) && (k == 1 || k == 2 || k == 3 || k == 9)) {
                a.slot = int16_t(s);
                break;
            }
        }
        return;
    }
    SlotChoice c;
    c.fromCol = a.column, c.fromRow = a.row;
    c.targetSide = d.sideCode, c.targetTroop = d.troop;
    c.col = d.column, c.row = d.row;
    // An attack after a move needs bit 0x80 in addition to 0x08, so it can leave fewer slots to
    // choose from.
    c.required = a.movedFirst == 1 ? 0x88 : 0x08;
    a.slot = int16_t(ChooseAttackSlot(doc, a.sideCode, a.troop, c));
    // Return fire needs a troop whose side can see the attacker. When this leaves early, the
    // defender keeps the slot it had, which is none after SetDefender.
    if (r.IsNonTroopTarget(1) || !r.HasTroop(1) || !IsTroopVisibleToSide(doc, d.side, a.sideCode, a.troop))
        return;
    SlotChoice back;
    back.fromCol = d.column, back.fromRow = d.row;
    back.targetSide = a.sideCode, back.targetTroop = a.troop;
    back.col = a.column, back.row = a.row;
    back.required = 0x10;
    d.slot = int16_t(ChooseAttackSlot(doc, d.sideCode, d.troop, back));
}

void FillModifiers(KVORDocument& doc, BattleForecastRecord& r)
{
    // Cleared first because the skips below leave entries unset, and these must read as 0.
    for (ForecastHalf& h : r.half)
        h.modifiers.fill(0);
    for (int n = 0; n < 2; ++n) {
        ForecastHalf& h = r.half[size_t(n)];
        const ForecastHalf& o = r.half[size_t(1 - n)];
        if (!r.HasTroop(n))
            continue;
        if (n == 1 && !r.HasTroop(0))
            continue;
        bool hexTarget = r.IsNonTroopTarget(1);
        if (hexTarget && n == 1)
            continue;
        int layer = hexTarget ? 3 : TargetLayer(doc, o.sideCode, o.troop);
        h.modifiers[0] = h.slot >= 0 ? GetSlotPower(doc, h.sideCode, h.troop, h.slot, layer) : 0;
        h.modifiers[1] = CalcLevelModifier(doc, h.sideCode, h.troop, h.modifiers[0]);
        h.modifiers[2] = GetDefenceValue(doc, h.sideCode, h.troop, layer);
        h.modifiers[3] = CalcLevelModifier(doc, h.sideCode, h.troop, h.modifiers[2]);
        if (hexTarget)
            continue;
        const WeaponInfo_t* w = WeaponOf(doc, h.sideCode, h.troop);
        const WeaponInfo_t* ow = WeaponOf(doc, o.sideCode, o.troop);
        // The guided flag is looked up on the opponent's armament, as entries 4 and 6 are what
        // this half sets against it.
        bool guided = ow && o.slot >= 0 && (ArmsFlags(doc, *ow, o.slot) & 0x40);
        if (w && guided) {
            h.modifiers[4] = w->GetArmsParam3(Troop(doc, h.sideCode, h.troop).armamentSet);
            h.modifiers[6] = CalcEcmCover(doc, h.sideCode, h.troop, h.column, h.row, w->GetLayer());
        }
        if (w)
            h.modifiers[5] = TerrainEvasion(doc, *w, h.column, h.row);
        // Stored with the side that exerts the pressure: the entry of half n is what its
        // neighbours take from the opponent's evasion, not from its own.
        h.modifiers[7] = CalcEncirclement(doc, h.sideCode, h.troop, o.sideCode, o.troop, o.column, o.row);
    }
}

namespace {
// Fills the six fire values of half n against half o at o's hex; values above 0 are kept.
void FireValues(KVORDocument& doc, ForecastHalf& h, const ForecastHalf& o, bool againstHex)
{
    const WeaponInfo_t* w = WeaponOf(doc, h.sideCode, h.troop);
    // A value above 0 from an earlier pass stays, so a second Calculate does not replace it. To
    // have it reckoned anew, the half must first be cleared, as SetAttacker and SetDefender do.
    auto keep = [](int16_t& f, int v) {
        if (f <= 0)
            f = int16_t(v);
    };
    if (!w)
        return;
    if (h.slot < 0) {
        keep(h.display, DisplayValue(*w));
        return;
    }
    int raw = CalcHitChance(doc, h.sideCode, h.troop, againstHex ? kHexTargetCode : o.sideCode, o.troop,
                            o.column, o.row, h.slot);
    keep(h.rawHit, raw);
    keep(h.hit, Capped99(raw));
    keep(h.damage, ArmsDamage(doc, *w, h.slot));
    keep(h.shots, SlotShots(*w, h.slot));
    keep(h.strikeOrder, ArmsStrikeOrder(doc, *w, h.slot));
    keep(h.display, DisplayValue(*w));
}
} // namespace

void Calculate(KVORDocument& doc, BattleForecastRecord& r)
{
    FillModifiers(doc, r);
    ForecastHalf& a = r.half[0];
    ForecastHalf& d = r.half[1];
    if (!r.HasTroop(0))
        return;
    const WeaponInfo_t* aw = WeaponOf(doc, a.sideCode, a.troop);
    if (r.IsNonTroopTarget(1)) {
        FireValues(doc, a, d, true);
        // A hex does not shoot back, so any fire values left in its half are wiped. With d.hit at
        // 0 the executor's return fire stays silent.
        d.hit = d.rawHit = d.damage = d.shots = d.display = d.strikeOrder = 0;
        a.rawEvasion =
            int16_t(CalcEvasion(doc, a.sideCode, a.troop, a.column, a.row, kHexTargetCode, d.troop, 3));
        a.evasion = int16_t(Capped99(a.rawEvasion));
        d.rawEvasion = d.evasion = 0;
    } else if (r.HasTroop(1)) {
        const WeaponInfo_t* dw = WeaponOf(doc, d.sideCode, d.troop);
        FireValues(doc, a, d, false);
        FireValues(doc, d, a, false);
        a.rawEvasion = int16_t(CalcEvasion(doc, a.sideCode, a.troop, a.column, a.row, d.sideCode, d.troop,
                                           dw ? dw->GetEffectiveLayer() : 3));
        a.evasion = int16_t(Capped99(a.rawEvasion));
        d.rawEvasion = int16_t(CalcEvasion(doc, d.sideCode, d.troop, d.column, d.row, a.sideCode, a.troop,
                                           aw ? aw->GetEffectiveLayer() : 3));
        d.evasion = int16_t(Capped99(d.rawEvasion));
    }
    // The phase adjustment for human sides touches rawHit and display. hit, which the volleys use,
    // was capped from the unadjusted chance and does not change.
    for (ForecastHalf& h : r.half) {
        if (h.sideCode < 0 || h.sideCode > 108 || !IsHumanSide(doc, SideOfCode(h.sideCode)))
            continue;
        h.rawHit = int16_t(h.rawHit + PhaseHitAdjustment(doc));
        h.display = int16_t(h.display + PhaseDisplayAdjustment(doc));
    }
}

void CalculateSplash(KVORDocument& doc, BattleForecastRecord& r)
{
    ForecastHalf& a = r.half[0];
    ForecastHalf& d = r.half[1];
    const WeaponInfo_t* aw = WeaponOf(doc, a.sideCode, a.troop);
    // Assigned afresh rather than kept as in FireValues, because the splash runs the same attacker
    // half against one caught troop after another.
    a.hit = a.rawHit = a.damage = a.shots = a.display = a.strikeOrder = 0;
    if (a.slot >= 0 && aw) {
        a.rawHit =
            int16_t(CalcHitChance(doc, a.sideCode, a.troop, d.sideCode, d.troop, d.column, d.row, a.slot));
        a.hit = int16_t(Capped99(a.rawHit));
        // Half damage, rounded up: 5 becomes 3, and 1 remains 1.
        a.damage = int16_t((ArmsDamage(doc, *aw, a.slot) + 1) / 2);
        a.shots = int16_t(SlotShots(*aw, a.slot));
        a.display = int16_t(DisplayValue(*aw));
        a.strikeOrder = int16_t(ArmsStrikeOrder(doc, *aw, a.slot));
    }
    d.rawEvasion = int16_t(CalcEvasion(doc, d.sideCode, d.troop, d.column, d.row, a.side, a.troop,
                                       aw ? aw->GetEffectiveLayer() : 3));
    d.evasion = int16_t(Capped99(d.rawEvasion));
    d.slot = kNoSlot;
}

void ApplyResult(KVORDocument& doc, BattleForecastRecord& r, int n)
{
    ForecastHalf& h = r.half[size_t(n)];
    const ForecastHalf& o = r.half[size_t(1 - n)];
    if (!r.HasTroop(n) || h.sideCode > 108)
        return;
    // A self-destroyed attacker is not credited to its opponent; 8 is passed as the killer in
    // place of the other side.
    int killer = (n == 0 && r.selfDestruct == 1) ? 8 : o.side;
    uint8_t strengths[10];
    for (int i = 0; i < 10; ++i)
        strengths[i] = uint8_t(std::clamp<int>(h.after[size_t(i)], 0, 255));
    TroopRecord& t = Troop(doc, h.sideCode, h.troop);
    t.SetMemberStrengths(doc, h.sideCode, strengths, killer, 0);
    // Codes from 100 up take their losses and nothing more: no experience, fatigue, ammunition or
    // flag.
    if (h.sideCode > 99)
        return;
    t.AddExperience(doc, int(h.expAfter - h.expBefore));
    if (RuleOption(doc, kOption37Fatigue)) {
        int lost = r.CountMembersBefore(n) - r.CountMembersAfter(n);
        // Each fight adds 6 plus one per lost member, up to 100. From 50 with 3 lost it goes to
        // 59; from 90 with 7 lost it stops at 100.
        t.condition = uint16_t(std::min(100, t.condition + 6 + lost));
    }
    // One fight costs one unit of ammunition, however many shots the volley had, and the splash
    // adds no further cost. The test for more than 0 keeps the count from dropping below zero.
    if (h.slot >= 0 && h.slot < 5 && t.ammo[size_t(h.slot)] > 0)
        --t.ammo[size_t(h.slot)];
    t.flags |= TROOP_UPKEEP_20;
}

// ---- Volleys ----

int CalcVolleyHitChance(KVORDocument& doc, int n, const BattleForecastRecord& r, bool jitter)
{
    int h = r.half[size_t(n)].hit;
    if (h <= 0)
        return h;
    // A spread of 95 to 105 percent, so 60 becomes 57 to 63. Without jitter no random number is
    // drawn, and a forecast leaves the random sequence as it was.
    if (jitter)
        h = h * (95 + GetRandom(doc, 0, 10)) / 100;
    h = ReducePercentChance(h, r.half[size_t(1 - n)].evasion);
    // Once there is any chance at all, it stays between 1 and 99, so neither a hit nor a miss is
    // ever certain.
    return std::clamp(h, 1, 99);
}

namespace {
int TargetStrengthPerMember(KVORDocument& doc, const ForecastHalf& o)
{
    if (o.sideCode < 0 || o.sideCode > 108)
        return 1;
    const WeaponInfo_t* w = WeaponOf(doc, o.sideCode, o.troop);
    return w ? std::max<int>(1, w->strengthPerMember) : 1;
}
} // namespace

int CalcRecordExpectedDamage(KVORDocument& doc, int n, const BattleForecastRecord& r, int* outHits)
{
    const ForecastHalf& h = r.half[size_t(n)];
    // With 10 members, 2 shots and a chance of 40 this gives 8 hits. The damage per hit is three
    // quarters rounded, 8 to 6 and 5 to 4, and no more than one member's strength.
    int hits = h.members * h.shots * CalcVolleyHitChance(doc, n, r, false) / 100;
    int perHit = std::min((h.damage * 3 + 1) / 4, TargetStrengthPerMember(doc, r.half[size_t(1 - n)]));
    if (outHits)
        *outHits = hits;
    return perHit * hits;
}

int RollDamagePerHit(KVORDocument& doc, int n, const BattleForecastRecord& r)
{
    return RollDamagePerHit(r.half[size_t(n)].damage,
                            [&doc](int lo, int hi) { return GetRandom(doc, lo, hi); });
}

// Shots are rolled one by one, but the total is held near the forecast: within two members'
// strength of the expected damage. With 40 expected and members of strength 5 the band runs from
// 30 to 50.
int FireVolley(KVORDocument& doc, BattleForecastRecord& r, int n, bool fullDamage)
{
    const ForecastHalf& h = r.half[size_t(n)];
    ForecastHalf& o = r.half[size_t(1 - n)];
    const int member = TargetStrengthPerMember(doc, o);
    const int expected = CalcRecordExpectedDamage(doc, n, r);
    const int upper = expected + 2 * member;
    const int chance = CalcVolleyHitChance(doc, n, r, true);
    int hits = 0, dealt = 0;
    const int shots = h.members * h.shots;
    for (int i = 0; i < shots; ++i) {
        if (GetRandom(doc, 0, 99) >= chance)
            continue;
        ++hits;
        int dmg = fullDamage ? h.damage : RollDamagePerHit(doc, n, r);
        // The first place at or after i mod 10 that still stands, looking at most at ten places.
        for (int k = 0; k < 10; ++k) {
            int16_t& s = o.after[size_t((i + k) % 10)];
            if (s <= 0)
                continue;
            int take = std::min<int>(dmg, s);
            // Past the upper limit a shot still counts as a hit but takes nothing. A critical
            // volley deals full damage and ignores this limit, though no place can go below 0.
            if (!fullDamage)
                take = std::max(0, std::min(take, upper - dealt));
            s = int16_t(s - take);
            dealt += take;
            break;
        }
    }
    // Makes up what is missing to the lower limit, from the first place on. With 22 dealt and a
    // limit of 30, 8 more are taken: 5 from a first place of strength 5, then 3 from the next.
    // This happens even if no shot hit.
    const int lower = expected - 2 * member;
    for (int k = 0; k < 10 && dealt < lower; ++k) {
        int16_t& s = o.after[size_t(k)];
        int take = std::min<int>(s > 0 ? s : 0, lower - dealt);
        s = int16_t(s - take);
        dealt += take;
    }
    return hits;
}

// Fills the pool by a fixed calculation, so the same seed yields the same table and a game's rolls
// can be repeated. The unsigned arithmetic wraps by definition in C++.
void SeedRandomTable(KVORDocument& doc, uint32_t seed)
{
    RandomPool& pool = doc.turn().randomPool();
    uint32_t x = seed * 2654435761u + 0x9E3779B9u;
    for (uint8_t& b : pool.pool) {
        x = x * 1103515245u + 12345u;
        // The byte comes from higher bits, because the lowest bits of such a generator repeat
        // after a few steps.
        b = uint8_t(x >> 16);
    }
    pool.poolOn = 1;
    // Drawing has to restart from the beginning of the new table, or the same seed would give
    // different rolls depending on how far the old one was used.
    pool.position = 0;
    pool.permutation = 0;
}

} // namespace ov::rules
