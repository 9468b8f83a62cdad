// DrawMnuParts: the command strip and the land panel (see command_panel.h).
#include "info_windows/command_panel.h"

#include "app/dialog_sound.h"
#include "app/layout_link.h"
#include "app/window_maker.h"
#include "engine/core/name_hash.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "rules/commands/command_rules.h"
#include "tactics/action_unit.h"
#include "tactics/player_base.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_document.h"
#include "tactics/tac_standins.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactics;

namespace ov::info_windows {

namespace {

constexpr const char* STRIP_LAYOUT = "UI/500_SLG_WIN_BASIC_B.MNU";
constexpr const char* LAND_LAYOUT = "UI/501_SLG_WIN_LANDINF_02.MNU";
constexpr int PANEL_LAYER = 5;
constexpr uint32_t PAD_BACK = 0x20, PAD_FORWARD = 0x10, STRIP_DECIDE = 0x4;
constexpr uint32_t LAND_EVASION = 0x9A5BAADD;
// The land panel's yes/no rows: the object shown when the test holds, and
// the one shown when it fails.
constexpr uint32_t LAND_ROWS[8][2] = {
    {0x842A6FF5, 0x9A354251}, {0x65A8B231, 0x06DDC625}, {0xF684F8E6, 0x1EF9AD18},
    {0xC5271E1C, 0x43A215FC}, {0x7C0B7AE3, 0x6E19D615}, {0x33A9B9E4, 0xF032E175},
    {0xB0861BD3, 0x480C6BD8}, {0xF89A98E7, 0x69F083EE},
};
constexpr int SE_STEP = 8, SE_OPEN = 7, SE_CLOSE = 4;
constexpr float CURSOR_BAR_DY = 66.0f;
// A cell whose command the rules refuse is drawn dimmed.
constexpr uint32_t CELL_ALLOWED = 0xFFFFFF, CELL_REFUSED = 0x505050;

// Shared by every panel; while it is null, Available falls back to RulesCheck, so setting null
// restores the rules.
DrawMnuParts::CommandCheck g_check = nullptr;

bool RulesCheck(int side, int troop, int col, int row, int code, bool moved, int strict)
{
    // Resupply is asked of the document directly, where moved and strict play no part; without a
    // document the answer is no.
    if (code == ov::rules::CMD_RESUPPLY) {
        ov::model::KVORDocument* doc = tacdoc::Doc();
        return doc && ov::rules::canTroopBeResupplied(*doc, side, troop, col, row);
    }
    return tac_standin::isCommandAvailable(side, troop, col, row, code, moved, strict);
}

// The order the rules are asked about for a cell: its code 100 + k, but the
// resupply item's letter (106) reads as strengthen, so its cell asks for the
// resupply order itself, as the map command thread takes that letter.
int OrderOfCell(int k)
{
    return k == DrawMnuParts::RESUPPLY_CELL ? int(ov::rules::CMD_RESUPPLY) : DrawMnuParts::FIRST_CODE + k;
}

UIBaseObject* Real(UIBaseObject* o)
{
    return o && o != GetNullUIObject() ? o : nullptr;
}

// The cast lets const methods such as GetSubject reach the screen. Null when the parent is missing
// or of another class.
GMainWinTactics* ScreenOf(const AWindow* w)
{
    return dynamic_cast<GMainWinTactics*>(const_cast<AWindow*>(w)->GetParent());
}

} // namespace

void DrawMnuParts::SetCommandCheck(CommandCheck check)
{
    g_check = check;
}

DrawMnuParts::DrawMnuParts(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    strip_ = CreateLayoutOnLayer(STRIP_LAYOUT, PANEL_LAYER);
    land_ = CreateLayoutOnLayer(LAND_LAYOUT, PANEL_LAYER);
    if (strip_) {
        for (const char* name : {"SLG_CMD_L", "SLG_CMD_R"})
            if (UIBaseObject* o = Real(strip_->FindObject(CalcNameHash(name))))
                SetUITreeVisible(o, false, true);
    }
    if (UIBaseObject* list = StripList()) {
        list->SetMoveCue(false, 8);
        // The strip steps over the allowed commands itself: the list's own
        // keys, pointer and wheel stay out of it.
        list->SetInputOff(1);
        list->SetPointerInput(0);
        list->SetWheelAxis(-1);
    }
}

DrawMnuParts::~DrawMnuParts()
{
    DeleteLayout(strip_);
    DeleteLayout(land_);
}

// Adds to the list without clearing it. The panel still owns the layouts and deletes them in its
// destructor, so the pointers must not outlive it.
void DrawMnuParts::AppendLayouts(std::vector<UIPlayer*>& out) const
{
    for (UIPlayer* layout : {strip_, land_})
        if (layout)
            out.push_back(layout);
}

// Null covers a missing strip as well as a missing list, so a non-null result also proves that
// strip_ is set.
UIBaseObject* DrawMnuParts::StripList() const
{
    return strip_ ? Real(strip_->GetListObject(0)) : nullptr;
}

int DrawMnuParts::CursorColumn() const
{
    UIBaseObject* list = StripList();
    return list ? list->GetCursorColumn() : 0;
}

void DrawMnuParts::MoveCursor(int column)
{
    UIBaseObject* list = StripList();
    if (!list)
        return;
    list->SetCursor(0, column, 0, 0, true);
    // The cursor bar sits under the current cell.
    UIBaseObject* bar = Real(strip_->FindObject(CalcNameHash("SLG_CMD_CURSOR")));
    // The bar follows the column the list reports after the move, not the one requested, so the
    // two agree even if the list settles elsewhere.
    UIBaseObject* cell = Real(list->GetCell(list->GetCursorColumn()));
    if (bar && cell)
        bar->SetPos(cell->GetPos().x, cell->GetPos().y + CURSOR_BAR_DY, true);
}

void DrawMnuParts::ShowAllowed(const Subject& s)
{
    UIBaseObject* list = StripList();
    if (!list)
        return;
    for (int k = 0; k < COMMANDS; ++k) {
        const bool allowed = Available(s, s.col, s.row, k, s.pendingRoute);
        allowed_[k] = allowed;
        // Only the cell's direct children are coloured; the cell object itself is left as it is.
        if (UIBaseObject* cell = Real(list->GetCell(k)))
            for (UIBaseObject* o = cell->FirstChildObject(); o; o = o->NextSiblingObject())
                o->SetColor(allowed ? CELL_ALLOWED : CELL_REFUSED);
    }
}

void DrawMnuParts::OnCreate()
{
    SetVisible(false);
    // Wheel movement from before the panel existed would otherwise count as a step on the first
    // input.
    if (PadRecord* pad = p_pad_get_state(0))
        pad->wheel = 0;
    keyRepeat_ = 0;
    closed_ = false;
}

// On false *s is left unfilled, so callers must test the result before using it. A selected piece
// is not enough: its troop record must exist and be valid.
bool DrawMnuParts::GetSubject(Subject* s) const
{
    GMainWinTactics* screen = ScreenOf(this);
    GOActionUnit* piece = screen ? screen->GetSelectedPiece() : nullptr;
    if (!piece)
        return false;
    const ov::model::TroopRecord* troop = tacdoc::Troop(piece->GetSide(), piece->GetTroopIndex());
    if (!troop || !troop->IsValid())
        return false;
    s->side = piece->GetSideOrZero();
    s->troop = piece->GetTroopIndex();
    const HexPos at = piece->GetHexPos();
    s->col = at.col;
    s->row = at.row;
    s->pendingRoute = piece->HasPendingRoute();
    return true;
}

bool DrawMnuParts::GetCursorHex(int* col, int* row) const
{
    GMainWinTactics* screen = ScreenOf(this);
    // The pair is set to -1 on failure because RefreshLandPanel ignores the result and hands the
    // pair straight to the map bounds check.
    if (!screen || !screen->GetCursorHex(col, row)) {
        *col = *row = -1;
        return false;
    }
    return true;
}

// False without a screen or player, so ProcessPad closes the panel only for a player that exists
// and is in state 0.
bool DrawMnuParts::IsControllerIdle() const
{
    GMainWinTactics* screen = ScreenOf(this);
    GPlayer* player = screen ? screen->Player(screen->GetCurrentSide()) : nullptr;
    return player && player->GetState() == 0;
}

void DrawMnuParts::SetCommand(int code)
{
    command_ = code;
    // The screen is given the cell index, not the code: code 103 is passed on as 3.
    if (GMainWinTactics* screen = ScreenOf(this))
        screen->SetCommandLetterOfItem(code - FIRST_CODE);
}

// Dimming, cursor steps, refreshes and decisions all ask here, so they cannot disagree about a
// cell.
bool DrawMnuParts::Available(const Subject& s, int col, int row, int cell, bool moved) const
{
    const CommandCheck check = g_check ? g_check : RulesCheck;
    return check(s.side, s.troop, col, row, OrderOfCell(cell), moved, 1);
}

void DrawMnuParts::Reset()
{
    // A column no unit stands on makes the next RefreshCommand see a change, and the countdown
    // keeps it recomputing for REFRESH_FRAMES frames, even if the unit stays put. A held command
    // is still left alone.
    lastCol_ = -1;
    refreshCountdown_ = REFRESH_FRAMES;
}

void DrawMnuParts::RefreshCommand()
{
    Subject s;
    if (!StripList() || !GetSubject(&s))
        return;
    // The commands are those of the unit where its route ends (it stands
    // there: each route step is carried out at once). The pointer crosses
    // the map on its way to the strip and to a command's target, so the hex
    // under it says nothing about what the unit can do.
    const int col = s.col, row = s.row;
    const bool moved = s.pendingRoute;
    // Once the countdown has run out, the rules are asked again only when the unit's hex or its
    // pending route changes.
    if (col == lastCol_ && row == lastRow_ && moved == lastMoved_ && refreshCountdown_ <= 0)
        return;
    // A command decided on the strip stands while the player picks its
    // target, as long as the unit stays where it was decided.
    if (held_ && col == heldCol_ && row == heldRow_)
        return;
    held_ = false;
    lastCol_ = col;
    lastRow_ = row;
    lastMoved_ = moved;
    ShowAllowed(s);
    const int c = CursorColumn();
    // A cursor on an allowed command stays where it is, even if an earlier cell is allowed too.
    if (Available(s, col, row, c, moved))
        return;
    // Otherwise the lowest allowed cell wins: with the cursor on 4 and only 2 and 5 allowed, it
    // moves to 2.
    for (int k = 0; k < COMMANDS; ++k)
        if (Available(s, col, row, k, moved)) {
            SetCommand(FIRST_CODE + k);
            MoveCursor(k);
            return;
        }
    // With nothing allowed the cursor still needs a place, so it rests on the first cell, though
    // that one is dimmed.
    SetCommand(FIRST_CODE);
    MoveCursor(0);
}

void DrawMnuParts::FrameWork(uint32_t)
{
    // Carries out an Open asked for on another thread. The stored number is the argument plus 1,
    // so 1 means Open(0) and 0 means no request; of several requests in one frame the last one
    // counts.
    if (const int pending = pendingOpen_.exchange(0))
        Open(pending - 1);
    if (!closed_ && IsVisible()) {
        RefreshCommand();
        // Asked for on every frame the panel is up, because other windows resume the footer when
        // they close.
        if (GMainWinTactics* screen = ScreenOf(this))
            screen->SuspendFooter();
    }
    // Counted down after the refresh, so a countdown of n gives n refreshed frames.
    if (refreshCountdown_ > 0)
        --refreshCountdown_;
}

int DrawMnuParts::ProcessPad()
{
    if (!StripList())
        return -1;
    // A busy document blocks input only for a panel opened with 0; one opened with another
    // argument goes on reading the pad.
    if (openArg_ == 0)
        if (ov::model::KVORDocument* doc = tacdoc::Doc(); doc && doc->isUiBusy())
            return -1;
    if (IsControllerIdle()) {
        Close(0);
        return -1;
    }
    const PadRecord* pad = p_pad_get_state(0);
    // Runs even without a pad record or a press, since it also wakes and refreshes the land panel.
    StepInput(pad ? pad->triggered : 0, pad ? pad->wheel : 0);
    if (pad && (pad->triggered & STRIP_DECIDE))
        DecideAt(pad->pointerX, pad->pointerY);
    return -1;
}

// Gives the first cell that contains the point, or -1 for none. A closed or hidden strip has no
// cells to hit, which keeps DecideAt from acting on it.
int DrawMnuParts::CellAt(int x, int y) const
{
    UIBaseObject* list = StripList();
    if (!list || closed_ || !IsVisible())
        return -1;
    for (int k = 0; k < COMMANDS; ++k)
        if (UIBaseObject* cell = Real(list->GetCell(k)))
            if (cell->HitTest(float(x), float(y), true, nullptr))
                return k;
    return -1;
}

// True over a dimmed cell too: the rules are not asked, only whether the point lies on the strip's
// cells.
bool DrawMnuParts::HoldsPointer(int x, int y) const
{
    return CellAt(x, y) >= 0;
}

bool DrawMnuParts::DecideAt(int x, int y)
{
    const int k = CellAt(x, y);
    Subject s;
    if (k < 0 || !GetSubject(&s))
        return false;
    // A refused cell changes nothing: cursor, command and hold stay as they were.
    if (!Available(s, s.col, s.row, k, s.pendingRoute))
        return false;
    if (k != CursorColumn()) {
        SetCommand(FIRST_CODE + k);
        MoveCursor(k);
    }
    state_ = STATE_STEPPED;
    // Ties the choice to the unit's present hex, so RefreshCommand leaves it alone until the unit
    // moves. It is set before the parent is told, so whatever the parent does in reply already
    // finds the command held.
    held_ = true;
    heldCol_ = s.col;
    heldRow_ = s.row;
    if (AWindow* parent = GetParent())
        parent->OnChildNotify(GetId(), k);
    return true;
}

// Moves the cursor to the next allowed command, then brings the land panel up to date. The buttons
// step on each call that reports them; only the wheel is slowed by keyRepeat_.
void DrawMnuParts::StepInput(uint32_t pressed, int wheel)
{
    bool back = (pressed & PAD_BACK) != 0, forward = (pressed & PAD_FORWARD) != 0;
    // After a wheel step the wheel is ignored for KEY_REPEAT_FRAMES calls, so one turn reported
    // over several frames does not race through the strip.
    if (keyRepeat_ > 0) {
        --keyRepeat_;
    } else if (wheel > 0) {
        back = true;
        keyRepeat_ = KEY_REPEAT_FRAMES;
    } else if (wheel < 0) {
        forward = true;
        keyRepeat_ = KEY_REPEAT_FRAMES;
    }
    // Opposite inputs in one call, such as the back button with the wheel turned forward, cancel
    // out.
    if (back && forward)
        back = forward = false;
    Subject s;
    const bool haveUnit = GetSubject(&s);
    if ((back || forward) && haveUnit && StripList()) {
        const int col = s.col, row = s.row;
        const bool moved = s.pendingRoute;
        // Stepping by hand gives up a held command, so RefreshCommand may choose again.
        held_ = false;
        const int c = CursorColumn();
        // Going back adds COMMANDS - 1 instead of subtracting 1, which keeps the remainder from
        // turning negative: from cell 0 it lands on the last cell.
        const int step = back ? COMMANDS - 1 : 1;
        int k = (c + step) % COMMANDS;
        // Skips refused cells and stops at the starting cell after a full round, so the loop ends
        // even when nothing is allowed.
        while (!Available(s, col, row, k, moved) && k != c)
            k = (k + step) % COMMANDS;
        SetCommand(FIRST_CODE + k);
        MoveCursor(k);
        PlayDialogSound(SE_STEP);
        state_ = STATE_STEPPED;
    }
    // Close leaves the land panel with its input blocked and Open wakes only the strip, so the
    // land panel comes back here, on the first input pass after opening.
    if (land_ && land_->IsInputBlocked()) {
        SetLayoutAsleep(land_, false);
        land_->SetAnimState(0);
    }
    if (haveUnit)
        RefreshLandPanel();
}

// Shows how the hex under the cursor suits the selected unit's weapon; the unit's own hex is not
// used. If the unit, its weapon or a hex inside the map is lacking, the panel keeps its last
// contents.
void DrawMnuParts::RefreshLandPanel()
{
    Subject s;
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (!land_ || !doc || !GetSubject(&s))
        return;
    int col = -1, row = -1;
    GetCursorHex(&col, &row);
    const ov::model::TroopRecord* troop = tacdoc::Troop(s.side, s.troop);
    const ov::model::WeaponInfo_t* w = troop ? tacdoc::TroopWeapon(*troop) : nullptr;
    if (!w || !tacdoc::IsInsideMap(col, row))
        return;
    const ov::model::LandRecord& land = doc->tables().getLandInfo(doc->getHexLandId(col, row));
    if (UIBaseObject* o = Real(land_->FindObject(LAND_EVASION))) {
        char text[16];
        // The move type indexes the evasion table, so one outside its range shows 0 instead of
        // reading past the end.
        std::snprintf(text, sizeof text, "%d", w->moveType < ov::model::kMoveTypeCount ? land.evasion[w->moveType] : 0);
        o->SetText(text);
    }
    // Base numbers on the map start at 1, so number 3 becomes index 2 and 0, no base, becomes -1.
    const int base = doc->map().getHexBaseNo(col, row) - 1;
    const int moveClass = w->GetMoveClass();
    // Without a base all rows stay false, and each shows its "no" object.
    bool rows[8] = {};
    if (base >= 0) {
        const bool enter = doc->baseCanEnterLayer(base, s.side, moveClass);
        // The first four rows share one answer, whether the unit's move class may enter the base.
        rows[0] = rows[1] = rows[2] = rows[3] = enter;
        rows[4] = doc->baseCanSupplyLayer(base, s.side, moveClass);
        rows[5] = doc->baseCanProduceLayer(base, s.side, moveClass);
        rows[6] = doc->baseCanServeLayer4(base, s.side, moveClass);
        rows[7] = doc->baseCanSupplyWeapon(base, s.side, *w);
    }
    for (int i = 0; i < 8; ++i) {
        // Both objects are set each time, so a row never shows yes and no together.
        if (UIBaseObject* yes = Real(land_->FindObject(LAND_ROWS[i][0])))
            SetUITreeVisible(yes, rows[i], true);
        if (UIBaseObject* no = Real(land_->FindObject(LAND_ROWS[i][1])))
            SetUITreeVisible(no, !rows[i], true);
    }
}

void DrawMnuParts::Open(int arg)
{
    // Layouts, focus and sound are left to the owner thread; another thread only leaves a request
    // for FrameWork. It must not pass -1, which would be stored as 0 and read as no request.
    if (std::this_thread::get_id() != owner_) {
        pendingOpen_.store(arg + 1);
        return;
    }
    GWindow::Open(arg);
    // Forgetting the last hex makes the refresh below ask the rules anew.
    lastCol_ = lastRow_ = -1;
    held_ = false;
    if (GMainWinTactics* screen = ScreenOf(this)) {
        screen->SuspendFooter();
        // Argument 0 ties the panel to the map child, any other value to the forecast child; that
        // window's focus is saved and then given to the panel.
        const int owner = arg == 0 ? tacchild::MAP : tacchild::FORECAST;
        if (AWindow* w = screen->FindChild(owner)) {
            w->SaveFocus();
            w->SetFocusChild(this);
        }
        if (arg == 0)
            SetCommand(FIRST_CODE);
    }
    // state_ still holds the value from before this call, so this has to come before STATE_OPEN is
    // set. Opening a panel that is already open keeps its cursor.
    if (state_ == STATE_CLOSED) {
        MoveCursor(0);
        RefreshCommand();
    }
    state_ = STATE_OPEN;
    openArg_ = arg;
    SetLayoutAsleep(strip_, false);
    if (strip_)
        strip_->SetAnimState(0);
    closed_ = false;
    PlayDialogSound(SE_OPEN);
}

void DrawMnuParts::Close(int arg)
{
    // Drops an opening requested but not yet carried out, which would otherwise bring the panel
    // back on the next frame.
    pendingOpen_.store(0);
    GWindow::Close(arg);
    closed_ = true;
    held_ = false;
    if (GMainWinTactics* screen = ScreenOf(this)) {
        screen->ResumeFooter();
        // Clears the focus inside whichever child the screen has focused now, which need not be
        // the window chosen in Open.
        if (AWindow* focused = screen->GetFocusChild())
            focused->SetFocusChild(nullptr);
    }
    // The strip plays its closing and stays paused without input.
    if (strip_) {
        strip_->SetAnimState(4, true);
        strip_->SetInputBlocked(true);
    }
    // Only the cursor returns to the first cell; command_ keeps the last command chosen.
    MoveCursor(0);
    if (land_) {
        land_->SetAnimState(4, true);
        // StepInput tests this flag to know that the land panel has to be woken again.
        land_->SetInputBlocked(true);
    }
    PlayDialogSound(SE_CLOSE);
    state_ = STATE_CLOSED;
}

// Has to run before the window maker is asked for this kind. The creator ignores its first
// argument and passes size and position on.
void RegisterCommandPanelKind()
{
    GWindowMaker::Register(KIND_COMMAND_PANEL, [](int, int width, int height, int x, int y) -> GWindow* {
        return new DrawMnuParts(width, height, x, y);
    });
}

}  // namespace ov::info_windows
