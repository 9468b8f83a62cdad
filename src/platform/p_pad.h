// Pad input: the console pad record refreshed each frame from the keyboard state
// (Shift, Control), the mouse buttons, the pointer and the wheel; two input-hold
// timers that blank all input for a number of frames.
#pragma once

#include <cstdint>

namespace ov::platform {

struct PadRecord
{
    uint32_t previousHeld;
    uint32_t held;
    uint32_t triggered;
    uint32_t repeat;
    uint32_t repeatOnly;
    uint32_t released;
    uint32_t tapped;
    uint8_t repeatCounters[32];
    uint16_t spareWords[4];
    int16_t axes[4];
    int16_t previousAxes[4];
    uint16_t nearCentre[4];
    uint8_t directionCounters[8];
    uint8_t directionFlags[8];
    uint8_t padNumber;
    uint8_t spare[3];
    int32_t wheel;
    int32_t pointerX;
    int32_t pointerY;
    uint32_t mouseDown[5];
    uint32_t mouseDownPrevious[5];
    uint32_t mousePressed[5];
    uint32_t controlDown;
    uint32_t shiftDown;
};

// The mask variables through which the game tests pad bits.
struct PadButtonMasks
{
    uint32_t footer5, footer6, footer7, footer8;
    uint32_t secondExtra, right, middle, left, firstExtra;
    uint32_t bit15;
    uint32_t left2, right2;
    uint32_t bit4, bit5, bit6, bit7;
    uint32_t debugA, debugB;
};
extern PadButtonMasks g_padMasks;

constexpr uint32_t PAD_LEFT = 0x0004;
constexpr uint32_t PAD_RIGHT = 0x0002;
constexpr uint32_t PAD_MIDDLE = 0x0001;
constexpr uint32_t PAD_FIRST_EXTRA = 0x1000;
constexpr uint32_t PAD_SECOND_EXTRA = 0x0008;
constexpr uint32_t PAD_DEBUG_A = 0x2000;
constexpr uint32_t PAD_DEBUG_B = 0x4000;

void p_pad_reset();
void p_pad_update();
PadRecord* p_pad_get_state(int pad);
void p_pad_set_hold(int timer, int frames);
void p_pad_clear_hold(int timer);
void p_pad_set_merge(uint8_t flag);
bool p_pad_left_click();
// Tools and tests only: a scripted press of the bits, down in pad 0 for the
// next frames reads and let go after them. A bit that a mouse button makes
// (PAD_LEFT, PAD_RIGHT, PAD_MIDDLE and the two extra buttons) goes through the
// mouse button's latch, frame for frame as a click of that button; any other
// bit is held from the frame it goes down, so its first repeat pulse comes
// with its trigger. Each bit counts its own frames: presses given together
// all go down, and a press never keeps another one held. The mouse and the
// footer are the only other sources of pad bits.
void p_pad_inject(uint32_t bits, int frames);
// One axis raw value to the pad's -127..127 with the dead zone of 64.
int PadNormaliseAxis(int raw);

}  // namespace ov::platform
