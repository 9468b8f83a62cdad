#include "script/choice_window.h"

namespace ov::script {

void GWinSCSelect::ClearChoices()
{
    shown_ = false;
    values_.clear();
    texts_.clear();
    cursor_ = -1;
    chosen_ = -1;
}

void GWinSCSelect::AddChoice(int value, const char* text)
{
    if (Count() >= MAX_ITEMS)
        return;
    values_.push_back(value);
    texts_.emplace_back(text ? text : "");
}

void GWinSCSelect::MoveCursor(int item)
{
    if (item < 0 || item >= Count())
        return;
    cursor_ = item;
    chosen_ = -1;
}

void GWinSCSelect::Choose(int item)
{
    if (item < 0 || item >= Count())
        return;
    cursor_ = item;
    chosen_ = item;
}

} // namespace ov::script
