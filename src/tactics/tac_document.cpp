/*
 * Answers the tactical map's questions by going to the game document, the map loader or the text
 * tables at the time of the call, so no pointer is cached here. The usual order is to test for the
 * document, then the hex, side or base, and only then touch a record. Zones take two steps:
 * PublishZones copies a layer's working state and ShownZone reads that copy, so a change shows
 * only after the next publish. Troop records and label names are handed out as pointers to the
 * stored data, not as copies.
 */
#include "tactics/tac_document.h"

#include "engine/ui/text_table.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_images.h"
#include "model/map_layers.h"
#include "model/map_loader.h"

using namespace ov::ui;

namespace ov::tactics {

namespace tacdoc {

using namespace ov::model;

KVORDocument* Doc()
{
    return GetGameDocument();
}

int MapWidth()
{
    KVORDocument* d = Doc();
    return d ? d->map().mapWidth() : 0;
}

int MapHeight()
{
    KVORDocument* d = Doc();
    return d ? d->map().mapHeight() : 0;
}

bool IsInsideMap(int col, int row)
{
    KVORDocument* d = Doc();
    return d && d->map().isInsideMap(col, row);
}

int HexDistance(int c1, int r1, int c2, int r2)
{
    return ov::model::HexDistance(ov::model::HexPos{c1, r1}, ov::model::HexPos{c2, r2});
}

int Weather()
{
    KVORDocument* d = Doc();
    return d ? d->turn().getWeather() : -1;
}

int ViewSide()
{
    KVORDocument* d = Doc();
    if (!d)
        return 8;
    int v = d->turn().getViewSide();
    // A view value outside 0-7 becomes 8, so callers test one number for no side: -1 comes back as
    // 8.
    return (v >= 0 && v < 8) ? v : 8;
}

void SetViewSide(int side)
{
    // The side is narrowed to one byte without a range test, so -1 is stored as 255.
    if (KVORDocument* d = Doc())
        d->turn().phase().bytes[8] = uint8_t(side);
}

bool IsSideInPlay(int side)
{
    KVORDocument* d = Doc();
    return d && d->sides().isSideInPlay(side);
}

bool IsSideTakingPart(int side)
{
    KVORDocument* d = Doc();
    // This asks the side's own record, while IsSideInPlay asks the side table, so the two can
    // differ. The range test precedes the fetch, so side 8, ViewSide's no side, answers false.
    return d && side >= 0 && side < 8 && d->sides().getSide(side).IsInPlay();
}

bool IsFriendly(int a, int b)
{
    KVORDocument* d = Doc();
    return d && d->sides().isFriendlySide(a, b);
}

bool IsEnemy(int a, int b)
{
    KVORDocument* d = Doc();
    return d && d->sides().isEnemySide(a, b);
}

bool IsTroopVisibleToSide(int viewer, int sideCode, int index)
{
    KVORDocument* d = Doc();
    return d && d->isTroopVisibleToSide(viewer, sideCode, index);
}

int RuleOption(ov::model::RuleOptionId n)
{
    KVORDocument* d = Doc();
    return d ? d->turn().getRuleOption(n) : 0;
}

int FriendMask(int side)
{
    KVORDocument* d = Doc();
    return d ? d->sides().getFriendMask(side) : 0;
}

ZoneView ShownZone(ZoneLayer layer, int col, int row)
{
    ZoneView z;
    KVORDocument* d = Doc();
    // Off the map the default view goes back, with no sides and empty patterns, so callers need no
    // separate failure test.
    if (!d || !d->map().isInsideMap(col, row))
        return z;
    MapLayers& layers = d->mapLayers();
    if (layer == ZoneLayer::Ecm) {
        z.sides = layers.ecm.getShownVisible(col, row);
        for (int g = 0; g < 3; ++g)
            z.patterns[g] = layers.ecm.getShownBorder(col, row, g);
    } else {
        z.sides = layers.intercept.getShownCoverage(col, row);
        for (int g = 0; g < 3; ++g)
            z.patterns[g] = layers.intercept.getShownBorder(col, row, g);
    }
    return z;
}

void PublishZones(ZoneLayer layer)
{
    KVORDocument* d = Doc();
    if (!d || d->map().mapWidth() < 1 || d->map().mapHeight() < 1)
        return;
    if (layer == ZoneLayer::Ecm)
        d->mapLayers().ecm.publish();
    else
        d->mapLayers().intercept.publish();
}

bool FindSideHeadquarters(int side, int& col, int& row)
{
    KVORDocument* d = Doc();
    if (!d)
        return false;
    for (int b = 0; b < d->bases().getBaseCount(); ++b) {
        const BaseRecord& base = d->bases().getBase(b);
        // Bases hold their owner as side + 1, so side 2 looks for an owner1 of 3. The lowest base
        // number wins, and col and row keep their old values when nothing matches.
        if (base.owner1 == side + 1) {
            col = base.col;
            row = base.row;
            return true;
        }
    }
    return false;
}

TroopRecord* Troop(int sideCode, int index)
{
    KVORDocument* d = Doc();
    if (!d || !d->sides().isTroopIndexValid(sideCode, index))
        return nullptr;
    // The address lies inside the side's table, so a write through it changes the document. The
    // index is tested beforehand because a reference cannot answer none.
    return &d->sides().getTroop(sideCode, index);
}

int TroopCount(int side)
{
    KVORDocument* d = Doc();
    return d ? d->sides().getTroopCount(side) : 0;
}

int TroopTableLength(int side)
{
    KVORDocument* d = Doc();
    if (!d)
        return 0;
    const int capacity = d->sides().getTroopCapacity(side), count = d->sides().getTroopCount(side);
    // With a capacity of 50 and 60 troops this gives 60, so a table of this length holds every
    // index below the count.
    return capacity > count ? capacity : count;
}

const WeaponInfo_t* TroopWeapon(const TroopRecord& troop)
{
    // The record's own pointer wins over the lookup by weaponNo. Null comes back only when that
    // pointer is missing and there is no document.
    if (troop.weapon)
        return troop.weapon;
    KVORDocument* d = Doc();
    return d ? &d->tables().getWeaponInfo(troop.weaponNo) : nullptr;
}

int WeaponKind(const WeaponInfo_t& w)
{
    return w.moveType;
}

int WeaponImageNumber(const WeaponInfo_t& w)
{
    return w.unitType;
}

int WeaponMoveSound(const WeaponInfo_t& w)
{
    return w.mediaNumber[0];
}

bool HexTroop(int col, int row, int layer, int& sideCode, int& index)
{
    KVORDocument* d = Doc();
    TroopRef r;
    if (!d || !d->map().isInsideMap(col, row) || !d->getHexTroop(col, row, layer, r))
        return false;
    // The outputs are written only on success; after false the caller's values are unchanged.
    sideCode = r.side;
    index = r.index;
    return true;
}

uint16_t HexRangeWord(int col, int row)
{
    KVORDocument* d = Doc();
    return (d && d->map().isInsideMap(col, row)) ? d->map().getHexMark(col, row) : 0;
}

int HexOwner(int col, int row)
{
    KVORDocument* d = Doc();
    return (d && d->map().isInsideMap(col, row)) ? d->map().getHex(col, row).owner1 : 0;
}

int HexEdgeMask(int col, int row)
{
    KVORDocument* d = Doc();
    return (d && d->map().isInsideMap(col, row)) ? d->getHexOccupancy(col, row).edgeBlockMask : 0;
}

int HexEdgeStyle(int col, int row, int edge)
{
    KVORDocument* d = Doc();
    return (d && d->map().isInsideMap(col, row)) ? d->map().getHex(col, row).GetEdgeKind(edge) : 0;
}

int HexMineMark(int col, int row)
{
    KVORDocument* d = Doc();
    return (d && d->map().isInsideMap(col, row)) ? d->map().getHex(col, row).mineMark : 0;
}

int HexSideMarkMask(int col, int row)
{
    KVORDocument* d = Doc();
    return (d && d->map().isInsideMap(col, row)) ? d->map().getHex(col, row).sideMarkMask : 0;
}

int HexBase(int col, int row)
{
    KVORDocument* d = Doc();
    // The map stores the base number + 1: a stored 5 is base 4, and a stored 0 becomes -1.
    return d ? d->map().getHexBaseNo(col, row) - 1 : -1;
}

int BaseOwner(int base)
{
    KVORDocument* d = Doc();
    const BaseRecord* b = d ? d->bases().getBaseChecked(base) : nullptr;
    // An owner1 of 3 gives side 2; a missing base, or an owner outside 1-8, gives 8.
    return (b && b->owner1 >= 1 && b->owner1 <= 8) ? b->owner1 - 1 : 8;
}

bool BaseDestroyed(int base)
{
    KVORDocument* d = Doc();
    const BaseRecord* b = d ? d->bases().getBaseChecked(base) : nullptr;
    return b && b->IsDestroyed();
}

int BaseOccupiedSlots(int base)
{
    KVORDocument* d = Doc();
    const BaseRecord* b = d ? d->bases().getBaseChecked(base) : nullptr;
    if (!b)
        return 0;
    return d->countBaseOccupants(b->col, b->row);
}

int HexObjectValue(int col, int row)
{
    KVORDocument* d = Doc();
    if (!d || !d->map().isInsideMap(col, row))
        return 0;
    return d->tables().getLandInfo(d->getHexLandId(col, row)).landValue8;
}

const char* HexPlaceLabel(int col, int row, bool* decorated)
{
    KVORDocument* d = Doc();
    if (!d || !d->map().isInsideMap(col, row))
        return nullptr;
    // mapRecord1 is the label number + 1, so a stored 0 passes -1, which PlaceLabelName turns into
    // null.
    return PlaceLabelName(d->getHexOccupancy(col, row).mapRecord1 - 1, decorated);
}

const char* PlaceLabelName(int n, bool* decorated)
{
    KVORDocument* d = Doc();
    if (!d || n < 0 || n >= 100 || !d->map().isMapRecordUsed(n))
        return nullptr;
    const MapRecord& r = d->map().mapRecords()[size_t(n)];
    // The name fills bytes 0-33 and ends with a zero within them; a record
    // without a readable name (a point only) has no label.
    const char* name = reinterpret_cast<const char*>(&r.bytes[0]);
    bool terminated = false;
    // All 34 bytes are searched for a zero because callers read the name as a C string, which
    // would otherwise run on into the bytes behind it.
    for (int i = 0; i < 34; ++i)
        terminated = terminated || r.bytes[size_t(i)] == 0;
    // A first byte below 0x20 covers control characters and also the empty name, whose first byte
    // is the zero itself.
    if (!terminated || r.bytes[0] < 0x20)
        return nullptr;
    if (decorated)
        *decorated = r.bytes[36] != 0;
    return name;
}

bool GridShown()
{
    KVORDocument* d = Doc();
    return d && d->map().displaySettings().viewToggle != 0;
}

bool OwnerColoursShown()
{
    KVORDocument* d = Doc();
    // Only the value 1 turns the colours on, whereas GridShown accepts any non-zero value.
    return d && d->map().displaySettings().ownerColours == 1;
}

int OverlayMaskA()
{
    KVORDocument* d = Doc();
    return d ? d->map().displaySettings().overlayMaskA : 0;
}

int OverlayMaskB()
{
    KVORDocument* d = Doc();
    return d ? d->map().displaySettings().overlayMaskB : 0;
}

int HexPicture(int col, int row, int kind)
{
    KVORDocument* d = Doc();
    return d ? GetMapDataLoader().GetHexLandInfo(*d, col, row, kind) : -1;
}

MapImage* TerrainSheet()
{
    KVORDocument* d = Doc();
    return d ? GetMapDataLoader().GetTerrainImage(*d) : nullptr;
}

MapImage* RoadSheet()
{
    auto* p = GetMapDataLoader().pictures();
    return p ? &p->road : nullptr;
}

MapImage* BorderSheet()
{
    auto* p = GetMapDataLoader().pictures();
    return p ? &p->border : nullptr;
}

} // namespace tacdoc

const char* TacLabelDecoration()
{
    const TextDataMgr* texts = GetTextDataMgr();
    const char* text = texts ? texts->GetText(979689112u) : nullptr;
    // Both fallbacks end in an empty string, so callers can use the result without a null test.
    return text ? text : "";
}

}  // namespace ov::tactics
