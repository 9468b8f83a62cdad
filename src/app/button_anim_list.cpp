/*
 * Keeps a state, a countdown and a frame for each drawn button and works out from them which three
 * sheet cells it shows. The owner adds elements, sets states and calls UpdateAll once a frame,
 * then reads Parts and Cells to draw. Indexes outside the list are harmless: setters do nothing
 * and getters answer -1.
 */
#include "app/button_anim_list.h"

#include <cstddef>

namespace ov::app {

int ButtonAnimList::Add(int partA, int partB, int partC)
{
    Element e;
    e.parts = {partA, partB, partC};
    elements_.push_back(e);
    return Count() - 1;
}

const ButtonAnimList::Element* ButtonAnimList::At(int index) const
{
    return index >= 0 && index < Count() ? &elements_[size_t(index)] : nullptr;
}

void ButtonAnimList::SetState(int index, int state)
{
    if (!At(index))
        return;
    Element& e = elements_[size_t(index)];
    e.state = state;
    // SetCountdown must follow SetState, since this reset would wipe an earlier value and Finished
    // would be true at once for a pressed element.
    e.countdown = 0;
    e.frame = 0;
}

void ButtonAnimList::SetCountdown(int index, int frames)
{
    if (At(index))
        elements_[size_t(index)].countdown = frames;
}

void ButtonAnimList::UpdateAll()
{
    for (Element& e : elements_) {
        if (e.state == APPEARING && e.frame < 2)
            ++e.frame;
        else if (e.state == PRESSED && e.countdown > 0)
            --e.countdown;
    }
}

int ButtonAnimList::FirstPressed() const
{
    for (int i = 0; i < Count(); ++i)
        if (elements_[size_t(i)].state == PRESSED)
            return i;
    return -1;
}

bool ButtonAnimList::Finished(int index) const
{
    const Element* e = At(index);
    return e && e->state == PRESSED && e->countdown <= 0;
}

int ButtonAnimList::StateOf(int index) const
{
    const Element* e = At(index);
    return e ? e->state : -1;
}

std::array<int, 3> ButtonAnimList::Parts(int index) const
{
    const Element* e = At(index);
    return e ? e->parts : std::array<int, 3>{-1, -1, -1};
}

std::array<int, 3> ButtonAnimList::Cells(int index) const
{
    const Element* e = At(index);
    if (!e)
        return {-1, -1, -1};
    switch (e->state) {
    case APPEARING: {
        const int n = e->frame < 2 ? e->frame : 2;
        // Frames 0, 1 and 2 give cells 22-24, 25-27 and 28-30.
        return {22 + 3 * n, 23 + 3 * n, 24 + 3 * n};
    }
    case PRESSED:
        // The cells swap every three counts: countdown 5 to 3 shows 25-27, then 2 to 0 shows
        // 28-30, so the blink ends on that set.
        if ((e->countdown / 3) % 2 == 0)
            return {28, 29, 30};
        return {25, 26, 27};
    default:
        return {19, 20, 21};
    }
}

}  // namespace ov::app
