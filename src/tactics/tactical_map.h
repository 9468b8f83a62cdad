// The tactical map as the screen will show it: the hex map view, the pools
// of pieces, shadows, plates and effects, the master unit group and the
// static objects, set up from the document, stepped once a frame and drawn
// by the map pass in the map window's order. The tactical screen embeds one
// and only puts it on screen.
#pragma once

#include "tactics/map_view.h"
#include "tactics/map_object_pools.h"
#include "tactics/static_objects.h"
#include "tactics/unit_group.h"

#include <functional>
#include <vector>

namespace ov::app { class GDraw; }

namespace ov::tactics {

class GPlayerBase;

using TacTextDrawer = void (*)(float x, float y, const char* text, void* context);

// Where the map window shows the map: its scroll position in map pixels, its
// zoom in percent, its place on the 2D screen and its size there.
struct MapPassView
{
    int scrollX = 0, scrollY = -48;
    int zoom = 100;
    int screenX = 0, screenY = 0;
    int width = 480, height = 272;
};

class TacticalMapScene
{
public:
    // Publishes the map view and the pools for the map objects.
    TacticalMapScene();
    ~TacticalMapScene();
    TacticalMapScene(const TacticalMapScene&) = delete;
    TacticalMapScene& operator=(const TacticalMapScene&) = delete;

    // Sizes the view to the document's map, loads the marks and unit images,
    // builds the tiles and static objects and makes a piece for every valid
    // troop. False without a document or a map.
    bool Attach();
    int AddPiecesFromDocument();
    // One frame of animation: the map's marks and effects, then every piece
    // (given the scene's frame count, which the waiting troops' bob follows).
    void Step();
    // The finished pieces leave the controller (when one is given), both
    // command queues and the group, and go back to the pool.
    void ReleaseFinishedPieces(GPlayerBase* player);
    // The visible hex rectangle: first column, first row, last column, last row.
    void VisibleRect(const MapPassView& view, int rect[4]) const;
    // The map pass: terrain, frame counter, overlays from the last row up,
    // static objects, pieces, flush, then place names and troop names (to the
    // text drawer when one is given, else in the map's name textures).
    void DrawFrame(ov::app::GDraw& draw, const MapPassView& view, TacTextDrawer text = nullptr,
                   void* context = nullptr);

    // Fog of the viewing side (true: the hex is hidden); none by default.
    std::function<bool(int col, int row)> isHexHidden;

    GMap map;
    TacObjectPools pools;
    GUnitGroup group;
    GTacObjectGroup objects;
    std::vector<uint8_t> hexFlags; // 128 x 128, bit 4 visible, bit 0 fogged

private:
    int interceptFrames_ = 0, ecmFrames_ = 0;
    int stepClock_ = 0;
};

}  // namespace ov::tactics
