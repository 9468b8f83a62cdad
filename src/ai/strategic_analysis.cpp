/*
 * Condenses the map into what the computer side plans with: tables over areas of 8 x 8 hexes,
 * numbered land regions and an order of target bases. KVORStrategicAnalysis::run rebuilds the
 * tables for one side, and its scout step must come first because it sets the grid by which the
 * later steps index. After that, updatePowerAfterMove corrects the power tables for a single troop
 * without a full run. StrategicAnalysisOf keeps one analysis attached to the document, and
 * KVORTargetOrder works apart from it, on route maps between two capitals.
 */
#include "ai/strategic_analysis.h"

#include "ai/land_sets.h"
#include "model/game_document.h"
#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/optimize_proc.h"

#include <algorithm>
#include <atomic>

namespace ov::ai {

using namespace ov::rules;

namespace {

// Labelling order of the neighbours: left, right, upper left, lower left, upper right, lower right.
constexpr int kFloodOrder[6] = {0, 3, 5, 1, 4, 2};

} // namespace

// ---- Regions ----

void RegionMap::labelRegions(KVORDocument& doc, int side)
{
    // Works in two passes. A breadth-first fill numbers the connected bodies of hexes that pass
    // IsLandTestB, from 1 in scan order; then a sweep over the map tallies bases, troops and land
    // flags into one record per region. Hexes that fail the test keep the number 0.
    width_ = MapWidth(doc), height_ = MapHeight(doc), side_ = side, count_ = 0;
    const size_t n = size_t(width_) * size_t(height_);
    numbers_.assign(n, 0);
    // Each hex's land test is read once: the flood asks every hex from up
    // to six sides.
    std::vector<uint8_t> land(n);
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col)
            land[size_t(col + row * width_)] = IsLandTestB(doc, col, row) ? 1 : 0;
    std::vector<int> queue;
    for (size_t start = 0; start < n; ++start) {
        if (numbers_[start] != 0 || !land[start])
            continue;
        const uint16_t number = uint16_t(++count_);
        // A hex gets its number when it is queued, not when it is taken out, so that no hex enters
        // the queue twice.
        numbers_[start] = number;
        queue.assign(1, int(start));
        for (size_t q = 0; q < queue.size(); ++q) {
            const int c = queue[q] % width_, r = queue[q] / width_;
            for (int d : kFloodOrder) {
                const HexPos p = ov::model::HexStep(c, r, d);
                // The bounds must be tested before the index is formed: on a map 10 wide, column
                // 10 of row 0 would otherwise land on column 0 of row 1.
                if (p.col < 0 || p.row < 0 || p.col >= width_ || p.row >= height_)
                    continue;
                const size_t i = size_t(p.col + p.row * width_);
                if (numbers_[i] != 0 || !land[i])
                    continue;
                numbers_[i] = number;
                queue.push_back(int(i));
            }
        }
    }
    // The record of region number r sits at index r - 1.
    records_.assign(size_t(count_), Record{});
    // The counters stop at 255, since a wrap to 0 would make a crowded region look empty.
    auto bump = [](uint8_t& b) {
        if (b < 255)
            ++b;
    };
    // The land flag 0x10 of a hex is its land's, or else that of the
    // pillbox or road land standing on it: where neither of those has it,
    // the hex's own land answers alone.
    const auto& special = doc.tables().getSpecialLands();
    const bool flag10Elsewhere = (doc.tables().getLandInfo(special.pillboxLand).flags & 0x10) ||
                                 (doc.tables().getLandInfo(special.roadLand).flags & 0x10);
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            int n = numbers_[size_t(col + row * width_)];
            // Bases and troops on hexes without a region are counted nowhere.
            if (n == 0)
                continue;
            // Bytes 0 to 3 count own, friendly, other and unowned bases, bytes 4 and 5 own and
            // hostile or neutral troops. Byte 6 collects flags of the region's land and bases, and
            // byte 7 those of the side's own bases.
            auto& rec = records_[size_t(n - 1)].bytes;
            int land = HexLandId(doc, col, row);
            const auto& L = Land(doc, land);
            if (int b = HexBaseNo(doc, col, row); b > 0) {
                const auto& base = Base(doc, b - 1);
                int owner = base.owner1 - 1;
                if (base.owner1 == 0)
                    bump(rec[3]);
                else if (owner == side) {
                    bump(rec[0]);
                    // The bits add up over the region's bases, so lands 42 and 32 together give
                    // the same 0x03 as a single land 31.
                    rec[7] |= land == 31 ? 0x03 : land == 42 ? 0x01 : land == 32 ? 0x02 : 0;
                } else if (IsFriendly(doc, owner, side))
                    bump(rec[1]);
                else
                    bump(rec[2]);
                if ((L.flags & 0x2) || L.kind == 17) {
                    // With option 17 set, or option 19 at 0, the base must belong to a friendly
                    // side to set these bits; otherwise unowned and enemy bases count as well.
                    // Testing owner1 first keeps IsFriendly from being asked about side -1.
                    bool onlyFriendly = RuleOption(doc, kOption17Stowing) != 0 ||
                                        RuleOptionRaw(doc, kOption19AnyOwnerBoarding) == 0;
                    if (!onlyFriendly || (base.owner1 != 0 && IsFriendly(doc, owner, side))) {
                        if (L.flags & 0x2)
                            rec[6] |= 0x10;
                        if (L.kind == 17)
                            rec[6] |= 0x0C;
                    }
                }
                // These two bits depend on the land alone, whoever owns the base.
                if (L.moveCost[22] > 0)
                    rec[6] |= 0x20;
                if (L.moveCost[23] > 0)
                    rec[6] |= 0x40;
            }
            TroopRef troops[6];
            const int count = doc.countHexTroops(col, row, troops);
            for (int k = 0; k < count; ++k) {
                const TroopRef& t = troops[k];
                // Side codes from 100 up are left out of the tallies.
                if (t.side >= 100)
                    continue;
                if (t.side == side)
                    bump(rec[4]);
                else if (!IsFriendly(doc, side, t.side))
                    bump(rec[5]);
            }
            // The land flag is asked only until a hex of the region has it.
            if (!(rec[6] & 0x01) && ((L.flags & 0x10) || (flag10Elsewhere && HexHasLandFlag10(doc, col, row))))
                rec[6] |= 0x01;
            if (L.flags & 0x100)
                rec[6] |= 0x02;
            if (L.kind == 5)
                rec[6] |= 0x04;
        }
}

int RegionMap::getRegion(int col, int row) const
{
    // Off the map and before the first labelling the answer is 0, the same as for a hex outside
    // all regions.
    if (col < 0 || row < 0 || col >= width_ || row >= height_ || numbers_.empty())
        return 0;
    return numbers_[size_t(col + row * width_)];
}

const RegionMap::Record& RegionMap::getRegionRecord(int n) const
{
    // The argument is the record's index, one below the number getRegion returns. An index out of
    // range gives a shared default record. A reference into records_ must not be kept across
    // labelRegions, which refills the vector.
    static const Record none;
    return n >= 0 && n < int(records_.size()) ? records_[size_t(n)] : none;
}

void RegionMap::floodExcluding(KVORDocument& doc, int col, int row, int exCol, int exRow)
{
    // Finds what can be reached over land from a hex when one other hex is treated as closed. The
    // result goes to flood_ and leaves the region numbers alone.
    width_ = MapWidth(doc), height_ = MapHeight(doc);
    flood_.assign(size_t(width_) * size_t(height_), 0);
    // A start off the map leaves flood_ all zero, so isFlooded answers false for every hex.
    if (!IsInsideMap(doc, col, row))
        return;
    // The start hex is marked without the land test that its neighbours must pass.
    flood_[size_t(col + row * width_)] = 1;
    std::vector<int> queue(1, col + row * width_);
    for (size_t q = 0; q < queue.size(); ++q) {
        int c = queue[q] % width_, r = queue[q] / width_;
        for (int d : kFloodOrder) {
            HexPos p = Neighbour(doc, c, r, d);
            if (!IsInsideMap(doc, p.col, p.row) || (p.col == exCol && p.row == exRow) ||
                flood_[size_t(p.col + p.row * width_)] != 0 || !IsLandTestB(doc, p.col, p.row))
                continue;
            flood_[size_t(p.col + p.row * width_)] = 1;
            queue.push_back(p.col + p.row * width_);
        }
    }
}

bool RegionMap::isFlooded(int col, int row) const
{
    // Before the first flood the array is empty and the answer is false.
    if (col < 0 || row < 0 || col >= width_ || row >= height_ || flood_.empty())
        return false;
    return flood_[size_t(col + row * width_)] != 0;
}

// ---- The area ring walk ----

int KVORAnalyzeMapRange::run(int cx, int cy, int firstRing, int lastRing)
{
    // Visits the areas in square rings around a centre, clipped to the grid. ring_ holds the
    // current ring number while procHex runs.
    const int gw = a_.gridWidth(), gh = a_.gridHeight();
    ring_ = 0;
    if (firstRing == 0)
        procHex(cx, cy);
    // The farthest grid edge bounds the walk: from column 2 of 10 that is 7 rings sideways, and
    // rings beyond the largest such distance would hold no area.
    int extent = std::max({cx, gw - cx - 1, cy, gh - cy - 1});
    int last = std::min(extent, lastRing);
    for (int r = 1; r <= last; ++r) {
        ring_ = r;
        if (r < firstRing)
            continue;
        // The two rows include the corners and the two columns below leave them out, so no area is
        // visited twice. Ring 2 has two rows of 5 and two columns of 3, 16 areas in all.
        for (int row : {cy - r, cy + r}) {
            if (row < 0 || row >= gh)
                continue;
            for (int c = cx - r; c <= cx + r; ++c)
                if (c >= 0 && c < gw)
                    procHex(c, row);
        }
        for (int col : {cx - r, cx + r}) {
            if (col < 0 || col >= gw)
                continue;
            for (int row = cy - r + 1; row <= cy + r - 1; ++row)
                if (row >= 0 && row < gh)
                    procHex(col, row);
        }
    }
    return endRange();
}

// ---- The analysis ----

KVORStrategicAnalysis::KVORStrategicAnalysis()
{
    // All bits set means that no hex is shut out until run() has drawn real area maps.
    std::fill(area_.begin(), area_.end(), 0xFF);
    std::fill(extended_.begin(), extended_.end(), 0xFF);
    noteAreaChanged();
}

void KVORStrategicAnalysis::noteAreaChanged()
{
    // Stamps are unique across every analysis of the process.
    static std::atomic<uint64_t> last{0};
    areaStamp_ = ++last;
}

int KVORStrategicAnalysis::table(const std::array<uint8_t, 256>& t, int ac, int ar) const
{
    // Outside the grid the value is 0, so callers can ask about neighbours of an edge area. The
    // row length is the current gridW_, not a fixed width, so the tables hold good only for the
    // grid they were filled with.
    if (ac < 0 || ar < 0 || ac >= gridW_ || ar >= gridH_)
        return 0;
    return t[size_t(ar * gridW_ + ac)];
}

void KVORStrategicAnalysis::getAreaRect(int ac, int ar, int& c0, int& r0, int& c1, int& r1) const
{
    // Both corners are inclusive, and the far one is cut at the map's edge: on a map 20 wide, area
    // column 2 covers hex columns 16 to 19.
    c0 = ac * kAreaSize, r0 = ar * kAreaSize;
    c1 = std::min(c0 + kAreaSize - 1, width_ - 1);
    r1 = std::min(r0 + kAreaSize - 1, height_ - 1);
}

int KVORStrategicAnalysis::getScoutLevel(int ac, int ar, int layer) const
{
    if (layer < 0 || layer > 5 || ac < 0 || ar < 0 || ac >= gridW_ || ar >= gridH_)
        return 0;
    // Two areas share a byte, the even column in the low half and the odd one in the high half.
    // With gridW_ 5 a row takes 3 bytes, so area (3, 2) is the high half of byte 2 * 3 + 1 = 7.
    uint8_t b = scout_[size_t(layer)][size_t(ar * ((gridW_ + 1) / 2) + ac / 2)];
    return (ac & 1) ? b >> 4 : b & 0xF;
}

int KVORStrategicAnalysis::getBaseLevel(int ac, int ar) const
{
    if (ac < 0 || ar < 0 || ac >= gridW_ || ar >= gridH_)
        return 0;
    uint8_t b = baseLevel_[size_t(ar * ((gridW_ + 1) / 2) + ac / 2)];
    return (ac & 1) ? b >> 4 : b & 0xF;
}

int KVORStrategicAnalysis::getPower(int group, int ac, int ar, int layer) const
{
    if (group < 0 || group > 2 || layer < 0 || layer > 5)
        return 0;
    return table(power_[size_t(group)][size_t(layer)], ac, ar);
}

int KVORStrategicAnalysis::getCategoryPower(int group, int ac, int ar, int category) const
{
    if (group < 0 || group > 2 || category < 0 || category > 5)
        return 0;
    return table(categoryPower_[size_t(group)][size_t(category)], ac, ar);
}

void KVORStrategicAnalysis::updateScoutLevels(KVORDocument& doc, int side)
{
    width_ = MapWidth(doc), height_ = MapHeight(doc);
    // The division rounds up so that a partial area at the edge still counts: width 20 gives 27 /
    // 8 = 3 columns.
    gridW_ = std::min(kMaxAreas, (width_ + 7) / 8), gridH_ = std::min(kMaxAreas, (height_ + 7) / 8);
    for (int layer = 0; layer < 6; ++layer) {
        auto& t = scout_[size_t(layer)];
        t.fill(0);
        // One read lock for the layer's whole sweep.
        Layers(doc).scouted.sweepScoutedOnLayer(side, layer, [&](auto&& isScouted) {
            for (int ar = 0; ar < gridH_; ++ar)
                for (int ac = 0; ac < gridW_; ++ac) {
                    int c0, r0, c1, r1, count = 0;
                    getAreaRect(ac, ar, c0, r0, c1, r1);
                    for (int r = r0; r <= r1; ++r)
                        for (int c = c0; c <= c1; ++c)
                            count += isScouted(c, r);
                    // The scouted share becomes 0 to 15, rounded down: 32 of 64 hexes give 480 /
                    // 64 = 7, 4 of 64 give 0, and 15 needs the whole area scouted.
                    int level = count * 15 / ((c1 - c0 + 1) * (r1 - r0 + 1));
                    uint8_t& b = t[size_t(ar * ((gridW_ + 1) / 2) + ac / 2)];
                    // The other half of the byte belongs to the neighbouring area and must be
                    // kept.
                    b = (ac & 1) ? uint8_t((b & 0x0F) | (level << 4)) : uint8_t((b & 0xF0) | level);
                }
        });
    }
}

// A layer or category outside 0 to 5 leaves its table untouched, which is how callers pass -1 for
// a troop without a usable category. Amounts may be negative; the clamp keeps the byte from
// wrapping in either direction.
void KVORStrategicAnalysis::addPower(int group, int layer, int category, int ac, int ar, int amount)
{
    if (ac < 0 || ar < 0 || ac >= gridW_ || ar >= gridH_)
        return;
    size_t i = size_t(ar * gridW_ + ac);
    if (layer >= 0 && layer < 6) {
        uint8_t& p = power_[size_t(group)][size_t(layer)][i];
        p = uint8_t(std::clamp(int(p) + amount, 0, 255));
    }
    if (category >= 0 && category < 6) {
        uint8_t& p = categoryPower_[size_t(group)][size_t(category)][i];
        p = uint8_t(std::clamp(int(p) + amount, 0, 255));
    }
}

void KVORStrategicAnalysis::run(KVORDocument& doc, int side)
{
    // For a side number outside 0 to 7 the earlier results stay as they are.
    if (side < 0 || side > 7)
        return;
    // 1. Scout levels (also sets the grid).
    updateScoutLevels(doc, side);
    // 2. Base level.
    baseLevel_.fill(0);
    {
        std::array<int, 256> all{}, friendly{};
        for (int b = 0; b < BaseCount(doc); ++b) {
            const auto& base = Base(doc, b);
            if (!IsInsideMap(doc, base.col, base.row))
                continue;
            size_t i = size_t((base.row / 8) * gridW_ + base.col / 8);
            ++all[i];
            if (base.owner1 != 0 && IsFriendly(doc, side, base.owner1 - 1))
                ++friendly[i];
        }
        for (int ar = 0; ar < gridH_; ++ar)
            for (int ac = 0; ac < gridW_; ++ac) {
                size_t i = size_t(ar * gridW_ + ac);
                // Level 0 means no base in the area, 1 bases but none friendly, and 15 all of them
                // friendly. One friendly base of three gives 14 / 3 + 1 = 5.
                int level = all[i] == 0 ? 0 : friendly[i] * 14 / all[i] + 1;
                uint8_t& b = baseLevel_[size_t(ar * ((gridW_ + 1) / 2) + ac / 2)];
                b = (ac & 1) ? uint8_t((b & 0x0F) | (level << 4)) : uint8_t((b & 0xF0) | level);
            }
    }
    // 3. Power.
    for (auto& g : power_)
        for (auto& t : g)
            t.fill(0);
    for (auto& g : categoryPower_)
        for (auto& t : g)
            t.fill(0);
    for (int t = 0; t < 8; ++t) {
        if (!IsSideAlive(doc, t))
            continue;
        int group = t == side ? 0 : IsFriendly(doc, side, t) ? 1 : 2;
        for (int i = 0; i < TroopCount(doc, t); ++i) {
            TroopRecord& tr = Troop(doc, t, i);
            const WeaponInfo_t* w = TroopWeapon(doc, t, i);
            // Troops of sides that are not friendly count only where this side can see them, so
            // the tables hold no knowledge the side does not have.
            if (!tr.IsActive() || !w || (group == 2 && !IsTroopVisibleToSide(doc, side, t, i)))
                continue;
            int category = w->GetRoleClass();
            // Half the strength, rounded up, lets more troops fit in a byte: strength 75 adds 38
            // and full strength 50, so five full troops make 250 and a sixth reaches the cap.
            addPower(group, w->GetLayer(), category < 6 ? category : -1, tr.col / 8, tr.row / 8,
                     (tr.GetStrengthPercent(doc) + 1) / 2);
        }
    }
    // Group 1 was filled with friendly sides only and now takes in the side's own power as well.
    // From here on group 0 is the side, group 1 the side with its friends, and group 2 the visible
    // rest.
    for (size_t i = 0; i < 256; ++i)
        for (size_t l = 0; l < 6; ++l) {
            power_[1][l][i] = uint8_t(std::min(255, power_[0][l][i] + power_[1][l][i]));
            categoryPower_[1][l][i] =
                uint8_t(std::min(255, categoryPower_[0][l][i] + categoryPower_[1][l][i]));
        }
    // 4. Distance: rings from the capital's area, plus 100 outside the box of all bases.
    distance_.fill(0);
    {
        HexPos cap = getCapitalHex(doc, side);
        KVORAnalyzeMapRangeDistance dist(*this, distance_.data(), gridW_);
        // The clamp keeps the starting area inside the grid whatever position the capital lookup
        // returns.
        dist.run(std::clamp(cap.col / 8, 0, gridW_ - 1), std::clamp(cap.row / 8, 0, gridH_ - 1), 0, 100);
        // The start values are reversed extremes, so the first base sets all four limits. With no
        // bases maxC stays -1 and every area counts as outside.
        int minC = 1 << 20, minR = 1 << 20, maxC = -1, maxR = -1;
        for (int b = 0; b < BaseCount(doc); ++b) {
            const auto& base = Base(doc, b);
            minC = std::min(minC, int(base.col)), maxC = std::max(maxC, int(base.col));
            minR = std::min(minR, int(base.row)), maxR = std::max(maxR, int(base.row));
        }
        for (int ar = 0; ar < gridH_; ++ar)
            for (int ac = 0; ac < gridW_; ++ac) {
                // The comparison is made in areas, so an area that the box only touches is inside.
                bool inside =
                    maxC >= 0 && ac >= minC / 8 && ac <= maxC / 8 && ar >= minR / 8 && ar <= maxR / 8;
                if (!inside)
                    distance_[size_t(ar * gridW_ + ac)] = uint8_t(distance_[size_t(ar * gridW_ + ac)] + 100);
            }
    }
    // 5. Land levels.
    for (int ar = 0; ar < gridH_; ++ar)
        for (int ac = 0; ac < gridW_; ++ac) {
            int c0, r0, c1, r1, a = 0, b = 0;
            getAreaRect(ac, ar, c0, r0, c1, r1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    a += IsLandTestA(doc, c, r), b += IsLandTestB(doc, c, r);
            // The grid was rounded up from the map size, so an area holds at least one hex and the
            // percentages below do not divide by zero.
            int n = (c1 - c0 + 1) * (r1 - r0 + 1);
            landA_[size_t(ar * gridW_ + ac)] = uint8_t(a * 100 / n);
            landB_[size_t(ar * gridW_ + ac)] = uint8_t(b * 100 / n);
        }
    // 6. Regions.
    regions_.labelRegions(doc, side);
    // 7. Area maps.
    const bool human = IsHumanSide(doc, side);
    // A human side is treated as mode 1 whatever its stored byte says, and stored values above 2
    // count as 1 too.
    int mode = human ? 1 : GetSideByte(doc, side, SideByte::AreaMode);
    if (mode > 2)
        mode = 1;
    // Mode 0 sets no limits: all bits are on in both maps.
    if (mode == 0) {
        std::fill(area_.begin(), area_.end(), 0xFF);
        std::fill(extended_.begin(), extended_.end(), 0xFF);
    } else {
        std::fill(area_.begin(), area_.end(), 0);
        std::fill(extended_.begin(), extended_.end(), 0);
        for (int row = 0; row < height_; ++row)
            for (int col = 0; col < width_; ++col) {
                int owner = doc.map().getHex(col, row).owner1;
                // Unowned and own hexes are taken in modes 1 and 2. Hexes of friendly sides and of
                // owner 9 need mode 2 or a human side, and a human side takes enemy hexes too.
                // Owner 0 is settled first, so no later test sees side -1.
                bool take = owner == 0 || owner == side + 1 ||
                            ((owner == 9 || (owner <= 8 && IsFriendly(doc, side, owner - 1))) &&
                             (mode == 2 || human)) ||
                            (human && owner <= 8 && IsEnemy(doc, side, owner - 1));
                if (!take)
                    continue;
                SetPitchBit(area_.data(), col, row);
                SetPitchBit(extended_.data(), col, row);
                // In mode 2 a taken hex with a blocked edge also starts a walk of radius 5 on
                // extended_ alone, which is how that map can come to differ from area_.
                if (mode == 2 && doc.getHexOccupancy(col, row).edgeBlockMask != 0) {
                    KVORHexRangeOrBit mark(doc, extended_.data());
                    mark.run(col, row, 5);
                }
            }
    }
    // The stamp changes after both maps are finished, so a new stamp goes with complete contents.
    noteAreaChanged();
    // 8. Flags.
    flags_.fill(0);
    // Flag 0 tells that the side owns a hex, flag 1 that an enemy does, and flag 2 that there is a
    // hex whose owner has a treaty with the side. Once set, a flag stays until the next run.
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            int owner = doc.map().getHex(col, row).owner1;
            if (owner == side + 1)
                flags_[0] = 1;
            if (owner >= 1 && owner <= 8 && IsEnemy(doc, side, owner - 1))
                flags_[1] = 1;
            if (doc.hasTreatyWithHexOwner(side, col, row))
                flags_[2] = 1;
        }
}

void KVORStrategicAnalysis::updatePowerAfterMove(KVORDocument& doc, int side, int troop, int oldCol,
                                                 int oldRow, int oldStrength, int layer, int category)
{
    // The troop's record must already hold the new position and strength, since the old ones come
    // in as arguments. The side must be the one run() was given, because the change goes to groups
    // 0 and 1, which both contain that side's power.
    TroopRecord& t = Troop(doc, side, troop);
    const bool active = t.IsActive();
    int nc = t.col / 8, nr = t.row / 8;
    // The halving must match the one in run(), so that what is taken away equals what was added.
    int d = (oldStrength + 1) / 2;
    int n = active ? (t.GetStrengthPercent(doc) + 1) / 2 : 0;
    int cat = category < 6 ? category : -1;
    int change;
    // Within one area only the difference is applied: strength 80 falling to 60 gives 30 - 40 =
    // -10. Otherwise the old amount leaves the old area and the new one enters the new area; a
    // troop no longer active is only taken out.
    if (active && oldCol / 8 == nc && oldRow / 8 == nr) {
        change = n - d;
    } else {
        for (int g = 0; g < 2; ++g)
            addPower(g, layer, cat, oldCol / 8, oldRow / 8, -d);
        change = n;
    }
    if (change != 0 && active)
        for (int g = 0; g < 2; ++g)
            addPower(g, layer, cat, nc, nr, change);
}

KVORStrategicAnalysis& StrategicAnalysisOf(KVORDocument& doc)
{
    // The document's services own the analysis. It is created on first use, and also when the link
    // holds an object of another type. A new one has no regions and open area maps until run() is
    // called.
    auto& link = doc.services().strategicAnalysis;
    auto* a = dynamic_cast<KVORStrategicAnalysis*>(link.get());
    if (!a) {
        auto made = std::make_shared<KVORStrategicAnalysis>();
        a = made.get();
        link = made;
    }
    return *a;
}

// ---- Target order ----

void KVORTargetOrder::append(int base)
{
    // position_ stores the place counted from 1, so the 0 that build() fills in cannot be mistaken
    // for a first place.
    order_.push_back(base);
    if (base >= 0 && base < int(position_.size()))
        position_[size_t(base)] = uint16_t(order_.size());
}

bool KVORTargetOrder::pick(KVORDocument& doc, std::vector<Entry>& list)
{
    // Takes the best entry that does not have to wait. Land 39 may not open the order, and lands
    // 35 and 37 take turns: after one 37 has been picked, the next 37 waits until a 35 has caught
    // up.
    for (size_t i = 0; i < list.size();) {
        int base = list[i].base;
        if (isInOrder(base)) {
            // The index stays put, because the erase moves the next entry into this slot.
            list.erase(list.begin() + long(i));
            continue;
        }
        int land = HexLandId(doc, Base(doc, base).col, Base(doc, base).row);
        bool pass = (land == 39 && order_.empty()) || (land == 37 && picked35_ < picked37_) ||
                    (land == 35 && picked37_ < picked35_);
        if (!pass) {
            // The picked entry stays in its list and is erased by a later call as already placed.
            // The same rule removes a base that was picked from the other list.
            append(base);
            picked35_ += land == 35, picked37_ += land == 37;
            return true;
        }
        ++i;
    }
    // If all remaining entries have to wait, the first is taken anyway. Without this, build()
    // would loop forever on a list of such bases.
    if (!list.empty()) {
        int base = list.front().base;
        int land = HexLandId(doc, Base(doc, base).col, Base(doc, base).row);
        append(base);
        picked35_ += land == 35, picked37_ += land == 37;
        list.erase(list.begin());
        return true;
    }
    return false;
}

void KVORTargetOrder::build(KVORDocument& doc, int side)
{
    side_ = side;
    // The old order is cleared before the early returns, so a side without a target, or with no
    // route to its capital, ends up with an empty order.
    position_.assign(size_t(BaseCount(doc)), 0);
    order_.clear();
    picked35_ = picked37_ = 0;
    const int target = SideTargetSide(doc, side);
    if (target < 0 || target >= 8)
        return;
    HexPos own = getCapitalHex(doc, side), their = getCapitalHex(doc, target);
    KVOROptimizeProc capMap(doc, side, own.col, own.row, 14, 3);
    capMap.setMoveLimit(10000);
    capMap.buildMaps();
    const int64_t g = capMap.getRouteCost(their.col, their.row, -1);
    if (g < 0)
        return;
    KVOROptimizeProc tgtMap(doc, side, their.col, their.row, 14, 3);
    tgtMap.setMoveLimit(10000);
    tgtMap.buildMaps();
    // Three rankings: a holds unowned bases by how evenly they lie between the capitals, b the
    // same bases by distance from the own capital, and c the target side's bases by that distance.
    std::vector<Entry> a, b, c;
    // The second pass runs only if the first found no unowned base. It selects by another land
    // value and looks at unowned bases alone, so target bases found by the first pass stay in c.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < BaseCount(doc); ++i) {
            const auto& base = Base(doc, i);
            const auto& L = Land(doc, base.land);
            bool weighted = pass == 0 ? L.layerMask[4] != 0 : L.landValue5 != 0;
            if (!weighted || !(base.owner1 == 0 || (pass == 0 && base.owner1 == target + 1)))
                continue;
            int64_t f = capMap.getRouteCost(base.col, base.row, -1);
            int64_t e = tgtMap.getRouteCost(base.col, base.row, -1);
            // Keeps bases lying between the capitals, whose route costs g. With g 100, a base at f
            // 40 and e 70 stays, while one at e 100 is no nearer to the target than the own
            // capital and drops out.
            if (f < 0 || e < 0 || f > g || e >= g)
                continue;
            if (base.owner1 != 0) {
                c.push_back({uint16_t(i), uint32_t(f)});
            } else {
                int64_t hi = std::max(f, e);
                // The smaller distance as a percentage of the larger: f 40 and e 80 give 50, and
                // 100 means equally far from both. The test for 0 avoids a division by zero.
                a.push_back({uint16_t(i), uint32_t(hi == 0 ? 100 : std::min(f, e) * 100 / hi)});
                b.push_back({uint16_t(i), uint32_t(f)});
            }
        }
        if (!a.empty())
            break;
    }
    // Selection sorts that take the last of equal entries first.
    auto sort = [](std::vector<Entry>& v, bool descending) {
        for (size_t i = 0; i < v.size(); ++i) {
            size_t best = i;
            for (size_t j = i + 1; j < v.size(); ++j) {
                // Accepting equality moves the choice on to the later entry. std::sort would leave
                // the order of equal entries open and could change the targets.
                bool better = descending ? v[j].value >= v[best].value : v[j].value <= v[best].value;
                if (better)
                    best = j;
            }
            std::swap(v[i], v[best]);
        }
    };
    sort(a, true);
    sort(b, false);
    sort(c, false);
    // Each round places up to one base from each list, so evenly placed, near and enemy bases
    // alternate. Entries already placed are erased in the following round, which empties the lists
    // and ends the loop.
    while (!a.empty() || !b.empty() || !c.empty()) {
        pick(doc, a);
        pick(doc, b);
        for (size_t i = 0; i < c.size();) {
            if (isInOrder(c[i].base)) {
                c.erase(c.begin() + long(i));
                continue;
            }
            append(c[i].base);
            break;
        }
    }
}

void KVORTargetOrder::listTargetBases(KVORDocument& doc, std::vector<int>& list, int filter) const
{
    // Bases are appended in target order and the caller's list is not cleared. Filter 0 passes all
    // of them.
    for (int base : order_) {
        const auto& b = Base(doc, base);
        bool pass;
        if (filter == 0) {
            pass = true;
        } else if (filter == 2) {
            // The owner of the hex is read here, not that of the base, since the two are stored
            // separately. Filter 2 leaves out bases on enemy ground.
            int owner = doc.map().getHex(b.col, b.row).owner1;
            pass = !(owner >= 1 && owner <= 8 && IsEnemy(doc, side_, owner - 1));
        } else {
            int owner = doc.map().getHex(b.col, b.row).owner1;
            // Other filter values need an unowned base on a hex that is unowned, the side's own or
            // of owner 9.
            pass = b.owner1 == 0 && (owner == 0 || owner == side_ + 1 || owner == 9);
        }
        if (pass)
            list.push_back(base);
    }
}

} // namespace ov::ai
