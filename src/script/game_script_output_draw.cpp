// Drawing of the script output: the quads of the pages, the two page render
// targets used during transitions, and the shared image cache the pictures
// come from.
#include "script/game_script_output.h"

#include "app/gimage.h"
#include "engine/gfx/draw_device.h"
#include "platform/draw/draw_array.h"
#include "platform/draw/draw_quad.h"

#include <algorithm>
#include <mutex>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::gfx;

namespace ov::script {

namespace {

// Held for each read and write of the cache pointer and the user count below, so the two change
// together.
std::mutex g_cacheLock;
GImageMgrEx* g_cache = nullptr;
int g_cacheUsers = 0;

} // namespace

// The slot count matters only to the call that creates the cache; later callers share it at the
// size the first one chose. Each call adds one user and must be matched by one
// ReleaseStoryImageCache.
GImageMgrEx* AcquireStoryImageCache(int slots)
{
    std::lock_guard<std::mutex> hold(g_cacheLock);
    if (!g_cache)
        g_cache = new GImageMgrEx(slots, 0);
    ++g_cacheUsers;
    return g_cache;
}

// The last user moves the pointer out under the lock and deletes the cache after the lock is
// dropped, so its destructor does not run with the lock held. With two users the first release
// leaves last null, and deleting null does nothing.
void ReleaseStoryImageCache()
{
    GImageMgrEx* last = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_cacheLock);
        // A release without a user returns here; the count would otherwise fall below zero.
        if (g_cacheUsers == 0)
            return;
        if (--g_cacheUsers == 0)
            std::swap(last, g_cache);
    }
    delete last;
}

// A non-null images_ marks this object's one share in the cache, so repeated calls do not raise
// the user count.
void GScriptOutput::UseImageCache()
{
    if (images_)
        return;
    const int slots = cacheCode_ == 1 || cacheCode_ == 2 ? (largeTextures_ ? 64 : 24) : 8;
    images_ = AcquireStoryImageCache(slots);
}

void GScriptOutput::DropImageCache()
{
    if (!images_)
        return;
    // The pointer is dropped first because the release may delete the cache.
    images_ = nullptr;
    ReleaseStoryImageCache();
}

// Only parts with a positive texture number are looked up again; rectangles (0) and negative
// numbers stay as they are.
void GScriptOutput::LookUpAgain()
{
    if (!lookUpPending_)
        return;
    lookUpPending_ = false;
    for (OutputPage& page : pages_)
        for (OutputLayer& l : page.layers)
            for (OutputPart& p : l.parts)
                if (p.texture > 0)
                    p.texture = LookUp(ScriptPicturePath(p.name));
}

void GScriptOutput::CreatePageTargets()
{
    // The loop variable is a reference, so the new surface lands in targets_. A slot that is still
    // null is tried again on the next moving frame.
    for (CDrawSurface*& t : targets_)
        if (!t)
            t = p_render_target_create(SCREEN_W, SCREEN_H);
}

void GScriptOutput::ReleaseTargets()
{
    for (CDrawSurface*& t : targets_) {
        p_render_target_release(t, 1);
        t = nullptr;
    }
}

// Appends the page's quads in layer order, then part order, which is also the drawing order: later
// ones cover earlier ones.
void GScriptOutput::CollectPage(int page, int pageAlpha, int ox, int oy, std::vector<OutputQuad>& quads) const
{
    for (int li = 0; li < OutputPage::LAYERS; ++li) {
        const OutputLayer& l = pages_[page].layers[li];
        for (int pi = 0; pi < OutputLayer::PARTS; ++pi) {
            const OutputPart& p = l.parts[pi];
            if (p.state == 0 || p.width <= 0 || p.height <= 0)
                continue;
            // The zoom scales the part around the layer's position.
            const int64_t zx = 100 + int64_t{l.zoomX}, zy = 100 + int64_t{l.zoomY};
            OutputQuad q{};
            q.page = page;
            q.layer = li;
            q.part = pi;
            // The products are taken in 64 bits. With zoomX 50 the factor is 150, so a part at 40
            // in a layer at 100 lands at 160, and a width of 200 becomes 300.
            q.x = static_cast<int>(ox + int64_t{l.x} + p.x * zx / 100);
            q.y = static_cast<int>(oy + int64_t{l.y} + p.y * zy / 100);
            q.width = static_cast<int>(p.width * zx / 100);
            q.height = static_cast<int>(p.height * zy / 100);
            // The source rectangle keeps the unzoomed size; the draw stretches it to the zoomed
            // one.
            q.sourceX = p.currentX;
            q.sourceY = p.currentY;
            q.sourceWidth = p.width;
            q.sourceHeight = p.height;
            // A picture that could not be loaded shows nothing (not a rectangle).
            q.texture = p.texture == 0 && p.name[0] ? -1 : p.texture;
            q.colour = p.colour;
            // Both alphas are clamped before they are multiplied: 128 on a page at 128 gives 64.
            q.alpha = std::clamp(p.alpha, 0, 255) * std::clamp(pageAlpha, 0, 255) / 255;
            quads.push_back(q);
        }
    }
}

std::vector<OutputQuad> GScriptOutput::CollectQuads() const
{
    std::vector<OutputQuad> quads;
    const bool moving = transition_.kind == 1 || transition_.kind == 2;
    const int hidden = 1 - shownPage_;
    // The shown page comes first and the hidden one over it; -1 means there is no second page. At
    // rest the page records are ignored and the page is drawn opaque without offset.
    for (int page : {shownPage_, moving ? hidden : -1}) {
        if (page < 0)
            continue;
        const PageRecord& r = pageRecords_[page];
        CollectPage(page, moving ? r.alpha : 255, moving ? r.offsetX : 0, moving ? r.offsetY : 0, quads);
    }
    return quads;
}

void GScriptOutput::DrawQuads(const std::vector<OutputQuad>& quads) const
{
    for (const OutputQuad& q : quads) {
        if (q.texture < 0 || q.alpha <= 0 || q.width <= 0 || q.height <= 0)
            continue;
        // The quad's alpha scales the colour's top byte and the low 24 bits stay: alpha 128 with
        // 0x80FFFFFF gives 0x40FFFFFF.
        const uint32_t colour =
            (static_cast<uint32_t>(q.alpha) * ((q.colour >> 24) & 0xFF) / 255) << 24 | (q.colour & 0xFFFFFFu);
        if (q.texture == 0) {
            p_draw_quad(static_cast<float>(q.x), static_cast<float>(q.y), 0, static_cast<float>(q.width),
                        static_cast<float>(q.height), 0, colour, 0);
            continue;
        }
        // Texture numbers start at 1 because 0 means a plain rectangle, so the service is asked
        // for the number less one.
        CDrawSurface* texture = services_.texture ? services_.texture(q.texture - 1) : nullptr;
        if (!texture)
            continue;
        p_draw_set_texture(texture, 0);
        p_draw_set_source(static_cast<float>(q.sourceX), static_cast<float>(q.sourceY),
                          static_cast<float>(q.sourceWidth), static_cast<float>(q.sourceHeight));
        p_draw_quad(static_cast<float>(q.x), static_cast<float>(q.y), 0, static_cast<float>(q.width),
                    static_cast<float>(q.height), DRAW_QUAD_TEXTURED, colour, 0);
    }
}

bool GScriptOutput::Draw()
{

    if (!g_pDrawDevice)
        return false;
    LookUpAgain();
    const bool moving = transition_.kind == 1 || transition_.kind == 2;
    if (moving)
        CreatePageTargets();
    // Without both targets a transition still draws, with the page alpha and offset applied to
    // each quad by CollectPage.
    if (!moving || !HasPageTargets()) {
        const std::vector<OutputQuad> quads = CollectQuads();
        DrawQuads(quads);
        return !quads.empty();
    }
    // Each page whole into its target, then the targets over each other:
    // the page's alpha and offset apply to the page as one picture.
    const int order[2] = {shownPage_, 1 - shownPage_};
    for (int page : order) {
        std::vector<OutputQuad> quads;
        // Full alpha and no offset here, since both are applied once when the target itself is
        // drawn below.
        CollectPage(page, 255, 0, 0, quads);
        p_render_target_bind(targets_[page]);
        p_render_target_clear(0);
        DrawQuads(quads);
    }
    // Drawing must leave the targets before they are used as textures.
    p_render_target_bind(nullptr);
    for (int page : order) {
        const PageRecord& r = pageRecords_[page];
        const int alpha = std::clamp(r.alpha, 0, 255);
        if (alpha == 0)
            continue;
        p_draw_set_texture(targets_[page], 0);
        p_draw_quad(static_cast<float>(r.offsetX), static_cast<float>(r.offsetY), 0, SCREEN_W, SCREEN_H,
                    DRAW_QUAD_TEXTURED, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, 0);
    }
    return true;
}

} // namespace ov::script
