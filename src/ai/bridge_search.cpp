// Makeshift bridge searches.
#include "ai/bridge_search.h"

#include "ai/strategic_analysis.h"
#include "ai/target_searches.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "rules/framework/doc_adapter.h"
#include "rules/actions/facility_actions.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::model;
using namespace ov::rules;

namespace {

// The hex's base number (1-based) when its land is the bridge base, else 0.
int BridgeBaseAt(KVORDocument& doc, int col, int row)
{
    return HexLandId(doc, col, row) == LAND_BRIDGE_BASE ? HexBaseNo(doc, col, row) : 0;
}

// Bit d of a mask stands for direction d. The hex on the other side has to open back with (d + 3)
// % 6, so a step in direction 1 is met by bit 4, and a mask of 255 opens all six directions.
bool Opens(int mask, int direction)
{
    return (mask >> direction) & 1;
}
} // namespace

int HexCrossingMask(KVORDocument& doc, int col, int row)
{
    const int land = HexLandId(doc, col, row);
    if (land == LAND_MAKESHIFT_BRIDGE)
        return HexBridgeDirMask(doc, col, row);
    // Bridge base land without a base number falls through to 255, so BaseDirMask is not asked for
    // base -1.
    if (const int b = BridgeBaseAt(doc, col, row); b > 0)
        return BaseDirMask(doc, b - 1);
    return 255;
}

// ---- Building ----

KVORHexRangeBuildBridge::KVORHexRangeBuildBridge(KVORDocument& doc, int side, int troop,
                                                 const KVOROptimizeProc& first, int region,
                                                 const KVOROptimizeProc& second)
    : KVORHexRangeProc(doc), first_(first), second_(second), region_(region),
      width_(std::max(0, MapWidth(doc))), height_(std::max(0, MapHeight(doc))),
      searched_(size_t(width_) * size_t(height_), 255), accepts_(searched_.size(), -1), side_(side), troop_(troop)
{
    // The walk goes on to the next ring only while a ring holds a reached hex.
    ringStopMode_ = 1;
}

bool KVORHexRangeBuildBridge::landTakesBridge(int land)
{
    // Numbers outside 0 to 255 do not fit the table and are asked anew on each call.
    if (land < 0 || land >= 256)
        return Land(doc_, land).flags & 0x20;
    if (landTakes_.empty())
        landTakes_.assign(256, -1);
    int8_t& known = landTakes_[size_t(land)];
    if (known < 0)
        known = (Land(doc_, land).flags & 0x20) ? 1 : 0;
    return known != 0;
}

// Works only on the first walk of this object; a later walk finds nearBridgeLand_ filled and keeps
// the earlier answers, so an object must not outlive a change of terrain.
void KVORHexRangeBuildBridge::beginRange()
{
    if (!nearBridgeLand_.empty() || accepts_.empty())
        return;
    // The hexes whose land takes no bridge are refused here, all at once (as
    // acceptsBridgeHex would on the first ask), and their neighbours noted.
    nearBridgeLand_.assign(accepts_.size(), 0);
    // The lands a hex's own land byte can name, asked first.
    for (int land = 0; land < 256; ++land)
        landTakesBridge(land);
    // Taken after the loop above has allocated and filled the table. An entry still at -1 would
    // read as true in the test below.
    const int8_t* const takes = landTakes_.data();
    const ov::model::HexMap& map = doc_.map();
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            if (!map.isInsideMap(col, row))
                continue;
            const size_t i = size_t(col) + size_t(row) * size_t(width_);
            // A hex without an extra state is its own land (HexLandId).
            const ov::model::HexRecord& h = map.getHex(col, row);
            const bool takesBridge =
                h.GetExtraKind() ? landTakesBridge(HexLandId(doc_, col, row)) : takes[h.land] != 0;
            if (!takesBridge) {
                // Only refusals are final here. Hexes whose land does take a bridge stay at -1
                // until acceptsBridgeHex asks the action about them.
                accepts_[i] = 0;
                continue;
            }
            for (int d = 0; d < 6; ++d) {
                const HexPos q = ov::model::HexNeighbour(col, row, d, width_, height_);
                if (q.col >= 0)
                    nearBridgeLand_[size_t(q.col) + size_t(q.row) * size_t(width_)] = 1;
            }
        }
}

bool KVORHexRangeBuildBridge::acceptsBridgeHex(int col, int row)
{
    // The document stands still while the walk runs: each hex is asked once.
    const bool onMap = IsInsideMap(doc_, col, row) && col < width_ && row < height_;
    // Positions without a slot in the table get a null pointer, so they are worked out each time
    // and never stored.
    int8_t* known = onMap ? &accepts_[size_t(col) + size_t(row) * size_t(width_)] : nullptr;
    if (known && *known >= 0)
        return *known != 0;
    // Only a land that takes a bridge can; the rest is asked of the action.
    if (known && !landTakesBridge(HexLandId(doc_, col, row))) {
        *known = 0;
        return false;
    }
    KVORTroopBuildBridgeAction action(doc_, side_, troop_);
    const bool ok = action.canBridgeHex(col, row) && action.check(col, row, false);
    if (known)
        *known = ok ? 1 : 0;
    return ok;
}

// With closedLand set, a closed crossing opens nowhere; HexCrossingMask alone would give it 255
// like ordinary ground.
int KVORHexRangeBuildBridge::crossingMask(int col, int row, bool closedLand) const
{
    const int land = HexLandId(doc_, col, row);
    if (closedLand && land == LAND_CLOSED_CROSSING)
        return 0;
    return HexCrossingMask(doc_, col, row);
}

void KVORHexRangeBuildBridge::addSite(int fromCol, int fromRow, int32_t value, int key)
{
    list_.Add({int16_t(fromCol), int16_t(fromRow), value, key});
    // The cheapest standing hex found so far lowers bestCost_, which procHex uses to pass over
    // hexes much dearer to reach.
    const int64_t a = first_.getRouteCost(fromCol, fromRow, -1);
    if (a >= 0 && a < bestCost_)
        bestCost_ = int(a);
}

// Tries all six directions from a reached hex. Each one is first tested as a one-hex bridge by
// tryLanding and, when no ground lies behind that hex, as a straight chain by searchChain.
void KVORHexRangeBuildBridge::procHex(int col, int row)
{
    const int64_t a = first_.getRouteCost(col, row, -1);
    if (a < 0)
        return;
    // Set before the cost test below, so that a ring holding only expensive hexes still lets the
    // walk go on.
    ringHit_ = 1;
    // With a best cost of 20, a hex at 30 is still examined and one at 31 is not. Entries added
    // before a cheaper site turned up stay in the list.
    if (a > bestCost_ + 10)
        return;
    // No neighbour can take a bridge: every direction below would be refused.
    if (!nearBridgeLand_.empty() && col < width_ && row < height_ &&
        !nearBridgeLand_[size_t(col) + size_t(row) * size_t(width_)])
        return;
    const int land = HexLandId(doc_, col, row);
    if (land == LAND_CLOSED_CROSSING || (land == LAND_BRIDGE_BASE && HexBaseNo(doc_, col, row) == 0))
        return;
    const int mask = land == LAND_MAKESHIFT_BRIDGE ? HexBridgeDirMask(doc_, col, row)
                     : land == LAND_BRIDGE_BASE  ? BaseDirMask(doc_, HexBaseNo(doc_, col, row) - 1)
                                                 : 255;
    // The cost over second_ to the standing hex is the yardstick for the detour: a landing in
    // region_ that second_ reaches for at most p + 12 is not worth a bridge. With p = 5, a landing
    // at 17 is refused and one at 18 is taken.
    const int64_t p = second_.getRouteCost(col, row, -1);
    for (int d = 0; d < 6; ++d) {
        if (!Opens(mask, d))
            continue;
        // tryLanding and searchChain read dir_ too, so a bridge runs on in the one direction
        // chosen here.
        dir_ = d;
        // The answers kept per hex are read here first: most hexes take no bridge.
        const HexPos q = ov::model::HexNeighbour(col, row, d, width_, height_);
        if (q.col < 0 || accepts_[size_t(q.col) + size_t(q.row) * size_t(width_)] == 0 ||
            !acceptsBridgeHex(q.col, q.row) || !CanCrossHexEdge(doc_, col, row, d))
            continue;
        // A bridge base next to the site that opens towards it already serves.
        bool served = false;
        // The six neighbours include the standing hex itself, so a start on a bridge base that
        // opens towards the site also counts as served.
        for (int e = 0; e < 6 && !served; ++e) {
            const HexPos n = Neighbour(doc_, q.col, q.row, e);
            const int b = IsInsideMap(doc_, n.col, n.row) ? HexBaseNo(doc_, n.col, n.row) : 0;
            served = b > 0 && Opens(BaseDirMask(doc_, b - 1), (e + 3) % 6);
        }
        if (served)
            continue;
        bool landfall = false;
        // Ground behind the site ends the attempt even when the landing was refused, since a chain
        // cannot run on over it.
        if (tryLanding(q.col, q.row, col, row, true, p + 12, landfall) || landfall)
            continue;
        // Only the hexes touched by the last chain are reset, which spares clearing the whole map
        // for each direction.
        for (const uint32_t i : searchedHexes_)
            searched_[i] = 255;
        searchedHexes_.clear();
        searchChain(q.col, q.row, 2, col, row, p + 13);
    }
}

// Looks one hex further along dir_ for ground to land on. The result tells whether the landing is
// worth a bridge, while landfall tells that ground was met at all; the early returns leave
// landfall as the caller set it, so it must start as false.
bool KVORHexRangeBuildBridge::tryLanding(int col, int row, int fromCol, int fromRow, bool entries,
                                         int64_t limit, bool& landfall)
{
    const HexPos t = Neighbour(doc_, col, row, dir_);
    if (!IsInsideMap(doc_, t.col, t.row) || !CanCrossHexEdge(doc_, col, row, dir_) ||
        HexDistance({fromCol, fromRow}, t) <= 1)
        return false;
    RegionMap& regions = StrategicAnalysisOf(doc_).getRegionMap();
    const int region = regions.getRegion(t.col, t.row);
    if (region <= 0)
        return false;
    // Only one-hex bridges test whether the landing opens towards them; for chains the mask is 255
    // and the test passes.
    const int mask = entries ? crossingMask(t.col, t.row, true) : 255;
    if (!Opens(mask, (dir_ + 3) % 6))
        return false;
    landfall = true;
    const int64_t c = second_.getRouteCost(t.col, t.row, -1);
    // Ground of another region is accepted whatever second_ says; only ground of region_ itself
    // has to be a long way round.
    if (region == region_ && c >= 0 && c <= limit)
        return false;
    // A landing with a nonzero land value 9 gets key 0 and so sorts before other one-hex bridges.
    // Chains add their own entry in searchChain.
    if (entries)
        addSite(fromCol, fromRow, PackPair(col, row, t.col, t.row),
                doc_.getHexLandValue(t.col, t.row, 9) != 0 ? 0 : 1);
    return true;
}

// Adds one more bridge hex along dir_ and calls itself until ground is met. It returns the number
// of bridge hexes, or -1 when the chain fails. For three hexes the call at depth 2 finds no
// ground, the call at depth 3 lands and returns 3, and the depth 2 call then stores a single entry
// with key 3.
int KVORHexRangeBuildBridge::searchChain(int col, int row, int depth, int fromCol, int fromRow, int64_t limit)
{
    const HexPos p = Neighbour(doc_, col, row, dir_);
    if (!IsInsideMap(doc_, p.col, p.row) || !CanCrossHexEdge(doc_, col, row, dir_) ||
        !acceptsBridgeHex(p.col, p.row))
        return -1;
    const size_t at = size_t(p.col) + size_t(p.row) * size_t(width_);
    uint8_t& seen = searched_[at];
    // A hex already reached at the same or a smaller depth is not searched again. As an untouched
    // hex holds 255, this also stops a chain at that depth, so the value always fits the byte.
    if (depth >= seen)
        return -1;
    if (seen == 255)
        searchedHexes_.push_back(uint32_t(at));
    seen = uint8_t(depth);
    bool landfall = false;
    if (tryLanding(p.col, p.row, col, row, false, limit, landfall)) {
        if (depth == 2)
            addSite(fromCol, fromRow, PackPair(col, row, p.col, p.row), 2);
        return depth;
    }
    if (landfall)
        return -1;
    // Each further bridge hex raises the allowed detour by one, matching the step from p + 12 to p
    // + 13 in procHex.
    const int s = searchChain(p.col, p.row, depth + 1, fromCol, fromRow, limit + 1);
    if (s != -1 && depth == 2)
        addSite(fromCol, fromRow, PackPair(col, row, p.col, p.row), s);
    return s;
}

int KVORHexRangeBuildBridge::endRange()
{
    // Shorter bridges come first, as the key is the length class.
    list_.Sort(HexPositionList::KeyAscending);
    return list_.Count();
}

// ---- Defensive demolition ----

void KVORHexRangeDestroyBridgeDefensive::procHex(int col, int row)
{
    // owner1 counts from 1, so a hex without an owner gives -1 here and passes the friendly test.
    const int owner = doc_.map().getHex(col, row).owner1 - 1;
    if (owner >= 0 && owner < 8 && IsFriendly(doc_, side_, owner))
        return;
    KVORStrategicAnalysis& analysis = StrategicAnalysisOf(doc_);
    // While the analysis owns no hex, only bridges on enemy-owned hexes are considered.
    if (!analysis.ownsAnyHex() && !(owner >= 0 && owner < 8 && IsEnemy(doc_, side_, owner)))
        return;
    const int land = HexLandId(doc_, col, row);
    bool target = land == LAND_MAKESHIFT_BRIDGE;
    if (const int b = BridgeBaseAt(doc_, col, row); b > 0) {
        const BaseRecord& base = Base(doc_, b - 1);
        const int o = base.owner1 - 1;
        // A standing base counts when it has no owner or an enemy one; a destroyed base has
        // nothing left to demolish.
        target = !base.IsDestroyed() && (o < 0 || IsEnemy(doc_, o, side_));
    }
    if (!target)
        return;
    RegionMap& regions = analysis.getRegionMap();
    const int region = regions.getRegion(col, row);
    HexPos attack{-1, -1};
    // One above the limit, so that the strict comparison below still admits a neighbour costing
    // exactly costLimit_.
    int64_t best = int64_t(costLimit_) + 1;
    std::vector<HexPos> joined;
    for (int d = 0; d < 6; ++d) {
        const HexPos n = Neighbour(doc_, col, row, d);
        if (!IsInsideMap(doc_, n.col, n.row))
            continue;
        const int64_t c = map_.getRouteCost(n.col, n.row, -1);
        if (c >= 0 && c < best)
            best = c, attack = n;
        if (regions.getRegion(n.col, n.row) == region)
            joined.push_back(n);
    }
    if (attack.col < 0)
        return;
    // The bridge may go only when every neighbour of its region stays joined
    // to the attack hex without it.
    regions.floodExcluding(doc_, attack.col, attack.row, col, row);
    bool keepsJoined = true;
    for (const HexPos& n : joined)
        keepsJoined = keepsJoined && regions.isFlooded(n.col, n.row);
    // The flood is given back before either way out, so it has to be read completely by this
    // point.
    regions.releaseFlood();
    if (!keepsJoined)
        return;
    // The key unpacks by remainder and division: column 3, row 2 is stored as 131075.
    list_.Add({int16_t(attack.col), int16_t(attack.row), int32_t(best), int64_t(col) + 65536 * int64_t(row)});
}

int KVORHexRangeDestroyBridgeDefensive::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

// ---- Makeshift bridges ----

void KVORHexRangeDestroyMakeShiftBridge::procHex(int col, int row)
{
    if (HexLandId(doc_, col, row) != LAND_MAKESHIFT_BRIDGE)
        return;
    const int n = doc_.map().findBridgeAt(col, row);
    const MakeshiftBridgeRecord* bridge = n >= 0 ? doc_.map().getBridge(n) : nullptr;
    if (!bridge || bridge->value1 > limit_)
        return;
    if (mode_ == 0) {
        TroopRef t;
        if (!HexTroop(doc_, col, row, kGroundLayer, t) || !IsEnemy(doc_, side_, SideOfCode(t.side)))
            return;
        const WeaponInfo_t* w = TroopWeapon(doc_, t.side, t.index);
        // A troop found in the ground layer whose weapon belongs to another layer is not counted.
        if (!w || w->GetLayer() != kGroundLayer)
            return;
        // Eight members at a unit price of 100 make 800 and just qualify. The product is 64 bits
        // wide and is cut to the entry's 32 bits when stored.
        const int64_t worth = int64_t(Troop(doc_, t.side, t.index).CountMembers()) * w->unitPrice;
        if (worth >= 800)
            list_.Add({int16_t(col), int16_t(row), int32_t(std::min<int64_t>(worth, INT32_MAX)), 0});
        return;
    }
    const int mask = HexBridgeDirMask(doc_, col, row);
    for (int d = 0; d < 6; ++d) {
        if (!Opens(mask, d))
            continue;
        const HexPos q = Neighbour(doc_, col, row, d);
        // An end is joined when the neighbour opens back towards it, which ordinary ground with
        // mask 255 does. An end at the map's edge counts as loose, and a bridge with two loose
        // ends is listed twice.
        if (IsInsideMap(doc_, q.col, q.row) && Opens(HexCrossingMask(doc_, q.col, q.row), (d + 3) % 6))
            continue;
        list_.Add({int16_t(col), int16_t(row), 0, 0});
    }
}

int KVORHexRangeDestroyMakeShiftBridge::endRange()
{
    // Puts the most valuable troop first in mode 0; in the other modes the values are all 0 and
    // give no order.
    list_.Sort(HexPositionList::ValueDescending);
    return list_.Count();
}

} // namespace ov::ai
