#include "tactical_windows/land_panel.h"

#include "app/gimage.h"
#include "app/small_windows.h"
#include "engine/core/sjis.h"
#include "engine/ui/bitmap_font.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/ui_draw_device.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "tactical_windows/dialog_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::tactical_windows {

namespace {

constexpr int KIND_PILLBOX = 7, KIND_BRIDGE = 10;

// The label's text with the system font at the label's size: a two-byte
// character takes a square of the size, any other half its width; nothing
// goes past the label's right edge (its surface is the window's size).
void DrawLabelText(const std::string& text, float x, float y, float right, float size, uint32_t colour)
{
    UIFont* font = FindFontByName("FONT");
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!font || !font->texture || !dev)
        return;
    const float texW = dev->GetTextureWidth(font->texture), texH = dev->GetTextureHeight(font->texture);
    if (texW <= 0.0f || texH <= 0.0f)
        return;
    const auto* s = reinterpret_cast<const uint8_t*>(text.c_str());
    const size_t n = text.size();
    const UIMatrix identity;
    float px = x;
    for (size_t i = 0; i < n;) {
        const bool wide = !ov::core::IsSjisSingleByte(s[i]) && i + 1 < n;
        const float w = wide ? size : size / 2.0f;
        if (px + w > right)
            break;
        const GlyphCell g = GetGlyphCell(s + i);
        if (g.found && g.column >= 0 && s[i] != ' ') {
            const float cw = font->cellWidth, ch = font->cellHeight;
            dev->DrawQuad(font->texture, g.column * cw / texW, g.row * ch / texH, (g.column + 1) * cw / texW,
                          (g.row + 1) * ch / texH, px, y, px + w, y + size, identity, colour, true, false);
        }
        px += w;
        i += size_t(std::max(1, g.length));
    }
}

// A picture in the 1920 x 1080 space of the windows, its left `fill` part
// (0-1) shown.
void DrawPicture(CDrawSurface* texture, int x, int y, int w, int h, float fill)
{
    UIDrawDevice* dev = GetUIDrawDevice();
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (!dev || !texture || fill <= 0.0f || w <= 0 || h <= 0)
        return;
    const float tw = dev->GetTextureWidth(texture), th = dev->GetTextureHeight(texture);
    if (tw <= 0.0f || th <= 0.0f)
        return;
    float iw = dev->GetImageWidth(texture), ih = dev->GetImageHeight(texture);
    iw = iw > 0.0f ? iw : tw;
    ih = ih > 0.0f ? ih : th;
    dev->DrawQuad(texture, 0.0f, 0.0f, iw * fill / tw, ih / th, float(x), float(y), float(x) + float(w) * fill,
                  float(y + h), UIMatrix(), 0xFFFFFFFFu, true, false);
}

// A bar of the land panel: its picture filled to the bar's ratio, from the left.
class LandInfoBar : public GWinBar
{
public:
    LandInfoBar(int x, int y, const char* picture) : GWinBar(60, 12, x, y)
    {
        if (UIDrawDevice* dev = GetUIDrawDevice())
            dev->LoadTexture(picture, &texture_, 1, 0, 0);
    }
    ~LandInfoBar() override
    {
        if (UIDrawDevice* dev = GetUIDrawDevice(); dev && texture_)
            dev->ReleaseTexture(texture_);
    }
    LandInfoBar(const LandInfoBar&) = delete;
    LandInfoBar& operator=(const LandInfoBar&) = delete;
    void DrawContents(uint32_t) override
    {
        if (IsVisible())
            DrawPicture(texture_, screenX(), screenY(), GetWidth(), GetHeight(), GetRatio());
    }
    bool HasPicture() const { return texture_ != nullptr; }

private:
    CDrawSurface* texture_ = nullptr;
};

// A picture of the zoom slider, drawn at its own size.
class SliderPicture : public GWinImage
{
public:
    SliderPicture(int x, int y) : GWinImage(0, 0, x, y) {}
    void DrawContents(uint32_t) override
    {
        if (IsVisible() && GetImage())
            DrawPicture(GetImage()->GetTexture(), screenX(), screenY(), GetWidth(), GetHeight(), 1.0f);
    }
};

} // namespace

void GWinString::SetFont(int, int size, const char*)
{
    fontSize_ = size > 0 ? size : 12;
}

void GWinString::DrawText(int x, int y, const char* text, int length, int colour)
{
    textX_ = x;
    textY_ = y;
    text_ = text ? (length >= 0 ? std::string(text, size_t(length)) : std::string(text)) : std::string();
    if (colour != -1)
        colour_ = uint32_t(colour);
}

void GWinString::DrawNumber(int x, int y, int value, int width)
{
    char format[16], text[32];
    std::snprintf(format, sizeof format, "%%%dd", width);
    std::snprintf(text, sizeof text, format, value);
    DrawText(x, y, text, -1, -1);
}

void GWinString::DrawContents(uint32_t)
{
    if (text_.empty() || !IsVisible())
        return;
    // The colour is 0xAARRGGBB.
    const uint32_t c = colour_;
    DrawLabelText(text_, float(screenX() + textX_), float(screenY() + textY_), float(screenX() + GetWidth()),
                  float(fontSize_), UIPackColor(c >> 24, c >> 16, c >> 8, c));
}

const char* LandOwnerSuffix(int ownerPlusOne)
{
    static const char* const SUFFIX[9] = {"(中立)", "(B)", "(R)", "(G)", "(Y)", "(P)", "(C)", "(O)", "(M)"};
    return ownerPlusOne >= 0 && ownerPlusOne < 9 ? SUFFIX[ownerPlusOne] : "";
}

void GWinTacLandInfo::OnCreate()
{
    auto* name = new GWinString(96, 24, 51, 2);
    auto* income = new GWinString(60, 24, 51, 17);
    for (GWinString* l : {name, income}) {
        l->SetFont(0, 12, nullptr);
        l->SetVisible(false);
    }
    income->SetColor(0xFF000000u);
    SetChild(name, 1);
    SetChild(income, 2);
    static const int BAR_Y[5] = {18, 35, 52, 69, 86};
    static const char* const LAYER_BARS[5] = {"IMAGE/SLG/LInfoBarHi.QVA", "IMAGE/SLG/LInfoBarLow.QVA",
                                              "IMAGE/SLG/LInfoBarLand.QVA", "IMAGE/SLG/LInfoBarSea.QVA",
                                              "IMAGE/SLG/LInfoBarUnd.QVA"};
    for (int i = 0; i < 5; ++i)
        SetChild(new LandInfoBar(119, BAR_Y[i], LAYER_BARS[i]), 3 + i);
    auto* occupy = new LandInfoBar(26, 38, "IMAGE/SLG/LInfoBarOccupy.QVA");
    auto* endurance = new LandInfoBar(26, 64, "IMAGE/SLG/LInfoBarEndurance.QVA");
    occupy->SetVisible(false);
    endurance->SetVisible(false);
    SetChild(occupy, 8);
    SetChild(endurance, 9);
}

GWinString* GWinTacLandInfo::Label(int id) const
{
    return dynamic_cast<GWinString*>(const_cast<GWinTacLandInfo*>(this)->FindChild(id));
}

GWinBar* GWinTacLandInfo::Bar(int id) const
{
    return dynamic_cast<GWinBar*>(const_cast<GWinTacLandInfo*>(this)->FindChild(id));
}

void GWinTacLandInfo::SetHex(int col, int row)
{
    if (col == col_ && row == row_)
        return;
    col_ = col;
    row_ = row;
    Refresh();
}

void GWinTacLandInfo::Refresh()
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (col_ == -1 || row_ == -1 || !doc || !doc->map().isInsideMap(col_, row_))
        return;
    ++refreshes_;
    const ov::model::HexRecord& hex = doc->map().getHex(col_, row_);
    const ov::model::LandRecord& land = doc->tables().getLandInfo(hex.land);
    const int baseNo = doc->map().getHexBaseNo(col_, row_);
    const ov::model::BaseRecord* base = baseNo > 0 ? &doc->bases().getBase(baseNo - 1) : nullptr;
    const bool river = hex.GetExtraKind() != 0;

    std::string name;
    if (river) {
        static const char* const RIVERS[3] = {"河川", "深河川", "凍結河川"};
        name = tacdlg::Sjis(RIVERS[std::clamp(hex.GetExtraState(), 0, 2)]);
    } else {
        name.assign(land.name, strnlen(land.name, sizeof land.name));
        if (base)
            name += tacdlg::Sjis(LandOwnerSuffix(base->owner1));
        else if (hex.road > 0)
            name += tacdlg::Sjis(" (道路)");
    }
    if (GWinString* l = Label(1)) {
        l->Clear();
        l->DrawText(0, 0, name.c_str(), -1, -1);
        l->SetVisible(true);
    }
    if (GWinString* l = Label(2)) {
        const bool shown = base && doc->map().mapHeader().GetBaseValueByte() == 1;
        l->SetVisible(shown);
        if (shown) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%5d", tacdlg::Sjis("収入").c_str(),
                          base->IsOperational() ? int(land.landValue5) : 0);
            l->Clear();
            l->DrawText(0, 0, text, -1, -1);
        }
    }
    const bool bars = base && doc->turn().getRuleOption(31) != 0;
    int largest = 0;
    for (int i = 0; i < 5; ++i)
        largest = std::max<int>(largest, land.layerValue[size_t(i + 1)]);
    for (int i = 0; i < 5; ++i)
        if (GWinBar* b = Bar(3 + i)) {
            b->SetVisible(bars);
            if (bars)
                b->SetValueAndMax(doc->turn().getRuleOption(32) != 0 ? land.layerValue[size_t(i + 1)] : largest,
                                  255);
        }
    if (GWinBar* b = Bar(8)) {
        b->SetVisible(base != nullptr);
        if (base) {
            if (doc->turn().getRuleOption(20) != 0)
                b->SetValueAndMax(base->landValue3, land.landValue3);
            else
                b->SetValueAndMax(1, 1);
        }
    }
    if (GWinBar* b = Bar(9)) {
        const bool shown = base || land.kind == KIND_PILLBOX || land.kind == KIND_BRIDGE;
        b->SetVisible(shown);
        if (shown) {
            if (doc->turn().getRuleOption(21) != 0) {
                int value = 0;
                if (base) {
                    value = base->count;
                } else if (land.kind == KIND_PILLBOX) {
                    const int n = doc->map().findPillboxAt(col_, row_);
                    value = n >= 0 && doc->map().getPillbox(n) ? doc->map().getPillbox(n)->value1 : 0;
                } else {
                    const int n = doc->map().findBridgeAt(col_, row_);
                    value = n >= 0 && doc->map().getBridge(n) ? doc->map().getBridge(n)->value1 : 0;
                }
                b->SetValueAndMax(value, doc->turn().getRuleOption(24) != 0 ? land.landValue2 : land.landValue1);
            } else {
                b->SetValueAndMax(1, 1);
            }
        }
    }
}

void GWinTacSliderCtrl::OnCreate()
{
    struct Picture
    {
        int x, y;
        const char* path;
    };
    static const Picture PICTURES[2] = {{3, 17, "IMAGE/SLG/zoom01.QVA"}, {1, 17, "IMAGE/SLG/zoom02.QVA"}};
    for (int i = 0; i < 2; ++i) {
        auto* image = new SliderPicture(PICTURES[i].x, PICTURES[i].y);
        image->SetVisible(image->LoadImage(PICTURES[i].path, 16, 64));
        SetChild(image, 2 + i);
    }
}

}  // namespace ov::tactical_windows
