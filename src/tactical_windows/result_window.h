// GWinResult (kind 130, the tactical screen's child 49 at a scenario's end):
// the results screen. It rates the battle for the result side on its
// evaluation page (ranks, multiplier, the bonus paid into the side's funds),
// shows per-turn share charts of all sides and the details of the four
// categories, and on the player's confirm in its leave dialog writes the
// battle back into the corps, fades out, answers the turn thread and tells
// the screen, which leaves the scenario.
#pragma once

#include "app/gwindow.h"
#include "tactical_windows/result_list.h"
#include "tactical_windows/result_scoring.h"
#include "tactics/screen/tac_end_ports.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::app { class CFooterUtil; }
namespace ov::ui { class UIPlayer; }
namespace ov::platform { struct PadRecord; }
namespace ov::model {
class zqCEvent;
}

namespace ov::tactical_windows {

class GWinResult : public ov::app::GWindow, public ov::tactics::TacResultPort, public ResultListOwner
{
public:
    enum Page
    {
        kCharts = 0,
        kEvaluation = 1,
        kDetails = 2,
        kLeaveDialog = 4,
    };
    // Frames after the opening at which the evaluation rows sound.
    static constexpr std::array<int, 5> kRevealFrames = {47, 100, 159, 220, 270};

    GWinResult(int width, int height, int x, int y);
    ~GWinResult() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override;
    void OnPCFooterCallback(void* footer, int menu, int button, int event, int item) override;

    virtual void Evaluate();
    virtual void OnEvaluated() {}
    virtual void CommitToCorps();
    virtual void OnReset() {}
    virtual void OnDestroy() {}
    void SetReplyEvent(ov::model::zqCEvent* ev) override { reply_ = ev; }
    // Notification 28 of the formation window asks for nothing this window holds.
    void OnScreenRequest(int) override {}
    // A result list's cursor request: the details page's list of the tab
    // shown puts its cursor on row n (clamped to its rows), scrolled so the
    // row shows.
    void SetCursorPosition(int n) override;

    void SetPage(int page);
    int HandleInput(const ov::platform::PadRecord& record);
    // 0 the left arrow, 1 the right one, -1 neither.
    int HitTestChartArrows(float x, float y) const;
    void BuildChart(int kind);
    void DrawChart();
    void BuildDetailTab(int tab);
    void LoadResultPoints();
    void OnTabListEvent(int event, int value);
    void OnDetailListEvent(int event);
    void OnDialogEvent(int event);
    // The leave dialog's close animation ended: the fade out, then the close.
    void PollFadeAndClose();

    int GetPage() const { return page_; }
    int GetDetailTab() const { return tab_; }
    int GetChartKind() const { return chartKind_; }
    int GetResultSide() const { return resultSide_; }
    int GetFrame() const { return frame_; }
    bool CommitPending() const { return commitPending_ != 0; }
    int CommitCount() const { return commits_; }
    const resultscore::Evaluation& Evaluation() const { return evaluation_; }
    const std::vector<resultscore::ResultPointRecord>& Points() const { return points_; }
    const resultscore::ChartValues& ChartValues() const { return chart_; }
    bool RevealFlag(int row) const { return reveal_[size_t(row)] != 0; }
    int GetGradePercentage() const { return grade_; }
    ov::ui::UIPlayer* Layout(int i) const { return layouts_[size_t(i)]; }
    // The reveal sounds played so far (tests).
    const std::vector<int>& SoundsPlayed() const { return sounds_; }
    // The colour a side's band is drawn in at the frame counter (the
    // highlighted side pulses).
    static std::array<uint8_t, 3> PulseColour(std::array<uint8_t, 3> colour, int counter);
    static std::array<uint8_t, 3> SideColour(int side);

private:
    void PlaySound(int effect);
    void ShowRankRow(int row);
    void FillDetailTab(int tab, const resultscore::TabResult& r);

    int grade_ = 0;
    int resultSide_ = 0;
    ov::model::zqCEvent* reply_ = nullptr;
    int frame_ = 0;
    uint8_t commitPending_ = 1;
    std::array<ov::ui::UIPlayer*, 5> layouts_{};
    std::vector<resultscore::ResultPointRecord> points_;
    bool pointsLoaded_ = false;
    int page_ = kCharts, prevPage_ = kCharts;
    int tab_ = 0;
    std::array<int, 4> tabScores_{}, tabMaxima_{};
    std::array<uint8_t, 5> reveal_{};
    int chartKind_ = 3;
    resultscore::ChartValues chart_{};
    int chartRecords_ = 0;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    resultscore::Evaluation evaluation_{};
    int commits_ = 0;
    bool fading_ = false;
    std::vector<int> sounds_;
};

// The results window's kind with the window factory.
void RegisterResultKind();

}  // namespace ov::tactical_windows
