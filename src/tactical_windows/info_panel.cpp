/*
 * Keeps the troop list of one side and the selection in it, and passes the battle screen's
 * requests on to the panel's two children. The panel finds a child by id at each call and does
 * nothing if it is not there. The table holds the selection twice: selection_ is an index into
 * keys_, selected_ a pointer to the troop. A refill can shift the indices, so the panel rebuilds
 * the list before it searches by hex or key, and drops the index when the side changes.
 */
#include "tactical_windows/info_panel.h"

#include "app/window_maker.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "tactical_windows/hq_map.h"
#include "tactics/map_unit.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/tactical_map.h"
#include "tactics/standin/tac_child_ids.h"

#include <algorithm>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

ov::model::KVORDocument* Doc()
{
    return ov::model::GetGameDocument();
}

// A key packs the side code into the low 16 bits and the troop index into the high 16: 0x00050002
// is troop 5 of side 2.
int KeySide(uint32_t key)
{
    return int(key & 0xFFFF);
}

int KeyIndex(uint32_t key)
{
    return int(key >> 16);
}

// The shared counter the unit table advances on each new selection (55-60).
int g_selectionCounter = 55;

// Counts up by one; at the upper end, or from below the range, it restarts at the low end: 59, 60,
// 55.
void NextCounterInRange(int low, int high)
{
    g_selectionCounter = g_selectionCounter >= high || g_selectionCounter < low ? low : g_selectionCounter + 1;
}

} // namespace

// The unit table.

void GWinTacInfopanelUnitTable::OnCreate()
{
    firstRow_ = 0;
    selection_ = -1;
    third_ = 0;
    if (ov::model::KVORDocument* doc = Doc())
        SetSide(doc->turn().phase().GetCurrentSide());
}

void GWinTacInfopanelUnitTable::Open(int how)
{
    GWindow::Open(how);
    // Slides in from the left while fading from clear to opaque.
    SetPosX(-210);
    MoveToAlpha(0, y(), 0, 255, 8);
}

void GWinTacInfopanelUnitTable::Close(int how)
{
    // Fades from the present alpha, so closing during the opening move does not jump to full
    // opacity first.
    MoveToAlpha(-210, y(), GetAlpha(), 0, 8);
    GWindow::Close(how);
}

void GWinTacInfopanelUnitTable::OnChildNotify(int child, int value)
{
    // Children 0 to 6 are the visible rows; other ids are ignored.
    if (child < 0 || child > 6)
        return;
    if (value == 4) {
        // Row to list entry: with firstRow_ at 10, row 2 is entry 12. Rows past the end of the
        // list change nothing.
        const size_t at = size_t(firstRow_ + child);
        if (at < flags_.size()) {
            if (auto* row = dynamic_cast<GWinTacInfopanelUnitTableItem*>(FindChild(child)))
                flags_[at] = row->GetToggle();
        }
    } else if (value == -1) {
        // Passed up with the table's id as the child and the row number as the value.
        if (AWindow* parent = GetParent())
            parent->OnChildNotify(GetId(), child);
    }
}

void GWinTacInfopanelUnitTable::ReserveLists()
{
    ov::model::KVORDocument* doc = Doc();
    if (!doc)
        return;
    // Room is made for the largest of the eight sides, not just the current one. Only the capacity
    // changes; the entries stay.
    int most = 0;
    for (int s = 0; s < 8; ++s)
        most = std::max(most, doc->sides().getTroopCount(s));
    keys_.reserve(size_t(most));
    flags_.reserve(size_t(most));
}

void GWinTacInfopanelUnitTable::RebuildTroopList()
{
    if (ov::model::KVORDocument* doc = Doc())
        FillTroopList(side_, doc->sides().getTroopOrderList(side_));
}

// keys_ and flags_ are filled in step, so one index means the same troop in both. Without a
// document or an order list both end up empty. The max with 0 matters: a negative count cast to
// size_t would be huge and let the whole order list through.
void GWinTacInfopanelUnitTable::FillTroopList(int side, const std::vector<uint32_t>& order)
{
    keys_.clear();
    flags_.clear();
    ov::model::KVORDocument* doc = Doc();
    if (order.empty() || !doc)
        return;
    // Only the first entries, as many as the side has usable troops.
    const size_t n = std::min(order.size(), size_t(std::max(0, doc->sides().countValidTroops(side))));
    for (size_t i = 0; i < n; ++i) {
        const ov::model::TroopRecord& t = doc->sides().getTroopChecked(KeySide(order[i]), KeyIndex(order[i]));
        if (!t.IsValid())
            continue;
        keys_.push_back(order[i]);
        // Each refill starts again from bit 0x200 of the troop, replacing the toggles that
        // OnChildNotify stored.
        flags_.push_back((t.flags & 0x200) != 0);
    }
}

// Looks the troop up by its key at each call; null without a document or for an index outside the
// list.
ov::model::TroopRecord* GWinTacInfopanelUnitTable::GetTroopAt(int index) const
{
    ov::model::KVORDocument* doc = Doc();
    if (!doc || index < 0 || size_t(index) >= keys_.size())
        return nullptr;
    const uint32_t key = keys_[size_t(index)];
    return &doc->sides().getTroopChecked(KeySide(key), KeyIndex(key));
}

void GWinTacInfopanelUnitTable::SetSelectedTroop(ov::model::TroopRecord* troop)
{
    // Troops are compared by address; choosing the same one again does not advance the counter.
    if (troop == selected_)
        return;
    selected_ = troop;
    NextCounterInRange(55, 60);
}

void GWinTacInfopanelUnitTable::Step(int direction, bool skipActed)
{
    const int n = int(keys_.size());
    const int old = selection_;
    int sel = selection_;
    auto acted = [this](int i) {
        const ov::model::TroopRecord* t = GetTroopAt(i);
        // An entry without a troop counts as having acted, so the search passes over it.
        return !t || t->HasActed();
    };
    // With five entries, -1 becomes 4 and 5 becomes 0.
    auto wrap = [n](int i) { return i < 0 ? n - 1 : i >= n ? 0 : i; };
    if (n > 0) {
        if (skipActed) {
            // With nothing selected the search starts at the top of the list, whichever direction
            // was asked for.
            if (sel < 0) {
                for (int i = 0; i < n; ++i)
                    if (!acted(i)) {
                        sel = i;
                        break;
                    }
            } else {
                // Needs old to be an index of the current list, since coming back to it ends the
                // loop when all the others have acted. With four entries, old = 1 and direction 1,
                // and troops 2 and 3 done, it tries 2, 3 and stops at 0.
                do {
                    sel = wrap(sel + direction);
                } while (sel != old && acted(sel));
            }
        } else {
            sel = sel >= 0 ? wrap(sel + direction) : 0;
        }
    }
    // Stops when nothing was found or the search came back to where it began, so the map does not
    // scroll and the cursor stays put.
    if (sel == -1 || sel == old)
        return;
    selection_ = sel;
    ov::model::TroopRecord* t = GetTroopAt(sel);
    if (!t)
        return;
    // Copied before the screen is called, so the highlight below does not depend on keys_ staying
    // unchanged meanwhile.
    const uint32_t key = keys_[size_t(sel)];
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance()) {
        screen->ScrollMapTo(t->col, t->row, 5);
        screen->MoveCursorTo(t->col, t->row, 1);
    }
    SetSelectedTroop(t);
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
        screen->SetHighlightedTroop(KeySide(key), KeyIndex(key));
}

void GWinTacInfopanelUnitTable::SelectPrevious(bool skipActed)
{
    Step(-1, skipActed);
}

void GWinTacInfopanelUnitTable::SelectNext(bool skipActed)
{
    Step(1, skipActed);
}

void GWinTacInfopanelUnitTable::SelectTroopAtHex(int col, int row)
{
    ov::model::KVORDocument* doc = Doc();
    uint8_t* reselect = doc ? &doc->sides().reselectFlag() : nullptr;
    // Asking for the same hex again is skipped while a troop is selected. The document's flag set
    // to 1 forces one new search, and it is cleared below so that it works only once.
    if (selected_ && col == lastCol_ && row == lastRow_ && (!reselect || *reselect != 1))
        return;
    if (reselect)
        *reselect = 0;
    lastCol_ = col;
    lastRow_ = row;
    // If no troop stands on the hex the index stays -1, while selected_ keeps the former troop.
    // Where several share the hex, the first in the list wins.
    selection_ = -1;
    for (size_t i = 0; i < keys_.size(); ++i) {
        ov::model::TroopRecord* t = GetTroopAt(int(i));
        if (t && t->col == col && t->row == row) {
            selection_ = int(i);
            SetSelectedTroop(t);
            return;
        }
    }
}

// Clears the index on a miss, unlike FindTroopByKey, which then leaves the selection as it was.
void GWinTacInfopanelUnitTable::SelectTroopByKey(int sideCode, int index)
{
    if (!FindTroopByKey(sideCode, index))
        selection_ = -1;
}

bool GWinTacInfopanelUnitTable::FindTroopByKey(int sideCode, int index)
{
    for (size_t i = 0; i < keys_.size(); ++i)
        if (KeySide(keys_[i]) == sideCode && KeyIndex(keys_[i]) == index)
            if (ov::model::TroopRecord* t = GetTroopAt(int(i))) {
                selection_ = int(i);
                SetSelectedTroop(t);
                return true;
            }
    return false;
}

void GWinTacInfopanelUnitTable::SelectTroopOfPiece(const GOUnit* piece)
{
    if (!piece) {
        selection_ = -1;
        return;
    }
    SelectTroopByKey(piece->GetSide(), piece->GetTroopIndex());
}

int GWinTacInfopanelUnitTable::GetSelectedKey(int* sideCode, int* index) const
{
    // The upper bound covers a list that became shorter after the selection was made. On -1 the
    // two outputs are not written.
    if (selection_ < 0 || size_t(selection_) >= keys_.size())
        return -1;
    *sideCode = KeySide(keys_[size_t(selection_)]);
    *index = KeyIndex(keys_[size_t(selection_)]);
    return selection_;
}

// The row window.

void GWinTacInfopanelUnitTableItem::Refresh()
{
    // Without a valid troop the bars keep their last values.
    ov::model::KVORDocument* doc = Doc();
    if (!doc || !troop_ || !troop_->IsValid())
        return;
    const ov::model::WeaponInfo_t& w = doc->tables().getWeaponInfo(troop_->weaponNo);
    bars_[0][0] = troop_->SumMembers();
    // The full value counts the present members only: 4 members at a strength of 10 give 40.
    bars_[0][1] = troop_->CountMembers() * w.strengthPerMember;
    // Unlike the other two pairs, this one holds a percentage and the raw fuel amount, not a
    // present and a full value.
    bars_[1][0] = troop_->GetFuelPercent(*doc);
    bars_[1][1] = troop_->fuel;
    int now = 0, full = 0;
    for (int s = 0; s < 5; ++s) {
        now += troop_->GetSlotAmmo(s);
        full += troop_->GetAmmo(*doc, s);
    }
    bars_[2][0] = now;
    bars_[2][1] = full;
}

// The panel.

void GWinTacInfoPanel::OnCreate()
{
    if (GWindow* table = GWindowMaker::Create(KIND_UNIT_TABLE, 0, 0, 0, 0, this, tacchild::PANEL_UNIT_TABLE))
        SetChild(table, tacchild::PANEL_UNIT_TABLE);
    if (GWindow* hq = GWindowMaker::Create(KIND_HQ_MAP, 0, 0, 0, 0, this, tacchild::PANEL_HQ_MAP)) {
        SetChild(hq, tacchild::PANEL_HQ_MAP);
        // Only the map is made visible here, not the table.
        hq->SetVisible(true);
    }
}

int GWinTacInfoPanel::ProcessPointer()
{
    if (!IsActive())
        return -1;
    if (IsPointerOver())
        return GetId();
    // Away from the panel itself, the child with the focus decides the result.
    return GetFocusChildPointerId();
}

GWinTacInfopanelUnitTable* GWinTacInfoPanel::Table() const
{
    return dynamic_cast<GWinTacInfopanelUnitTable*>(const_cast<GWinTacInfoPanel*>(this)->FindChild(tacchild::PANEL_UNIT_TABLE));
}

GWinTacHQMap* GWinTacInfoPanel::HqMap() const
{
    return dynamic_cast<GWinTacHQMap*>(const_cast<GWinTacInfoPanel*>(this)->FindChild(tacchild::PANEL_HQ_MAP));
}

void GWinTacInfoPanel::AppendLayouts(std::vector<UIPlayer*>& out) const
{
    // The map has a layout only after its first draw; before that nothing is appended.
    if (GWinTacHQMap* hq = HqMap(); hq && hq->Layout())
        out.push_back(hq->Layout());
}

void GWinTacInfoPanel::RebuildMiniMap()
{
    if (GWinTacHQMap* hq = HqMap())
        hq->RebuildMiniMap();
}

void GWinTacInfoPanel::ShowThinking(int side, int percent)
{
    GWinTacHQMap* hq = HqMap();
    if (!hq)
        return;
    // Reopens a closed map first, so the progress can be seen.
    if (hq->IsClosed())
        hq->Open(0);
    hq->ShowThinking(side, percent);
}

void GWinTacInfoPanel::RebuildTroopList()
{
    if (GWinTacInfopanelUnitTable* t = Table())
        t->RebuildTroopList();
}

void GWinTacInfoPanel::SetSide(int side)
{
    side_ = side;
    if (GWinTacInfopanelUnitTable* t = Table()) {
        // The side has to be set before the rebuild, which reads it. The index is dropped because
        // it would point at another troop in the new list.
        t->SetSide(side);
        t->SetSelection(-1);
        t->RebuildTroopList();
    }
}

void GWinTacInfoPanel::SetUnitGroup(GUnitGroup* group)
{
    if (GWinTacInfopanelUnitTable* t = Table())
        t->SetUnitGroup(group);
}

void GWinTacInfoPanel::SelectPrevious(bool skipActed)
{
    if (GWinTacInfopanelUnitTable* t = Table())
        t->SelectPrevious(skipActed);
}

void GWinTacInfoPanel::SelectNext(bool skipActed)
{
    if (GWinTacInfopanelUnitTable* t = Table())
        t->SelectNext(skipActed);
}

void GWinTacInfoPanel::SelectTroopAtHex(int col, int row)
{
    if (GWinTacInfopanelUnitTable* t = Table()) {
        // Rebuilt first, so the search runs over the side's present troops and the index it stores
        // fits the new list.
        t->RebuildTroopList();
        t->SelectTroopAtHex(col, row);
    }
}

void GWinTacInfoPanel::SelectTroopByKey(int sideCode, int index)
{
    if (GWinTacInfopanelUnitTable* t = Table()) {
        t->RebuildTroopList();
        t->SelectTroopByKey(sideCode, index);
    }
}

void GWinTacInfoPanel::ClearSelection()
{
    if (GWinTacInfopanelUnitTable* t = Table())
        t->SetSelection(-1);
}

}  // namespace ov::tactical_windows
