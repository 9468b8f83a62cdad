// The stage set-up: the last step of every map load. It writes the default
// rule options, turns the unit placements into troops, the side set-ups into
// side records and the raw hex records into hexes, all through the
// document's map block table, then swaps the player's chosen side into the
// first slot and runs the scenario set-up.
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/game_events.h"
#include "model/game_variables.h"
#include "model/hex_map.h"
#include "model/map_loader.h"
#include "model/scenario_setup.h"
#include "model/scenario_state.h"
#include "model/sides_troops.h"
#include "model/training_number.h"
#include "model/turn_state.h"

#include <algorithm>
#include <cstring>

namespace ov::model {

namespace {

constexpr int kNoWeaponTable = 150;
constexpr uint16_t kDefaultCharacter1 = 502;
constexpr uint8_t kKeepOptionsMarker = 200;

// Options the stage set-up forces: 0 for the first list, 1 for the second.
constexpr int kOptionsOff[] = {0, 3, 5, 6, 8, 9, 10, 15, 18, 22, 26, 40, 45, 46, 47, 48, 50, 51};
constexpr int kOptionsOn[] = {4,  7,  11, 12, 13, 14, 16, 17, 20, 21, 24, 27, 28, 29,
                              30, 31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 49};
// Options a marker of 200 keeps over the reset to the defaults.
constexpr int kKeptOptions[] = {31, 16, 38, 41, 42, 43};

// The side the player chose + 1 (0 for none): the phase record's training
// number, the row of the training briefing's side table.
int ChosenSide(const KVORDocument& doc)
{
    return GetTrainingNumber(doc.turn().phase());
}

void ForceDefaultOptions(KVORDocument& doc)
{
    auto& defaults = doc.tables().defaultRuleOptions();
    for (int o : kOptionsOff)
        defaults[size_t(o) + 1] = 0;
    for (int o : kOptionsOn)
        defaults[size_t(o) + 1] = 1;
    defaults[2] = ChosenSide(doc) == 0 ? 1 : 0;
}

// With the first flag byte set the current options go back to the defaults;
// a marker of 200 keeps its own value of a few options.
void ResetOptionsToDefaults(KVORDocument& doc)
{
    auto& current = *doc.mapBlockTable().ruleOptions;
    const auto kept = current;
    current = doc.tables().defaultRuleOptions();
    if (kept[0] != kKeepOptionsMarker)
        return;
    current[0] = kept[0];
    for (int o : kKeptOptions)
        current[size_t(o) + 1] = kept[size_t(o) + 1];
}

void CopySide(KVORDocument& doc, const MapSideSetup& S, int j, SideRecord& R)
{
    R = SideRecord();
    std::memcpy(R.name.data(), S.bytes.data(), R.name.size());
    R.name.back() = 0;
    R.setupByte42 = S.bytes[42];
    R.inPlay = S.bytes[43];
    R.friendMask = uint8_t(S.FriendMask() | (S.InPlay() ? (1 << j) : 0));
    R.weaponTableNo = S.bytes[45];
    R.profileNo1 = uint8_t(S.Kind() + 1);
    R.unitCapacity = uint16_t(S.UnitCount());
    R.productionLimit = uint16_t(S.Word60());
    R.treatyMask = S.TreatyBits();
    R.funds = S.StartingFunds();
    R.startingFunds = S.StartingFunds();
    R.state = S.InPlay() ? 1 : 0;
    R.SetWords58(-1, -1);
    R.costPercent = S.InPlay() ? 100 : 0;
    std::memcpy(R.bytes128.data(), &S.bytes[54], 5);
    R.maxFunds = S.FundsLimit() < uint32_t(std::max(R.funds, 0)) ? uint32_t(R.funds) : S.FundsLimit();
    auto& copies = doc.sides().sideWeaponTableCopies();
    SideWeaponTable* table = doc.mapBlockTable().WeaponTable(j);
    if (R.weaponTableNo < kNoWeaponTable && R.weaponTableNo < copies.size() && table)
        *table = copies[R.weaponTableNo];
    if (R.profileNo1 >= kNamedKindLimit)
        R.profileNo1 = 0;
    uint32_t shares = S.ProductionShares();
    std::memcpy(R.productionShares.data(), &shares, 4);
}

void CopyHex(const MapHexBytes& raw, HexRecord& H, HexOccupancy& O)
{
    const auto& M = raw.bytes;
    H.land = H.landAsLoaded = M[0];
    H.linkTile = uint16_t(M[2] | (M[3] << 8));
    H.road = M[4];
    H.extraState = H.extraStateAsLoaded = M[5];
    O.base1 = M[1];
    O.basePicture = uint16_t(M[6] | (M[7] << 8));
    O.baseByteB = M[9];
    O.baseByteA = M[8];
    O.baseLayer = M[10];
    H.owner1 = M[11] & 15;
    H.edgeKinds = {M[12], M[13], M[14]};
    H.scenarioSideMask = M[16];
    H.mineMark = M[15];
    H.mineCount = M[16];
    H.sideMarkMask = M[17];
    H.mapFlags = uint8_t((M[18] == 1 ? 1 : 0) | (M[19] == 1 ? 2 : 0));
    H.bridgeMarker = (M[20] >= 1 && M[20] <= 8) ? uint8_t(M[20] + 1) : 0;
}

} // namespace

bool MapDataLoader::SetupStage(KVORDocument& doc)
{
    MapBlockTable& blocks = Targets(doc);

    int stage = 0;
    if (GetGameVariable("Select_Stage_ID", stage))
        doc.events().setStageNumber(stage);

    ForceDefaultOptions(doc);
    ApplySavedOptionsToDocument(doc);

    for (int s = 0; s < 8; ++s)
        blocks.Side(s)->unitCapacity = uint16_t(map_.sides[s].InPlay() ? map_.sides[s].UnitCount() : 0);

    if (doc.turn().getFirstFlagByte() == 1)
        ResetOptionsToDefaults(doc);

    for (int s = 0; s < 8; ++s) {
        const MapSideSetup& setup = map_.sides[s];
        if (!setup.InPlay() || blocks.TroopCount(s) == 0)
            continue;
        for (int i = 0; i < setup.UnitCount() && i < int(placements_[s].size()); ++i) {
            const TroopRecord& p = placements_[s][size_t(i)];
            TroopRecord* t = blocks.Troop(s, i);
            if (!t)
                break;
            if (!doc.tables().isWeaponKnown(p.weaponNo))
                continue;
            *t = TroopRecord();
            if (!p.IsValid())
                continue;
            // The placement's own bytes 80-83, 88-91 and 109 stay behind.
            *t = p;
            t->name = {};
            t->orderLink = t->carrierStrength = 0;
            t->originNo = 0;
            t->originKind = 0;
            t->characterNo1 = p.characterNo1 >= 2 ? p.characterNo1 : kDefaultCharacter1;
            t->side = 0;
            t->bytes163 = {};
            t->skillList = {};
            t->experience = 0;
            t->equipment = {};
            doc.buildTroopWeaponState(s, i, false);
        }
    }

    for (int j = 0; j < 8; ++j)
        CopySide(doc, map_.sides[j], j, *blocks.Side(j));

    int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    size_t hexes = std::min(size_t(w) * size_t(h), map_.hexes.size());
    for (size_t k = 0; k < hexes; ++k) {
        HexRecord* H = blocks.Hex(k);
        HexOccupancy* O = blocks.Occupancy(k);
        if (H && O)
            CopyHex(map_.hexes[k], *H, *O);
    }
    doc.map().noteTerrainChanged();

    int chosen = ChosenSide(doc);
    // A chosen side the map leaves out of play is never swapped in.
    if (chosen > 1 && chosen <= 8 && map_.sides[size_t(chosen - 1)].InPlay())
        SwapChosenSide(doc, chosen - 1);
    return SetupScenario(doc);
}

// Sides 0 and s trade places: the player's chosen side plays from slot 0.
// The side records themselves stay; troops, unit counts, extra slots,
// facility owners and friendships move.
void MapDataLoader::SwapChosenSide(KVORDocument& doc, int s)
{
    MapBlockTable& blocks = Targets(doc);
    ScenarioState& st = doc.scenario();

    doc.sides().swapMainTroopArrays(0, s);
    int count0 = map_.sides[0].UnitCount();
    map_.sides[0].SetUnitCount(map_.sides[size_t(s)].UnitCount());
    map_.sides[size_t(s)].SetUnitCount(count0);
    std::swap(st.extraSlots[0], st.extraSlots[size_t(s)]);
    for (int side : {0, s})
        doc.sides().setSideWeaponCapacity(side, map_.sides[size_t(side)].UnitCount(), ExtraSlots(doc, side));
    std::swap(blocks.Side(0)->unitCapacity, blocks.Side(s)->unitCapacity);

    // Facility owners are still owner codes (side + 1) here.
    if (blocks.occupancy)
        for (HexOccupancy& o : *blocks.occupancy) {
            if (o.base1 == s + 1)
                o.base1 = 1;
            else if (o.base1 == 1)
                o.base1 = uint16_t(s + 1);
        }

    // Every other side's friendship with 0 and with s trade places too.
    for (int n = 1; n < 8; ++n) {
        if (n == s)
            continue;
        bool withS = doc.sides().isFriendlySide(n, s), with0 = doc.sides().isFriendlySide(n, 0);
        uint8_t& mask = blocks.Side(n)->friendMask;
        mask = uint8_t((mask & ~(1 | (1 << s))) | (withS ? 1 : 0) | (with0 ? (1 << s) : 0));
    }
    SideRecord& side0 = *blocks.Side(0);
    SideRecord& sideS = *blocks.Side(s);
    if (!doc.sides().isFriendlySide(s, 0)) {
        sideS.friendMask &= uint8_t(~(1 << s));
        side0.friendMask &= uint8_t(~1);
    }
    std::swap(side0.friendMask, sideS.friendMask);
    sideS.friendMask |= uint8_t(1 << s);
    side0.friendMask |= 1;

    // The skilled weapon records are laid out by side capacity: with the
    // arrays and capacities moved, every troop takes its record again.
    for (int side = 0; side < 8; ++side)
        for (int i = 0; i < blocks.TroopCount(side); ++i)
            if (blocks.Troop(side, i)->IsValid())
                doc.buildTroopWeaponState(side, i, false);
}

} // namespace ov::model
