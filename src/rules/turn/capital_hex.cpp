// The side's capital hex.
#include "rules/turn/capital_hex.h"

#include "model/game_document.h"
#include "model/map_file.h"
#include "rules/map/capital_maps.h"

#include <vector>

namespace ov::rules {

using namespace ov::model;

namespace {

constexpr int kHeadquartersUnitType = 34;
constexpr int kMarkedPointBonus = 100000;

struct CapitalCandidate
{
    int base;
    uint32_t score;
};

// A base on a marked map point whose flag byte (the record's last byte) is set.
bool CapitalOnMarkedPoint(KVORDocument& doc, const BaseRecord& b)
{
    // Checked before the occupancy lookup, which needs a hex on the map.
    if (!IsInsideMap(doc, b.col, b.row))
        return false;
    // Record numbers count from 1, so number 1 reads index 0 and anything below 1 means no record.
    int n = doc.getHexOccupancy(b.col, b.row).mapRecord1;
    if (n < 1 || n > kMapRecordCapacity || !doc.map().isMapRecordUsed(n - 1))
        return false;
    return doc.map().mapRecords()[n - 1].bytes[36] != 0;
}

} // namespace

// Reads the stored hex but never writes it. The result can depend on a random draw, so two calls
// may differ while leading bases are tied and none is the stored hex.
HexPos FindCapitalHex(KVORDocument& doc, int side)
{
    for (int r = 0; r < MapHeight(doc); ++r)
        for (int c = 0; c < MapWidth(doc); ++c) {
            if (LandKind(doc, HexLandId(doc, c, r)) != kCapitalLandKind)
                continue;
            int n = HexBaseNo(doc, c, r);
            // Base numbers and owners both count from 1: side 0 owns the bases whose owner1 is 1.
            if (n > 0 && n <= BaseCount(doc) && Base(doc, n - 1).owner1 == side + 1)
                return {c, r};
        }
    // The first matching troop in list order wins, whatever its position.
    for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
        const TroopRecord& t = doc.sides().getTroop(side, i);
        const WeaponInfo_t* w = t.Weapon(doc);
        if (t.IsActive() && w && w->unitType == kHeadquartersUnitType)
            return {t.col, t.row};
    }
    std::vector<CapitalCandidate> list;
    for (int n = 0; n < BaseCount(doc); ++n) {
        const BaseRecord& b = Base(doc, n);
        if (b.owner1 != side + 1)
            continue;
        // Land value outweighs occupants ten to one: value 7 with 3 occupants scores 73, or 100073
        // on a marked point.
        uint32_t score = uint32_t(Land(doc, b.land).landValue5) * 10u + uint32_t(b.CountOccupants());
        if (CapitalOnMarkedPoint(doc, b))
            score += kMarkedPointBonus;
        list.push_back({n, score});
    }
    if (!list.empty()) {
        // Highest score first; a later entry takes the lead only when strictly higher.
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            size_t best = i;
            for (size_t j = i + 1; j < list.size(); ++j)
                if (list[j].score > list[best].score)
                    best = j;
            if (best != i)
                std::swap(list[i], list[best]);
        }
        // After the sort the tied leaders stand together at the front: scores 90, 90, 70 give a
        // run of 2.
        size_t run = 1;
        while (run < list.size() && list[run].score == list[0].score)
            ++run;
        // A stored hex among the leaders is kept, so a tie alone does not move the capital and
        // discard its distance maps.
        HexPos stored = SideCapitalHex(doc, side);
        for (size_t i = 0; i < run; ++i) {
            const BaseRecord& b = Base(doc, list[i].base);
            if (b.col == stored.col && b.row == stored.row)
                return {b.col, b.row};
        }
        const BaseRecord& b = Base(doc, list[size_t(GetRandom(doc, 0, int(run) - 1))].base);
        return {b.col, b.row};
    }
    // Reached only when the side owns no base at all.
    return {MapWidth(doc) / 2, MapHeight(doc) / 2};
}

void UpdateCapitalHex(KVORDocument& doc, int side)
{
    if (side < 0 || side > 7)
        return;
    // The search must come before the store below, since it settles ties by the old hex.
    HexPos h = FindCapitalHex(doc, side);
    HexPos stored = SideCapitalHex(doc, side);
    if (h.col != stored.col || h.row != stored.row)
        invalidateDistanceMaps(doc, side);
    SetSideCapitalHex(doc, side, h.col, h.row);
}

} // namespace ov::rules
