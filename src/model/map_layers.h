// Per-side map layers of the document: which sides have scouted each hex (per
// altitude layer), which sides' troops can intercept in it, which cover it
// with countermeasures, and a scratch mark of placed area effects. The rules'
// ring walks write them; the rules, the computer player and the map view read
// them. Also the per-side cache of capital distance tables.
//
// Threads: the turn thread rebuilds the layers while the main thread's map
// view reads them. A rebuild holds the layer's lock for writing; readers on
// other threads take it for reading, waiting at most one second (then they
// read what is there, as the game always did). Reads on the rebuilding thread
// itself go straight through.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ov::model {

class KVORDocument;

// The lock of one layer: one writer (a rebuild or a publish) at a time.
// A read that meets no writer costs one compare-and-swap; a writer enters
// when no reader is inside (readers come first, as they always did).
class LayerLock
{
public:
    void lockWrite();
    void unlockWrite();
    // True when the read lock was taken (release it with unlockRead).
    bool lockRead() const
    {
        uint32_t s = state_.load(std::memory_order_relaxed);
        if (!(s & kWriter) && state_.compare_exchange_weak(s, s + 1, std::memory_order_acquire,
                                                           std::memory_order_relaxed))
            return true;
        return lockReadWaiting();
    }
    void unlockRead() const { state_.fetch_sub(1, std::memory_order_release); }

private:
    static constexpr uint32_t kWriter = 1u << 31;
    bool lockReadWaiting() const;
    bool tryLockRead() const;
    // The writer bit and the count of readers inside.
    mutable std::atomic<uint32_t> state_{0};
    std::mutex writers_;
    std::atomic<std::thread::id> owner_{};
};

class LayerReadGuard
{
public:
    explicit LayerReadGuard(const LayerLock& l) : lock_(l), held_(l.lockRead()) {}
    ~LayerReadGuard()
    {
        if (held_)
            lock_.unlockRead();
    }
    LayerReadGuard(const LayerReadGuard&) = delete;
    LayerReadGuard& operator=(const LayerReadGuard&) = delete;

private:
    const LayerLock& lock_;
    bool held_;
};

class LayerWriteGuard
{
public:
    explicit LayerWriteGuard(LayerLock& l) : lock_(l) { lock_.lockWrite(); }
    ~LayerWriteGuard() { lock_.unlockWrite(); }
    LayerWriteGuard(const LayerWriteGuard&) = delete;
    LayerWriteGuard& operator=(const LayerWriteGuard&) = delete;

private:
    LayerLock& lock_;
};

inline constexpr int kAltitudeLayers = 6;
inline constexpr int kInterceptCodes = 8;
inline constexpr int kBorderGroups = 3;

// Which sides have scouted a hex, per altitude layer (bit s = side s). With
// layered scouting off (rule option 32) only layer 0 is used.
class ScoutedLayer
{
public:
    ScoutedLayer(const KVORDocument& doc, int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    void setScouted(int side, int col, int row, int layer);
    // setScouted on every hex of the layer within radius steps of (col, row)
    // (the centre alone for a radius below 1), a row's run at a time.
    void setScoutedWithin(int side, int col, int row, int radius, int layer);
    void fillLayer(int layer);
    void clearLayer(int layer);
    void keepOnlySide(int side);
    void clearUnfriendlySides(int side);
    bool isScoutedOnLayer(int side, int col, int row, int layer) const;
    // isScoutedOnLayer for a caller that already holds the read lock.
    bool isScoutedOnLayerHeld(int side, int col, int row, int layer) const;
    // A sweep over many hexes under one read lock: `read` gets a function
    // (col, row) -> bool that answers as isScoutedOnLayer(side, col, row, layer).
    template <typename Read> void sweepScoutedOnLayer(int side, int layer, Read&& read) const
    {
        LayerReadGuard g(lock_);
        const int l = layerIndex(layer);
        const uint16_t* words =
            l >= 0 && l < kAltitudeLayers && (layerMask_.load() & (1u << l)) ? words_[size_t(l)].data() : nullptr;
        const uint32_t friends = friendMaskOf(side);
        read([&](int col, int row) {
            return words && inside(col, row) && (words[size_t(col) + size_t(row) * size_t(width_)] & friends) != 0;
        });
    }
    bool isHexScouted(int side, int col, int row) const;
    bool isScoutedOnAnyLayer(int side, int col, int row, int layerBits) const;
    // The side's own bit, without allies or option handling (what a save keeps).
    bool hasOwnBit(int side, int col, int row, int layer) const;
    // Writers (set, fill, clear, keep) take no lock: a rebuild holds it.
    // A rebuild: busy flag set and the layer locked for writing meanwhile.
    void beginRebuild();
    void endRebuild();
    bool isBusy() const { return busy_.load() != 0; }
    LayerLock& lock() { return lock_; }
    // Layers 0-5 that count for isScoutedOnLayer (0xFF after set-up).
    void setScoutLayerMask(uint8_t m) { layerMask_ = m; }
    uint8_t scoutLayerMask() const { return layerMask_; }

private:
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < width_ && row < height_; }
    int layerIndex(int layer) const;
    uint32_t friendMaskOf(int side) const;
    const KVORDocument& doc_;
    int width_, height_;
    std::array<std::vector<uint16_t>, kAltitudeLayers> words_;
    std::atomic<uint8_t> busy_{0};
    std::atomic<uint8_t> layerMask_{0xFF};
    LayerLock lock_;
};

// Which sides' troops can intercept in a hex, per interception code 0-7.
// Writers and clear take no lock: a rebuild holds it; publish takes it.
class InterceptLayer
{
public:
    InterceptLayer(const KVORDocument& doc, int width, int height);
    void setIntercept(int side, int col, int row, int code, int visible, uint32_t border, int group);
    void clear();
    bool isInterceptedByOther(int side, int col, int row, int code) const;
    uint8_t getCoverage(int col, int row, int code) const;
    uint8_t getShownCoverage(int col, int row) const;
    uint32_t getShownBorder(int col, int row, int group) const;
    uint32_t getBorder(int col, int row, int group) const;
    uint8_t getVisibleCoverage(int col, int row, int code) const;
    // Zeroes every code and border of one hex (outside the map: nothing).
    void clearHex(int col, int row);
    // Counts every write (set, clear): a keeper of what it wrote can tell
    // whether anyone else wrote since.
    uint64_t writeCount() const { return writes_; }
    // Copies the visible coverage and the borders to the shown copies.
    void publish();
    LayerLock& lock() { return lock_; }

private:
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < width_ && row < height_; }
    size_t at(int col, int row) const { return size_t(col) + size_t(row) * size_t(width_); }
    const KVORDocument& doc_;
    int width_, height_;
    std::array<std::vector<uint8_t>, kInterceptCodes> coverage_, visible_, shown_;
    std::array<std::vector<uint32_t>, kBorderGroups> border_, shownBorder_;
    uint64_t writes_ = 0;
    LayerLock lock_;
};

// Which sides' troops cover a hex with countermeasures.
class EcmLayer
{
public:
    EcmLayer(int width, int height);
    void setEcm(int side, int col, int row, int visible, uint32_t border, int group);
    void clear();
    bool isCoveredBy(int side, int col, int row) const;
    uint8_t getShownVisible(int col, int row) const;
    uint32_t getShownBorder(int col, int row, int group) const;
    uint32_t getBorder(int col, int row, int group) const;
    uint8_t getVisible(int col, int row) const;
    void clearHex(int col, int row);
    uint64_t writeCount() const { return writes_; }
    void publish();
    LayerLock& lock() { return lock_; }

private:
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < width_ && row < height_; }
    size_t at(int col, int row) const { return size_t(col) + size_t(row) * size_t(width_); }
    int width_, height_;
    std::vector<uint8_t> coverage_, visible_, shown_;
    std::array<std::vector<uint32_t>, kBorderGroups> border_, shownBorder_;
    uint64_t writes_ = 0;
    LayerLock lock_;
};

// A scratch mark per hex (bit per side) of a placed area effect.
class MegaPlacedLayer
{
public:
    MegaPlacedLayer(int width, int height);
    // Hexes outside the map are ignored.
    void setPlaced(int side, int col, int row);
    bool isPlaced(int side, int col, int row) const;
    void clearAll();

private:
    int width_, height_;
    std::vector<uint8_t> marks_;
};

// Per side and movement kind, the movement cost from the side's capital to
// every hex (-1 unreached); built on first use, at most 32 tables at a time.
struct CapitalDistanceCache
{
    static constexpr int kKinds = 26;
    static constexpr int kMaxTables = 32;
    std::array<uint8_t, 8> current{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::array<std::vector<int64_t>, kKinds>, 8> tables;
    int built = 0;
    // Asks that found no table because the cap was reached.
    int misses = 0;
};

// What one troop wrote into the interception and countermeasure layers at
// the last refresh: every input of its ring walks. Equal records write equal
// marks, so a refresh re-walks only the troops whose record changed and the
// troops whose zones reach the hexes those touch.
struct TroopZoneRecord
{
    struct Zone
    {
        int32_t radius = 0;
        int8_t code = 0;
        uint8_t inner = 0;
        bool operator==(const Zone&) const = default;
    };
    int16_t col = 0, row = 0;
    uint8_t visible = 0, group = 0;
    uint8_t zoneCount = 0, hasEcm = 0;
    int32_t ecmRadius = 0;
    std::array<Zone, 8> zones{};
    bool empty() const { return zoneCount == 0 && !hasEcm; }
    // Equal walks: the zones past the count are not walked (and stay zero).
    bool operator==(const TroopZoneRecord& o) const
    {
        if (col != o.col || row != o.row || visible != o.visible || group != o.group ||
            zoneCount != o.zoneCount || hasEcm != o.hasEcm || ecmRadius != o.ecmRadius)
            return false;
        for (size_t z = 0; z < zoneCount && z < zones.size(); ++z)
            if (!(zones[z] == o.zones[z]))
                return false;
        return true;
    }
};

// The records of the last refresh, per side and troop slot, and the write
// counts of the two layers right after it (any other write makes the next
// refresh a full one).
struct TroopZoneMemo
{
    bool valid = false;
    uint32_t fullRebuilds = 0;
    uint64_t interceptWrites = 0, ecmWrites = 0;
    std::array<std::vector<TroopZoneRecord>, 8> troops;
    std::vector<uint8_t> scratch; // a byte per hex, zero between refreshes
};

// The layers of one map, made when a map is set up or a game is loaded.
struct MapLayers
{
    MapLayers(const KVORDocument& doc, int width, int height)
        : scouted(doc, width, height), intercept(doc, width, height), ecm(width, height),
          placed(width, height)
    {
    }
    ScoutedLayer scouted;
    InterceptLayer intercept;
    EcmLayer ecm;
    MegaPlacedLayer placed;
    CapitalDistanceCache capitals;
    TroopZoneMemo troopZones;
};

} // namespace ov::model
