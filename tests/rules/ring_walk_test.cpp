// Ring walks, the position list, its sorts and shuffles, the plain writers,
// the grid distance and the document's random table.
#include "rules/framework/doc_adapter.h"
#include "rules/search/hex_range_proc.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

using namespace ov::rules;
using ov::rules::test::BareDocument;

namespace {

using Visits = std::vector<std::pair<int, int>>;

// Records every visit; optionally stops at the nth one or hits rings.
class Recorder : public KVORHexRangeProc
{
public:
    using KVORHexRangeProc::KVORHexRangeProc;
    Visits visits;
    // -1 turns stopping off: procHex compares after adding its visit, so the count it tests is at
    // least 1.
    int stopAt = -1;
    int hitUntilRing = -1; // ring-stop mode: rings up to this one report a hit
    bool ended = false;
    // Ring-stop mode makes the walk end after a ring in which no visit set ringHit_; without it
    // hits have no say in how far the walk goes.
    void ringStop() { ringStopMode_ = 1; }

protected:
    // The visit is recorded before the stop test, so the hex that triggers the stop is still in
    // the list. A hit is reported per visit, which means a ring with no hex on the map cannot
    // report one.
    void procHex(int col, int row) override
    {
        visits.push_back({col, row});
        if (int(visits.size()) == stopAt)
            stop();
        if (ringNumber() <= hitUntilRing)
            ringHit_ = 1;
    }
    // run() hands this value back to its caller, which lets a test read the visit count from the
    // return value and see from the flag that the end hook ran.
    int endRange() override
    {
        ended = true;
        return int(visits.size());
    }
};

TEST(RingWalk, OrderAroundAnEvenRowCentre)
{
    auto doc = BareDocument(12, 12);
    Recorder r(*doc);
    r.run(4, 4, 2);
    // A full walk of radius 2 is 1 + 6 + 12 hexes: index 0 is the centre, 1 to 6 are ring 1 and 7
    // to 18 are ring 2. The slices below rely on these bounds.
    ASSERT_EQ(r.visits.size(), 19u);
    EXPECT_EQ(r.visits[0], std::make_pair(4, 4));
    // Ring 1: left, up-left, up-right, right, down-right, down-left.
    Visits ring1(r.visits.begin() + 1, r.visits.begin() + 7);
    EXPECT_EQ(ring1, (Visits{{3, 4}, {3, 3}, {4, 3}, {5, 4}, {4, 5}, {3, 5}}));
    // Ring 2 starts up-left of its start hex (two steps down-left) and ends there.
    EXPECT_EQ(r.visits[7], std::make_pair(2, 5));
    EXPECT_EQ(r.visits[18], std::make_pair(3, 6));
    for (size_t i = 7; i < 19; ++i)
        EXPECT_EQ(ov::model::HexDistance({4, 4}, {r.visits[i].first, r.visits[i].second}), 2);

    for (int minRing : {1, 2}) {
        Recorder m(*doc);
        m.setMinRing(minRing);
        m.run(4, 4, 2);
        // A minimum ring only drops the front of the walk: 1 leaves out the centre, 2 leaves out
        // the first seven visits. The order of the rest must not change.
        Visits expected(r.visits.begin() + (minRing == 1 ? 1 : 7), r.visits.end());
        EXPECT_EQ(m.visits, expected) << "minimum ring " << minRing;
    }
}

TEST(RingWalk, CornerAndEdgesGivePartialRings)
{
    auto doc = BareDocument(5, 5);
    Recorder r(*doc);
    r.run(0, 0, 1);
    // Of the six neighbours of (0, 0), the left, both upper and the down-left one have a negative
    // coordinate. The two that remain keep their walking order, right before down-right.
    EXPECT_EQ(r.visits, (Visits{{0, 0}, {1, 0}, {0, 1}}));
    Recorder zero(*doc);
    zero.run(2, 2, 0);
    EXPECT_EQ(zero.visits, (Visits{{2, 2}}));
}

// A walk on a small map is the walk on a large one cut to the small map's
// hexes, with the same rings and corners, for centres inside, on the edges
// and outside, at both row parities; every hex within the radius comes once.
TEST(RingWalk, SmallMapsCutTheLargeWalk)
{
    // Ring and corner are compared along with the position, so a cut walk that visits the right
    // hexes but loses count while skipping others still fails.
    struct Step
    {
        int col, row, ring;
        bool corner;
        bool operator==(const Step&) const = default;
    };
    class Tracer : public KVORHexRangeProc
    {
    public:
        using KVORHexRangeProc::KVORHexRangeProc;
        std::vector<Step> steps;

    protected:
        // isCorner() is asked only from ring 1 on; the centre is recorded as no corner.
        void procHex(int col, int row) override { steps.push_back({col, row, ringNumber(), ring_ > 0 && isCorner()}); }
    };
    const int kOffset = 10; // even: the row parity stays
    auto small = BareDocument(7, 6);
    // The small map sits inside the large one with a margin of 10 on each side. Centres from -2 to
    // 8 become 8 to 18, so they are on the large map even when they are off the small one.
    auto large = BareDocument(7 + 2 * kOffset, 6 + 2 * kOffset);
    for (int radius : {0, 1, 2, 4, 9})
        for (int minRing : {0, 2})
            for (int row = -2; row < 8; ++row)
                for (int col = -2; col < 9; ++col) {
                    // Both walkers are new for each case because the ring number carries over from
                    // one run to the next and would spoil the recorded rings.
                    Tracer cut(*small), whole(*large);
                    cut.setMinRing(minRing);
                    whole.setMinRing(minRing);
                    cut.run(col, row, radius);
                    whole.run(col + kOffset, row + kOffset, radius);
                    std::vector<Step> expected;
                    for (Step st : whole.steps) {
                        st.col -= kOffset, st.row -= kOffset;
                        const bool centre = st.ring == 0;
                        // The centre is expected even when it lies off the small map: bounds cut
                        // the rings around it, not ring 0 itself. With minimum ring 2 there is no
                        // ring 0 step to keep.
                        if (centre || (st.col >= 0 && st.col < 7 && st.row >= 0 && st.row < 6))
                            expected.push_back(st);
                    }
                    ASSERT_EQ(cut.steps, expected) << col << "," << row << " radius " << radius;
                    for (const Step& st : cut.steps) {
                        // This checks the ring number against an independent distance. It is
                        // limited to centres without a negative coordinate; centres past the right
                        // or lower edge are still checked.
                        if (st.ring > 0 && col >= 0 && row >= 0) {
                            ASSERT_EQ(ov::model::HexDistance({col, row}, {st.col, st.row}), st.ring);
                        }
                    }
                    // Sorting a copy by column and row puts a hex visited twice next to itself, so
                    // comparing neighbours finds each repeat. The walk order in cut.steps stays
                    // untouched.
                    std::vector<Step> sorted = cut.steps;
                    std::sort(sorted.begin(), sorted.end(), [](const Step& a, const Step& b) {
                        return std::pair(a.col, a.row) < std::pair(b.col, b.row);
                    });
                    for (size_t i = 1; i < sorted.size(); ++i)
                        ASSERT_FALSE(sorted[i].col == sorted[i - 1].col && sorted[i].row == sorted[i - 1].row);
                }
    Tracer odd(*large);
    odd.run(5, 5, 1);
    std::vector<std::pair<int, int>> ring1;
    for (size_t i = 1; i < odd.steps.size(); ++i)
        ring1.push_back({odd.steps[i].col, odd.steps[i].row});
    // From an odd row the diagonal neighbours lie one column further right than from an even row:
    // up-left of (5, 5) is (5, 4), while up-left of (4, 4) is (3, 3).
    EXPECT_EQ(ring1, (Visits{{4, 5}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}}));
}

TEST(RingWalk, StopFlagEndsTheWalkButEndRangeRuns)
{
    auto doc = BareDocument(9, 9);
    Recorder r(*doc);
    r.stopAt = 2; // the first visit of ring 1
    // The centre and one hex of ring 1 make 2, and run() returns that count through endRange()
    // although the walk was cut short.
    EXPECT_EQ(r.run(4, 4, 3), 2);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.visits.size(), 2u);
}

TEST(RingWalk, RingStopModeEndsAfterARingWithoutHit)
{
    auto doc = BareDocument(15, 15);
    Recorder r(*doc);
    r.ringStop();
    r.hitUntilRing = 1; // ring 2 reports nothing
    r.run(7, 7, 5);
    // Ring 2 is walked to its end before its lack of hits counts, so its 12 hexes are included and
    // rings 3 to 5 are not.
    EXPECT_EQ(r.visits.size(), size_t(1 + 6 + 12));
}

TEST(RingWalk, RingsPastTheMapStillCountWithoutVisits)
{
    auto doc = BareDocument(7, 6);
    Recorder r(*doc);
    r.run(3, 2, 30);
    EXPECT_EQ(r.visits.size(), size_t(7 * 6));
    EXPECT_EQ(r.ringNumber(), 30);
    r.run(3, 2, 30); // the ring count carries on from walk to walk
    EXPECT_EQ(r.ringNumber(), 60);
    // Ring-stop mode: every ring on the map hits, the first ring past it ends the walk.
    Recorder s(*doc);
    s.ringStop();
    // The limit is far above the rings reached here, so each visited hex reports a hit and only a
    // ring without visits can end the walk.
    s.hitUntilRing = 1000;
    s.run(3, 2, 30);
    ASSERT_EQ(s.visits.size(), size_t(7 * 6));
    int farthest = 0;
    for (const auto& v : s.visits)
        farthest = std::max(farthest, RingWalkPlaceOf(3, 2, v.first, v.second).ring);
    // From (3, 2) the farthest hex is (6, 5) at ring 5: three steps down-right reach (4, 5) and
    // two more go right. Ring 6 is empty, reports no hit and is the last one counted.
    EXPECT_EQ(s.ringNumber(), farthest + 1);
}

TEST(PositionList, SortTiesPickTheLastEqualAndNegativesGoLast)
{
    // Each entry's column holds its original index, so the pairs show which of several equal
    // values landed where.
    auto values = [](const HexPositionList& l) {
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < l.Count(); ++i)
            v.push_back({l.At(i).value, l.At(i).col});
        return v;
    };
    struct Case
    {
        std::vector<int> in;
        std::vector<std::pair<int, int>> out; // value, original position
    };
    // In {5, 3, 3, 1} the 1 from position 3 swaps with the 5. Of the two 3s left at positions 1
    // and 2 the later one is picked first, giving (3, 2) before (3, 1). The -1 in the last case
    // goes behind 5 rather than to the front.
    for (const Case& c : {Case{{5, 3, 3, 1}, {{1, 3}, {3, 2}, {3, 1}, {5, 0}}},
                          Case{{3, 3}, {{3, 1}, {3, 0}}}, Case{{5, -1, 3}, {{3, 2}, {5, 0}, {-1, 1}}}}) {
        HexPositionList l;
        for (size_t i = 0; i < c.in.size(); ++i)
            l.Add({int16_t(i), 0, c.in[i], 0});
        l.Sort(HexPositionList::ValueAscending);
        EXPECT_EQ(values(l), c.out);
    }
    HexPositionList keys;
    // 1 << 40 has only zeros in its low 32 bits, so a comparison cut to 32 bits would put it
    // before 5. Keys also order negatives as plain numbers, unlike ValueAscending.
    for (int64_t k : {int64_t(5), int64_t(-7), int64_t(1) << 40})
        keys.Add({0, 0, 0, k});
    keys.Sort(HexPositionList::KeyAscending);
    EXPECT_EQ(keys.At(0).key, -7);
    EXPECT_EQ(keys.At(2).key, int64_t(1) << 40);
}

// The selection scan HexPositionList::Sort stands for: the least, the last
// of equals, swapped to the front.
std::vector<HexPositionEntry> ScanSorted(std::vector<HexPositionEntry> v)
{
    // Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned size below
    // zero.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        size_t candidate = i;
        // The negated comparison also accepts an equal entry, which moves the candidate on to the
        // last of the equals. Three equal entries a, b, c become c, b, a after the first swap and
        // c, a, b after the second, so the result is neither stable nor simply reversed.
        for (size_t j = i + 1; j < v.size(); ++j)
            if (!HexPositionList::ValueAscending(v[candidate], v[j]))
                candidate = j;
        std::swap(v[i], v[candidate]);
    }
    return v;
}

TEST(PositionList, LongListsSortExactlyAsTheScanDoes)
{
    // Long lists take the tree sort; ties must land where the scan puts them,
    // whose swaps reorder the equal entries left behind.
    uint32_t seed = 12345;
    for (int n : {25, 26, 64, 100, 257, 1000}) {
        for (int spread : {1, 3, 50}) {
            std::vector<HexPositionEntry> in;
            HexPositionList l;
            for (int i = 0; i < n; ++i) {
                seed = seed * 1103515245u + 12345u;
                // Spread 1 makes all values equal, spread 3 gives -1 to 1 and spread 50 gives -1
                // to 48, so ties and negatives are both covered. The generator starts from a fixed
                // seed and wraps as unsigned, which makes each run use the same lists.
                const int value = int((seed >> 16) % uint32_t(spread)) - (spread > 2 ? 1 : 0);
                in.push_back({int16_t(i), int16_t(i >> 8), value, i});
                l.Add(in.back());
            }
            l.Sort(HexPositionList::ValueAscending);
            const std::vector<HexPositionEntry> want = ScanSorted(in);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(l.At(i).key, want[size_t(i)].key) << "n " << n << " spread " << spread << " at " << i;
        }
    }
}

TEST(PositionList, ALongListChangedAfterAPartialReadIsSortedWhole)
{
    // A long list is put in order as far as it is read: a change after the
    // first reads must find every entry where the whole sort puts it.
    enum Change { kSwap, kSet, kAdd, kSortAgain };
    const HexPositionEntry extra{7, 7, 0, -1};
    for (Change change : {kSwap, kSet, kAdd, kSortAgain}) {
        std::vector<HexPositionEntry> in;
        HexPositionList l;
        for (int i = 0; i < 100; ++i) {
            // 37 leaves remainder 1 when divided by 3, so the values run 0, 1, 2, 0, 1, 2 and form
            // three large groups of ties.
            in.push_back({int16_t(i), 0, (i * 37) % 3, i});
            l.Add(in.back());
        }
        l.Sort(HexPositionList::ValueAscending);
        std::vector<HexPositionEntry> want = ScanSorted(in);
        // The reference is held across the next read on purpose: ordering more of the list must
        // not move an entry already handed out. It is not used after the change below, which may
        // grow the list.
        const HexPositionEntry& first = l.At(0);
        EXPECT_EQ(l.At(1).key, want[1].key);
        EXPECT_EQ(first.key, want[0].key); // an entry read stays in place
        switch (change) {
        case kSwap:
            // Position 99 has not been read yet, so the swap must act on the entry the finished
            // sort puts there, not on whatever is stored there so far.
            l.Swap(2, 99);
            std::swap(want[2], want[99]);
            break;
        case kSet:
            l.Set(50, extra);
            want[50] = extra;
            break;
        case kAdd:
            // The new entry belongs at the end although its value 0 would sort to the front:
            // adding does not sort it in.
            l.Add(extra);
            want.push_back(extra);
            break;
        case kSortAgain:
            // Sorting twice is not the same as sorting once. Two equal entries a, b become b, a
            // the first time and a, b the second, so the pending order has to be completed before
            // the new sort starts.
            l.Sort(HexPositionList::ValueAscending); // sorted input: the scan's order of it
            want = ScanSorted(want);
            break;
        }
        ASSERT_EQ(l.Count(), int(want.size()));
        for (int i = 0; i < l.Count(); ++i)
            ASSERT_EQ(l.At(i).key, want[size_t(i)].key) << "change " << int(change) << " at " << i;
    }
}

TEST(PositionList, GrowsByTenAndRefusesIndexesOutsideTheCount)
{
    HexPositionList l;
    for (int i = 0; i < 11; ++i) {
        // The capacity is 10 before the first entry and still 10 when ten are stored; the eleventh
        // Add is what raises it to 20.
        EXPECT_EQ(l.Capacity(), 10);
        l.Add({int16_t(i), int16_t(i), i, i});
    }
    EXPECT_EQ(l.Capacity(), 20);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(l.At(i).value, i);
    HexPositionList empty;
    // A read outside the count returns an entry of zeros instead of failing, for an empty list as
    // well as for an index of Count() or -1.
    EXPECT_EQ(empty.At(0).key, 0);
    EXPECT_EQ(l.At(11).value, 0);
    EXPECT_EQ(l.At(-1).col, 0);
}

// The document's random table: table word n's bytes are n, n+1, n+2, n+3.
void FillRandomTable(ov::model::KVORDocument& doc)
{
    auto& rp = doc.turn().randomPool();
    // The table is switched on and both counters go back to the first draw, so a test can call
    // this again to restart the sequence.
    rp.poolOn = 1;
    rp.position = rp.permutation = 0;
    // The first word holds 1, 2, 3, 4 and the second 2, 3, 4, 5. All four bytes of a word differ,
    // which makes each byte order give a different number.
    for (size_t i = 0; i < rp.pool.size(); ++i)
        rp.pool[i] = uint8_t(i / 4 + i % 4 + 1);
}

TEST(RandomSource, TableRowsPermutationsAndDivisors)
{
    auto doc = BareDocument(4, 4);
    FillRandomTable(*doc);
    const int big = 0x7FFFFFFE; // divisor 0x7FFFFFFF keeps the raw value
    std::vector<int> first;
    for (int i = 0; i < 4096; ++i)
        first.push_back(GetRandom(*doc, 0, big));
    EXPECT_EQ(first[0], 0x01020304);                // row 0: bytes 0 1 2 3
    EXPECT_EQ(GetRandom(*doc, 0, big), 0x01020403); // next row (0 1 3 2) after 4096 calls
    // Starts at 1 because the check above already used one draw of row 1. The total is then 23 x
    // 4096, and the next draw is the first of row 23.
    for (int i = 1; i < 22 * 4096; ++i)
        GetRandom(*doc, 0, big);
    EXPECT_EQ(GetRandom(*doc, 0, big), 0x04010302); // row 23: 3 0 2 1
    // Uses up the rest of row 23, the last of the 24 orders of four bytes, so the draws after it
    // must begin again at row 0.
    for (int i = 1; i < 4096; ++i)
        GetRandom(*doc, 0, big);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetRandom(*doc, 0, big), first[size_t(i)]) << "period of 24 x 4096 draws";

    // (0, -1) divides by 0xFFFF; (5, 5) is always 5.
    FillRandomTable(*doc);
    // The usual divisor, high - low + 1, would be 0 here. With 0xFFFF the remainder is 0x0102 +
    // 0x0304 = 0x0406, well outside the range asked for.
    EXPECT_EQ(GetRandom(*doc, 0, -1), 0x01020304 % 0xFFFF);
    EXPECT_EQ(GetRandom(*doc, 5, 5), 5);
    doc->turn().randomPool().poolOn = 0;
    // With the table off the values are not predictable from it, so only the bounds are checked,
    // both of them inclusive.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(GetRandom(*doc, 5, 5), 5);
        int r = GetRandom(*doc, -3, 3);
        EXPECT_TRUE(r >= -3 && r <= 3);
    }
}

class ListProc : public KVORHexRangeProc
{
public:
    using KVORHexRangeProc::KVORHexRangeProc;
    void add(std::vector<int> values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            list_.Add({int16_t(i), 0, values[i], 0});
    }
};

TEST(PositionList, ShufflesDrawOncePerPositionAndOnlyTheLeadingTies)
{
    auto doc = BareDocument(4, 4);
    FillRandomTable(*doc);
    ListProc all(*doc);
    all.add({1, 2, 3, 4, 5});
    all.shuffleAll();
    // The table position counts the draws. A shuffle that drew more or fewer times would shift the
    // random numbers of whatever draws next.
    EXPECT_EQ(doc->turn().randomPool().position, 5u);

    FillRandomTable(*doc);
    ListProc ties(*doc);
    ties.add({2, 2, 2, 7});
    ties.shuffleLeadingTies();
    EXPECT_EQ(doc->turn().randomPool().position, 3u); // draws for positions 0, 1, 2
    EXPECT_EQ(ties.getPositionList().At(3).col, 3);

    FillRandomTable(*doc);
    ListProc apart(*doc);
    apart.add({2, 7, 2});
    apart.shuffleLeadingTies();
    // Only the run of equal values at the front counts. The 7 ends it after one entry, so the
    // later 2 is no tie and nothing is drawn.
    EXPECT_EQ(doc->turn().randomPool().position, 0u);
    EXPECT_EQ(apart.getPositionList().At(0).col, 0);
    EXPECT_EQ(apart.getPositionList().At(2).col, 2);
}

TEST(PlainWriters, MarkVisitedHexes)
{
    auto doc = BareDocument(6, 5);
    std::vector<uint8_t> bytes(30);
    KVORHexRangeSetByte setByte(*doc, bytes.data());
    setByte.run(2, 2, 1);
    int set = 0;
    for (uint8_t b : bytes)
        set += b;
    // The sum covers the whole array, so a write to a wrong hex shows up too: the centre and its
    // six neighbours make 7. The index is column + row x map width.
    EXPECT_EQ(set, 7);
    EXPECT_EQ(bytes[2 + 2 * 6], 1);

    // The preset bit shows that the writer adds to a word rather than replacing it: 0x10 becomes
    // 0x14 on ring 1, and the skipped centre stays 0x10.
    std::vector<uint32_t> words(30, 0x10);
    KVORHexRangeOrDWord orWord(*doc, words.data(), 0x4);
    orWord.setMinRing(1);
    orWord.run(2, 2, 1);
    EXPECT_EQ(words[2 + 2 * 6], 0x10u);
    EXPECT_EQ(words[1 + 2 * 6], 0x14u);

    // The bitmap has a fixed 16 bytes per row for 128 columns, whatever the map's width. Hex (3,
    // 1) is therefore bit 3 of byte 16.
    std::vector<uint8_t> bitmap(16 * 128);
    KVORHexRangeOrBit orBit(*doc, bitmap.data());
    orBit.run(3, 1, 0);
    EXPECT_EQ(bitmap[16], 1 << 3);
    // Column 128 of row 0 would land in the first byte of row 1, and row 128 past the end of the
    // buffer, so both are refused. (127, 127) is the last bit that fits.
    EXPECT_FALSE(SetPitchBit(bitmap.data(), 128, 0));
    EXPECT_FALSE(SetPitchBit(bitmap.data(), 0, 128));
    EXPECT_TRUE(SetPitchBit(bitmap.data(), 127, 127));
    EXPECT_TRUE(TestPitchBit(bitmap.data(), 127, 127));
}

TEST(HexGridDistance, ParityOfBothCells)
{
    struct Case
    {
        int p1, q1, p2, q2, d;
    };
    // The first number of each pair acts as the row. From (2, 2) to (5, 0) the three row steps
    // also carry the second number down by 2, giving 3; with the roles exchanged it would be 4.
    for (Case c : {Case{1, 0, 0, 1, 1}, Case{0, 1, 1, 0, 1}, Case{0, 0, 4, 5, 7}, Case{3, 3, 3, 3, 0},
                   Case{0, 0, 0, 4, 4}, Case{-1, 0, 0, 0, 1}, Case{2, 2, 5, 0, 3}})
        EXPECT_EQ(HexGridDistance(c.p1, c.q1, c.p2, c.q2), c.d)
            << c.p1 << "," << c.q1 << " " << c.p2 << "," << c.q2;
}

// The walk's own ring, side and step of every hex it visits, and its rank.
TEST(RingWalk, PlaceOfAHexIsWhereTheWalkPassesIt)
{
    struct Place
    {
        int col, row, ring, side, step;
        bool operator==(const Place&) const = default;
    };
    class Tracer : public KVORHexRangeProc
    {
    public:
        using KVORHexRangeProc::KVORHexRangeProc;
        std::vector<Place> places;

    protected:
        void procHex(int col, int row) override
        {
            // The centre lies on no side, so its side and step are recorded as 0 instead of the
            // walker's current counters.
            places.push_back({col, row, ring_, ring_ ? walkSide_ : 0, ring_ ? walkStep_ : 0});
        }
    };
    auto doc = BareDocument(40, 36);
    // The centres cover both row parities inside the map, its four corners and two places outside
    // it.
    for (auto [col, row] :
         Visits{{20, 18}, {19, 17}, {0, 0}, {39, 35}, {0, 35}, {39, 0}, {-3, 5}, {41, 40}}) {
        Tracer walk(*doc);
        walk.run(col, row, 45);
        int64_t order = -1;
        for (const Place& p : walk.places) {
            const RingWalkPlace at = RingWalkPlaceOf(col, row, p.col, p.row);
            ASSERT_EQ((Place{p.col, p.row, at.ring, at.side, at.step}), p) << "centre " << col << "," << row;
            // The rank must grow strictly along the walk, also where hexes off the map are
            // skipped, so sorting by it gives the visiting order. Starting from -1 lets the centre
            // have rank 0.
            EXPECT_GT(at.order, order);
            order = at.order;
        }
    }
}
} // namespace
