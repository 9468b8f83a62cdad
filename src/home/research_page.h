// GHomeLaboResearch: the laboratory's research page. It lists the weapon
// types the corps fields that can be researched (by class tab), shows the
// one under the cursor with its research level, its armament sets and
// slots, and buys the next level through its dialog.
#pragma once

#include "home/home_page.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::home {

inline constexpr const char* kResearchListFile = "UI/160_WEAPON_STUDY_LIST.MNU";
inline constexpr const char* kResearchDialogFile = "UI/163_WEAPON_STUDY_DIALOG.MNU";
// Pad bits of the page.
inline constexpr uint32_t kResearchAccept = 0x4, kResearchBack = 0x2, kResearchPreviousTab = 0x100,
                          kResearchNextTab = 0x400, kResearchSetForward = 0x10, kResearchSetBack = 0x20;

class GHomeLaboResearch : public GHomeBase
{
public:
    explicit GHomeLaboResearch(GMainWinHome* home) : GHomeBase(home) {}
    ~GHomeLaboResearch() override;
    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_; }

    void BuildUI();
    void RebuildWeaponList(bool resetCursor);
    void RefreshRows();
    void RefreshDetail();
    void FillResearchDialog();
    void OnListEvent(int event);
    void OnListLayoutEvent(int event, uint32_t triggered);
    void OnResearchDialogEvent(int event, uint32_t triggered);
    void OnSetDialogEvent(int event, uint32_t triggered);

    // For the tests and tools.
    ov::ui::UIPlayer* Layout(int i) const { return layouts_[size_t(i)]; }
    const std::vector<int>& Weapons() const { return weapons_; }
    int ClassTab() const { return classTab_; }
    int Cursor() const;
    int SetRow() const;
    bool DialogOpen() const;

private:
    void CloseDialog(int i);

    std::vector<int> weapons_;
    std::array<ov::ui::UIPlayer*, 3> layouts_{};
    int classTab_ = 0;
    bool finished_ = false;
    int tappedRow_ = 0;
};

} // namespace ov::home
