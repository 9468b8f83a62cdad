// UIListObject::Update: once per frame the list reads the pad, the wheel and
// the pointer, moves its cursor and scroll, drags the scroll-bar thumb,
// reports decide, cancel and button events and eases its roll cells.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/gfx/screen_size.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/base/log.h"
#include "host/kernel/kernel.h"

using namespace ov::gfx;

namespace ov::ui {

// The working state of one update, with the move rules.
struct UIListInput
{
    // The working values are built afresh in each Update; what must outlast it is written straight
    // into the list through this reference. In the paired arrays index 0 is the column axis and
    // index 1 the row axis.
    UIListObject& l;
    bool up = false, down = false, left = false, right = false, decide = false, cancel = false, ev5 = false,
         ev20 = false, ev21 = false, altLeft = false, altRight = false;
    // target is the cell a move starts from and a decision applies to: first the cursor, then the
    // hovered cell if there is one. Moves write their result to newCursor and newScroll, which
    // SetCursor applies at the end of Update.
    int target[2] = {}, newCursor[2] = {}, oldCursor[2] = {}, newScroll[2] = {};
    int usable[2] = {};
    int hoverCandidate[2] = {-1, -1};
    int pointer[2] = {-1, -1};
    bool arrowHit[4] = {};
    bool moved[2] = {};

    explicit UIListInput(UIListObject& list) : l(list) {}

    void Mark(uint32_t bit)
    {
        // A marked key stops acting at the list's edge until it is let go, since Update keeps in
        // heldMask just the keys still down. Moving to an end with a held key therefore halts
        // there, and a fresh press is needed to wrap. With a frozen row nothing is marked here.
        if (!l.hasFrozenRow)
            l.heldMask |= bit;
    }
    bool Held(uint32_t bit) const { return (l.heldMask & bit) != 0; }

    bool PointerAllowed() const
    {
        return l.settled && !l.rolling &&
               !(l.keysOff && !l.hoverTracking && !l.altSideKeys && l.wheelAxis == -1);
    }
    bool Activity()
    {
        // Each call spends one unit of grace, so the number and order of calls matter. With
        // pointerInput on and hoverWithoutMotion off, a Hover that runs to its end spends up to
        // three: one at its gate and one for each axis.
        if (l.pointerGrace > 0) {
            --l.pointerGrace;
            return true;
        }
        return l.mouse[0] != l.prevMouse[0] || l.mouse[1] != l.prevMouse[1] || l.click;
    }

    void Hover()
    {
        const auto hit = [&](UIBaseObject* o) {
            return o &&
                   o->HitTest(static_cast<float>(l.mouse[0]), static_cast<float>(l.mouse[1]), true, nullptr);
        };
        // Scanning from the last row down lets the higher index win where cells overlap.
        for (int r = usable[1] - 1; r >= 0; --r)
            if (r < l.GetRowCount() && hit(l.rowCells[r]) && l.rowCells[r]->IsVisible()) {
                pointer[1] = r;
                break;
            }
        for (int r = usable[1] - 1; r >= 0; --r)
            if (r < l.GetRowCount() && l.rowCells[r] && l.rowCells[r]->IsVisible() &&
                hit(l.rowCursorParts[r])) {
                pointer[1] = r;
                break;
            }
        // Unlike with rows, a hit on a hidden column ends the search with no column, so it covers
        // those with lower indices.
        for (int c = usable[0] - 1; c >= 0; --c)
            if (c < l.GetColumnCount() && hit(l.columnCells[c])) {
                if (l.columnCells[c]->IsVisible())
                    pointer[0] = c;
                break;
            }
        // Stored before the checks below, so the list knows the cell under the pointer even while
        // hovering is not allowed.
        l.pointerCell[0] = pointer[0];
        l.pointerCell[1] = pointer[1];
        if (!PointerAllowed())
            return;
        // Each activity test counts once (it uses up the pointer grace).
        if (l.pointerInput && !l.hoverWithoutMotion && !Activity())
            return;
        if (up || down || left || right)
            return;
        // Rows go first, so they have first use of the remaining grace. An axis without activity
        // falls back to its last hover, and with hoverTracking off it has none.
        for (int a = 1; a >= 0; --a) {
            hoverCandidate[a] = pointer[a];
            if (!l.hoverWithoutMotion && !Activity())
                hoverCandidate[a] = l.hover[a];
            if (!l.hoverTracking)
                hoverCandidate[a] = -1;
            l.hover[a] = hoverCandidate[a];
        }
        for (int i = 0; i < 4; ++i)
            if (l.arrows[i] && l.arrows[i]->IsVisible() && hit(l.arrows[i])) {
                arrowHit[i] = true;
                ov::Log(ov::LogLevel::Debug, "list", "OnArrow %d", i);
                break;
            }
    }

    // A state is defined when its frame range is not empty: a state 3 may
    // start at frame 0 (the footer bars' buttons do).
    static bool HasState3(const UIBaseObject* o)
    {
        const auto& f = o->GetStateFrames(3);
        return f.first != 0 || f.last != 0;
    }

    void Decide(bool decidePressed, bool rowClicked, bool columnClicked)
    {
        if (l.decideAtCursor) {
            target[0] = newCursor[0];
            target[1] = newCursor[1];
        }
        newCursor[0] = target[0];
        newCursor[1] = target[1];
        bool has3 = false;
        const bool rows = l.GetRowCount() > 0, columns = l.GetColumnCount() > 0;
        UIBaseObject* rowCell = rows ? l.GetRowCell(target[1]) : nullptr;
        UIBaseObject* colCell = columns ? l.GetColumnCell(target[0]) : nullptr;
        if ((decidePressed || rowClicked) && rows) {
            has3 = rowCell && HasState3(rowCell);
            // Update returns right after Decide without calling SetCursor, so a click has to move
            // the stored cursor here. The range test keeps an index outside the cells from being
            // stored.
            if (rowClicked && !l.clickKeepsCursor && target[1] >= 0 && target[1] < l.GetRowCount())
                l.cursor[1] = target[1];
        }
        if ((decidePressed || columnClicked) && columns) {
            has3 = has3 || (colCell && HasState3(colCell));
            if (columnClicked && !l.clickKeepsCursor && target[0] >= 0 && target[0] < l.GetColumnCount())
                l.cursor[0] = target[0];
        }
        // The decided cell plays its state 3; its end is reported as event 3.
        if (HasState3(&l) || has3) {
            if (rows && (decidePressed || rowClicked) && rowCell) {
                // The old cursor cell goes back to state 1 before the decided one gets state 3.
                // When both are the same cell, the opposite order would leave it in state 1.
                UIListObject::SetStateTreeOf(l.GetRowCell(oldCursor[1]), 1);
                UIListObject::SetStateTreeOf(rowCell, 3);
                rowCell->SetStateCallback(UIListObject::DecidedCellEnded, UI_LIST_EVENT_DECIDE_ENDED,
                                          newCursor[0], target[1], l.eventData, &l);
            } else if (columns && (decidePressed || columnClicked) && colCell) {
                UIListObject::SetStateTreeOf(l.GetColumnCell(oldCursor[0]), 1);
                UIListObject::SetStateTreeOf(colCell, 3);
                colCell->SetStateCallback(UIListObject::DecidedCellEnded, UI_LIST_EVENT_DECIDE_ENDED,
                                          target[0], newCursor[1], l.eventData, &l);
            }
        }
        if (columns)
            l.Send(UI_LIST_EVENT_DECIDE, target[0], l.cursor[1]);
        else if (rows)
            l.Send(UI_LIST_EVENT_DECIDE, target[1], target[1]);
        l.Notify(0, UI_LIST_EVENT_DECIDE);
        l.decided = 1;
    }

    // Rows (or columns) that fit in their cells.
    void RowsFit()
    {
        const int n = l.itemCount[1], v = l.GetRowCount();
        const int m = std::min(n, v);
        if (m <= 0)
            return;
        int k = m;
        if (l.visibleLimit[1] != -1 && l.visibleLimit[1] < k)
            k = l.visibleLimit[1];
        if (k <= 0)
            return;
        const int t = target[1];
        int& c = newCursor[1];
        if (up) {
            // Adding k - 1 steps back without a negative remainder: with 5 rows, row 0 goes to row
            // 4. A held key that has reached row 0 is marked and stops there. This wrap does not
            // depend on wrapAround.
            if (!Held(UI_PAD_UP) || t > 0) {
                c = (t + k - 1) % k;
                moved[1] = true;
                if (c == 0)
                    Mark(UI_PAD_UP);
            }
        } else if (down) {
            if (!Held(UI_PAD_DOWN) || t < k - 1) {
                c = (t + 1) % k;
                moved[1] = true;
                if (c == k - 1)
                    Mark(UI_PAD_DOWN);
            }
        } else if (left && !l.hasFrozenRow && l.jumpKeys) {
            if ((!Held(UI_PAD_LEFT) || t > 0) && l.wrapAround) {
                c = 0;
                moved[1] = true;
                Mark(UI_PAD_LEFT);
            }
        } else if (right && !l.hasFrozenRow && l.jumpKeys) {
            if ((!Held(UI_PAD_RIGHT) || t < k - 1) && l.wrapAround) {
                c = k - 1;
                moved[1] = true;
                Mark(UI_PAD_RIGHT);
            }
        }
        // This runs without any key too, so a limit of 3 pulls a cursor at row 5 back to row 2.
        if (l.visibleLimit[1] != -1 && c >= l.visibleLimit[1]) {
            c = l.visibleLimit[1] - 1;
            moved[1] = true;
        }
    }

    // Row or column axis with scrolling; prev/next are up/down or left/right.
    void Scrolling(int a, bool prev, bool next, bool pagePrev, bool pageNext, uint32_t bitPrev,
                   uint32_t bitNext)
    {
        const int n = l.itemCount[a], v = a == 1 ? l.GetRowCount() : l.GetColumnCount();
        if (std::min(n, v) <= 0)
            return;
        // The item under the cursor is t + s. With 10 items in 4 cells, last is 3 and max is 6, so
        // cell 3 at scroll 6 is item 9, the final one.
        const int t = target[a], last = v - 1, max = n - v;
        int& c = newCursor[a];
        int& s = newScroll[a];
        if (prev) {
            if (t + s != 0) {
                // edgeCursor scrolls one item per step while it can and puts the cursor on the
                // edge it moves towards. Otherwise the cursor walks through the cells first, and
                // the view scrolls only once it stands at the edge.
                if (l.edgeCursor) {
                    if (s > 0)
                        --s;
                    c = 0;
                } else if (t <= 0) {
                    --s;
                } else {
                    c = t - 1;
                }
                moved[a] = true;
            } else if (!Held(bitPrev) && l.wrapAround) {
                c = last;
                s = max;
                moved[a] = true;
            }
            if (s == 0 && c == 0)
                Mark(bitPrev);
        } else if (next) {
            if (t + s < n - 1) {
                if (l.edgeCursor) {
                    if (s < max)
                        ++s;
                    c = last;
                } else if (t < last) {
                    c = t + 1;
                } else {
                    ++s;
                }
                moved[a] = true;
            } else if (!Held(bitNext) && l.wrapAround) {
                c = 0;
                s = 0;
                moved[a] = true;
            }
            if (c + s >= n - 1)
                Mark(bitNext);
        } else if (pagePrev) {
            // A page key first brings the cursor to the top cell, if wrapAround is set, and pages
            // only from there. With 4 cells, scroll goes from 6 to 2 and then to 0; with
            // wrapAround, one more fresh press returns it to max with the cursor still on the top
            // cell.
            if (t <= 0) {
                if (s != 0) {
                    s = std::max(0, s - v);
                    moved[a] = true;
                } else if (!Held(UI_PAD_LEFT) && l.wrapAround) {
                    s = max;
                    moved[a] = true;
                }
            } else if (l.wrapAround) {
                c = 0;
                moved[a] = true;
            }
            if (s == 0 && c == 0)
                Mark(UI_PAD_LEFT);
        } else if (pageNext) {
            if (t + s < n - 1) {
                if (t >= last) {
                    s = std::min(max, s + v);
                    moved[a] = true;
                } else if (l.wrapAround) {
                    c = last;
                    moved[a] = true;
                }
            } else if (!Held(UI_PAD_RIGHT) && l.wrapAround) {
                c = 0;
                s = 0;
                moved[a] = true;
            }
            if (c + s >= n - 1)
                Mark(UI_PAD_RIGHT);
        }
    }

    void ScrollOnly(int a, bool prev, bool next, uint32_t bitPrev, uint32_t bitNext, bool oncePerPress)
    {
        const int n = l.itemCount[a], v = a == 1 ? l.GetRowCount() : l.GetColumnCount();
        if (std::min(n, v) <= 0)
            return;
        const int max = n - v, step = l.pageSteps ? v : 1;
        int& s = newScroll[a];
        if (prev && (!oncePerPress || !Held(bitPrev)) && s > 0) {
            s = std::max(0, s - step);
            // The bit is set directly and not through Mark, so one move per press holds with a
            // frozen row too. If the move came from the wheel with the pad key up, the next Update
            // clears the bit again.
            l.heldMask |= bitPrev;
            moved[a] = true;
        } else if (!prev && next && (!oncePerPress || !Held(bitNext)) && s < max) {
            s = std::min(max, s + step);
            l.heldMask |= bitNext;
            moved[a] = true;
        }
    }

    void ColumnsFit()
    {
        const int m = std::min(l.itemCount[0], l.GetColumnCount());
        if (m <= 0)
            return;
        const int t = target[0];
        int& c = newCursor[0];
        if (left) {
            if (!Held(UI_PAD_LEFT) || t > 0) {
                // Without wrapAround the step is clamped to the end cell. With it, 5 columns take
                // column 0 to (5 - 1) % 5 = 4; adding m keeps the remainder from being negative.
                int x = t - 1;
                if (!l.wrapAround && x < 0)
                    x = 0;
                c = (m + x) % m;
                moved[0] = true;
                if (c == 0)
                    Mark(UI_PAD_LEFT);
            }
        } else if (right) {
            if (!Held(UI_PAD_RIGHT) || t < m - 1) {
                int x = t + 1;
                if (!l.wrapAround && x > m - 1)
                    x = m - 1;
                c = (m + x) % m;
                moved[0] = true;
                if (c == m - 1)
                    Mark(UI_PAD_RIGHT);
            }
        }
    }

    void Moves()
    {
        if (l.GetRowCount() > 0) {
            // A wheel move under wheelScrollsView shifts the view alone, whereas scrollOnly does
            // so for the keys as well. The axes are handled in turn, so one update can move both a
            // row and a column.
            if ((l.wheelScrollsView && l.wheelMoved) || l.scrollOnly)
                ScrollOnly(1, up, down, UI_PAD_UP, UI_PAD_DOWN, false);
            else if (l.overflow[1])
                Scrolling(1, up, down, left && !l.hasFrozenRow && l.jumpKeys,
                          right && !l.hasFrozenRow && l.jumpKeys, UI_PAD_UP, UI_PAD_DOWN);
            else
                RowsFit();
            // A move drops the stored hover; otherwise Update could let the old hover set the
            // cursor again while the pointer rests.
            if (moved[1])
                l.hover[1] = -1;
        }
        if (l.GetColumnCount() > 0) {
            if ((l.wheelScrollsView && l.wheelMoved) || l.scrollOnly)
                ScrollOnly(0, left, right, UI_PAD_LEFT, UI_PAD_RIGHT, true);
            else if (l.overflow[0])
                Scrolling(0, left, right, false, false, UI_PAD_LEFT, UI_PAD_RIGHT);
            else
                ColumnsFit();
            if (moved[0])
                l.hover[0] = -1;
        }
    }

    bool OnThumb() const
    {
        UIBaseObject *top = l.bar[0], *centre = l.bar[1], *bottom = l.bar[2];
        if (!top || !centre || !bottom || !centre->IsVisible())
            return false;
        // The thumb is made of three parts, and its box runs from the top-left of the first to the
        // bottom-right of the last.
        const UIPoint a = UIListObject::ScreenPos(top), b = UIListObject::ScreenPos(bottom);
        const float w = b.x + bottom->GetWidth() - a.x, h = b.y + bottom->GetHeight() - a.y;
        const float dx = static_cast<float>(l.mouse[0]) - a.x, dy = static_cast<float>(l.mouse[1]) - a.y;
        return dx >= 0 && dx < w && dy >= 0 && dy < h;
    }

    void Drag()
    {
        if (!Activity())
            return;
        // The distance is taken from where the drag began, not from the last update, so rounding
        // does not build up.
        const int dy = l.mouse[1] - l.dragStartY;
        if (l.GetRowCount() >= l.itemCount[1] || !l.bar[0] || !l.bar[2])
            return;
        const int thumb = UITruncate(UIListObject::ScreenPos(l.bar[2]).y + l.bar[2]->GetHeight() -
                                     UIListObject::ScreenPos(l.bar[0]).y);
        // free is the distance the thumb can travel. With a track of 200, a thumb of 50 and a max
        // of 20, a pull of 75 scrolls by 75 * 20 / 150 = 10 items.
        const int free = l.barTrackLength - thumb;
        if (free <= 0)
            return;
        const int max = l.itemCount[1] - l.GetRowCount();
        const int s =
            std::clamp(static_cast<int>(static_cast<long long>(dy) * max / free) + l.dragStartScroll, 0, max);
        if (s == l.dragLastScroll)
            return;
        // The cursor shifts against the scroll to stay on its item: scroll 4 to 6 takes cell 3 to
        // cell 1, item 7 in both cases. Once the item leaves the view, the cursor is clamped to
        // the end cell.
        const int r = std::clamp(newCursor[1] + (l.dragLastScroll - s), 0, l.GetRowCount() - 1);
        l.dragLastScroll = s;
        target[1] = newCursor[1] = r;
        newScroll[1] = s;
        // Update returns straight after Drag, so the change has to be applied here.
        l.SetCursor(newScroll[0], newCursor[0], s, r, true);
        ov::Log(ov::LogLevel::Debug, "list", "scroll to %d", s);
    }

    void Roll()
    {
        bool any = false;
        for (int a = 0; a < 2; ++a)
            for (UIBaseObject* c : a == 0 ? l.columnCells : l.rowCells) {
                if (!c || c->GetFreeze() == 0)
                    continue;
                const UIStateFrames& fr = c->GetStateFrames(1);
                const float F = fr.first, L = fr.last, cur = static_cast<float>(l.cursor[a]);
                float f = c->GetTime();
                if (f < F) {
                    c->SetTime(F + 5.0f * cur);
                    continue;
                }
                // Each cursor step is 5 frames: cursor 3 with F at 0 rests at frame 15.
                const float u = F + 5.0f * cur, range = L - F;
                // The range is a loop, so the shorter way round is taken. With F 0, L 50, f 45 and
                // u 5 the direct gap is 40; w becomes -5, the gap the short way is 10 and the step
                // is a fifth of that, 2. So f goes on to 47 and later passes L to restart near F.
                if (std::fabs(u - f) > range * 0.5f) {
                    const float w = u > f ? f + range : f - range;
                    const float step = std::max(1.0f, 0.2f * std::fabs(w - u));
                    if (f > u) {
                        f += step;
                        if (f >= L) {
                            f -= range;
                            if (f < F)
                                f = F;
                        }
                    } else {
                        f -= step;
                        if (f <= F) {
                            f += range;
                            if (f > L)
                                f = L;
                        }
                    }
                } else {
                    // The step is a fifth of the gap but at least 1, and min and max stop it on u
                    // exactly, which the test of f against u below relies on.
                    const float step = std::max(1.0f, 0.2f * std::fabs(f - u));
                    f = f < u ? std::min(u, f + step) : std::max(u, f - step);
                }
                c->SetTime(f);
                any = any || f != u;
            }
        l.rolling = any;
    }
};

UIPoint UIListObject::ScreenPos(UIBaseObject* o)
{
    // The object's own pivot is left out and each parent's is subtracted: position (10, 5) under a
    // parent at (100, 50) with pivot (20, 0) gives (90, 55).
    UIPoint p = o->GetPos();
    for (UIBaseObject* a = o->ParentObject(); a; a = a->ParentObject())
        p += a->GetPos() - a->GetPivot();
    return p;
}

void UIListObject::SetStateTreeOf(UIBaseObject* cell, int state)
{
    if (!cell)
        return;
    // A nested list and everything below it keep their states.
    if (cell->GetKind() == UI_KIND_LIST)
        return;
    cell->SetState(state, false);
    for (UIBaseObject* c = cell->FirstChildObject(); c; c = c->NextSiblingObject())
        SetStateTreeOf(c, state);
}

void UIListObject::Update(float dt, bool flag)
{
    // The base update runs even for a hidden list or one shut out by an exclusive list; only the
    // rest is skipped for them.
    UIBaseObject::Update(dt, flag);
    if (!visible)
        return;
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        if (mgr->GetExclusiveList() && mgr->GetExclusiveList() != this)
            return;
    if (!shownEventSent) {
        Send(UI_LIST_EVENT_SHOWN, cursor[0], cursor[1]);
        shownEventSent = 1;
    }
    // Input waits until the state animation has ended, in state 1 or 4 with a non-empty frame
    // range. While ready is set, this wait is passed over.
    if (!ready) {
        if (!ended)
            return;
        if ((state == 1 && states[0].first != states[0].last) ||
            (state == 4 && states[4].first != states[4].last))
            ready = 1;
        if (!ready)
            return;
    }
    UIListInput in(*this);
    prevMouse[0] = mouse[0];
    prevMouse[1] = mouse[1];
    click = 0;
    pointerCell[0] = pointerCell[1] = -1;
    for (int a = 0; a < 2; ++a) {
        in.oldCursor[a] = in.newCursor[a] = in.target[a] = cursor[a];
        in.newScroll[a] = scroll[a];
    }
    // Keys.
    const uint32_t triggered = GetPadTriggered(), held = GetPadHeld(), repeat = GetPadRepeat();
    heldMask &= held;
    const auto masked = [&](uint32_t bit) { return (triggered & bit) && !(heldMask & bit); };
    // Directions use the repeating state so that holding a key keeps moving; decide, cancel and
    // the button events need a fresh press.
    in.up = repeat & UI_PAD_UP;
    in.down = repeat & UI_PAD_DOWN;
    in.left = repeat & UI_PAD_LEFT;
    in.right = repeat & UI_PAD_RIGHT;
    in.decide = masked(UI_PAD_DECIDE);
    in.cancel = masked(UI_PAD_CANCEL);
    in.ev5 = masked(UI_PAD_EVENT5);
    in.ev20 = masked(UI_PAD_EVENT20);
    in.ev21 = masked(UI_PAD_EVENT21);
    in.altLeft = triggered & UI_PAD_ALT_LEFT;
    in.altRight = triggered & UI_PAD_ALT_RIGHT;
    // The delay counts updates and drops decisions, cancels and clicks, while direction keys still
    // work. It is lowered only after both of its checks.
    if (inputDelay > 0)
        in.decide = in.cancel = false;
    const bool blockedByLayout = owner && (owner->GetAnimState() == 0 || owner->GetAnimState() == 4);
    const bool ownerBlocked = owner && owner->IsInputBlocked();
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    const bool blockedByModal = mgr && mgr->HasActiveModal() && !mgr->IsModalOnTop(owner);
    // Usable cells.
    for (int a = 0; a < 2; ++a) {
        const int cells = a == 0 ? GetColumnCount() : GetRowCount();
        in.usable[a] = itemCount[a] <= 0 ? 0 : std::min(itemCount[a], cells);
        if (visibleLimit[a] != -1)
            in.usable[a] = std::min(in.usable[a], visibleLimit[a]);
    }
    // Pointer: window client pixels to the virtual screen.
    int px = 0, py = 0;
    UIGetCursorPos(&px, &py);
    mouse[0] = WindowToVirtualX(px);
    mouse[1] = WindowToVirtualY(py);
    const UIInputState& st = GetUIInputState();
    const int wheel = st.wheel;
    click = st.mousePress[0] != 0;
    buttonHeld = st.leftHeld;
    if (inputDelay > 0) {
        click = 0;
        buttonHeld = 0;
    }
    // Wheel: at most one move in six updates.
    wheelMoved = 0;
    // A wheel turn becomes a direction flag and so follows the same path as a key. Turns during
    // the cooldown are dropped, not saved up.
    if ((in.usable[1] > 0 || in.usable[0] > 0) && wheelAxis >= 0 && in.PointerAllowed()) {
        if (wheelCooldown > 0) {
            --wheelCooldown;
        } else if (wheel != 0) {
            wheelMoved = 1;
            if (wheel > 0)
                (wheelAxis == 1 ? in.up : in.left) = true;
            else
                (wheelAxis == 1 ? in.down : in.right) = true;
            wheelCooldown = 5;
        }
    }
    if (inputDelay > 0)
        --inputDelay;
    if (blockedByLayout || blockedByModal || ownerBlocked || keysOff) {
        in.up = in.down = in.left = in.right = in.decide = in.cancel = in.ev5 = in.ev20 = in.ev21 = false;
    } else if (moveKeysOff) {
        in.up = in.down = in.left = in.right = false;
    }
    if (sideKeysOff)
        in.left = in.right = false;
    // Added after the masks above, so these keys still work on a list with keysOff or sideKeysOff
    // set.
    if (altSideKeys) {
        in.left = in.left || in.altLeft;
        in.right = in.right || in.altRight;
    }
    // A drag owns the input until the button is up. Drag runs before that check, so the movement
    // of the releasing update still counts.
    if (dragging) {
        in.Drag();
        if (!buttonHeld)
            dragging = 0;
        return;
    }
    if (click && in.OnThumb()) {
        dragging = 1;
        dragStartY = mouse[1];
        dragStartScroll = dragLastScroll = scroll[1];
        ov::Log(ov::LogLevel::Debug, "list", "Start Capture scroll bar");
    }
    const bool gates = gateA && gateB;
    if (gates && sideKeysAsVertical && !in.up && !in.down) {
        in.up = in.left;
        in.down = in.right;
    }
    if (gates) {
        in.Hover();
        if (restCursor != -1) {
            if (in.usable[1] > 0 && in.pointer[1] == -1) {
                in.target[1] = in.newCursor[1] = restCursor;
                SetCursor(in.newScroll[0], in.newCursor[0], in.newScroll[1], restCursor, true);
            } else if (in.usable[0] > 0 && in.pointer[0] == -1) {
                in.target[0] = in.newCursor[0] = restCursor;
                SetCursor(in.newScroll[0], restCursor, in.newScroll[1], in.newCursor[1], true);
            }
        }
        // An arrow acts as a direction key, and only in the update of the click. A cell under the
        // same click takes precedence, because Update returns after Decide and does not reach
        // Moves.
        if (click) {
            in.left = in.left || in.arrowHit[0];
            in.right = in.right || in.arrowHit[1];
            in.up = in.up || in.arrowHit[2];
            in.down = in.down || in.arrowHit[3];
        }
        for (int a = 0; a < 2; ++a)
            if (in.hoverCandidate[a] != -1)
                in.target[a] = in.hoverCandidate[a];
        if (pointerInput) {
            // The cursor follows the pointer only when the hovered cell has changed, so a resting
            // pointer does not undo key moves. At most one axis follows per update, columns first.
            if (hover[0] >= 0 && hover[0] != prevHover[0]) {
                in.newCursor[0] = in.target[0];
                SetCursor(in.newScroll[0], in.target[0], in.newScroll[1], in.newCursor[1], true);
                ov::Log(ov::LogLevel::Debug, "list", "-");
            } else if (hover[1] >= 0 && hover[1] != prevHover[1]) {
                in.newCursor[1] = in.target[1];
                SetCursor(in.newScroll[0], in.newCursor[0], in.newScroll[1], in.target[1], true);
            }
        }
        bool decidePressed = in.decide, rowClicked = false, columnClicked = false;
        if (click) {
            decidePressed = false;
            rowClicked = in.hoverCandidate[1] != -1 || in.pointer[1] != -1;
            columnClicked = in.hoverCandidate[0] != -1 || in.pointer[0] != -1;
        }
        if (decidePressed || rowClicked || columnClicked) {
            in.Decide(decidePressed, rowClicked, columnClicked);
            return;
        }
        // Decisions come before cancel and cancel before the buttons; each path returns, so one
        // update reports at most one of them.
        if (in.cancel && !cancelOff && settled && !rolling) {
            Send(UI_LIST_EVENT_CANCEL, cursor[0], cursor[1]);
            Notify(1, UI_LIST_EVENT_CANCEL);
            return;
        }
        const std::pair<bool, int> buttons[3] = {{in.ev5, UI_LIST_EVENT_BUTTON5},
                                                 {in.ev20, UI_LIST_EVENT_BUTTON20},
                                                 {in.ev21, UI_LIST_EVENT_BUTTON21}};
        for (const auto& [pressed, event] : buttons)
            if (pressed && settled && !rolling) {
                Send(event, in.target[0], in.target[1]);
                return;
            }
        in.Moves();
    }
    SetCursor(in.newScroll[0], in.newCursor[0], in.newScroll[1], in.newCursor[1], true);
    in.Roll();
    // While this is still clear, PointerAllowed fails and cancel and the buttons are ignored;
    // setting it last keeps that true for one whole pass.
    settled = 1;
}

}  // namespace ov::ui
