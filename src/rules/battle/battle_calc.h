// The battle calculation: what a fight between two troops, or a troop and a
// hex, will do. Fills both halves of a forecast record (slots, hit chances,
// evasions, damage, shots and the modifier breakdown) and fires volleys with
// the document's random source. Sides and troops are given by side code and
// index; a column of -1 means "no position".
#pragma once

#include "rules/battle/battle_record.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/optimize_proc.h"

#include <memory>

namespace ov::rules {

// Armament values of a troop's weapon slot under the battle's names.
int ArmsRange(const KVORDocument& doc, const WeaponInfo_t& w, int slot);
int ArmsDamage(const KVORDocument& doc, const WeaponInfo_t& w, int slot);
int ArmsBlastRadius(const KVORDocument& doc, const WeaponInfo_t& w, int slot);
int ArmsCost(const KVORDocument& doc, const WeaponInfo_t& w, int slot);
int ArmsFlags(const KVORDocument& doc, const WeaponInfo_t& w, int slot);
int ArmsKind(const KVORDocument& doc, const WeaponInfo_t& w, int slot);
int ArmsStrikeOrder(const KVORDocument& doc, const WeaponInfo_t& w, int slot);
int SlotShots(const WeaponInfo_t& w, int slot);
bool HasArms(const KVORDocument& doc, const WeaponInfo_t& w, int slot);

bool IsNight(const KVORDocument& doc);
bool IsExhausted(KVORDocument& doc, const TroopRecord& t);
int GetSlotPower(KVORDocument& doc, int code, int index, int slot, int layer);
int GetDefenceValue(KVORDocument& doc, int code, int index, int layer);
int CalcLevelModifier(KVORDocument& doc, int code, int index, int value);

int CalcEcmCover(KVORDocument& doc, int side, int troop, int col, int row, int layer);
int CalcEncirclement(KVORDocument& doc, int side, int excludedTroop, int targetSide, int targetTroop, int col,
                     int row);
int CalcHitChance(KVORDocument& doc, int side, int troop, int targetSide, int targetTroop, int col, int row,
                  int slot);
int CalcEvasion(KVORDocument& doc, int side, int troop, int col, int row, int enemySide, int enemyTroop,
                int attackLayer);
int CalcExpectedDamage(KVORDocument& doc, int side, int troop, int targetSide, int targetTroop, int col,
                       int row, int slot);
int CalcAttackScore(KVORDocument& doc, int side, int troop, int targetSide, int targetTroop, int slot);

struct SlotChoice
{
    int fromCol = -1, fromRow = -1; // firing hex (-1: distance given in fromRow)
    int targetSide = 0, targetTroop = 0;
    int col = -1, row = -1; // target hex (-1: the target troop's)
    int required = 0, excluded = 0;
    bool kind2or3Only = false;
    // A prepared reach map for path-bound (kind 5) armaments; null builds one per check.
    const KVOROptimizeProc* rangeMap = nullptr;
};
int ChooseAttackSlot(KVORDocument& doc, int side, int troop, const SlotChoice& c, int* outKills = nullptr);
int CheckAttackSlot(KVORDocument& doc, int side, int troop, int slot, const SlotChoice& c);
// The reach map of path-bound (kind 5) armaments from a hex: movement kind
// 17 on layer 4 in sea mode, troops not marked, limited to the given range.
std::unique_ptr<KVOROptimizeProc> MakePathReachMap(KVORDocument& doc, int side, int col, int row, int limit);

// --- The forecast record on the document ---
void SetAttacker(KVORDocument& doc, BattleForecastRecord& r, int side, int troop, int col, int row,
                 bool movedFirst);
void SetAttackerTroop(KVORDocument& doc, BattleForecastRecord& r, int side, int troop);
void SetDefender(KVORDocument& doc, BattleForecastRecord& r, int side, int troop);
void RefreshStrengths(KVORDocument& doc, BattleForecastRecord& r, int n);
void ChooseSlots(KVORDocument& doc, BattleForecastRecord& r);
void FillModifiers(KVORDocument& doc, BattleForecastRecord& r);
void Calculate(KVORDocument& doc, BattleForecastRecord& r);
void CalculateSplash(KVORDocument& doc, BattleForecastRecord& r);
void ApplyResult(KVORDocument& doc, BattleForecastRecord& r, int n);

// --- Volleys (random draws in a fixed order) ---
int CalcVolleyHitChance(KVORDocument& doc, int n, const BattleForecastRecord& r, bool jitter);
int CalcRecordExpectedDamage(KVORDocument& doc, int n, const BattleForecastRecord& r, int* outHits = nullptr);
int RollDamagePerHit(KVORDocument& doc, int n, const BattleForecastRecord& r);
// Half n fires at the other half; returns the hit count.
int FireVolley(KVORDocument& doc, BattleForecastRecord& r, int n, bool fullDamage);
// Fills the document's random table from a seed and turns it on, so a fight replays exactly.
void SeedRandomTable(KVORDocument& doc, uint32_t seed);

} // namespace ov::rules
