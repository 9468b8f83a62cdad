// GWinMap: pointer, pad, stick, wheel, edge and drag input, the record of
// each frame for the controller, and the simple unit list.
#include "tactical_windows/hud_support.h"
#include "tactical_windows/map_window.h"
#include "tactical_windows/start_menu.h"

#include "app/footer_util.h"
#include "app/main_screens.h"
#include "engine/core/name_hash.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/troop_record.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "tactics/player_base.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_com_manager.h"
#include "tactics/tac_document.h"
#include "tactics/tactical_map.h"
#include "host/base/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

// Turns the pad record of each frame into view movement, a cursor hex and one TacInputRecord for
// the player. ProcessPointer remembers the pointer and puts the cursor on the hex under a moved
// mouse. ProcessPad zooms and scrolls, lets EvaluateMapInput make a record from the buttons, steps
// the cursor with the direction keys if that call did not claim the frame, and ends with
// HandToPlayer. The unit list drives the same cursor and view; while listOpen_ is set the mouse
// leaves the cursor alone and several buttons are muted.
constexpr uint32_t BIT_DECIDE = 0x4, BIT_CANCEL = 0x2, BIT_SUB = 0x1, BIT_TRIANGLE = 0x8, BIT_EXTRA = 0x1000;
constexpr uint32_t BIT_UP = 0x800, BIT_DOWN = 0x200, BIT_LEFT = 0x100, BIT_RIGHT = 0x400;
constexpr uint32_t DIRECTIONS = BIT_UP | BIT_DOWN | BIT_LEFT | BIT_RIGHT;
constexpr int FOOTER_STRIP_Y = 990;
constexpr uint16_t ATTACK_MARKS = 0x1C04;

// Unit list row objects.
constexpr uint32_t ROW_NUMBER = 0x753D782C, ROW_NAME = 0xBEF0B72D, ROW_ICON = 0xA3646335,
                   ROW_ACTED = 0xE025A5C3, ROW_CARRIES = 0xD6566849;

// Shared by all map windows. While it is null, EvaluateMapInput leaves out the forecast test.
GWinMap::PointerFlagFn g_forecastPointerFlag = nullptr;

// Turns both a missing part and the UI's shared null object into nullptr, so callers need a single
// test.
UIBaseObject* CellPart(UIBaseObject* cell, uint32_t key)
{
    UIBaseObject* first = cell ? cell->FirstChildObject() : nullptr;
    UIBaseObject* o = first ? first->FindById(key, false) : nullptr;
    return o && o != GetNullUIObject() ? o : nullptr;
}

void ShowPart(UIBaseObject* cell, uint32_t key, bool on)
{
    if (UIBaseObject* o = CellPart(cell, key))
        o->SetVisible(on);
}

void PlayEffect(int n)
{
    p_se_play(n, 0);
}

} // namespace

void GWinMap::SetForecastPointerFlag(PointerFlagFn fn)
{
    g_forecastPointerFlag = fn;
}

bool GWinMap::CommonGateClosed() const
{
    // Closed while the command menu still carries out a choice of its own,
    // and while the save screen is about to come over the battle.
    GMainWinTactics* screen = Screen();
    // Without a screen there is nothing to wait for, so the gate counts as open.
    if (!screen)
        return false;
    if (const auto* menu = dynamic_cast<const GWinTacStartMenu*>(screen->FindChild(tacchild::START_MENU));
        menu && menu->IsBusy())
        return true;
    return screen->PendingPush() == KIND_SAVE;
}

bool GWinMap::StripHoldsPointer(int x, int y) const
{
    // The cast gives null both for no panel and for a panel without the port, and the && then
    // stops before commandPanel_ is used.
    const auto* strip = dynamic_cast<const TacCommandPanelPort*>(commandPanel_);
    return strip && commandPanel_->IsVisible() && strip->HoldsPointer(x, y);
}

void GWinMap::HandToPlayer(const TacInputRecord& record)
{
    // The oldest record goes before the new one is added, so the log never grows past 64.
    if (records_.size() >= 64)
        records_.erase(records_.begin());
    records_.push_back(record);
    // A player that is not a GPlayer gets no input here, though its record is still logged above.
    if (auto* p = dynamic_cast<GPlayer*>(player_))
        p->Input(record);
}

int GWinMap::ProcessPointer()
{
    if (CommonGateClosed() || listOpen_)
        return -1;
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return -1;
    // The count runs down only in frames without the decide button. With 3 to go and the button
    // held for ten frames it stays 3, then needs three more frames after the release, so the click
    // that began the wait cannot reach the map.
    if (pointerIgnore_ > 0) {
        if (!(pad->held & BIT_DECIDE))
            --pointerIgnore_;
        return -1;
    }
    const int x = pad->pointerX, y = pad->pointerY;
    // Stored even when the mouse rests, because EvaluateMapInput compares lastPointerY_ with the
    // footer strip in every frame.
    lastPointerX_ = x;
    lastPointerY_ = y;
    // The cursor follows the mouse only when the mouse moves.
    if ((x == seenPointerX_ && y == seenPointerY_) || (x == 0 && y == 0))
        return -1;
    // Noted before the hex test, so a map scrolling under a resting mouse does not drag the cursor
    // along. A pointer at 0,0 counts as no pointer and is not noted.
    seenPointerX_ = x;
    seenPointerY_ = y;
    int col = 0, row = 0;
    // Over the command strip the cursor stays on the hex it points at.
    if (!StripHoldsPointer(x, y) && ScreenToHex(x, y, &col, &row))
        SetCursorHex(col, row, 1);
    return -1;
}

int GWinMap::ProcessPad()
{
    if (CommonGateClosed())
        return -1;
    movedByPad_ = false;
    // While the view is animated the frame ends here: no scrolling by hand, no cursor step and no
    // record for the player.
    if (view_.IsZooming() || view_.IsScrolling())
        return GetId();
    const int r = GetFocusChildPointerId();
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return -1;
    // Zoom and scroll come before the busy and player tests, so the view can still be moved while
    // the document is busy or the side is played automatically.
    StickZoom(*pad);
    EdgeAndDragScroll(*pad);
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (doc && doc->isUiBusy())
        return r;
    if (player_ && !player_->IsAutoControlled()) {
        TacInputRecord record;
        // True means the frame is claimed and the direction keys are left out. A held direction
        // makes the call return false with an empty record, which is what lets the step below run.
        if (!EvaluateMapInput(record, *pad) && IsVisible()) {
            int col = -1, row = -1;
            GetCursorHex(&col, &row);
            const uint32_t t = pad->triggered;
            // Opposite keys pressed together cancel out; one vertical and one horizontal key
            // together give a diagonal step.
            int dc = 0, dr = 0;
            if ((t & BIT_UP) && !(t & BIT_DOWN))
                dr = -1;
            else if ((t & BIT_DOWN) && !(t & BIT_UP))
                dr = 1;
            if ((t & BIT_LEFT) && !(t & BIT_RIGHT))
                dc = -1;
            else if ((t & BIT_RIGHT) && !(t & BIT_LEFT))
                dc = 1;
            const bool moved = (dc || dr) && col >= 0 && row >= 0;
            if (moved) {
                // A cursor moved by the keys stays on the map.
                col = std::clamp(col + dc, 0, std::max(0, view_.MapWidth() - 1));
                row = std::clamp(row + dr, 0, std::max(0, view_.MapHeight() - 1));
                GTComManager* commands = GTComManager::Instance();
                // With commands still queued the view stays put and movedByPad_ stays false, but
                // the cursor itself takes the step at SetCursorHex below.
                if (!commands || commands->IsQueueEmpty(0)) {
                    // Holding cancel halves the scroll from 6 frames to 3, so the cursor travels
                    // faster.
                    view_.ScrollToHex(col, row, (pad->held & BIT_CANCEL) ? 3 : 6);
                    // HexToMapPos puts odd rows 16 units further right. Taking the same 16 off the
                    // scroll keeps the view from swaying sideways when the cursor goes up or down
                    // row by row.
                    if (row & 1)
                        view_.AdjustScrollDeltaX(-16);
                    movedByPad_ = true;
                }
            }
            // Runs without a step too, so the cursor hex is set again in each such frame; a column
            // or row of -1 means there is no cursor to set.
            if (col >= 0 && row >= 0)
                SetCursorHex(col, row, 1);
        }
        HandToPlayer(record);
        // The controller's focus hex comes into view when it lies outside.
        const HexPos focus = player_->TakeFocusPos();
        if (IsValidHexPos(focus)) {
            int x = 0, y = 0;
            // With relative set the scroll is subtracted, which makes the result comparable with
            // the window's own width and height. A hex already inside causes no scroll.
            view_.HexToScreen(focus.col, focus.row, &x, &y, true);
            if (x < 0 || x > GetWidth() || y < 0 || y > GetHeight())
                view_.ScrollToHex(focus.col, focus.row, 4);
        }
    }
    GetFocusChildPadId();
    return -1;
}

// Fills rec and returns whether the frame is claimed, which stops ProcessPad from stepping the
// cursor. Tests run in order of precedence: forecast window, end request, held direction, decide
// and B, then C, F and E. The first that applies and returns decides the record.
bool GWinMap::EvaluateMapInput(TacInputRecord& rec, const PadRecord& pad)
{
    rec = {};
    bool result = false;
    int col = -1, row = -1;
    GetCursorHex(&col, &row);
    // The empty record and true together keep both the buttons and the direction keys from the
    // map.
    if (g_forecastPointerFlag && forecast_ && g_forecastPointerFlag(forecast_))
        return true;
    if (tacdoc::getEndRequest())
        return false;
    ov::model::KVORDocument* doc = tacdoc::Doc();
    GMainWinTactics* screen = Screen();
    const bool haveCursor = scene_ && scene_->map.IsInside(col, row);
    if (player_ && !player_->IsAutoControlled()) {
        // A copy, so that bits can be struck out or added for this call while the pad record stays
        // as it is.
        uint32_t pressed = pad.triggered;
        CFooterUtil* footer = screen ? screen->Footer() : nullptr;
        if (footer && footer->GetCurrentMenu() >= 0 && footer->IsCurrentInputEnabled() &&
            lastPointerY_ >= FOOTER_STRIP_Y)
            pressed &= ~BIT_DECIDE; // a click on the footer strip is the footer's
        if (StripHoldsPointer(pad.pointerX, pad.pointerY))
            pressed &= ~BIT_DECIDE; // and one on the command strip the strip's
        // States 3 and 4 change the roles of the buttons: cancel takes over B, sub moves from B to
        // C, and E and F are switched off by a zero mask, which no pressed bit can match.
        const int state = player_->GetState();
        const bool special = state == 3 || state == 4;
        uint32_t A = BIT_DECIDE, B = special ? BIT_CANCEL : BIT_SUB, C = special ? BIT_SUB : 0;
        const uint32_t E = special ? 0 : BIT_EXTRA, F = special ? 0 : BIT_TRIANGLE;
        // A held direction wins over the buttons and arms the block for the frame after its
        // release: that frame counts directionHeld_ from 1 to 0 and still skips them, the next one
        // reads them again.
        if (pad.held & DIRECTIONS) {
            directionHeld_ = 1;
            rec = {};
            return false;
        }
        if (directionHeld_ > 0) {
            --directionHeld_; // a direction blocks the buttons for one more frame
        } else {
            // A hidden window gives up A, B and C but still lets F and E through, so the menu
            // requests keep working.
            if (!IsVisible()) {
                A = B = C = 0;
                result = true;
            }
            if (doc && !doc->sides().isSideInPlay(player_->GetSide())) {
                A = B = C = 0;
                result = false;
            }
            // A stays active with the list open, so decide still produces a record for the
            // cursor's hex.
            if (listOpen_)
                B = 0;
            // C is non-zero only in states 3 and 4, so the mark matters only there: on such a hex
            // the command panel does not open.
            if (doc && haveCursor && (doc->map().getHexMark(col, row) & ATTACK_MARKS))
                C = 0;
            if (!special && !listOpen_)
                WheelZoom(pad);
            AWindow* menu = screen ? screen->FindChild(tacchild::START_MENU) : nullptr;
            // Counts evaluated frames, not time. During the 20 frames set by SuppressMenuRequests
            // the right mouse button is not turned into F; the pad's own F bit still passes.
            if (menuSuppress_ > 0) {
                --menuSuppress_;
            } else if (!special) {
                if (pad.mousePressed[1] && (!menu || !menu->IsVisible())) {
                    pressed |= F;
                    OV_LOG_DEBUG("tactics", "overwrite mouse R to \xE2\x96\xB3");
                }
            }
            // A goes first when both are pressed in one frame.
            if (pressed & (A | B)) {
                if (!haveCursor) {
                    rec = {1, -1, -1, 0};
                    return result;
                }
                rec = {4, col, row, 0};
                // Deciding on the end of the player's route is told to the screen as notification
                // 1, and the record is emptied so that the player does not also get a click on
                // that hex.
                if (pressed & A) {
                    auto* p = dynamic_cast<GPlayer*>(player_);
                    if (p && p->IsRouteEnd(col, row) && !listOpen_) {
                        rec = {};
                        if (screen)
                            screen->OnChildNotify(GetId(), 1);
                    }
                } else if (!listOpen_) {
                    // The record kind is the same as for A; this flag is what tells a B press
                    // apart.
                    rec.sub = 1;
                }
                return true;
            }
            // Does not return: the frame is claimed, yet the record becomes the plain cursor
            // record at the end.
            if ((pressed & C) && commandPanel_) {
                commandPanel_->Open(0);
                result = true;
            }
            // F and E leave the record empty, notify the screen with 0 or 2, and restart the 20
            // frames so that the right mouse button does not ask again at once.
            if ((pressed & F) && !listOpen_) {
                if (screen)
                    screen->OnChildNotify(GetId(), 0);
                SuppressMenuRequests();
                return true;
            }
            if ((pressed & E) && !listOpen_) {
                if (screen)
                    screen->OnChildNotify(GetId(), 2);
                SuppressMenuRequests();
                return true;
            }
        }
    }
    // Every frame hands the controller a record: the cursor's hex, or without
    // one the plain record that lets it read a stored map command result.
    rec = haveCursor ? TacInputRecord{tacinput::HEX_CURSOR, col, row, tacinput::PLAIN}
                     : TacInputRecord{tacinput::RESULT, -1, -1, tacinput::PLAIN};
    return result;
}

void GWinMap::StickZoom(const PadRecord& pad)
{
    const int ax = pad.axes[0], ay = pad.axes[1];
    if (ax == 0 && ay == 0)
        return;
    const float pi = 3.14159265f;
    // With the arguments in this order the angle starts at the positive second axis. From there to
    // the positive first axis e is -1 (zoom out), in the opposite quarter it is 1 (zoom in), and
    // in the two quarters between a cosine blends from one to the other.
    const float a = std::atan2(float(ax), float(ay));
    float e = 1.0f;
    if (a >= pi)
        e = 1.0f;
    else if (a >= pi / 2)
        e = -std::cos(2.0f * (a - pi / 2));
    else if (a >= 0.0f)
        e = -1.0f;
    else if (a >= -pi / 2)
        e = -std::cos(2.0f * a);
    const float fx = float(ax) / 127.0f, fy = float(ay) / 127.0f;
    const float m = std::sqrt(fx * fx + fy * fy);
    // The deflection sets the pace: 127 on one axis gives 3 points a frame, 96 (about 0.76) gives
    // 2, and anything below 0.75 gives 1.
    const int speed = m >= 1.0f ? 3 : m >= 0.75f ? 2 : 1;
    // Full deflection along the second axis takes a target of 120 to 117 or 123. The cast cuts the
    // fraction, so 120.5 stays 120 while 119.5 becomes 119. Only the target is set;
    // StepZoomAndScroll does the approach.
    const int target = std::clamp(int(float(view_.TargetZoom()) + e * float(speed)), 100, 150);
    view_.SetZoom(target, false);
}

// One step of 5 per frame, whatever the size of the wheel value. It counts from the target, not
// the current zoom, and SetZoom keeps it within the limits.
void GWinMap::WheelZoom(const PadRecord& pad)
{
    if (pad.wheel > 0)
        view_.SetZoom(view_.TargetZoom() + 5, true);
    else if (pad.wheel < 0)
        view_.SetZoom(view_.TargetZoom() - 5, true);
}

void GWinMap::EdgeAndDragScroll(const PadRecord& pad)
{
    if (pointerIgnore_ > 0)
        return;
    const int x = pad.pointerX, y = pad.pointerY;
    const bool leftHeld = pad.mouseDown[0] != 0;
    int dx = 0, dy = 0;
    bool edge = false;
    if (x >= 0 && x < 1920 && y >= 0 && y < 1080) {
        // Later tests overwrite earlier ones, so a corner scrolls vertically only: at 10,10 the
        // result is dx 0, dy -1. The bottom band ends at 984, which leaves the footer area still.
        if (x < 64)
            dx = -1, dy = 0, edge = true;
        if (x >= 1856 && x < 1920)
            dx = 1, dy = 0, edge = true;
        if (y < 64)
            dx = 0, dy = -1, edge = true;
        if (y >= 884 && y < 984)
            dx = 0, dy = 1, edge = true;
    }
    if (edge && StripHoldsPointer(x, y))
        edge = false; // the bottom band runs under the command strip
    // ScrollBy subtracts its arguments, so the minus sign moves the scroll 4 units towards the
    // edge under the pointer.
    if (edge && !leftHeld) {
        view_.ScrollBy(-4 * dx, -4 * dy);
        dragging_ = false;
    }
    if (!leftHeld) {
        dragging_ = false;
        return;
    }
    // Undoes the zoom: at 150 a pointer x of 300 becomes 200, in the unit of the scroll.
    const int z = view_.Zoom();
    const int px = x * 100 / z, py = y * 100 / z;
    if (dragLock_ != 0)
        return;
    // The first held frame only sets the anchor; movement starts with the second.
    if (!dragging_) {
        dragAnchorX_ = px + view_.ScrollX();
        dragAnchorY_ = py + view_.ScrollY();
        dragRestX_ = dragRestY_ = 0;
        dragging_ = true;
        return;
    }
    // The window is drawn at twice its size: half the pointer's way keeps the
    // map under the pointer; the odd unit is carried to the next frame.
    const int ddx = px + view_.ScrollX() - dragAnchorX_ + dragRestX_;
    const int ddy = py + view_.ScrollY() - dragAnchorY_ + dragRestY_;
    // A way of 7 scrolls by 3 and carries 1; a way of -7 scrolls by -3 and carries -1.
    const int hx = ddx / 2, hy = ddy / 2;
    dragRestX_ = ddx - 2 * hx;
    dragRestY_ = ddy - 2 * hy;
    view_.ScrollBy(hx, hy);
    // Anchored anew after ScrollBy, because the scroll may have been clamped: way made against the
    // map's border is not saved up.
    dragAnchorX_ = px + view_.ScrollX();
    dragAnchorY_ = py + view_.ScrollY();
}

void GWinMap::OpenUnitList()
{
    if (listLayout_) {
        listLayout_->SetInputBlocked(false);
        listLayout_->Resume();
        listLayout_->SetShown(true);
        // Tested before listOpen_ is set, so opening an already open list does not restart its
        // animation.
        if (!listOpen_)
            listLayout_->SetAnimState(0);
    }
    listOpen_ = true;
    listKeys_.clear();
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (doc) {
        const int side = doc->turn().phase().GetCurrentSide();
        const std::vector<uint32_t>& order = doc->sides().getTroopOrderList(side);
        // The order list may be longer or shorter than the count of valid troops; the smaller
        // number keeps the index in range.
        const int n = std::min<int>(doc->sides().countValidTroops(side), int(order.size()));
        for (int i = 0; i < n; ++i) {
            // An entry holds the code in its low 16 bits and the index in the high ones:
            // 0x00030002 is code 2, index 3. listKeys_ uses the same packing.
            const int code = int(order[size_t(i)] & 0xFFFF), index = int(order[size_t(i)] >> 16);
            ov::model::TroopRecord* t = tacdoc::Troop(code, index);
            if (t && t->IsActive())
                listKeys_.push_back(uint32_t(index) * 65536u + uint32_t(code));
        }
    }
    listTop_ = 0;
    listCurrent_ = 0;
    FillUnitList(0);
    if (GMainWinTactics* screen = Screen())
        screen->SetKeyAssignText(UNIT_LIST_KEY_TEXT);
    PlayEffect(3);
}

void GWinMap::FillUnitList(int sel)
{
    UIBaseObject* list = ListObject();
    auto setCursor = [&] {
        if (list)
            list->SetCursor(0, 0, listTop_, listCurrent_ - listTop_, true);
    };
    // Also catches an empty list, where even 0 is out of range. Beyond this point listCurrent_ is
    // a valid index into listKeys_, on which the lookup after the rows relies.
    if (sel < 0 || sel >= int(listKeys_.size())) {
        setCursor();
        return;
    }
    listCurrent_ = sel;
    setCursor();
    const int rows = list ? list->GetRowCount() : 0;
    // Cells are reused for other troops as the list scrolls, so all parts are hidden first; a row
    // skipped below then shows nothing stale.
    for (int i = 0; i < rows; ++i) {
        UIBaseObject* cell = list->GetCell(i);
        for (uint32_t key : {ROW_NUMBER, ROW_NAME, ROW_ICON, ROW_ACTED, ROW_CARRIES})
            ShowPart(cell, key, false);
    }
    for (int i = 0; i < rows && listTop_ + i < int(listKeys_.size()); ++i) {
        const int pos = listTop_ + i;
        const uint32_t key = listKeys_[size_t(pos)];
        const int code = int(key & 0xFFFF), index = int(key >> 16);
        ov::model::TroopRecord* t = tacdoc::Troop(code, index);
        UIBaseObject* cell = list->GetCell(i);
        if (!t || !cell)
            continue;
        char number[16];
        std::snprintf(number, sizeof number, "%d", pos + 1);
        if (UIBaseObject* o = CellPart(cell, ROW_NUMBER))
            o->SetText(number), o->SetVisible(true);
        if (UIBaseObject* o = CellPart(cell, ROW_NAME))
            o->SetText(t->displayName ? t->displayName : t->name.data()), o->SetVisible(true);
        hud::SetTroopIcon(CellPart(cell, ROW_ICON), code, index);
        ShowPart(cell, ROW_ICON, true);
        if (pos == listCurrent_)
            cell->SetVisible(true);
        ShowPart(cell, ROW_ACTED, t->HasActed());
        ShowPart(cell, ROW_CARRIES,
                 std::any_of(t->cargo.begin(), t->cargo.end(), [](uint16_t e) { return e != 0; }));
    }
    // The cursor and the view go to the current troop.
    const uint32_t key = listKeys_[size_t(listCurrent_)];
    if (ov::model::TroopRecord* t = tacdoc::Troop(int(key & 0xFFFF), int(key >> 16))) {
        SetCursorHex(t->col, t->row, 1);
        view_.ScrollToHex(t->col, t->row, 4);
        movedByPad_ = true;
    }
    if (list) {
        list->SetItemCount(0, int(listKeys_.size()), 0, false);
        // With 3 troops and 10 rows, cells 3 to 9 are hidden.
        for (int i = int(listKeys_.size()); i < rows; ++i)
            if (UIBaseObject* cell = list->GetCell(i))
                cell->SetVisible(false);
    }
}

void GWinMap::OnUnitListEvent(int event)
{
    if (!listOpen_)
        return;
    UIBaseObject* list = ListObject();
    if (event == 1 || event == 19) {
        // The layout has moved its own cursor, so the position is read back: scroll row 5 and
        // cursor row 2 give troop 7. FillUnitList checks the range.
        listTop_ = list ? list->GetScrollRow() : 0;
        listCurrent_ = listTop_ + (list ? list->GetCursorRow() : 0);
        FillUnitList(listCurrent_);
    } else if (event == 2 || event == 4) {
        CloseUnitList();
    }
}

// Leaves the keys and the current position as they are; OpenUnitList rebuilds them.
void GWinMap::CloseUnitList()
{
    if (listLayout_)
        listLayout_->SetAnimState(4, true);
    listOpen_ = false;
    if (GMainWinTactics* screen = Screen())
        screen->ResumeFooter();
    PlayEffect(4);
}

}  // namespace ov::tactical_windows
