// The UI input block and mouse records. Both belong to the main loop's
// thread: the frame writes them before the screens and layers read them.
#include "engine/ui/ui_input.h"

#include <bitset>

namespace ov::ui {

namespace {
// Holds the current pad and mouse input for the UI in state shared by the functions below.
// SetUIInputState overwrites the whole input block, and the getters read it until the next call.
// Mouse queries go to the registered UIMouseSource; each null entry in it falls back on its own to
// the records that UIRecordMouseMessage fills. UIClearMouseMessages empties the set of messages
// but leaves the last position in place.
UIInputState g_state;
std::bitset<1024> g_messages; // mouse messages (512..526) recorded this frame
uint32_t g_lastPos = 0;
UIMouseSource g_source;

uint32_t PackPos(int x, int y)
{
    // Each coordinate keeps its low 16 bits: -1 is stored as 0xFFFF, and the int16_t cast in
    // Unpack turns it back into -1.
    return (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
}
} // namespace

void SetUIInputState(uint32_t pressed, uint32_t held, uint32_t repeat, int leftPress, int rightPress,
                     int middlePress, int x1Press, int x2Press, int wheel, int leftHeld)
{
    g_state.pressed = pressed;
    g_state.held = held;
    g_state.repeat = repeat;
    g_state.mousePress[0] = leftPress;
    g_state.mousePress[1] = rightPress;
    g_state.mousePress[2] = middlePress;
    g_state.mousePress[3] = x1Press;
    g_state.mousePress[4] = x2Press;
    g_state.wheel = wheel;
    g_state.leftHeld = leftHeld;
}

const UIInputState& GetUIInputState()
{
    return g_state;
}
uint32_t GetPadTriggered()
{
    return g_state.pressed;
}
uint32_t GetPadHeld()
{
    return g_state.held;
}
uint32_t GetPadRepeat()
{
    return g_state.repeat;
}
int GetWheelDelta()
{
    return g_state.wheel;
}

void SetUIMouseSource(const UIMouseSource& source)
{
    // The source is copied, so the caller's struct may go away, but its functions must stay
    // callable. A default-constructed source restores the UI's own records.
    g_source = source;
}

bool UIIsMouseMessage(uint32_t message)
{
    if (g_source.isMouseMessage)
        return g_source.isMouseMessage(message);
    // The range test has to come first, because bitset::test throws for an index outside the set.
    return message < g_messages.size() && g_messages.test(message);
}

uint32_t UILastMouseMessagePosition()
{
    return g_source.lastMessagePosition ? g_source.lastMessagePosition() : g_lastPos;
}

namespace {
void Unpack(uint32_t p, int* x, int* y)
{
    if (x)
        *x = static_cast<int16_t>(p & 0xFFFFu);
    if (y)
        *y = static_cast<int16_t>(p >> 16);
}
} // namespace

void UIGetCursorPos(int* x, int* y)
{
    Unpack(g_source.cursorPosition ? g_source.cursorPosition() : UILastMouseMessagePosition(), x, y);
}

void UIGetLastMessagePos(int* x, int* y)
{
    Unpack(UILastMouseMessagePosition(), x, y);
}

void UIRecordMouseMessage(uint32_t message, int x, int y)
{
    if (message < g_messages.size())
        g_messages.set(message);
    // The position is stored even when the message number is too large for the set.
    g_lastPos = PackPos(x, y);
}

void UIClearMouseMessages()
{
    g_messages.reset();
}

}  // namespace ov::ui
