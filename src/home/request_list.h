// The mission request page: the missions the campaign has opened (their
// "m%03d_select_flag" above 0), each with its cleared mark; the mission under
// the cursor shows its description, its area picture placed on the area map
// and its title. Choosing one sets the mission title, hands the stage to the
// home screen and fades out; backing out resumes the script with
// "COMMAND_ID" 0 (refused while "tutorial_status" is 3).
#pragma once

#include "home/stage_list_page.h"
#include "engine/ui/ui_math.h"
#include "model/document_tables.h"

#include <string>
#include <vector>

namespace ov::home {

class GHomeFacilityRequestList : public GHomeStageList
{
public:
    // Where the area map's picture positions count from.
    static constexpr int kOriginX = 126, kOriginY = 68;
    static constexpr int kMissionCount = 300;

    explicit GHomeFacilityRequestList(GMainWinHome* home) : GHomeStageList(home) {}
    ~GHomeFacilityRequestList() override;

    void Open() override;
    void Close() override;
    virtual void BuildUI();

    // What tools and tests read.
    int RequestCount() const { return int(requests_.size()); }
    const model::ScenarioInfoRecord& Request(int i) const { return requests_[size_t(i)]; }
    bool RequestCleared(int i) const;
    int PictureX() const { return pictureX_; }
    int PictureY() const { return pictureY_; }
    const std::string& PanelTitle() const { return panelTitle_; }
    const std::string& PanelDescription() const { return panelDescription_; }
    bool Closing() const { return Leaving(); }
    // The white line from the cursor row's mark to the area picture, drawn
    // once the panel has opened and until the way back is taken.
    bool LinkLineShown() const { return linkShown_; }
    ov::ui::UIPoint LinkFrom() const { return linkFrom_; }
    ov::ui::UIPoint LinkTo() const { return linkTo_; }

protected:
    int EntryCount() const override { return RequestCount(); }
    int EntryStage(int entry) const override { return Request(entry).Number(); }
    const char* EntryTitle(int entry) const override { return Request(entry).Title(); }
    void ShowDetail(int entry) override;
    void OnChosen(int entry) override;
    bool CanGoBack() const override;
    void OnOpened() override;
    void OnGoingBack() override;

private:
    static constexpr float kLinkMarkHalf = 8.0f, kLinkOffset = 8.0f;
    static constexpr uint32_t kLinkColour = 0xFFFFFFFFu;

    void RefreshPanel();
    void DrawLinkLine(ov::ui::UIBaseObject* picture);

    std::vector<model::ScenarioInfoRecord> requests_;
    int pictureX_ = 0, pictureY_ = 0;
    std::string panelTitle_, panelDescription_;
    bool linkLine_ = false, linkShown_ = false;
    ov::ui::UIPoint linkFrom_{}, linkTo_{};
};

} // namespace ov::home
