// The mission request page: the missions the campaign has opened (their
// "m%03d_select_flag" above 0), each with its cleared mark; the mission under
// the cursor shows its description, its area picture placed on the area map
// and its title. Choosing one sets the mission title, hands the stage to the
// home screen and fades out; backing out resumes the script with
// "COMMAND_ID" 0 (refused while "tutorial_status" is 3).
#pragma once

#include "home/home_page.h"
#include "model/document_tables.h"

#include <string>
#include <vector>

class UIPlayer;

namespace ov::home {

class GHomeFacilityRequestList : public GHomeBase
{
public:
    // Where the area map's picture positions count from.
    static constexpr int kOriginX = 126, kOriginY = 68;
    static constexpr int kMissionCount = 300;

    explicit GHomeFacilityRequestList(GMainWinHome* home);
    ~GHomeFacilityRequestList() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_; }
    void Update(uint32_t time) override;
    virtual void BuildUI();

    // The list's events (1 cursor moved, 2 chosen, 4 back, 13 scrolled) with
    // the list's index, and the panel layout's messages (8 opened, 9 closed).
    void OnListEvent(int event, int index);
    void OnPanelMessage(int event);

    // What tools and tests read.
    int RequestCount() const { return int(requests_.size()); }
    const model::ScenarioInfoRecord& Request(int i) const { return requests_[size_t(i)]; }
    bool RequestCleared(int i) const;
    int Cursor() const;
    int PictureX() const { return pictureX_; }
    int PictureY() const { return pictureY_; }
    const std::string& PanelTitle() const { return panelTitle_; }
    const std::string& PanelDescription() const { return panelDescription_; }
    bool Closing() const { return closing_; }
    float TitleShift() const { return titleShift_; }

private:
    void RefreshRows();
    void RefreshPanel();
    void CloseLayouts();
    static void OnListCallback(int event, int a, int b, void* data);
    static void OnLayoutCallback(int event, UIPlayer* player, uint32_t bits, void* data);

    UIPlayer* list_ = nullptr;
    UIPlayer* panel_ = nullptr;
    std::vector<model::ScenarioInfoRecord> requests_;
    float baseX_ = 0, baseY_ = 0;
    int marquee_ = 0;
    int cursor_ = 0;
    bool finished_ = false;
    bool closing_ = false;
    bool linkLine_ = false;
    int pictureX_ = 0, pictureY_ = 0;
    std::string panelTitle_, panelDescription_;
    float titleShift_ = 0;
};

} // namespace ov::home
