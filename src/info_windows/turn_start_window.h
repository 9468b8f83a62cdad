// SLGTurnStart (window kind 70, the tactical screen's child 14): the banner of
// a person-played side's turn start (variant 0) and of the turn thread's
// hand-over (variant 1). It fades in, stays 1.5 s from its opening, fades
// out, and on its final close signals the event the turn thread waits on; a
// turn-start banner then lets the scenario's turn-start events run once.
#pragma once

#include "app/gwindow.h"
#include "tactics/standin/tac_child_windows.h"

#include <cstdint>

namespace ov::ui { class UIPlayer; }
namespace ov::model {
class zqCEvent;
}

namespace ov::info_windows {

constexpr int KIND_TURN_START = 70;

class SLGTurnStart : public ov::app::GWindow, public ov::tactics::TacRequestTarget
{
public:
    // The millisecond clock the banner times itself with (tests set their own).
    using Clock = uint32_t (*)();
    // The scenario's turn-start events: (turn key, side on the move + 1).
    using TurnStartEvents = void (*)(int turn, int sidePlusOne);

    SLGTurnStart(int width, int height, int x, int y);
    ~SLGTurnStart() override;

    void Update(uint32_t time) override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override;
    void Open(int how) override;
    void Close(int how) override;
    void OnCreate() override;

    virtual int GetPointerId();
    virtual void SetVariant(int v) { variant_ = v; }
    virtual int GetVariant() const { return variant_; }
    // A second event while one is held releases the first: no waiter is left behind.
    virtual void SetEvent(ov::model::zqCEvent* ev);

    // REQ_PHASE_START: the event goes to the banner shown; REQ_PRODUCTION: a hand-over banner opens.
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return IsVisible(); }

    // One frame at the given clock (FrameWork reads the clock itself).
    void FrameAt(uint32_t now);

    bool EventsPending() const { return pending_; }
    bool IsClosing() const { return closing_; }
    uint32_t OpenTime() const { return openTime_; }
    static constexpr uint32_t DISPLAY_MS = 1500;

    static void SetClock(Clock clock);
    static void SetTurnStartEvents(TurnStartEvents fn);

private:
    uint32_t openTime_ = 0;
    uint32_t displayTime_ = DISPLAY_MS;
    bool pending_ = false;
    int variant_ = 0;
    ov::model::zqCEvent* event_ = nullptr;
    ov::ui::UIPlayer* layout_ = nullptr;
    bool closing_ = false;
    int moveCounter_ = 0;
};

// Registers the battle screen's banner kinds (70) with the window factory.
void RegisterTurnBannerKinds();

}  // namespace ov::info_windows
