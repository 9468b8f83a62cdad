// A golden frame of the battle's windows: the windows under a parent drawn
// through GDraw, then the layouts, over a plain background.
#pragma once

#include "app/gdraw.h"
#include "app/gwindow.h"
#include "engine/ui/ui_player_mgr.h"
#include "gfx/draw_fixture.h"
#include "support/golden.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ov::test {

inline void DrawWindowsOver(ov::gfx::CDrawDevice* device, ov::app::GDraw& draw, ov::app::GWindow& parent,
                            ov::core::PackedColor background)
{
    BeginGoldenFrame(device, background);
    ov::app::SetGDraw(&draw);
    draw.BeginScene();
    parent.Draw(0);
    draw.EndScene();
    ov::app::SetGDraw(nullptr);
    ov::ui::GetUIPlayerMgr()->Draw();
}

// The frame's pixels; the frame is ended and presented.
inline std::vector<uint8_t> ReadWindowsOver(ov::gfx::CDrawDevice* device, ov::app::GDraw& draw,
                                            ov::app::GWindow& parent, ov::core::PackedColor background)
{
    DrawWindowsOver(device, draw, parent, background);
    std::vector<uint8_t> img = GoldenReadBack();
    device->EndScene(0);
    device->Present();
    return img;
}

// A rectangle of the 1920 x 1080 frame, x1 and y1 left out.
struct FrameRect
{
    int x0, y0, x1, y1;
};

// The pixels of the rectangle where two frames differ by more than the
// golden noise: drawn over a dark and a bright background, the pixels where
// the background shows through.
inline int CountDifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, FrameRect r)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const size_t i = (size_t(y) * GOLDEN_WIDTH + size_t(x)) * 4;
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > GOLDEN_NOISE) {
                    ++n;
                    break;
                }
        }
    return n;
}

// The pixels of the rectangle that are not the background colour: where a
// window drew.
inline int CountDrawnPixels(const std::vector<uint8_t>& img, ov::core::PackedColor background, FrameRect r)
{
    std::vector<uint8_t> bg(img.size());
    for (size_t i = 0; i + 3 < bg.size(); i += 4) {
        bg[i] = background.r, bg[i + 1] = background.g, bg[i + 2] = background.b, bg[i + 3] = 255;
    }
    return CountDifferingPixels(img, bg, r);
}

} // namespace ov::test
