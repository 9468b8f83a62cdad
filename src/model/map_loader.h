// MapDataLoader: reads a scenario map (from "Map/" or from the map image a
// saved game carries) into the document, then sets up the stage: default
// rule options, troops from the unit placements, sides from the side set-ups,
// hexes from the raw hex records, and the scenario set-up.
#pragma once

#include "model/game_document.h"
#include "model/map_block_table.h"
#include "model/map_file.h"

#include <array>
#include <string>
#include <vector>

namespace ov::model {

// Caller buffers of a map preview; a null pointer skips that section.
struct MapPreview
{
    uint8_t* scenario = nullptr; // kScenarioBlockSize bytes
    uint8_t* header = nullptr;   // MapHeader::kSize bytes
    uint8_t* sides = nullptr;    // 8 x kMapSideSetupSize bytes
    void* unused = nullptr;
    uint8_t* hexes = nullptr; // kMapMaxHexes x kMapHexSize bytes
};

// What the hex map views read of the last loaded map: the raw hexes, the
// header and the side set-ups, as the loader keeps them.
struct MapStoredTriple
{
    const std::vector<MapHexBytes>* hexes = nullptr;
    const MapHeader* header = nullptr;
    const std::array<MapSideSetup, 8>* sides = nullptr;
};

class MapDataLoader
{
public:
    MapDataLoader() = default;
    virtual ~MapDataLoader() = default;

    // Reads "Map/<name>" into the document. False (after the scenario reset)
    // when the file is missing or refused; the reason is in lastError().
    bool LoadMap(KVORDocument& doc, const char* name);
    // The same from a map image in memory (versions 4 and 5 only).
    bool LoadMapImage(KVORDocument& doc, const uint8_t* image, size_t size);
    // Sections 0, 1, 2 and 4 of a map into the caller's buffers; false only
    // for a null record. The document is not touched.
    bool ReadMapPreview(MapPreview* preview, const char* name);
    static int GetMapVersion(const uint8_t* magic) { return ov::model::GetMapVersion(magic); }
    void FreeBuffers();

    // Stage set-up, the last step of every load (always true).
    bool SetupStage(KVORDocument& doc);

    // Binds the document parts a load writes (the start-up step after the
    // pictures). Every load binds the table of the document it is given, so
    // a table is never used past its document.
    void BindTargets(MapBlockTable& table) { blocks_ = &table; }
    MapBlockTable* boundTargets() const { return blocks_; }
    void GetStoredTriple(MapStoredTriple& out) const { out = {&map_.hexes, &map_.header, &map_.sides}; }
    // Width and height of the last loaded map's header.
    void GetMapSize(int& width, int& height) const
    {
        width = map_.Width();
        height = map_.Height();
    }

    const MapFile& lastMap() const { return map_; }
    const std::vector<TroopRecord>& placements(int side) const { return placements_[side & 7]; }
    const std::string& lastError() const { return error_; }

    // --- Pictures ---
    // The pictures of the hex map views and the hex picture queries
    // (map_images.cpp, map_pictures.cpp).
    struct Pictures;
    // The screen base's start-up step after the document is made: makes the
    // pictures, then binds the document parts a load writes.
    void LoadImages(struct MapBlockTable& table);
    // Makes the pictures once (later calls keep them).
    void LoadPictures();
    // The picture objects; null before LoadPictures.
    Pictures* pictures() const { return pictures_.get(); }
    // The terrain picture for the current time of day (null before LoadPictures).
    class MapImage* GetTerrainImage(const KVORDocument& doc); // MapImage: map_images.h
    // Picture number, mask or -1 for the hex and picture kind (0 ground,
    // 1 sea edge mask, 2 link, 3 road, 6 facility overlay).
    int GetHexLandInfo(KVORDocument& doc, int col, int row, int kind);
    int GetLinkPicture(KVORDocument& doc, int col, int row) const;
    int GetHexDetailOrNone(const KVORDocument& doc, int col, int row) const;
    // Mini-map of the loaded map: a 32-bit top-down BMP in memory.
    void BuildMiniMapImage(KVORDocument& doc, std::vector<uint8_t>& image) const;
    // Mini-map of a previewed map (header and hex sections of the record).
    void BuildPreviewMiniMap(const KVORDocument& doc, const MapPreview& preview,
                             std::vector<uint8_t>& image) const;
    // Called by the pre-game settings window; nothing to do.
    void Notify(int) {}

private:
    std::shared_ptr<Pictures> pictures_;
    // --- End of pictures ---

private:
    bool Apply(KVORDocument& doc, bool fromFile);
    void ClearExtraSlots(KVORDocument& doc);
    // The side's extra troop slots (negative values count as none).
    static int ExtraSlots(const KVORDocument& doc, int side);
    void SwapChosenSide(KVORDocument& doc, int s);
    // The bound table of the document, binding it first when another is bound.
    MapBlockTable& Targets(KVORDocument& doc);
    void ReadCharTable(KVORDocument& doc, const char* name);
    bool Refuse(const char* what, const char* name);

    MapFile map_;
    std::array<std::vector<TroopRecord>, 8> placements_;
    std::string error_;
    MapBlockTable* blocks_ = nullptr;
};

// The process-wide loader.
MapDataLoader& GetMapDataLoader();

// One placement from the image form: the troop's stored fields up to byte
// 161, the name as the weapon-name pool's text, the position word = index + 1.
TroopRecord PlacementFromImage(const KVORDocument& doc, const MapUnitImage& u, int index);

} // namespace ov::model
