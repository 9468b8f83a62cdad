// What the mission request page and the training list page share: the list
// of stages on the left (title, cleared mark, the title under the cursor
// sliding when it is too wide) and a detail layout beside it, the cursor,
// the choice that hands a stage to the home screen and fades out, the way
// back to the script with "COMMAND_ID" 0, and the closing that gives the
// home screen its menu back.
#pragma once

#include "home/home_page.h"

#include <string>

namespace ov::ui { class UIPlayer; }

namespace ov::home {

class GHomeStageList : public GHomeBase
{
public:
    bool IsFinished() override { return finished_; }
    void Update(uint32_t time) override;
    void Close() override;

    // The list's events (1 cursor moved, 2 chosen, 4 back, 13 moved by the
    // pointer) with the list's index, and the layout messages (8 opened, 9
    // closed) of the layout whose closing ends the page.
    void OnListEvent(int event, int index);
    void OnLayoutEvent(int event);

    int Cursor() const;
    // Set from the choice until the page has closed: further choices do nothing.
    bool Leaving() const { return leaving_; }
    // How far the title under the cursor stands left of its place.
    float TitleShift() const { return shift_; }

protected:
    explicit GHomeStageList(GMainWinHome* home) : GHomeBase(home) {}

    // Makes the list and the detail layout; the closing of the detail
    // (endOnDetail) or of the list ends the page.
    void MakeLayouts(const char* detailFile, bool endOnDetail);
    // Opens both layouts and marks the page ready.
    void OpenLayouts();
    // The rows from the entries, then the detail of the entry under the cursor.
    void RefreshRows();

    virtual int EntryCount() const = 0;
    virtual int EntryStage(int entry) const = 0;
    virtual const char* EntryTitle(int entry) const = 0;
    virtual void ShowDetail(int entry) = 0;
    // The page's own part of a choice (before the stage is handed over).
    virtual void OnChosen(int entry) { (void)entry; }
    virtual bool CanGoBack() const { return true; }
    virtual void OnOpened() {}
    // The way back was taken (before the layouts close).
    virtual void OnGoingBack() {}

    ov::ui::UIPlayer* list_ = nullptr;
    ov::ui::UIPlayer* detail_ = nullptr;

private:
    void CloseLayouts();
    static void OnListCallback(int event, int a, int b, void* data);
    static void OnLayoutCallback(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);

    bool endOnDetail_ = false;
    bool finished_ = false;
    bool leaving_ = false;
    int cursor_ = 0;
    int slide_ = 0;
    float baseX_ = 0, baseY_ = 0;
    float shift_ = 0;
};

} // namespace ov::home
