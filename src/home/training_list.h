// The training list page: the training maps the campaign has unlocked (their
// "m%03d_select_flag" exists, whatever its value) whose map file exists.
// The training under the cursor shows its title, its value, one icon per
// side in play, its description cut into lines of 34 characters and a
// mini-map of its map. Choosing one hands its stage to the home screen and
// fades out; backing out resumes the script with "COMMAND_ID" 0.
#pragma once

#include "engine/core/array16.h"
#include "engine/ui/text_wrap.h"
#include "home/home_page.h"

#include <string>

class UIPlayer;
class CDrawSurface;

namespace ov::model {
struct TrainingInfoRecord;
}

namespace ov::home {

class GHomeFacilityTrainingList : public GHomeBase
{
public:
    static constexpr int kDescriptionChars = 34;
    static constexpr int kTrainingCount = 300;

    explicit GHomeFacilityTrainingList(GMainWinHome* home);
    ~GHomeFacilityTrainingList() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_; }
    void Update(uint32_t time) override;
    virtual void BuildUI();

    void OnListEvent(int event, int index);
    void OnLayoutEvent(int event);

    // What tools and tests read.
    int EntryCount() const { return entries_.GetCount(); }
    const model::TrainingInfoRecord& Entry(int i) const;
    int Cursor() const;
    // The detail of the training under the cursor.
    const std::string& DetailTitle() const { return detailTitle_; }
    const std::string& DetailValue() const { return detailValue_; }
    const StringList& DetailLines() const { return lines_; }
    int SidesInPlay() const { return sides_; }
    int MiniMapWidth() const { return mapWidth_; }
    int MiniMapHeight() const { return mapHeight_; }
    bool Leaving() const { return leaving_; }
    float NameShift() const { return nameShift_; }

private:
    void RefreshRows();
    void ShowDetail(int entry);
    void CloseLayouts();
    static void OnListCallback(int event, int a, int b, void* data);
    static void OnLayoutCallback(int event, UIPlayer* player, uint32_t bits, void* data);

    UIPlayer* list_ = nullptr;
    UIPlayer* detail_ = nullptr;
    int slide_ = 0;
    float baseX_ = 0, baseY_ = 0;
    Array16 entries_;
    bool finished_ = false;
    bool leaving_ = false;
    int cursor_ = 0;
    std::string detailTitle_, detailValue_;
    StringList lines_;
    int sides_ = 0, mapWidth_ = 0, mapHeight_ = 0;
    float nameShift_ = 0;
};

} // namespace ov::home
