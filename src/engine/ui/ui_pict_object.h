// UIPictObject: the image element of a layout. One texture drawn with the
// object's world transform, tinted and faded; also a gauge (fill rate), a
// window onto part of an image (stencil masks), the carrier of a sprite cell
// (source rectangle) and the pointer target of screens ("MOUSE_AREA").
#pragma once

#include "engine/ui/ui_object.h"

namespace ov::ui {

// A sprite cell handed to SetTextureRect: a texture and a rectangle in texels.
struct UISpriteCell
{
    ov::gfx::CDrawSurface* texture = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
};

class UIPictObject : public UIBaseObject
{
public:
    UIPictObject() = default;
    ~UIPictObject() override;

    void LoadLayout(const UILayoutRecord& rec) override;
    void PreloadLayout(const UILayoutRecord& rec) override;
    void Release() override;
    void Draw() override;
    float GetWidth() override;
    float GetHeight() override;
    void SetDrawOffset(int x, int y) override
    {
        drawOffsetX = x;
        drawOffsetY = y;
    }
    void SetDrawOffsetX(int x) override { drawOffsetX = x; }
    void SetDrawOffsetY(int y) override { drawOffsetY = y; }
    int GetDrawOffsetX() const override { return drawOffsetX; }
    int GetDrawOffsetY() const override { return drawOffsetY; }
    void SetColor(uint32_t rgb) override;
    void SetSubColor(uint32_t rgb) override { SetColor(rgb); }
    uint32_t GetColor() const override;
    bool SetTexture(ov::gfx::CDrawSurface* tex, bool releaseOld) override;
    bool ReplaceTexture(ov::gfx::CDrawSurface* tex, bool releaseOld) override;
    bool SetTextureRect(const UISpriteCell& cell, bool releaseOld);
    void SetFillRate(float rate, bool vertical) override
    {
        fillRate = rate;
        fillVertical = vertical;
    }
    float GetFillRate() const { return fillRate; }
    void SetMaskRect(bool on, float x0, float y0, float x1, float y1) override;
    void SetMaskScroll(bool on, float left, float right) override;
    void SetMaskObject(bool on, uint32_t key) override;
    ov::gfx::CDrawSurface* GetTexture() const override { return texture; }
    void SetLine(bool on, float x0, float y0, float x1, float y1, uint32_t colour) override;
    bool HitTest(float x, float y, bool noSiblings, bool* mouseAreaOut) override;

    virtual float GetSourceWidth();
    virtual float GetSourceHeight();
    virtual bool IsMouseArea();

    // Masked pictures take stencil references 10..99 in turn; the counter is
    // process-wide.
    static int GetStencilReference();
    static void ResetStencilReference();

private:
    void DropTexture(ov::gfx::CDrawSurface* old, bool releaseOld);

    ov::gfx::CDrawSurface* texture = nullptr;
    float red = 255.0f, green = 255.0f, blue = 255.0f;
    float texWidth = 0.0f, texHeight = 0.0f;
    int drawOffsetX = 0, drawOffsetY = 0;
    float fillRate = 1.0f;
    bool fillVertical = true;
    bool maskOn = false;
    bool scrollMaskOn = false;
    bool textureReplaced = false;
    float maskRect[4] = {0, 0, 0, 0};
    bool isTicker = false;
    bool hasSourceRect = false;
    float sourceRect[4] = {0, 0, 0, 0};
    UIBaseObject* maskObject = nullptr;
    int lineOn = 0;
    float lineX0 = 0, lineY0 = 0, lineX1 = 0, lineY1 = 0;
    uint32_t lineColour = 0;
    bool mouseAreaChecked = false, isMouseArea = false;
};

}  // namespace ov::ui
