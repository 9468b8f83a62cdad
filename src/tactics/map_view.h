// The hex map view of the tactical screen: where each hex lies in pixels,
// which hex a pixel belongs to, the cursor and view mode, five mark layers,
// the hex selection list, 16 effect slots, the range-mark objects, and the
// drawing of the terrain tiles, the per-hex marks and the place names. It
// holds no rules: the game state is read from the document.
//
// GMapBase is the geometry, cursor and cell part; GMap adds the marks and
// the drawing. The cells live in the map block and are described by the
// kind tables (map_block.h); nothing in the game fills either, so the cell
// lookups see zero records.
#pragma once

#include "app/gimage.h"
#include "tactics/effects.h"
#include "tactics/hex_geometry.h"
#include "tactics/map_block.h"
#include "tactics/map_object.h"
#include "tactics/terrain_cache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::app { class GDraw; }

namespace ov::tactics {

// Colour of the owner borders by the hex's owner side + 1, in the draw
// packets' colour word like the side colours (owner 1, side 0, blue); 0
// (owner 0) draws nothing, values past 8 draw grey.
uint32_t OwnerBorderColour(int owner);

constexpr int MAP_EFFECT_SLOTS = 16;
constexpr int MAP_SELECTION_MAX = 16384;
constexpr int TILE_PACKET_MAX = 65536;
constexpr int MAP_NAME_SLOTS = 100;
constexpr int MAP_NAME_BYTES = 34;
constexpr int MAP_MARK_SLOTS = 100;

// A mark slot of a land index: a mark kind (1-5) and three mark objects.
// Nothing in the game fills them, so every slot is empty (kind 0, no objects).
struct MapMarkSlot
{
    int32_t kind = 0;
    std::array<GMapObject*, 3> objects{};
};

// One drawing record of a cell: the terrain tile (kind 0, picture = the
// loader's ground picture), the cell object (kind 6, picture = the object
// image record, frame its animation frame) or a part of the cursor (kind 14,
// picture 0 the back part, 1 the front part). Positions are map pixels; row
// is the hex row the item sorts with. The colour bytes (B, G, R, A) are 255
// shaded by the hex's brightness; alpha stays 255.
struct MapViewItem
{
    int kind = 0;
    int x = 0, y = 0;
    int row = 0;
    int picture = 0;
    int frame = 0;
    uint8_t brightness = 255;
    std::array<uint8_t, 4> colour{255, 255, 255, 255};

    // Each colour byte times brightness / 255.
    void Shade(int hexBrightness);
};

constexpr int MAP_VIEW_ITEMS_MAX = 4;

class GMapBase
{
public:
    GMapBase();
    virtual ~GMapBase() = default;
    GMapBase(const GMapBase&) = delete;
    GMapBase& operator=(const GMapBase&) = delete;

    // Each 1-128, else ignored; clears the cells, loads the images, then stores the size.
    virtual void SetMapSize(int width, int height);
    virtual void ClearMapData();
    // Each stored only when 1-127.
    virtual void SetMapSizeRaw(int width, int height);
    virtual void LoadImages();
    virtual bool IsInside(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < width_ && row < height_;
    }
    virtual bool HitTestHex(int col, int row, int x, int y) const;
    virtual HexPos GetCursor() const { return cursor_; }
    virtual void SetCursorAtPixel(int x, int y);
    virtual void SetCursor(int col, int row);
    virtual HexPos MirrorHex(int col, int row) const
    {
        return MakeHexPos(width_ - 1 - col, height_ - 1 - row, -1);
    }
    virtual void HexToPixel(int col, int row, int level, int* x, int* y) const;
    virtual bool PixelToHex(int x, int y, int* col, int* row) const;
    virtual int GetHexBrightness(int col, int row) const;
    // Writes the cell's drawing records (at most MAP_VIEW_ITEMS_MAX) into
    // items: the terrain tile, the cell object when its object record names
    // an image, and the cursor's back and front parts when the visible cursor
    // stands on the cell. Returns the number written; 0 outside the map.
    int BuildCellDrawItems(int col, int row, MapViewItem* items) const;
    virtual int GetWidth() const { return width_; }
    virtual int GetHeight() const { return height_; }
    virtual void SetViewMode(int mode) { viewMode_ = mode; }
    virtual int GetViewMode() const { return viewMode_; }
    virtual void SetCursorVisible(bool on) { cursorVisible_ = on; }
    bool IsCursorVisible() const { return cursorVisible_; }
    virtual void AdvanceAnimation(int);

    // The map block: its size follows the view's; a block copied in brings
    // its own size. SetMapBlock refuses a bad block (false, one log line)
    // and changes nothing then; with images it also loads them.
    const MapBlock& GetMapBlock() const { return block_; }
    const uint8_t* GetMapBlockTail() const { return block_.tail.data(); }
    int GetMapKind() const { return block_.Kind(); }
    int GetBlockWord44() const { return block_.Word(MAP_BLOCK_WORD44); }
    int GetBlockWord68() const { return block_.Word(MAP_BLOCK_WORD68); }
    bool SetMapBlock(const uint8_t* data, size_t size, bool withImages);
    // Writes the 397,016 bytes of the block (through a temporary file).
    bool SaveMapBlock(const char* path) const;

    // Cells; null outside 0-127.
    MapCell* GetCell(int col, int row) { return block_.Cell(col, row); }
    const MapCell* GetCell(int col, int row) const { return block_.Cell(col, row); }
    int GetCellLevel(int col, int row) const;

    // Cell lookups through the kind tables. The map kind's row (-1: the
    // map's own) maps a land or object index 0-63 to a record; indexes
    // outside 0-63 and hexes outside 0-127 have none.
    const std::array<int32_t, MAP_KIND_ROW_ENTRIES>* GetMapKindRow(int kind) const;
    int GetMapKindEntry(int index) const; // 0 without one
    const MapLandRecord* GetLandRecord(int landIndex) const;
    const MapLandRecord* GetCellLandRecord(int col, int row) const;
    const MapLandInfo* GetLandInfo(int n) const { return GetMapKindTables().LandInfo(n); }
    const MapLandInfo* GetCellLandInfo(int col, int row) const;
    const MapObjectRecord* GetObjectRecord(int index) const;
    const MapObjectRecord* GetCellObjectRecord(int col, int row) const;
    const MapObjectImage* GetObjectImageRecord(int index) const;
    const MapObjectImage* GetCellObjectImage(int col, int row) const;
    int GetCellLandKind(int col, int row) const;
    // The cell's level plus value i+5 of its land record.
    int GetCellLandValue(int i, int col, int row) const;
    bool IsCellLandFlagged(int col, int row) const;
    // v -1: the land flag; else whether a flagged cell's value differs from v.
    bool IsCellLandMatch(int col, int row, int v) const;
    // Only a flagged cell takes the value (and marks the map changed).
    void SetCellValue(int col, int row, int v);
    int GetCellKindValue(int i, int col, int row) const;
    int GetCellKindValue37(int col, int row, int i) const;
    bool IsCellKindFlagClear(int i, int col, int row) const;
    int GetCellObjectValue(int col, int row) const;
    int GetCellObjectVariant(int col, int row) const;
    int GetCellRise(int col, int row) const;
    bool TakeChangedFlag();
    bool IsChanged() const { return changed_; }
    bool IsRotated() const { return rotated_; }
    int GetAnimationFrame() const { return animFrame_; }

protected:
    // Keeps the block's size words with the view's size.
    void StoreBlockSize();

    int width_ = 0, height_ = 0;
    MapBlock block_;
    bool changed_ = false;
    uint32_t animTicks_ = 0;
    int32_t animFrame_ = 0;
    uint32_t animPeriod_ = 8;
    int viewMode_ = 0;
    bool cursorVisible_ = false;
    HexPos cursor_{};
    bool rotated_ = false;
    // Mark images: contains mark, five stack marks, the cursor and its back part.
    std::unique_ptr<ov::app::GImage> containsMark_, stackMarks_[5], cursorFront_, cursorBack_;
};

class GMap : public GMapBase
{
public:
    GMap();
    ~GMap() override;

    void ClearMapData() override;
    void LoadImages() override;
    int GetHexBrightness(int col, int row) const override;
    void AdvanceAnimation(int) override;

    void SetLayer1Points(int lastIndex, const HexPos* points);
    void SetHexValue(int col, int row, int v);
    int GetHexValue(int col, int row) const;
    // Mark layers 0-4; hexes outside 0-127 are ignored.
    void SetMark(int layer, int col, int row);
    bool HasMark(int layer, int col, int row) const;
    void ClearLayer(int layer);
    void CopyLayer3ToLayer4();
    int SelectByCellValue(int value, bool refine);
    int SelectLayerMarked(int layer, bool refine);
    int SelectFreeHexes(bool refine);
    int SelectByLandMask(int mask, bool refine);
    int SelectByLandKind(int kind, bool refine);
    // Hexes whose mark slot holds mark object index; refining also keeps
    // only hexes inside the map.
    int SelectByMarkObject(int index, bool refine);
    // The mark slot of a land index 0-99, else null.
    const MapMarkSlot* GetMarkSlot(int landIndex) const;
    // Fills a slot (land index 0-99, else ignored); the objects are not owned.
    void SetMarkSlot(int landIndex, const MapMarkSlot& slot);
    // Whether the cell's mark slot is of kind 1-5.
    bool IsMarkKind(int kind, int col, int row) const;
    bool IsMarkKind1(int col, int row) const { return IsMarkKind(1, col, row); }
    bool IsMarkKind2(int col, int row) const { return IsMarkKind(2, col, row); }
    bool IsMarkKind3(int col, int row) const { return IsMarkKind(3, col, row); }
    bool IsMarkKind4(int col, int row) const { return IsMarkKind(4, col, row); }
    bool IsMarkKind5(int col, int row) const { return IsMarkKind(5, col, row); }
    // Object 0-2 of the cell's mark slot, else null.
    GMapObject* GetMarkObject(int index, int col, int row) const;
    int GetSelectionCount() const { return selectionCount_; }
    HexPos GetSelectedHex(int i) const;
    void RemoveSelectedHex(int i);
    void StartEffect(int col, int row, int kind);
    void UpdateEffects();
    bool IsAnyEffectRunning() const;
    bool AreEffectsIdle() const { return effectsIdle_; }
    GOEffect* GetEffectSlot(int i) const
    {
        return (i >= 0 && i < MAP_EFFECT_SLOTS) ? effects_[i].get() : nullptr;
    }
    bool Rotate180();
    // The index of the object's mirrored twin (object codes 84/129, 85/131,
    // 86/130), or the index itself.
    int MirrorObjectIndex(int index) const;
    void FixRotatedCell(MapCell& cell) const;
    void SetCellLandIndex(int value, int col, int row);

    // Drawing, called by the map window in its order each frame.
    void BuildTileList();
    int TilePacketCount() const { return tileIndex_[TAC_GRID * TAC_GRID]; }
    // Packets of each tile layer (0 ground, 1 links, 2 roads) in the last build.
    int TileLayerCount(int layer) const { return (layer >= 0 && layer < 3) ? layerCounts_[layer] : 0; }
    // rect: first column, first row, last column, last row (inclusive);
    // flags: 128 x 128 bytes, bit 4 visible, bit 0 fogged.
    void DrawTerrain(ov::app::GDraw* draw, const int rect[4], const uint8_t* flags);
    const TerrainCache& GetTerrainCache() const { return terrainCache_; }
    void AdvanceFrameCounter() { ++frameCounter_; }
    int GetFrameCounter() const { return frameCounter_; }
    void DrawHexOverlay(ov::app::GDraw* draw, int col, int row, bool dim);
    void DrawPlaceName(void (*drawText)(float, float, const char*, void*), void* context, int col, int row);

    // Name textures: for each distinct place name of the document the font
    // texture is loaded into a name slot that keeps the name; returns the
    // slots filled. The map's texts are drawn in glyphs of that texture.
    int LoadNameTextures();
    void ReleaseNameTextures();
    int GetNameSlotCount() const { return nameSlotCount_; }
    const char* GetNameSlotName(int i) const
    {
        return (i >= 0 && i < nameSlotCount_) ? nameSlots_[size_t(i)].name : nullptr;
    }
    // The draw list's text operation: Shift-JIS text centred on (x, y) in map
    // pixels, one packet per glyph; nothing before LoadNameTextures or when
    // the draw list runs out of packets. Returns the glyphs queued.
    int QueueText(ov::app::GDraw* draw, float x, float y, const char* text);
    // A text drawer (TacTextDrawer) over QueueText; context: a MapTextTarget.
    static void DrawTextToList(float x, float y, const char* text, void* context);
    // A piece counts as selected for the move-range marks (a view without the
    // tactical screen; with it, the screen's selected piece counts, and its
    // hex is framed by a white outline).
    void SetSelectedPiecePresent(bool on) { selectedPiece_ = on; }
    // The chosen troop's hex as the last terrain pass found it (-1 none).
    HexPos ChosenHex() const { return chosen_; }
    // Whether the map window shows its own cursor.
    void SetWindowCursorMode(bool on) { windowCursor_ = on; }
    // The side the map window reports (stack marks); 8 none.
    void SetWindowSide(int side) { windowSide_ = side; }
    void SetHasMapWindow(bool on) { hasWindow_ = on; }
    // A painted map lies under the hexes (the visual map's tiles): the
    // terrain pass draws only the top tile layer (depth 512 and above).
    void SetPaintedMapUnder(bool on) { paintedUnder_ = on; }
    bool PaintedMapUnder() const { return paintedUnder_; }

private:
    ov::app::GImage* TileSheet(int layer);
    void DrawMark(ov::app::GDraw* draw, ov::app::GImage* image, int cell, int x, int y, int depth, uint32_t colour);
    // The ECM or interception zone of the hex for the display mask (bit 0
    // own side, bit 1 friends, bit 2 enemies): the enemy pattern with the
    // first mark, the own and friendly ones with the second.
    void DrawZone(ov::app::GDraw* draw, int col, int row, int layer, int displayMask, GMapObject& enemyMark,
                  GMapObject& ownMark, uint32_t t);

    std::vector<HexPos> selection_;
    int selectionCount_ = 0;
    std::vector<int32_t> hexValues_;
    std::vector<uint8_t> layers_[5];
    std::unique_ptr<ov::app::GImage> moveIcon_, mineIcon_, hexFrame_, brokenIcon_, chosenOutline_;
    HexPos chosen_{};
    bool chosenPresent_ = false;
    struct NameSlot
    {
        std::unique_ptr<ov::app::GImage> font;
        char name[MAP_NAME_BYTES] = {};
    };
    std::array<NameSlot, MAP_NAME_SLOTS> nameSlots_;
    int nameSlotCount_ = 0;
    std::unique_ptr<GOEffect> effects_[MAP_EFFECT_SLOTS];
    std::array<MapMarkSlot, MAP_MARK_SLOTS> markSlots_{};
    // Range marks: move range, high move range, two ECM, two interception, attack range.
    GMapObject moveRange_, highMoveRange_, ecm_[2], intercept_[2], attackRange_;
    uint32_t blink_ = 0;
    bool effectsIdle_ = true, effectsIdleWork_ = true;
    std::vector<ov::app::DrawPacket> tiles_;
    std::vector<uint16_t> tileIndex_;
    int layerCounts_[3] = {};
    // Tile sheets: the map loader's terrain and road pictures seen as images.
    ov::app::GImage terrainSheet_, roadSheet_, borderSheet_;
    // The ground, link and road layers as last drawn, and the number of the
    // tile list they were drawn from.
    TerrainCache terrainCache_;
    uint64_t tileGeneration_ = 0;
    int frameCounter_ = 0;
    bool selectedPiece_ = false, windowCursor_ = false, hasWindow_ = false, paintedUnder_ = false;
    int windowSide_ = 8;
};

// Where DrawTextToList queues its glyphs.
struct MapTextTarget
{
    GMap* map = nullptr;
    ov::app::GDraw* draw = nullptr;
};

}  // namespace ov::tactics
