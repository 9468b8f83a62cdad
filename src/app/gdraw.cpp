// The 2D draw context (see gdraw.h).
#include "app/gdraw.h"

#include "app/app_log.h"
#include "app/gimage.h"
#include "platform/p_stubs.h"

#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::gfx;

namespace ov::app {

namespace {

// Not owned: nothing here deletes the object, so it has to stay alive for as long as GetGDraw may
// hand it out. The pointer is null until SetGDraw is first called.
GDraw* g_draw = nullptr;
// Shared by each GDraw built with a null backend, so it must not hold state that belongs to a
// single context.
GDrawBackend g_platformBackend;

constexpr float SMALL_SCREEN_X = 0.46875f;    // 480 / 1024
constexpr float SMALL_SCREEN_Y = 0.35416666f; // 272 / 768
// Tested before a sprite adds its two vertices: a batch of 65532 still passes and grows to 65534,
// and the next sprite starts a new one.
constexpr int BATCH_VERTEX_LIMIT = 0xFFFD;
constexpr size_t SPRITE_BYTES = 2 * sizeof(SpriteVertex);

// Render-state numbers as the console graphics calls take them.
constexpr int CAP_ALPHA_TEST = 0x0BC0, CAP_DEPTH_TEST = 0x0B71, CAP_SCISSOR_TEST = 0x0C11,
              CAP_STENCIL_TEST = 0x0B90, CAP_BLEND = 0x0BE2, CAP_CULL_FACE = 0x0B44, CAP_DITHER = 0x0BD0,
              CAP_FOG = 0x0B60, CAP_TEXTURE_2D = 0x0DE1, CAP_LIGHTING = 0x0B50, CAP_LIGHT0 = 0x4000;
constexpr int BLEND_ADD = 0x8006, SRC_ALPHA = 0x0302, ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr int TEX_WRAP_S = 0x2802, TEX_WRAP_T = 0x2803, TEX_MIN_FILTER = 0x2801, TEX_MAG_FILTER = 0x2800;
constexpr int WRAP_CLAMP = 10496, FILTER_LINEAR = 9729, FILTER_NEAREST = 9728, DEPTH_LEQUAL = 518;

CDrawSurface* TextureOf(const GImage* image)
{
    return image ? image->GetTexture() : nullptr;
}

} // namespace

void GDrawBackend::SetTexturing(bool on)
{
    if (on)
        p_gl_enable(CAP_TEXTURE_2D);
    else
        p_gl_disable(CAP_TEXTURE_2D);
}

void GDrawBackend::State(GDrawState op, int a, int b)
{
    switch (op) {
    case GDrawState::Enable:
        if (b)
            p_gl_enable(static_cast<UINT>(a));
        else
            p_gl_disable(static_cast<UINT>(a));
        break;
    case GDrawState::Scissor:
        p_gl_scissor(0, 0, a, b);
        break;
    case GDrawState::BlendFunc:
        p_gl_blend_func(static_cast<UINT>(a), static_cast<UINT>(b));
        break;
    case GDrawState::DrawOption:
        p_draw_set_option(a, b);
        break;
    case GDrawState::TexParameter:
        p_gl_tex_parameterf(CAP_TEXTURE_2D, static_cast<UINT>(a), static_cast<float>(b));
        break;
    case GDrawState::Colour:
        p_draw_set_color(static_cast<uint32_t>(a));
        break;
    case GDrawState::DepthMask:
        p_gl_depth_mask(a);
        break;
    case GDrawState::DepthFunc:
        p_gl_depth_func(static_cast<UINT>(a));
        break;
    case GDrawState::BlendEquation:
        break; // no call of its own on this platform
    }
}

GDraw* GetGDraw()
{
    return g_draw;
}

void SetGDraw(GDraw* draw)
{
    g_draw = draw;
}

GDraw::GDraw(int window, GDrawBackend* backend)
    : ADrawBase(window), backend_(backend ? backend : &g_platformBackend)
{
}

// Each bucket spans 32 depths: 0 to 31 fall in bucket 0, 101 in bucket 101 / 32 = 3, and 2079 in
// bucket 64. Depths below 0 or from 2080 up go to the first or last bucket, which keeps the index
// inside buckets_; QueuePacket still sorts them there by their real depth.
int GDraw::BucketOf(int depth)
{
    if (depth < 0)
        return 0;
    if (depth < 2080)
        return depth / 32;
    return DRAW_BUCKETS - 1;
}

bool GDraw::BeginScene()
{
    // The write cursor goes back to the start only here, so all batches of a frame share 884736
    // bytes, enough for 18432 sprites of 48 bytes. If no buffer is returned, all four pointers are
    // null, BytesLeft gives 0 and AddSprite drops the sprites.
    bufStart_ = static_cast<uint8_t*>(backend_->GetWorkBuffer(DRAW_VERTEX_BUFFER_BYTES));
    batchStart_ = cursor_ = bufStart_;
    end_ = bufStart_ ? bufStart_ + DRAW_VERTEX_BUFFER_BYTES : nullptr;
    // Zero matches neither batch format, so the first sprite goes through Flush, which draws
    // nothing while batchCount_ is 0.
    batchFormat_ = 0;
    batchCount_ = 0;
    batchTexture_ = nullptr;
    smallScreen_ = 1;

    auto enable = [this](int cap, bool on) { backend_->State(GDrawState::Enable, cap, on); };
    enable(CAP_ALPHA_TEST, false);
    // With the depth test off, a later draw covers an earlier one. The order in which packets
    // leave the buckets therefore decides what ends up on top.
    enable(CAP_DEPTH_TEST, false);
    enable(CAP_SCISSOR_TEST, true);
    enable(CAP_STENCIL_TEST, false);
    enable(CAP_BLEND, true);
    // Texturing is only off until the first batch: Flush sets it again for each batch it draws.
    for (int cap : {CAP_CULL_FACE, CAP_DITHER, CAP_FOG, CAP_TEXTURE_2D, CAP_LIGHTING, CAP_LIGHT0,
                    CAP_LIGHT0 + 1, CAP_LIGHT0 + 2, CAP_LIGHT0 + 3})
        enable(cap, false);
    backend_->State(GDrawState::Scissor, 1920, 1080);
    backend_->State(GDrawState::BlendEquation, BLEND_ADD, 0);
    backend_->State(GDrawState::BlendFunc, SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
    backend_->State(GDrawState::DrawOption, 1, 2);
    backend_->State(GDrawState::TexParameter, TEX_WRAP_S, WRAP_CLAMP);
    backend_->State(GDrawState::TexParameter, TEX_WRAP_T, WRAP_CLAMP);
    backend_->State(GDrawState::TexParameter, TEX_MIN_FILTER, FILTER_LINEAR);
    backend_->State(GDrawState::TexParameter, TEX_MAG_FILTER, FILTER_LINEAR);
    backend_->State(GDrawState::Colour, static_cast<int>(0xFFFFFFFFu), 0);
    backend_->State(GDrawState::DepthMask, 0, 0);
    backend_->State(GDrawState::DepthFunc, DEPTH_LEQUAL, 0);

    debugLines_ = 0;
    // The pool and the buckets have to be reset together. A chain kept from the last frame would
    // run through packets that DrawNumber is about to hand out again.
    packetsUsed_ = 0;
    for (DrawPacket*& b : buckets_)
        b = nullptr;
    return true;
}

bool GDraw::EndScene()
{
    // Only the pending batch goes out. Packets still in the buckets are not drawn here and the
    // next BeginScene forgets them, so DrawPackets must run before this.
    Flush();
    return true;
}

DrawPacket* GDraw::DrawNumber()
{
    // The counter also rises on a refused request, so PacketsUsed can exceed the pool size and
    // then shows how many packets the frame asked for.
    const int i = packetsUsed_++;
    if (i >= DRAW_PACKET_POOL) {
        AppLog("packet size over erorr in GDraw::DrawNumber()");
        return nullptr;
    }
    // Only the link is cleared. The other fields keep their values from an earlier use, so the
    // caller must fill them before queueing the packet.
    pool_[i].next = nullptr;
    return &pool_[i];
}

void InitDrawPacket(DrawPacket* p, int x, int y, int depth, GImage* image, int cell)
{
    p->flags = 0;
    p->x = static_cast<int16_t>(x);
    p->y = static_cast<int16_t>(y);
    p->depth = static_cast<int16_t>(depth);
    p->colour = 0xFFFFFFFF;
    p->image = image;
    // Without an image, the size and source fields are left as they were. A caller that passes
    // null for a reused packet has to set them itself.
    if (image) {
        int sx, sy, w, h;
        image->GetCellRect(cell, &sx, &sy, &w, &h);
        p->srcX = static_cast<int16_t>(sx), p->srcY = static_cast<int16_t>(sy);
        p->srcWidth = p->width = static_cast<int16_t>(w);
        p->srcHeight = p->height = static_cast<int16_t>(h);
    }
}

DrawPacket** GDraw::QueuePacket(DrawPacket* p)
{
    // Insertion into a sorted chain: ascending depth, then ascending image address, so that
    // packets of one depth sharing an image stand together. Depths 40 and 35 both land in bucket
    // 1, and 35 is drawn first. With equal depth and image the newer packet goes in front and is
    // drawn earlier. The walk is linear in the length of the chain.
    DrawPacket** link = &buckets_[BucketOf(p->depth)];
    while (*link) {
        const DrawPacket* q = *link;
        if (q->depth > p->depth || (q->depth == p->depth && q->image >= p->image))
            break;
        link = &(*link)->next;
    }
    // A packet has a single next link, so it may be in one chain only, and it must stay in place
    // until DrawPackets has unlinked it.
    p->next = *link;
    *link = p;
    return link;
}

void GDraw::QueuePackets(DrawPacket* packets, int count)
{
    for (int i = 0; i < count; ++i)
        QueuePacket(&packets[i]);
}

void GDraw::DrawSprite(const SpriteDesc& d)
{
    if (!d.image)
        return;
    DrawPacket* p = DrawNumber();
    if (!p)
        return;
    int sx, sy, w, h;
    d.image->GetCellRect(d.cell, &sx, &sy, &w, &h);
    // Whole-number arithmetic that rounds toward zero: a cell 25 wide at 50 percent becomes 12.
    int width = w * d.widthPercent / 100, height = h * d.heightPercent / 100;
    // AddSprite multiplies sizes by scale_, so dividing here cancels it: at scale 2 a width of 64
    // is stored as 32 and drawn 64 wide. The position is not divided and still moves with the
    // scale. The zero test avoids a division by zero.
    if (!d.absoluteSize && scale_ != 0.0f) {
        width = static_cast<int>(static_cast<float>(width) / scale_);
        height = static_cast<int>(static_cast<float>(height) / scale_);
    }
    p->flags = d.flags;
    p->x = static_cast<int16_t>(d.x);
    p->y = static_cast<int16_t>(d.y);
    // Layer 3 with order 5 gives depth 101, in bucket 3. An order of 32 or more reaches into the
    // next layer, and the sum must fit in 16 signed bits.
    p->depth = static_cast<int16_t>(d.layer * 32 + d.order);
    p->width = static_cast<int16_t>(width);
    p->height = static_cast<int16_t>(height);
    p->srcX = static_cast<int16_t>(sx), p->srcY = static_cast<int16_t>(sy);
    p->srcWidth = static_cast<int16_t>(w), p->srcHeight = static_cast<int16_t>(h);
    // Widening to 32 bits first keeps the alpha shift out of the sign bit of an int. Opaque red
    // comes out as 0xFF0000FF.
    p->colour = uint32_t{d.alpha} << 24 | uint32_t{d.blue} << 16 | uint32_t{d.green} << 8 | d.red;
    // The packet keeps only the pointer, so the image and its texture must last until DrawPackets
    // has drawn it.
    p->image = d.image;
    QueuePacket(p);
}

void GDraw::DrawSprites(const SpriteDesc* sprites, int count)
{
    for (int i = 0; i < count; ++i)
        DrawSprite(sprites[i]);
}

void GDraw::DrawPackets(DrawPacket** chain)
{
    // Packet positions are already in 2D-screen units, so the small-screen factors are off while
    // the chains are drawn; scale_ still applies.
    smallScreen_ = 0;
    auto drawChain = [this](DrawPacket** head) {
        while (DrawPacket* p = *head) {
            DrawImage(p);
            p->flags &= static_cast<uint16_t>(~PACKET_QUEUED);
            *head = p->next;
            p->next = nullptr;
        }
    };
    if (chain) {
        drawChain(chain);
    } else {
        // Buckets run from 0 to 64, so higher depths are drawn later and lie on top.
        for (DrawPacket*& b : buckets_)
            drawChain(&b);
    }
    Flush();
    smallScreen_ = 1;
}

float GDraw::FactorX() const
{
    // At scale 1, x = 1024 becomes 480 with the small-screen factor and stays 1024 without it.
    return smallScreen_ ? scale_ * SMALL_SCREEN_X : scale_;
}

float GDraw::FactorY() const
{
    return smallScreen_ ? scale_ * SMALL_SCREEN_Y : scale_;
}

size_t GDraw::BytesLeft() const
{
    return cursor_ && end_ ? static_cast<size_t>(end_ - cursor_) : 0;
}

void GDraw::AddSprite(const DrawPacket& p, bool logFull)
{
    // A sprite that does not fit is dropped before the batch is touched, so what was already
    // collected can still be drawn.
    if (BytesLeft() < 48) {
        if (logFull)
            AppLog("DrawPacketSizeOver in GDraw::DrawImage()");
        return;
    }
    const float fx = FactorX(), fy = FactorY();
    const bool mirror = (p.flags & PACKET_MIRROR) != 0;
    // The half-unit inset keeps filtering from picking up the neighbouring cell: a source at 64
    // with width 32 is sampled from 64.5 to 95.5.
    const float left = p.srcX + 0.5f, right = p.srcX + p.srcWidth - 0.5f;
    SpriteVertex v[2];
    std::memcpy(v[0].rgba, &p.colour, 4);
    std::memcpy(v[1].rgba, &p.colour, 4);
    // Swapping only the u values turns the picture left to right, while the screen corners stay
    // where they are.
    v[0].u = mirror ? right : left;
    v[0].v = p.srcY + 0.5f;
    // The origin is added before scaling, so it is in the caller's units: x = 100 with an origin
    // of 20 and a factor of 0.46875 gives 56.25.
    v[0].x = static_cast<float>(p.x + originX_) * fx;
    v[0].y = static_cast<float>(p.y + originY_) * fy;
    v[0].z = p.depth;
    v[1].u = mirror ? left : right;
    v[1].v = p.srcY + p.srcHeight - 0.5f;
    v[1].x = v[0].x + static_cast<float>(p.width) * fx;
    v[1].y = v[0].y + static_cast<float>(p.height) * fy;
    v[1].z = p.depth;
    std::memcpy(cursor_, v, sizeof v);
    cursor_ += SPRITE_BYTES;
    batchCount_ += 2;
    // The image is used without a null test; both callers have already found a texture through it.
    batchTexture_ = p.image->GetTexture();
    batchFormat_ = DRAW_FORMAT_TEXTURED;
}

void GDraw::DrawImageRect(int x, int y, int depth, int width, int height, int srcX, int srcY, int srcWidth,
                          int srcHeight, bool mirror, GImage* image, uint32_t colour)
{
    CDrawSurface* texture = TextureOf(image);
    if (texture) {
        // Neighbouring calls with the same texture share a batch: three in a row end in one draw
        // of six vertices. The test comes before AddSprite, because the sprite then sets the
        // batch's texture and format.
        if (batchTexture_ != texture || batchCount_ > BATCH_VERTEX_LIMIT ||
            batchFormat_ != DRAW_FORMAT_TEXTURED)
            Flush();
        DrawPacket p;
        p.flags = mirror ? PACKET_MIRROR : 0;
        p.x = static_cast<int16_t>(x), p.y = static_cast<int16_t>(y), p.depth = static_cast<int16_t>(depth);
        p.width = static_cast<int16_t>(width), p.height = static_cast<int16_t>(height);
        p.srcX = static_cast<int16_t>(srcX), p.srcY = static_cast<int16_t>(srcY);
        p.srcWidth = static_cast<int16_t>(srcWidth), p.srcHeight = static_cast<int16_t>(srcHeight);
        p.colour = colour;
        p.image = image;
        AddSprite(p, false);
        return;
    }
    if (batchTexture_ || batchCount_ > BATCH_VERTEX_LIMIT || batchFormat_ != DRAW_FORMAT_PLAIN)
        Flush();
}

void GDraw::DrawImageRectUnscaled(int x, int y, int depth, int width, int height, int srcX, int srcY,
                                  int srcWidth, int srcHeight, bool mirror, GImage* image, uint32_t colour)
{
    // The factors are applied when the vertices are written, not at the flush, so scaled and
    // unscaled rectangles can share a batch. Afterwards the factors are on, whatever they were
    // before.
    smallScreen_ = 0;
    DrawImageRect(x, y, depth, width, height, srcX, srcY, srcWidth, srcHeight, mirror, image, colour);
    smallScreen_ = 1;
}

void GDraw::DrawRect(int x, int y, int depth, int width, int height, uint32_t colour)
{
    DrawImageRect(x, y, depth, width, height, 0, 0, 0, 0, false, nullptr, colour);
}

void GDraw::DrawImage(DrawPacket* p)
{
    CDrawSurface* texture = TextureOf(p->image);
    if (p->flags & PACKET_TEXT_IMAGE) {
        // Text-image packets go to the console text-image draw, which has no
        // output on this platform; alpha testing is switched off after it.
        Flush();
        p_image_draw_nop(texture);
        backend_->State(GDrawState::Enable, CAP_ALPHA_TEST, 0);
        return;
    }
    // Sends out what was collected earlier, so that this packet is not drawn together with it.
    if (p->flags & PACKET_OWN_BATCH)
        Flush();
    if (texture) {
        if (batchTexture_ || batchCount_ > BATCH_VERTEX_LIMIT || batchFormat_ != DRAW_FORMAT_TEXTURED)
            Flush();
        AddSprite(*p, true);
    } else if (batchTexture_ || batchCount_ > BATCH_VERTEX_LIMIT || batchFormat_ != DRAW_FORMAT_PLAIN) {
        Flush();
    }
    // The second flush draws the packet alone; then the blend settings from BeginScene are put
    // back for the sprites that follow.
    if (p->flags & PACKET_OWN_BATCH) {
        Flush();
        backend_->State(GDrawState::BlendEquation, BLEND_ADD, 0);
        backend_->State(GDrawState::BlendFunc, SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
    }
}

void GDraw::DrawCell(int cell, int x, int y, int depth, bool mirror, GImage* image, uint32_t colour)
{
    if (!image)
        return;
    int sx, sy, w, h;
    image->GetCellRect(cell, &sx, &sy, &w, &h);
    // An empty cell is skipped only when both sides are zero.
    if (w == 0 && h == 0)
        return;
    DrawImageRect(x, y, depth, w, h, sx, sy, w, h, mirror, image, colour);
}

void GDraw::DrawCellStretched(int cell, int x, int y, int depth, int width, int height, bool mirror,
                              GImage* image, uint32_t colour)
{
    if (!image)
        return;
    int sx, sy, w, h;
    image->GetCellRect(cell, &sx, &sy, &w, &h);
    if ((w == 0 && h == 0) || (width == 0 && height == 0))
        return;
    DrawImageRect(x, y, depth, width, height, sx, sy, w, h, mirror, image, colour);
}

void GDraw::Flush()
{
    // A sprite needs two vertices, so an empty batch makes no draw call and flushing twice does no
    // harm.
    if (batchCount_ > 1) {
        if (batchTexture_) {
            backend_->SetTexturing(true);
            backend_->BindTexture(batchTexture_);
        } else {
            backend_->SetTexturing(false);
        }
        backend_->DrawArray(6, batchFormat_, batchCount_, batchStart_, DRAW_BATCH_LAYOUT);
    }
    // The next batch starts behind the vertices just handed over instead of overwriting them; the
    // space comes back at the next BeginScene.
    batchStart_ = cursor_;
    batchCount_ = 0;
    batchTexture_ = nullptr;
}

void GDraw::DrawImageEX(int a, int b, int c)
{
    char text[96];
    std::snprintf(text, sizeof text, "DrawImageEX{%4d,%4d,%4d}-{%4d,%4d}", a, b, c, 0, 0);
    // Lines are stacked 8 units apart from y = 80, so the third call of a frame prints at 96.
    // BeginScene restarts the count.
    backend_->DebugPrint(10, debugLines_ * 8 + 80, 0xFFFFFFFF, text, 1.0f);
    ++debugLines_;
}

void GDraw::DrawDebugText(int x, int y, const char* text)
{
    backend_->DebugPrint(x, y, 0xFFFFFFFF, text, 1.0f);
}

void GDraw::SetLinearFilter()
{
    // The filter is set at once, but collected sprites are drawn only at the next flush. Call
    // EndBatch first if they are to keep the earlier filter.
    backend_->State(GDrawState::TexParameter, TEX_MIN_FILTER, FILTER_LINEAR);
    backend_->State(GDrawState::TexParameter, TEX_MAG_FILTER, FILTER_LINEAR);
}

void GDraw::SetNearestFilter()
{
    // Stays until SetLinearFilter or the next BeginScene sets linear filtering again.
    backend_->State(GDrawState::TexParameter, TEX_MIN_FILTER, FILTER_NEAREST);
    backend_->State(GDrawState::TexParameter, TEX_MAG_FILTER, FILTER_NEAREST);
}

int GDraw::TruncateText(char* dst, const char* src, int max)
{
    // A negative max leaves dst untouched; 0 to 2 gives an empty string.
    if (max < 0)
        return 0;
    // Clearing all max + 1 bytes is what terminates the result, as the copy loop writes no zero
    // itself.
    std::memset(dst, 0, static_cast<size_t>(max) + 1);
    if (max <= 2)
        return 0;
    int n = 0;
    bool lastDouble = false, prevDouble = false;
    bool cut = false;
    while (src[n]) {
        // A lead byte at the very end of src has no partner and is copied as a single byte, so the
        // loop cannot step over the terminator.
        const bool lead = p_is_sjis_lead_byte(static_cast<uint8_t>(src[n])) && src[n + 1];
        if (lead) {
            // Both bytes must fit: with max 6, a pair may start at 4 but not at 5.
            if (n > max - 2) {
                cut = true;
                break;
            }
            dst[n] = src[n];
            dst[n + 1] = src[n + 1];
            n += 2;
        } else {
            if (n >= max) {
                cut = true;
                break;
            }
            dst[n] = src[n];
            n += 1;
        }
        prevDouble = lastDouble;
        lastDouble = lead;
    }
    if (!cut || n <= 2)
        return n;
    // The ellipsis replaces the last two bytes copied; a double-byte character
    // before a last single byte is replaced whole instead of being split.
    int at = n - 2;
    // With max 5, two single bytes, a pair and a single byte fill dst. The ellipsis then starts at
    // 5 - 3 = 2 and covers the pair, leaving 4 bytes of text, while the return value is still 5.
    if (!lastDouble && prevDouble)
        at = n - 3;
    dst[at] = static_cast<char>(0x81);
    dst[at + 1] = static_cast<char>(0x63);
    dst[at + 2] = 0;
    return n;
}

}  // namespace ov::app
