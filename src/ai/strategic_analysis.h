// The computer player's view of the map by areas of 8 x 8 hexes, for the
// side whose phase it is: how well each area is scouted, who holds its
// bases, how much own, friendly and hostile strength stands in it, how far
// it lies from the side's capital and how much of it is land or water; the
// hexes the side may operate in; the connected land regions; and the side's
// ordered target bases. The document holds one (as its strategic analysis
// link); the turn thread runs it for the current side in phases 5 and 6.
#pragma once

#include "model/document_services.h"
#include "model/hex_record.h"
#include "rules/search/hex_range_proc.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::ai {

using ov::model::KVORDocument;

inline constexpr int kAreaSize = 8;
inline constexpr int kMaxAreas = 16; // per grid side: maps of at most 128 x 128 hexes

// Connected land regions (land set B) and what each holds.
class RegionMap
{
public:
    struct Record
    {
        std::array<uint8_t, 8>
            bytes{}; // own, friendly, unfriendly, free bases; own, unfriendly troops; terrain, own-base kinds
    };
    void labelRegions(KVORDocument& doc, int side);
    int getRegion(int col, int row) const;
    int regionCount() const { return count_; }
    const Record& getRegionRecord(int n) const;
    // Floods from (col, row) over land set B without crossing the excluded hex,
    // on a scratch map of its own (the region numbers stay as labelled).
    void floodExcluding(KVORDocument& doc, int col, int row, int exCol, int exRow);
    bool isFlooded(int col, int row) const;
    void releaseFlood()
    {
        flood_.clear();
        flood_.shrink_to_fit();
    }
    void releaseRecords()
    {
        records_.clear();
        records_.shrink_to_fit();
    }

private:
    int width_ = 0, height_ = 0, side_ = 0, count_ = 0;
    std::vector<uint16_t> numbers_;
    std::vector<Record> records_;
    std::vector<uint8_t> flood_;
};

// The side's order of target bases.
class KVORTargetOrder
{
public:
    void build(KVORDocument& doc, int side);
    // Bases of the order that pass the filter (0 all; 2 hex not held by a
    // hostile side; others: no owner and the hex owner none, the side or 9).
    void listTargetBases(KVORDocument& doc, std::vector<int>& list, int filter) const;
    bool isInOrder(int base) const
    {
        return base >= 0 && base < int(position_.size()) && position_[base] != 0;
    }
    const std::vector<int>& order() const { return order_; }

private:
    struct Entry
    {
        uint16_t base;
        uint32_t value;
    };
    void append(int base);
    bool pick(KVORDocument& doc, std::vector<Entry>& list);
    int side_ = 0;
    std::vector<uint16_t> position_;
    std::vector<int> order_;
    int picked35_ = 0, picked37_ = 0;
};

class KVORStrategicAnalysis : public ov::model::StrategicAnalysisLink
{
public:
    KVORStrategicAnalysis();
    void run(KVORDocument& doc, int side);
    void updateScoutLevels(KVORDocument& doc, int side);
    int getScoutLevel(int ac, int ar, int layer) const;
    int getBaseLevel(int ac, int ar) const;
    int getPower(int group, int ac, int ar, int layer) const;
    int getPowerAtHex(int group, int col, int row, int layer) const
    {
        return getPower(group, col / kAreaSize, row / kAreaSize, layer);
    }
    int getCategoryPower(int group, int ac, int ar, int category) const;
    int getDistanceLevel(int ac, int ar) const { return table(distance_, ac, ar); }
    int getLandALevel(int ac, int ar) const { return table(landA_, ac, ar); }
    int getLandBLevel(int ac, int ar) const { return table(landB_, ac, ar); }
    bool isInStrategicArea(int col, int row) const override
    {
        return ov::rules::TestPitchBit(area_.data(), col, row);
    }
    uint64_t strategicAreaStamp() const override { return areaStamp_; }
    bool isInExtendedArea(int col, int row) const
    {
        return ov::rules::TestPitchBit(extended_.data(), col, row);
    }
    bool ownsAnyHex() const { return flags_[0] != 0; }
    void updatePowerAfterMove(KVORDocument& doc, int side, int troop, int oldCol, int oldRow, int oldStrength,
                              int layer, int category);
    RegionMap& getRegionMap() { return regions_; }
    void buildTargetOrder(KVORDocument& doc, int side) { order_.build(doc, side); }
    KVORTargetOrder& getTargetOrder() { return order_; }
    void releaseRegionRecords() override { regions_.releaseRecords(); }
    int gridWidth() const { return gridW_; }
    int gridHeight() const { return gridH_; }
    // First and last hex of an area.
    void getAreaRect(int ac, int ar, int& c0, int& r0, int& c1, int& r1) const;

private:
    int table(const std::array<uint8_t, 256>& t, int ac, int ar) const;
    void addPower(int group, int layer, int category, int ac, int ar, int amount);
    int width_ = 0, height_ = 0, gridW_ = 0, gridH_ = 0;
    std::array<std::array<uint8_t, 256>, 6> scout_{};
    std::array<uint8_t, 256> baseLevel_{};
    std::array<std::array<std::array<uint8_t, 256>, 6>, 3> power_{}, categoryPower_{};
    std::array<uint8_t, 256> distance_{}, landA_{}, landB_{};
    std::vector<uint8_t> area_ = std::vector<uint8_t>(16384), extended_ = std::vector<uint8_t>(16384);
    // A fresh stamp each time area_ is written (strategicAreaStamp).
    uint64_t areaStamp_ = 0;
    void noteAreaChanged();
    std::array<uint8_t, 3> flags_{};
    RegionMap regions_;
    KVORTargetOrder order_;
};

// The document's analysis, created on first use.
KVORStrategicAnalysis& StrategicAnalysisOf(KVORDocument& doc);

// Area ring walk: areas on square rings around a centre area, in ring order.
class KVORAnalyzeMapRange
{
public:
    explicit KVORAnalyzeMapRange(const KVORStrategicAnalysis& a) : a_(a) {}
    virtual ~KVORAnalyzeMapRange() = default;
    int run(int cx, int cy, int firstRing, int lastRing);
    ov::rules::HexPositionList& list() { return list_; }

protected:
    virtual void procHex(int ac, int ar) = 0;
    virtual int endRange() { return list_.Count(); }
    const KVORStrategicAnalysis& a_;
    ov::rules::HexPositionList list_;
    int ring_ = 0;
};

// Writes each area's ring number into a table of one byte per area.
class KVORAnalyzeMapRangeDistance : public KVORAnalyzeMapRange
{
public:
    KVORAnalyzeMapRangeDistance(const KVORStrategicAnalysis& a, uint8_t* table, int gridWidth)
        : KVORAnalyzeMapRange(a), table_(table), gridW_(gridWidth)
    {
    }

protected:
    void procHex(int ac, int ar) override { table_[ar * gridW_ + ac] = uint8_t(ring_); }

private:
    uint8_t* table_;
    int gridW_;
};

} // namespace ov::ai
