// GWinTacHQMap (window kind 103, the information panel's child 1): the
// overview map of the battle screen. A minimap of the whole scenario map
// (one pixel per hex) with a white rectangle around the part the map window
// shows, and an information block with turn, turn limit, phase caption,
// funds and, while a computer side thinks, a progress gauge in its colour.
#pragma once

#include "app/gwindow.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::gfx { class CDrawSurface; }
namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }

namespace ov::tactical_windows {

class MapWindowView;

constexpr int KIND_HQ_MAP = 103;

// The "HideHqMap" option: a byte of the option block without an ini key.
bool HqMapHidden();
void SetHqMapHidden(bool hidden);

// A corner of the view rectangle: a minimap pixel value placed on a picture
// of scaled size scaled / minimap size, moved by the translation (integers).
inline int HqMapCorner(int value, int scaled, int minimap, int translation)
{
    return minimap > 0 ? value * scaled / minimap + translation : translation;
}

class GWinTacHQMap : public ov::app::GWindow
{
public:
    GWinTacHQMap(int width, int height, int x, int y);
    ~GWinTacHQMap() override;
    GWinTacHQMap(const GWinTacHQMap&) = delete;
    GWinTacHQMap& operator=(const GWinTacHQMap&) = delete;

    int ProcessPointer() override { return -1; }
    void DrawContents(uint32_t time) override;
    void Open(int how) override;
    void Close(int how) override;
    void OnCreate() override {}

    void RebuildMiniMap();
    void SetMapView(const MapWindowView* view) { view_ = view; }
    void ShowThinking(int side, int percent);

    bool IsClosed() const { return closed_; }
    ov::ui::UIPlayer* Layout() const { return layout_; }
    // The buffer in use, its size and how often a buffer was (re)allocated.
    int BufferIndex() const { return index_; }
    std::size_t BufferSize(int n) const { return buffers_[std::size_t(n & 1)].size(); }
    int Allocations() const { return allocations_; }
    int MiniMapWidth() const { return miniW_; }
    int MiniMapHeight() const { return miniH_; }
    // The view rectangle's four corners on the screen (left, top, right,
    // bottom); false when none is drawn.
    bool ViewRect(int out[4]) const;
    // The layer-5 hook that draws it.
    static void DrawViewRect(void* self);

private:
    void LoadLayout();
    void InstallHook(bool on);
    const MapWindowView* View() const;

    ov::ui::UIPlayer* layout_ = nullptr;
    int miniW_ = 0, miniH_ = 0;
    uint64_t ownerStamp_ = 0; // the bases' owners the minimap shows
    std::array<std::vector<uint8_t>, 2> buffers_;
    std::array<int, 2> allocW_{}, allocH_{};
    int index_ = 0;
    int allocations_ = 0;
    ov::gfx::CDrawSurface* frame_ = nullptr;
    const MapWindowView* view_ = nullptr;
    bool closed_ = false;
    bool hooked_ = false;
    int objectW_ = 0, objectH_ = 0;
};

}  // namespace ov::tactical_windows
