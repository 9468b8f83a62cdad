// The hex map view of the tactical screen: where each hex lies in pixels,
// which hex a pixel belongs to, the cursor and view mode, five mark layers,
// the hex selection list, 16 effect slots, the range-mark objects, and the
// drawing of the terrain tiles, the per-hex marks and the place names. It
// holds no rules: the game state is read from the document.
//
// GMapBase is the geometry, cursor and cell part; GMap adds the marks and
// the drawing. The cell grid and the kind tables that describe cells are
// kept zero-filled: nothing in the game fills them, so every cell lookup
// answers "no record".
#pragma once

#include "app/gimage.h"
#include "tactics/effects.h"
#include "tactics/hex_geometry.h"
#include "tactics/map_object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class GDraw;

// Colour (ARGB) of the owner borders by the hex's owner side + 1; 0 (owner
// 0) draws nothing, values past 8 draw grey.
uint32_t OwnerBorderColour(int owner);

struct MapCell
{
    int32_t land = 0, level = 0, value = 0;
};

// A land record of the kind tables (value 4 names a land-info record, value
// 8 is the land kind, byte 28 a flag); only the fields read here.
struct MapLandRecord
{
    int32_t values[9] = {};
    uint8_t flag28 = 0;
};

constexpr int MAP_EFFECT_SLOTS = 16;
constexpr int MAP_SELECTION_MAX = 16384;
constexpr int TILE_PACKET_MAX = 65536;
constexpr int MAP_NAME_SLOTS = 100;
constexpr int MAP_NAME_BYTES = 34;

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
    virtual int GetWidth() const { return width_; }
    virtual int GetHeight() const { return height_; }
    virtual void SetViewMode(int mode) { viewMode_ = mode; }
    virtual int GetViewMode() const { return viewMode_; }
    virtual void SetCursorVisible(bool on) { cursorVisible_ = on; }
    bool IsCursorVisible() const { return cursorVisible_; }
    virtual void AdvanceAnimation(int);

    // Cells and kind tables (zero-filled; see the file comment).
    MapCell* GetCell(int col, int row);
    int GetCellLevel(int col, int row) const;
    // Null for a land index outside 0-63.
    const MapLandRecord* GetLandRecord(int landIndex) const;
    const MapLandRecord* GetCellLandRecord(int col, int row) const;
    int GetCellLandKind(int col, int row) const;
    bool TakeChangedFlag();
    int GetAnimationFrame() const { return animFrame_; }

protected:
    int width_ = 0, height_ = 0;
    std::vector<MapCell> cells_; // 128 x 128, row-major
    std::array<MapLandRecord, 64> lands_{};
    bool changed_ = false;
    uint32_t animTicks_ = 0;
    int32_t animFrame_ = 0;
    uint32_t animPeriod_ = 8;
    int viewMode_ = 0;
    bool cursorVisible_ = false;
    HexPos cursor_{};
    bool rotated_ = false;
    // Mark images: contains mark, five stack marks, the cursor and its back part.
    std::unique_ptr<GImage> containsMark_, stackMarks_[5], cursorFront_, cursorBack_;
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

    // Drawing, called by the map window in its order each frame.
    void BuildTileList();
    int TilePacketCount() const { return tileIndex_[TAC_GRID * TAC_GRID]; }
    // Packets of each tile layer (0 ground, 1 links, 2 roads) in the last build.
    int TileLayerCount(int layer) const { return (layer >= 0 && layer < 3) ? layerCounts_[layer] : 0; }
    // rect: first column, first row, last column, last row (inclusive);
    // flags: 128 x 128 bytes, bit 4 visible, bit 0 fogged.
    void DrawTerrain(GDraw* draw, const int rect[4], const uint8_t* flags);
    void AdvanceFrameCounter() { ++frameCounter_; }
    int GetFrameCounter() const { return frameCounter_; }
    void DrawHexOverlay(GDraw* draw, int col, int row, bool dim);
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
    int QueueText(GDraw* draw, float x, float y, const char* text);
    // A text drawer (TacTextDrawer) over QueueText; context: a MapTextTarget.
    static void DrawTextToList(float x, float y, const char* text, void* context);
    // The piece the map window has selected, for the move-range marks.
    void SetSelectedPiecePresent(bool on) { selectedPiece_ = on; }
    // Whether the map window shows its own cursor.
    void SetWindowCursorMode(bool on) { windowCursor_ = on; }
    // The side the map window reports (stack marks); 8 none.
    void SetWindowSide(int side) { windowSide_ = side; }
    void SetHasMapWindow(bool on) { hasWindow_ = on; }

private:
    GImage* TileSheet(int layer);
    void DrawMark(GDraw* draw, GImage* image, int cell, int x, int y, int depth, uint32_t colour);
    // The ECM or interception zone of the hex for the display mask (bit 0
    // own side, bit 1 friends, bit 2 enemies): the enemy pattern with the
    // first mark, the own and friendly ones with the second.
    void DrawZone(GDraw* draw, int col, int row, int layer, int displayMask, GMapObject& enemyMark,
                  GMapObject& ownMark, uint32_t t);

    std::vector<HexPos> selection_;
    int selectionCount_ = 0;
    std::vector<int32_t> hexValues_;
    std::vector<uint8_t> layers_[5];
    std::unique_ptr<GImage> moveIcon_, mineIcon_, hexFrame_, brokenIcon_;
    struct NameSlot
    {
        std::unique_ptr<GImage> font;
        char name[MAP_NAME_BYTES] = {};
    };
    std::array<NameSlot, MAP_NAME_SLOTS> nameSlots_;
    int nameSlotCount_ = 0;
    std::unique_ptr<GOEffect> effects_[MAP_EFFECT_SLOTS];
    // Range marks: move range, high move range, two ECM, two interception, attack range.
    GMapObject moveRange_, highMoveRange_, ecm_[2], intercept_[2], attackRange_;
    uint32_t blink_ = 0;
    bool effectsIdle_ = true, effectsIdleWork_ = true;
    std::vector<DrawPacket> tiles_;
    std::vector<uint16_t> tileIndex_;
    int layerCounts_[3] = {};
    // Tile sheets: the map loader's terrain and road pictures seen as images.
    GImage terrainSheet_, roadSheet_, borderSheet_;
    int frameCounter_ = 0;
    bool selectedPiece_ = false, windowCursor_ = false, hasWindow_ = false;
    int windowSide_ = 8;
};

// Where DrawTextToList queues its glyphs.
struct MapTextTarget
{
    GMap* map = nullptr;
    GDraw* draw = nullptr;
};
