// ButtonAnimList: the animation of a dialog's drawn buttons. Each element is
// bound to three entries of the dialog's sprite-part table (the left, middle
// and right piece of a button) and shows three cells of the sheet by its
// state: idle, appearing (three frames, then holding the last) or pressed
// (blinking as its countdown falls to 0).
#pragma once

#include <array>
#include <vector>

namespace ov::app {

class ButtonAnimList
{
public:
    enum State
    {
        IDLE = 0,
        APPEARING = 1,
        PRESSED = 2,
    };

    void Clear() { elements_.clear(); }
    // Binds a new element to three part entries; its index.
    int Add(int partA, int partB, int partC);
    // A change of state resets the element's countdown (and its frame) to 0.
    void SetState(int index, int state);
    void SetCountdown(int index, int frames);
    // One frame of every element.
    void UpdateAll();
    // The first element in the pressed state, -1 none.
    int FirstPressed() const;
    // The element is pressed and its countdown has run out.
    bool Finished(int index) const;

    int Count() const { return int(elements_.size()); }
    int StateOf(int index) const;
    // The part entries of the element and the sheet cells they show now.
    std::array<int, 3> Parts(int index) const;
    std::array<int, 3> Cells(int index) const;

private:
    struct Element
    {
        std::array<int, 3> parts{};
        int state = IDLE;
        int countdown = 0;
        int frame = 0;
    };
    const Element* At(int index) const;
    std::vector<Element> elements_;
};

}  // namespace ov::app
