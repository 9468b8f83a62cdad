// Window <-> virtual screen: integer arithmetic, multiplication first, then the
// truncating division.
#include "engine/gfx/screen_size.h"

namespace ov::gfx {

namespace {
// Holds the window, virtual and full-screen sizes as module state and scales coordinates by the
// ratio of two of them. The setters only store, and each conversion reads the state afresh, so a
// new size counts from the next call on. The window position takes no part in the conversions.
int g_windowW = 1920, g_windowH = 1080;
int g_virtualW = 1920, g_virtualH = 1080;
int g_fullW = 1920, g_fullH = 1080;
int g_posX = 0, g_posY = 0;
bool g_fullScreen = false;

int refW()
{
    return g_fullScreen ? g_fullW : g_windowW;
}
int refH()
{
    return g_fullScreen ? g_fullH : g_windowH;
}
// A zero size would divide by zero: answer the coordinate unchanged.
int scale(int v, int mul, int div)
{
    // The product is formed in 64 bits so that it cannot overflow int. With a 1280 wide window, x
    // 641 gives 641 * 1920 / 1280 = 961, and 961 converts back to 640: a round trip can lose a
    // pixel.
    return div == 0 ? v : static_cast<int>(static_cast<long long>(v) * mul / div);
}
} // namespace

void SetWindowSize(int w, int h)
{
    g_windowW = w, g_windowH = h;
}
void SetVirtualSize(int w, int h)
{
    g_virtualW = w, g_virtualH = h;
}
void SetFullScreenSize(int w, int h)
{
    g_fullW = w, g_fullH = h;
}
void SetWindowPosition(int x, int y)
{
    g_posX = x, g_posY = y;
}
void GetWindowSize(int* w, int* h)
{
    *w = g_windowW, *h = g_windowH;
}
void GetWindowPosition(int* x, int* y)
{
    *x = g_posX, *y = g_posY;
}
void SetScreenFullScreenFlag(bool on)
{
    g_fullScreen = on;
}
bool GetScreenFullScreenFlag()
{
    return g_fullScreen;
}

int WindowToVirtualX(int x)
{
    return scale(x, g_virtualW, refW());
}
int WindowToVirtualY(int y)
{
    return scale(y, g_virtualH, refH());
}
void WindowToVirtual(int* x, int* y)
{
    *x = WindowToVirtualX(*x), *y = WindowToVirtualY(*y);
}
int VirtualToWindowX(int x)
{
    return scale(x, refW(), g_virtualW);
}
int VirtualToWindowY(int y)
{
    return scale(y, refH(), g_virtualH);
}
void VirtualToWindow(int* x, int* y)
{
    *x = VirtualToWindowX(*x), *y = VirtualToWindowY(*y);
}

}  // namespace ov::gfx
