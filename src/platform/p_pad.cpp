// Pad input.
#include "platform/p_pad.h"

#include "host/window/win32_window.h"
#include "platform/frame_hooks.h"
#include "platform/main_window.h"
#include "platform/p_system.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

using namespace ov::host;

namespace ov::platform {

PadButtonMasks g_padMasks = {};

namespace {

PadRecord g_pads[2];
PadRecord g_blank;
struct HoldTimer
{
    std::atomic<bool> active{false};
    std::atomic<int32_t> frames{0};
};
HoldTimer g_holds[2];
BYTE g_keys[256];
BYTE g_keysPrevious[256];
bool g_mouse[5];
bool g_mousePrevious[5];
uint8_t g_merge = 0;
// Scripted presses (tools and tests): the frames each bit stays down, and
// the bits down in this frame's read and in the one before.
int g_scriptFrames[32] = {};
uint32_t g_scriptDown = 0, g_scriptDownBefore = 0;
const int kMouseKeys[5] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
// The pad bits of the mouse buttons, in the order of kMouseKeys.
const uint32_t kMouseBits[5] = {PAD_LEFT, PAD_RIGHT, PAD_MIDDLE, PAD_FIRST_EXTRA, PAD_SECOND_EXTRA};
constexpr uint32_t kAnyMouseBit = PAD_LEFT | PAD_RIGHT | PAD_MIDDLE | PAD_FIRST_EXTRA | PAD_SECOND_EXTRA;

// The scripted bits down in this read: each press counts its own frames, so
// presses given together or one after the other neither cancel nor prolong
// each other.
void ReadScriptedPresses()
{
    g_scriptDownBefore = g_scriptDown;
    g_scriptDown = 0;
    for (int b = 0; b < 32; ++b)
        if (g_scriptFrames[b] > 0) {
            g_scriptDown |= 1u << b;
            --g_scriptFrames[b];
        }
}

void RepeatStep(uint8_t& counter, bool held, bool& pulse, int delay, int interval)
{
    if (!held) {
        counter = 0;
        pulse = false;
        return;
    }
    if (counter < 128) {
        counter = 128;
        pulse = true;
        return;
    }
    ++counter;
    if (counter >= delay + 128) {
        pulse = true;
        counter = static_cast<uint8_t>(counter - interval);
    } else {
        pulse = false;
    }
}

void ReadPad(PadRecord& pad)
{
    pad.previousHeld = pad.held;
    std::memcpy(pad.previousAxes, pad.axes, sizeof pad.axes);
    std::memcpy(g_keysPrevious, g_keys, sizeof g_keys);
    HostPumpEvents(); // the key array follows the input that has arrived so far
    GetKeyboardState(g_keys);
    std::memcpy(g_mousePrevious, g_mouse, sizeof g_mouse);
    for (int i = 0; i < 5; ++i)
        g_mouse[i] = (g_keys[kMouseKeys[i]] & 0x80) != 0;

    for (int i = 0; i < 4; ++i)
        pad.axes[i] = static_cast<int16_t>(PadNormaliseAxis(pad.axes[i]));

    // Scripted presses are read with the devices. A bit that a mouse button
    // makes is pressed as that button (the latch below); any other is a pad
    // button, held from this read on, so the edge and repeat steps see it
    // in the frame it goes down, as they would a pad's.
    ReadScriptedPresses();
    pad.held = (pad.held & ~(g_scriptDownBefore & ~kAnyMouseBit)) | (g_scriptDown & ~kAnyMouseBit);

    PSystem* sys = GetPSystem();
    int rate = sys && sys->frameRate > 0 ? sys->frameRate : 30;
    int delay = rate / 3, interval = rate / 10;

    uint32_t triggeredBefore = pad.triggered;
    pad.triggered = pad.held & ~pad.previousHeld;
    pad.released = pad.previousHeld & ~pad.held;
    pad.tapped = triggeredBefore & ~pad.held;

    for (int b = 0; b < 32; ++b) {
        uint32_t bit = 1u << b;
        bool pulse = false;
        RepeatStep(pad.repeatCounters[b], (pad.held & bit) != 0, pulse, delay, interval);
        pad.repeat = pulse ? (pad.repeat | bit) : (pad.repeat & ~bit);
    }
    pad.repeatOnly = pad.repeat & ~pad.triggered;

    // Directions of both sticks from the axes (always 0 on this platform, so the
    // counters and flags stay 0; kept for the day a stick is attached).
    for (int d = 0; d < 8; ++d) {
        int axis = (d / 4) * 2 + ((d & 1) ? 1 : 0);
        int v = (d & 2) ? -pad.axes[axis] : pad.axes[axis];
        if (v < 43) {
            bool wasSet = pad.directionFlags[d] != 0;
            pad.directionFlags[d] = 0;
            if (v < 15)
                pad.directionCounters[d] = 0;
            else if (wasSet)
                pad.directionCounters[d] = 128;
        } else {
            bool pulse = false;
            RepeatStep(pad.directionCounters[d], true, pulse, delay, interval);
            pad.directionFlags[d] = pulse ? 1 : 0;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (pad.axes[i] >= -84 && pad.axes[i] <= 84)
            pad.nearCentre[i] = 1;

    pad.wheel = GetMouseWheel();
    ResetMouseWheel();

    POINT pt{0, 0};
    GetCursorPos(&pt);
    if (HWND main = GetMainWindow())
        ScreenToClient(main, &pt);
    pad.pointerX = ShellWindowToVirtualX(pt.x);
    pad.pointerY = ShellWindowToVirtualY(pt.y);

    for (int i = 0; i < 5; ++i) {
        pad.mouseDownPrevious[i] = pad.mouseDown[i];
        pad.mouseDown[i] = g_mouse[i] ? 1 : 0;
        pad.mousePressed[i] = (pad.mouseDown[i] && !pad.mouseDownPrevious[i]) ? 1 : 0;
    }
    pad.controlDown = (g_keys[VK_CONTROL] & 0x80) ? 1 : 0;
    pad.shiftDown = (g_keys[VK_SHIFT] & 0x80) ? 1 : 0;

    // Mouse buttons to pad bits: triggered first, then held. A button that went up
    // this frame clears its bit; one that went down sets it. The next frame's edge
    // step clears the triggered bit again, so a click triggers for one frame.
    // A scripted press of a button's bit goes down and up as the button would.
    for (uint32_t* word : {&pad.triggered, &pad.held}) {
        for (int i = 0; i < 5; ++i) {
            const uint32_t bit = kMouseBits[i];
            bool downNow = (g_keys[kMouseKeys[i]] & 0x80) != 0 || (g_scriptDown & bit) != 0;
            bool downBefore = (g_keysPrevious[kMouseKeys[i]] & 0x80) != 0 || (g_scriptDownBefore & bit) != 0;
            if (*word & bit) {
                if (!downNow && downBefore)
                    *word &= ~bit;
            } else if (downNow && !downBefore) {
                *word |= bit;
            }
        }
    }
}

} // namespace

int PadNormaliseAxis(int v)
{
    if (v >= -64 && v <= 64)
        return 0;
    if (v < -64)
        return std::max(-127, (std::max(v, -127) + 64) * 127 / 63);
    return std::min(127, (std::min(v, 127) - 64) * 127 / 63);
}

void p_pad_reset()
{
    for (int i = 0; i < 2; ++i) {
        std::memset(&g_pads[i], 0, sizeof g_pads[i]);
        for (uint16_t& f : g_pads[i].nearCentre)
            f = 1;
        g_pads[i].padNumber = static_cast<uint8_t>(i);
    }
    for (HoldTimer& h : g_holds) {
        h.active = false;
        h.frames = 0;
    }
    std::memset(g_keys, 0, sizeof g_keys);
    std::memset(g_keysPrevious, 0, sizeof g_keysPrevious);
    std::memset(g_mouse, 0, sizeof g_mouse);
    std::memset(g_mousePrevious, 0, sizeof g_mousePrevious);
    std::fill(std::begin(g_scriptFrames), std::end(g_scriptFrames), 0);
    g_scriptDown = g_scriptDownBefore = 0;
    g_padMasks = {0x0800, 0x0200, 0x0100, 0x0400, 0x0008, 0x0002, 0x0001, 0x0004, 0x1000,
                  0x8000, 0x0004, 0x0002, 0x0010, 0x0020, 0x0040, 0x0080, 0x2000, 0x4000};
}

void p_pad_update()
{
    for (HoldTimer& h : g_holds) {
        if (h.active && --h.frames <= 0)
            h.active = false;
    }
    ReadPad(g_pads[0]);
    if (g_merge == 1) {
        PadRecord& a = g_pads[0];
        const PadRecord& b = g_pads[1];
        a.held |= b.held;
        a.previousHeld |= b.previousHeld;
        a.triggered |= b.triggered;
        a.repeat |= b.repeat;
        a.repeatOnly |= b.repeatOnly;
        a.released |= b.released;
        a.tapped |= b.tapped;
    }
}

PadRecord* p_pad_get_state(int pad)
{
    if (g_holds[0].active || g_holds[1].active) {
        std::memset(&g_blank, 0, sizeof g_blank);
        return &g_blank;
    }
    return &g_pads[pad & 1];
}

void p_pad_set_hold(int timer, int frames)
{
    HoldTimer& h = g_holds[timer & 1];
    h.frames = frames;
    h.active = true;
}

void p_pad_clear_hold(int timer)
{
    g_holds[timer & 1].active = false;
}
void p_pad_set_merge(uint8_t flag)
{
    g_merge = flag;
}

void p_pad_inject(uint32_t bits, int frames)
{
    for (int b = 0; b < 32; ++b)
        if (bits & (1u << b))
            g_scriptFrames[b] = std::max(g_scriptFrames[b], frames);
}

bool p_pad_left_click()
{
    return g_pads[0].mouseDown[0] && !g_pads[0].mouseDownPrevious[0];
}

}  // namespace ov::platform
