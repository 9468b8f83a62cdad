// HexMap: the scenario map: header, hex cells, occupancy and marks, dirty hexes, the
// map records, pillboxes and makeshift bridges, and the neighbour and edge
// queries that need nothing but the map.
#pragma once

#include "model/hex_record.h"
#include "model/weapon_info.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::model {

// Map screen settings that the document keeps (initial values set by initialize).
struct DisplaySettings
{
    uint8_t displayValue = 1, viewToggle = 0, displayByteA = 255, displayByteB = 255;
    uint8_t overlayMaskA = 7, overlayMaskB = 7, ownerColours = 1, displayByteC = 1;
    uint8_t commandByte = 0, catalogSetting = 1;
};

class HexMap
{
public:
    HexMap() : mapRecords_(new MapRecord[100]) {}
    HexMap(const HexMap&) = delete;
    HexMap& operator=(const HexMap&) = delete;

    // Allocates width x height zeroed hexes (the map loader and tests call it).
    void createMap(int width, int height);
    int mapWidth() const { return mapWidth_; }
    int mapHeight() const { return mapHeight_; }
    bool isInsideMap(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < mapWidth_ && row < mapHeight_;
    }
    MapHeader& mapHeader() { return mapHeader_; }
    const MapHeader& mapHeader() const { return mapHeader_; }
    // A hex outside the map reads as a zeroed scratch hex.
    HexRecord& getHex(int col, int row)
    {
        return isInsideMap(col, row) ? hexes_[size_t(col) + size_t(row) * size_t(mapWidth_)] : outsideHex();
    }
    const HexRecord& getHex(int col, int row) const { return const_cast<HexMap*>(this)->getHex(col, row); }
    uint16_t& getHexMark(int col, int row);
    // Appends the hexes of the rectangle (clipped to the map) whose occupancy
    // names a troop in any of its six slots, row by row, column fastest. A
    // slot whose troop is gone still counts: the occupancy readers purge it.
    void listHexesNamingTroops(int col0, int row0, int col1, int row1, std::vector<HexPos>& out) const;
    bool hasHexExtraState(int col, int row) const { return getHex(col, row).GetExtraKind() != 0; }
    int getHexExtraState(int col, int row) const { return getHex(col, row).GetExtraState(); }
    // Inline: the searches ask it of every neighbour of the hexes they pass.
    int getHexBaseNo(int col, int row) const
    {
        return isInsideMap(col, row) ? occupancy_[size_t(col) + size_t(row) * size_t(mapWidth_)].base1 : 0;
    }
    int getHexWord50(int col, int row) const;
    bool hasRoad(int col, int row) const { return getHex(col, row).road > 0; }
    bool isSideHexOwner(int side, int col, int row) const { return getHex(col, row).owner1 == side + 1; }
    // Pillbox and makeshift bridge record n; null outside the list.
    const PillboxRecord* getPillbox(int n) const;
    const PillboxRecord* getPillbox2(int n) const { return getPillbox(n); }
    const MakeshiftBridgeRecord* getBridge(int n) const;
    const MakeshiftBridgeRecord* getBridge2(int n) const { return getBridge(n); }
    // Clears the bits in every hex's mark word; changed hexes become dirty.
    void clearHexMarks(uint16_t bits);
    // Hexes changed since the map was last drawn.
    bool isHexDirty(int col, int row) const;
    void markHexDirty(int col, int row);
    void clearDirtyHexes();
    int findPillboxAt(int col, int row) const;
    int findBridgeAt(int col, int row) const;
    void removePillboxAt(int col, int row);
    void removeBridgeAt(int col, int row);
    void addBridge(const MakeshiftBridgeRecord& r) { bridges_.push_back(r); }
    void addPillbox(const PillboxRecord& r) { pillboxes_.push_back(r); }
    // Makeshift bridges and pillboxes on the map (emptied with the lists object).
    std::vector<MakeshiftBridgeRecord>& bridges() { return bridges_; }
    std::vector<PillboxRecord>& pillboxes() { return pillboxes_; }
    int getHexLinkMask(int col, int row) const;
    bool canCrossHexEdge(int col, int row, int direction) const;
    // Bit d: the hex's own side of the edge in direction d closes it (an edge
    // of kind 3 on a blocked border); 0 outside the map. An edge can be
    // crossed when neither of its two hexes closes it (the map searches read
    // this inline for every hex they reach).
    int closedEdges(int col, int row) const
    {
        if (!isInsideMap(col, row))
            return 0;
        const size_t i = size_t(col) + size_t(row) * size_t(mapWidth_);
        return closedEdgesOf(hexes_[i], occupancy_[i]);
    }
    // closedEdges of every hex, row by row (column fastest), into out
    // (width x height bytes).
    void closedEdgesOfMap(std::vector<uint8_t>& out) const;
    void computeHexBorderMask(int col, int row);
    void rebuildHexBorderMasks();
    HexPos neighbour(int col, int row, int direction) const
    {
        return HexNeighbour(col, row, direction, mapWidth_, mapHeight_);
    }
    // A stamp of the hexes' terrain as the map searches read it: land,
    // extra state, road, mine marks (kind, count, the sides that know them),
    // hazard bits (mapFlags, bridgeMarker), edge kinds and the edge-block
    // masks (so closedEdges). Whoever writes one
    // of those calls noteTerrainChanged, which takes a fresh stamp; stamps
    // are unique in the process (a new map starts with its own), so two equal
    // stamps are the same map with the same terrain.
    uint64_t terrainStamp() const { return terrainStamp_; }
    void noteTerrainChanged() { terrainStamp_ = nextTerrainStamp(); }
    DisplaySettings& displaySettings() { return display_; }
    // The map screen's two point lists; emptied and freed at the end of initialize.
    std::vector<HexPos>& pointList(int n) { return pointLists_[n & 1]; }
    void releasePointLists();
    // One value per side from the map's character table entry; 65,535 after initialize.
    std::array<uint16_t, 8>& characterTableValues() { return charTableValues_; }
    void setMapChangedFlag(uint8_t v) { mapChanged_ = v; }
    uint8_t mapChangedFlag() const { return mapChanged_; }
    MapRecord* mapRecords() { return mapRecords_.get(); }
    int countMapRecords() const;
    int addMapRecord(const MapRecord& r);
    void clearMapRecords();
    bool isMapRecordUsed(int n) const { return n >= 0 && n < 100 && mapRecords_[n].bytes[0] != 0; }

private:
    // The closed-edge rule for one hex: a blocked border on an edge of kind 3.
    static int closedEdgesOf(const HexRecord& hex, const HexOccupancy& occupancy)
    {
        const int blocked = occupancy.edgeBlockMask;
        int closed = 0;
        for (int d = 0; blocked && d < 6; ++d)
            if (((blocked >> d) & 1) && hex.GetEdgeKind(d) == 3)
                closed |= 1 << d;
        return closed;
    }
    friend class KVORDocument;

    MapHeader mapHeader_;
    static HexRecord& outsideHex();
    static uint64_t nextTerrainStamp();
    uint64_t terrainStamp_ = nextTerrainStamp();
    int mapWidth_ = 0, mapHeight_ = 0;
    std::vector<HexRecord> hexes_;
    std::vector<HexOccupancy> occupancy_;
    std::vector<uint16_t> hexMarks_;
    std::vector<MakeshiftBridgeRecord> bridges_;
    std::vector<PillboxRecord> pillboxes_;
    std::unique_ptr<MapRecord[]> mapRecords_;
    DisplaySettings display_;
    std::array<uint16_t, 8> charTableValues_{};
    std::vector<uint8_t> dirtyHexes_;
    std::array<std::vector<HexPos>, 2> pointLists_;
    uint8_t mapChanged_ = 0;
};

} // namespace ov::model
