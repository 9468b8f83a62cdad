// SLGListsInfo (the tactical screen's child 72): the battle screen's large
// tabbed reference window. Tabs: terrain (four sub-pages of the terrain
// table), the weapon catalogue, the situation of side 0 with the chart of its
// per-turn history, side 0's troops followed by its log of troops lost, and
// the mandate (outline, operation, victory conditions). It only reads the
// game document; deciding a troop on the troops tab moves the map cursor onto
// it and closes the window.
//
// The catalogue tab is the home base's weapon catalogue in its battle-screen
// form (mode 1) on every weapon the document knows; its filter window pauses
// and resumes this window's frame layout.
#pragma once

#include "app/gwindow.h"
#include "engine/ui/text_wrap.h"
#include "home/weapon_catalogue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::app { class CFooterUtil; }
namespace ov::ui { class UIPlayer; }
namespace ov::model {
struct TroopRecord;
struct WeaponInfo_t;
}

namespace ov::info_windows {

// The history chart's extents: X counts records (at least 5, up to a multiple
// of 5), Y the values (at least 10, up to a multiple of 10).
struct ListsChartExtent
{
    int x = 5, y = 10;
};
ListsChartExtent ListsChartExtents(const std::vector<int>& values);
// The chart's points: the origin, then one point per value; the quotients are
// whole numbers taken before they are added to the origin.
struct ListsChartPoint
{
    int x = 0, y = 0;
};
std::vector<ListsChartPoint> ListsChartPoints(int ox, int oy, int width, int height, const std::vector<int>& values);

// The lines of a mandate text: the text at `offset` of the scenario block,
// ending at a zero byte or at the end of the block, cut at 23 characters.
void WrapMandateText(const std::vector<uint8_t>& block, size_t offset, ov::ui::StringList* lines);

class SLGListsInfo : public ov::app::GWindow, public ov::home::CatalogueHostWindow
{
public:
    static constexpr int TABS = 5;
    static constexpr int LAYOUTS = 10;
    static constexpr int INPUT_LOCK_FRAMES = 10;
    static constexpr uint32_t TROOPS_LIST = 0x4AD2D8A6u;

    SLGListsInfo(int width = 0, int height = 0, int x = 0, int y = 0);
    ~SLGListsInfo() override;
    SLGListsInfo(const SLGListsInfo&) = delete;
    SLGListsInfo& operator=(const SLGListsInfo&) = delete;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override {}
    void OnPCFooterCallback(void* menu, int result, int action, int first, int second) override;

    void ShowCurrentTab();
    void ShowSubPage();
    void RebuildPages(bool all);
    void BuildLandPage();
    void BuildMandatePages();
    void BuildSituationPage();
    void BuildTroopsPage();
    void SelectFooter();
    void DrawHistoryChart();
    // The catalogue's filter window pauses and resumes the frame layout.
    void PauseMainLayout() override;
    void ResumeMainLayout() override;

    void OnFrameEvent(int event, uint32_t keys);
    void OnTabEvent(int event, int value);
    void OnLandButtonEvent(int event, int value);
    void OnLandListEvent(int event);
    void OnMandateListEvent(int event);
    void OnSituationListEvent(int event);
    void OnTroopsListEvent(int event, int value, int third);

    // For the tests and tools.
    ov::ui::UIPlayer* Layout(int i) const { return layouts_[size_t(i)]; }
    int CurrentTab() const { return tab_; }
    int SubPage(int tab) const { return subPage_[size_t(tab)]; }
    int SubPageCount(int tab) const { return subCount_[size_t(tab)]; }
    int InputLock() const { return inputLock_; }
    int ChartCounter() const { return chartCounter_; }
    const ov::ui::StringList& MandateLines(int page) const { return lines_[size_t(page)]; }
    const std::vector<ov::model::TroopRecord*>& Troops() const { return troops_; }
    const ov::home::GDatabase* Catalogue() const { return catalogue_.get(); }
    ov::home::GDatabase* Catalogue() { return catalogue_.get(); }
    // The stage the last Open read ("Select_Stage_ID", -1 when absent).
    int Stage() const { return stage_; }
    // The segments the chart drew in the last frame.
    int ChartSegmentsDrawn() const { return segmentsDrawn_; }
    // The sub-page shown of tab 0 or 4 (the layout open among its pages).
    int ShownSubPage(int tab) const;

private:
    void OpenLayout(int i);
    void CloseLayoutAnimated(int i);
    void CloseAll();
    int SelectedTab() const;
    void StepSubPage(int delta);
    void FillMandateTitles();

    int openArg_ = 0;
    std::unique_ptr<ov::home::GDatabase> catalogue_;
    bool mandatePending_ = true;
    std::array<ov::ui::StringList, 3> lines_;
    std::vector<ov::model::TroopRecord*> troops_;
    std::array<ov::ui::UIPlayer*, LAYOUTS> layouts_{};
    std::array<int, TABS> subPage_{};
    std::array<int, TABS> subCount_{};
    bool closeRequest_ = false;
    int inputLock_ = 0;
    int tab_ = 0;
    int lastTroopsValue_ = 0;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    int chartCounter_ = 0;
    std::array<int, 4> lastScroll_{-1, -1, -1, -1};
    int stage_ = -1;
    int segmentsDrawn_ = 0;
};

}  // namespace ov::info_windows
