// The frame's input as the UI reads it: the pad words and mouse edges that
// the application frame stores once per frame (SetUIInputState), and the
// mouse records of the main window's procedure (messages seen this frame,
// last message position, wheel delta, cursor position in client pixels).
#pragma once

#include <cstdint>

namespace ov::ui {

// Mouse message numbers the UI asks about.
constexpr uint32_t UI_WM_LBUTTONDOWN = 513;
constexpr uint32_t UI_WM_RBUTTONDOWN = 516;
constexpr uint32_t UI_WM_MBUTTONDOWN = 519;

struct UIInputState
{
    uint32_t pressed = 0;                // pad bits that went down this frame
    uint32_t held = 0;                   // pad bits that are down
    uint32_t repeat = 0;                 // auto-repeat pulses
    int mousePress[5] = {0, 0, 0, 0, 0}; // left, right, middle, X1, X2 press edges
    int wheel = 0;                       // multiples of 120, positive away from the user
    int leftHeld = 0;
};

void SetUIInputState(uint32_t pressed, uint32_t held, uint32_t repeat, int leftPress, int rightPress,
                     int middlePress, int x1Press, int x2Press, int wheel, int leftHeld);
const UIInputState& GetUIInputState();
uint32_t GetPadTriggered();
uint32_t GetPadHeld();
uint32_t GetPadRepeat();
int GetWheelDelta();

// Mouse records of the main window's procedure, which belong to the platform
// layer: it registers its queries here. Without a registered source (tests,
// tools) the UI keeps records of its own, filled by UIRecordMouseMessage.
struct UIMouseSource
{
    // True when the window procedure saw that mouse message this frame.
    bool (*isMouseMessage)(uint32_t message) = nullptr;
    // Client position of the last mouse message: x in the low, y in the high 16 bits.
    uint32_t (*lastMessagePosition)() = nullptr;
    // Optional: the cursor's position now, in the main window's client area
    // (same packing). Without it the last message position stands in.
    uint32_t (*cursorPosition)() = nullptr;
};
void SetUIMouseSource(const UIMouseSource& source);

bool UIIsMouseMessage(uint32_t message);
uint32_t UILastMouseMessagePosition();
// The cursor in client pixels (the source's cursor position, else the
// position of the last mouse message).
void UIGetCursorPos(int* x, int* y);
// The position of the last mouse message in client pixels.
void UIGetLastMessagePos(int* x, int* y);

// The UI's own records, used while no source is registered.
void UIRecordMouseMessage(uint32_t message, int x, int y);
void UIClearMouseMessages();

}  // namespace ov::ui
