/*
 * Implements three tactical popups: the turn's income, captured weapons and the progress of an
 * occupation. Each holds an event that is released once the popup has gone. Income and occupation
 * slide in and out: a decide press calls Close, which starts the slide out, and Update later hides
 * the window and calls Close again to release the event and the focus. The spoils dialog instead
 * plays its button animation, and FrameWork closes it when that ends. The occupation gauge runs on
 * a replaceable millisecond clock shared by its windows.
 */
#include "tactical_windows/notice_windows.h"

#include "app/dialog_sound.h"
#include "app/layout_link.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_pict_object.h"
#include "engine/ui/ui_player.h"
#include "host/base/text_code.h"
#include "host/kernel/kernel.h"
#include "model/rule_options.h"
#include "model/base_record.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/rule_options.h"
#include "model/hex_map.h"
#include "model/hex_record.h"
#include "model/land_table.h"
#include "platform/draw/texture_front.h"
#include "platform/p_pad.h"
#include "rules/framework/user_options.h"
#include "tactical_windows/dialog_support.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/tac_document.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

constexpr uint32_t NOTICE_DECIDE = 0x4;

constexpr const char* INCOME_LAYOUT = "UI/553_SLG_WIN_CHESTBOPDIALOG.MNU";
constexpr int INCOME_LAYER = 6;
constexpr uint32_t INCOME_TURN = 0xD0E16033u, INCOME_AMOUNT = 0xC8EE60FCu, INCOME_FUNDS = 0xD0DB8C24u;

constexpr const char* SPOIL_LAYOUT = "UI/100_KYOTEN_DIALOG.MNU";
constexpr int SPOIL_LAYER = 15;
constexpr uint32_t SPOIL_TEXT = 0xACF0B48Au, SPOIL_SHOWN = 0xE59CE213u;
constexpr uint32_t SPOIL_HIDDEN[] = {0xA5E2D10Eu, 0xDDAA4719u, 0x02F675A7u};
constexpr uint32_t SPOIL_HEADING = 0x3497FAu;
// The dialog's sprite-part table: parts 18, 19 and 20 are the left, middle
// and right piece of the decide button, each a picture of the layout; the
// cells they show are squares of the button sheet, eight to a row.
constexpr const char* SPOIL_BUTTON_SHEET = "/UI/DEMO/DLG_BUTTON.QVA";
// Subtracted from a part number to index SPOIL_PART_NAMES, so the names must stay in part order.
constexpr int SPOIL_PART_FIRST = 18;
constexpr const char* SPOIL_PART_NAMES[3] = {"DLG_BUTTON_L", "DLG_BUTTON_C", "DLG_BUTTON_R"};
constexpr int SPOIL_CELL = 32, SPOIL_CELLS_PER_ROW = 8;

// The popup's panel and its gauge (the picture "Image\\slg\\ggOcpy", 310 x 41).
constexpr const char* OCCUPY_LAYOUT = "UI/556_SLG_WIN_OCCUPY.MNU";
constexpr int OCCUPY_LAYER = 6;

uint32_t OccupyTickClock()
{
    return GetTickCount();
}
// One clock for all occupation popups; a replacement must also count in milliseconds, because
// GaugeAt treats 1000 as the full run.
GWinOccupy::Clock g_occupyClock = OccupyTickClock;

} // namespace

// --- Income ------------------------------------------------------------------

GWinIncome::GWinIncome(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(INCOME_LAYOUT, INCOME_LAYER);
}

GWinIncome::~GWinIncome()
{
    DeleteLayout(layout_);
}

void GWinIncome::TakeRequest(const TacRequest&, ov::model::zqCEvent* ev)
{
    SetDoneEvent(ev);
    Open(0);
}

// The numbers are read once here, so later changes to the funds do not show until the next
// opening.
void GWinIncome::Open(int mode)
{
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        // Only a reopened popup needs its animation rewound, because the previous Close left the
        // layout in its closing state.
        if (closedBefore_)
            layout_->SetAnimState(0);
    }
    closedBefore_ = false;
    const auto* screen = dynamic_cast<GMainWinTactics*>(GetParent());
    ov::model::KVORDocument* doc = tacdoc::Doc();
    const int side = doc ? doc->turn().phase().GetCurrentSide() : -1;
    tacdlg::SetNumber(tacdlg::Root(layout_, INCOME_TURN), screen ? screen->GetTurnShown() : 0);
    tacdlg::SetNumber(tacdlg::Root(layout_, INCOME_AMOUNT), ov::rules::ShownIncome());
    // Guards the side index, which is -1 without a document; outside 0..7 the funds read 0.
    tacdlg::SetNumber(tacdlg::Root(layout_, INCOME_FUNDS),
                      doc && side >= 0 && side < 8 ? doc->sides().getSide(side).funds : 0);
    GWindow::Open(mode);
    slide_.BeginIn();
    // The window, its base position and the layout all take the slide's start before the first
    // Update, so the popup does not appear at a stale place.
    SetPos(slide_.x, slide_.y);
    SetBasePos(slide_.x, slide_.y);
    // Clears the mark of an earlier close. Left set, it would make HandlePressed ignore presses
    // and Update close the popup as soon as it had slid in.
    SetHideAfterMove(false);
    ApplyNoticeSlide(layout_, slide_);
    tacdlg::TakeFocus(this);
}

void GWinIncome::Update(uint32_t time)
{
    if (!IsActive())
        return;
    // A finished slide may be the one in or the one out; the hide flag tells them apart.
    if (slide_.Step() && HideAfterMove()) {
        SetPos(slide_.x, slide_.y);
        // Must come before Close, which releases the event and the focus only when the window is
        // no longer visible.
        SetVisible(false);
        Close(0);
        return;
    }
    SetPos(slide_.x, slide_.y);
    ApplyNoticeSlide(layout_, slide_);
    UpdateChildren(time);
}

int GWinIncome::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    return HandlePressed(pad ? pad->triggered : 0);
}

int GWinIncome::HandlePressed(uint32_t pressed)
{
    // Once the popup is sliding out, further presses are ignored, so the sound and the closing do
    // not start twice.
    if (!IsVisible() || HideAfterMove())
        return -1;
    if (pressed & NOTICE_DECIDE) {
        PlayDialogSound(301);
        Close(2);
    }
    return GetId();
}

// Runs twice for a normal dismissal. The first pass, from the press, starts the animation and the
// slide and returns early while the window is visible; the second, from Update, frees whoever
// waits on the event.
void GWinIncome::Close(int mode)
{
    GWindow::Close(mode);
    // The flag keeps the second pass from starting the closing animation again.
    if (!closedBefore_ && layout_)
        layout_->SetAnimState(4, true);
    closedBefore_ = true;
    slide_.BeginOut();
    if (IsVisible())
        return; // the slide ends it
    tacdlg::Release(event_);
    tacdlg::GiveFocusBack(this);
    tacdlg::ResumeScreenFooter(this);
}

// --- Spoils --------------------------------------------------------------------

GWinSpoil::GWinSpoil() : GWindow(0, 0, 0, 0)
{
    layout_ = CreateLayoutOnLayer(SPOIL_LAYOUT, SPOIL_LAYER);
    for (uint32_t key : SPOIL_HIDDEN)
        tacdlg::Show(tacdlg::Root(layout_, key), false);
    tacdlg::Show(tacdlg::Root(layout_, SPOIL_SHOWN), true);
}

GWinSpoil::~GWinSpoil()
{
    DeleteLayout(layout_);
    if (sheet_)
        p_texture_release(sheet_, 0);
}

// Copies the current animation cells of button 0 into its three pictures, so it must follow every
// state change. Part 19 gives index 1, the middle piece; a negative cell leaves the picture as it
// was.
void GWinSpoil::ShowButtonCells()
{
    const std::array<int, 3> parts = buttons_.Parts(0), cells = buttons_.Cells(0);
    for (size_t i = 0; i < 3; ++i) {
        const int part = parts[i] - SPOIL_PART_FIRST;
        auto* pict = part >= 0 && part < 3
                         ? dynamic_cast<UIPictObject*>(tacdlg::RootNamed(layout_, SPOIL_PART_NAMES[part]))
                         : nullptr;
        if (!pict || !sheet_ || cells[i] < 0)
            continue;
        UISpriteCell cell;
        cell.texture = sheet_;
        // Cell 11 lies in column 3 of row 1: left 96, top 32, right 128, bottom 64.
        cell.left = cells[i] % SPOIL_CELLS_PER_ROW * SPOIL_CELL;
        cell.top = cells[i] / SPOIL_CELLS_PER_ROW * SPOIL_CELL;
        cell.right = cell.left + SPOIL_CELL;
        cell.bottom = cell.top + SPOIL_CELL;
        pict->SetTextureRect(cell, false);
    }
}

void GWinSpoil::OnCreate()
{
    // Clearing first keeps this button at index 0, which the rest of the class relies on, even if
    // the window is created again.
    buttons_.Clear();
    buttons_.Add(SPOIL_PART_FIRST, SPOIL_PART_FIRST + 1, SPOIL_PART_FIRST + 2);
    if (!sheet_)
        sheet_ = p_texture_load(SPOIL_BUTTON_SHEET, 0, 1);
    ShowButtonCells();
}

// Empties the list, so weapons have to be added after opening; lines added before are lost.
void GWinSpoil::Open(int mode)
{
    GWindow::Open(mode);
    tacdlg::OpenLayout(layout_);
    lines_.fill({});
    count_ = 0;
    text_.clear();
    buttons_.SetState(0, ButtonAnimList::APPEARING);
    ShowButtonCells();
    tacdlg::TakeFocus(this);
}

void GWinSpoil::AddLine(int weapon)
{
    // Holds six weapons; further ones are dropped without notice.
    if (weapon < 0 || count_ >= 6)
        return;
    const TextDataMgr* texts = GetTextDataMgr();
    const char* heading = texts ? texts->GetText(SPOIL_HEADING) : nullptr;
    ov::model::KVORDocument* doc = tacdoc::Doc();
    const char* name = doc ? doc->tables().getWeaponInfo(weapon).name : nullptr;
    lines_[size_t(count_)] = name ? name : "";
    text_ = heading ? heading : "";
    // Goes over the whole array, not just the filled slots. Empty slots add blank lines, so the
    // text keeps the same number of lines from the first weapon to the last.
    for (const std::string& l : lines_)
        text_ += "\n" + l;
    tacdlg::SetText(tacdlg::Root(layout_, SPOIL_TEXT), text_.c_str());
    ++count_;
}

// Adds a line without opening the window. A request with no event keeps the one set earlier, so
// several weapons can share one event. Here the request value is the weapon number itself, not an
// address.
void GWinSpoil::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    if (ev)
        SetDoneEvent(ev);
    AddLine(int(request.a));
}

int GWinSpoil::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    return HandlePressed(pad ? pad->triggered : 0);
}

int GWinSpoil::HandlePressed(uint32_t pressed)
{
    if (!IsVisible())
        return 0;
    // The press only starts the button animation; while one is running, more presses have no
    // effect.
    if (buttons_.FirstPressed() < 0 && (pressed & NOTICE_DECIDE)) {
        buttons_.SetState(0, ButtonAnimList::PRESSED);
        ShowButtonCells();
    }
    return GetId();
}

void GWinSpoil::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!IsVisible())
        return;
    // Advance, draw, then test for the end: this way the last cell is put on the button before the
    // dialog closes.
    buttons_.UpdateAll();
    ShowButtonCells();
    const int pressed = buttons_.FirstPressed();
    if (pressed >= 0 && buttons_.Finished(pressed))
        Close(0);
}

void GWinSpoil::Close(int mode)
{
    GWindow::Close(mode);
    tacdlg::CloseLayout(layout_);
    // Makes the next AddLine start again at the first slot.
    count_ = 0;
    if (IsVisible())
        return;
    tacdlg::Release(event_);
    tacdlg::GiveFocusBack(this);
}

// --- Occupation ----------------------------------------------------------------

void GWinOccupy::SetClock(Clock clock)
{
    // Null restores the system tick clock.
    g_occupyClock = clock ? clock : OccupyTickClock;
}

GWinOccupy::GWinOccupy(int width, int height, int x, int y) : GWindow(width, height, x, y) {}

GWinOccupy::~GWinOccupy()
{
    DeleteLayout(layout_);
}

void GWinOccupy::DrawContents(uint32_t)
{
    if (!layout_ || !IsVisible())
        return;
    ApplyNoticeSlide(layout_, slide_);
    // The bar is clamped to the range, the text is not. With 0..80 a value of 20 fills a quarter;
    // an empty or reversed range gives an empty bar.
    const int span = maximum_ - minimum_;
    const float rate = span > 0 ? float(std::clamp(value_ - minimum_, 0, span)) / float(span) : 0.0f;
    tacdlg::SetFill(tacdlg::RootNamed(layout_, "OCC_GAUGE"), rate);
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", value_, maximum_);
    tacdlg::SetText(tacdlg::RootNamed(layout_, "OCC_VALUE"), text);
}

// Returns the position in the table as the kind, so the order of the names matters. The names are
// converted to Shift-JIS first, as the match is byte for byte; 大都市 gives 1, and null or an unknown
// name gives -1.
int GWinOccupy::BaseKindOfName(const char* sjisName)
{
    static const char* const names[19] = {"根拠地",     "大都市",   "中都市",   "小都市",    "飛行場",
                                          "簡易飛行場", "陸軍基地", "工場",     "海軍基地",  "港",
                                          "電索施設",   "要塞",     "研究施設", "発電所",    "油田",
                                          "閘門",       "防空壕",   "鉄橋",     "捕虜収容所"};
    if (!sjisName)
        return -1;
    for (int i = 0; i < 19; ++i)
        if (tacdlg::Sjis(names[i]) == sjisName)
            return i;
    return -1;
}

void GWinOccupy::OnCreate()
{
    SetPos(0, 0);
    if (!layout_)
        layout_ = CreateLayoutOnLayer(OCCUPY_LAYOUT, OCCUPY_LAYER);
    // Placeholder range and value, in force until Setup replaces them.
    SetGaugeRange(0, 100);
    value_ = 50;
}

void GWinOccupy::SetGaugeRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

void GWinOccupy::SetGaugeValues(int from, int to)
{
    from_ = from;
    to_ = to;
    // The gauge stands at the starting value while the popup slides in.
    value_ = from;
}

// Prepares the popup for a hex and must run before Open. A hex outside the map, or land whose name
// is not in the table, sets kind_ to -1, which makes Open refuse.
void GWinOccupy::Setup(int kind, int col, int row, int from, int to)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    // Provisional: Update takes the time again when the slide in ends.
    gaugeStart_ = g_occupyClock();
    kind_ = kind;
    if (!doc || !doc->map().isInsideMap(col, row)) {
        kind_ = -1;
        return;
    }
    const ov::model::LandRecord& land = doc->tables().getLandInfo(doc->getHexLandId(col, row));
    // One byte longer than the field and zeroed, so a name that fills the field completely still
    // ends in a null.
    char name[sizeof land.name + 1] = {};
    std::memcpy(name, land.name, sizeof land.name);
    baseKind_ = BaseKindOfName(name);
    if (baseKind_ < 0) {
        kind_ = -1;
        return;
    }
    const bool option24 = doc->turn().getRuleOption(ov::model::kOption24Strengthen) != 0;
    // Kinds other than 0..3 keep the maximum already set.
    int maximum = maximum_;
    if (kind == 0) {
        maximum = land.landValue3;
    } else if (kind == 1) {
        maximum = option24 ? land.landValue2 : land.landValue1;
    } else if (kind == 2 || kind == 3) {
        const int base = tacdoc::HexBase(col, row);
        if (base >= 0) {
            // The base's occupation durability.
            maximum = option24 ? doc->bases().getBase(base).landValue3 : land.landValue1;
        } else {
            // A pillbox or makeshift bridge: its maximum durability.
            const ov::model::HexMap& map = doc->map();
            const bool pillbox = land.kind == 7;
            const int found = pillbox ? map.findPillboxAt(col, row) : map.findBridgeAt(col, row);
            // -1 marks that no record was found, which differs from a stored 0. Not found gives a
            // maximum of 0 whatever the rule option; a found value of 60 gives 60 with the option
            // on and landValue1 with it off.
            int value = -1;
            if (found >= 0 && pillbox && map.getPillbox(found))
                value = map.getPillbox(found)->value2;
            else if (found >= 0 && !pillbox && map.getBridge(found))
                value = map.getBridge(found)->value2;
            maximum = value < 0 ? 0 : option24 ? value : land.landValue1;
        }
    }
    SetGaugeRange(0, maximum);
    SetGaugeValues(from, to);
}

void GWinOccupy::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    // The address of five int32: kind, column, row, starting value and final value.
    const auto* rec = reinterpret_cast<const int32_t*>(request.a);
    SetDoneEvent(ev);
    if (!rec) {
        // Nothing will be shown, so the event is released at once; otherwise its waiter would
        // never be let go.
        tacdlg::Release(event_);
        return;
    }
    Setup(rec[0], rec[1], rec[2], rec[3], rec[4]);
    Open(0);
}

void GWinOccupy::Open(int mode)
{
    // Setup rejected the hex: the event is released and the window stays closed.
    if (kind_ == -1) {
        tacdlg::Release(event_);
        return;
    }
    GWindow::Open(mode);
    tacdlg::OpenLayout(layout_);
    slide_.BeginIn();
    SetPos(slide_.x, slide_.y);
    SetBasePos(slide_.x, slide_.y);
    SetHideAfterMove(false);
    tacdlg::TakeFocus(this);
}

void GWinOccupy::Update(uint32_t time)
{
    if (!IsActive())
        return;
    // Comparing the step before and after catches the one frame in which the slide in ends, so the
    // gauge's clock is restarted once and not on every frame.
    const bool wasSliding = slide_.step <= NoticeSlide::STEPS;
    const bool done = slide_.Step();
    if (wasSliding && slide_.step > NoticeSlide::STEPS)
        gaugeStart_ = g_occupyClock(); // the gauge runs once the popup stands
    SetPos(slide_.x, slide_.y);
    if (done && HideAfterMove()) {
        // Hidden first, as in the income popup, so that Close gets past its visibility test.
        SetVisible(false);
        Close(0);
        return;
    }
    UpdateChildren(time);
}

void GWinOccupy::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
    GaugeAt(g_occupyClock());
}

// Moves the value evenly from start to end over 1000 ms, then holds it. From 20 to 80 it reads 50
// after 500 ms; a falling gauge works the same way.
void GWinOccupy::GaugeAt(uint32_t now)
{
    if (!IsVisible() || slide_.step <= NoticeSlide::STEPS)
        return;
    // Unsigned subtraction stays right when the tick counter wraps past zero.
    const uint32_t elapsed = now - gaugeStart_;
    // The product is taken in 64 bits, as a large difference times the elapsed time could overflow
    // an int.
    value_ = elapsed < 1000 ? from_ + int(int64_t(to_ - from_) * int64_t(elapsed) / 1000) : to_;
}

int GWinOccupy::ProcessPointer()
{
    if (!IsVisible())
        return -1;
    if (IsPointerOver())
        GetFocusChildPointerId();
    return GetId();
}

int GWinOccupy::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    return HandleClick(pad && (pad->triggered & NOTICE_DECIDE));
}

// Returns -1 while hidden or sliding out, 0 when there is no click, and the window's id for the
// click that dismisses it.
int GWinOccupy::HandleClick(bool clicked)
{
    if (!IsVisible() || HideAfterMove())
        return -1;
    if (!clicked)
        return 0;
    PlayDialogSound(301);
    Close(2);
    return GetId();
}

void GWinOccupy::Close(int mode)
{
    GWindow::Close(mode);
    // Closes the layout only while the slide still aims at a non-zero alpha, that is, before a
    // fade to 0 has begun.
    if (slide_.targetAlpha != 0)
        tacdlg::CloseLayout(layout_);
    slide_.BeginOut();
    // Still visible means the slide out has yet to run; Update calls again once it has hidden the
    // window, and only then are focus and event given up.
    if (IsVisible())
        return;
    tacdlg::GiveFocusBack(this);
    tacdlg::Release(event_);
}

}  // namespace ov::tactical_windows
