// The story's choice window (kind 28): the items a choice command adds, a
// cursor, and the item the player picked, shown through the list of the
// layout "UI/701_EVENT_SELECT.MNU" (loaded on first use into draw layer 18),
// which takes the pad and pointer clicks.
#pragma once

#include "app/gwindow.h"

#include <string>
#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::script {

class GWinSCSelect : public ov::app::GWindow
{
public:
    static constexpr int KIND = 28;
    static constexpr int MAX_ITEMS = 10; // the rows of the layout's list: the most a choice carries
    static constexpr int LAYER = 18;
    static constexpr const char* LAYOUT = "UI/701_EVENT_SELECT.MNU";

    GWinSCSelect(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinSCSelect() override;

    void FrameWork(uint32_t time) override;

    void ClearChoices();
    void AddChoice(int value, const char* text);
    // Shows the items; showing restarts the layout and turns its input on.
    void OpenChoices();
    bool IsShown() const { return shown_; }
    // A direction or confirm key first places the cursor on item 0.
    void MoveCursor(int item);
    // The cursor on item 0, in the window and in its list.
    void PlaceFirstCursor();
    void Choose(int item);
    bool IsChosen() const { return shown_ && chosen_ >= 0; }
    int GetChosenValue() const { return chosen_ >= 0 ? values_[chosen_] : -1; }
    int Count() const { return static_cast<int>(values_.size()); }
    int Cursor() const { return cursor_; }
    const std::string& Text(int i) const { return texts_[i]; }
    ov::ui::UIPlayer* Layout() const { return layout_; }

private:
    void LoadLayout();
    void ShowItems();
    // Only the row under the cursor shows its cursor frame (none before the first key).
    void ShowCursor();
    static void OnListEvent(int event, int a, int b, void* data);

    bool shown_ = false;
    int cursor_ = -1;
    int chosen_ = -1;
    std::vector<int> values_;
    std::vector<std::string> texts_;
    ov::ui::UIPlayer* layout_ = nullptr;
    bool loadTried_ = false;
};

} // namespace ov::script
