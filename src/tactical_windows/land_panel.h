// The plain-window heads-up pieces that no screen opens: the text label
// (GWinString), the land information panel that describes a hex with a name
// line, an income line and bars (GWinTacLandInfo), and the zoom slider's two
// pictures (GWinTacSliderCtrl). The battle screen shows its land information
// with the layout panels of info_windows; these are the window variant.
#pragma once

#include "app/gwindow.h"

#include <cstdint>
#include <string>

namespace ov::app { class GWinBar; }

namespace ov::tactical_windows {

class GWinString : public ov::app::GWindow
{
public:
    GWinString(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinString() override = default;

    void DrawContents(uint32_t time) override;

    // The label's face is the system's own text face; only the size counts.
    void SetFont(int ignored, int size, const char* face);
    void DrawText(int x, int y, const char* text, int length, int colour);
    void DrawNumber(int x, int y, int value, int width);
    void Clear() { text_.clear(); }
    void SetColor(uint32_t colour) { colour_ = colour; }

    const std::string& Text() const { return text_; }
    int FontSize() const { return fontSize_; }
    uint32_t Color() const { return colour_; }

private:
    std::string text_;
    int textX_ = 0, textY_ = 0;
    int fontSize_ = 12;
    uint32_t colour_ = 0xFFFFFFFFu;
};

class GWinTacLandInfo : public ov::app::GWindow
{
public:
    GWinTacLandInfo(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinTacLandInfo() override = default;

    void DrawContents(uint32_t) override {}
    void OnCreate() override;
    void SetHex(int col, int row);
    void Refresh();

    GWinString* Label(int id) const;
    ov::app::GWinBar* Bar(int id) const;
    int RefreshCount() const { return refreshes_; }

private:
    int col_ = -1, row_ = -1;
    int refreshes_ = 0;
};

class GWinTacSliderCtrl : public ov::app::GWindow
{
public:
    GWinTacSliderCtrl(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinTacSliderCtrl() override = default;
    void DrawContents(uint32_t) override {}
    void OnCreate() override;
};

// The owner suffix of a base's owner side + 1 (0 neutral), UTF-8.
const char* LandOwnerSuffix(int ownerPlusOne);

}  // namespace ov::tactical_windows
