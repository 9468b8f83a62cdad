// Pictures of the hex map views: a picture file cut into a grid of cells, the
// set of pictures the map loader keeps (terrain by day and night, roads,
// borders, HQ marks), the clock that picks the day or night terrain, and the
// in-memory bitmap form of the mini-maps.
//
// A picture keeps its decoded pixels; its texture is made on first use, so
// the pictures load and answer their queries without a draw device.
#pragma once

#include "model/map_loader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::gfx { class CDrawSurface; }

namespace ov::model {

class MapImage
{
public:
    MapImage() = default;
    ~MapImage();
    MapImage(const MapImage&) = delete;
    MapImage& operator=(const MapImage&) = delete;

    // Loads the picture by the name's extension, as the frame's pictures do:
    // ".GNF" names load the file of the same name ending in "QVA", ".QVA" and
    // ".PNG" names load as they are; any other name loads nothing. False
    // (the picture keeps no pixels) when nothing was loaded.
    bool Load(const char* path);
    bool IsLoaded() const { return !pixels_.empty(); }
    const std::string& fileName() const { return file_; }

    // The cell grid follows from the picture size: width / (cell width +
    // 2 x margin) columns (at least 1, then halved when above 1), and the
    // same for rows.
    void SetCellLayout(int cellWidth, int cellHeight, int marginX, int marginY);
    void SetGrid(int columns, int rows);
    // Source rectangle of cell n (n limited to the last cell of the grid).
    void GetCellRect(int n, int& x, int& y, int& w, int& h) const;

    int width() const { return width_; }
    int height() const { return height_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // Pixels in A8R8G8B8 memory order (B, G, R, A), rows top-down.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint32_t PixelAt(int x, int y) const;

    // The texture of the picture, made from its pixels on first use; null
    // without a draw device or without pixels. A texture of a draw device
    // that has ended since is forgotten and made anew on the device of now.
    // Main thread only.
    ov::gfx::CDrawSurface* GetTexture();

private:
    void ReleaseTexture();

    std::string file_;
    int width_ = 0, height_ = 0;
    int cellWidth_ = 0, cellHeight_ = 0, marginX_ = 0, marginY_ = 0;
    int columns_ = 0, rows_ = 0;
    std::vector<uint8_t> pixels_;
    ov::gfx::CDrawSurface* texture_ = nullptr;
    uint64_t textureGeneration_ = 0; // the texture link's generation texture_ was made under
};

// The pictures the map loader keeps, and the terrain choice's cache.
struct MapDataLoader::Pictures
{
    std::array<MapImage, 4> hq;      // "Image/Slg/hq1" .. "hq4", cells n x n
    std::array<MapImage, 4> hqFrame; // "Image/Slg/hqc1" .. "hqc4"
    MapImage dayTerrain;
    MapImage nightTerrain;
    MapImage road;
    MapImage border;
    MapImage* currentTerrain = nullptr;
    int cachedWeather = -1;
    int cachedTime = -1;
    bool cacheValid = false;
};

// The tactical screen's clock as the terrain choice reads it: the time field
// of its date record and its time step (step mod 6 above 2 is night).
struct TerrainClock
{
    int time = 0;
    int timeStep = 0;
};
// The tactical screen installs a source while it exists (false or no source:
// no tactical screen); the terrain choice asks it.
void SetTerrainClockSource(std::function<bool(TerrainClock&)> source);

// Picture file names.
inline constexpr const char* kDayTerrainFormat = "IMAGE/SLG/TERRAIN_%d_%d.QVA";
inline constexpr const char* kNightTerrainFormat = "IMAGE/SLG/TERRAIN_%d_%d.GNF";
inline constexpr const char* kRoadPicture = "IMAGE/SLG/ROAD.QVA";
inline constexpr const char* kBorderPicture = "IMAGE/SLG/SLG_BORDERLINE.QVA";

// The 54 header bytes of a 32-bit in-memory bitmap: the file header
// ("BM", file size |w x h x bits / 8| + 54, pixel offset 54) and the info
// header (size 40, width, minus the height for top-down rows, 1 plane).
void InitBitmapFileHeader(uint8_t* header, int width, int height, int bits);
void InitBitmapInfoHeader(uint8_t* header, int width, int height, int bits);
// Width and height of such a bitmap; false when the bytes are not one.
bool ReadBitmapSize(const std::vector<uint8_t>& image, int& width, int& height);

} // namespace ov::model
