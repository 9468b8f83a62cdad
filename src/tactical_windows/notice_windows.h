// The notices of the battle screen that hold an engine thread until the
// player has read them: the income notice (kind 132, child 16), the spoils
// notice (child 44) and the occupation popup (kind 125, child 6).
#pragma once

#include "app/button_anim_list.h"
#include "app/gwindow.h"
#include "app/notice_slide.h"
#include "tactics/standin/tac_child_windows.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov::ui { class UIPlayer; }
namespace ov::gfx { class CDrawSurface; }
namespace ov::model {
class zqCEvent;
}

namespace ov::tactical_windows {

constexpr int KIND_INCOME = 132;
constexpr int KIND_OCCUPY = 125;

class GWinIncome : public ov::app::GWindow, public ov::tactics::TacRequestTarget
{
public:
    GWinIncome(int width, int height, int x, int y);
    ~GWinIncome() override;

    int ProcessPointer() override { return -1; }
    int ProcessPad() override;
    void Update(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int mode) override;
    void Close(int mode) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override { SetPos(0, 0); }

    virtual void SetDoneEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    // MSG_INCOME: the event is kept and the notice opens.
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return IsVisible(); }

    int HandlePressed(uint32_t pressed);
    const ov::app::NoticeSlide& Slide() const { return slide_; }
    ov::ui::UIPlayer* GetLayout() const { return layout_; }

private:
    ov::model::zqCEvent* event_ = nullptr;
    ov::ui::UIPlayer* layout_ = nullptr;
    bool closedBefore_ = true;
    ov::app::NoticeSlide slide_;
};

class GWinSpoil : public ov::app::GWindow, public ov::tactics::TacRequestTarget
{
public:
    GWinSpoil();
    ~GWinSpoil() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override;

    void SetDoneEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    // Adds the weapon's name as the next line (a negative number or a
    // seventh line is ignored).
    void AddLine(int weapon);
    // REQ_SPOILS: the weapon number in the first word; the event with the first line.
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return IsVisible(); }

    int HandlePressed(uint32_t pressed);
    int LineCount() const { return count_; }
    const std::string& Text() const { return text_; }
    const ov::app::ButtonAnimList& Buttons() const { return buttons_; }
    ov::ui::UIPlayer* GetLayout() const { return layout_; }

private:
    // The decide button's three pieces show the cells of its state.
    void ShowButtonCells();

    ov::ui::UIPlayer* layout_ = nullptr;
    ov::gfx::CDrawSurface* sheet_ = nullptr;
    std::array<std::string, 6> lines_{};
    int count_ = 0;
    std::string text_;
    ov::model::zqCEvent* event_ = nullptr;
    ov::app::ButtonAnimList buttons_;
};

// The occupation popup: a gauge from an old to a new value within one second,
// its maximum taken from the hex's terrain, base, pillbox or bridge.
class GWinOccupy : public ov::app::GWindow, public ov::tactics::TacRequestTarget
{
public:
    using Clock = uint32_t (*)();

    GWinOccupy(int width, int height, int x, int y);
    ~GWinOccupy() override;

    int ProcessPointer() override;
    int ProcessPad() override;
    void Update(uint32_t time) override;
    void FrameWork(uint32_t time) override;
    // The panel and the gauge: its picture filled to value / maximum.
    void DrawContents(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override;

    virtual void Setup(int kind, int col, int row, int from, int to);
    virtual void SetGaugeRange(int minimum, int maximum);
    virtual void SetGaugeValues(int from, int to);
    virtual void SetDoneEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    // REQ_OCCUPATION: five int32 {kind, column, row, from, to} (the record is ours: no
    // sender exists), handed on when "ShowBuildDlg" is 0.
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return IsVisible(); }

    // One frame of the gauge at a given clock (FrameWork reads the clock).
    void GaugeAt(uint32_t now);
    int HandleClick(bool clicked);
    int Kind() const { return kind_; }
    int GaugeMaximum() const { return maximum_; }
    int GaugeValue() const { return value_; }
    int BaseKind() const { return baseKind_; }
    const ov::app::NoticeSlide& Slide() const { return slide_; }
    // The base-kind index of a terrain name (the nineteen names), -1 none.
    static int BaseKindOfName(const char* sjisName);
    static void SetClock(Clock clock);

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    uint32_t gaugeStart_ = 0;
    int minimum_ = 0, maximum_ = 100, from_ = 0, to_ = 0, value_ = 50;
    int baseKind_ = -1;
    ov::model::zqCEvent* event_ = nullptr;
    int kind_ = -1;
    ov::app::NoticeSlide slide_;
};

}  // namespace ov::tactical_windows
