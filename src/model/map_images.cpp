/*
 * Loads picture files into memory, cuts them into cells, picks the day or night terrain picture
 * and builds the headers of in-memory bitmaps. Load decodes a file to pixels, and GetTexture turns
 * those into a texture on first use, or again once the draw device has changed. SetCellLayout
 * divides the loaded size, so it comes after Load, and SetGrid comes after both because it
 * overwrites the derived grid. The loader reads its pictures once; the terrain choice then rests
 * on the map header, the weather and an installed clock.
 */
#include "model/map_images.h"

#include "host/base/log.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/turn_state.h"

#include "engine/core/byte_io.h"
#include "engine/core/qva.h"
#include "host/base/image_codec.h"
#include "model/data_access.h"
#include "model/map_pictures.h"
#include "system/media_links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace ov::model {

namespace {

constexpr size_t kBitmapHeaders = 54;

std::function<bool(TerrainClock&)>& ClockSource()
{
    // A function-local static is built on the first call, so installing a source does not depend
    // on the order in which files initialise their statics.
    static std::function<bool(TerrainClock&)> source;
    return source;
}

bool Contains(const std::string& s, const char* part)
{
    return s.find(part) != std::string::npos;
}

} // namespace

// --- MapImage ---

MapImage::~MapImage()
{
    ReleaseTexture();
}

void MapImage::ReleaseTexture()
{
    // A texture of an ended device went with it: nothing is left to release.
    if (texture_ && textureGeneration_ == ov::system::MapTextureGeneration())
        ov::system::ReleaseMapTexture(texture_);
    texture_ = nullptr;
}

bool MapImage::Load(const char* path)
{
    // The old picture goes before the new name is checked, so a failed load leaves no pixels and
    // IsLoaded turns false.
    ReleaseTexture();
    pixels_.clear();
    file_.clear();
    if (!path)
        return false;
    std::string name = path;
    bool qva = false;
    // The test looks anywhere in the name, but the exchange is made on the last three characters:
    // "TERRAIN_0_2.GNF" becomes "TERRAIN_0_2.QVA".
    if (Contains(name, ".GNF")) {
        // The night pictures are QVA files under their console name.
        if (name.size() >= 3)
            name.replace(name.size() - 3, 3, "QVA");
        qva = true;
    } else if (Contains(name, ".QVA") || Contains(name, ".qva")) {
        qva = true;
    } else if (!Contains(name, ".PNG") && !Contains(name, ".png")) {
        return false;
    }
    std::vector<uint8_t> data;
    if (!LoadDataFile(name.c_str(), data))
        return false;
    size_t offset = 0;
    if (qva && name.size() >= 3 && name.compare(name.size() - 3, 3, "QVA") == 0)
        offset = FindQvaImage(data.data(), data.size()).offset;
    HostImage image;
    if (!HostImageDecode(data.data() + offset, data.size() - offset, &image)) {
        OV_LOG_ERROR("model", "picture %s: not an image", name.c_str());
        return false;
    }
    width_ = image.width;
    height_ = image.height;
    pixels_ = std::move(image.bgra);
    file_ = name;
    return true;
}

void MapImage::SetCellLayout(int cellWidth, int cellHeight, int marginX, int marginY)
{
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    marginX_ = marginX;
    marginY_ = marginY;
    auto count = [](int size, int cell, int margin) {
        if (cell + margin == 0)
            return 0;
        // A margin lies on both sides of a cell. A width of 416 with cells of 32 and no margin
        // gives 13, halved to 6; a width of 20 gives 0, raised to 1 and not halved.
        int step = cell + 2 * margin;
        int n = step > 0 ? std::max(size / step, 1) : 1;
        return n > 1 ? n / 2 : n;
    };
    columns_ = count(width_, cellWidth, marginX);
    rows_ = count(height_, cellHeight, marginY);
}

void MapImage::SetGrid(int columns, int rows)
{
    columns_ = columns;
    rows_ = rows;
}

void MapImage::GetCellRect(int n, int& x, int& y, int& w, int& h) const
{
    w = cellWidth_;
    h = cellHeight_;
    if (columns_ <= 0) {
        x = y = 0;
        return;
    }
    int last = std::max(columns_ * std::max(rows_, 1) - 1, 0);
    n = std::clamp(n, 0, last);
    int c = n % columns_, r = n / columns_;
    // Column c has 2c + 1 margins to its left, its own and two for each column before: with width
    // 32 and margin 1, column 1 starts at 32 + 3 = 35.
    x = c * cellWidth_ + (2 * c + 1) * marginX_;
    y = r * cellHeight_ + (2 * r + 1) * marginY_;
}

uint32_t MapImage::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return 0;
    return LoadU32(&pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4]);
}

CDrawSurface* MapImage::GetTexture()
{
    const uint64_t generation = ov::system::MapTextureGeneration();
    if (texture_ && textureGeneration_ != generation)
        texture_ = nullptr; // its device has ended and freed it
    if (!texture_ && !pixels_.empty()) {
        // If no texture can be made the pointer stays null, and the next call tries again from the
        // kept pixels.
        texture_ = ov::system::MakeMapTexture(width_, height_, pixels_.data());
        textureGeneration_ = generation;
    }
    return texture_;
}

// --- Pictures of the loader ---

void SetTerrainClockSource(std::function<bool(TerrainClock&)> source)
{
    ClockSource() = std::move(source);
}

void MapDataLoader::LoadImages(MapBlockTable& table)
{
    LoadPictures();
    BindTargets(table);
}

void MapDataLoader::LoadPictures()
{
    if (pictures_)
        return;
    auto p = std::make_shared<Pictures>();
    char name[64];
    for (int n = 1; n <= 4; ++n) {
        // These names carry no picture extension, so they load nothing.
        std::snprintf(name, sizeof name, "Image/Slg/hq%d", n);
        p->hq[n - 1].Load(name);
        p->hq[n - 1].SetCellLayout(n, n, 0, 0);
        std::snprintf(name, sizeof name, "Image/Slg/hqc%d", n);
        p->hqFrame[n - 1].Load(name);
        p->hqFrame[n - 1].SetCellLayout(n, n, 0, 0);
    }
    std::snprintf(name, sizeof name, kDayTerrainFormat, 0, 0);
    if (!p->dayTerrain.Load(name))
        OV_LOG_ERROR("model", "picture %s missing", name);
    p->dayTerrain.SetCellLayout(32, 25, 0, 0);
    std::snprintf(name, sizeof name, kNightTerrainFormat, 0, 2);
    if (!p->nightTerrain.Load(name))
        OV_LOG_ERROR("model", "picture %s missing", name);
    p->nightTerrain.SetCellLayout(32, 25, 0, 0);
    if (!p->road.Load(kRoadPicture))
        OV_LOG_ERROR("model", "picture %s missing", kRoadPicture);
    p->road.SetCellLayout(32, 24, 0, 0);
    // This replaces the grid SetCellLayout has just derived from the picture's size, so it must
    // come second.
    p->road.SetGrid(13, 20);
    if (!p->border.Load(kBorderPicture))
        OV_LOG_ERROR("model", "picture %s missing", kBorderPicture);
    p->border.SetCellLayout(32, 25, 0, 0);
    p->border.SetGrid(6, 10);
    p->currentTerrain = &p->dayTerrain;
    // Stored last, when the set is complete. currentTerrain points into the object p owns, which
    // stays in place when the pointer moves.
    pictures_ = std::move(p);
}

MapImage* MapDataLoader::GetTerrainImage(const KVORDocument& doc)
{
    if (!pictures_)
        return nullptr;
    Pictures& p = *pictures_;
    const MapHeader& header = doc.map().mapHeader();
    // When a day lasts at least as long as the turn limit, the current picture stays and the clock
    // is not asked.
    if (p.currentTerrain && header.GetDayLength() >= header.GetTurnLimit())
        return p.currentTerrain;
    TerrainClock clock;
    auto& source = ClockSource();
    if (source && source(clock)) {
        int weather = doc.turn().getWeather();
        // Weather and time form the cache key; timeStep is looked at just when one of them
        // changes. Step 16 gives 16 mod 6 = 4, night; step 13 gives 1, day.
        if (!p.cacheValid || weather != p.cachedWeather || clock.time != p.cachedTime) {
            p.cacheValid = true;
            p.cachedWeather = weather;
            p.cachedTime = clock.time;
            p.currentTerrain = clock.timeStep % 6 > 2 ? &p.nightTerrain : &p.dayTerrain;
        }
    }
    return p.currentTerrain;
}

// --- Bitmaps ---

void InitBitmapFileHeader(uint8_t* header, int width, int height, int bits)
{
    // Widening before the product keeps large sizes from overflowing an int. 128 x 96 at 32 bits
    // gives 49,152 bytes, stored as 49,206 with the headers.
    int64_t image = int64_t(width) * height * bits / 8;
    if (image < 0)
        image = -image;
    std::memset(header, 0, 14);
    header[0] = 'B';
    header[1] = 'M';
    StoreU32(header + 2, uint32_t(image + int64_t(kBitmapHeaders)));
    StoreU32(header + 10, uint32_t(kBitmapHeaders));
}

void InitBitmapInfoHeader(uint8_t* header, int width, int height, int bits)
{
    int64_t image = int64_t(width) * height * bits / 8;
    if (image < 0)
        image = -image;
    std::memset(header, 0, 40);
    StoreU32(header + 0, 40);
    StoreU32(header + 4, uint32_t(width));
    StoreU32(header + 8, uint32_t(-height));
    StoreU16(header + 12, 1);
    StoreU16(header + 14, uint16_t(bits));
    StoreU32(header + 20, uint32_t(image));
}

bool ReadBitmapSize(const std::vector<uint8_t>& image, int& width, int& height)
{
    if (image.size() < kBitmapHeaders || image[0] != 'B' || image[1] != 'M')
        return false;
    width = int32_t(LoadU32(&image[18]));
    // Top-down bitmaps store the height negated, so it is turned back here; a positive stored
    // height comes out negative and is refused below.
    height = -int32_t(LoadU32(&image[22]));
    return width >= 0 && height >= 0 && image.size() >= kBitmapHeaders + size_t(width) * size_t(height) * 4;
}

} // namespace ov::model
