// The window base (see gwindow.h).
#include "app/gwindow.h"

#include "app/gdraw.h"
#include "app/gimage.h"

#include <mutex>

namespace ov::app {

namespace {

std::mutex g_mapUpdateLock;
bool g_mapUpdate = false;

constexpr int FRAME_EDGE = 16;

} // namespace

void GWindow::SetMapUpdateFlag(bool on)
{
    std::lock_guard<std::mutex> hold(g_mapUpdateLock);
    g_mapUpdate = on;
}

bool GWindow::IsMapUpdateEnabled()
{
    std::lock_guard<std::mutex> hold(g_mapUpdateLock);
    return g_mapUpdate;
}

// A steps value of 1 jumps to the end at once, -1 passes the move on without touching the alpha,
// and 2 or more slides and fades together; 0 and other negative values do nothing.
void GWindow::MoveToAlpha(int tx, int ty, int from, int to, int steps)
{
    if (steps == 1) {
        SetPos(tx, ty);
        alpha_ = static_cast<uint8_t>(to);
        targetAlpha_ = static_cast<uint16_t>(to);
    } else if (steps == -1) {
        AWindow::MoveTo(tx, ty, -1);
    } else if (steps >= 2) {
        AWindow::MoveTo(tx, ty, steps);
        alpha_ = static_cast<uint8_t>(from);
        targetAlpha_ = static_cast<uint16_t>(to);
        // The step is kept modulo 256, so a fade down works by wrapping: 255 to 0 in 8 steps gives
        // -31, stored as 225, and 255 + 225 wraps to 224.
        alphaStep_ = static_cast<uint8_t>((to - from) / steps);
    }
}

void GWindow::Update(uint32_t time)
{
    if (!IsActive())
        return;
    const bool moving = IsMoveActive();
    if (moving) {
        if (StepMove()) {
            // The division drops the remainder, so the end of the move takes the target itself:
            // eight steps of 31 from 0 make only 248, not 255.
            alpha_ = static_cast<uint8_t>(targetAlpha_ & 0xFF);
            if (HideAfterMove())
                SetVisible(false);
        } else {
            alpha_ = static_cast<uint8_t>(alpha_ + alphaStep_);
        }
        UpdateScreenPos();
    }
    UpdateChildren(time);
}

void GWindow::Open(int mode)
{
    if (mode == 2 && GetParent()) {
        const int ox = x(), oy = y();
        // Starts one width to the right and slides back to the position held on entry, fading in.
        SetPos(ox + GetWidth(), oy);
        MoveToAlpha(ox, oy, 0, 255, 8);
    }
    AWindow::Open(mode);
}

void GWindow::Close(int mode)
{
    if (mode == 2 && GetParent()) {
        SetHideAfterMove(true);
        MoveToAlpha(x() - GetWidth(), y(), 255, 0, 8);
    }
    AWindow::Close(mode);
}

void GWindow::Draw(uint32_t time)
{
    if (!GetGDraw() || !IsVisible())
        return;
    // Update refreshes the screen position only during a move, so it is worked out again here
    // before anything is placed by it.
    UpdateScreenPos();
    DrawFrame(time);
    DrawContents(time);
    DrawChildren(time);
    DrawOverlay(time);
}

void GWindow::DrawFrame(uint32_t)
{
    GDraw* draw = GetGDraw();
    if (!frameImage_ || !draw)
        return;
    const int sx = screenX(), sy = screenY(), w = GetWidth(), h = GetHeight();
    // Corners keep their 16 pixels; edges and centre stretch over what is left: a 200 by 100
    // window has an inner area of 168 by 68.
    const int e = FRAME_EDGE, inW = w - 2 * e, inH = h - 2 * e;
    const int right = sx + w - e, bottom = sy + h - e;
    GImage* img = frameImage_;
    const uint32_t white = 0xFFFFFFFF;
    draw->DrawCell(0, sx, sy, 0, false, img, white);
    draw->DrawCellStretched(1, sx + e, sy, 0, inW, e, false, img, white);
    draw->DrawCell(2, right, sy, 0, false, img, white);
    draw->DrawCellStretched(3, sx, sy + e, 0, e, inH, false, img, white);
    draw->DrawCellStretched(4, sx + e, sy + e, 0, inW, inH, false, img, white);
    draw->DrawCellStretched(5, right, sy + e, 0, e, inH, false, img, white);
    draw->DrawCell(6, sx, bottom, 0, false, img, white);
    draw->DrawCellStretched(7, sx + e, bottom, 0, inW, e, false, img, white);
    draw->DrawCell(8, right, bottom, 0, false, img, white);
}

}  // namespace ov::app
