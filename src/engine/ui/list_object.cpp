// List objects: cell tables, item counts, cursor placement, cell states,
// arrows and the scroll-bar thumb.
#include "engine/ui/list_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/screen_size.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_math.h"
#include "engine/ui/ui_pict_object.h"
#include "engine/ui/ui_player_mgr.h"

using namespace ov::gfx;

namespace ov::ui {

namespace {

// Keeps a window of cells over a longer run of items on two axes, 0 for columns and 1 for rows,
// where an item's index is the axis scroll plus the cell index. SetupChildren sorts the named
// children into cell, cursor part, bar and arrow tables, and the other methods read those tables,
// so it has to run first. SetItemCount then sets the totals and overflow flags. SetCursor stores
// the scroll and hands the cursor to RefreshLayout, which restyles cells, sends events and updates
// arrows and thumb. Clearing the shared settled flag makes the next RefreshLayout process both
// axes even if nothing moved.
const char* const BAR_NAMES[6] = {"BAR_T", "BAR_C", "BAR_B", "BACK_T", "BACK_C", "BACK_B"};
const char* const ARROW_NAMES[4] = {"SCROLL_ARW_L", "SCROLL_ARW_R", "SCROLL_ARW_T", "SCROLL_ARW_B"};

bool Prefix(const char* s, const char* p)
{
    return std::strncmp(s, p, std::strlen(p)) == 0;
}

// A cell and everything below it take the state; nested lists are left alone.
void SetStateTree(UIBaseObject* o, int state, bool isRoot)
{
    if (!o)
        return;
    if (o->GetKind() != UI_KIND_LIST)
        o->SetState(state, false);
    // Siblings are followed only below the root, so restyling one cell does not spill into the
    // cells next to it. A nested list still passes the state on to its later siblings, though not
    // to its own children.
    if (!isRoot)
        SetStateTree(o->NextSiblingObject(), state, false);
    if (o->GetKind() != UI_KIND_LIST)
        SetStateTree(o->FirstChildObject(), state, false);
}

void SetDrawEnabledTree(UIBaseObject* o, bool on)
{
    // Covers the given object's later siblings as well as their subtrees. Callers therefore pass a
    // cell's first child, which switches the whole content of the cell but not the cell itself.
    for (; o; o = o->NextSiblingObject()) {
        o->SetDrawEnabled(on);
        SetDrawEnabledTree(o->FirstChildObject(), on);
    }
}

float SourceHeight(UIBaseObject* o)
{
    if (o && o->GetKind() == UI_KIND_PICT)
        return static_cast<UIPictObject*>(o)->GetSourceHeight();
    // A missing object counts as 1 high, never 0.
    return o ? o->GetHeight() : 1.0f;
}

} // namespace

UIListObject::UIListObject()
{
    kind = UI_KIND_LIST;
}

UIListObject::~UIListObject()
{
    UIListObject::Release();
}

void UIListObject::LoadLayout(const UILayoutRecord& rec)
{
    LoadBase(rec, UI_LAYOUT_COMMON_SIZE);
    ready = settled = shownEventSent = 0;
    kind = UI_KIND_LIST;
}

void UIListObject::Release()
{
    UIBaseObject::Release();
    columnCells.clear();
    rowCells.clear();
    columnCursorParts.clear();
    rowCursorParts.clear();
}

void UIListObject::SetupChildren()
{
    // Children are held newest first; the file order is the reverse.
    std::vector<UIBaseObject*> children;
    for (UIBaseObject* c = FirstChildObject(); c; c = c->NextSiblingObject())
        children.insert(children.begin(), c);
    columnCells.clear();
    rowCells.clear();
    columnCursorParts.clear();
    rowCursorParts.clear();
    for (UIBaseObject* c : children) {
        const char* n = c->GetName();
        const bool row = Prefix(n, "ROW_"), column = Prefix(n, "COLUMN_");
        if (row || column) {
            // The cursor part: the first "CURSOR_" child in child order.
            UIBaseObject* part = nullptr;
            for (UIBaseObject* k = c->FirstChildObject(); k && !part; k = k->NextSiblingObject())
                if (Prefix(k->GetName(), "CURSOR_"))
                    part = k;
            (row ? rowCells : columnCells).push_back(c);
            (row ? rowCursorParts : columnCursorParts).push_back(part);
        } else if (Prefix(n, "SCROLL_BAR_")) {
            for (UIBaseObject* k = c->FirstChildObject(); k; k = k->NextSiblingObject())
                for (int i = 0; i < 6; ++i)
                    if (std::strcmp(k->GetName(), BAR_NAMES[i]) == 0) {
                        bar[i] = k;
                        // One bit per part, so a bar with all six parts gives 63, the value
                        // RefreshLayout tests before showing it.
                        barParts |= static_cast<uint8_t>(1u << i);
                        k->SetVisible(false);
                    }
        } else {
            for (int i = 0; i < 4; ++i)
                if (std::strcmp(n, ARROW_NAMES[i]) == 0) {
                    arrows[i] = c;
                    c->SetVisible(false);
                }
        }
    }
    // Until SetItemCount is called, each axis has exactly as many items as cells.
    itemCount[0] = GetColumnCount();
    itemCount[1] = GetRowCount();
    // Without all three track parts the length keeps its previous value, initially 1.
    if (bar[3] && bar[4] && bar[5])
        barTrackLength =
            UITruncate(bar[5]->GetHeight() + bar[5]->GetPos().y) - UITruncate(bar[3]->GetPos().y);
}

void UIListObject::HasFrozenRow()
{
    for (UIBaseObject* c : rowCells)
        if (c && c->GetFreeze() != 0) {
            // The flag is only ever raised here; finding no frozen row leaves it as it was.
            hasFrozenRow = 1;
            return;
        }
}

void UIListObject::SetState(int n, bool applyNow)
{
    UIBaseObject::SetState(n, applyNow);
    settled = 0;
    ready = 1;
    // State 0 resets the decide and shown marks, and state 4 marks the list decided. Both leave
    // ready at 0, while any other state sets it to 1 and keeps decided unchanged.
    if (n == 0) {
        decided = 0;
        shownEventSent = 0;
        ready = 0;
    } else if (n == 4) {
        decided = 1;
        ready = 0;
    }
}

void UIListObject::RefreshCellStates(bool keep)
{
    settled = 0;
    // With keep set, the cells hold their current states, but the cleared settled flag still
    // forces a full pass in the next RefreshLayout.
    if (keep)
        return;
    for (UIBaseObject* c : columnCells)
        SetStateTree(c, 1, true);
    for (UIBaseObject* c : rowCells)
        SetStateTree(c, 1, true);
}

int UIListObject::GetSelectedIndex() const
{
    // Columns take precedence when both kinds of cell exist. This uses the cursor alone, whereas
    // GetSelectedIndexOnAxis prefers a hovered cell.
    if (!columnCells.empty())
        return scroll[0] + cursor[0];
    if (!rowCells.empty())
        return scroll[1] + cursor[1];
    return 0;
}

int UIListObject::GetSelectedIndexOnAxis(int axis) const
{
    for (int a = 0; a < 2; ++a) {
        const int cells = a == 0 ? GetColumnCount() : GetRowCount();
        // With scroll 5 and cursor 2 the result is 7; if cell 0 is hovered it is 5.
        if ((axis == -1 || axis == a) && cells > 0)
            return GetPointedIndex(a) + scroll[a];
    }
    return 0;
}

int UIListObject::HitTestCells() const
{
    // Cells past the last item are not tested: 8 cells with 3 items check only the first 3.
    const int n = std::min(itemCount[1], GetRowCount());
    if (n <= 1 || moveKeysOff)
        return -1;
    int x = 0, y = 0;
    UIGetLastMessagePos(&x, &y);
    const float vx = static_cast<float>(WindowToVirtualX(x)), vy = static_cast<float>(WindowToVirtualY(y));
    for (int i = 0; i < n; ++i)
        if (rowCells[static_cast<size_t>(i)] &&
            rowCells[static_cast<size_t>(i)]->HitTest(vx, vy, true, nullptr))
            return i;
    return -1;
}

void UIListObject::DecidedCellEnded(int event, int a, int b, int, void* list)
{
    // Static so that it can serve as a plain callback; the list arrives through the data pointer.
    if (list)
        static_cast<UIListObject*>(list)->Send(event, a, b);
}

UIBaseObject* UIListObject::GetCell(int index) const
{
    // The index counts cells, not items, and refers to rows only when there are no columns.
    const auto& t = !columnCells.empty() ? columnCells : rowCells;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : nullptr;
}

UIBaseObject* UIListObject::GetCursorPart(int index) const
{
    const auto& t = !columnCells.empty() ? columnCursorParts : rowCursorParts;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : nullptr;
}

void UIListObject::Send(int event, int a, int b)
{
    if (listEventFn)
        listEventFn(event, a, b, listEventData);
    if (eventFn)
        eventFn(event, this, eventData);
}

void UIListObject::Notify(int cueIndex, int event)
{
    if (cue[cueIndex].on)
        if (UIPlayerMgr* mgr = GetUIPlayerMgr())
            mgr->Notify(event, cue[cueIndex].value, 0);
}

void UIListObject::SetItemCount(int columnItems, int rowItems, int mode, bool skipIfUnchanged)
{
    if (skipIfUnchanged && columnItems == itemCount[0] && rowItems == itemCount[1])
        return;
    const int counts[2] = {columnItems, rowItems};
    if (mode == 0) {
        scroll[0] = scroll[1] = cursor[0] = cursor[1] = 0;
        settled = 0;
    } else if (mode == 1) {
        settled = 0;
    } else if (mode == 2) {
        // Mode 2 keeps the position as far as a shrunken count allows. With 5 cells, scroll 2 and
        // cursor 4, going from 7 items to 3 gives scroll 3 - 5 = -2, raised to 0, and then cursor
        // 4 is pulled back to 2. An axis whose count did not shrink is left alone.
        const int cells[2] = {GetColumnCount(), GetRowCount()};
        for (int a = 0; a < 2; ++a) {
            if (counts[a] >= itemCount[a])
                continue;
            if (scroll[a] + cells[a] >= counts[a] && scroll[a] > 0)
                scroll[a] = counts[a] - cells[a];
            else if (cursor[a] >= counts[a] && cursor[a] > 0)
                cursor[a] = counts[a] - 1;
            // Fewer items than cells: the scroll cannot go below 0 and the
            // cursor must stay on an item.
            if (scroll[a] < 0)
                scroll[a] = 0;
            if (counts[a] > 0 && scroll[a] + cursor[a] >= counts[a])
                cursor[a] = std::max(0, counts[a] - 1 - scroll[a]);
        }
        settled = 1;
    }
    itemCount[0] = columnItems;
    itemCount[1] = rowItems;
    // Once items outnumber cells, every cell's content is drawn. Otherwise cells without an item
    // are blanked: 5 cells with 3 items turn off cells 3 and 4.
    overflow[0] = GetColumnCount() < columnItems;
    for (int i = 0; i < GetColumnCount(); ++i)
        if (columnCells[i])
            SetDrawEnabledTree(columnCells[i]->FirstChildObject(), overflow[0] || i < columnItems);
    overflow[1] = GetRowCount() < rowItems;
    for (int i = 0; i < GetRowCount(); ++i)
        if (rowCells[i])
            SetDrawEnabledTree(rowCells[i]->FirstChildObject(), overflow[1] || i < rowItems);
    ShowBar(overflow[1] != 0);
    if (overflow[1])
        PlaceThumb(false);
}

void UIListObject::SetCellsDrawEnabled(bool on)
{
    // Cells without an item stay off even when on is true.
    for (int i = 0; i < GetColumnCount(); ++i)
        if (columnCells[i])
            SetDrawEnabledTree(columnCells[i]->FirstChildObject(), i < itemCount[0] ? on : false);
    for (int i = 0; i < GetRowCount(); ++i)
        if (rowCells[i])
            SetDrawEnabledTree(rowCells[i]->FirstChildObject(), i < itemCount[1] ? on : false);
}

void UIListObject::ShowBar(bool show)
{
    for (UIBaseObject* p : bar)
        if (p)
            p->SetVisible(show);
}

void UIListObject::PlaceThumb(bool variantB)
{
    UIBaseObject *top = bar[0], *centre = bar[1], *bottom = bar[2];
    const float hT = top ? SourceHeight(top) : 1.0f, hC = centre ? SourceHeight(centre) : 1.0f,
                hB = bottom ? SourceHeight(bottom) : 1.0f;
    const float trackTop = bar[3] ? bar[3]->GetPos().y : 0.0f;
    const float trackBottom = bar[5] ? bar[5]->GetPos().y + bar[5]->GetHeight() : 0.0f;
    const int step = barStep > 0 ? barStep : 1;
    // Both counts are rounded up to whole steps: with barStep 2, 5 cells make 3 steps and 11 items
    // make 6.
    const int g = (GetRowCount() + step - 1) / step;
    const int G = (itemCount[1] + step - 1) / step;
    // Must come before the division by G below.
    if (G <= 0)
        return;
    // The thumb takes the same share of the track as the cells take of the items. With step 1, 5
    // cells, 20 items and a track from 10 to 210, L is 50 and travel is 150 / 15 = 10 per scroll
    // step. Scroll 3 puts the thumb at 40 to 90, and the last scroll, 15, at 160 to 210.
    float L = (trackBottom - trackTop) * (static_cast<float>(g) / static_cast<float>(G));
    // Keeps the thumb at least as tall as its three pieces at source size, so the centre is not
    // given a negative scale.
    if (variantB && L < hT + hC + hB)
        L = hT + hC + hB;
    L = std::trunc(L);
    // No range to travel (as many steps as cells): the thumb rests at the top.
    const float travel = G - g > 0 ? (trackBottom - trackTop - L) / static_cast<float>(G - g) : 0.0f;
    float P = travel * static_cast<float>(scroll[1]) + trackTop;
    const float E = std::trunc(P + L);
    P = std::trunc(P);
    if (top)
        top->SetY(P, true);
    if (centre && (variantB || top))
        centre->SetY(P + hT, true);
    if (centre) {
        centre->SetPivot(0.0f, 0.0f);
        // The centre is stretched to fill the gap between the end pieces. For a thumb from 40 to
        // 90 with ends 8 high and a centre 4 high, it spans 48 to 82, a scale of 34 / 4 = 8.5.
        if (variantB || (top && bottom))
            centre->SetScaleY(hC != 0.0f ? (E - hB - (P + hT)) / hC : 1.0f, true);
    }
    if (bottom)
        bottom->SetY(E - hB + static_cast<float>(barBottomOffset), true);
}

void UIListObject::SetCursor(int scrollColumn, int cursorColumn, int scrollRow, int cursorRow,
                             bool applyFocus)
{
    // Compared before the scroll is overwritten. The cursor is not stored here, because
    // RefreshLayout needs the old value to detect a move.
    const bool changed = scrollColumn != scroll[0] || scrollRow != scroll[1] || cursorColumn != cursor[0] ||
                         cursorRow != cursor[1];
    scroll[0] = scrollColumn;
    scroll[1] = scrollRow;
    const bool hoverChanged = hover[0] != prevHover[0] || hover[1] != prevHover[1];
    RefreshLayout(cursorColumn, cursorRow, changed, applyFocus, hoverChanged);
    // Updated only after RefreshLayout, which compares hover with prevHover itself.
    prevHover[0] = hover[0];
    prevHover[1] = hover[1];
}

void UIListObject::RefreshLayout(int column, int row, bool changed, bool applyFocus, bool hoverChanged)
{
    const int old[2] = {cursor[0], cursor[1]};
    // An out-of-range row or column is ignored and the cursor on that axis stays put.
    if (GetRowCount() > 0 && row >= 0 && row < GetRowCount())
        cursor[1] = row;
    if (GetColumnCount() > 0 && column >= 0 && column < GetColumnCount())
        cursor[0] = column;
    // After a decide, a frozen list keeps its cell states, yet events, arrows and the bar are
    // still handled.
    const bool frozen = freezeAfterDecide != 0 && decided;
    for (int axis = 0; axis < 2; ++axis) {
        const bool moved = cursor[axis] != old[axis];
        const bool hoverMoved = hover[axis] != prevHover[axis];
        const bool run = axis == 0 ? (moved || hoverMoved || changed || hoverChanged || !settled)
                                   : (moved || changed || hoverChanged || !settled);
        if (!run) {
            // An idle row axis ends the whole method, leaving the bar as it is; an idle column
            // axis only moves on to the rows.
            if (axis == 1)
                return;
            continue;
        }
        auto& cells = axis == 0 ? columnCells : rowCells;
        if (!cells.empty()) {
            if (!frozen) {
                const int p = GetPointedIndex(axis);
                for (int i = 0; i < static_cast<int>(cells.size()); ++i)
                    if (i != p)
                        SetStateTree(cells[i], 1, true);
                // The pointed cell is the hovered one if there is one, otherwise the cursor cell.
                // Without applyFocus it keeps its state while the others go back to 1.
                if (applyFocus && p >= 0 && p < static_cast<int>(cells.size()))
                    SetStateTree(cells[p], 2, true);
            }
            // A move outranks a hover, so one pass sends at most one event per axis. The axis
            // number doubles as the event: 0 is column moved, 1 is row moved.
            if (moved || changed) {
                Send(axis, cursor[axis], scroll[axis]);
                Notify(2, axis);
            } else if (hoverMoved) {
                Send(axis == 0 ? UI_LIST_EVENT_COLUMN_HOVER : UI_LIST_EVENT_ROW_HOVER, GetPointedIndex(axis),
                     scroll[axis]);
                Notify(2, axis == 0 ? UI_LIST_EVENT_COLUMN_HOVER : UI_LIST_EVENT_ROW_HOVER);
            }
        }
        // Arrows are stored in left, right, top, bottom order, so each axis owns a pair starting
        // at axis * 2. Both are hidden first and shown again only where items remain: with 20
        // items and 5 cells, the far arrow shows up to scroll 14 and disappears at 15.
        UIBaseObject* lo = arrows[axis * 2];
        UIBaseObject* hi = arrows[axis * 2 + 1];
        if (lo)
            SetUITreeVisible(lo, false, true);
        if (hi)
            SetUITreeVisible(hi, false, true);
        if (overflow[axis]) {
            const int cellCount = axis == 0 ? GetColumnCount() : GetRowCount();
            if (lo && scroll[axis] > 0)
                SetUITreeVisible(lo, true, true);
            if (hi && itemCount[axis] > cellCount + scroll[axis])
                SetUITreeVisible(hi, true, true);
        }
    }
    const bool full = barParts == 63 && overflow[1];
    ShowBar(full);
    if (full)
        PlaceThumb(true);
}

void UIListObject::SyncCellFrames()
{
    // Frozen cells pick their look by time: each cursor step is 5 frames past the start of state
    // 1, so cursor 3 selects the first frame plus 15.
    for (UIBaseObject* c : rowCells)
        if (c && c->GetFreeze() != 0)
            c->SetTime(static_cast<float>(c->GetStateFrames(1).first + 5 * cursor[1]));
    for (UIBaseObject* c : columnCells)
        if (c && c->GetFreeze() != 0)
            c->SetTime(static_cast<float>(c->GetStateFrames(1).first + 5 * cursor[0]));
}

}  // namespace ov::ui
