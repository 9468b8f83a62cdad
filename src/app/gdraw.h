// GDraw: the 2D draw context. Callers fill draw packets from a fixed pool and
// queue them into 65 depth buckets, or draw image rectangles at once; every
// sprite becomes two vertices collected into one batch per texture, and a batch
// goes to the platform's draw-array call when the texture or the primitive kind
// changes, when it is full, or at the end of the frame.
//
// Vertex positions: the image-rectangle path takes 1024x768 screen units and
// scales them by 480/1024 and 272/768 onto the 480x272 2D screen; the packet
// path takes 2D-screen units directly. Source rectangles come from the cell
// grids in half-texel units (see image_grid.h). Both paths therefore hand their
// batches over with draw-array layout 1, which places the 2D screen at x*3+240,
// y*3+105 and doubles u and v, so a cell lands on its own texels.
#pragma once

#include "platform/draw/draw_array.h"

#include <cstddef>
#include <cstdint>

namespace ov::gfx { class CDrawSurface; }

namespace ov::app {

class AImage;
class GImage;

constexpr int DRAW_PACKET_POOL = 6912;
constexpr int DRAW_BUCKETS = 65;
constexpr size_t DRAW_VERTEX_BUFFER_BYTES = 0xD8000;
constexpr uint32_t DRAW_FORMAT_TEXTURED = 0x80019F;
constexpr uint32_t DRAW_FORMAT_PLAIN = 0x80011C;
constexpr int DRAW_BATCH_LAYOUT = 1;

// Packet flags.
constexpr uint16_t PACKET_QUEUED = 0x0001;
constexpr uint16_t PACKET_MIRROR = 0x0010;
constexpr uint16_t PACKET_OWN_BATCH = 0x0100;
constexpr uint16_t PACKET_TEXT_IMAGE = 0x1000;

struct DrawPacket
{
    uint16_t flags = 0;
    int16_t x = 0, y = 0;
    int16_t depth = 0;
    int16_t width = 0, height = 0;
    int16_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    uint32_t colour = 0xFFFFFFFF; // 0xAABBGGRR
    GImage* image = nullptr;
    DrawPacket* next = nullptr;
};

struct SpriteDesc
{
    int32_t order = 0;
    int32_t cell = 0;
    int32_t x = 0, y = 0;
    uint8_t alpha = 255, red = 255, green = 255, blue = 255;
    int32_t widthPercent = 100, heightPercent = 100;
    uint16_t flags = 0;
    uint8_t absoluteSize = 0;
    int16_t layer = 0;
    GImage* image = nullptr;
};

using SpriteVertex = ov::platform::PspVertexUVCXYZ;

// The render-state calls BeginScene makes, in the order it makes them.
enum class GDrawState
{
    Enable,        // (capability, on)
    Scissor,       // (width, height) at (0, 0)
    BlendEquation, // (equation)
    BlendFunc,     // (source, destination)
    DrawOption,    // (a, b)
    TexParameter,  // (name, value)
    Colour,        // (colour)
    DepthMask,     // (flag)
    DepthFunc,     // (function)
};

// Where GDraw's output goes: the platform's draw-array emulation in the game,
// a recorder in tests.
class GDrawBackend
{
public:
    virtual ~GDrawBackend() = default;
    virtual void* GetWorkBuffer(size_t bytes) { return ov::platform::p_draw_get_work_buffer(bytes); }
    virtual void SetTexturing(bool on);
    virtual void BindTexture(ov::gfx::CDrawSurface* texture) { ov::platform::p_draw_set_texture(texture, 1); }
    virtual void DrawArray(int kind, uint32_t format, int count, const void* vertices, int layout)
    {
        ov::platform::p_psp_draw_array_ex(kind, format, count, 0, vertices, layout);
    }
    virtual void State(GDrawState op, int a, int b);
    virtual void DebugPrint(int x, int y, uint32_t colour, const char* text, float scale)
    {
        ov::platform::p_debug_print(x, y, colour, text, scale);
    }
};

class ADrawBase
{
public:
    explicit ADrawBase(int window) : window_(window) {}
    virtual ~ADrawBase() = default;
    virtual bool Setup(int width, int height, int bits, int windowed, int softEmulation) = 0;
    virtual bool GetReadyFlag() const { return ready_ != 0; }
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual void Hook5(int) = 0;
    virtual int GetParamA() const { return paramA_; }
    virtual int GetParamB() const { return paramB_; }
    virtual void SetPairValue(int x, int y)
    {
        originX_ = x;
        originY_ = y;
    }
    virtual void GetPairValue(int* x, int* y) const
    {
        *x = originX_;
        *y = originY_;
    }
    int GetWindow() const { return window_; }

protected:
    int window_ = 0;
    int paramA_ = 0, paramB_ = 0;
    uint8_t ready_ = 1;
    int originX_ = 0, originY_ = 0;
};

class GDraw : public ADrawBase
{
public:
    // backend: not owned; null uses the platform's draw-array emulation.
    explicit GDraw(int window, GDrawBackend* backend = nullptr);
    ~GDraw() override = default;

    bool Setup(int, int, int, int, int) override { return true; }
    bool BeginScene() override;
    bool EndScene() override;
    void Hook5(int) override {}

    virtual void DrawPackets(DrawPacket** chain);
    virtual void Hook11(int, int, int, int) {}
    virtual void DrawSprites(const SpriteDesc* sprites, int count);
    virtual void DrawSprite(const SpriteDesc& sprite);
    virtual void QueuePackets(DrawPacket* packets, int count);
    virtual DrawPacket** QueuePacket(DrawPacket* packet);
    virtual void SetScale(int, float scale, int = 0, int = 0) { scale_ = scale; }
    virtual void DrawImage(DrawPacket* packet);
    virtual void DrawImageRect(int x, int y, int depth, int width, int height, int srcX, int srcY,
                               int srcWidth, int srcHeight, bool mirror, GImage* image, uint32_t colour);
    virtual void DrawImageRectUnscaled(int x, int y, int depth, int width, int height, int srcX, int srcY,
                                       int srcWidth, int srcHeight, bool mirror, GImage* image,
                                       uint32_t colour);
    virtual void DrawRect(int x, int y, int depth, int width, int height, uint32_t colour);
    virtual void DrawCellStretched(int cell, int x, int y, int depth, int width, int height, bool mirror,
                                   GImage* image, uint32_t colour);
    virtual void DrawCell(int cell, int x, int y, int depth, bool mirror, GImage* image, uint32_t colour);
    virtual void Flush();
    virtual void DrawImageEX(int a, int b, int c);
    virtual void Hook25(int, int) {}
    virtual void DrawDebugText(int x, int y, const char* text);
    virtual void EndBatch() { Flush(); }
    virtual void SetLinearFilter();
    virtual void SetNearestFilter();
    // Copies src into dst (max + 1 bytes), ending with the Shift-JIS ellipsis when
    // it does not fit; returns the source bytes copied.
    static int TruncateText(char* dst, const char* src, int max);

    // The packet allocator: null (and a log line) once the frame's pool is used up.
    DrawPacket* DrawNumber();
    float GetScale() const { return scale_; }
    int PacketsUsed() const { return packetsUsed_; }
    DrawPacket* Bucket(int i) const { return buckets_[i]; }
    static int BucketOf(int depth);

private:
    // Factors of the current path: scale, times 480/1024 and 272/768 while the
    // small-screen factors are on.
    float FactorX() const;
    float FactorY() const;
    // Flushes unless the pending batch is textured with `texture`, below the
    // vertex limit and of the textured format.
    void AddSprite(const DrawPacket& p, bool logFull);
    size_t BytesLeft() const;

    GDrawBackend* backend_;
    float scale_ = 1.0f;
    DrawPacket pool_[DRAW_PACKET_POOL];
    DrawPacket* buckets_[DRAW_BUCKETS] = {};
    int packetsUsed_ = 0;
    int debugLines_ = 0;
    uint8_t* bufStart_ = nullptr; // whole work buffer
    uint8_t* batchStart_ = nullptr;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    uint32_t batchFormat_ = 0;
    int batchCount_ = 0;
    ov::gfx::CDrawSurface* batchTexture_ = nullptr;
    uint8_t smallScreen_ = 0;
};

void InitDrawPacket(DrawPacket* packet, int x, int y, int depth, GImage* image, int cell);

// The process-wide draw context (published by the application object).
GDraw* GetGDraw();
void SetGDraw(GDraw* draw);

}  // namespace ov::app
