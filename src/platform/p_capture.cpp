// Screen capture and display services.
#include "platform/p_capture.h"

#include "platform/frame_hooks.h"
#include "platform/p_gl_calls.h"
#include "platform/p_sound_front.h"
#include "platform/shell_services.h"
#include "platform/startup_dialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ov::platform {

namespace {
bool g_requested = false;
// How many p_end_frame calls still pass before the copy: with 2, the first two calls only count
// down and the third captures.
int g_countdown = 0;
bool g_mark = false;
// Allocated at the full 1920x1080 size by the first capture and reused by later ones, whatever
// their size. ResetCapture frees it, which ends the life of any pointer CaptureBuffer has given
// out.
uint8_t* g_buffer = nullptr;
int g_width = 0, g_height = 0;
float g_scale = 1.0f;
} // namespace

void p_request_screen_capture(int frames)
{
    g_requested = true;
    g_countdown = frames;
}

void p_set_capture_mark()
{
    g_mark = true;
}

const uint8_t* CaptureBuffer(int* width, int* height)
{
    if (width)
        *width = g_width;
    if (height)
        *height = g_height;
    return g_buffer;
}

std::vector<uint8_t> CaptureRgba(int* width, int* height)
{
    int w = 0, h = 0;
    const uint8_t* bgra = CaptureBuffer(&w, &h);
    // With both sizes at 0 the vector below is empty and its loop never runs, so a null buffer is
    // never read.
    if (!bgra || w <= 0 || h <= 0)
        w = h = 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // The buffer holds blue first; swapping bytes 0 and 2 gives red first, and the stored
        // alpha is replaced by 255.
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = 255;
    }
    return rgba;
}

void ResetCapture()
{
    delete[] g_buffer;
    g_buffer = nullptr;
    g_width = g_height = 0;
    g_requested = false;
    g_countdown = 0;
}

void p_end_frame()
{
    if (!g_requested)
        return;
    if (g_countdown > 0) {
        --g_countdown;
        return;
    }
    ShellDrawDevice* device = GetShellDrawDevice();
    const uint8_t* bits = nullptr;
    int pitch = 0, tw = 0, th = 0;
    // A failed lock also ends the request below: it is not tried again in the next frame, and the
    // previous capture stays in the buffer.
    if (device->LockRenderTarget0(&bits, &pitch, &tw, &th) && bits) {
        ShellDebugOut("\n lock pitch = %d", pitch);
        if (!g_buffer)
            g_buffer = new uint8_t[CAPTURE_MAX_WIDTH * CAPTURE_MAX_HEIGHT * 4];
        // The stored window size says how much to copy; it never passes the render
        // target, the pitch or the buffer.
        WindowSize w = ReadWindowSize();
        // The pitch is in bytes, so pitch / 4 is the number of whole pixels a row can hold.
        int width = std::clamp(w.width, 0, std::min({tw, CAPTURE_MAX_WIDTH, pitch / 4}));
        int height = std::clamp(w.height, 0, std::min(th, CAPTURE_MAX_HEIGHT));
        // Source rows start a pitch apart, stored rows width x 4 apart. With a width of 1280 and a
        // pitch of 5376, the last 256 bytes of each source row are left out.
        for (int y = 0; y < height; ++y)
            std::memcpy(g_buffer + static_cast<size_t>(y) * width * 4, bits + static_cast<size_t>(y) * pitch,
                        static_cast<size_t>(width) * 4);
        g_width = width;
        g_height = height;
        device->UnlockRenderTarget0();
    } else {
        ShellDebugOut("\nD3D Lock error");
    }
    g_requested = false;
}

void p_get_screen_capture(void* destination, uint32_t* outSize, int w, int h)
{
    // A refused request writes nothing at all, so outSize keeps the value the caller gave it.
    if (!g_buffer || !destination || w <= 0 || h <= 0 || w > CAPTURE_MAX_WIDTH || h > CAPTURE_MAX_HEIGHT)
        return;
    // The capture's own size: what was copied, which the stored size no longer
    // decides once it was clamped.
    int W = g_width, H = g_height;
    if (W <= 0 || H <= 0)
        return;
    // The destination must have room for all of this, since both paths below fill w x h pixels.
    size_t bytes = static_cast<size_t>(w) * h * 4;
    if ((w == W && h == H) || w > W || h > H) {
        // Unscaled: as much of the capture as there is, the rest zero.
        std::memset(destination, 0, bytes);
        std::memcpy(destination, g_buffer, std::min(bytes, static_cast<size_t>(W) * H * 4));
    } else {
        auto* out = static_cast<uint8_t*>(destination);
        // Spreads the remainder over the first boxes so that together they cover the capture
        // exactly. From 1366 to 320 columns, bx is 4 and wideCols 86: 86 boxes of 5 and 234 of 4
        // make 1366. As w and h do not exceed W and H here, no box is empty and the division by
        // count is sound.
        int bx = W / w, by = H / h, wideCols = W % w, tallRows = H % h;
        int sy = 0;
        for (int dy = 0; dy < h; ++dy) {
            int bh = by + (dy < tallRows ? 1 : 0);
            int sx = 0;
            for (int dx = 0; dx < w; ++dx) {
                int bw = bx + (dx < wideCols ? 1 : 0);
                uint64_t sum[3] = {0, 0, 0};
                for (int yy = sy; yy < sy + bh; ++yy)
                    for (int xx = sx; xx < sx + bw; ++xx)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += g_buffer[(static_cast<size_t>(yy) * W + xx) * 4 + c];
                uint64_t count = static_cast<uint64_t>(bw) * bh;
                uint8_t* px = out + (static_cast<size_t>(dy) * w + dx) * 4;
                // Each colour is the box average rounded down; alpha is not averaged but set to
                // 255.
                for (int c = 0; c < 3; ++c)
                    px[c] = static_cast<uint8_t>(sum[c] / count);
                px[3] = 255;
                sx += bw;
            }
            sy += bh;
        }
    }
    if (outSize)
        *outSize = static_cast<uint32_t>(bytes);
}

// The scale is only remembered: the viewport and scissor rectangles are the full 1920x1080
// whatever its value.
int p_set_display_scale(float scale)
{
    g_scale = scale;
    p_gl_viewport(0, 0, 1920, 1080);
    p_gl_scissor(0, 0, 1920, 1080);
    return 0;
}

void p_reset_viewport()
{
    p_set_display_scale(g_scale);
}
void* p_offscreen_create(int, int)
{
    return nullptr;
}
void p_offscreen_release(void*, int) {}
void p_offscreen_bind(void*) {}

void p_ui_sound_cue(int event, int value)
{
    // Events 0 and 1 choose by value (0 plays slot 1, 1 plays slot 5); events 2, 6 and 7 ignore
    // it. Anything else leaves -1 and stays silent.
    int slot = -1;
    if (event == 0 || event == 1)
        slot = value == 0 ? 1 : value == 1 ? 5 : -1;
    else if (event == 2)
        slot = 2;
    else if (event == 6)
        slot = 3;
    else if (event == 7)
        slot = 4;
    if (slot >= 0)
        p_se_play(slot, 0);
}

}  // namespace ov::platform
