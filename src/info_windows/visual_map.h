// VisualMap (the tactical screen's child 71 in a story game): a painted
// picture of the whole scenario map under the hex map, six tiles three
// across and two down ("/IMAGE/VMAP/VM_GDSnnn_LT.QVA" ... "_RB"), loaded once
// at its first frame unless a tutorial runs. The map window draws the tiles
// under its hexes every frame, lined up with the map's origin; while they
// are there the map draws only its top tile layer. No input of its own.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_window_ports.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ov::app { class GImage; }

namespace ov::info_windows {

class VisualMap : public ov::app::GWindow, public ov::tactics::TacVisualMapPort
{
public:
    static constexpr int TILES = 6;
    static constexpr float SCALE_X = 2.0f, SCALE_Y = 1.92f;

    VisualMap();
    ~VisualMap() override;
    VisualMap(const VisualMap&) = delete;
    VisualMap& operator=(const VisualMap&) = delete;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override;

    bool HasTiles() const override;
    void DrawTiles(ov::app::GDraw& draw, int x, int y, float scaleX, float scaleY) override;

    // The tile file of a map number and tile (0 "LT" ... 5 "RB").
    static std::string TilePath(int mapNumber, int tile);
    bool Loaded() const { return loaded_; }
    bool IsClosed() const { return closed_; }
    const ov::app::GImage* Tile(int i) const { return i >= 0 && i < TILES ? tiles_[size_t(i)].get() : nullptr; }
    // The map number the tiles are read for (tests; else the screen's).
    void SetMapNumber(int n) { mapNumber_ = n; }
    // Puts a tile in place as if loaded (tests).
    void SetTile(int i, std::unique_ptr<ov::app::GImage> image);

protected:
    // The scenario's "tutorial_status" is not 0.
    virtual bool TutorialRunning() const;

private:
    void LoadTiles();

    int openArg_ = 0;
    std::array<std::unique_ptr<ov::app::GImage>, TILES> tiles_;
    bool closed_ = true;
    bool loaded_ = false;
    int mapNumber_ = -1;
};

// Makes child 71 with the tactical screen's child creator.
void RegisterVisualMapChild();

}  // namespace ov::info_windows
