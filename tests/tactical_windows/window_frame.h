// A golden frame of the battle's windows: the windows under a parent drawn
// through GDraw, then the layouts, over a plain background.
#pragma once

#include "app/gdraw.h"
#include "app/gwindow.h"
#include "engine/ui/ui_player_mgr.h"
#include "gfx/draw_fixture.h"
#include "support/golden.h"

#include <cstdint>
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

} // namespace ov::test
