/*
 * Keeps the cells of the hex map and turns them, with marks, effects, cursor and place names, into
 * draw packets. GMapBase holds the map block, follows a cell's land index through the map kind's
 * row to its land and object records, and finds the hex under a pixel; GMap adds mark layers, a
 * list of selected hexes, effects and the drawing. BuildTileList prepares the terrain packets and
 * an index by hex, DrawTerrain links the visible ones into chains each frame, and DrawHexOverlay
 * queues the marks of one hex. DrawTerrain also notes the chosen piece, so it has to run before
 * DrawHexOverlay. The per-hex arrays share one layout, row * TAC_GRID + column, whatever the map's
 * size.
 */
#include "tactics/map_view.h"

#include "app/app_log.h"
#include "engine/ui/bitmap_font.h"
#include "model/map_images.h"
#include "platform/draw/texture_front.h"
#include "tactics/action_unit.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;

namespace ov::tactics {

namespace {

std::unique_ptr<GImage> LoadMark(const char* name, int cw, int ch)
{
    auto image = std::make_unique<GImage>();
    image->Load(name);
    image->SetCellLayout(cw, ch, 0, 0);
    return image;
}

// The outline that frames the chosen troop's hex: a white hexagon border in
// a 32 x 24 cell, made at twice that in texels like the map's sheets (null
// without a draw device).
std::unique_ptr<GImage> MakeHexOutline()
{
    // EDGE is the border's width in texels. A texel is white when it lies inside the full hexagon
    // but not inside the one shrunk by EDGE. In the column just right of the middle (cx 32.5) the
    // shrunk one starts at y 6.79, so texel rows 0 to 6 are white there.
    constexpr int W = 64, H = 48, EDGE = 6;
    std::vector<uint32_t> pixels(size_t(W) * H, 0);
    // Inside the hexagon whose side corners lie a quarter of the height in.
    auto inside = [](float x, float y, float m) {
        // The upper and lower edges slope away from the middle column: the limit is 0 at dx 0 and
        // 12, a quarter of H, at dx 32. The margin counts 1.1 times against these slanted edges,
        // since it is measured straight down and not across them.
        const float dx = std::abs(x - W / 2.0f);
        const float slope = (H / 4.0f) * dx / (W / 2.0f);
        return dx <= W / 2.0f - m && y >= slope + m * 1.1f && y <= H - slope - m * 1.1f;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            if (inside(cx, cy, 0.0f) && !inside(cx, cy, float(EDGE)))
                pixels[size_t(y) * W + size_t(x)] = 0xFFFFFFFF;
        }
    CDrawSurface* t = ov::platform::p_texture_from_pixels(W, H, pixels.data());
    if (!t)
        return nullptr;
    auto image = std::make_unique<GImage>();
    image->SetTexture(t);
    image->SetCellLayout(32, 24, 0, 0);
    return image;
}

void SetUpMark(GMapObject& mark, const char* name, int depthBase, int frames, int period, bool pingPong,
               int cw, int ch)
{
    mark.LoadImage(name);
    mark.SetDepthBase(depthBase);
    mark.SetFrameCount(frames);
    mark.SetFramePeriod(period);
    mark.SetPingPong(pingPong);
    mark.SetImageCellSize(cw, ch);
}

} // namespace

// Gives 0 for no owner, which DrawHexOverlay takes as "draw no border"; an owner outside 1-8 gets
// a plain grey instead of reading past the table.
uint32_t OwnerBorderColour(int owner)
{
    static const uint32_t kColours[9] = {0,          0xFFFF0F0F, 0xFF0F0FFF, 0xFF0FFF0F, 0xFF0FFFFF,
                                         0xFFF020A0, 0xFFFFFF0F, 0xFF0FA5FF, 0xFFFF0FFF};
    if (owner == 0)
        return 0;
    return (owner >= 1 && owner <= 8) ? kColours[owner] : 0xFFD2D2D2;
}

namespace {

// Makes an image of the frame's kind over a map picture: the picture's
// texture (owned by the picture) and its size.
void MirrorPicture(GImage& image, ov::model::MapImage* picture)
{
    // The texture is only borrowed, so the old one is let go before another is set. A picture that
    // is not loaded leaves the image without a texture and with size 0.
    image.DetachTexture();
    if (!picture || !picture->IsLoaded()) {
        image.SetSizeForTest(0, 0);
        return;
    }
    if (CDrawSurface* t = picture->GetTexture())
        image.SetTexture(t);
    image.SetSizeForTest(picture->width(), picture->height());
}

// A packet showing cell n of a map picture. The map pictures count their
// cells in texels, the draw packets in half texels: the source rectangle is
// halved, and the cell is drawn at its own size in map pixels.
void InitPicturePacket(DrawPacket* p, int x, int y, int depth, GImage* image, ov::model::MapImage* picture,
                       int n)
{
    // Set up without an image because the source rectangle comes from the map picture's own cell
    // table, not from a cell layout of the GImage. Without a picture the rectangle stays 0 x 0.
    InitDrawPacket(p, x, y, depth, nullptr, 0);
    p->image = image;
    int sx = 0, sy = 0, w = 0, h = 0;
    if (picture)
        picture->GetCellRect(n, sx, sy, w, h);
    // A cell at texel (128, 48) of 64 x 48 texels gives source (64, 24) of 32 x 24, while the
    // drawn size stays 64 x 48.
    p->srcX = int16_t(sx / 2);
    p->srcY = int16_t(sy / 2);
    p->srcWidth = int16_t(w / 2);
    p->srcHeight = int16_t(h / 2);
    p->width = int16_t(w);
    p->height = int16_t(h);
}

} // namespace

// --- GMapBase ---

GMapBase::GMapBase() = default;

void GMapBase::StoreBlockSize()
{
    block_.SetWord(MAP_BLOCK_WIDTH, width_);
    block_.SetWord(MAP_BLOCK_HEIGHT, height_);
}

// A size outside 1 to TAC_GRID is refused before anything is touched, so the old map stays whole.
void GMapBase::SetMapSize(int width, int height)
{
    if (width < 1 || width > TAC_GRID || height < 1 || height > TAC_GRID)
        return;
    // Clearing writes the old size back into the block, so the new size has to be stored after it.
    ClearMapData();
    LoadImages();
    width_ = width;
    height_ = height;
    StoreBlockSize();
}

void GMapBase::ClearMapData()
{
    block_.Clear();
    // The block's size words must agree with width_ and height_, so they are written again once
    // the block has been cleared.
    StoreBlockSize();
}

// Changes the size words alone: cells and images stay as they are. Each dimension is checked by
// itself, so a bad width still lets a good height through.
void GMapBase::SetMapSizeRaw(int width, int height)
{
    if (width >= 1 && width <= 127)
        width_ = width;
    if (height >= 1 && height <= 127)
        height_ = height;
    StoreBlockSize();
}

bool GMapBase::SetMapBlock(const uint8_t* data, size_t size, bool withImages)
{
    std::string why;
    // The size members and the images are updated only after the block has been accepted; on a
    // refusal width_ and height_ keep their values and the reason goes to the log.
    if (!block_.Load(data, size, &why)) {
        AppLog("map block of %zu bytes refused: %s", size, why.c_str());
        return false;
    }
    width_ = block_.Width();
    height_ = block_.Height();
    if (withImages)
        LoadImages();
    return true;
}

// Writes the whole block to a temporary file beside the target and renames it only when complete,
// so a failed write does not leave a half-written map under the real name.
bool GMapBase::SaveMapBlock(const char* path) const
{
    if (!path || !*path)
        return false;
    const std::vector<uint8_t> bytes = block_.Save();
    const std::string temp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close is tested too, because buffered bytes may reach the disk only then and a full disk
    // can show up this late. It runs even after a short write, so the handle is not leaked.
    const bool closed = f && std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        AppLog("map block: cannot write %s", path);
        return false;
    }
    return true;
}

void GMapBase::LoadImages()
{
    containsMark_ = LoadMark("IMAGE/SLG/SLG_CONTAINS_MARK01.QVA", 10, 10);
    for (int n = 0; n < 5; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "IMAGE/SLG/SLG_STACK_MARK%02d.QVA", n + 1);
        stackMarks_[n] = LoadMark(name, 4, 4);
    }
    cursorFront_ = LoadMark("IMAGE/SLG/SLG_HEXCURSORL.QVA", 40, 23);
    cursorBack_ = LoadMark("IMAGE/SLG/SLG_HEXCURSORL_B.QVA", 40, 33);
}

bool GMapBase::HitTestHex(int col, int row, int x, int y) const
{
    int hx, hy;
    HexToPixel(col, row, 0, &hx, &hy);
    return HexBoxContains(x - hx, y - hy);
}

void GMapBase::HexToPixel(int col, int row, int, int* x, int* y) const
{
    HexToPixelXY(col, row, x, y);
}

// Tests the hexes one by one with HitTestHex, so the cost grows with the map's area. A miss sets
// both results to -1 and returns false.
bool GMapBase::PixelToHex(int x, int y, int* col, int* row) const
{
    // Rows from the bottom up: in the overlap of two rows the lower one wins.
    for (int r = height_ - 1; r >= 0; --r)
        for (int c = 0; c < width_; ++c)
            if (HitTestHex(c, r, x, y)) {
                *col = c;
                *row = r;
                return true;
            }
    *col = *row = -1;
    return false;
}

void GMapBase::SetCursorAtPixel(int x, int y)
{
    int c, r;
    if (PixelToHex(x, y, &c, &r) && IsInside(c, r))
        cursor_ = MakeHexPos(c, r, GetCellLevel(c, r));
    else
        cursor_ = HexPos{};
}

// A -1 in either coordinate leaves the cursor where it was; any other position outside the map
// clears it. SetCursorAtPixel differs here: a pixel that hits no hex clears the cursor.
void GMapBase::SetCursor(int col, int row)
{
    if (col == -1 || row == -1)
        return;
    cursor_ = IsInside(col, row) ? MakeHexPos(col, row, GetCellLevel(col, row)) : HexPos{};
}

int GMapBase::GetHexBrightness(int col, int row) const
{
    return IsInside(col, row) ? 255 : 79;
}

void MapViewItem::Shade(int hexBrightness)
{
    const int b = std::clamp(hexBrightness, 0, 255);
    // Only the first three colour entries are scaled, with whole-number division: 200 at
    // brightness 79 becomes 200 * 79 / 255 = 61.
    for (int i = 0; i < 3; ++i)
        colour[size_t(i)] = uint8_t(colour[size_t(i)] * b / 255);
}

// Fills the caller's array and returns the number of items. The array needs room for four: the
// ground, the object picture and the two halves of the cursor.
int GMapBase::BuildCellDrawItems(int col, int row, MapViewItem* items) const
{
    if (!items || !IsInside(col, row))
        return 0;
    int x, y;
    HexToPixel(col, row, GetCellLevel(col, row), &x, &y);
    const int bright = GetHexBrightness(col, row);
    int n = 0;
    auto add = [&](int kind, int ix, int iy, int sortRow, int picture, int frame) {
        items[n] = MapViewItem{kind, ix, iy, sortRow, picture, frame};
        items[n++].Shade(bright);
    };
    add(0, x, y, row, tacdoc::HexPicture(col, row, 0), 0);
    const MapObjectRecord* object = GetCellObjectRecord(col, row);
    if (object && object->values[4] != -1) {
        // Object image record: values 0 and 1 offset the picture, value 2
        // counts its animation frames.
        const MapObjectImage* image = GetMapKindTables().ObjectImage(object->values[4]);
        const int dx = image ? image->values[0] : 0, dy = image ? image->values[1] : 0;
        const int frames = image ? image->values[2] : 0;
        // A picture with one frame or none stays on frame 0, which also avoids a division by 0.
        // The unsigned remainder keeps the frame in range even if the counter has turned negative.
        add(6, x + dx, y + dy, row, object->values[4],
            frames > 1 ? int(uint32_t(animFrame_) % uint32_t(frames)) : 0);
    }
    // The cursor is two pictures: 0, 15 pixels up, sorts with the hex's own row, and 1, 15 pixels
    // down, sorts with the next row, so that a piece standing in the hex can come between them.
    if (cursorVisible_ && cursor_.col == col && cursor_.row == row) {
        add(14, x, y - 15, row, 0, 0);
        add(14, x, y + 15, row + 1, 1, 0);
    }
    return n;
}

void GMapBase::AdvanceAnimation(int)
{
    if (!GetMapAnimationSwitch())
        return;
    ++animTicks_;
    // The frame counter moves on once in animPeriod_ ticks: with a period of 4, ticks 4 to 7 give
    // frame 1. The period must not be 0.
    animFrame_ = int32_t(animTicks_ / animPeriod_);
}

int GMapBase::GetCellLevel(int col, int row) const
{
    // A block's level is stored as 32 bits but is a terrain step: kept
    // within a range that every position sum built on it can hold.
    const MapCell* cell = GetCell(col, row);
    return cell ? std::clamp(cell->level, -65535, 65535) : 0;
}

// Kind -1 stands for the kind of the current map; the lookups by land index below rely on that.
const std::array<int32_t, MAP_KIND_ROW_ENTRIES>* GMapBase::GetMapKindRow(int kind) const
{
    return GetMapKindTables().KindRow(kind == -1 ? GetMapKind() : kind);
}

// The first five numbers of a row are not land entries, so index 0 reads number 5 and index 63
// reads number 68. A missing row or an index out of range gives 0.
int GMapBase::GetMapKindEntry(int index) const
{
    const auto* row = GetMapKindRow(-1);
    return (row && index >= 0 && index < 64) ? (*row)[size_t(index) + 5] : 0;
}

// Goes in two steps: the land index picks an entry of the kind's row, and that entry picks the
// record. GetObjectRecord uses the same entry in the object table, so one land index in a cell
// decides both its ground and its object.
const MapLandRecord* GMapBase::GetLandRecord(int landIndex) const
{
    if (landIndex < 0 || landIndex > 63 || !GetMapKindRow(-1))
        return nullptr;
    return GetMapKindTables().Land(GetMapKindEntry(landIndex));
}

const MapLandRecord* GMapBase::GetCellLandRecord(int col, int row) const
{
    const MapCell* cell = GetCell(col, row);
    return cell ? GetLandRecord(cell->land) : nullptr;
}

const MapLandInfo* GMapBase::GetCellLandInfo(int col, int row) const
{
    const MapLandRecord* land = GetCellLandRecord(col, row);
    return land ? GetLandInfo(land->values[4]) : nullptr;
}

const MapObjectRecord* GMapBase::GetObjectRecord(int index) const
{
    if (index < 0 || index > 63 || !GetMapKindRow(-1))
        return nullptr;
    return GetMapKindTables().Object(GetMapKindEntry(index));
}

const MapObjectRecord* GMapBase::GetCellObjectRecord(int col, int row) const
{
    const MapCell* cell = GetCell(col, row);
    return cell ? GetObjectRecord(cell->land) : nullptr;
}

const MapObjectImage* GMapBase::GetObjectImageRecord(int index) const
{
    const MapObjectRecord* object = GetObjectRecord(index);
    if (!object || object->values[4] == -1)
        return nullptr;
    return GetMapKindTables().ObjectImage(object->values[4]);
}

const MapObjectImage* GMapBase::GetCellObjectImage(int col, int row) const
{
    const MapCell* cell = GetCell(col, row);
    return cell ? GetObjectImageRecord(cell->land) : nullptr;
}

int GMapBase::GetCellLandKind(int col, int row) const
{
    const MapLandRecord* r = GetCellLandRecord(col, row);
    return r ? r->values[8] : 0;
}

// Adds value i + 5 of the land record to the cell's level. An i out of range or a cell without a
// record adds 0, so the result is then the bare level.
int GMapBase::GetCellLandValue(int i, int col, int row) const
{
    const MapLandRecord* r = GetCellLandRecord(col, row);
    const int extra = (r && i >= 0 && i + 5 < int(r->values.size())) ? r->values[size_t(i) + 5] : 0;
    return GetCellLevel(col, row) + extra;
}

bool GMapBase::IsCellLandFlagged(int col, int row) const
{
    const MapLandRecord* r = GetCellLandRecord(col, row);
    return r && r->Flag28() != 0;
}

// With v -1 this only asks whether the land is flagged. With any other v it is true when the
// flagged cell's value differs from v, not when it equals it.
bool GMapBase::IsCellLandMatch(int col, int row, int v) const
{
    if (v == -1)
        return IsCellLandFlagged(col, row);
    const MapCell* cell = GetCell(col, row);
    return cell && IsCellLandFlagged(col, row) && v != cell->value;
}

// Only cells with flagged land take a value; for others the call does nothing. The changed mark is
// set even when the new value equals the old one.
void GMapBase::SetCellValue(int col, int row, int v)
{
    MapCell* cell = GetCell(col, row);
    if (!cell || !IsCellLandFlagged(col, row))
        return;
    cell->value = v;
    changed_ = true;
}

int GMapBase::GetCellKindValue(int i, int col, int row) const
{
    const MapLandInfo* info = GetCellLandInfo(col, row);
    return info ? info->Value(i + 4) : 0;
}

int GMapBase::GetCellKindValue37(int col, int row, int i) const
{
    const MapLandInfo* info = GetCellLandInfo(col, row);
    return info ? info->Value(i + 37) : 0;
}

// A cell without land info answers false, so false means either "set" or "unknown".
bool GMapBase::IsCellKindFlagClear(int i, int col, int row) const
{
    const MapLandInfo* info = GetCellLandInfo(col, row);
    return info && info->Byte(i + 120) == 0;
}

int GMapBase::GetCellObjectValue(int col, int row) const
{
    if (col == -1 || row == -1)
        return 0;
    const MapObjectImage* image = GetCellObjectImage(col, row);
    return image ? image->values[3] : 0;
}

// For five codes the picture depends on the cell's value. Code 33 gives 34 at value 0, 35 at value
// 1 or 2, and stays 33 at any other value.
int GMapBase::GetCellObjectVariant(int col, int row) const
{
    const MapObjectRecord* object = GetCellObjectRecord(col, row);
    if (!object)
        return 0;
    const int code = object->values[5];
    if (code == 33 || code == 36 || code == 39 || code == 42 || code == 45) {
        // The cell can be read without a null test: GetCellObjectRecord returned a record, and it
        // does so only for a cell that exists.
        const int value = GetCell(col, row)->value;
        if (value == 0)
            return code + 1;
        if (value == 1 || value == 2)
            return code + 2;
    }
    return code;
}

int GMapBase::GetCellRise(int col, int row) const
{
    // The rise of a cell over the two below it; on the last row there are
    // none, and both count as level 0 with no neighbour.
    // Levels come from the map block as stored: worked in 64 bits, so
    // extreme values cannot overflow, and clamped back to an int.
    const int64_t r = GetCellLevel(col, row);
    int64_t d = 0, n = 0;
    if (row + 1 != height_) {
        // Odd and even rows are shifted against each other, so the second lower neighbour is one
        // column to the right on an odd row and one to the left on an even row. The 1 is already
        // added to its level here, and to d below.
        d = GetCellLevel(col, row + 1);
        if (row & 1)
            n = col <= 126 ? int64_t(GetCellLevel(col + 1, row + 1)) + 1 : 0;
        else
            n = col >= 1 ? int64_t(GetCellLevel(col - 1, row + 1)) + 1 : 0;
    }
    // Inside the map this is the level less the lower of the two below: level 3 over 1 and 0 gives
    // 3 - min(2, 1) + 1 = 3. With no second neighbour n is 0, so level 3 on the last row gives 3 -
    // min(1, 0) + 1 = 4.
    const int64_t rise = r - std::min(d + 1, n) + 1;
    return int(std::clamp<int64_t>(rise, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Reading the flag also clears it, so a change is reported once and a second caller would miss it.
bool GMapBase::TakeChangedFlag()
{
    const bool was = changed_;
    changed_ = false;
    return was;
}

// --- GMap ---

GMap::GMap()
    : selection_(MAP_SELECTION_MAX), hexValues_(size_t(TAC_GRID) * TAC_GRID, 0), tiles_(TILE_PACKET_MAX),
      tileIndex_(size_t(TAC_GRID) * TAC_GRID + 1, 0)
{
    // Every layer covers the full grid and not just the current map, so a change of map size needs
    // no new allocation.
    for (auto& layer : layers_)
        layer.assign(size_t(TAC_GRID) * TAC_GRID, 0);
}

// The three sheets only borrow textures that belong to the map pictures. They are detached here so
// that the images are destroyed without holding them.
GMap::~GMap()
{
    ReleaseNameTextures();
    terrainSheet_.DetachTexture();
    roadSheet_.DetachTexture();
    borderSheet_.DetachTexture();
}

void GMap::ClearMapData()
{
    GMapBase::ClearMapData();
}

void GMap::LoadImages()
{
    GMapBase::LoadImages();
    // DrawTerrain hands this number to the terrain cache; a new value tells it that what it kept
    // no longer fits.
    ++tileGeneration_;
    moveIcon_ = LoadMark("IMAGE/SLG/SLG_MOVERANGE_ICON01.QVA", 32, 24);
    mineIcon_ = LoadMark("IMAGE/SLG/SLG_MINE_ICON01.QVA", 32, 24);
    hexFrame_ = LoadMark("IMAGE/SLG/SLG_HEXFRAME.QVA", 32, 24);
    brokenIcon_ = LoadMark("Image/slg/IC_BROKEN.QVA", 32, 36);
    chosenOutline_ = MakeHexOutline();
    SetUpMark(moveRange_, "IMAGE/SLG/SLG_MOVERANGE_MARK01.QVA", 9, 10, 2, false, 32, 36);
    // The cell is 36 high and a hex 24, so the mark is raised by 12 to end on the hex's lower
    // edge.
    moveRange_.SetOffset(0, -12);
    moveRange_.SetImageGrid(1, 10);
    SetUpMark(highMoveRange_, "IMAGE/SLG/SLG_HIMOVERANGE_MARK01.QVA", 8, 5, 2, true, 32, 24);
    // These marks get a frame count of 0 because their cell does not come from running time:
    // DrawZone sets the frame before each copy.
    for (int i = 0; i < 2; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "IMAGE/SLG/SLG_ECMRANGE_MARK%02d.QVA", i + 1);
        SetUpMark(ecm_[i], name, 10, 0, 2, false, 32, 24);
        std::snprintf(name, sizeof name, "IMAGE/SLG/SLG_INTERRANGE_MARKER%02d.QVA", i + 1);
        SetUpMark(intercept_[i], name, 11, 0, 2, false, 32, 24);
    }
    SetUpMark(attackRange_, "IMAGE/SLG/SLG_ATTACKRANGE_MARK01.QVA", 12, 10, 2, true, 32, 24);
    LoadEffectTable();
    // Slots are made only once, so loading the images again does not cut off effects that are
    // still running.
    for (auto& slot : effects_)
        if (!slot)
            slot = std::make_unique<GOEffect>();
}

// The view mode picks the layer that stays bright: 0 in mode 1, 2 in mode 2, 3 in mode 3. Unmarked
// hexes fall to 175, or to 79 in mode 2, which is as dark as outside the map.
int GMap::GetHexBrightness(int col, int row) const
{
    if (!IsInside(col, row))
        return 79;
    switch (viewMode_) {
    case 1:
        return HasMark(0, col, row) ? 255 : 175;
    case 2:
        return HasMark(2, col, row) ? 255 : 79;
    case 3:
        return HasMark(3, col, row) ? 255 : 175;
    default:
        return 255;
    }
}

// The map's animation switch stops only the base class's counter. The zone marks and the effects
// go on in every call, while the range marks move only in view modes 1 to 3.
void GMap::AdvanceAnimation(int a)
{
    GMapBase::AdvanceAnimation(a);
    if (viewMode_ >= 1 && viewMode_ <= 3) {
        moveRange_.Animate(0);
        highMoveRange_.Animate(0);
        attackRange_.Animate(0);
    }
    for (int i = 0; i < 2; ++i) {
        ecm_[i].Animate(0);
        intercept_[i].Animate(0);
    }
    UpdateEffects();
}

// The first argument is the last index, not a count: 0 marks one point and -1 none. The layer is
// cleared first, so null points just empty it.
void GMap::SetLayer1Points(int lastIndex, const HexPos* points)
{
    ClearLayer(1);
    for (int i = 0; points && i <= lastIndex; ++i)
        SetMark(1, points[i].col, points[i].row);
}

void GMap::SetHexValue(int col, int row, int v)
{
    if (col >= 0 && row >= 0 && col < TAC_GRID && row < TAC_GRID)
        hexValues_[size_t(row) * TAC_GRID + size_t(col)] = v;
}

int GMap::GetHexValue(int col, int row) const
{
    if (col < 0 || row < 0 || col >= TAC_GRID || row >= TAC_GRID)
        return 0;
    return hexValues_[size_t(row) * TAC_GRID + size_t(col)];
}

void GMap::SetMark(int layer, int col, int row)
{
    // Hexes outside the view's grid are ignored rather than written past it.
    if (layer < 0 || layer > 4 || col < 0 || row < 0 || col >= TAC_GRID || row >= TAC_GRID)
        return;
    layers_[layer][size_t(row) * TAC_GRID + size_t(col)] = 1;
}

bool GMap::HasMark(int layer, int col, int row) const
{
    if (layer < 0 || layer > 4 || col < 0 || row < 0 || col >= TAC_GRID || row >= TAC_GRID)
        return false;
    return layers_[layer][size_t(row) * TAC_GRID + size_t(col)] != 0;
}

void GMap::ClearLayer(int layer)
{
    if (layer >= 0 && layer <= 4)
        std::fill(layers_[layer].begin(), layers_[layer].end(), uint8_t(0));
}

void GMap::CopyLayer3ToLayer4()
{
    layers_[4] = layers_[3];
}

namespace {

// Shared by the Select methods. Without refine it scans the map row by row and starts a new list;
// with refine it keeps only the hexes of the present list that pass, so several conditions can be
// chained. The list must hold MAP_SELECTION_MAX entries; further matches are dropped.
template <typename Test>
int Select(std::vector<HexPos>& list, int& count, int w, int h, bool refine, Test test)
{
    int n = 0;
    if (refine) {
        // Packs the list in place: n cannot pass i, so no unread entry is overwritten. Of A, B, C,
        // D with B and D passing, B goes to 0, D to 1 and the count becomes 2.
        for (int i = 0; i < count; ++i)
            if (test(list[size_t(i)].col, list[size_t(i)].row))
                list[size_t(n++)] = list[size_t(i)];
    } else {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (n < MAP_SELECTION_MAX && test(c, r))
                    list[size_t(n++)] = MakeHexPos(c, r, -1);
    }
    count = n;
    return n;
}

} // namespace

int GMap::SelectByCellValue(int value, bool refine)
{
    return Select(selection_, selectionCount_, width_, height_, refine, [&](int c, int r) {
        const MapCell* cell = GetCell(c, r);
        return cell && cell->value == value;
    });
}

int GMap::SelectLayerMarked(int layer, bool refine)
{
    return Select(selection_, selectionCount_, width_, height_, refine,
                  [&](int c, int r) { return HasMark(layer, c, r); });
}

// A hex passes when it shares any bit with the mask, so land kind 0 fails for every mask;
// SelectByLandKind can find it.
int GMap::SelectByLandMask(int mask, bool refine)
{
    return Select(selection_, selectionCount_, width_, height_, refine,
                  [&](int c, int r) { return (mask & GetCellLandKind(c, r)) != 0; });
}

int GMap::SelectByLandKind(int kind, bool refine)
{
    return Select(selection_, selectionCount_, width_, height_, refine,
                  [&](int c, int r) { return GetCellLandKind(c, r) == kind; });
}

int GMap::SelectByMarkObject(int index, bool refine)
{
    return Select(selection_, selectionCount_, width_, height_, refine, [&](int c, int r) {
        return GetMarkObject(index, c, r) != nullptr && (!refine || IsInside(c, r));
    });
}

const MapMarkSlot* GMap::GetMarkSlot(int landIndex) const
{
    return (landIndex >= 0 && landIndex < MAP_MARK_SLOTS) ? &markSlots_[size_t(landIndex)] : nullptr;
}

// Slots are keyed by land index, not by hex, so one call changes the marks of every cell with that
// land.
void GMap::SetMarkSlot(int landIndex, const MapMarkSlot& slot)
{
    if (landIndex >= 0 && landIndex < MAP_MARK_SLOTS)
        markSlots_[size_t(landIndex)] = slot;
}

bool GMap::IsMarkKind(int kind, int col, int row) const
{
    const MapCell* cell = GetCell(col, row);
    const MapMarkSlot* slot = cell ? GetMarkSlot(cell->land) : nullptr;
    return slot && kind >= 1 && kind <= 5 && slot->kind == kind;
}

GMapObject* GMap::GetMarkObject(int index, int col, int row) const
{
    const MapCell* cell = GetCell(col, row);
    const MapMarkSlot* slot = cell ? GetMarkSlot(cell->land) : nullptr;
    return (slot && index >= 0 && index < 3) ? slot->objects[size_t(index)] : nullptr;
}

// Free means land kind 0 and a land record whose value 4 is not 16. A cell without a land record
// reads as kind 0 and passes as well.
int GMap::SelectFreeHexes(bool refine)
{
    return Select(selection_, selectionCount_, width_, height_, refine, [&](int c, int r) {
        const MapLandRecord* land = GetCellLandRecord(c, r);
        return GetCellLandKind(c, r) == 0 && !(land && land->values[4] == 16) && (!refine || IsInside(c, r));
    });
}

// The bound is the list's capacity, not its count: an index past the count returns a leftover
// entry, and one out of range returns entry 0. Callers should keep below the count.
HexPos GMap::GetSelectedHex(int i) const
{
    return (i >= 0 && i < MAP_SELECTION_MAX) ? selection_[size_t(i)] : selection_[0];
}

void GMap::RemoveSelectedHex(int i)
{
    if (i < 0 || i >= selectionCount_)
        return;
    // The later entries move up by one, so the order is kept. A loop that removes while counting
    // upward has to test the same index again.
    for (int k = i; k + 1 < selectionCount_; ++k)
        selection_[size_t(k)] = selection_[size_t(k) + 1];
    --selectionCount_;
}

// Takes the first slot that is not running; when all are busy the effect is silently dropped.
void GMap::StartEffect(int col, int row, int kind)
{
    for (auto& e : effects_)
        if (e && !e->IsRunning()) {
            e->Attach(nullptr, kind);
            e->SetRunning(true);
            e->SetHexPos(col, row, GetCellLevel(col, row));
            return;
        }
}

void GMap::UpdateEffects()
{
    // A running, unfinished effect clears the idle flag at once, but the flag returns only with
    // the second pass that finds none. The first such pass still copies the false left in
    // effectsIdleWork_ and sets that to true for the next.
    effectsIdle_ = effectsIdleWork_;
    effectsIdleWork_ = true;
    for (auto& e : effects_)
        if (e && e->IsRunning()) {
            e->Update();
            if (!e->IsFinished())
                effectsIdle_ = effectsIdleWork_ = false;
        }
}

bool GMap::IsAnyEffectRunning() const
{
    for (const auto& e : effects_)
        if (e && e->IsRunning())
            return true;
    return false;
}

bool GMap::Rotate180()
{
    // Works from copies, because the loop overwrites cells that later serve as the source for
    // their opposite hex. Besides the cells, only mark layers 0 and 2 are turned.
    const std::vector<MapCell> cells = block_.cells;
    const std::vector<uint8_t> layer0 = layers_[0], layer2 = layers_[2];
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c) {
            const HexPos m = MirrorHex(c, r);
            const size_t to = size_t(r) * TAC_GRID + size_t(c),
                         from = size_t(m.row) * TAC_GRID + size_t(m.col);
            block_.cells[to] = cells[from];
            // Some objects have a twin for the turned map, so the land index is exchanged after
            // the cell has been moved.
            FixRotatedCell(block_.cells[to]);
            layers_[0][to] = layer0[from];
            layers_[2][to] = layer2[from];
        }
    changed_ = true;
    rotated_ = !rotated_;
    return rotated_;
}

// Looks up the entry behind the land index and, if it belongs to a pair, searches the kind's row
// for a land index whose entry is the partner: an index standing for 84 becomes the first one
// standing for 129. With no partner in the row the index stays.
int GMap::MirrorObjectIndex(int index) const
{
    static const int kTwins[][2] = {{84, 129}, {85, 131}, {86, 130}};
    const int code = GetMapKindEntry(index);
    for (const auto& pair : kTwins)
        for (int side = 0; side < 2; ++side)
            if (code == pair[side]) {
                for (int i = 0; i < 64; ++i)
                    if (GetMapKindEntry(i) == pair[1 - side])
                        return i;
                return index;
            }
    return index;
}

void GMap::FixRotatedCell(MapCell& cell) const
{
    if (cell.land >= 0 && cell.land <= 63)
        cell.land = MirrorObjectIndex(cell.land);
}

void GMap::SetCellLandIndex(int value, int col, int row)
{
    if (MapCell* cell = GetCell(col, row))
        cell->land = value;
}

// Refreshes the borrowed texture at each call and returns null while the picture is not loaded,
// which makes BuildTileList leave that layer out.
GImage* GMap::TileSheet(int layer)
{
    GImage& image = layer == 2 ? roadSheet_ : terrainSheet_;
    ov::model::MapImage* picture = layer == 2 ? tacdoc::RoadSheet() : tacdoc::TerrainSheet();
    MirrorPicture(image, picture);
    return picture && picture->IsLoaded() ? &image : nullptr;
}

// Makes the packets for the whole map; DrawTerrain only recolours and links them. It has to run
// again after a change of cells or sheets, and until its first run the index is all 0 and no
// terrain is drawn.
void GMap::BuildTileList()
{
    ++tileGeneration_;
    std::fill(tileIndex_.begin(), tileIndex_.end(), uint16_t(0));
    layerCounts_[0] = layerCounts_[1] = layerCounts_[2] = 0;
    GImage* sheets[3] = {TileSheet(0), TileSheet(0), TileSheet(2)};
    // Ground on the terrain sheet, links on the terrain sheet, roads on the road sheet.
    static const int kKinds[3] = {0, 2, 3};
    int n = 0;
    for (int r = 0; r < TAC_GRID; ++r)
        for (int c = 0; c < TAC_GRID; ++c) {
            // Holds the number of the hex's first packet; its packets end where the next hex's
            // begin. Hexes outside the map are entered too, with an empty range, and the extra
            // last entry closes the range of the final hex.
            tileIndex_[size_t(r) * TAC_GRID + size_t(c)] = uint16_t(n);
            if (c >= tacdoc::MapWidth() || r >= tacdoc::MapHeight())
                continue;
            int x, y;
            HexToPixelXY(c, r, &x, &y);
            for (int layer = 0; layer < 3; ++layer) {
                const int tile = tacdoc::HexPicture(c, r, kKinds[layer]);
                // Picture 0 or below means nothing to draw on that layer. When the list is full
                // the remaining tiles are left out.
                if (tile <= 0 || !sheets[layer] || n >= TILE_PACKET_MAX - 1)
                    continue;
                // Each layer has its own depth band, and DrawTerrain tells the layers apart by
                // these bands, so both must change together. Row 5 gives 10 for ground, 261 for
                // links and 517 for roads.
                const int depth = layer == 0 ? r * 2 : (layer == 1 ? r + 256 : r + 512);
                DrawPacket& p = tiles_[size_t(n++)];
                InitPicturePacket(&p, x, y, depth, sheets[layer],
                                  layer == 2 ? tacdoc::RoadSheet() : tacdoc::TerrainSheet(), tile);
                p.next = nullptr;
                ++layerCounts_[layer];
            }
        }
    tileIndex_[size_t(TAC_GRID) * TAC_GRID] = uint16_t(n);
}

// rect is first column, first row, last column, last row, both ends included, and is cut to the
// grid. flags has one byte per hex in the grid's layout: bit 0 dims the terrain and 0x10 lets an
// effect on that hex be drawn.
void GMap::DrawTerrain(GDraw* draw, const int rect[4], const uint8_t* flags)
{
    if (!draw || !rect || !flags)
        return;
    DrawPacket* chains[3] = {};
    const int r0 = std::max(rect[1], 0), r1 = std::min(rect[3], TAC_GRID - 1);
    const int c0 = std::max(rect[0], 0), c1 = std::min(rect[2], TAC_GRID - 1);
    // Each packet is put at the head of its chain, so walking the rows from the bottom up leaves
    // the top row first: rows 2 to 4 come out as 2, 3, 4.
    for (int r = r1; r >= r0; --r)
        for (int c = c0; c <= c1; ++c) {
            const size_t i = size_t(r) * TAC_GRID + size_t(c);
            const uint32_t colour = (flags[i] & 1) ? COLOUR_DIM : COLOUR_WHITE;
            for (int k = tileIndex_[i]; k < tileIndex_[i + 1]; ++k) {
                DrawPacket& p = tiles_[size_t(k)];
                p.colour = colour;
                const int chain = p.depth < 256 ? 0 : (p.depth < 512 ? 1 : 2);
                p.next = chains[chain];
                chains[chain] = &p;
            }
        }
    // The troop chosen on the screen, for this frame's marks.
    chosen_ = HexPos{};
    chosenPresent_ = false;
    // chosenPresent_ is set for any selected piece, but chosen_ gets a hex only if the piece is on
    // the map and not removed. So the move marks can show without an outline around a hex.
    if (TacticsScreenLink* screen = GetTacticsScreen())
        if (GOActionUnit* piece = screen->GetSelectedPiece()) {
            chosenPresent_ = true;
            if (piece->IsOnMap() && !piece->IsRemoved())
                chosen_ = piece->GetHexPos();
        }
    // Under a painted map only the top chain is drawn. The chains go through
    // the terrain cache when it can stand for them.
    const int first = paintedUnder_ ? 2 : 0;
    const bool any = chains[first] || chains[1] || chains[2];
    // The cache gets only the chains that are to be drawn. If it declines, the same chains go to
    // the draw list directly.
    if (!any || !terrainCache_.Draw(*draw, chains + first, 3 - first, tileGeneration_))
        for (int k = first; k < 3; ++k)
            if (chains[k])
                draw->DrawPackets(&chains[k]);
    for (auto& e : effects_)
        if (e && e->IsRunning()) {
            const HexPos at = e->GetHexPos();
            if (at.col >= 0 && at.row >= 0 && at.col < TAC_GRID && at.row < TAC_GRID &&
                (flags[size_t(at.row) * TAC_GRID + size_t(at.col)] & 0x10))
                e->Draw(draw, false);
        }
}

void GMap::DrawMark(GDraw* draw, GImage* image, int cell, int x, int y, int depth, uint32_t colour)
{
    if (!image)
        return;
    DrawPacket* p = draw->DrawNumber();
    if (!p)
        return; // a full draw list drops the mark for this frame
    InitDrawPacket(p, x, y, depth, image, cell);
    p->colour = colour;
    draw->QueuePacket(p);
}

// Queues the marks that lie over one hex. A dimmed hex loses the base, stack and mine marks, and
// its grid line is dimmed; the other marks keep their full colour.
void GMap::DrawHexOverlay(GDraw* draw, int col, int row, bool dim)
{
    if (!draw || !tacdoc::IsInsideMap(col, row))
        return;
    // The count wraps at 900000, so t stays below 90000. That is a whole number of all the blink
    // cycles derived from t (600, 900, 1000, 2000 and 3000), so none of them jumps at the wrap.
    blink_ = (TacTickCount() + 1) % 900000;
    const uint32_t t = blink_ / 10;
    int x, y;
    HexToPixelXY(col, row, &x, &y);
    const uint32_t hexColour = dim ? COLOUR_DIM : COLOUR_WHITE;
    // Each row has a band of 32 depths, and the offsets added below order the marks within it. For
    // row 3 the band starts at 96, so the base mark gets 120 and the stack marks 122.
    const int depth = row * 32;
    const int base = tacdoc::HexBase(col, row);
    if (!dim) {
        if (base >= 0 && tacdoc::BaseOccupiedSlots(base) > 0 && containsMark_) {
            // Centred across the 32 pixel hex: a 10 x 10 cell lands at x + 11, y - 2.
            const int w = containsMark_->GetCellWidth(), h = containsMark_->GetCellHeight();
            DrawMark(draw, containsMark_.get(), int(t / 100 % 6), x + (32 - w) / 2, y + h - 12, depth + 24,
                     COLOUR_WHITE);
        }
        if (hasWindow_ && tacdoc::RuleOption(ov::model::kOption28Stacking)) {
            // Places of the five layers, in mark sizes from the right and from the bottom. With 4
            // x 4 marks, layers 1 and 2 stand at x + 24, y - 8 and y - 12, and layers 3 to 5 at x
            // + 28, y - 8, y - 12 and y - 16.
            static const int kCx[5] = {2, 2, 1, 1, 1}, kCy[5] = {1, 2, 1, 2, 3};
            for (int layer = 1; layer <= 5; ++layer) {
                int s, i;
                GImage* mark = stackMarks_[layer - 1].get();
                if (!mark || !tacdoc::HexTroop(col, row, layer, s, i) ||
                    !(windowSide_ < 8 && tacdoc::IsTroopVisibleToSide(windowSide_, s, i)))
                    continue;
                const int w = mark->GetCellWidth(), h = mark->GetCellHeight();
                DrawMark(draw, mark, 0, x + 32 - w * kCx[layer - 1], y + 2 * h - h * kCy[layer - 1] - 12,
                         depth + 26, COLOUR_WHITE);
            }
        }
        // A mine shows only if the viewing side's bit is set in the hex's mask; kinds 1 and 2 use
        // cells 0 and 1 of the icon.
        const int mine = tacdoc::HexMineMark(col, row);
        const int view = tacdoc::ViewSide();
        if (GetTacDisplayState().showMines == 1 && (mine == 1 || mine == 2) && view < 8 &&
            (tacdoc::HexSideMarkMask(col, row) >> view & 1))
            DrawMark(draw, mineIcon_.get(), mine == 2 ? 1 : 0, x, y, depth + 17, COLOUR_WHITE);
    }
    if (tacdoc::GridShown())
        DrawMark(draw, hexFrame_.get(), 0, x, y, depth + 4, hexColour);
    // Not drawn when the map has a window that brings its own cursor, so two cursors do not appear
    // together.
    if (cursorVisible_ && !(hasWindow_ && windowCursor_) && cursor_.col == col && cursor_.row == row) {
        const int frame = int(t / 300 % 3);
        if (cursorBack_) {
            const int w = cursorBack_->GetCellWidth(), h = cursorBack_->GetCellHeight();
            DrawMark(draw, cursorBack_.get(), frame, x + (32 - w) / 2, y - h / 2 - (24 - h) / 2, depth + 14,
                     COLOUR_WHITE);
        }
        if (cursorFront_) {
            // The front half takes its depth from the next row's band, while the back half stays
            // in this row's, so the pair encloses what stands in the hex. With a 40 x 23 cell it
            // lands at x - 3, y + 3.
            const int w = cursorFront_->GetCellWidth(), h = cursorFront_->GetCellHeight();
            DrawMark(draw, cursorFront_.get(), frame, x + (32 - w) / 2 + 1, y + h / 2 - (24 - h) / 2 - 8,
                     (row + 1) * 32 + 14, COLOUR_WHITE);
        }
    }
    if (chosenOutline_ && chosen_.col == col && chosen_.row == row)
        DrawMark(draw, chosenOutline_.get(), 0, x, y, depth + 13, COLOUR_WHITE);
    // The bits of this word choose the range marks: 0x1 or 0x2 the move range, 0x8 the high range
    // only when both of those are clear, 0x200 the move icon, and 0x4, 0x400, 0x800 or 0x1000 the
    // attack range.
    const uint16_t word = tacdoc::HexRangeWord(col, row);
    if (word & 0x3) {
        if (selectedPiece_ || chosenPresent_) {
            // One mark object serves all hexes, so its position and frame must be set before each
            // DrawCopy.
            moveRange_.SetHexPos(col, row, 2);
            // Adding column and row puts neighbouring hexes one frame apart, which makes the mark
            // run over the map as a wave. Hex (4, 5) at t 600 shows (9 + 2) % 10 = frame 1.
            moveRange_.SetFrameBase(int((uint32_t(col + row) + t / 300) % 10));
            moveRange_.DrawCopy(draw, false);
        }
    } else if (word & 0x8) {
        highMoveRange_.SetHexPos(col, row, 2);
        highMoveRange_.DrawCopy(draw, false);
    }
    if (word & 0x200)
        DrawMark(draw, moveIcon_.get(), 0, x, y, depth + 28, COLOUR_WHITE);
    DrawZone(draw, col, row, 0, tacdoc::OverlayMaskA(), ecm_[1], ecm_[0], t);
    if (tacdoc::RuleOption(ov::model::kOption41Interception))
        DrawZone(draw, col, row, 1, tacdoc::OverlayMaskB(), intercept_[1], intercept_[0], t);
    if (word & (0x4 | 0x400 | 0x800 | 0x1000)) {
        attackRange_.SetHexPos(col, row, 2);
        attackRange_.DrawCopy(draw, false);
    }
    if (base >= 0 && tacdoc::BaseDestroyed(base))
        DrawMark(draw, brokenIcon_.get(), int(t / 250 % 8), x, y - 12, depth + 7, COLOUR_WHITE);
    const int edges = tacdoc::HexEdgeMask(col, row);
    const uint32_t border = OwnerBorderColour(tacdoc::HexOwner(col, row));
    if (tacdoc::OwnerColoursShown() && edges && border) {
        ov::model::MapImage* picture = tacdoc::BorderSheet();
        // The border picture's texture is taken anew for each hex with a border, so the packets
        // below use the current one.
        MirrorPicture(borderSheet_, picture);
        for (int n = 0; n < 6 && picture && picture->IsLoaded(); ++n) {
            if (!(edges >> n & 1))
                continue;
            DrawPacket* p = draw->DrawNumber();
            if (!p)
                break;
            // The sheet holds six edges for each style: edge 4 in style 2 is cell 16. Edges 0 to 3
            // sort with the next row and edges 4 and 5 with the hex's own.
            InitPicturePacket(p, x, y, (n >= 4 ? row : row + 1) * 32 + 13, &borderSheet_, picture,
                              tacdoc::HexEdgeStyle(col, row, n) * 6 + n);
            p->colour = border;
            draw->QueuePacket(p);
        }
    }
}

// Draws the zone borders of one layer as the viewing side sees them. displayMask chooses whose
// zones show: 1 its own, 2 its friends', 4 its enemies'. Without a view side from 0 to 7 nothing
// is drawn.
void GMap::DrawZone(GDraw* draw, int col, int row, int layer, int displayMask, GMapObject& enemyMark,
                    GMapObject& ownMark, uint32_t t)
{
    const int view = tacdoc::ViewSide();
    if (!displayMask || view < 0 || view > 7)
        return;
    const tacdoc::ZoneView zone =
        tacdoc::ShownZone(layer == 0 ? tacdoc::ZoneLayer::Ecm : tacdoc::ZoneLayer::Intercept, col, row);
    if (!zone.sides)
        return;
    const int friends = tacdoc::FriendMask(view), own = 1 << view;
    // Each border bit of a pattern is one cell of the mark; the second row
    // of 28 cells is the bright phase of the blink.
    const int blink = (t % 1000 <= 299) ? 28 : 0;
    // A pattern with bits 0 and 2 queues cells 0 and 2, or 28 and 30 in the bright phase, which
    // lasts for 300 of every 1000 steps of t.
    auto queue = [&](GMapObject& mark, uint32_t pattern) {
        for (int j = 0; j < 28; ++j)
            if (pattern >> j & 1) {
                mark.SetHexPos(col, row, 2);
                mark.SetFrameBase(blink + j);
                mark.DrawCopy(draw, false);
            }
    };
    if ((displayMask & 4) && (zone.sides & ~friends))
        queue(enemyMark, zone.patterns[2]);
    // Own and friendly borders use the same mark, so their patterns are joined first and a border
    // they share is queued only once. An empty pattern queues nothing.
    uint32_t mine = 0;
    if ((displayMask & 1) && (zone.sides & own))
        mine |= zone.patterns[0];
    if ((displayMask & 2) && (zone.sides & friends & ~own))
        mine |= zone.patterns[1];
    queue(ownMark, mine);
}

// Passes the middle of the 32 x 24 hex to the text drawer, which is expected to centre the text
// there, as QueueText does. A name too long for the buffer is cut off.
void GMap::DrawPlaceName(void (*drawText)(float, float, const char*, void*), void* context, int col, int row)
{
    bool decorated = false;
    const char* name = tacdoc::HexPlaceLabel(col, row, &decorated);
    if (!drawText || !name)
        return;
    int x, y;
    HexToPixelXY(col, row, &x, &y);
    const char* deco = decorated ? TacLabelDecoration() : "";
    char text[128];
    std::snprintf(text, sizeof text, "%s%s%s", deco, name, deco);
    drawText(float(x) + 16.0f, float(y) + 12.0f, text, context);
}

// Gives each different place name one slot with its own font image; repeated names are skipped.
// QueueText takes its font from slot 0, so no text can be queued before this has found at least
// one name.
int GMap::LoadNameTextures()
{
    ReleaseNameTextures();
    for (int n = 0; n < MAP_NAME_SLOTS && nameSlotCount_ < MAP_NAME_SLOTS; ++n) {
        const char* name = tacdoc::PlaceLabelName(n, nullptr);
        if (!name)
            continue;
        bool seen = false;
        for (int i = 0; i < nameSlotCount_ && !seen; ++i)
            seen = std::strncmp(nameSlots_[size_t(i)].name, name, MAP_NAME_BYTES) == 0;
        if (seen)
            continue;
        NameSlot& slot = nameSlots_[size_t(nameSlotCount_++)];
        slot.font = LoadMark("UI/FONT/FONT.QVA", 10, 12);
        std::snprintf(slot.name, sizeof slot.name, "%s", name);
    }
    return nameSlotCount_;
}

void GMap::ReleaseNameTextures()
{
    for (NameSlot& slot : nameSlots_) {
        slot.font.reset();
        slot.name[0] = 0;
    }
    nameSlotCount_ = 0;
}

// Draws the text centred on (x, y) and returns the number of glyphs queued, 0 if there is no font.
// Both passes must advance by the same rules, or the text would sit off centre.
int GMap::QueueText(GDraw* draw, float x, float y, const char* text)
{
    GImage* font = nameSlotCount_ > 0 ? nameSlots_[0].font.get() : nullptr;
    if (!draw || !text || !font || font->GetColumns() < 1)
        return 0;
    const int cw = font->GetCellWidth(), ch = font->GetCellHeight();
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    // Width first, for the centring: a space is half a cell, every other
    // character one cell.
    int width = 0;
    for (const uint8_t* p = s; *p;) {
        const GlyphCell g = GetGlyphCell(p);
        width += *p == ' ' ? cw / 2 : cw;
        // A two-byte character cut off by the end of the text counts as one byte; a step of two
        // would jump over the closing zero and read beyond the string.
        p += (g.length == 2 && !p[1]) ? 1 : g.length;
    }
    // With cells 10 wide, "AB C" measures 10 + 10 + 5 + 10 = 35 and starts 17 to the left of x.
    int px = int(x) - width / 2, queued = 0;
    const int py = int(y) - ch / 2;
    for (const uint8_t* p = s; *p;) {
        const GlyphCell g = GetGlyphCell(p);
        // A character without a glyph is not drawn but still takes its width, so the rest stays
        // where the first pass placed it.
        if (*p != ' ' && g.found && g.column >= 0) {
            DrawPacket* packet = draw->DrawNumber();
            if (!packet)
                break;
            InitDrawPacket(packet, px, py, 0, font, g.row * font->GetColumns() + g.column);
            draw->QueuePacket(packet);
            ++queued;
        }
        px += *p == ' ' ? cw / 2 : cw;
        p += (g.length == 2 && !p[1]) ? 1 : g.length;
    }
    return queued;
}

// Has the signature of the text callback that DrawPlaceName takes; context must point to a
// MapTextTarget naming the map and the draw list. A null context or a target without a map draws
// nothing.
void GMap::DrawTextToList(float x, float y, const char* text, void* context)
{
    auto* target = static_cast<MapTextTarget*>(context);
    if (target && target->map)
        target->map->QueueText(target->draw, x, y, text);
}

}  // namespace ov::tactics
