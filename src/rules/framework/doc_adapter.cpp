// The rules' calls onto the game document.
//
// Weapon and troop fields read under the rules' names (chosen among the
// record fields that no other rule reads):
// - movement kind: the weapon's movement type; interception range per layer:
//   its per-layer attack range; countermeasure range: its third weapon value
//   (non-zero also marks the weapon as a countermeasure carrier).
// - detection radii D1, D2, D3 and the threat radius limit: the record's four
//   spare numbers (no table column fills them yet, so they read 0: no
//   detection radius, no limit).
// - a troop's exposure bytes E1, E2, E3: its three bytes at 95; its
//   detection mask (bit per side that has detected it): its byte at 92.
// - hazard masks of a hex: the record's bytes 17 and 19.
#include "rules/framework/doc_adapter.h"

#include "host/base/le_bytes.h"
#include "model/document_parts.h"

#include <algorithm>

namespace ov::rules {

using namespace ov::model;

namespace {
// Gives the rules free functions that forward to the document's map, sides, turn, tables and
// services objects, or read a record field directly. Nothing is cached here, so an answer follows
// the document's present state, and the functions returning references hand out storage that
// callers write through. Several functions test a side, layer, kind or field number first and
// answer a neutral value such as 0, false or {-1, -1}; the plain forwards pass their arguments on
// unchecked. Side bytes go through SideByteAt, which turns a record offset into a pointer.
KVORDocument& Mut(const KVORDocument& doc)
{
    // Lets the const readers use SideByteAt and the side record look-up. They only read through
    // the result and must keep doing so, since nothing would stop a write to a document promised
    // as const.
    return const_cast<KVORDocument&>(doc);
}
} // namespace

int MapWidth(const KVORDocument& doc)
{
    return doc.map().mapWidth();
}
int MapHeight(const KVORDocument& doc)
{
    return doc.map().mapHeight();
}
bool IsInsideMap(const KVORDocument& doc, int col, int row)
{
    return doc.map().isInsideMap(col, row);
}
HexPos Neighbour(const KVORDocument& doc, int col, int row, int direction)
{
    return doc.map().neighbour(col, row, direction);
}
int HexLandId(const KVORDocument& doc, int col, int row)
{
    return doc.getHexLandId(col, row);
}
int HexMoveCost(const KVORDocument& doc, int col, int row, int kind)
{
    // A kind outside 0-25 gives 0, the same answer as an impassable hex, so a bad kind blocks the
    // move.
    return (kind >= 0 && kind < 26) ? doc.getHexLandValue(col, row, kind) : 0;
}
int LandKind(const KVORDocument& doc, int land)
{
    return doc.tables().getLandInfo(land).kind;
}
const LandRecord& Land(const KVORDocument& doc, int land)
{
    return doc.tables().getLandInfo(land);
}
bool CanCrossHexEdge(const KVORDocument& doc, int col, int row, int direction)
{
    return doc.map().canCrossHexEdge(col, row, direction);
}
bool HexHazardA(const KVORDocument& doc, int col, int row, int layer)
{
    // Shifts the mask so the layer's bit comes last: with mapFlags 0x05, layers 0 and 2 give true
    // and layer 1 false. The range test stands first, so a negative layer never reaches the shift.
    return layer >= 0 && layer < 8 && ((doc.map().getHex(col, row).mapFlags >> layer) & 1);
}
bool HexHazardB(const KVORDocument& doc, int col, int row, int layer)
{
    // Reads per-layer bits, whatever the field's name suggests. ClearHexTurnMarks zeroes this mask
    // together with the one behind HexHazardA.
    return layer >= 0 && layer < 8 && ((doc.map().getHex(col, row).bridgeMarker >> layer) & 1);
}
int HexMineMark(const KVORDocument& doc, int col, int row)
{
    return doc.map().getHex(col, row).mineMark;
}
int HexMineSideMask(const KVORDocument& doc, int col, int row)
{
    return doc.map().getHex(col, row).sideMarkMask;
}
uint16_t& HexMarkWord(KVORDocument& doc, int col, int row)
{
    return doc.map().getHexMark(col, row);
}
void MarkHexDirty(KVORDocument& doc, int col, int row)
{
    doc.map().markHexDirty(col, row);
}
MapLayers& Layers(KVORDocument& doc)
{
    return doc.mapLayers();
}

int BaseCount(const KVORDocument& doc)
{
    return doc.bases().getBaseCount();
}
BaseRecord& Base(KVORDocument& doc, int n)
{
    return doc.bases().getBase(n);
}
int HexBaseNo(const KVORDocument& doc, int col, int row)
{
    return doc.map().getHexBaseNo(col, row);
}
int BaseDirMask(const KVORDocument& doc, int base)
{
    return doc.getBaseLinkMask(base);
}
int HexBridgeDirMask(const KVORDocument& doc, int col, int row)
{
    return doc.map().getHexLinkMask(col, row);
}
int BridgeCount(KVORDocument& doc)
{
    return int(doc.map().bridges().size());
}
HexPos BridgeHex(KVORDocument& doc, int n)
{
    const MakeshiftBridgeRecord* b = doc.map().getBridge(n);
    // A number without a bridge gives {-1, -1}, so callers must test for it before using the
    // result as a hex.
    return b ? HexPos{b->col, b->row} : HexPos{-1, -1};
}

bool IsSideAlive(KVORDocument& doc, int side)
{
    // The range test also covers 8, the "no target" value of SideTargetSide, which gives false
    // without a record being looked up.
    return side >= 0 && side < 8 && doc.sides().getSide(side).IsInPlayAndType1();
}
bool IsHumanSide(const KVORDocument& doc, int side)
{
    // Only the value 1 counts: a computer side (2) is false here but true in IsSideTakingPart.
    return side >= 0 && side < 8 && Mut(doc).sides().getSide(side).inPlay == 1;
}
bool IsSideTakingPart(const KVORDocument& doc, int side)
{
    return side >= 0 && side < 8 && Mut(doc).sides().getSide(side).inPlay != 0;
}
bool IsFriendly(const KVORDocument& doc, int a, int b)
{
    return doc.sides().isFriendlySide(a, b);
}
bool IsEnemy(const KVORDocument& doc, int a, int b)
{
    return doc.sides().isEnemySide(a, b);
}
int FriendMask(const KVORDocument& doc, int side)
{
    return doc.sides().getFriendMask(side);
}
int ViewSide(const KVORDocument& doc)
{
    return doc.turn().getViewSide();
}
int CurrentSide(const KVORDocument& doc)
{
    return doc.turn().phase().GetCurrentSide();
}
int RuleOption(const KVORDocument& doc, RuleOptionId n)
{
    return doc.turn().getRuleOption(n);
}
int GetRandom(KVORDocument& doc, int low, int high)
{
    return doc.turn().randomRange(low, high);
}

int SideOfCode(int code)
{
    // Codes from 100 up stand for the side 100 lower: 103 gives 3, while 3 stays 3. The result is
    // not range-checked, so 108 gives 8.
    return code >= 100 ? code - 100 : code;
}
int TroopCount(KVORDocument& doc, int code)
{
    // Only codes 0-7 are counted in the first array. Every other code goes to the second array's
    // count, where a negative count becomes 0, so a loop up to the result simply does not run.
    if (code >= 0 && code < 8)
        return doc.sides().getTroopCount(code);
    // The second array's slots, bounded as the valid indexes always were.
    return std::clamp(doc.sides().getSecondTroopCount(code), 0, 0x10000);
}
TroopRecord& Troop(KVORDocument& doc, int code, int index)
{
    return doc.sides().getTroop(code, index);
}
const WeaponInfo_t* TroopWeapon(KVORDocument& doc, int code, int index)
{
    return doc.sides().getTroop(code, index).Weapon(doc);
}
int HexTroops(KVORDocument& doc, int col, int row, TroopRef* out)
{
    return doc.countHexTroops(col, row, out);
}
bool HexTroop(KVORDocument& doc, int col, int row, int layer, TroopRef& out)
{
    return doc.getHexTroop(col, row, layer, out);
}
bool IsTroopVisibleToSide(KVORDocument& doc, int viewer, int code, int index)
{
    return doc.isTroopVisibleToSide(viewer, code, index);
}

bool HexHasLandFlag10(KVORDocument& doc, int col, int row)
{
    return doc.hexHasLandFlag10(col, row);
}
bool CanWeaponEnterHex(const KVORDocument& doc, const WeaponInfo_t& w, int col, int row, int side)
{
    return doc.canWeaponEnterHex(w, col, row, side);
}
bool BaseCanEnterLayer(KVORDocument& doc, int base, int side, int moveClass)
{
    return doc.baseCanEnterLayer(base, side, moveClass);
}
bool IsVisibleTroopOnHex(KVORDocument& doc, int col, int row, int layer, int code, int index)
{
    return doc.isVisibleTroopOnHex(col, row, layer, code, index);
}
bool IsHostileTroopOnHex(KVORDocument& doc, int col, int row, int layer, int side)
{
    return doc.isHostileTroopOnHex(col, row, layer, side);
}
bool IsHostileTroopOnAnyLayer(KVORDocument& doc, int col, int row, int side)
{
    return doc.isHostileTroopOnAnyLayer(col, row, side);
}
int ListHexTroops(KVORDocument& doc, int col, int row, std::vector<TroopRef>& list)
{
    return doc.listHexTroops(col, row, list);
}
int ListBaseOccupants(KVORDocument& doc, int col, int row, std::vector<TroopRef>& list)
{
    return doc.listBaseOccupants(col, row, list);
}
const WeaponInfo_t& WeaponInfo(const KVORDocument& doc, int number)
{
    return doc.tables().getWeaponInfo(number);
}
void ClearHexTurnMarks(KVORDocument& doc, int col, int row)
{
    HexRecord& h = doc.map().getHex(col, row);
    h.mapFlags = 0;
    h.bridgeMarker = 0;
    // Called after both writes, so whatever reads the hex in response finds the masks already
    // cleared.
    doc.map().noteTerrainChanged();
}
void ClearHexSupplyLink(KVORDocument& doc, int col, int row)
{
    doc.getHexOccupancy(col, row).spare = 0;
}
void ClearAllHexMarks(KVORDocument& doc, uint16_t bits)
{
    doc.map().clearHexMarks(bits);
}
void SetMapChangedFlag(KVORDocument& doc, int v)
{
    // Only the low byte is kept: 256 would be stored as 0.
    doc.map().setMapChangedFlag(uint8_t(v));
}
int RuleOptionRaw(const KVORDocument& doc, RuleOptionId n)
{
    return doc.turn().getRuleOptionRaw(n);
}
void SetRuleClassByte(KVORDocument& doc, int n)
{
    doc.turn().ruleOptions()[0] = uint8_t(n);
}
std::vector<uint32_t>& InterceptedList(KVORDocument& doc)
{
    return doc.sides().lists().extraA;
}
void ReserveDocumentLists(KVORDocument& doc)
{
    DocumentLists& l = doc.sides().lists();
    // Room for 16392 entries. Reserving changes the capacity and not the size, so BridgeCount is
    // unaffected.
    doc.map().bridges().reserve(16384 + 8);
    doc.map().pillboxes().reserve(16384 + 8);
    if (doc.turn().isStory())
        l.sideTroops[0].reserve(100);
    l.orderLists[8].reserve(100);
    l.extraB.reserve(500);
}
void UnlockAchievement(KVORDocument& doc, int n)
{
    // The callback is optional; without one the unlock is dropped and not kept for later.
    if (doc.services().unlockAchievement)
        doc.services().unlockAchievement(n);
}
void SetVisibilityHook(KVORDocument& doc, std::function<bool(int viewer, int code, int index)> hook)
{
    // Replaces any earlier hook. Whatever the function captures must live as long as it stays
    // installed; installing an empty function removes it.
    doc.services().isTroopVisibleToSide = std::move(hook);
}

int MoveKind(const WeaponInfo_t& w)
{
    return w.moveType;
}
int ThreatRadiusLimit(const WeaponInfo_t& w)
{
    // Entry 3 of the same array whose entries 0-2 DetectionRadius reads, so the two must stay
    // apart if either is moved.
    return w.spareNumbers[3];
}
int InterceptRange(const WeaponInfo_t& w, int layer)
{
    // Six layers have a range here, while the hazard tests accept eight: layers 6 and 7 are valid
    // there but give 0 here.
    return (layer >= 0 && layer < 6) ? w.attackRange[layer] : 0;
}
int DetectionRadius(const WeaponInfo_t& w, int n)
{
    return (n >= 0 && n < 3) ? w.spareNumbers[n] : 0;
}
int EcmRange(const WeaponInfo_t& w)
{
    return w.weaponValue3;
}
int TroopExposure(const TroopRecord& t, int n)
{
    return (n >= 0 && n < 3) ? t.defBytes95[size_t(n)] : 0;
}
uint8_t& TroopDetectionMask(TroopRecord& t)
{
    // The reference is to the troop's own byte, so callers set and clear bits in place; side 3,
    // for example, is 0x08.
    return t.defByte92;
}
uint8_t& TroopProductionCounter(TroopRecord& t)
{
    return t.defByte122;
}

// --- Stored positions ---

namespace {
// The side record's unnamed bytes 116-135 as the struct keeps them.
uint8_t* SideByteAt(KVORDocument& doc, int side, int offset)
{
    // The mask folds the side into 0-7 instead of rejecting it: 8 would reach side 0. The
    // accessors below therefore test the side before they call.
    SideRecord& s = doc.sides().getSide(side & 7);
    // Three runs of offsets are mapped, each made relative to the start of its array: 130 becomes
    // bytes128[2]. Offsets between or outside the runs, such as 120-127, give null.
    if (offset >= 116 && offset < 120)
        return &s.bytes116[size_t(offset - 116)];
    if (offset >= 128 && offset < 133)
        return &s.bytes128[size_t(offset - 128)];
    // The upper bound of each run is exclusive, so 133 is bytes133[0] and not a sixth entry of
    // bytes128.
    if (offset >= 133 && offset < 136)
        return &s.bytes133[size_t(offset - 133)];
    return nullptr;
}
} // namespace

int GetSideByte(const KVORDocument& doc, int side, SideByte field)
{
    if (side < 0 || side > 7)
        return 0;
    // The enumerator's value is the offset in the side record: ThinkParameter, 134, ends at
    // bytes133[1]. A new enumerator outside the mapped runs would read as 0 here, and SetSideByte
    // would ignore it.
    uint8_t* b = SideByteAt(Mut(doc), side, int(field));
    return b ? *b : 0;
}
void SetSideByte(KVORDocument& doc, int side, SideByte field, int value)
{
    if (side < 0 || side > 7)
        return;
    // The value is cut to a byte, so 300 is stored as 44.
    if (uint8_t* b = SideByteAt(doc, side, int(field)))
        *b = uint8_t(value);
}
uint32_t& SideBasesTakenFromNobody(KVORDocument& doc, int side)
{
    return doc.sides().getSide(side).basesTakenFromNobody;
}

HexPos SideCapitalHex(const KVORDocument& doc, int side)
{
    if (side < 0 || side > 7)
        return {-1, -1};
    // Offset 116 starts a mapped run of four bytes, so the pointer is not null and both loads stay
    // inside it: the column in the first two bytes, the row in the next two.
    const uint8_t* b = SideByteAt(Mut(doc), side, 116);
    return {ov::LoadU16(b), ov::LoadU16(b + 2)};
}
void SetSideCapitalHex(KVORDocument& doc, int side, int col, int row)
{
    if (side < 0 || side > 7)
        return;
    uint8_t* b = SideByteAt(doc, side, 116);
    // Uses the same two positions as SideCapitalHex, so the pair must change together. Each
    // coordinate is cut to 16 bits: -1 is stored as 65535.
    ov::StoreU16(b, uint16_t(col));
    ov::StoreU16(b + 2, uint16_t(row));
}
int SideTargetSide(const KVORDocument& doc, int side)
{
    // A side outside 0-7 answers 8, the first number past the real sides. The stored value is
    // returned unchecked and may be larger, so callers should test for below 8, not for exactly 8.
    return (side >= 0 && side < 8) ? Mut(doc).sides().getSide(side).targetSide : 8;
}
void SetSideTargetSide(KVORDocument& doc, int side, int v)
{
    if (side >= 0 && side < 8)
        doc.sides().getSide(side).targetSide = uint16_t(v);
}
int MapIncomeFlag(const KVORDocument& doc)
{
    return doc.map().mapHeader().bytes[535];
}
int MapSecondTurnValue(const KVORDocument& doc)
{
    return ov::LoadU16(&doc.map().mapHeader().bytes[578]);
}
int PhaseOutcome(const KVORDocument& doc)
{
    return doc.turn().phase().bytes[9];
}
void SetPhaseOutcome(KVORDocument& doc, int v)
{
    doc.turn().phase().bytes[9] = uint8_t(v);
}
int PhaseHitAdjustment(const KVORDocument& doc)
{
    return doc.turn().phase().GetTrainingHit();
}
int PhaseDisplayAdjustment(const KVORDocument& doc)
{
    return doc.turn().phase().GetTrainingEndurance();
}
int PhaseCapitalMask(const KVORDocument& doc)
{
    return doc.turn().phase().bytes[34];
}
int PhaseSideCount(const KVORDocument& doc, int kind, int side)
{
    // Without this test a bad side would read another kind's count: kind 0 with side 9 gives 36 +
    // 18 = 54, which is kind 1, side 0.
    if (kind < 0 || kind > 3 || side < 0 || side > 7)
        return 0;
    // Each kind takes 18 bytes, of which the eight sides use the first 16. Kind 2, side 3 is at 36
    // + 36 + 6 = 78; the last position, kind 3, side 7, is at 104.
    return ov::LoadU16(&doc.turn().phase().bytes[size_t(36 + 18 * kind + 2 * side)]);
}
void SetPhaseSideCount(KVORDocument& doc, int kind, int side, int v)
{
    // The offset must match the one in PhaseSideCount. A bad kind or side is ignored, and the
    // value is cut to 16 bits.
    if (kind >= 0 && kind <= 3 && side >= 0 && side < 8)
        ov::StoreU16(&doc.turn().phase().bytes[size_t(36 + 18 * kind + 2 * side)], uint16_t(v));
}

} // namespace ov::rules
