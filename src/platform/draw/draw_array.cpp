// Draw-array emulation (see draw_array.h). The work buffers are allocated
// once for 327,680 vertices so that no call allocates. They are mapped
// zero-filled straight from the system, so only the pages the draws really
// reach become resident (a few hundred KiB of the 9 MiB).
#include "platform/draw/draw_array.h"

#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::platform {

namespace {

// Turns console-style vertex arrays and sprite calls into textured quads for the draw device. An
// array call is unpacked by convert into shared float buffers, adapted by its layout, divided by
// the current texture's size where its texture coordinates are in texels, and then scaled by 2/3
// on its way to the device. The paired-corner form reads its vertices in place instead, and the
// sprite call builds its corners from the texture, colour and sizes set beforehand. Those settings
// are module state that stays until it is set again, so they must be in place before the sprite
// call that relies on them.
constexpr int VERTEX_MAX = 327680;
// With 327,680 vertices this is 81,920 - 1, and a count of exactly 81,919 still passes the checks.
// It is far below the capacity of the buffers, so convert can index them by vertex without a
// bounds test of its own.
constexpr int COUNT_MAX = VERTEX_MAX / 4 - 1; // 81,919
constexpr size_t WORK_BYTES = 1048576;

// Zero-filled memory for `count` values, never given back (the buffers last
// as long as the process).
template <typename T> T* MapZeroed(size_t count)
{
    // An anonymous mapping starts out zeroed without touching its pages. If the mapping fails, the
    // value-initialising new in the next line gives the same zeroed contents, but writes the whole
    // block at once.
    void* p = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p != MAP_FAILED ? static_cast<T*>(p) : new T[count]();
}

// One set of buffers shared by the whole module: three floats of position, two of texture
// coordinates and four colour bytes for a vertex, all indexed by the same vertex number. The
// converting calls write from index 0, so results hold only until the next conversion.
struct Work
{
    float* pos = MapZeroed<float>(size_t(VERTEX_MAX) * 3);
    float* uv = MapZeroed<float>(size_t(VERTEX_MAX) * 2);
    uint8_t* col = MapZeroed<uint8_t>(size_t(VERTEX_MAX) * 4);
    uint8_t* general = MapZeroed<uint8_t>(WORK_BYTES);
};

Work& work()
{
    // Built on first use, so a program that never draws this way maps nothing. The object has no
    // destructor that frees the buffers, and pointers into them stay valid until the process ends.
    static Work w;
    return w;
}

// Atomic: a surface may be destroyed on another thread than the one drawing.
std::atomic<CDrawSurface*> g_texture{nullptr};
int g_textureMode = 0;
uint8_t g_color[4] = {255, 255, 255, 255}; // red, green, blue, alpha
// The sprite size sets the area covered on screen, the part size the area read from the texture.
// Both are zero until p_draw_set_sprite_size runs, which gives a sprite without any area.
float g_spriteW = 0, g_spriteH = 0, g_partW = 0, g_partH = 0;

// The callers stay within the limits; a call beyond them is reported and
// draws nothing instead of running past the work buffers.
bool check(bool ok, const char* text)
{
    // The result is handed back unchanged, so callers can log and leave in a single condition.
    if (!ok)
        ov::Log(ov::LogLevel::Error, "draw", "Assertion failed: %s, file cpp\\p_psp", text);
    return ok;
}

// Converts count vertices of a format into the work buffers; false for a
// format this kind does not know.
bool convert(uint32_t format, int count, const void* vertices)
{
    const auto* p = static_cast<const uint8_t*>(vertices);
    Work& w = work();
    // The format is tested inside the loop, so an unknown one fails at the first vertex, before
    // anything is written. A count of 0 returns true for any format.
    for (int i = 0; i < count; ++i) {
        float* pos = &w.pos[size_t(i) * 3];
        float* uv = &w.uv[size_t(i) * 2];
        uint8_t* c = &w.col[size_t(i) * 4];
        switch (format) {
        case 0x183: {
            const uint8_t* v = p + size_t(i) * 20;
            uv[0] = ov::LoadF32(v), uv[1] = ov::LoadF32(v + 4), pos[0] = ov::LoadF32(v + 8),
            pos[1] = ov::LoadF32(v + 12), pos[2] = ov::LoadF32(v + 16);
            // This layout carries no colour, so the vertex becomes opaque white and the texture
            // shows unchanged.
            c[0] = c[1] = c[2] = c[3] = 255;
            break;
        }
        case 0x19F: {
            const uint8_t* v = p + size_t(i) * 36;
            uv[0] = ov::LoadF32(v), uv[1] = ov::LoadF32(v + 4), pos[0] = ov::LoadF32(v + 8),
            pos[1] = ov::LoadF32(v + 12), pos[2] = ov::LoadF32(v + 16);
            // The colour is stored as four floats on a 0 to 255 scale, not 0 to 1. Clamping comes
            // before the cast because converting an out-of-range float to a byte is undefined:
            // 300.0 becomes 255, and 127.9 is cut to 127.
            for (int k = 0; k < 4; ++k)
                c[k] = static_cast<uint8_t>(std::clamp(ov::LoadF32(v + 20 + k * 4), 0.0f, 255.0f));
            break;
        }
        // A 16-byte vertex: texture coordinates at 0 and 2, colour at 4, position at 8, 10 and 12.
        // The last two bytes are skipped, but they count in the stride.
        case 0x80011E: {
            const uint8_t* v = p + size_t(i) * 16;
            uv[0] = ov::LoadI16(v), uv[1] = ov::LoadI16(v + 2);
            std::memcpy(c, v + 4, 4);
            // x and y are signed, while depth is reinterpreted as unsigned 16 bits, so stored bits
            // 0xFFFF become 65535 and not -1.
            pos[0] = ov::LoadI16(v + 8), pos[1] = ov::LoadI16(v + 10),
            pos[2] = static_cast<float>(uint16_t(ov::LoadI16(v + 12)));
            break;
        }
        case 0x80019E: {
            const uint8_t* v = p + size_t(i) * 20;
            uv[0] = ov::LoadI16(v), uv[1] = ov::LoadI16(v + 2);
            std::memcpy(c, v + 4, 4);
            pos[0] = ov::LoadF32(v + 8), pos[1] = ov::LoadF32(v + 12), pos[2] = ov::LoadF32(v + 16);
            break;
        }
        case 0x80019F: {
            const uint8_t* v = p + size_t(i) * 24;
            uv[0] = ov::LoadF32(v), uv[1] = ov::LoadF32(v + 4);
            std::memcpy(c, v + 8, 4);
            pos[0] = ov::LoadF32(v + 12), pos[1] = ov::LoadF32(v + 16), pos[2] = ov::LoadF32(v + 20);
            break;
        }
        case 0x800183: {
            const uint8_t* v = p + size_t(i) * 20;
            uv[0] = ov::LoadF32(v), uv[1] = ov::LoadF32(v + 4), pos[0] = ov::LoadF32(v + 8),
            pos[1] = ov::LoadF32(v + 12), pos[2] = ov::LoadF32(v + 16);
            break;
        }
        case 0x800102: {
            const uint8_t* v = p + size_t(i) * 10;
            uv[0] = ov::LoadI16(v), uv[1] = ov::LoadI16(v + 2), pos[0] = ov::LoadI16(v + 4),
            pos[1] = ov::LoadI16(v + 6), pos[2] = ov::LoadI16(v + 8);
            break;
        }
        case 0x800100: {
            const uint8_t* v = p + size_t(i) * 6;
            pos[0] = ov::LoadI16(v), pos[1] = ov::LoadI16(v + 2), pos[2] = ov::LoadI16(v + 4);
            break;
        }
        case 0x800180: {
            const uint8_t* v = p + size_t(i) * 12;
            pos[0] = ov::LoadF32(v), pos[1] = ov::LoadF32(v + 4), pos[2] = ov::LoadF32(v + 8);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Layout modes: console coordinates onto the 1920x1080 screen.
void adapt(float& x, float& y, float& u, float& v, int layout)
{
    // Works in place on one corner. With layout 1, x from 0 to 480 lands on 240 to 1680, a band
    // centred on 960. Layouts 2 and 3 place points exactly like 0 and 1 but leave the texture
    // coordinates alone, and an unlisted layout changes nothing.
    switch (layout) {
    case 0:
        x *= 4, y *= 4, u *= 2, v *= 2;
        break;
    case 1:
        x = x * 3 + 240, y = y * 3 + 105, u *= 2, v *= 2;
        break;
    case 2:
        x *= 4, y *= 4;
        break;
    case 3:
        x = x * 3 + 240, y = y * 3 + 105;
        break;
    case 4:
        x *= 1.5f, y *= 1.5f;
        break;
    default:
        break;
    }
}

void divideByTexture(float& u, float& v)
{
    // Without a texture, or with one that has no size, the coordinates stay as they are, which
    // also avoids a division by zero. Otherwise texels become fractions: u = 64 on a texture 256
    // wide gives 0.25. It must run after adapt, whose doubling applies to texels.
    if (!g_texture || g_texture.load()->GetTextureWidth() <= 0 || g_texture.load()->GetTextureHeight() <= 0)
        return;
    u /= static_cast<float>(g_texture.load()->GetTextureWidth());
    v /= static_cast<float>(g_texture.load()->GetTextureHeight());
}

constexpr float HAND_OVER_SCALE = 0.6666667f;

// Hands one quad to the device: corners (x, y, u, v) scaled by 2/3.
void handOver(const float in[16], const uint8_t rgba[4])
{
    if (!g_pDrawDevice)
        return;
    // A copy is scaled, so the caller's corners stay as they were. Only x and y shrink; for
    // example 960, 540 becomes about 640, 360, while u and v pass through.
    float c[16];
    std::memcpy(c, in, sizeof c);
    for (int i = 0; i < 4; ++i)
        c[i * 4] *= HAND_OVER_SCALE, c[i * 4 + 1] *= HAND_OVER_SCALE;
    PackedColor color;
    std::memcpy(&color, rgba, 4);
    g_pDrawDevice->DrawTexturedStrip(g_texture, c, color, 0, 0);
}

// Work vertex i as corner k of a quad.
void corner(float* q, int k, int i)
{
    const Work& w = work();
    q[k * 4] = w.pos[size_t(i) * 3], q[k * 4 + 1] = w.pos[size_t(i) * 3 + 1];
    q[k * 4 + 2] = w.uv[size_t(i) * 2], q[k * 4 + 3] = w.uv[size_t(i) * 2 + 1];
}

// Strip order in, first two exchanged, handed over with the first colour.
void handOverStrip(const float q[16], const uint8_t rgba[4])
{
    // Each corner is 16 bytes. Corners 0, 1, 2, 3 in strip order become 1, 0, 2, 3, which runs
    // round the edge of the quad. DrawTexturedStrip expects that order and turns it back into a
    // strip.
    float s[16];
    std::memcpy(s, q + 4, 16);
    std::memcpy(s + 4, q, 16);
    std::memcpy(s + 8, q + 8, 32);
    handOver(s, rgba);
}

bool hasTexCoords(uint32_t format)
{
    // The low two bits tell whether a vertex has texture coordinates. 0x800102 gives 2 and
    // 0x800183 gives 3, so both have them; 0x800100 gives 0 and has only a position.
    return (format & 3) != 0;
}

} // namespace

void p_psp_draw_array(int kind, uint32_t format, int count, int, const void* vertices, int layout,
                      int adaptFlag)
{
    if (!check(count <= COUNT_MAX, "count < (nVertexMax/4)") || count < 0 || !vertices)
        return;
    Work& w = work();
    if (kind == 4) {
        bool known = format == 0x80011E || format == 0x80019F || format == 0x80019E || format == 0x19F ||
                     format == 0x183;
        if (!known || !convert(format, count, vertices))
            return; // unknown formats draw nothing
        // The vertices of these two formats are used as they stand: neither the layout nor the
        // division by the texture size is applied, whatever the caller asked for.
        if (format == 0x19F || format == 0x183)
            adaptFlag = 0;
        // At most four vertices need adapting, because only a call with exactly four goes on to
        // draw. The smaller bound also keeps shorter calls from changing entries that they did not
        // convert.
        if (adaptFlag)
            for (int i = 0; i < std::min(count, 4); ++i) {
                adapt(w.pos[size_t(i) * 3], w.pos[size_t(i) * 3 + 1], w.uv[size_t(i) * 2],
                      w.uv[size_t(i) * 2 + 1], layout);
                divideByTexture(w.uv[size_t(i) * 2], w.uv[size_t(i) * 2 + 1]);
            }
        if (count != 4)
            return;
        float q[16];
        for (int k = 0; k < 4; ++k)
            corner(q, k, k);
        handOverStrip(q, &w.col[0]);
        return;
    }
    if (kind == 6 && (format == 0x80019E || format == 0x800102 || format == 0x800100 || format == 0x800183)) {
        // Two vertices describe the whole rectangle as opposite corners, so only those two are
        // converted, however many the caller passes.
        if (count < 2 || !convert(format, 2, vertices))
            return;
        float x0 = w.pos[0], y0 = w.pos[1], x1 = w.pos[3], y1 = w.pos[4];
        float u0 = w.uv[0], v0 = w.uv[1], u1 = w.uv[2], v1 = w.uv[3];
        float q[16] = {x0, y0, u0, v0, x0, y1, u0, v1, x1, y1, u1, v1, x1, y0, u1, v0};
        uint8_t c[4] = {255, 255, 255, 255};
        if (format == 0x80019E)
            std::memcpy(c, &w.col[0], 4);
        for (int k = 0; k < 4; ++k) {
            // adapt also knows layout 4, but this kind leaves the corners unscaled for any layout
            // outside 0 to 3.
            if (layout >= 0 && layout <= 3)
                adapt(q[k * 4], q[k * 4 + 1], q[k * 4 + 2], q[k * 4 + 3], layout);
            if (hasTexCoords(format))
                divideByTexture(q[k * 4 + 2], q[k * 4 + 3]);
        }
        if (count == 4)
            handOverStrip(q, c);
        return;
    }
    if (kind == 1 && format == 0x800100) {
        if (!convert(format, count, vertices))
            return;
        for (int i = 0; i < count; ++i) {
            float& x = w.pos[size_t(i) * 3];
            float& y = w.pos[size_t(i) * 3 + 1];
            // This format has no texture coordinates, so layouts 0 and 2 come to the same thing
            // here, as do 1 and 3.
            if (layout == 0 || layout == 2)
                x *= 4, y *= 4;
            else if (layout == 1 || layout == 3)
                x = x * 3 + 240, y = y * 3 + 105;
        }
        if (count != 4)
            return;
        float q[16];
        for (int k = 0; k < 4; ++k)
            corner(q, k, k);
        handOverStrip(q, &w.col[0]);
    }
}

void p_psp_draw_array_ex(int kind, uint32_t format, int count, int, const void* vertices, int layout)
{
    // 65,533 is the tighter of the two limits and therefore the one that decides. As the
    // conditions are joined by "or", the first failure is logged and the rest are not tested.
    if (!check(count <= 65533, "0") || !check(count <= COUNT_MAX, "count < (nVertexMax/4)") || count < 0 ||
        !vertices)
        return;
    if (kind != 6 || format != 0x80019F)
        return; // the GL array forms draw nothing on this platform
    const auto* v = static_cast<const PspVertexUVCXYZ*>(vertices);
    // Vertices are taken in pairs, each giving two opposite corners of an upright rectangle. With
    // an odd count the last vertex is ignored: 5 vertices draw two quads.
    for (int s = 0; s + 1 < count; s += 2) {
        const PspVertexUVCXYZ& a = v[s];
        const PspVertexUVCXYZ& b = v[s + 1];
        // The corners already run round the edge (a, top right, b, bottom left, if a is the top
        // left one), so they go to handOver directly. handOverStrip would exchange two of them and
        // twist the quad.
        float q[16] = {a.x, a.y, a.u, a.v, b.x, a.y, b.u, a.v, b.x, b.y, b.u, b.v, a.x, b.y, a.u, b.v};
        for (int k = 0; k < 4; ++k) {
            if (layout == 1)
                adapt(q[k * 4], q[k * 4 + 1], q[k * 4 + 2], q[k * 4 + 3], 1);
            divideByTexture(q[k * 4 + 2], q[k * 4 + 3]);
        }
        // The first vertex of the pair colours the whole quad; the colour of the second is not
        // used.
        handOver(q, a.rgba);
    }
}

void p_draw_array_ex_place(int layout, float& x, float& y)
{
    // adapt needs texture coordinates to work on, so two throwaway values are passed. In layout 1
    // the point 100, 50 becomes 540, 255 and then about 360, 170. Any change to the position steps
    // of p_psp_draw_array_ex has to be repeated here.
    float u = 0.0f, v = 0.0f;
    if (layout == 1)
        adapt(x, y, u, v, 1);
    x *= HAND_OVER_SCALE, y *= HAND_OVER_SCALE;
}

void p_psp_draw_array_n(int kind, uint32_t format, int count, int repeat, int, const void* vertices)
{
    // The repeats are read as one continuous run of vertices, so the array must hold count x
    // repeat of them. Layout 1 with adapting switched on is fixed for this form.
    p_psp_draw_array(kind, format, count * repeat, 0, vertices, 1, 1);
}

void p_draw_sprite(float x, float y, float z, float u, float v, int flip, int turns, int layout)
{
    (void)z;
    if (!g_texture)
        return; // the program always sets a texture first
    // Layout 4 scales by 1.5, and so does layout -1 unless the sprite is already 1920x1080. A
    // 1280x720 sprite at 0, 0 thus covers 1920x1080, and one that is already full size keeps its
    // scale.
    float s = layout == 4 || (layout == -1 && !(g_spriteW == 1920 && g_spriteH == 1080)) ? 1.5f : 1.0f;
    float w = g_spriteW, h = g_spriteH, tw = g_partW, th = g_partH;
    // Corners in the order top-left, bottom-left, bottom-right, top-right.
    float pos[4][2] = {
        {x * s, y * s}, {x * s, (y + h) * s}, {(x + w) * s, (y + h) * s}, {(x + w) * s, y * s}};
    // The sampled area is pulled in by half a texel on each side, so filtering does not pick up
    // neighbouring parts of the texture. A part 64 wide at u = 0 is read from 0.5 to 63.5.
    float uv[4][2] = {{u + 0.5f, v + 0.5f},
                      {u + 0.5f, v - 0.5f + th},
                      {u - 0.5f + tw, v - 0.5f + th},
                      {u - 0.5f + tw, v + 0.5f}};
    // Only texture coordinates move, so the sprite keeps its place on screen. Bit 1 exchanges left
    // and right, bit 2 top and bottom, and both together give a half turn.
    if (flip & 1) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }
    if (flip & 2) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[3], uv[2]);
    }
    // Each step passes the coordinates on to the next corner, so the picture's top left appears at
    // the bottom left: a quarter turn counter-clockwise. The turns follow the flips, four of them
    // change nothing, and zero or fewer skip the loop.
    for (int t = 0; t < turns; ++t) {
        float last[2] = {uv[3][0], uv[3][1]};
        for (int k = 3; k > 0; --k)
            uv[k][0] = uv[k - 1][0], uv[k][1] = uv[k - 1][1];
        uv[0][0] = last[0], uv[0][1] = last[1];
    }
    // In layout 0 the texture's size selects the factors for position and texels. A 2048x1024
    // texture uses 4 for both, so x = 10 becomes 40 and u = 100 becomes 400; a size not listed
    // uses 4 and 2.
    int texW = g_texture.load()->GetTextureWidth(), texH = g_texture.load()->GetTextureHeight();
    if (layout == 0) {
        float ps = 4, ts = 2;
        bool whole = false;
        if (texW == 1280 && texH == 684)
            ps = 2, whole = true;
        else if (texW == 1920 && texH == 1024)
            ps = 2, ts = 2;
        else if (texW == 2048 && texH == 1024)
            ps = 4, ts = 4;
        for (int k = 0; k < 4; ++k) {
            pos[k][0] *= ps, pos[k][1] *= ps;
            // For the 1280x684 texture the coordinates are replaced by the full texture area, in
            // texels because the division follows below. This discards the part position, the
            // half-texel inset and any flip or turn.
            if (whole) {
                uv[k][0] = (k == 2 || k == 3) ? static_cast<float>(texW) : 0.0f;
                uv[k][1] = (k == 1 || k == 2) ? static_cast<float>(texH) : 0.0f;
            } else {
                uv[k][0] *= ts, uv[k][1] *= ts;
            }
        }
    } else if (layout >= 1 && layout <= 3) {
        for (int k = 0; k < 4; ++k)
            adapt(pos[k][0], pos[k][1], uv[k][0], uv[k][1], layout);
    }
    for (auto& c : uv)
        divideByTexture(c[0], c[1]);
    // Exchange the first two corners and the last two, then hand over.
    const int order[4] = {1, 0, 3, 2};
    // The corners go out as bottom left, top left, top right, bottom right. Position and texture
    // coordinates must be taken with the same index, or the picture would shift against its quad.
    float q[16];
    for (int k = 0; k < 4; ++k) {
        q[k * 4] = pos[order[k]][0], q[k * 4 + 1] = pos[order[k]][1];
        q[k * 4 + 2] = uv[order[k]][0], q[k * 4 + 3] = uv[order[k]][1];
    }
    if (!g_pDrawDevice)
        return;
    for (int i = 0; i < 4; ++i)
        q[i * 4] *= 0.6666667f, q[i * 4 + 1] *= 0.6666667f;
    PackedColor color;
    std::memcpy(&color, g_color, 4);
    g_pDrawDevice->DrawTexturedStrip(g_texture, q, color, 0, g_textureMode == 1);
}

void p_draw_set_texture(CDrawSurface* texture, int mode)
{
    // The mode is left unchanged as well, so texture and mode stay a matching pair.
    if (!texture)
        return; // a null texture leaves the previous one current
    // A current texture that is destroyed is current no more.
    SetDrawSurfaceGoneHook([](const CDrawSurface* gone) {
        CDrawSurface* expected = const_cast<CDrawSurface*>(gone);
        g_texture.compare_exchange_strong(expected, nullptr);
    });
    g_texture = texture;
    g_textureMode = mode;
}

CDrawSurface* p_draw_get_texture()
{
    return g_texture;
}

void p_draw_set_color(uint32_t color)
{
    // The lowest byte is red: 0x80FF4020 gives red 0x20, green 0x40, blue 0xFF and alpha 0x80.
    // Only p_draw_sprite uses this colour; the array draws take theirs from the vertices or use
    // white.
    g_color[0] = static_cast<uint8_t>(color), g_color[1] = static_cast<uint8_t>(color >> 8);
    g_color[2] = static_cast<uint8_t>(color >> 16), g_color[3] = static_cast<uint8_t>(color >> 24);
}

void p_draw_set_sprite_size(int partW, int partH, int spriteW, int spriteH)
{
    // Different part and sprite sizes stretch the picture: a 64x64 part with a 128x128 sprite is
    // drawn at twice its size, before any layout scaling.
    g_partW = static_cast<float>(partW), g_partH = static_cast<float>(partH);
    g_spriteW = static_cast<float>(spriteW), g_spriteH = static_cast<float>(spriteH);
}

void* p_draw_get_work_buffer(size_t bytes)
{
    if (!check(bytes <= WORK_BYTES, "0"))
        return nullptr;
    // The same block is returned each time and is not cleared, so a later user overwrites an
    // earlier one. It is separate from the conversion buffers, so vertices built here can be
    // passed to the draw calls.
    return work().general;
}

void p_draw_set_option(int, int) {}
void p_debug_print(int, int, uint32_t, const char*, float) {}

void p_build_quad(PspVertexUVCXYZ* out, float x, float y, float z, float w, float h, uint8_t r, uint8_t g,
                  uint8_t b, uint8_t a, float u, float v, float uw, float vh)
{
    // Unit axes give an upright rectangle: x = 10, y = 20, w = 30, h = 40 yields 10,20 then 40,20
    // then 10,60 then 40,60.
    const float m[4] = {1, 0, 0, 1};
    p_build_quad_axes(out, x, y, z, w, h, r, g, b, a, u, v, uw, vh, m);
}

void p_build_quad_axes(PspVertexUVCXYZ* out, float x, float y, float z, float w, float h, uint8_t r,
                       uint8_t g, uint8_t b, uint8_t a, float u, float v, float uw, float vh, const float* m)
{
    // m[0], m[1] is the direction of the width and m[2], m[3] that of the height, so the quad can
    // be rotated or slanted about x, y. With m = 0, 1, -1, 0 the width runs down the screen and
    // the height to the left.
    float x1 = x + w * m[0], y1 = y + w * m[1];
    float x2 = x + h * m[2], y2 = y + h * m[3];
    // The fourth corner completes the parallelogram. The corners are in strip order, as kind 4 of
    // p_psp_draw_array takes them, and out must have room for four vertices.
    const float xs[4] = {x, x1, x2, x1 + x2 - x}, ys[4] = {y, y1, y2, y1 + y2 - y};
    const float us[4] = {u, u + uw, u, u + uw}, vs[4] = {v, v, v + vh, v + vh};
    for (int i = 0; i < 4; ++i)
        out[i] = {us[i], vs[i], {r, g, b, a}, xs[i], ys[i], z};
}

}  // namespace ov::platform
