// The windows of a scenario's end beside the results screen: the victory,
// defeat and withdrawal banner (GWinSlgOver, kind 39, the tactical screen's
// child 13) with its level-up variant, and the base of the game-over result
// screens with its timed steps (GWinResultBase, GWinResultGameOver, kind 86).
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_end_ports.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::ui { class UIPlayer; }
namespace ov::model {
class zqCEvent;
}

namespace ov::tactical_windows {

constexpr int KIND_SLG_OVER = 39;
constexpr int KIND_RESULT_GAME_OVER = 86;

class GWinSlgOver : public ov::app::GWindow, public ov::tactics::TacBannerPort
{
public:
    enum State
    {
        kWaiting = 0,
        kStarted = 1,
        kRunning = 2,
        kFinished = 3,
    };

    GWinSlgOver(int width, int height, int x, int y);
    ~GWinSlgOver() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnFocusLost() override;
    void OnCreate() override;

    void SetOutcome(int code) override;
    void SetResultWindow(ov::app::GWindow* results) override { results_ = results; }
    void SetCompletionEvent(ov::model::zqCEvent* ev) { completion_ = ev; }

    // One decide press (the pad pass gives it when bit 4 is new this frame).
    void Decide();
    int GetState() const { return state_; }
    bool DialogShown() const { return dialogShown_ != 0; }
    // The layout an outcome shows (0 victory, 1 defeat, 2 withdrawal, -1 none),
    // its music and its commander's line.
    static int LayoutOfOutcome(int code);
    static int MusicOfOutcome(int code);
    static int LineOfOutcome(int code);
    int ShownLayout() const { return shownLayout_; }
    ov::ui::UIPlayer* Layout(int i) const { return layouts_[std::size_t(i)]; }

protected:
    std::array<void*, 10> owned_{}; // the level-up variant's objects; none are made

private:
    // While the banner waits for its first press: its layout stops once its
    // opening has played.
    void HoldWhileWaiting();

    int state_ = kWaiting;
    ov::app::GWindow* results_ = nullptr;
    ov::model::zqCEvent* completion_ = nullptr;
    std::array<ov::ui::UIPlayer*, 4> layouts_{};
    int dialogShown_ = 0;
    uint8_t open_ = 0;
    int shownLayout_ = -1;
};

// The level-up banner: the banner's layouts and behaviour; nothing makes it
// and it owns nothing.
class GWinLevelup : public GWinSlgOver
{
public:
    using GWinSlgOver::GWinSlgOver;
};

// A window of the game-over result screens: the code of the next screen,
// stored when its child 0 reports, and a list of timed steps.
class GWinResultBase : public ov::app::GWindow
{
public:
    struct Step
    {
        int a = 0, b = 0;
        int counter = 0, limit = 0;
        // True when the walk should stop at this step for this frame.
        bool (*fn)(GWinResultBase& window, Step& step, int delta) = nullptr;
        float fraction = 0;
    };

    GWinResultBase(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}

    void Open(int how) override;
    void OnCreate() override;
    void DrawContents(uint32_t) override {}

    bool HasNextCode() const { return pendingCode_ != 0; }
    int TakeNextCode();
    void SetOwner(ov::app::AWindow* owner);
    void StoreNextCode();
    bool CodeTaken() const { return codeTaken_ != 0; }

    void AddStep(int a, int b, int limit, bool (*fn)(GWinResultBase&, Step&, int));
    // 1 when a step still below its limit asked to stop the walk, else 0.
    int RunSteps(int delta);
    std::size_t StepCount() const { return steps_.size(); }
    const Step& StepAt(std::size_t i) const { return steps_[i]; }
    // The two step functions: advance the counter (and its fraction), or only wait.
    static bool AdvanceStep(GWinResultBase& window, Step& step, int delta);
    static bool WaitStep(GWinResultBase& window, Step& step, int delta);

private:
    std::vector<Step> steps_;
    ov::app::AWindow* owner_ = nullptr;
    int pendingCode_ = 0;
    uint8_t codeTaken_ = 0;
};

class GWinResultGameOver : public GWinResultBase
{
public:
    GWinResultGameOver(int width, int height, int, int) : GWinResultBase(width, height, 0, 0) {}
    int ProcessPointer() override;
    void OnChildNotify(int id, int value) override;
};

// The application's pending code (the next screen), which the windows placed
// under the game-over screen set; reset clears it while reading.
int TakePendingCode(bool reset);
void SetPendingCode(int code);

}  // namespace ov::tactical_windows
