// The briefing (kind 59): the stage preparation screen's child 0, shown once
// the scenario map has loaded. Four pages: the outline, the operation (map
// title, area picture, mini-map), the victory conditions and, for a training
// mission, the training page with the map's figures, its bases by kind and
// the table of sides. The three text pages show the texts of the map's
// scenario block, cut into lines of 23 characters. The player pages through
// it; the confirm comes only from the footer (the stage preparation hands its
// clicks to HandleInput), a cancel backs out to the home base (refused during
// the tutorial). When it has faded out it closes, records home entry reason 3
// and the preparation screen reads IsCancelled.
#pragma once

#include "app/gwindow.h"
#include "app/stage_briefing.h"
#include "engine/ui/text_wrap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::model {
class KVORDocument;
}

namespace ov::script {

// The pad bits the briefing reads.
inline constexpr uint32_t BRIEF_PAD_CONFIRM = 0x4, BRIEF_PAD_CANCEL = 0x2, BRIEF_PAD_CYCLE = 0x1,
                          BRIEF_PAD_PREVIOUS = 0x100, BRIEF_PAD_NEXT = 0x400, BRIEF_PAD_UP = 0x800,
                          BRIEF_PAD_DOWN = 0x200;

// Where the three briefing texts start in the scenario block.
inline constexpr std::array<size_t, 3> kBriefingTextOffsets = {66, 4934, 9732};
inline constexpr int kBriefingLineChars = 23;

// The briefing text k (0-2) of a scenario block: from its offset to its first
// zero byte, never past the block's end; empty for a block too short.
std::string BriefingText(const std::vector<uint8_t>& block, int k);

// The text key of a side's kind in the briefing's side table, chosen by the
// side's play value: 0 takes no part, 1 a person plays it, 2 the computer.
// Any other value reads as taking no part.
const char* SideKindTextKey(uint8_t play);

class GWinTacData : public ov::app::GWindow, public ov::app::AStageBriefing
{
public:
    static constexpr int KIND = 59;
    enum State : int16_t
    {
        STATE_CLOSED = 0,
        STATE_RELEASE = 1,
        STATE_OPENING = 2,
        STATE_SHOWING = 4,
        STATE_CLOSING = 5,
    };
    enum Slot
    {
        SLOT_OUTLINE = 0,
        SLOT_OPERATION = 1,
        SLOT_CONDITIONS = 2,
        SLOT_TRAINING = 3,
        SLOT_BACKGROUND = 4,
        SLOT_FOOTER = 5, // kept empty: the preparation screen owns the footer
        SLOTS = 6,
    };
    static constexpr int PAGES = 4;
    static constexpr int TRAINING_MISSION = 2;

    GWinTacData(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinTacData() override;

    void OnCreate() override;
    void Open(int mode) override;
    void Close(int mode) override;
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void OnChildNotify(int, int) override {}

    void BuildPages();
    void ReleasePages();
    void HandleInput(const ov::platform::PadRecord& pad) override;
    void RefreshPages(bool animate);

    bool IsCancelled() const override { return cancelled_ != 0; }
    int GetChosenTraining() const override { return chosenTraining_; }

    int GetState() const { return state_; }
    int GetPage() const { return page_; }
    int GetMissionKind() const { return missionKind_; }
    bool IsBuilt() const { return built_; }
    int GetLastSideRow() const { return lastSideRow_; }
    const ov::ui::StringList& Lines(int list) const { return lines_[size_t(list)]; }
    ov::ui::UIPlayer* Layout(int slot) const { return layouts_[size_t(slot)]; }
    // Base counts by land flag (bits 0-2, bit 3, bit 4) of the last build.
    const std::array<int, 3>& BaseCounts() const { return baseCounts_; }

private:
    void BuildMiniMap(model::KVORDocument& doc);
    void BuildAreaPictures(int stage);
    void BuildTexts(const model::KVORDocument* doc);
    void BuildStageTexts(const model::KVORDocument* doc, int stage);
    void BuildBases(const model::KVORDocument& doc);
    void BuildSideTable(model::KVORDocument& doc);
    // Only a training mission's chosen row shows the list's cursor.
    void ShowTrainingCursor();
    // Whether the side table's row holds a side taking part (a training may
    // be played from it).
    bool TrainingRowPlayable(int row) const;
    static void OnTextListEvent(int event, int a, int b, void* data);

    std::array<ov::ui::UIPlayer*, SLOTS> layouts_{};
    std::array<ov::ui::StringList, 3> lines_;
    int16_t state_ = STATE_CLOSED;
    int page_ = 0;
    int missionKind_ = 0;
    uint8_t cancelled_ = 0;
    int chosenTraining_ = 0;
    int lastSideRow_ = -1;
    std::vector<uint8_t> miniMap_;
    bool built_ = false;
    uint8_t inputIdle_ = 0;
    std::array<int, 3> baseCounts_{};
};

void RegisterBriefingWindowKind();

} // namespace ov::script
