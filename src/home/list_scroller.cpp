/*
 * Keeps a ring of rows that has one row more than the view, so a spare always waits just outside
 * it. mark_ names the hidden end: equal to bottom_ the spare is below, equal to top_ it is above.
 * Setup makes the rows and must come first, then Reset gives the list length. A scroll step moves
 * the hidden end to the other side, gives a row a new item where needed, and Animate slides the
 * positions to rest.
 */
#include "home/list_scroller.h"

namespace ov::home {

void ListScroller::Release()
{
    rows_.clear();
    rowCount_ = 0;
}

int ListScroller::Wrapped(int x) const
{
    // A wrap over an empty list would divide by zero; Reset never allows it.
    if (!wrap_ || total_ <= 0)
        return x;
    // The second modulo lifts negative remainders: with total_ 10, x = -1 gives -1, then 9.
    return ((x % total_) + total_) % total_;
}

// Row i shows item first + i + sign x shift, laid out from the base.
void ListScroller::Fill(int first, int sign, int shift)
{
    for (int i = 0; i < rowCount_; ++i) {
        rows_[std::size_t(i)].item = Wrapped(first + i + sign * shift);
        rows_[std::size_t(i)].position = i * step_ + base_;
    }
    top_ = 0;
    bottom_ = mark_ = rowCount_ - 1;
    movedSlot_ = -1;
}

void ListScroller::Setup(int n, int base, int step, int frames)
{
    if (n <= 0)
        return;
    rows_.assign(std::size_t(n), Row{});
    rowCount_ = n;
    base_ = base;
    step_ = step;
    animFrames_ = frames;
    animDir_ = 0;
    total_ = n - 1;
    offset_ = 0;
    wrap_ = false;
    Fill(0, 0, 0);
}

void ListScroller::Reset(int total, int offset, bool wrapAllowed)
{
    total_ = total < 0 ? 0 : total;
    offset_ = offset;
    // Wrapping needs enough items for the rowCount_ - 1 rows in view; with fewer, an item would
    // show twice.
    wrap_ = wrapAllowed && total_ > 0 && total_ >= rowCount_ - 1;
    Fill(0, -1, offset);
}

void ListScroller::ScrollTo(int first, bool clamp)
{
    // Stops with the last item at the bottom of the view: 10 items and 5 rows limit first to 6, so
    // 6 to 9 show and the spare holds 10, which IsRowValid refuses.
    if (clamp && !wrap_ && first + rowCount_ >= total_ + 1) {
        first = total_ - rowCount_ + 1;
        if (first < 0)
            first = 0;
    }
    Fill(first, -1, offset_);
}

bool ListScroller::CanScrollForward() const
{
    if (rowCount_ <= 0)
        return false;
    return wrap_ || Item(bottom_) + (mark_ != bottom_ ? 1 : 0) < total_ + offset_;
}

bool ListScroller::CanScrollBackward() const
{
    if (rowCount_ <= 0)
        return false;
    return wrap_ || Item(top_) - (mark_ != top_ ? 1 : 0) >= -offset_;
}

bool ListScroller::ScrollForward()
{
    movedSlot_ = -1;
    if (!CanScrollForward())
        return false;
    // With the spare above, the top row is reused: item 0 of 5 rows becomes 5 and the row joins
    // the bottom. With the spare below, its item is already right and mark_ alone changes.
    if (mark_ == top_) {
        rows_[std::size_t(top_)].item = Wrapped(Item(top_) + rowCount_);
        movedSlot_ = top_;
        top_ = (top_ + 1) % rowCount_;
        bottom_ = (bottom_ + 1) % rowCount_;
    }
    mark_ = top_;
    animDir_ = 1;
    animCounter_ = 0;
    return true;
}

bool ListScroller::ScrollBackward()
{
    movedSlot_ = -1;
    if (!CanScrollBackward())
        return false;
    if (mark_ == bottom_) {
        rows_[std::size_t(bottom_)].item = Wrapped(Item(bottom_) - rowCount_);
        movedSlot_ = bottom_;
        top_ = (top_ + rowCount_ - 1) % rowCount_;
        bottom_ = (bottom_ + rowCount_ - 1) % rowCount_;
    }
    mark_ = bottom_;
    animDir_ = 2;
    animCounter_ = 0;
    return true;
}

bool ListScroller::PageForward()
{
    movedSlot_ = -1;
    if (!CanScrollForward())
        return false;
    const int n = rowCount_;
    // A page is rowCount_ - 1 items. With offset_ 0 and rows 0 to 4, item 4 hidden, start is 3:
    // item 3 hides above and 4 to 7 show.
    const int start = (wrap_ || Item(bottom_) + n - 1 < total_)
                          ? Item(top_) + n - 1 - (mark_ == bottom_ ? 1 : 0)
                          : total_ - n;
    for (int i = 0; i < n; ++i) {
        rows_[std::size_t(i)].item = Wrapped(start + i + offset_);
        rows_[std::size_t(i)].position = i * step_ + base_ - step_;
    }
    top_ = 0;
    bottom_ = n - 1;
    mark_ = 0;
    movedSlot_ = n;
    return true;
}

bool ListScroller::PageBackward()
{
    movedSlot_ = -1;
    if (!CanScrollBackward())
        return false;
    const int n = rowCount_;
    const int start = (wrap_ || Item(top_) - n + 1 >= 0) ? Item(top_) + 1 - n + (mark_ == top_ ? 1 : 0) : 0;
    for (int i = 0; i < n; ++i) {
        rows_[std::size_t(i)].item = Wrapped(start + i - offset_);
        rows_[std::size_t(i)].position = i * step_ + base_;
    }
    top_ = 0;
    bottom_ = n - 1;
    mark_ = n - 1;
    movedSlot_ = n;
    return true;
}

bool ListScroller::Animate()
{
    if (animDir_ == 0 || rowCount_ <= 0)
        return false;
    const int b = mark_ == top_ ? base_ - step_ : base_;
    // An animation of 0 or fewer frames acts as one frame.
    const int frames = animFrames_ > 0 ? animFrames_ : 1;
    ++animCounter_;
    if (animCounter_ >= frames) {
        for (int k = 0; k < rowCount_; ++k)
            rows_[std::size_t((top_ + k) % rowCount_)].position = b + k * step_;
        animDir_ = 0;
        movedSlot_ = -1;
        return false;
    }
    // d is the way still to go: step 20, 4 frames and count 1 give 15 forward and -15 backward.
    int d;
    if (animDir_ == 1)
        d = step_ - step_ * animCounter_ / frames;
    else if (animDir_ == 2)
        d = step_ * animCounter_ / frames - step_;
    else {
        animDir_ = 0;
        return false;
    }
    for (int k = 0; k < rowCount_; ++k)
        rows_[std::size_t((top_ + k) % rowCount_)].position = b + k * step_ + d;
    return true;
}

bool ListScroller::IsRowValid(int row) const
{
    return row >= 0 && row < rowCount_ && Item(row) >= 0 && Item(row) < total_;
}

int ListScroller::GetCurrentSlot() const
{
    return GetSlotAfter(offset_);
}

int ListScroller::GetSlotAfter(int k) const
{
    if (rowCount_ <= 0)
        return -1;
    // Counts from the first row in view, skipping a spare above: 5 rows, top_ and mark_ 3, k 2
    // give slot 1.
    const int v = (top_ + (mark_ == top_ ? 1 : 0) + k) % rowCount_;
    return v < 0 ? v + rowCount_ : v;
}

int ListScroller::GetItemIndex(int row) const
{
    return row >= 0 && row < rowCount_ ? Item(row) : -1;
}

int ListScroller::GetRowPosition(int row) const
{
    return row >= 0 && row < rowCount_ ? rows_[std::size_t(row)].position : 0;
}

} // namespace ov::home
