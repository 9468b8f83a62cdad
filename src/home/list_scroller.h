// The visible rows of a list window that shows a few rows of a longer list:
// which item each row shows and where it stands, with a smooth one-row
// scroll animation and an optional wrap-around. The rows form a ring, so the
// window's row objects are reused as the list scrolls. Draws nothing.
#pragma once

#include <cstddef>
#include <vector>

namespace ov::home {

class ListScroller
{
public:
    ListScroller() = default;
    ~ListScroller() { Release(); }

    void Release();
    void Setup(int n, int base, int step, int frames);
    void Reset(int total, int offset, bool wrapAllowed);
    void ScrollTo(int first, bool clamp);
    bool CanScrollForward() const;
    bool CanScrollBackward() const;
    bool ScrollForward();
    bool ScrollBackward();
    bool PageForward();
    bool PageBackward();
    // One animation frame; true while the rows still slide.
    bool Animate();
    bool IsRowValid(int row) const;
    int GetCurrentSlot() const;
    int GetSlotAfter(int k) const;
    int GetItemIndex(int row) const;
    int GetRowPosition(int row) const;

    int RowCount() const { return rowCount_; }
    int Top() const { return top_; }
    int Bottom() const { return bottom_; }
    int Mark() const { return mark_; }
    int MovedSlot() const { return movedSlot_; }
    bool Wraps() const { return wrap_; }
    int AnimDir() const { return animDir_; }

private:
    struct Row
    {
        int item = 0;
        int position = 0;
    };
    int Wrapped(int x) const;
    int Item(int slot) const { return rows_[std::size_t(slot)].item; }
    void Fill(int first, int sign, int shift);

    std::vector<Row> rows_;
    int rowCount_ = 0;
    int base_ = 0;
    int step_ = 0;
    int animFrames_ = 0;
    int animCounter_ = 0;
    int animDir_ = 0;
    int top_ = 0;
    int bottom_ = 0;
    int mark_ = 0;
    int movedSlot_ = -1;
    int total_ = 0;
    int offset_ = 0;
    bool wrap_ = false;
};

} // namespace ov::home
