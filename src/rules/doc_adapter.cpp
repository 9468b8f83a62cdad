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
#include "rules/doc_adapter.h"

#include "model/byte_io.h"

namespace ov::rules {

using namespace ov::model;

namespace {
// Strips const so that read-only queries can reach getSide and SideByteAt, which they call on a
// non-const document. Its users here (IsHumanSide, IsSideTakingPart, GetSideByte, SideCapitalHex,
// SideTargetSide) only read through the result. Keep it so: a write would change a document the
// caller was promised stays as it is.
KVORDocument& Mut(const KVORDocument& doc)
{
    return const_cast<KVORDocument&>(doc);
}
} // namespace

int MapWidth(const KVORDocument& doc)
{
    return doc.mapWidth();
}
int MapHeight(const KVORDocument& doc)
{
    return doc.mapHeight();
}
bool IsInsideMap(const KVORDocument& doc, int col, int row)
{
    return doc.isInsideMap(col, row);
}
HexPos Neighbour(const KVORDocument& doc, int col, int row, int direction)
{
    return doc.neighbour(col, row, direction);
}
int HexLandId(const KVORDocument& doc, int col, int row)
{
    return doc.getHexLandId(col, row);
}
int HexMoveCost(const KVORDocument& doc, int col, int row, int kind)
{
    // A kind outside 0-25 answers 0 without asking the document, so a caller cannot tell a refused
    // kind from a stored value of 0.
    return (kind >= 0 && kind < 26) ? doc.getHexLandValue(col, row, kind) : 0;
}
int LandKind(const KVORDocument& doc, int land)
{
    return doc.getLandInfo(land).kind;
}
const LandRecord& Land(const KVORDocument& doc, int land)
{
    return doc.getLandInfo(land);
}
bool CanCrossHexEdge(const KVORDocument& doc, int col, int row, int direction)
{
    return doc.canCrossHexEdge(col, row, direction);
}
bool HexHazardA(const KVORDocument& doc, int col, int row, int layer)
{
    // Bit n of the mask stands for layer n: a mask of 0x0A (bits 1 and 3) is true for layers 1 and
    // 3 only. The range test comes first, so the shift count stays within 0-7.
    return layer >= 0 && layer < 8 && ((doc.getHex(col, row).mapFlags >> layer) & 1);
}
bool HexHazardB(const KVORDocument& doc, int col, int row, int layer)
{
    // Same layout as HexHazardA, but the mask is held in bridgeMarker, which is read here as one
    // bit per layer and not as anything about bridges.
    return layer >= 0 && layer < 8 && ((doc.getHex(col, row).bridgeMarker >> layer) & 1);
}
int HexMineMark(const KVORDocument& doc, int col, int row)
{
    return doc.getHex(col, row).mineMark;
}
int HexMineSideMask(const KVORDocument& doc, int col, int row)
{
    return doc.getHex(col, row).sideMarkMask;
}
uint16_t& HexMarkWord(KVORDocument& doc, int col, int row)
{
    // Handed out by reference: what the caller assigns lands in the document's own mark word.
    return doc.getHexMark(col, row);
}
void MarkHexDirty(KVORDocument& doc, int col, int row)
{
    doc.markHexDirty(col, row);
}
MapLayers& Layers(KVORDocument& doc)
{
    return doc.mapLayers();
}

int BaseCount(const KVORDocument& doc)
{
    return doc.getBaseCount();
}
BaseRecord& Base(KVORDocument& doc, int n)
{
    return doc.getBase(n);
}
int HexBaseNo(const KVORDocument& doc, int col, int row)
{
    return doc.getHexBaseNo(col, row);
}
int BaseDirMask(const KVORDocument& doc, int base)
{
    return doc.getBaseLinkMask(base);
}
int HexBridgeDirMask(const KVORDocument& doc, int col, int row)
{
    return doc.getHexLinkMask(col, row);
}
int BridgeCount(KVORDocument& doc)
{
    return int(doc.lists().bridges.size());
}
HexPos BridgeHex(KVORDocument& doc, int n)
{
    const MakeshiftBridgeRecord* b = doc.getBridge(n);
    // A number without a bridge record gives (-1, -1), so callers must test for a negative column
    // before using the hex.
    return b ? HexPos{b->col, b->row} : HexPos{-1, -1};
}

bool IsSideAlive(KVORDocument& doc, int side)
{
    // The range test must stay first: it short-circuits, so getSide is not called with a side
    // outside 0-7.
    return side >= 0 && side < 8 && doc.getSide(side).IsInPlayAndType1();
}
bool IsHumanSide(const KVORDocument& doc, int side)
{
    // Only the value 1 counts as human. IsSideTakingPart accepts any non-zero value, so a side
    // with inPlay 2 takes part without being human.
    return side >= 0 && side < 8 && Mut(doc).getSide(side).inPlay == 1;
}
bool IsSideTakingPart(const KVORDocument& doc, int side)
{
    return side >= 0 && side < 8 && Mut(doc).getSide(side).inPlay != 0;
}
bool IsFriendly(const KVORDocument& doc, int a, int b)
{
    return doc.isFriendlySide(a, b);
}
bool IsEnemy(const KVORDocument& doc, int a, int b)
{
    return doc.isEnemySide(a, b);
}
int FriendMask(const KVORDocument& doc, int side)
{
    return doc.getFriendMask(side);
}
int ViewSide(const KVORDocument& doc)
{
    return doc.getViewSide();
}
int CurrentSide(const KVORDocument& doc)
{
    return doc.phase().GetCurrentSide();
}
int RuleOption(const KVORDocument& doc, int n)
{
    return doc.getRuleOption(n);
}
int GetRandom(KVORDocument& doc, int low, int high)
{
    return doc.randomRange(low, high);
}

int SideOfCode(int code)
{
    // Maps both code ranges to a side: 3 and 103 both give 3. Codes below 100, negative ones
    // included, pass through unchecked.
    return code >= 100 ? code - 100 : code;
}
int TroopCount(KVORDocument& doc, int code)
{
    // Codes 0-7 have a stored count; for any other code the count is found by probing the indexes
    // below.
    if (code >= 0 && code < 8)
        return doc.getTroopCount(code);
    int n = 0; // the second array's slots (a bounded count of valid indexes)
    // Counts up from 0 and stops at the first index the document rejects, so a gap would end the
    // count early. Each call walks the whole run again; in a loop, fetch the count once. The bound
    // ends the walk after 65,536 indexes at the latest.
    while (n < 0x10000 && doc.isTroopIndexValid(code, n))
        ++n;
    return n;
}
TroopRecord& Troop(KVORDocument& doc, int code, int index)
{
    return doc.getTroop(code, index);
}
const WeaponInfo_t* TroopWeapon(KVORDocument& doc, int code, int index)
{
    // The result may be null, so test it before use, as SpecialGroundTroop does.
    return doc.getTroop(code, index).Weapon();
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
    return doc.getWeaponInfo(number);
}
void ClearHexTurnMarks(KVORDocument& doc, int col, int row)
{
    // Zeroes both hazard masks, so HexHazardA and HexHazardB answer false for every layer of this
    // hex until a bit is set again. The mine fields of the same record are left alone.
    HexRecord& h = doc.getHex(col, row);
    h.mapFlags = 0;
    h.bridgeMarker = 0;
}
void ClearHexSupplyLink(KVORDocument& doc, int col, int row)
{
    // The link is kept in the occupancy record's spare field, apart from the hex record that
    // ClearHexTurnMarks resets, so neither call does the other's work.
    doc.getHexOccupancy(col, row).spare = 0;
}
void ClearAllHexMarks(KVORDocument& doc, uint16_t bits)
{
    doc.clearHexMarks(bits);
}
void SetMapChangedFlag(KVORDocument& doc, int v)
{
    doc.setMapChangedFlag(uint8_t(v));
}
int RuleOptionRaw(const KVORDocument& doc, int n)
{
    return doc.getRuleOptionRaw(n);
}
void SetRuleClassByte(KVORDocument& doc, int n)
{
    doc.ruleOptions()[0] = uint8_t(n);
}
std::vector<uint32_t>& InterceptedList(KVORDocument& doc)
{
    return doc.lists().extraA;
}
void ReserveDocumentLists(KVORDocument& doc)
{
    // Reserving changes capacity, not contents. While a list stays within its reserve (16,392 for
    // bridges and pillboxes), appending does not reallocate it, so pointers and references to its
    // elements stay valid.
    DocumentLists& l = doc.lists();
    l.bridges.reserve(16384 + 8);
    l.pillboxes.reserve(16384 + 8);
    // Side 0's troop list is reserved in story documents only; the other reserves are made in
    // either case.
    if (doc.isStory())
        l.sideTroops[0].reserve(100);
    l.orderLists[8].reserve(100);
    l.extraB.reserve(500);
}
void UnlockAchievement(KVORDocument& doc, int n)
{
    // Without a handler installed the call does nothing, so rules may call it where no achievement
    // service exists.
    if (doc.services().unlockAchievement)
        doc.services().unlockAchievement(n);
}
void SetVisibilityHook(KVORDocument& doc, std::function<bool(int viewer, int code, int index)> hook)
{
    // Replaces any hook set before; passing an empty function removes it. Whatever the hook
    // captures by reference must live as long as it stays installed.
    doc.services().isTroopVisibleToSide = std::move(hook);
}

int MoveKind(const WeaponInfo_t& w)
{
    return w.moveType;
}
int ThreatRadiusLimit(const WeaponInfo_t& w)
{
    // Slot 3 of the spare numbers; slots 0-2 are the radii DetectionRadius reads.
    return w.spareNumbers[3];
}
int InterceptRange(const WeaponInfo_t& w, int layer)
{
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
    // A reference into the troop record, so callers set and clear the sides' bits in place.
    return t.defByte92;
}

// --- Stored positions ---

namespace {
// The side record's unnamed bytes 116-135 as the struct keeps them.
uint8_t* SideByteAt(KVORDocument& doc, int side, int offset)
{
    // The mask keeps the index within 0-7 by wrapping (9 would become side 1). The callers turn
    // away sides outside that range beforehand, so no wrapped side reaches them.
    SideRecord& s = doc.getSide(side & 7);
    if (offset >= 116 && offset < 120)
        return &s.bytes116[size_t(offset - 116)];
    // The offset is rebased to the start of its array: offset 130 is bytes128[2].
    if (offset >= 128 && offset < 133)
        return &s.bytes128[size_t(offset - 128)];
    if (offset >= 133 && offset < 136)
        return &s.bytes133[size_t(offset - 133)];
    // Offsets 120-127 and those outside 116-135 have no byte here: GetSideByte then reads 0 and
    // SetSideByte drops the write.
    return nullptr;
}
} // namespace

int GetSideByte(const KVORDocument& doc, int side, SideByte field)
{
    if (side < 0 || side > 7)
        return 0;
    uint8_t* b = SideByteAt(Mut(doc), side, int(field));
    return b ? *b : 0;
}
void SetSideByte(KVORDocument& doc, int side, SideByte field, int value)
{
    if (side < 0 || side > 7)
        return;
    if (uint8_t* b = SideByteAt(doc, side, int(field)))
        *b = uint8_t(value);
}
HexPos SideCapitalHex(const KVORDocument& doc, int side)
{
    if (side < 0 || side > 7)
        return {-1, -1};
    // The column takes bytes 116-117 and the row 118-119. All four lie in bytes116, so the pointer
    // is not null and both loads stay inside that array.
    const uint8_t* b = SideByteAt(Mut(doc), side, 116);
    return {LoadU16(b), LoadU16(b + 2)};
}
void SetSideCapitalHex(KVORDocument& doc, int side, int col, int row)
{
    if (side < 0 || side > 7)
        return;
    uint8_t* b = SideByteAt(doc, side, 116);
    // Stored as 16-bit unsigned numbers in the layout SideCapitalHex reads. Pass real map
    // coordinates: a -1 would come back as 65535, not as "no hex".
    StoreU16(b, uint16_t(col));
    StoreU16(b + 2, uint16_t(row));
}
int SideTargetSide(const KVORDocument& doc, int side)
{
    // An invalid side answers 8, one past the last side number, so the result must be
    // range-checked before it is used as a side.
    return (side >= 0 && side < 8) ? Mut(doc).getSide(side).word120 : 8;
}
void SetSideTargetSide(KVORDocument& doc, int side, int v)
{
    if (side >= 0 && side < 8)
        doc.getSide(side).word120 = uint16_t(v);
}
int MapIncomeFlag(const KVORDocument& doc)
{
    return doc.mapHeader().bytes[535];
}
int MapSecondTurnValue(const KVORDocument& doc)
{
    return LoadU16(&doc.mapHeader().bytes[578]);
}
int PhaseOutcome(const KVORDocument& doc)
{
    return doc.phase().bytes[10];
}
void SetPhaseOutcome(KVORDocument& doc, int v)
{
    doc.phase().bytes[10] = uint8_t(v);
}
int PhaseHitAdjustment(const KVORDocument& doc)
{
    // Loaded unsigned, then turned into a signed number so that negative adjustments survive:
    // 0xFFFFFFFF reads as -1.
    return int32_t(LoadU32(&doc.phase().bytes[12]));
}
int PhaseDisplayAdjustment(const KVORDocument& doc)
{
    return int32_t(LoadU32(&doc.phase().bytes[16]));
}
int PhaseCapitalMask(const KVORDocument& doc)
{
    return doc.phase().bytes[34];
}
int PhaseSideCount(const KVORDocument& doc, int kind, int side)
{
    if (kind < 0 || kind > 3 || side < 0 || side > 7)
        return 0;
    // Each kind has a block of 18 bytes, of which the eight sides use 16. Kind 1, side 2 is at 36
    // + 18 + 4 = 58; the last count, kind 3, side 7, is at 36 + 54 + 14 = 104.
    return LoadU16(&doc.phase().bytes[size_t(36 + 18 * kind + 2 * side)]);
}
void SetPhaseSideCount(KVORDocument& doc, int kind, int side, int v)
{
    // The offset must match the one in PhaseSideCount. An invalid kind or side is ignored, and
    // only the low 16 bits of the value are kept.
    if (kind >= 0 && kind <= 3 && side >= 0 && side < 8)
        StoreU16(&doc.phase().bytes[size_t(36 + 18 * kind + 2 * side)], uint16_t(v));
}

} // namespace ov::rules
