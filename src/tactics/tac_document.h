// The tactical map's only way into the game document and the map loader's
// pictures: every read of a document field or record goes through these
// functions, so a change of the document's layout touches this file alone.
// Without a document every reader answers "none" (0, false, -1 or side 8).
#pragma once

#include <cstdint>

#include "model/rule_options.h"

namespace ov::model {
class KVORDocument;
struct TroopRecord;
struct WeaponInfo_t;
class MapImage;
} // namespace ov::model

namespace ov::tactics {

namespace tacdoc {

ov::model::KVORDocument* Doc();

// Map size of the scenario (0 without a document).
int MapWidth();
int MapHeight();
bool IsInsideMap(int col, int row);
// The document's own hex distance.
int HexDistance(int col1, int row1, int col2, int row2);

// Sides.
int ViewSide(); // 8: no side's view
// Makes the map show the side's view (demo and tools, before a game runs).
void SetViewSide(int side);
// Played by a person (participation 1).
bool IsSideInPlay(int side);
// Takes part in the battle, played by a person or by the computer.
bool IsSideTakingPart(int side);
bool IsFriendly(int a, int b); // b is friendly to a
bool IsEnemy(int a, int b);
bool IsTroopVisibleToSide(int viewer, int sideCode, int index);
int RuleOption(ov::model::RuleOptionId n);
// The current weather level; -1 without a document.
int Weather();
// Headquarters hex of the side (the first base it owns); false when none.
bool FindSideHeadquarters(int side, int& col, int& row);

// Troops.
ov::model::TroopRecord* Troop(int sideCode, int index);
int TroopCount(int side);
// Room a side's troop table needs: its capacity, at least its troop count.
int TroopTableLength(int side);
const ov::model::WeaponInfo_t* TroopWeapon(const ov::model::TroopRecord& troop);
// The weapon's foot/vehicle kind (kinds 0-2 walk) and its picture number.
int WeaponKind(const ov::model::WeaponInfo_t& w);
int WeaponImageNumber(const ov::model::WeaponInfo_t& w);
int WeaponMoveSound(const ov::model::WeaponInfo_t& w);
// Troop on the hex at the layer place (0-5); false when none.
bool HexTroop(int col, int row, int layer, int& sideCode, int& index);

// Hexes.
uint16_t HexRangeWord(int col, int row); // per-hex range-flag word
int HexOwner(int col, int row);          // owner side + 1, 0 none
int HexEdgeMask(int col, int row);       // owner border edges
int HexEdgeStyle(int col, int row, int edge);
int HexMineMark(int col, int row);
int HexSideMarkMask(int col, int row);
int HexBase(int col, int row); // base number, -1 none
int BaseOwner(int base);       // owner side 0-7, 8 none
bool BaseDestroyed(int base);
int BaseOccupiedSlots(int base);
// The object value of the hex's land (non-zero: a static object stands there).
int HexObjectValue(int col, int row);
// Place label entry n (0-99): its name, or null when unused or unreadable;
// decorated when the flag is set.
const char* PlaceLabelName(int n, bool* decorated);
// Place label of the hex: its name, or null; decorated when the flag is set.
const char* HexPlaceLabel(int col, int row, bool* decorated);

// Zones of the ECM and interception layers as the map shows them (their
// published copies): the sides covering the hex and the border patterns of
// the viewed side (group 0), its friends (1) and the other sides (2).
enum class ZoneLayer
{
    Ecm,
    Intercept
};
struct ZoneView
{
    uint8_t sides = 0;
    uint32_t patterns[3] = {};
};
ZoneView ShownZone(ZoneLayer layer, int col, int row);
// Copies a layer's working state to the copy the map shows.
void PublishZones(ZoneLayer layer);
int FriendMask(int side); // the side's own bit included

// Display settings kept by the document.
bool GridShown();
bool OwnerColoursShown();
int OverlayMaskA();
int OverlayMaskB();

// Map pictures: picture number of the hex for a picture kind (0 ground,
// 2 link, 3 road, 6 facility overlay), -1 none.
int HexPicture(int col, int row, int kind);
ov::model::MapImage* TerrainSheet();
ov::model::MapImage* RoadSheet();
ov::model::MapImage* BorderSheet();

} // namespace tacdoc

// The symbol string that decorates place labels and troop names on the map
// (text 979689112 of the text tables; empty when no table holds it).
const char* TacLabelDecoration();

}  // namespace ov::tactics
