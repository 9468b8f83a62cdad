/*
 * These windows turn pointer and pad input into a value, or draw a picture in their own rectangle.
 * The bar maps a pointer column to a value in DragTo, which hands it to SetValue to be clamped and
 * to refresh the ratio. The number input only changes its value and raises flags while reading the
 * pad; FrameWork acts on the flags later and lets Finish store the result, notify the parent and
 * give the focus back.
 */
#include "app/small_windows.h"

#include "app/gdraw.h"
#include "app/gimage.h"
#include "app/key_assign_frame.h"
#include "platform/p_pad.h"

#include <algorithm>

using namespace ov::platform;

namespace ov::app {

namespace {
constexpr int INPUT_FRAME_CHILD = 13;
constexpr int INPUT_ACCEPTED = 10, INPUT_CANCELLED = 11;

// Zero counts as one digit and the sign is dropped: 1000 and -1000 both give 4.
int DecimalDigits(int v)
{
    int n = 1;
    for (v = v < 0 ? -v : v; v >= 10; v /= 10)
        ++n;
    return n;
}
} // namespace

// --- GWinImage

GWinImage::~GWinImage()
{
    FreeImage();
}

bool GWinImage::LoadImage(const char* path, int, int)
{
    if (!image_)
        image_ = new GImage();
    const bool ok = image_->LoadFile(path, 0, 0, 0, 0) > 0;
    // Only a window with neither width nor height takes the picture's size; any other keeps the
    // size it was given.
    if (GetWidth() == 0 && GetHeight() == 0)
        SetSize(image_->GetWidth(), image_->GetHeight());
    return ok;
}

void GWinImage::SetImage(GImage* image)
{
    // Setting the image already held must not delete it, or the window would keep a dangling
    // pointer.
    if (image != image_)
        delete image_;
    image_ = image;
}

void GWinImage::FreeImage()
{
    delete image_;
    image_ = nullptr;
}

void GWinImage::DrawContents(uint32_t)
{
    GDraw* draw = GetGDraw();
    if (!IsVisible() || !image_ || !draw)
        return;
    const auto colour = static_cast<uint32_t>(GetIntValue());
    if (stretch_)
        draw->DrawCellStretched(cell_, screenX(), screenY(), 0, GetWidth(), GetHeight(), false, image_,
                                colour);
    else
        draw->DrawCell(cell_, screenX(), screenY(), 0, false, image_, colour);
}

// --- GWinBar

GWinBar::~GWinBar()
{
    for (GWindow*& p : parts_) {
        delete p;
        p = nullptr;
    }
}

void GWinBar::SetPart(int i, GWindow* part)
{
    if (i >= 0 && i < 3) {
        delete parts_[i];
        parts_[i] = part;
    }
}

void GWinBar::SetValue(int v)
{
    // std::clamp is undefined when the lower bound exceeds the upper, so crossed limits give max_
    // instead.
    value_ = min_ > max_ ? max_ : std::clamp(v, min_, max_);
    lastRaw_ = v;
    if (ratioSource_ != 0)
        ratioSource_ = v;
    ratio_ = max_ != 0 ? static_cast<float>(ratioSource_) / static_cast<float>(max_) : 0.0f;
}

void GWinBar::SetValueAndMax(int v, int m)
{
    if (m != 0)
        ratioSource_ = v;
    // The maximum goes first because SetValue clamps against it and divides by it.
    SetMax(m);
    SetValue(v);
}

void GWinBar::DragTo(int px)
{
    const int sx = screenX(), w = GetWidth();
    if (px < sx) {
        SetValue(min_);
    } else if (px >= sx + w) {
        SetValue(max_);
    } else if (decadeMode_ == 0) {
        // Held in 64 bits because rel times range can pass 32. From 0 to 1000 over 200 pixels in
        // steps of 50, pixel 77 gives 385, cut down to 350.
        const int64_t rel = px - sx, range = static_cast<int64_t>(max_) - min_;
        if (step_)
            SetValue(static_cast<int>((rel * range + min_) / w / step_ * step_));
        else
            SetValue(static_cast<int>(rel * range / w));
    } else {
        // The bar splits into one equal segment per extra digit of the maximum. With limits 100
        // and 10000 that is 5 - 3 = 2 segments: the left half sets 1000, the right half 10000.
        const int dmax = DecimalDigits(max_), dmin = DecimalDigits(min_);
        const int segments = dmax - dmin;
        if (segments <= 0)
            return;
        const float width = static_cast<float>(w) / static_cast<float>(segments);
        const float rel = static_cast<float>(px - sx);
        for (int j = 0; j < segments; ++j) {
            if (rel >= width * static_cast<float>(j) && rel < width * static_cast<float>(j + 1)) {
                int power = 1;
                for (int k = 0; k < j + dmin && power <= 100000000 / 10; ++k)
                    power *= 10;
                SetValue(std::max(min_, power));
                return;
            }
        }
    }
}

int GWinBar::ProcessPointer()
{
    AWindow::ProcessPointer();
    pointerOver_ = false;
    WindowPointerSource* source = GetPointerSource();
    if (!pointerEnabled_ || !source)
        return -1;
    pointerOver_ = true;
    int px = 0, py = 0;
    source->GetPointer(&px, &py);
    if (HitTest(px, py))
        captured_ = true;
    // Once captured, the drag goes on without a hit, so a pointer beyond either edge sets that
    // end's limit.
    if (captured_)
        DragTo(px);
    return -1;
}

// --- GWinInputNum

void GWinInputNum::OnCreate()
{
    auto* frame = new GWinLBFrame(0, 0, 0, 0);
    frame->OnCreate();
    frame->SetFlagAt148();
    SetChild(frame, INPUT_FRAME_CHILD);
    frame->SetParent(this, INPUT_FRAME_CHILD);
}

void GWinInputNum::Open(int mode)
{
    GWindow::Open(mode);
    stepIndex_ = 0;
    // Cleared on opening, or the outcome of an earlier use would close the window on its next
    // frame.
    finished_ = accepted_ = false;
    if (AWindow* parent = GetParent()) {
        parent->SaveFocus();
        parent->SetFocusChild(this);
    }
}

int GWinInputNum::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return 0;
    const uint32_t pressed = pad->triggered, repeat = pad->repeat;
    const int step = steps_[stepIndex_];
    // One action per call, the first match winning: accept and cancel come before step changes,
    // jumps to a limit, repeats and the stick.
    if (pressed & 0x4) {
        finished_ = accepted_ = true;
    } else if (pressed & 0x2) {
        finished_ = true;
        accepted_ = false;
    } else if (pressed & 0x10) {
        stepIndex_ = (stepIndex_ + 1) % 3;
    } else if (pressed & 0x20) {
        // Adding 2 modulo 3 steps back by one without going negative: 0 becomes 2.
        stepIndex_ = (stepIndex_ + 2) % 3;
    } else if (pressed & 0x1) {
        value_ = min_;
    } else if (pressed & 0x8) {
        value_ = max_;
    } else if (repeat & 0x400) {
        value_ = std::min(value_ + step, max_);
    } else if (repeat & 0x100) {
        value_ = std::max(value_ - step, min_);
    } else {
        // The division drops small deflections: 3 gives 0 and changes nothing, while -9 gives -2,
        // two steps down.
        const int e = pad->axes[0] / 4;
        if (pad->axes[0] > 0)
            value_ = std::min(value_ + e * step, max_);
        else if (pad->axes[0] < 0)
            value_ = std::max(value_ + e * step, min_);
    }
    return 0;
}

void GWinInputNum::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
    if (finished_)
        Finish();
}

void GWinInputNum::Finish()
{
    Close(0);
    finished_ = false;
    AWindow* parent = GetParent();
    // Stored before the parent is notified, so its handler can already read the new value. A
    // cancel leaves the target untouched.
    if (accepted_ && result_)
        *result_ = value_;
    if (parent) {
        parent->OnChildNotify(GetId(), accepted_ ? INPUT_ACCEPTED : INPUT_CANCELLED);
        parent->RestoreFocus();
    }
}

void GWinInputNum::SetRange(int a, int b)
{
    max_ = std::max(a, b);
    min_ = std::min(a, b);
}

void GWinInputNum::SetStepMode(int mode)
{
    if (mode == 0)
        steps_[0] = 100, steps_[1] = 1000, steps_[2] = 10000;
    else if (mode == 1)
        steps_[0] = 1, steps_[1] = 5, steps_[2] = 10;
}

// --- GWinClipping

bool GWinClipping::HitTest(int x, int y)
{
    // The screen position is brought up to date first, since the rectangle is an offset from it.
    // Right and bottom edges are excluded.
    UpdateScreenPos();
    const int left = screenX() + hitX_, top = screenY() + hitY_;
    return IsActive() && x >= left && x < left + hitWidth_ && y >= top && y < top + hitHeight_;
}

bool GWinClipping::IsPointerOver()
{
    WindowPointerSource* source = GetPointerSource();
    if (!IsActive() || !source)
        return false;
    // A modal window claims the pointer wherever it is, without a hit test.
    if (IsModal())
        return true;
    int px = 0, py = 0;
    source->GetPointer(&px, &py);
    return HitTest(px, py);
}

void GWinClipping::SetHitRect(int x, int y, int width, int height)
{
    hitX_ = x, hitY_ = y, hitWidth_ = width, hitHeight_ = height;
}

// --- GWinBg

void GWinBg::Step(int frameRate)
{
    // A rate of zero would divide by zero, so it leaves the phase alone. The phase is not wrapped
    // here and grows until Reset.
    if (frameRate > 0)
        phase_ += 3.1415927f / static_cast<float>(frameRate);
}

}  // namespace ov::app
