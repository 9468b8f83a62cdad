// The per-side map layers and their locks.
#include "model/map_layers.h"

#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include <algorithm>
#include <chrono>

namespace ov::model {

// Takes writers_ first, so that writers queue there and one at a time contends with the readers.
// state_ holds the number of readers inside, or kWriter while a writer is in, and the exchange
// succeeds from 0 alone. A failed exchange puts the value it found into idle, which is why idle
// goes back to 0 before each retry.
void LayerLock::lockWrite()
{
    writers_.lock();
    // Readers come first, as they always did: the writer enters when none is inside.
    for (uint32_t idle = 0; !state_.compare_exchange_weak(idle, kWriter, std::memory_order_acquire,
                                                          std::memory_order_relaxed);
         idle = 0)
        std::this_thread::yield();
    owner_.store(std::this_thread::get_id());
}

void LayerLock::unlockWrite()
{
    // The owner is cleared while the lock is still held, so this cannot erase the next writer's
    // id. No reader can count itself in while kWriter is set, so storing 0 loses no count.
    owner_.store(std::thread::id());
    state_.store(0, std::memory_order_release);
    writers_.unlock();
}

bool LayerLock::tryLockRead() const
{
    // A failed exchange reloads s, so the loop tests the writer flag afresh and gives up as soon
    // as a writer is inside.
    uint32_t s = state_.load(std::memory_order_relaxed);
    while (!(s & kWriter))
        if (state_.compare_exchange_weak(s, s + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    return false;
}

// True means this thread was counted in as a reader. False means it was not: either it is the
// writer itself, which would otherwise wait for its own release, or a writer was still inside
// after about a second of tries.
bool LayerLock::lockReadWaiting() const
{
    if (owner_.load() == std::this_thread::get_id())
        return false; // the rebuilding thread reads its own work
    // As the game always waited for a rebuild: 1 ms at a time, at most 1,000 times.
    for (int i = 0; i < 1000; ++i) {
        if (tryLockRead())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return tryLockRead();
}

// --- ScoutedLayer ---

ScoutedLayer::ScoutedLayer(const KVORDocument& doc, int width, int height)
    : doc_(doc), width_(width), height_(height)
{
    for (auto& w : words_)
        w.assign(size_t(width) * size_t(height), 0);
}

// With layered scouting off, the altitude layers share layer 0, so reads and writes for different
// layers meet in the same words. Numbers from kAltitudeLayers up pass through unchanged, so that
// the callers' range checks still refuse them.
int ScoutedLayer::layerIndex(int layer) const
{
    if (doc_.turn().getRuleOption(kOption32LayeredScouting) == 0 && layer < kAltitudeLayers)
        return 0;
    return layer;
}

void ScoutedLayer::setScouted(int side, int col, int row, int layer)
{
    if (!inside(col, row) || side < 0 || side > 7)
        return;
    int l = layerIndex(layer);
    if (l < 0 || l >= kAltitudeLayers)
        return;
    uint16_t& w = words_[l][size_t(col) + size_t(row) * size_t(width_)];
    // Marks add up: side 3 sets 0x0008 and leaves the other sides' bits on the hex alone.
    w = uint16_t(w | (1u << side));
}

// Marks the same layer and bit as setScouted, but resolves the layer once and writes each row as
// one run of columns. With a radius of 1 or more, a centre outside the map is not refused: the
// part of the area that lies on the map is still marked.
void ScoutedLayer::setScoutedWithin(int side, int col, int row, int radius, int layer)
{
    if (radius < 1) {
        setScouted(side, col, row, layer);
        return;
    }
    if (side < 0 || side > 7)
        return;
    const int l = layerIndex(layer);
    if (l < 0 || l >= kAltitudeLayers)
        return;
    uint16_t* const words = words_[size_t(l)].data();
    const uint16_t bit = uint16_t(1u << side);
    // Axial coordinates, odd rows half a hex to the right: q = col - floor(row / 2).
    // A hex dr rows from the centre lies within the radius when its q is
    // within [max(-R, -R - dr), min(R, R - dr)] of the centre's.
    const int64_t R = radius, q0 = int64_t(col) - (int64_t(row) >> 1);
    // Rows here and columns below are clipped to the map before the writes, so the inner loop
    // needs no inside test.
    const int64_t firstRow = std::max<int64_t>(0, int64_t(row) - R);
    const int64_t lastRow = std::min<int64_t>(height_ - 1, int64_t(row) + R);
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        // Centre column 5, row 4 with radius 2 gives q0 = 3. In row 5, dr is 1 and shift is 5, so
        // columns 5 - 2 = 3 to 5 + 1 = 6 are marked; in row 6, shift is 6 and the run is 4 to 6.
        const int64_t dr = r - row, shift = q0 + (r >> 1);
        const int64_t from = std::max<int64_t>(0, shift + std::max(-R, -R - dr));
        const int64_t to = std::min<int64_t>(width_ - 1, shift + std::min(R, R - dr));
        uint16_t* const line = words + size_t(r) * size_t(width_);
        for (int64_t c = from; c <= to; ++c)
            line[c] = uint16_t(line[c] | bit);
    }
}

void ScoutedLayer::fillLayer(int layer)
{
    // The layer is taken as numbered, without layerIndex. Setting all 16 bits covers the eight
    // sides at once.
    if (layer >= 0 && layer < kAltitudeLayers)
        std::fill(words_[layer].begin(), words_[layer].end(), uint16_t(0xFFFF));
}

void ScoutedLayer::clearLayer(int layer)
{
    if (layer >= 0 && layer < kAltitudeLayers)
        std::fill(words_[layer].begin(), words_[layer].end(), uint16_t(0));
}

void ScoutedLayer::keepOnlySide(int side)
{
    // The side is taken modulo 8, so 9 keeps the marks of side 1.
    uint16_t keep = uint16_t(1u << (side & 7));
    for (auto& layer : words_)
        for (auto& w : layer)
            w &= keep;
}

void ScoutedLayer::clearUnfriendlySides(int side)
{
    // The mask is built once, before the sweep over all hexes: if sides 0 and 3 are friendly, keep
    // is 0x0009 and the other bits are dropped.
    uint16_t keep = 0;
    for (int s = 0; s < 8; ++s)
        if (doc_.sides().isFriendlySide(side, s))
            keep = uint16_t(keep | (1u << s));
    for (auto& layer : words_)
        for (auto& w : layer)
            w &= keep;
}

bool ScoutedLayer::isScoutedOnLayer(int side, int col, int row, int layer) const
{
    LayerReadGuard g(lock_);
    return isScoutedOnLayerHeld(side, col, row, layer);
}

// Takes no lock, for callers that already hold it; isScoutedOnLayer is the form that takes the
// guard.
bool ScoutedLayer::isScoutedOnLayerHeld(int side, int col, int row, int layer) const
{
    if (!inside(col, row))
        return false;
    int l = layerIndex(layer);
    // A layer whose bit is off in layerMask_ answers false whatever its words hold. The bit tested
    // is that of the layer after layerIndex.
    if (l < 0 || l >= kAltitudeLayers || !(layerMask_.load() & (1u << l)))
        return false;
    // One friend's mark is enough: word 0x0008 with friend mask 0x000A gives true.
    return (words_[l][size_t(col) + size_t(row) * size_t(width_)] & doc_.sides().getFriendMask(side)) != 0;
}

uint32_t ScoutedLayer::friendMaskOf(int side) const
{
    return uint32_t(doc_.sides().getFriendMask(side));
}

bool ScoutedLayer::isHexScouted(int side, int col, int row) const
{
    if (doc_.turn().getRuleOption(kOption32LayeredScouting) == 0)
        return isScoutedOnLayer(side, col, row, 0);
    // With layers on, layer 0 is not asked. Each call takes and leaves the read lock by itself, so
    // a rebuild may come between two layers.
    for (int l = 1; l < kAltitudeLayers; ++l)
        if (isScoutedOnLayer(side, col, row, l))
            return true;
    return false;
}

bool ScoutedLayer::isScoutedOnAnyLayer(int side, int col, int row, int layerBits) const
{
    LayerReadGuard g(lock_);
    if (!inside(col, row))
        return false;
    size_t i = size_t(col) + size_t(row) * size_t(width_);
    int friends = doc_.sides().getFriendMask(side);
    if (doc_.turn().getRuleOption(kOption32LayeredScouting) != 0) {
        for (int l = 0; l < kAltitudeLayers; ++l)
            if ((layerBits & (1 << l)) && (words_[l][i] & friends))
                return true;
        return false;
    }
    // With the layers sharing layer 0, any of the six low bits of layerBits selects it; with none
    // of them set the answer is false.
    return (layerBits & 0x3F) && (words_[0][i] & friends);
}

// Asks for the side's own mark without its friends', on the layer exactly as numbered, and takes
// no lock.
bool ScoutedLayer::hasOwnBit(int side, int col, int row, int layer) const
{
    if (!inside(col, row) || layer < 0 || layer >= kAltitudeLayers || side < 0 || side > 7)
        return false;
    return (words_[layer][size_t(col) + size_t(row) * size_t(width_)] >> side) & 1;
}

void ScoutedLayer::beginRebuild()
{
    lock_.lockWrite();
    // Set after the lock is taken and cleared in endRebuild before it is released, so busy_ is
    // raised only under the write lock. An endRebuild must follow each beginRebuild, or later
    // writers wait forever.
    busy_.store(1);
}

void ScoutedLayer::endRebuild()
{
    busy_.store(0);
    lock_.unlockWrite();
}

// --- InterceptLayer ---

InterceptLayer::InterceptLayer(const KVORDocument& doc, int width, int height)
    : doc_(doc), width_(width), height_(height)
{
    size_t n = size_t(width) * size_t(height);
    for (int c = 0; c < kInterceptCodes; ++c) {
        coverage_[c].assign(n, 0);
        visible_[c].assign(n, 0);
        // The zeroed shown copies make the getShown calls answer 0 until the first publish.
        shown_[c].assign(n, 0);
    }
    for (int g = 0; g < kBorderGroups; ++g) {
        border_[g].assign(n, 0);
        shownBorder_[g].assign(n, 0);
    }
}

void InterceptLayer::setIntercept(int side, int col, int row, int code, int visible, uint32_t border,
                                  int group)
{
    if (!inside(col, row) || code < 0 || code >= kInterceptCodes || side < 0 || side > 7)
        return;
    // Counts changes to the working copy; a call refused above does not raise it.
    ++writes_;
    size_t i = at(col, row);
    coverage_[code][i] = uint8_t(coverage_[code][i] | (1u << side));
    // Coverage is recorded whatever visible is, but the visible mark and the border bits need
    // exactly 1. A group out of range loses just the border.
    if (visible == 1) {
        visible_[code][i] = uint8_t(visible_[code][i] | (1u << side));
        if (group >= 0 && group < kBorderGroups)
            border_[group][i] |= border;
    }
}

void InterceptLayer::clear()
{
    // Empties the working copy alone. shown_ and shownBorder_ keep the last published state, so
    // the getShown calls are not disturbed while coverage is built anew.
    ++writes_;
    for (int c = 0; c < kInterceptCodes; ++c) {
        std::fill(coverage_[c].begin(), coverage_[c].end(), uint8_t(0));
        std::fill(visible_[c].begin(), visible_[c].end(), uint8_t(0));
    }
    for (auto& b : border_)
        std::fill(b.begin(), b.end(), 0u);
}

void InterceptLayer::clearHex(int col, int row)
{
    if (!inside(col, row))
        return;
    ++writes_;
    const size_t i = at(col, row);
    for (int c = 0; c < kInterceptCodes; ++c) {
        coverage_[c][i] = 0;
        visible_[c][i] = 0;
    }
    for (auto& b : border_)
        b[i] = 0;
}

bool InterceptLayer::isInterceptedByOther(int side, int col, int row, int code) const
{
    LayerReadGuard g(lock_);
    if (!inside(col, row) || code < 0 || code >= kInterceptCodes)
        return false;
    // The side is taken out on its own as well, in case its friend mask lacks it. Side 2 with
    // friend mask 0x06 leaves 0xF9, the sides whose coverage counts here.
    int others = ~doc_.sides().getFriendMask(side) & ~(side >= 0 && side < 8 ? 1 << side : 0) & 0xFF;
    return (coverage_[code][at(col, row)] & others) != 0;
}

uint8_t InterceptLayer::getCoverage(int col, int row, int code) const
{
    LayerReadGuard g(lock_);
    return (inside(col, row) && code >= 0 && code < kInterceptCodes) ? coverage_[code][at(col, row)] : 0;
}

uint8_t InterceptLayer::getVisibleCoverage(int col, int row, int code) const
{
    LayerReadGuard g(lock_);
    return (inside(col, row) && code >= 0 && code < kInterceptCodes) ? visible_[code][at(col, row)] : 0;
}

uint8_t InterceptLayer::getShownCoverage(int col, int row) const
{
    LayerReadGuard g(lock_);
    if (!inside(col, row))
        return 0;
    // Merges the published coverage of all codes, so the result tells which sides cover the hex
    // but not with which code.
    uint8_t v = 0;
    for (const auto& s : shown_)
        v = uint8_t(v | s[at(col, row)]);
    return v;
}

uint32_t InterceptLayer::getShownBorder(int col, int row, int group) const
{
    LayerReadGuard g(lock_);
    return (inside(col, row) && group >= 0 && group < kBorderGroups) ? shownBorder_[group][at(col, row)] : 0;
}

uint32_t InterceptLayer::getBorder(int col, int row, int group) const
{
    LayerReadGuard g(lock_);
    return (inside(col, row) && group >= 0 && group < kBorderGroups) ? border_[group][at(col, row)] : 0;
}

void InterceptLayer::publish()
{
    // The write lock covers both copies, so a reader holding the lock never meets them half
    // copied.
    LayerWriteGuard g(lock_);
    shown_ = visible_;
    shownBorder_ = border_;
}

// --- EcmLayer ---

EcmLayer::EcmLayer(int width, int height) : width_(width), height_(height)
{
    size_t n = size_t(width) * size_t(height);
    coverage_.assign(n, 0);
    visible_.assign(n, 0);
    shown_.assign(n, 0);
    for (int g = 0; g < kBorderGroups; ++g) {
        border_[g].assign(n, 0);
        shownBorder_[g].assign(n, 0);
    }
}

// Works as InterceptLayer::setIntercept does, with a single coverage plane instead of one for each
// code.
void EcmLayer::setEcm(int side, int col, int row, int visible, uint32_t border, int group)
{
    if (!inside(col, row) || side < 0 || side > 7)
        return;
    ++writes_;
    size_t i = at(col, row);
    coverage_[i] = uint8_t(coverage_[i] | (1u << side));
    if (visible == 1) {
        visible_[i] = uint8_t(visible_[i] | (1u << side));
        if (group >= 0 && group < kBorderGroups)
            border_[group][i] |= border;
    }
}

void EcmLayer::clear()
{
    // As in InterceptLayer, the published copies stay until the next publish.
    ++writes_;
    std::fill(coverage_.begin(), coverage_.end(), uint8_t(0));
    std::fill(visible_.begin(), visible_.end(), uint8_t(0));
    for (auto& b : border_)
        std::fill(b.begin(), b.end(), 0u);
}

void EcmLayer::clearHex(int col, int row)
{
    if (!inside(col, row))
        return;
    ++writes_;
    const size_t i = at(col, row);
    coverage_[i] = 0;
    visible_[i] = 0;
    for (auto& b : border_)
        b[i] = 0;
}

bool EcmLayer::isCoveredBy(int side, int col, int row) const
{
    LayerReadGuard g(lock_);
    // Tests the side's own bit; friend masks play no part in this layer.
    return inside(col, row) && side >= 0 && side < 8 && ((coverage_[at(col, row)] >> side) & 1);
}

uint8_t EcmLayer::getShownVisible(int col, int row) const
{
    LayerReadGuard g(lock_);
    return inside(col, row) ? shown_[at(col, row)] : 0;
}

uint8_t EcmLayer::getVisible(int col, int row) const
{
    LayerReadGuard g(lock_);
    return inside(col, row) ? visible_[at(col, row)] : 0;
}

uint32_t EcmLayer::getShownBorder(int col, int row, int group) const
{
    LayerReadGuard g(lock_);
    return (inside(col, row) && group >= 0 && group < kBorderGroups) ? shownBorder_[group][at(col, row)] : 0;
}

uint32_t EcmLayer::getBorder(int col, int row, int group) const
{
    LayerReadGuard g(lock_);
    return (inside(col, row) && group >= 0 && group < kBorderGroups) ? border_[group][at(col, row)] : 0;
}

void EcmLayer::publish()
{
    // Until this runs, marks made since the last publish reach getVisible and getBorder but not
    // the getShown calls.
    LayerWriteGuard g(lock_);
    shown_ = visible_;
    shownBorder_ = border_;
}

// --- MegaPlacedLayer ---

MegaPlacedLayer::MegaPlacedLayer(int width, int height)
    : width_(width), height_(height), marks_(size_t(width) * size_t(height), 0)
{
}

// Marks only add up, and a side or hex out of range is ignored. Removing marks goes through
// clearAll, which empties the whole map for all sides.
void MegaPlacedLayer::setPlaced(int side, int col, int row)
{
    if (col >= 0 && row >= 0 && col < width_ && row < height_ && side >= 0 && side < 8) {
        uint8_t& m = marks_[size_t(col) + size_t(row) * size_t(width_)];
        m = uint8_t(m | (1u << side));
    }
}

bool MegaPlacedLayer::isPlaced(int side, int col, int row) const
{
    if (col < 0 || row < 0 || col >= width_ || row >= height_ || side < 0 || side > 7)
        return false;
    return (marks_[size_t(col) + size_t(row) * size_t(width_)] >> side) & 1;
}

void MegaPlacedLayer::clearAll()
{
    std::fill(marks_.begin(), marks_.end(), uint8_t(0));
}

} // namespace ov::model

namespace ov::model {

void KVORDocument::MapLayersDeleter::operator()(MapLayers* layers) const
{
    // MapLayers is a complete type here, so the delete runs its destructor.
    delete layers;
}

void KVORDocument::createMapLayers()
{
    // The old set is freed before the new one is allocated, so the two never take up memory
    // together. References to the old layers are dead from here on.
    mapLayers_.reset();
    mapLayers_.reset(new MapLayers(*this, map().mapWidth(), map().mapHeight()));
}

MapLayers& KVORDocument::mapLayers()
{
    // The size of the scouted layer stands for the whole set, which is built from one width and
    // height. After a change of map size this call replaces the set with an empty one, so a
    // reference must not be kept across such a change.
    if (!mapLayers_ || mapLayers_->scouted.width() != map().mapWidth() ||
        mapLayers_->scouted.height() != map().mapHeight())
        createMapLayers();
    return *mapLayers_;
}

} // namespace ov::model
