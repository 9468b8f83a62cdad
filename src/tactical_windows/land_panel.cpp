#include "tactical_windows/land_panel.h"

#include "platform/draw/draw_array.h"
#include "app/small_windows.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "tactical_windows/dialog_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int KIND_PILLBOX = 7, KIND_BRIDGE = 10;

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
    p_debug_print(screenX() + textX_, screenY() + textY_, colour_, text_.c_str(), float(fontSize_) / 12.0f);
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
    for (int i = 0; i < 5; ++i)
        SetChild(new GWinBar(60, 12, 119, BAR_Y[i]), 3 + i);
    auto* occupy = new GWinBar(60, 12, 26, 38);
    auto* endurance = new GWinBar(60, 12, 26, 64);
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
    static const Picture PICTURES[2] = {{3, 17, "Image/Slg/zoom01.QVA"}, {1, 17, "Image/Slg/zoom02.QVA"}};
    for (int i = 0; i < 2; ++i) {
        auto* image = new GWinImage(16, 64, PICTURES[i].x, PICTURES[i].y);
        if (!image->LoadImage(PICTURES[i].path, 16, 64))
            image->SetVisible(false);
        SetChild(image, 2 + i);
    }
}
