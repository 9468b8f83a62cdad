/*
 * Empties the previous game, then turns a freshly read hex grid into the bases, pictures, marks
 * and troop positions it implies. SetupScenario runs the steps after a load, and they hand results
 * on through the document. BuildBaseList goes first because it rewrites hex lands and numbers the
 * bases: the shore pictures depend on the lands, the troop placement on the numbers. Base,
 * map-record and side numbers entered on hexes count from 1, so that 0 can mean none, while the
 * tables are indexed from 0. CountTroopKinds and FindSpecialSides fill the phase record and are
 * not among SetupScenario's steps.
 */
#include "model/scenario_setup.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/map_layers.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include "engine/core/byte_io.h"
#include "model/game_events.h"
#include "model/map_file.h"
#include "model/scenario_state.h"

#include <algorithm>
#include <cstring>

namespace ov::model {

namespace {
constexpr int kMakeshiftBridgeLand = 53;
constexpr int kBridgeFacilityLand = 49;
constexpr int kFacilityKind = 12;
constexpr int kCapitalKind = 12;
constexpr int kRoadNeighbourKind = 28;
constexpr int kUnitTypeSpecial = 34;
// Shore picture offsets by orientation 0-5.
constexpr int kShoreOffset[6] = {1, 1, 0, 2, 2, 3};

// How a port faces the water around it: runs of water directions decide.
int PortOrientation(const int kindA[6])
{
    // run[d] becomes the number of water directions in a row from d onwards, wrapping from 5 to 0
    // and stopping at six. Water at 5, 0 and 1 alone gives run[5] = 3, run[0] = 2, run[1] = 1 and
    // 0 elsewhere.
    int run[6] = {};
    for (int d = 0; d < 6; ++d) {
        if (!IsWaterLandKind(kindA[d]))
            continue;
        run[d] = 1;
        for (int k = 1; k < 6 && IsWaterLandKind(kindA[(d + k) % 6]); ++k)
            ++run[d];
    }
    int best = 0, first = -1;
    for (int d = 0; d < 6; ++d)
        if (run[d] > best)
            best = run[d], first = d;
    // The middle of the longest run is the facing, and the lowest starting direction wins a tie.
    // Water at 1, 2 and 3 gives best 3, first 1 and h = 3 / 2 + 1 = 2. With no water at all h is
    // 0, and the code below then returns 1.
    int h = first < 0 ? 0 : (best / 2 + first) % 6;
    // Five particular runs are settled before h is used. With water at 5, 0 and 1 alone, h is 0
    // and the comparison further down would pick 5, since run[1] = 1 is less than run[5] = 3; this
    // test returns 1 instead.
    if (run[4] == 0 && run[5] == 3)
        return 1;
    if (run[2] == 0 && run[3] == 4)
        return 4;
    if (run[5] == 0 && run[0] == 4)
        return 1;
    if (run[0] == 0 && run[1] == 2)
        return 1;
    if (run[3] == 0 && run[4] == 2)
        return 4;
    // Facings 0 and 3 are never returned. Each is moved to a direction beside it, so the result is
    // 1, 2, 4 or 5.
    if (h == 0) {
        if (run[0] == 1 && run[5] == 0)
            return 5;
        // Reached when direction 3 is the only one without water: run[0] is 3, run[1] is 2 and
        // run[5] is 4, so the comparison below would give 5.
        if (run[0] == 3 && run[3] == 0)
            return 1;
        return run[1] >= run[5] ? 1 : 5;
    }
    if (h == 3) {
        if (run[3] == 1 && run[2] == 0)
            return 4;
        return run[2] >= run[4] ? 2 : 4;
    }
    return h;
}
} // namespace

void AllocateHexArrays(KVORDocument& doc)
{
    int w = doc.map().mapHeader().GetWidth(), h = doc.map().mapHeader().GetHeight();
    // One side over the limit makes the whole map 0 by 0; nothing is clipped to fit.
    if (w > kMapMaxSide || h > kMapMaxSide)
        w = h = 0;
    doc.map().createMap(w, h);
}

void ResetScenario(KVORDocument& doc)
{
    AllocateHexArrays(doc);
    for (int s = 0; s < 8; ++s) {
        // A side in play keeps its unitCapacity, though its troop arrays are emptied like the
        // others.
        if (!doc.sides().isSideInPlay(s))
            doc.sides().getSide(s).unitCapacity = 0;
        // Troop arrays are sized to their capacity; the next load makes them anew.
        doc.sides().setTroopArray(s, 0);
        doc.sides().setTroopArray(100 + s, 0);
    }
    doc.map().clearMapRecords();
    doc.mapBlockTable().baseEntries->clear();
    PhaseRecord& p = doc.turn().phase();
    p.SetTurn(0);
    p.SetPhase(turnphase::MISSILES);
    p.SetCurrentSide(0);
    p.bytes[8] = 8;
    // FindSpecialSides only adds bits to bytes 34 and 35, so without this the sides marked in the
    // previous game would stay marked.
    p.bytes[9] = p.bytes[34] = p.bytes[35] = 0;
    std::memset(&p.bytes[24], 0, 8);
    // The three clears cover bytes 36 to 2203 and 2212 to 2339; the eight bytes from 2204 to 2211
    // keep their values. The first range includes the per-side counts that CountTroopKinds writes.
    std::memset(&p.bytes[36], 0, 124 - 36);
    std::memset(&p.bytes[124], 0, 2204 - 124);
    std::memset(&p.bytes[2212], 0, 2340 - 2212);
}

void PrepareTroopArrays(KVORDocument& doc, int side, int capacity)
{
    if (capacity <= 0 || side < 0 || side > 7)
        return;
    // A main array that already has this many troops is left as it is, contents included. The
    // second array, numbered 100 + side, is set on each call.
    if (doc.sides().getTroopCount(side) != capacity)
        doc.sides().setTroopArray(side, capacity);
    doc.sides().setTroopArray(100 + side, capacity);
}

// Walks the grid row by row, reads a facility hex's base1 as its owner (side + 1, 0 for nobody)
// and then overwrites it with the number of the base made there. The grid must be freshly loaded:
// a second run would take base numbers for owners.
void BuildBaseList(KVORDocument& doc)
{
    doc.bases().setBaseCount(0);
    doc.map().pillboxes().clear();
    doc.map().bridges().clear();
    int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    int bases = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            HexRecord& hex = doc.map().getHex(col, row);
            HexOccupancy& occ = doc.getHexOccupancy(col, row);
            const LandRecord& land = doc.tables().getLandInfo(hex.land);
            if (land.kind < kFacilityKind) {
                occ.base1 = 0;
                if (land.kind == LAND_KIND_PILLBOX)
                    doc.map().addPillbox(PillboxRecord{col, row, land.landValue1, land.landValue1});
            } else if (bases < kBaseCapacity) {
                // Facilities beyond the 512th base stay plain terrain.
                BaseRecord b;
                b.land = hex.land;
                b.owner1 = uint8_t(occ.base1);
                // A side takes part when it is played by a person or by the computer:
                // only a base of an absent side loses its owner.
                int owner = int(occ.base1) - 1;
                // A base1 of 0 gives owner -1 and stays unowned. A base1 of 9 gives 8, which is no
                // side; the range test comes first so that getSide is not asked for it.
                if (owner >= 0 && (owner > 7 || !doc.sides().getSide(owner).IsInPlay())) {
                    b.owner1 = 0;
                    int city = doc.tables().getSpecialLands().largeCityLand;
                    // An absent side's capital becomes a large city if the tables name one. land
                    // still refers to the capital's record, so the values copied from it further
                    // down are the capital's.
                    if (land.kind == kCapitalKind && city >= 0) {
                        hex.land = uint8_t(city);
                        b.land = uint8_t(city);
                        hex.linkTile = uint16_t(doc.tables().getLandInfo(city).landValue8);
                    }
                }
                b.col = col;
                b.row = row;
                b.count = b.landValue1 = land.landValue1;
                // A destroyed base starts with a count of 0 but keeps the full landValue1 beside
                // it.
                if (hex.mapFlags & 2) {
                    b.count = 0;
                    b.destroyed = 1;
                }
                b.landValue3 = land.landValue3;
                if (occ.basePicture > 0) {
                    b.pictureNumber = occ.basePicture;
                    b.pictureByte = occ.baseByteB;
                }
                b.baseByteA = occ.baseByteA;
                b.linkKind1 = b.land == kBridgeFacilityLand ? occ.baseByteA : 0;
                // Taken after the check for absent sides, so an owner cleared there is not
                // recorded here either.
                b.setupOwner1 = b.owner1;
                b.layerMask = occ.baseLayer;
                // The record goes to index bases and the hex gets that index plus 1: the first
                // base sits at index 0 and its hex holds 1.
                doc.bases().getBase(bases) = b;
                ++bases;
                doc.bases().setBaseCount(bases);
                occ.base1 = uint16_t(bases);
            } else {
                occ.base1 = 0;
            }
            // The bridge record has to take the hex's land, link tile and extra state before the
            // lines below overwrite them. The marker holds the bridge's link tile plus 1, so 3
            // gives tile 2 and 0 means no bridge.
            if (hex.bridgeMarker != 0) {
                uint8_t v = doc.tables().getLandInfo(kMakeshiftBridgeLand).landValue1;
                doc.map().addBridge(MakeshiftBridgeRecord{col, row, v, v, hex.land, uint8_t(hex.linkTile),
                                                          uint8_t(hex.extraState)});
                hex.land = kMakeshiftBridgeLand;
                hex.extraState = 0;
                hex.linkTile = uint16_t(hex.bridgeMarker - 1);
                hex.bridgeMarker = 0;
            }
        }
    // One fresh event entry per base, so both lists have the same length.
    doc.mapBlockTable().baseEntries->assign(size_t(bases), BaseEventEntry());
    doc.map().noteTerrainChanged();
}

void ComputeShorePictures(KVORDocument& doc)
{
    int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            HexRecord& hex = doc.map().getHex(col, row);
            const LandRecord& T = doc.tables().getLandInfo(doc.getHexLandId(col, row));
            int t = T.kind;
            // Makeshift bridges are passed over, which preserves the link tile BuildBaseList took
            // from the marker.
            if (t < 11 && t != LAND_KIND_MAKESHIFT_BRIDGE) {
                const LandRecord& own = doc.tables().getLandInfo(hex.land);
                bool river = own.kind >= LAND_KIND_RIVER && own.kind <= LAND_KIND_FROZEN_RIVER;
                hex.linkTile = uint16_t(river ? 1 : own.landValue7);
            }
            int kindA[6], kindB[6];
            for (int d = 0; d < 6; ++d) {
                HexPos p = doc.map().neighbour(col, row, d);
                if (p.col < 0) {
                    kindA[d] = kindB[d] = -1;
                    continue;
                }
                kindA[d] = doc.tables().getLandInfo(doc.getHexLandId(p.col, p.row)).kind;
                // Taken before a road can replace kindA with 28, so the water test below sees the
                // land itself while the port facing and the crossing test see the road. Kinds
                // above 11 are stored as 11.
                kindB[d] = std::min(kindA[d], 11);
                if (kindA[d] != LAND_KIND_BRIDGE && doc.map().hasRoad(p.col, p.row))
                    kindA[d] = kRoadNeighbourKind;
            }
            // Orientation 2 adds 0 to landValue8 and orientation 5 adds 3.
            if (t == LAND_KIND_PORT)
                hex.linkTile = uint16_t(T.landValue8 + kShoreOffset[PortOrientation(kindA)]);
            if (IsWaterLandKind(t)) {
                HexOccupancy& occ = doc.getHexOccupancy(col, row);
                for (int d = 0; d < 6; ++d) {
                    int b = kindB[d], a = kindA[d];
                    // A kind of -1 is a neighbour off the map; it counts as water, so no edge is
                    // set along the rim.
                    bool waterSide = b == -1 || (b >= 1 && b <= 3) || IsWaterLandKind(b);
                    bool crossing =
                        a == LAND_KIND_MAKESHIFT_BRIDGE || a == LAND_KIND_PORT || a == LAND_KIND_BRIDGE;
                    if (!waterSide && !crossing)
                        occ.seaEdgeMask |= uint8_t(1u << d);
                }
            }
        }
}

void MarkPointHexes(KVORDocument& doc)
{
    MapRecord* records = doc.map().mapRecords();
    for (int i = 0; i < kMapRecordCapacity; ++i)
        if (doc.map().isMapRecordUsed(i)) {
            int col = records[i].bytes[34], row = records[i].bytes[35];
            // Records placed off the map are skipped. When two share a hex, the one with the
            // higher index stays.
            if (doc.map().isInsideMap(col, row))
                doc.getHexOccupancy(col, row).mapRecord1 = uint16_t(i + 1);
        }
}

void PlaceTroopsOnMap(KVORDocument& doc, bool keepOccupants)
{
    for (int s = 0; s < 8; ++s) {
        // Every side that takes part, played by a person or by the computer.
        if (!doc.sides().getSide(s).IsInPlay())
            continue;
        int count = doc.sides().getTroopCount(s);
        for (int j = 0; j < count; ++j) {
            TroopRecord& t = doc.sides().getTroop(s, j);
            if (!t.IsValid())
                continue;
            int layer = doc.tables().getWeaponInfo(t.weaponNo).GetLayer();
            if (t.IsStandingOnMap()) {
                // Reserve troops are entered separately from the others. Both calls take the side
                // as s + 1, whereas AddOccupant below takes s.
                if (t.flags & TROOP_RESERVE)
                    doc.setHexTroopAlt(t.col, t.row, layer, s + 1, j);
                else
                    doc.setHexTroop(t.col, t.row, layer, s + 1, j);
            } else if (t.IsInBase() && !keepOccupants) {
                // Needs the base list to be built already. The number counts from 1, hence base -
                // 1, and a troop whose hex has no base joins none.
                int base = doc.map().getHexBaseNo(t.col, t.row);
                if (BaseRecord* b = base > 0 ? doc.bases().getBaseChecked(base - 1) : nullptr)
                    b->AddOccupant(doc.tables().getLandInfo(b->land), s, j);
            }
            // Applies to valid troops wherever they are, not just those placed above.
            // CountTroopKinds adds up these counts, so it depends on them being current.
            if (!keepOccupants)
                t.memberSlots = uint8_t(t.CountMembers());
        }
    }
}

// Covers all eight sides, in play or not. One troop can count both as marked and towards the
// members.
void CountTroopKinds(KVORDocument& doc)
{
    PhaseRecord& p = doc.turn().phase();
    for (int s = 0; s < 8; ++s) {
        int marked = 0, members = 0;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            const TroopRecord& t = doc.sides().getTroop(s, i);
            if (!t.IsValid())
                continue;
            if (t.HasFlagByteBits0Or2())
                ++marked;
            if (t.HasFlagByteBit1())
                members += t.memberSlots; // the member count kept at byte 148
        }
        // Each side has two bytes per row, so side 3's marked count is at 36 + 6 = 42. Totals are
        // cut to their low 16 bits.
        StoreU16(&p.bytes[36 + 2 * size_t(s)], uint16_t(marked));
        StoreU16(&p.bytes[54 + 2 * size_t(s)], uint16_t(members));
        StoreU16(&p.bytes[72 + 2 * size_t(s)], 0);
        StoreU16(&p.bytes[90 + 2 * size_t(s)], 0);
    }
}

void FindSpecialSides(KVORDocument& doc)
{
    PhaseRecord& p = doc.turn().phase();
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            const TroopRecord& t = doc.sides().getTroop(s, i);
            if (t.IsValid() && doc.tables().getWeaponInfo(t.weaponNo).unitType == kUnitTypeSpecial) {
                p.bytes[35] |= uint8_t(1u << s);
                break;
            }
        }
    for (int n = 0; n < doc.bases().getBaseCount(); ++n) {
        const BaseRecord& b = doc.bases().getBase(n);
        // owner1 holds side + 1: a value of 3 sets bit 2, which is 4, and 0 becomes -1 and is
        // skipped. The kind tested below comes from the hex, not from the base's own land.
        int owner = b.owner1 - 1;
        if (owner >= 0 && owner < 8 && doc.map().isInsideMap(b.col, b.row) &&
            doc.tables().getLandInfo(doc.getHexLandId(b.col, b.row)).kind == kCapitalKind)
            p.bytes[34] |= uint8_t(1u << owner);
    }
}

bool SetupScenario(KVORDocument& doc)
{
    BuildBaseList(doc);
    ComputeShorePictures(doc);
    MarkPointHexes(doc);
    // The base records have just been made anew, so occupants must be entered and members
    // recounted.
    PlaceTroopsOnMap(doc, false);
    doc.restoreMemberStrengths();
    doc.map().rebuildHexBorderMasks();
    doc.checkTroopWeapons();
    // Allies are kept whether a person or the computer plays them.
    for (int s = 0; s < 8; ++s) {
        if (!doc.sides().getSide(s).IsInPlay())
            continue;
        // Drops friends who are absent: a mask of 6 (sides 1 and 2) becomes 4 when side 1 is not
        // in play. Sides not in play keep their mask unchanged.
        int mask = 0;
        for (int n = 0; n < 8; ++n)
            if ((doc.sides().getFriendMask(s) & (1 << n)) && doc.sides().getSide(n).IsInPlay())
                mask |= 1 << n;
        doc.sides().getSide(s).friendMask = uint8_t(mask);
    }
    doc.createMapLayers();
    return true;
}

} // namespace ov::model
