// The full-screen fade to and from black or white, drawn over everything at the
// end of each frame's drawing.
#pragma once

#include <cstdint>

namespace ov::platform {

enum ScreenFadeState : int32_t
{
    FADE_IN_DONE = 1,
    FADE_IN_FROM_BLACK = 2,
    FADE_OUT_DONE = 3,
    FADE_OUT_TO_BLACK = 4,
    FADE_WHITE_IN_DONE = 7,
    FADE_IN_FROM_WHITE = 8,
    FADE_WHITE_OUT_DONE = 9,
    FADE_OUT_TO_WHITE = 10,
};

struct ScreenFade
{
    int32_t state;
    int32_t elapsed;
    int32_t duration;
    int32_t opacity;
    int32_t startOpacity;
    int32_t targetOpacity;
    int32_t colour; // 0xRRGGBB
};

void InitScreenFade();
// type 1 in from black, 3 out to black, 7 in from white, 9 out to white; duration in
// 1/60 s ticks; restart starts from the type's own opacity instead of the current one.
void StartScreenFade(int type, int duration, uint8_t restart);
// 0 when the fade is in that state, else the current state.
int GetScreenFadeState(int state);
void DrawScreenFade();
const ScreenFade& CurrentScreenFade();

}  // namespace ov::platform
