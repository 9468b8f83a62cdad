// Picture objects: loading, drawing (plain, gauge, source rectangle, masks,
// ticker) and the pointer hit test.
#include "engine/ui/ui_pict_object.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <utility>

#include "engine/core/name_hash.h"
#include "engine/core/preload_cache.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

namespace {
int g_stencilRef = 10;
}

int UIPictObject::GetStencilReference()
{
    return g_stencilRef;
}
void UIPictObject::ResetStencilReference()
{
    g_stencilRef = 10;
}

UIPictObject::~UIPictObject()
{
    // The qualified name pins the call to this class's version, since an override in a derived
    // class can no longer run once destruction has reached this point.
    UIPictObject::Release();
}

void UIPictObject::Release()
{
    UIBaseObject::Release();
    // Clearing the pointer afterwards makes repeated calls harmless: an explicit Release followed
    // by the destructor gives the texture back once.
    if (texture)
        if (UIDrawDevice* dev = GetUIDrawDevice())
            dev->ReleaseTexture(texture);
    texture = nullptr;
    drawOffsetX = drawOffsetY = 0;
}

void UIPictObject::LoadLayout(const UILayoutRecord& rec)
{
    LoadBase(rec, static_cast<uint16_t>(UILayoutFixedSize(UI_LAYOUT_PICT)));
    UIDrawDevice* dev = GetUIDrawDevice();
    // An object can be loaded again, so the texture of the earlier load is given back before its
    // pointer is overwritten.
    if (texture && dev)
        dev->ReleaseTexture(texture);
    texture = nullptr;
    if (dev && !rec.path.empty())
        dev->LoadTexture(rec.path.c_str(), &texture, 1, 0, 0);
    // These keep the size of the texture named by the layout. Draw uses them to hold a replacement
    // texture to the same size on screen, so later texture changes leave them alone.
    texWidth = texHeight = 0.0f;
    textureReplaced = false;
    hasSourceRect = false;
    if (texture && dev) {
        texWidth = dev->GetTextureWidth(texture);
        texHeight = dev->GetTextureHeight(texture);
    }
    // Has to follow LoadBase, because it reads the id of the record being loaded.
    isTicker = id == CalcNameHash("INC_EXCLAMATION");
    kind = UI_KIND_PICT;
}

void UIPictObject::PreloadLayout(const UILayoutRecord& rec)
{
    // The image is read ahead into the file preload cache; the screen opens
    // later without touching the disk.
    if (!rec.path.empty())
        GetFilePreloadCache().Add(rec.path.c_str());
}

float UIPictObject::GetWidth()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    return (texture && dev) ? dev->GetTextureWidth(texture) : 0.0f;
}

float UIPictObject::GetHeight()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    return (texture && dev) ? dev->GetTextureHeight(texture) : 0.0f;
}

float UIPictObject::GetSourceWidth()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    return (texture && dev) ? dev->GetImageWidth(texture) : 0.0f;
}

float UIPictObject::GetSourceHeight()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    return (texture && dev) ? dev->GetImageHeight(texture) : 0.0f;
}

void UIPictObject::SetColor(uint32_t rgb)
{
    // Red sits in the lowest byte, so 0x0000FF gives red 255 and green and blue 0. The top byte is
    // ignored; GetColor takes alpha from the world alpha instead.
    red = static_cast<float>(rgb & 255u);
    green = static_cast<float>((rgb >> 8) & 255u);
    blue = static_cast<float>((rgb >> 16) & 255u);
}

uint32_t UIPictObject::GetColor() const
{
    return UIPackColor(UIAlphaByte(GetWorldAlpha()), static_cast<uint32_t>(red), static_cast<uint32_t>(green),
                       static_cast<uint32_t>(blue));
}

void UIPictObject::DropTexture(CDrawSurface* old, bool releaseOld)
{
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!old || !dev)
        return;
    if (releaseOld)
        dev->ReleaseTexture(old);
    else
        dev->DropRef(old);
}

bool UIPictObject::SetTexture(CDrawSurface* tex, bool releaseOld)
{
    if (tex == texture)
        return false;
    // No reference is added for the new texture, unlike in SetTextureRect, so the object takes
    // over one the caller holds and gives it up in Release. Passing the current texture again
    // returns earlier and drops nothing.
    DropTexture(texture, releaseOld);
    texture = tex;
    return true;
}

bool UIPictObject::ReplaceTexture(CDrawSurface* tex, bool releaseOld)
{
    // Read before SetTexture overwrites the pointer. A first texture given to an empty picture is
    // not a replacement, because there is no loaded size to keep.
    const bool had = texture != nullptr;
    if (!SetTexture(tex, releaseOld))
        return false;
    if (had)
        textureReplaced = true;
    return true;
}

bool UIPictObject::SetTextureRect(const UISpriteCell& cell, bool releaseOld)
{
    bool changed = false;
    if (cell.texture != texture) {
        DropTexture(texture, releaseOld);
        texture = cell.texture;
        if (texture)
            if (UIDrawDevice* dev = GetUIDrawDevice())
                dev->AddRef(texture);
        changed = true;
    }
    // The rectangle is stored even when the texture is the same, so a false result means only that
    // the texture did not change, not that the cell was identical.
    hasSourceRect = true;
    sourceRect[0] = static_cast<float>(cell.left);
    sourceRect[1] = static_cast<float>(cell.top);
    sourceRect[2] = static_cast<float>(cell.right);
    sourceRect[3] = static_cast<float>(cell.bottom);
    return changed;
}

void UIPictObject::SetMaskRect(bool on, float x0, float y0, float x1, float y1)
{
    maskOn = on;
    // The fixed mask and the scrolling mask share maskRect, so turning one on turns the other off.
    if (on)
        scrollMaskOn = false;
    maskRect[0] = x0;
    maskRect[1] = y0;
    maskRect[2] = x1;
    maskRect[3] = y1;
}

void UIPictObject::SetMaskScroll(bool on, float left, float right)
{
    scrollMaskOn = on;
    if (on)
        maskOn = false;
    maskRect[0] = left;
    // Only the horizontal edges matter for this mask: Draw takes its height from the texture. The
    // picture is also moved to the left edge with a zero x pivot, whether the mask is being turned
    // on or off.
    maskRect[1] = 0.0f;
    maskRect[2] = right;
    maskRect[3] = 0.0f;
    SetX(left, true);
    SetPivot(0.0f, pivot.y);
}

void UIPictObject::SetMaskObject(bool on, uint32_t key)
{
    maskOn = on;
    if (on)
        scrollMaskOn = false;
    // Key 0 names no object and turns the mask off, even when on is true.
    if (key == 0) {
        maskOn = false;
        maskObject = nullptr;
        return;
    }
    UIBaseObject* nullObj = GetNullUIObject();
    // Starting at the parent puts neighbours of this picture within reach. Only a miss there goes
    // on to the owner's lookup.
    UIBaseObject* start = ParentObject() ? ParentObject() : this;
    UIBaseObject* found = start->FindById(key, false);
    if (found == nullObj && owner)
        found = owner->FindObject(key);
    if (found == nullObj) {
        maskOn = false;
        maskObject = nullptr;
    } else {
        maskObject = found;
    }
}

void UIPictObject::SetLine(bool on, float x0, float y0, float x1, float y1, uint32_t colour)
{
    lineOn = on ? 1 : 0;
    lineX0 = x0;
    lineY0 = y0;
    lineX1 = x1;
    lineY1 = y1;
    lineColour = colour;
}

bool UIPictObject::IsMouseArea()
{
    // The name is compared once and the answer kept, so the first call must come after the name is
    // loaded. The comparison ignores case.
    if (!mouseAreaChecked) {
        mouseAreaChecked = true;
        isMouseArea = name.size() >= 10 && strcasecmp(name.c_str(), "MOUSE_AREA") == 0;
    }
    return isMouseArea;
}

void UIPictObject::Draw()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!visible || !DrawPassMatches() || LoopLimitReached() || !texture || !dev)
        return;

    UIMatrix m = GetWorldMatrix();
    // The offset is added to the finished world translation, so the object's scale and rotation do
    // not affect it.
    m.tx += static_cast<float>(drawOffsetX);
    m.ty += static_cast<float>(drawOffsetY);
    const uint32_t colour = GetColor();
    if (isTicker && owner) {
        // Scrolls left one pixel per frame and wraps.
        m.tx -= owner->GetFrameCounter();
        // With a start of 100 and a counter of 140, x becomes -40; being below -32, it moves right
        // by one counter period.
        if (m.tx < -32.0f)
            m.tx += owner->GetCounterPeriod();
    }
    // The end points bypass the world matrix, and their fractions are cut off. The line is drawn
    // before the picture and before any mask is set up.
    if (lineOn)
        dev->DrawLine(static_cast<float>(UITruncate(lineX0)), static_cast<float>(UITruncate(lineY0)),
                      static_cast<float>(UITruncate(lineX1)), static_cast<float>(UITruncate(lineY1)),
                      lineColour, 1);

    const bool masked = maskOn || scrollMaskOn;
    if (masked) {
        // Masking takes two passes. The mask shape is drawn first with this reference, then the
        // picture is drawn under an equality test against the same number, so it shows only inside
        // the shape.
        dev->SetStencil(UI_STENCIL_ALWAYS, g_stencilRef, true);
        const uint32_t black = UIPackColor(255, 0, 0, 0);
        if (maskOn) {
            CDrawSurface* maskTex = maskObject ? maskObject->GetTexture() : nullptr;
            if (maskTex)
                dev->DrawSprite(maskTex, maskObject->GetWorldMatrix(), black, true, false);
            else
                dev->DrawSpriteRect(nullptr, 0.0f, 0.0f, maskRect[2] - maskRect[0], maskRect[3] - maskRect[1],
                                    maskRect[0], maskRect[1], 1.0f, 1.0f, black, true, false);
        } else {
            // The window starts at the picture's own translated position, so it follows the draw
            // offset.
            dev->DrawSpriteRect(nullptr, 0.0f, 0.0f, maskRect[2] - maskRect[0],
                                dev->GetTextureHeight(texture), m.tx, m.ty, 1.0f, 1.0f, black, true, false);
        }
        dev->SetStencil(UI_STENCIL_EQUAL, g_stencilRef, false);
        // Advances only after both passes have used the value. Consecutive masked pictures get
        // different numbers, so one does not match the stencil left by the one before.
        if (++g_stencilRef > 99)
            g_stencilRef = 10;
    }

    const bool blend = alphaBlend == 1;
    const bool second = glyphFlag != 0;
    const float tw = dev->GetTextureWidth(texture), th = dev->GetTextureHeight(texture);
    if (hasSourceRect && tw > 0.0f && th > 0.0f) {
        // The gauge shortens a copy of the rectangle; the stored one stays whole.
        float l = sourceRect[0], t = sourceRect[1], r = sourceRect[2], b = sourceRect[3];
        if (fillRate != 1.0f) {
            // A vertical gauge keeps the bottom of the rectangle: top 0, bottom 40 and rate 0.25
            // give top 30. A horizontal one keeps the left: left 10, right 50 and rate 0.5 give
            // right 30.
            if (fillVertical)
                t = b - (b - t) * fillRate;
            else
                r = l + (r - l) * fillRate;
        }
        const float w = textureReplaced ? texWidth : r - l;
        const float h = textureReplaced ? texHeight : b - t;
        dev->DrawQuad(texture, l / tw, t / th, r / tw, b / th, 0.0f, 0.0f, w, h, m, colour, blend, second);
    } else if (textureReplaced && tw > 0.0f && th > 0.0f) {
        // The image may fill only part of its texture, so the coordinates stop at its edge: an
        // image 96 wide in a texture 128 wide gives u 0.75.
        float u = dev->GetImageWidth(texture) / tw, v = dev->GetImageHeight(texture) / th;
        if (fillVertical)
            v *= fillRate;
        else
            u *= fillRate;
        dev->DrawQuad(texture, 0.0f, 0.0f, u, v, 0.0f, 0.0f, texWidth, texHeight, m, colour, blend, second);
    } else {
        if (fillRate != 1.0f) {
            if (fillVertical)
                m.d *= fillRate;
            else
                m.a *= fillRate;
        }
        dev->DrawSprite(texture, m, colour, blend, second);
    }
    // Without this reset, whatever is drawn next would still be limited to this picture's mask.
    if (masked)
        dev->SetStencil(UI_STENCIL_ALWAYS, 0, false);
}

bool UIPictObject::HitTest(float x, float y, bool noSiblings, bool* mouseAreaOut)
{
    // Following siblings are asked first, then the children, then this picture. The flag behind
    // mouseAreaOut is only ever set here, never cleared, so the caller should start it at false.
    if (!noSiblings)
        if (UIBaseObject* s = NextSiblingObject()) {
            if (s->HitTest(x, y, noSiblings, mouseAreaOut))
                return true;
            // A miss with the flag set means a visible mouse area was reached and the pointer lay
            // outside it, which ends the whole search.
            if (mouseAreaOut && *mouseAreaOut)
                return false;
        }
    if (UIBaseObject* c = FirstChildObject()) {
        if (c->HitTest(x, y, noSiblings, mouseAreaOut))
            return true;
        if (mouseAreaOut && *mouseAreaOut)
            return false;
    }
    // Tested only after the siblings and children, so hiding this picture does not stop them from
    // being hit.
    if (!visible)
        return false;
    if (IsMouseArea() && mouseAreaOut)
        *mouseAreaOut = true;

    // Accumulated position and scale up the tree; rotation is not considered.
    UIPoint p = pos;
    UIPoint s = scale;
    // Each level adds its parent's accumulated position less the parent's pivot.
    for (UIBaseObject* a = ParentObject(); a; a = a->ParentObject()) {
        // A child at x 10 under a parent at 100 with pivot 20 ends up at 90. Parent scales enlarge
        // the box but do not stretch this distance.
        p += a->GetPos() - a->GetPivot();
        s.x *= a->GetScale().x;
        s.y *= a->GetScale().y;
    }
    s.x = std::fabs(s.x);
    float w = GetSourceWidth(), h = GetSourceHeight();
    if (hasSourceRect) {
        w = sourceRect[2] - sourceRect[0];
        h = sourceRect[3] - sourceRect[1];
    }
    float left = p.x - pivot.x * s.x, top = p.y - pivot.y * s.y;
    float right = left + w * s.x, bottom = top + h * s.y;
    if (left > right)
        std::swap(left, right);
    // A negative y scale turns the box over: top 50, height 20 and scale -1 with no pivot give
    // bottom 30, so the edges are exchanged before the test.
    if (top > bottom)
        std::swap(top, bottom);
    // The right and bottom edges are excluded, so a point on the border of two touching pictures
    // belongs to just one.
    return left <= x && x < right && top <= y && y < bottom;
}

}  // namespace ov::ui
