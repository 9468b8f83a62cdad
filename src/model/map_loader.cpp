/*
 * Turns a stored scenario map into a ready stage: the bytes are parsed into the loader's own
 * MapFile, copied through the bound block table into the document, and the stage is then set up.
 * Loading from a file and loading from an image share Apply, but differ in what they clear
 * beforehand and in how much of the rule options they reset. The reset comes before parsing, so a
 * map refused by the parser leaves the document reset, not as it was. A preview goes through a
 * local MapFile and leaves the loaded map alone.
 */
#include "model/map_loader.h"
#include "model/map_file_reader.h"

#include "host/base/log.h"
#include "model/document_tables.h"
#include "model/facility_levels.h"
#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include "engine/core/byte_io.h"
#include "model/data_access.h"
#include "model/game_events.h"
#include "model/game_variables.h"
#include "model/scenario_setup.h"
#include "model/scenario_state.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ov::model {

namespace {

// An entry is the name field followed by eight 16-bit values, one per side: 32 + 8 * 2 = 48.
constexpr size_t kCharTableEntry = 48;
constexpr size_t kCharTableName = 32;
// Counts the terminating zero, so with "Map/" in front a name may have at most 254 characters.
constexpr size_t kMaxPath = 259;

// Image offset, troop stored offset, size.
struct PlacementField
{
    uint16_t image, troop, size;
};
// Stored offsets run 4 ahead of the image up to image byte 52 and 2 ahead from byte 56 on. No row
// covers stored bytes 156 and 157, which take the position word, or image bytes 1 to 34, which
// hold the name.
constexpr PlacementField kPlacementFields[] = {
    {0, 4, 1},     {36, 40, 2},   {38, 42, 4},   {42, 46, 5},    {48, 52, 2},   {50, 54, 2},
    {52, 56, 2},   {56, 58, 2},   {58, 60, 16},  {74, 76, 2},    {76, 78, 2},   {78, 80, 12},
    {90, 92, 6},   {96, 98, 1},   {97, 99, 10},  {108, 110, 12}, {120, 122, 1}, {122, 124, 18},
    {140, 142, 6}, {146, 148, 1}, {147, 149, 5}, {152, 154, 1},  {156, 158, 4},
};

} // namespace

TroopRecord PlacementFromImage(const KVORDocument& doc, const MapUnitImage& u, int index)
{
    // Zeroed first, so stored bytes that no row fills are read as zero.
    uint8_t stored[kTroopRecordSize] = {};
    for (const PlacementField& f : kPlacementFields)
        std::memcpy(stored + f.troop, &u.bytes[f.image], f.size);
    StoreU16(stored + 156, uint16_t(index + 1));
    TroopRecord t;
    ReadTroopRecord(stored, t);
    // One byte longer than the copy, so a name filling all 34 bytes is still terminated.
    char name[35] = {};
    std::memcpy(name, &u.bytes[1], 34);
    t.displayName = doc.tables().findWeaponName(name);
    return t;
}

MapDataLoader& GetMapDataLoader()
{
    static MapDataLoader loader;
    return loader;
}

// Always returns false, so a caller can record the reason and leave in one statement. Without a
// name the text starts with "map", as in "map: no image".
bool MapDataLoader::Refuse(const char* what, const char* name)
{
    error_ = std::string(name ? name : "map") + ": " + what;
    OV_LOG_ERROR("model", "map %s refused: %s", name ? name : "image", what);
    return false;
}

void MapDataLoader::ClearExtraSlots(KVORDocument& doc)
{
    // Extra slots survive only in a story game being resumed. LoadMap calls this before
    // ResetScenario, so the test sees the resume value from before the reset.
    ScenarioState& st = doc.scenario();
    if (!doc.turn().isStory() || st.resume != 1)
        st.extraSlots = {};
}

void MapDataLoader::ReadCharTable(KVORDocument& doc, const char* name)
{
    ScenarioState& st = doc.scenario();
    // Cleared first, so a missing table or an unlisted map leaves zeros and not the previous map's
    // values.
    st.charTableValues = {};
    std::vector<uint8_t> table;
    if (!LoadDataFile("CHARA/CHAR_TABLE.DAT", table))
        return;
    // A partial entry at the end is ignored: a 100-byte table is read at 0 and 48, then the loop
    // stops at 96.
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
    // A path that is too long skips the table lookup, but the refusal waits until the scenario has
    // been reset, as for a missing file.
    bool pathFits = path.size() + 1 <= kMaxPath;
    if (pathFits)
        ReadCharTable(doc, name);
    ClearExtraSlots(doc);
    ResetScenario(doc);
    if (!pathFits)
        return Refuse("path too long", name);
    MapFileReader file;
    if (!file.Open(path.c_str()))
        return Refuse("file missing or unreadable", name);
    std::string why;
    if (!ParseMapFile(file.Bytes().data(), file.Bytes().size(), MapForm::File, map_, &why))
        return Refuse(why.c_str(), name);
    return Apply(doc, true);
}

bool MapDataLoader::LoadMapImage(KVORDocument& doc, const uint8_t* image, size_t size)
{
    error_.clear();
    doc.scenario().extraSlots = {};
    ResetScenario(doc);
    std::string why;
    // The null test comes first, so the parser never gets a null image; the reason is then "no
    // image" because why is still empty.
    if (!image || !ParseMapFile(image, size, MapForm::Image, map_, &why))
        return Refuse(image ? why.c_str() : "no image", nullptr);
    return Apply(doc, false);
}

bool MapDataLoader::ReadMapPreview(MapPreview* preview, const char* name)
{
    if (!preview)
        return false;
    MapFileReader file;
    MapFile map;
    // A map that cannot be read also returns true and leaves the buffers as they were, so the
    // caller should fill them beforehand if it must notice.
    if (!name || !file.Open((std::string("Map/") + name).c_str()) ||
        !ParseMapFile(file.Bytes().data(), file.Bytes().size(), MapForm::File, map, nullptr))
        return true;
    if (preview->scenario)
        std::memcpy(preview->scenario, map.scenario.data(), kScenarioBlockSize);
    if (preview->header)
        std::memcpy(preview->header, map.header.bytes.data(), MapHeader::kSize);
    // Only the sides the map has are copied; the rest of the eight-side buffer is untouched.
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
    ScenarioState& st = doc.scenario();
    MapBlockTable& blocks = Targets(doc);
    *blocks.scenarioBlock = map_.scenario;
    *blocks.mapHeader = map_.header;
    AllocateHexArrays(doc);

    // Rule options start from the defaults of rule class 0; a map file gives
    // only the length of its option section. A story game's corps keeps its
    // facility levels and the investments their levels across the battle:
    // they are put back once the stage is set up.
    const bool keepLevels = doc.turn().isStory();
    // Read before the options are overwritten below, since afterwards the old values would be
    // gone.
    const FacilityLevels facilities = GetFacilityLevels(doc.turn());
    std::array<int, kInvestmentOptionCount> investments{};
    for (int i = 0; i < kInvestmentOptionCount; ++i)
        investments[size_t(i)] = doc.turn().getRuleOptionRaw(kFirstInvestmentOption + i);
    const auto& defaults = doc.tables().getRuleClass(0).options;
    // Options past n keep their present values; an image resets the whole section.
    size_t n = fromFile ? std::min<size_t>(map_.ruleOptionSize, kRuleOptionSize) : kRuleOptionSize;
    std::memcpy(blocks.ruleOptions->data(), defaults.data(), n);

    for (size_t i = 0; i < map_.records.size(); ++i)
        if (MapRecord* record = blocks.Record(int(i)))
            *record = map_.records[i];

    // Unit counts: a resumed game keeps the saved sides' counts; a new game
    // takes those of the pre-game side settings that are in use.
    for (int s = 0; s < 8; ++s) {
        // The count flows from the document into the map here, but from the setting into both
        // below. A new story game, or a setting not in use, keeps the map's own count.
        if (st.resume == 1) {
            map_.sides[s].SetUnitCount(blocks.Side(s)->unitCapacity);
        } else if (!doc.turn().isStory()) {
            PreGameSideSetting setting = GetPreGameSideSetting(s);
            if (setting.inUse) {
                blocks.Side(s)->unitCapacity = setting.unitCount;
                map_.sides[s].SetUnitCount(setting.unitCount);
            }
        }
    }

    for (int s = 0; s < 8; ++s) {
        const MapSideSetup& setup = map_.sides[s];
        int extra = ExtraSlots(doc, s);
        doc.sides().setSideWeaponCapacity(s, setup.InPlay() ? setup.UnitCount() : 0, extra);
        if (setup.InPlay())
            PrepareTroopArrays(doc, s, setup.UnitCount() + extra);
    }

    for (int s = 0; s < 8; ++s) {
        MapSideSetup& setup = map_.sides[s];
        // A side out of play still gets its extra slots, so its capacity may be above zero.
        if (!setup.InPlay())
            setup.SetUnitCount(0);
        int capacity = setup.UnitCount() + ExtraSlots(doc, s);
        placements_[s].assign(size_t(capacity), TroopRecord());
        const auto& units = map_.units[s];
        // Stops at the shorter of the two: with 20 units, 5 extra slots and 18 stored units, 18
        // records are filled and 7 stay default.
        for (int f = 0; f < capacity && f < int(units.size()); ++f)
            placements_[s][f] = PlacementFromImage(doc, units[f], f);
    }
    const bool staged = SetupStage(doc);
    if (keepLevels) {
        SetFacilityLevels(doc.turn(), facilities);
        for (int i = 0; i < kInvestmentOptionCount; ++i)
            doc.turn().setRuleOption(kFirstInvestmentOption + i, investments[size_t(i)]);
    }
    return staged;
}

MapBlockTable& MapDataLoader::Targets(KVORDocument& doc)
{
    MapBlockTable& own = doc.mapBlockTable();
    if (blocks_ != &own)
        BindTargets(own);
    return *blocks_;
}

int MapDataLoader::ExtraSlots(const KVORDocument& doc, int side)
{
    int8_t extra = doc.scenario().extraSlots[size_t(side & 7)];
    return extra > 0 ? extra : 0;
}

} // namespace ov::model
