// The ring walk, the position list and the plain writers.
#include "rules/search/hex_range_proc.h"

#include "host/base/log.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "rules/framework/doc_adapter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ov::rules {

// The first storage is allocated by the first Add: many walks collect nothing.
HexPositionList::HexPositionList() : capacity_(kGrowth) {}

void HexPositionList::Add(const HexPositionEntry& e)
{
    finishSort();
    if (!entries_)
        entries_ = std::make_unique<HexPositionEntry[]>(size_t(capacity_));
    if (count_ >= capacity_) {
        // The storage doubles: walks over a large map collect thousands of entries.
        const int capacity = capacity_ + std::max(capacity_, kGrowth);
        auto grown = std::make_unique<HexPositionEntry[]>(size_t(capacity));
        std::copy(entries_.get(), entries_.get() + count_, grown.get());
        entries_ = std::move(grown);
        capacity_ = capacity;
    }
    entries_[count_++] = e;
}

const HexPositionEntry& HexPositionList::At(int i) const
{
    if (i >= 0 && i < count_) {
        // The picks only move entries at or after sorted_.
        if (picking_ && i >= sorted_)
            pickTo(i + 1);
        return entries_[i];
    }
    OV_LOG_ERROR("rules", "position list: index %d outside the %d entries", i, count_);
    thread_local HexPositionEntry zero;
    zero = HexPositionEntry();
    return zero;
}

void HexPositionList::Set(int i, const HexPositionEntry& e)
{
    finishSort();
    if (i >= 0 && i < count_)
        entries_[i] = e;
}

void HexPositionList::Swap(int i, int j)
{
    finishSort();
    if (i >= 0 && i < count_ && j >= 0 && j < count_)
        std::swap(entries_[i], entries_[j]);
}

namespace {
// The selection sort of HexPositionList::Sort in O(n log n) with the same
// result: a tournament tree over the unsorted tail names the entry the scan
// would pick (the least, the last of equals), which is swapped to the front
// as the scan does; the two positions the swap touched are replayed up the
// tree. Templates, so the list's own orders are compared inline.
template <typename Less> struct TreePicks
{
    HexPositionEntry* entries;
    int* tree;
    int leaves;
    Less less;

    int better(int a, int b) const
    {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        // The scan keeps a later entry unless the earlier one is strictly less.
        const int first = std::min(a, b), later = std::max(a, b);
        return less(entries[first], entries[later]) ? first : later;
    }
    void replay(int leaf) const
    {
        for (int n = (leaf + leaves) / 2; n >= 1; n /= 2)
            tree[n] = better(tree[2 * n], tree[2 * n + 1]);
    }
    // The tree over entries 0 to count - 1.
    void build(int count) const
    {
        for (int i = 0; i < leaves; ++i)
            tree[leaves + i] = i < count ? i : -1;
        for (int n = leaves - 1; n >= 1; --n)
            tree[n] = better(tree[2 * n], tree[2 * n + 1]);
    }
    // The scan's steps from..to - 1.
    void pick(int from, int to) const
    {
        for (int i = from; i < to; ++i) {
            const int chosen = tree[1];
            if (chosen != i)
                std::swap(entries[i], entries[chosen]);
            tree[leaves + i] = -1;
            replay(i);
            if (chosen != i)
                replay(chosen);
        }
    }
};

// Calls go(TreePicks) with the list's own orders compared inline.
template <typename Go>
void WithPicks(bool (*less)(const HexPositionEntry&, const HexPositionEntry&), HexPositionEntry* entries, int* tree,
               int leaves, Go go)
{
    if (less == HexPositionList::ValueAscending) {
        auto l = [](const HexPositionEntry& a, const HexPositionEntry& b) {
            return uint32_t(a.value) < uint32_t(b.value);
        };
        go(TreePicks<decltype(l)>{entries, tree, leaves, l});
    } else if (less == HexPositionList::ValueDescending) {
        auto l = [](const HexPositionEntry& a, const HexPositionEntry& b) {
            return uint32_t(b.value) < uint32_t(a.value);
        };
        go(TreePicks<decltype(l)>{entries, tree, leaves, l});
    } else if (less == HexPositionList::KeyAscending) {
        auto l = [](const HexPositionEntry& a, const HexPositionEntry& b) { return a.key < b.key; };
        go(TreePicks<decltype(l)>{entries, tree, leaves, l});
    } else {
        go(TreePicks<decltype(less)>{entries, tree, leaves, less});
    }
}
} // namespace

void HexPositionList::Sort(bool (*less)(const HexPositionEntry&, const HexPositionEntry&))
{
    finishSort();
    if (count_ > kTreeSortFrom) {
        // The tree is built now; the picks are made as the entries are read.
        leaves_ = 1;
        while (leaves_ < count_)
            leaves_ *= 2;
        tree_.resize(size_t(leaves_) * 2);
        less_ = less;
        WithPicks(less_, entries_.get(), tree_.data(), leaves_, [&](const auto& t) { t.build(count_); });
        picking_ = true;
        sorted_ = 0;
        return;
    }
    for (int i = 0; i + 1 < count_; ++i) {
        int candidate = i;
        for (int j = i + 1; j < count_; ++j)
            if (!less(entries_[candidate], entries_[j]))
                candidate = j;
        if (candidate != i)
            std::swap(entries_[i], entries_[candidate]);
    }
}

void HexPositionList::pickTo(int end) const
{
    // The scan's last step places the last two entries.
    const int to = std::min(end, count_ - 1);
    if (to > sorted_)
        WithPicks(less_, entries_.get(), tree_.data(), leaves_, [&](const auto& t) { t.pick(sorted_, to); });
    sorted_ = std::max(sorted_, to);
    if (sorted_ >= count_ - 1)
        picking_ = false;
}

bool HexPositionList::ValueAscending(const HexPositionEntry& a, const HexPositionEntry& b)
{
    return uint32_t(a.value) < uint32_t(b.value);
}

bool HexPositionList::ValueDescending(const HexPositionEntry& a, const HexPositionEntry& b)
{
    return uint32_t(b.value) < uint32_t(a.value);
}

bool HexPositionList::KeyAscending(const HexPositionEntry& a, const HexPositionEntry& b)
{
    return a.key < b.key;
}

KVORHexRangeProc::KVORHexRangeProc(KVORDocument& doc) : doc_(doc) {}

int KVORHexRangeProc::run(int col, int row, int radius)
{
    centreCol_ = col;
    centreRow_ = row;
    radius_ = radius;
    beginRange();
    const int width = MapWidth(doc_), height = MapHeight(doc_);
    stop_ = 0;
    bool ended = false;
    if (minRing_ == 0) {
        procHex(col, row);
        ended = stop_ != 0;
    }
    // Steps of the six sides of a ring (up-left, up-right, right, down-right,
    // down-left, left): the column step by the parity of the row left.
    static constexpr int kColStep[6][2] = {{-1, 0}, {0, 1}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}};
    static constexpr int kRowStep[6] = {-1, -1, 0, 1, 1, 0};
    // No ring past the farthest hex of the map holds one: those rings are
    // counted (and end the walk in ring stop mode 1, holding no reached hex)
    // without stepping round them. The ring of a hex is its axial distance
    // (RingWalkPlaceOf), largest at an end of some row.
    // From a centre on the map, the ends of its own row and the first and
    // last rows lie no farther than that: a walk that stays within it is
    // left as it is.
    int farthest = radius;
    const bool onMap = col >= 0 && row >= 0 && col < width && row < height;
    if (!onMap || radius > std::max({col, width - 1 - col, row, height - 1 - row})) {
        farthest = 0;
        for (int y = 0; y < height; ++y)
            farthest = std::max({farthest, RingWalkPlaceOf(col, row, 0, y).ring,
                                 RingWalkPlaceOf(col, row, width - 1, y).ring});
    }
    int c = col, r = row;
    for (int i = 1; !ended && i <= radius; ++i) {
        if (i > farthest) {
            walkSide_ = 6;
            if (ringStopMode_ == 1) {
                ++ring_;
                walkStep_ = i;
                if (ringHit_ == 0)
                    break;
                ringHit_ = 0;
                continue;
            }
            ring_ += radius - i + 1;
            walkStep_ = radius;
            break;
        }
        ++ring_;
        c += (r & 1) - 1; // start of the ring: one step down-left
        r += 1;
        const bool visited = i >= minRing_;
        // A ring wholly inside the map needs no bounds test per hex.
        const bool inside = col - i >= 0 && col + i < width && row - i >= 0 && row + i < height;
        for (walkSide_ = 0; walkSide_ < 6 && !ended; ++walkSide_) {
            const int* colStep = kColStep[walkSide_];
            const int rowStep = kRowStep[walkSide_];
            if (!inside) {
                // A ring reaching off the map: each side is a straight line,
                // so only its steps whose row lies on the map are looked at,
                // each hex found from its axial place (odd rows sit half a
                // hex to the right: column = q + floor(row / 2)); the walk
                // then goes on from the side's end as the steps would.
                static constexpr int kAxialStep[6] = {0, 1, 1, 0, -1, -1};
                const int q = c - (r >> 1), dq = kAxialStep[walkSide_];
                int low = 1, high = i;
                if (rowStep == 0 && (r < 0 || r >= height))
                    high = 0;
                else if (rowStep == 0 && dq > 0)
                    low = std::max(low, -c), high = std::min(high, width - 1 - c);
                else if (rowStep == 0)
                    low = std::max(low, c - (width - 1)), high = std::min(high, c);
                else if (rowStep > 0)
                    low = std::max(low, -r), high = std::min(high, height - 1 - r);
                else if (rowStep < 0)
                    low = std::max(low, r - (height - 1)), high = std::min(high, r);
                for (int k = low; visited && k <= high; ++k) {
                    const int hr = r + k * rowStep, hc = q + k * dq + (hr >> 1);
                    if (hc < 0 || hc >= width)
                        continue;
                    walkStep_ = k - 1;
                    procHex(hc, hr);
                    if (stop_ == 1) {
                        ended = true;
                        break;
                    }
                }
                if (ended)
                    continue; // the side after it is where a stopped walk rests
                walkStep_ = i;
                r += i * rowStep;
                c = q + i * dq + (r >> 1);
                continue;
            }
            for (walkStep_ = 0; walkStep_ < i; ++walkStep_) {
                c += colStep[r & 1];
                r += rowStep;
                if (visited && (inside || (c >= 0 && c < width && r >= 0 && r < height))) {
                    procHex(c, r);
                    if (stop_ == 1) {
                        ended = true;
                        break;
                    }
                }
            }
        }
        if (!ended && ringStopMode_ == 1) {
            if (ringHit_ == 0)
                break;
            ringHit_ = 0;
        }
    }
    return endRange();
}

int KVORHexRangeProc::runOverTroops(int col, int row, int radius)
{
    if (ringStopMode_ != 0)
        return run(col, row, radius);
    centreCol_ = col;
    centreRow_ = row;
    radius_ = radius;
    beginRange();
    stop_ = 0;
    const int firstRing = ring_;
    bool ended = false;
    if (minRing_ == 0) {
        procHex(col, row);
        ended = stop_ != 0;
    }
    int lastRing = std::max(radius, 0);
    if (!ended && radius > 0) {
        // A hex of ring k is at most k columns and k rows from the centre.
        auto clip = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        std::vector<ov::model::HexPos> hexes;
        doc_.map().listHexesNamingTroops(clip(int64_t(col) - radius), clip(int64_t(row) - radius),
                                         clip(int64_t(col) + radius), clip(int64_t(row) + radius), hexes);
        struct Visit
        {
            RingWalkPlace place;
            int col, row;
        };
        std::vector<Visit> visits;
        visits.reserve(hexes.size());
        for (const ov::model::HexPos& h : hexes) {
            const RingWalkPlace p = RingWalkPlaceOf(col, row, h.col, h.row);
            if (p.ring >= 1 && p.ring <= radius && p.ring >= minRing_)
                visits.push_back({p, h.col, h.row});
        }
        std::sort(visits.begin(), visits.end(),
                  [](const Visit& a, const Visit& b) { return a.place.order < b.place.order; });
        for (const Visit& v : visits) {
            ring_ = firstRing + v.place.ring;
            walkSide_ = v.place.side;
            walkStep_ = v.place.step;
            procHex(v.col, v.row);
            if (stop_ == 1) {
                lastRing = v.place.ring;
                break;
            }
        }
    } else if (ended) {
        lastRing = 0;
    }
    ring_ = firstRing + lastRing;
    return endRange();
}

RingWalkPlace RingWalkPlaceOf(int centreCol, int centreRow, int col, int row)
{
    // Axial coordinates of the grid whose odd rows sit half a hex to the
    // right: q = col - floor(row / 2), r = row. The walk of ring k starts k
    // steps down-left of the centre, at (-k, k), and turns at (-k, 0),
    // (0, -k), (k, -k), (k, 0), (0, k) and back at (-k, k).
    auto axialQ = [](int64_t c, int64_t r) { return c - (r - (r & 1)) / 2; };
    const int64_t dq = axialQ(col, row) - axialQ(centreCol, centreRow);
    const int64_t dr = int64_t(row) - centreRow;
    const int64_t k = std::max({std::llabs(dq), std::llabs(dr), std::llabs(dq + dr)});
    RingWalkPlace p;
    if (k == 0)
        return p;
    int64_t side, step;
    if (dq == -k && dr >= 0 && dr < k) {
        side = 0, step = k - 1 - dr;
    } else if (dr < 0 && dq + dr == -k) {
        side = 1, step = -dr - 1;
    } else if (dr == -k) {
        side = 2, step = dq - 1;
    } else if (dq == k) {
        side = 3, step = dr + k - 1;
    } else if (dq + dr == k && dr > 0) {
        side = 4, step = dr - 1;
    } else {
        side = 5, step = -dq - 1;
    }
    p.ring = int(std::min<int64_t>(k, INT32_MAX));
    p.side = int(side);
    p.step = int(step);
    p.order = 1 + 3 * k * (k - 1) + side * k + step;
    return p;
}

bool KVORHexRangeProc::getPosition(int index, int& col, int& row) const
{
    if (index < 0 || index >= list_.Count())
        return false;
    col = list_.At(index).col;
    row = list_.At(index).row;
    return true;
}

void KVORHexRangeProc::shuffleAll()
{
    int n = list_.Count();
    for (int i = 0; i < n; ++i) {
        int a = GetRandom(doc_, 0, n - 1);
        if (a != i)
            list_.Swap(i, a);
    }
}

void KVORHexRangeProc::shuffleLeadingTies()
{
    int n = list_.Count();
    if (n <= 0)
        return;
    int ties = 0;
    while (ties + 1 < n && list_.At(ties + 1).value == list_.At(0).value)
        ++ties;
    if (ties == 0)
        return;
    for (int j = 0; j <= ties; ++j) {
        int a = GetRandom(doc_, 0, ties);
        if (a != j)
            list_.Swap(j, a);
    }
}

void KVORHexRangeSetByte::procHex(int col, int row)
{
    bytes_[size_t(col) + size_t(row) * size_t(MapWidth(doc_))] = 1;
}

void KVORHexRangeOrDWord::procHex(int col, int row)
{
    words_[size_t(col) + size_t(row) * size_t(MapWidth(doc_))] |= mask_;
}

void KVORHexRangeOrBit::procHex(int col, int row)
{
    SetPitchBit(bitmap_, col, row);
}

bool SetPitchBit(uint8_t* bitmap, int col, int row)
{
    if (col < 0 || col >= kBitmapPitch || row < 0 || row >= kBitmapPitch) {
        OV_LOG_ERROR("rules", "bitmap: hex %d,%d outside the 128-column pitch", col, row);
        return false;
    }
    int bit = col + row * kBitmapPitch;
    bitmap[bit / 8] = uint8_t(bitmap[bit / 8] | (1 << (bit % 8)));
    return true;
}

bool TestPitchBit(const uint8_t* bitmap, int col, int row)
{
    if (col < 0 || col >= kBitmapPitch || row < 0 || row >= kBitmapPitch)
        return false;
    int bit = col + row * kBitmapPitch;
    return (bitmap[bit / 8] >> (bit % 8)) & 1;
}

int HexGridDistance(int p1, int q1, int p2, int q2)
{
    int d = std::abs(p1 - p2);
    bool p1Odd = p1 % 2 != 0, p2Odd = p2 % 2 != 0;
    int low = q1 - d / 2 - ((!p1Odd && p2Odd) ? 1 : 0);
    int high = q1 + d / 2 + ((p1Odd && !p2Odd) ? 1 : 0);
    int result = d;
    if (q2 < low)
        result += low - q2;
    if (q2 > high)
        result += q2 - high;
    return result;
}

} // namespace ov::rules
