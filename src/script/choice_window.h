// The story's choice window (kind 28): the items a choice command adds, a
// cursor, and the item the player picked.
#pragma once

#include "app/gwindow.h"

#include <string>
#include <vector>

namespace ov::script {

class GWinSCSelect : public GWindow
{
public:
    static constexpr int KIND = 28;
    static constexpr int MAX_ITEMS = 8;

    GWinSCSelect(int width, int height, int x, int y) : GWindow(width, height, x, y) {}

    void ClearChoices();
    void AddChoice(int value, const char* text);
    void OpenChoices() { shown_ = true; }
    bool IsShown() const { return shown_; }
    // A direction or confirm key first places the cursor on item 0.
    void MoveCursor(int item);
    void Choose(int item);
    bool IsChosen() const { return shown_ && chosen_ >= 0; }
    int GetChosenValue() const { return chosen_ >= 0 ? values_[chosen_] : -1; }
    int Count() const { return static_cast<int>(values_.size()); }
    int Cursor() const { return cursor_; }
    const std::string& Text(int i) const { return texts_[i]; }

private:
    bool shown_ = false;
    int cursor_ = -1;
    int chosen_ = -1;
    std::vector<int> values_;
    std::vector<std::string> texts_;
};

} // namespace ov::script
