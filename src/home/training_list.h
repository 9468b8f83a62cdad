// The training list page: the training maps the campaign has unlocked (their
// "m%03d_select_flag" exists, whatever its value) whose map file exists.
// The training under the cursor shows its title, its value, one icon per
// side in play, its description cut into lines of 34 characters and a
// mini-map of its map. Choosing one hands its stage to the home screen and
// fades out; backing out resumes the script with "COMMAND_ID" 0.
#pragma once

#include "engine/core/array16.h"
#include "engine/ui/text_wrap.h"
#include "home/stage_list_page.h"
#include "model/document_tables.h"

#include <string>

namespace ov::home {

class GHomeFacilityTrainingList : public GHomeStageList
{
public:
    static constexpr int kDescriptionChars = 34;
    static constexpr int kTrainingCount = 300;

    explicit GHomeFacilityTrainingList(GMainWinHome* home) : GHomeStageList(home) {}
    ~GHomeFacilityTrainingList() override;

    void Open() override;
    void Close() override;
    virtual void BuildUI();

    // What tools and tests read.
    int EntryCount() const override { return entries_.GetCount(); }
    const model::TrainingInfoRecord& Entry(int i) const
    {
        return *static_cast<const model::TrainingInfoRecord*>(entries_.At(i)->record);
    }
    // The detail of the training under the cursor.
    const std::string& DetailTitle() const { return detailTitle_; }
    const std::string& DetailValue() const { return detailValue_; }
    const ov::ui::StringList& DetailLines() const { return lines_; }
    int SidesInPlay() const { return sides_; }
    int MiniMapWidth() const { return mapWidth_; }
    int MiniMapHeight() const { return mapHeight_; }

protected:
    int EntryStage(int entry) const override { return Entry(entry).Number(); }
    const char* EntryTitle(int entry) const override { return Entry(entry).Title(); }
    void ShowDetail(int entry) override;

private:
    void ShowMiniMap(const void* mapFile);

    ov::core::Array16 entries_;
    std::string detailTitle_, detailValue_;
    ov::ui::StringList lines_;
    int sides_ = 0, mapWidth_ = 0, mapHeight_ = 0;
};

} // namespace ov::home
