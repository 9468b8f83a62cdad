// VisualMap: the painted map under the hex map (see visual_map.h).
#include "info_windows/visual_map.h"

#include "app/gdraw.h"
#include "app/gimage.h"
#include "engine/gfx/draw_surface.h"
#include "host/base/log.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"

#include <cstdio>
#include <string>

using namespace ov::app;
using namespace ov::tactics;

namespace ov::info_windows {

namespace {

// The order must match the enum below and the slots of tiles_, since one index picks the file
// suffix, the slot and the place on screen.
constexpr const char* TILE_NAMES[VisualMap::TILES] = {"LT", "CT", "RT", "LB", "CB", "RB"};
enum
{
    LT,
    CT,
    RT,
    LB,
    CB,
    RB
};
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// The picture's own size (its texture may be larger).
int TileWidth(const GImage& t)
{
    return t.GetTexture() ? t.GetTexture()->GetImageWidth() : t.GetWidth();
}

int TileHeight(const GImage& t)
{
    return t.GetTexture() ? t.GetTexture()->GetImageHeight() : t.GetHeight();
}

} // namespace

VisualMap::VisualMap() : GWindow(0, 0, 0, 0) {}

VisualMap::~VisualMap() = default;

std::string VisualMap::TilePath(int mapNumber, int tile)
{
    char path[64];
    // The number is padded to three digits: map 7 with tile 4 gives
    // "/IMAGE/VMAP/VM_GDS007_CB.QVA". A tile outside 0-5 falls back to "LT" instead of indexing
    // past the names.
    std::snprintf(path, sizeof path, "/IMAGE/VMAP/VM_GDS%03d_%s.%s", mapNumber,
                  TILE_NAMES[tile >= 0 && tile < TILES ? tile : 0], "QVA");
    return path;
}

void VisualMap::OnCreate()
{
    SetVisible(false);
}

void VisualMap::Open(int arg)
{
    GWindow::Open(arg);
    // loaded_ is left alone here, so opening the window again does not read the tiles a second
    // time.
    openArg_ = arg;
    closed_ = false;
}

void VisualMap::Close(int arg)
{
    GWindow::Close(arg);
    closed_ = true;
}

bool VisualMap::TutorialRunning() const
{
    // A parent of another type, or none, counts as no tutorial.
    auto* screen = dynamic_cast<GMainWinTactics*>(const_cast<VisualMap*>(this)->GetParent());
    return screen && screen->IsTutorialRunning();
}

void VisualMap::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (loaded_)
        return;
    // One attempt only: a missing file or a tutorial leaves the map bare.
    if (!TutorialRunning())
        LoadTiles();
    loaded_ = true;
}

void VisualMap::LoadTiles()
{
    int number = mapNumber_;
    // A negative number means that SetMapNumber was not used; the screen is asked then, and
    // without a tactics screen map 0 is read.
    if (number < 0) {
        auto* screen = dynamic_cast<GMainWinTactics*>(GetParent());
        number = screen ? screen->GetMapNumber() : 0;
    }
    for (int i = 0; i < TILES; ++i) {
        const std::string path = TilePath(number, i);
        OV_LOG_DEBUG("tactics", "Load VisualMap:%s", path.c_str());
        auto image = std::make_unique<GImage>();
        image->Load(path.c_str());
        // An image without a texture is dropped and its slot keeps what it held, normally null,
        // which is what HasTiles and DrawTiles test for.
        if (image->GetTexture())
            tiles_[size_t(i)] = std::move(image);
    }
}

void VisualMap::SetTile(int i, std::unique_ptr<GImage> image)
{
    // This does not set loaded_: HasTiles stays false until the first FrameWork, and the loading
    // done there may replace the tile.
    if (i >= 0 && i < TILES)
        tiles_[size_t(i)] = std::move(image);
}

bool VisualMap::HasTiles() const
{
    // The left top tile alone decides, because the others are positioned from its size.
    return loaded_ && tiles_[LT];
}

void VisualMap::DrawTiles(GDraw& draw, int x, int y, float scaleX, float scaleY)
{
    if (!HasTiles())
        return;
    // At scale 1 a 100 x 100 picture covers 200 x 192.
    const float sx = scaleX * SCALE_X, sy = scaleY * SCALE_Y;
    auto place = [&](int i, float px, float py) {
        GImage* t = tiles_[size_t(i)].get();
        const int w = TileWidth(*t), h = TileHeight(*t);
        // In the drawing space of the map pass (no small-screen factor). A
        // source rectangle counts in half texels (the batch doubles it), so
        // the whole picture is w / 2 x h / 2; the full size would sample
        // the picture twice over in each direction.
        draw.DrawImageRectUnscaled(int(px), int(py), 0, int(float(w) * sx), int(float(h) * sy), 0, 0, w / 2,
                                   h / 2, false, t, WHITE);
    };
    const float top = float(y), left = float(x);
    // Positions are carried as floats and cut to whole pixels in place, so the fractions do not
    // add up from tile to tile.
    float px = left;
    place(LT, px, top);
    // A row is a chain: without CT its width is unknown, so RT is not drawn either. The lower row
    // follows the same rule.
    if (GImage* ct = tiles_[CT].get()) {
        px += float(TileWidth(*tiles_[LT])) * sx;
        place(CT, px, top);
        if (tiles_[RT])
            place(RT, px + float(TileWidth(*ct)) * sx, top);
    }
    // The lower row starts below LT's height, but its columns follow the widths of its own tiles.
    const float bottom = top + float(TileHeight(*tiles_[LT])) * sy;
    if (GImage* lb = tiles_[LB].get()) {
        place(LB, left, bottom);
        if (GImage* cb = tiles_[CB].get()) {
            const float cx = left + float(TileWidth(*lb)) * sx;
            place(CB, cx, bottom);
            if (tiles_[RB])
                place(RB, cx + float(TileWidth(*cb)) * sx, bottom);
        }
    }
    draw.Flush();
}

void RegisterVisualMapChild()
{
    SetTacticsChildCreator(tacchild::VISUAL_MAP, [](int) -> GWindow* { return new VisualMap; });
}

}  // namespace ov::info_windows
