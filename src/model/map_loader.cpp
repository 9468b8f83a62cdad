#include "model/map_loader.h"

#include "model/byte_io.h"
#include "model/data_access.h"
#include "model/scenario_setup.h"
#include "model/scenario_state.h"

#include <algorithm>
#include <cstring>

namespace ov::model {

namespace {

constexpr size_t kCharTableEntry = 48;
constexpr size_t kCharTableName = 32;
constexpr size_t kMaxPath = 259;
constexpr int kNoWeaponTable = 150;
constexpr int kNamedKindLimit = 50;
constexpr uint16_t kDefaultCharacter1 = 502;

// Image offset, troop stored offset, size.
struct PlacementField
{
    uint16_t image, troop, size;
};
constexpr PlacementField kPlacementFields[] = {
    {0, 4, 1},     {36, 40, 2},   {38, 42, 4},   {42, 46, 5},    {48, 52, 2},   {50, 54, 2},
    {52, 56, 2},   {56, 58, 2},   {58, 60, 16},  {74, 76, 2},    {76, 78, 2},   {78, 80, 12},
    {90, 92, 6},   {96, 98, 1},   {97, 99, 10},  {108, 110, 12}, {120, 122, 1}, {122, 124, 18},
    {140, 142, 6}, {146, 148, 1}, {147, 149, 5}, {152, 154, 1},  {156, 158, 4},
};

// Options the stage set-up forces: 0 for the first list, 1 for the second.
constexpr int kOptionsOff[] = {0, 3, 5, 6, 8, 9, 10, 15, 18, 22, 26, 40, 45, 46, 47, 48, 50, 51};
constexpr int kOptionsOn[] = {4,  7,  11, 12, 13, 14, 16, 17, 20, 21, 24, 27, 28, 29,
                              30, 31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 49};

} // namespace

TroopRecord PlacementFromImage(const KVORDocument& doc, const MapUnitImage& u, int index)
{
    uint8_t stored[kTroopRecordSize] = {};
    for (const PlacementField& f : kPlacementFields)
        std::memcpy(stored + f.troop, &u.bytes[f.image], f.size);
    StoreU16(stored + 156, uint16_t(index + 1));
    TroopRecord t;
    ReadTroopRecord(stored, t);
    char name[35] = {};
    std::memcpy(name, &u.bytes[1], 34);
    t.displayName = doc.findWeaponName(name);
    return t;
}

MapDataLoader& GetMapDataLoader()
{
    static MapDataLoader loader;
    return loader;
}

bool MapDataLoader::Refuse(const char* what, const char* name)
{
    error_ = std::string(name ? name : "map") + ": " + what;
    ModelLog("map %s refused: %s", name ? name : "image", what);
    return false;
}

void MapDataLoader::ClearExtraSlots(KVORDocument& doc)
{
    ScenarioState& st = GetScenarioState();
    if (!doc.isStory() || st.resume != 1)
        st.extraSlots = {};
}

void MapDataLoader::ReadCharTable(const char* name)
{
    ScenarioState& st = GetScenarioState();
    st.charTableValues = {};
    std::vector<uint8_t> table;
    if (!LoadDataFile("CHARA/CHAR_TABLE.DAT", table))
        return;
    for (size_t at = 0; at + kCharTableEntry <= table.size(); at += kCharTableEntry) {
        char entry[kCharTableName + 1] = {};
        std::memcpy(entry, &table[at], kCharTableName);
        if (std::strcmp(entry, name) != 0)
            continue;
        for (int s = 0; s < 8; ++s)
            st.charTableValues[s] = LoadU16(&table[at + kCharTableName + 2 * s]);
        return;
    }
}

bool MapDataLoader::LoadMap(KVORDocument& doc, const char* name)
{
    error_.clear();
    if (!name)
        return Refuse("no name", name);
    std::string path = std::string("Map/") + name;
    bool pathFits = path.size() + 1 <= kMaxPath;
    if (pathFits)
        ReadCharTable(name);
    ClearExtraSlots(doc);
    ResetScenario(doc);
    if (!pathFits)
        return Refuse("path too long", name);
    std::vector<uint8_t> data;
    if (!LoadDataFile(path.c_str(), data))
        return Refuse("file missing or unreadable", name);
    std::string why;
    if (!ParseMapFile(data.data(), data.size(), MapForm::File, map_, &why))
        return Refuse(why.c_str(), name);
    return Apply(doc, true);
}

bool MapDataLoader::LoadMapImage(KVORDocument& doc, const uint8_t* image, size_t size)
{
    error_.clear();
    GetScenarioState().extraSlots = {};
    ResetScenario(doc);
    std::string why;
    if (!image || !ParseMapFile(image, size, MapForm::Image, map_, &why))
        return Refuse(image ? why.c_str() : "no image", nullptr);
    return Apply(doc, false);
}

bool MapDataLoader::ReadMapPreview(MapPreview* preview, const char* name)
{
    if (!preview)
        return false;
    std::vector<uint8_t> data;
    MapFile map;
    if (!name || !LoadDataFile((std::string("Map/") + name).c_str(), data) ||
        !ParseMapFile(data.data(), data.size(), MapForm::File, map, nullptr))
        return true;
    if (preview->scenario)
        std::memcpy(preview->scenario, map.scenario.data(), kScenarioBlockSize);
    if (preview->header)
        std::memcpy(preview->header, map.header.bytes.data(), MapHeader::kSize);
    if (preview->sides)
        for (int j = 0; j < map.sideCount; ++j)
            std::memcpy(preview->sides + j * kMapSideSetupSize, map.sides[j].bytes.data(), kMapSideSetupSize);
    if (preview->hexes)
        for (size_t k = 0; k < map.hexes.size(); ++k)
            std::memcpy(preview->hexes + k * kMapHexSize, map.hexes[k].bytes.data(), kMapHexSize);
    return true;
}

void MapDataLoader::FreeBuffers()
{
    for (auto& p : placements_)
        p.clear();
}

bool MapDataLoader::Apply(KVORDocument& doc, bool fromFile)
{
    ScenarioState& st = GetScenarioState();
    st.scenarioBlock = map_.scenario;
    doc.mapHeader() = map_.header;
    AllocateHexArrays(doc);

    // Rule options start from the defaults of rule class 0; a map file gives
    // only the length of its option section.
    const auto& defaults = doc.getRuleClass(0).options;
    size_t n = fromFile ? std::min<size_t>(map_.ruleOptionSize, kRuleOptionSize) : kRuleOptionSize;
    std::memcpy(doc.ruleOptions().data(), defaults.data(), n);

    MapRecord* records = doc.mapRecords();
    for (size_t i = 0; i < map_.records.size() && i < size_t(kMapRecordCapacity); ++i)
        records[i] = map_.records[i];

    for (int s = 0; s < 8; ++s)
        if (st.resume == 1)
            map_.sides[s].SetUnitCount(doc.getSide(s).unitCapacity);

    for (int s = 0; s < 8; ++s) {
        const MapSideSetup& setup = map_.sides[s];
        int extra = st.extraSlots[s] > 0 ? st.extraSlots[s] : 0;
        doc.setSideWeaponCapacity(s, setup.InPlay() ? setup.UnitCount() : 0, extra);
        if (setup.InPlay())
            PrepareTroopArrays(doc, s, setup.UnitCount() + extra);
    }

    for (int s = 0; s < 8; ++s) {
        MapSideSetup& setup = map_.sides[s];
        if (!setup.InPlay())
            setup.SetUnitCount(0);
        int extra = st.extraSlots[s] > 0 ? st.extraSlots[s] : 0;
        int capacity = setup.UnitCount() + extra;
        placements_[s].assign(size_t(capacity), TroopRecord());
        const auto& units = map_.units[s];
        for (int f = 0; f < capacity && f < int(units.size()); ++f)
            placements_[s][f] = PlacementFromImage(doc, units[f], f);
    }
    return SetupStage(doc);
}

bool MapDataLoader::SetupStage(KVORDocument& doc)
{
    // Forced options over the defaults (option n is byte n + 1).
    auto& options = doc.ruleOptions();
    for (int o : kOptionsOff)
        options[o + 1] = 0;
    for (int o : kOptionsOn)
        options[o + 1] = 1;
    options[2] = doc.phase().bytes[2340] == 0 && doc.phase().bytes[2341] == 0 ? 1 : 0;

    for (int s = 0; s < 8; ++s)
        doc.getSide(s).unitCapacity = uint16_t(map_.sides[s].InPlay() ? map_.sides[s].UnitCount() : 0);

    for (int s = 0; s < 8; ++s) {
        const MapSideSetup& setup = map_.sides[s];
        if (!setup.InPlay() || doc.getTroopCount(s) == 0)
            continue;
        for (int i = 0; i < setup.UnitCount() && i < int(placements_[s].size()) && i < doc.getTroopCount(s);
             ++i) {
            const TroopRecord& p = placements_[s][i];
            if (!doc.isWeaponKnown(p.weaponNo))
                continue;
            TroopRecord& t = doc.getTroop(s, i);
            t = TroopRecord();
            if (!p.IsValid())
                continue;
            t = p;
            t.name = {};
            t.orderLink = t.carrierStrength = 0;
            t.originNo = 0;
            t.originKind = 0;
            t.characterNo1 = p.characterNo1 >= 2 ? p.characterNo1 : kDefaultCharacter1;
            t.side = 0;
            t.bytes163 = {};
            t.skillList = {};
            t.experience = 0;
            t.equipment = {};
            doc.buildTroopWeaponState(s, i, false);
        }
    }

    for (int j = 0; j < 8; ++j) {
        const MapSideSetup& S = map_.sides[j];
        SideRecord& R = doc.getSide(j);
        R = SideRecord();
        std::memcpy(R.name.data(), S.bytes.data(), R.name.size());
        R.name.back() = 0;
        R.setupByte42 = S.bytes[42];
        R.inPlay = S.bytes[43];
        R.friendMask = uint8_t(S.FriendMask() | (S.InPlay() ? (1 << j) : 0));
        R.weaponTableNo = S.bytes[45];
        R.profileNo1 = uint8_t(S.Kind() + 1);
        R.unitCapacity = uint16_t(S.UnitCount());
        R.word122 = uint16_t(S.Word60());
        R.treatyMask = S.TreatyBits();
        R.funds = S.StartingFunds();
        R.startingFunds = S.StartingFunds();
        R.state = S.InPlay() ? 1 : 0;
        R.SetWords58(-1, -1);
        R.costPercent = S.InPlay() ? 100 : 0;
        std::memcpy(R.bytes128.data(), &S.bytes[54], 5);
        R.maxFunds = S.FundsLimit() < uint32_t(std::max(R.funds, 0)) ? uint32_t(R.funds) : S.FundsLimit();
        auto& copies = doc.sideWeaponTableCopies();
        if (R.weaponTableNo < kNoWeaponTable && R.weaponTableNo < copies.size())
            doc.setSideWeaponTable(j, copies[R.weaponTableNo]);
        if (R.profileNo1 >= kNamedKindLimit)
            R.profileNo1 = 0;
        uint32_t v328 = S.Value328();
        std::memcpy(R.productionShares.data(), &v328, 4);
    }

    int w = doc.mapWidth(), h = doc.mapHeight();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const auto& M = map_.hexes[size_t(col) + size_t(row) * size_t(w)].bytes;
            HexRecord& H = doc.getHex(col, row);
            HexOccupancy& O = doc.getHexOccupancy(col, row);
            H.land = H.landAsLoaded = M[0];
            H.linkTile = LoadU16(&M[2]);
            H.road = M[4];
            H.extraState = H.extraStateAsLoaded = M[5];
            O.base1 = M[1];
            O.basePicture = LoadU16(&M[6]);
            O.baseByteB = M[9];
            O.baseByteA = M[8];
            O.baseLayer = M[10];
            H.owner1 = M[11] & 15;
            H.edgeKinds = {M[12], M[13], M[14]};
            H.byte18 = M[16];
            H.mineMark = M[15];
            H.mineCount = M[16];
            H.sideMarkMask = M[17];
            H.mapFlags = uint8_t((M[18] == 1 ? 1 : 0) | (M[19] == 1 ? 2 : 0));
            H.bridgeMarker = (M[20] >= 1 && M[20] <= 8) ? uint8_t(M[20] + 1) : 0;
        }
    return SetupScenario(doc);
}

} // namespace ov::model
