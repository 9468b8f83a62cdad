// The one place where the rules reach the game document: every document call
// of the rules and the map searches goes through these small functions, so a
// change of the document's shape touches this file pair alone.
//
// Fields of the weapon and troop records that the rules read under their own
// names are mapped here too (see the .cpp for the chosen positions).
#pragma once

#include "model/document_parts.h"
#include "model/map_layers.h"
#include "model/rule_options.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ov::rules {

using ov::model::HexPos;
using ov::model::KVORDocument;
using ov::model::TroopRecord;
using ov::model::TroopRef;
using ov::model::WeaponInfo_t;
// The rule options by name (model/rule_options.h); the rules read them only so.
using ov::model::RuleOptionId;
using enum ov::model::RuleOptionId;

// --- Map ---
int MapWidth(const KVORDocument& doc);
int MapHeight(const KVORDocument& doc);
bool IsInsideMap(const KVORDocument& doc, int col, int row);
HexPos Neighbour(const KVORDocument& doc, int col, int row, int direction);
int HexLandId(const KVORDocument& doc, int col, int row);
// Movement cost of entering the hex for a movement kind; 0 impassable.
int HexMoveCost(const KVORDocument& doc, int col, int row, int kind);
// The facility type (land kind) of a land number.
int LandKind(const KVORDocument& doc, int land);
const ov::model::LandRecord& Land(const KVORDocument& doc, int land);
bool CanCrossHexEdge(const KVORDocument& doc, int col, int row, int direction);
// Hazard masks of the hex record (bit per altitude layer).
bool HexHazardA(const KVORDocument& doc, int col, int row, int layer);
bool HexHazardB(const KVORDocument& doc, int col, int row, int layer);
int HexMineMark(const KVORDocument& doc, int col, int row);
int HexMineSideMask(const KVORDocument& doc, int col, int row);
uint16_t& HexMarkWord(KVORDocument& doc, int col, int row);
void MarkHexDirty(KVORDocument& doc, int col, int row);
ov::model::MapLayers& Layers(KVORDocument& doc);

// --- Bases and bridges ---
int BaseCount(const KVORDocument& doc);
ov::model::BaseRecord& Base(KVORDocument& doc, int n);
int HexBaseNo(const KVORDocument& doc, int col, int row); // 1-based, 0 none
int BaseDirMask(const KVORDocument& doc, int base);
int HexBridgeDirMask(const KVORDocument& doc, int col, int row);
int BridgeCount(KVORDocument& doc);
HexPos BridgeHex(KVORDocument& doc, int n);

// --- Sides ---
// The side record's in-play byte is its controller: 0 absent, 1 human, 2
// computer. The document's isSideInPlay asks for exactly 1 (a human side).
// A side takes part while the byte is not 0; it is alive while it also plays.
bool IsSideAlive(KVORDocument& doc, int side);
bool IsHumanSide(const KVORDocument& doc, int side);
bool IsSideTakingPart(const KVORDocument& doc, int side);
bool IsFriendly(const KVORDocument& doc, int a, int b);
bool IsEnemy(const KVORDocument& doc, int a, int b);
int FriendMask(const KVORDocument& doc, int side);
int ViewSide(const KVORDocument& doc);
int CurrentSide(const KVORDocument& doc);
int RuleOption(const KVORDocument& doc, RuleOptionId n);
int GetRandom(KVORDocument& doc, int low, int high);

// --- Troops ---
int SideOfCode(int code);
int TroopCount(KVORDocument& doc, int code);
TroopRecord& Troop(KVORDocument& doc, int code, int index);
const WeaponInfo_t* TroopWeapon(KVORDocument& doc, int code, int index);
// Troops on the hex (all layers with rule option 28, else layer 0); out holds six.
int HexTroops(KVORDocument& doc, int col, int row, TroopRef* out);
bool HexTroop(KVORDocument& doc, int col, int row, int layer, TroopRef& out);
bool IsTroopVisibleToSide(KVORDocument& doc, int viewer, int code, int index);

// Land and hex tests of the document (a pillbox or base on the hex counts with its land).
bool HexHasLandFlag10(KVORDocument& doc, int col, int row);
bool CanWeaponEnterHex(const KVORDocument& doc, const WeaponInfo_t& w, int col, int row, int side);
bool BaseCanEnterLayer(KVORDocument& doc, int base, int side, int moveClass);
bool IsVisibleTroopOnHex(KVORDocument& doc, int col, int row, int layer, int code, int index);
bool IsHostileTroopOnHex(KVORDocument& doc, int col, int row, int layer, int side);
bool IsHostileTroopOnAnyLayer(KVORDocument& doc, int col, int row, int side);
// Troops on the hex (all layers with rule option 28) and in its base, appended.
int ListHexTroops(KVORDocument& doc, int col, int row, std::vector<TroopRef>& list);
int ListBaseOccupants(KVORDocument& doc, int col, int row, std::vector<TroopRef>& list);
const WeaponInfo_t& WeaponInfo(const KVORDocument& doc, int number);
// The hex's turn marks (record bytes 17 and 19) and its supply-link word.
void ClearHexTurnMarks(KVORDocument& doc, int col, int row);
void ClearHexSupplyLink(KVORDocument& doc, int col, int row);
void ClearAllHexMarks(KVORDocument& doc, uint16_t bits);
void SetMapChangedFlag(KVORDocument& doc, int v);
int RuleOptionRaw(const KVORDocument& doc, RuleOptionId n);
void SetRuleClassByte(KVORDocument& doc, int n);
// The troops that have intercepted during the current command (packed keys).
std::vector<uint32_t>& InterceptedList(KVORDocument& doc);
// The lists object's reservations when the document sets up its lists.
void ReserveDocumentLists(KVORDocument& doc);
void UnlockAchievement(KVORDocument& doc, int n);
// Installs the rules' visibility test for troops on the map (null: none).
void SetVisibilityHook(KVORDocument& doc, std::function<bool(int viewer, int code, int index)> hook);

// --- Weapon and troop fields under the rules' names ---
int MoveKind(const WeaponInfo_t& w);
int ThreatRadiusLimit(const WeaponInfo_t& w);
int InterceptRange(const WeaponInfo_t& w, int layer);
int DetectionRadius(const WeaponInfo_t& w, int n); // n 0-2: D1, D2, D3
int EcmRange(const WeaponInfo_t& w);
int TroopExposure(const TroopRecord& t, int n); // n 0-2: E1, E2, E3
uint8_t& TroopDetectionMask(TroopRecord& t);
// Turns left in production (troop byte at 122).
uint8_t& TroopProductionCounter(TroopRecord& t);

// --- Stored positions of fields that the rules read (saved with their blocks) ---
// Side record (176 bytes): capital column and row (u16 at 116 and 118),
// target side (u16 at 120; 8 or more none), scenario conditions from the
// set-up record (objective 128, key troop 129, escort percentage 130,
// conditions 131, time-limit outcome 132), price level (133), think
// parameter (134), area mode (135).
// Map header (586 bytes): income flag (byte 535), second turn value (the
// converted word at 578).
// Phase record (2,350 bytes): game outcome (byte 10), hit adjustment and
// display adjustment (the training's hit and endurance bonuses, i32 at 2346
// and 2342), capital mask (byte 34), per side the
// key troops (u16 at 36), escort members at the start (54), arrived (72) and
// lost (90).
enum class SideByte
{
    ObjectiveCondition = 128,
    KeyTroopCondition = 129,
    EscortPercentage = 130,
    Conditions = 131,
    TimeLimitOutcome = 132,
    PriceLevel = 133,
    ThinkParameter = 134,
    AreaMode = 135,
};
int GetSideByte(const KVORDocument& doc, int side, SideByte field);
void SetSideByte(KVORDocument& doc, int side, SideByte field, int value);
HexPos SideCapitalHex(const KVORDocument& doc, int side);
// The side's count of bases taken from nobody (u32 at 108 of the side record).
uint32_t& SideBasesTakenFromNobody(KVORDocument& doc, int side);
void SetSideCapitalHex(KVORDocument& doc, int side, int col, int row);
int SideTargetSide(const KVORDocument& doc, int side);
void SetSideTargetSide(KVORDocument& doc, int side, int v);
int MapIncomeFlag(const KVORDocument& doc);
int MapSecondTurnValue(const KVORDocument& doc);
int PhaseOutcome(const KVORDocument& doc);
void SetPhaseOutcome(KVORDocument& doc, int v);
int PhaseHitAdjustment(const KVORDocument& doc);
int PhaseDisplayAdjustment(const KVORDocument& doc);
int PhaseCapitalMask(const KVORDocument& doc);
// kind 0 key troops, 1 escort members at the start, 2 arrived, 3 lost.
int PhaseSideCount(const KVORDocument& doc, int kind, int side);
void SetPhaseSideCount(KVORDocument& doc, int kind, int side, int v);

} // namespace ov::rules
