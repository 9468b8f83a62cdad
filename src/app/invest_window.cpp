/*
 * Runs the screen where corps funds buy investments. Open loads the rows' levels from the system
 * block, Handle raises them in memory while total_ adds up the price, and the funds are charged
 * only when the confirm dialog answers 0. The result must be stored before Close, which puts each
 * row back to its base level. FrameWork drives the states: input starts only after the opening
 * slide, and Leave starts the closing slide, at whose end Close runs.
 */
#include "app/invest_window.h"
#include "app/warning_window.h"
#include "app/window_maker.h"

#include "app/document_link.h"
#include "app/gdialog.h"
#include "app/invest_table.h"
#include "app/key_assign_frame.h"
#include "app/system_data_service.h"
#include "host/base/text_code.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"

#include <cstdio>

using namespace ov::platform;

namespace ov::app {

namespace {

constexpr int INVEST_FRAME_CHILD = 0, INVEST_WARNING_CHILD = 1, CONFIRM_DIALOG = 2, DISCARD_DIALOG = 3;
// The message shown when the funds refuse a raise.
constexpr int INVEST_REFUSED_MESSAGE = 39;
constexpr int SLIDE_FRAMES = 10;
constexpr uint32_t DECIDE = 0x4, START = 0x1000, BACK = 0x2, UP = 0x800, DOWN = 0x200;

// Balance used while no game document exists; the two functions below switch to the document's own
// funds as soon as there is one.
int g_fundsWithoutDocument = 0;

// The window's texts are written here in UTF-8 and shown in Shift-JIS.
std::string Sjis(const char* utf8)
{
    std::string out;
    ov::Utf8ToCp932(utf8, out);
    return out;
}

} // namespace

int GetCorpsFunds()
{
    return HasGameDocument() ? DocumentCorpsFunds() : g_fundsWithoutDocument;
}

void SetCorpsFunds(int funds)
{
    if (HasGameDocument())
        SetDocumentCorpsFunds(funds);
    else
        g_fundsWithoutDocument = funds;
}

void GWinExtend::OnCreate()
{
    auto* frame = new GWinLBFrame(0, 0, 0, 0);
    // Called by hand because the frame is made with new, not by the window factory, which runs
    // this hook itself.
    frame->OnCreate();
    frame->SetPriority(-0.1f);
    SetChild(frame, INVEST_FRAME_CHILD);
    frame->SetParent(this, INVEST_FRAME_CHILD);
    // The message window that tells a refused raise (message 39).
    if (GWindow* w = GWindowMaker::Create(KIND_WARNING, 0, 0, 0, 0, this, INVEST_WARNING_CHILD)) {
        w->SetVisible(false);
        SetChild(w, INVEST_WARNING_CHILD);
    }
    for (int id : {CONFIRM_DIALOG, DISCARD_DIALOG}) {
        auto* d = new GDialog(0, -1, -1);
        SetChild(d, id);
        d->SetParent(this, id);
    }
}

GDialog* GWinExtend::Dialog(int id)
{
    return dynamic_cast<GDialog*>(FindChild(id));
}

void GWinExtend::Open(int mode)
{
    closed_ = false;
    state_ = Opening;
    cursor_ = scroll_ = 0;
    changed_ = false;
    total_ = 0;
    if (AWindow* parent = GetParent()) {
        // Saved before this window takes the focus, so that Close can give it back with
        // RestoreFocus.
        parent->SaveFocus();
        parent->SetFocusChild(this);
    }
    fundsLeft_ = GetCorpsFunds();
    if (auto* frame = dynamic_cast<GWinLBFrame*>(FindChild(INVEST_FRAME_CHILD)))
        frame->SetFlagAt148();
    SyncInvestFromSystemBlock(SystemSaveDataBlock());
    UpdateHelpLine();
    slide_ = 0;
    p_se_play(se::MENU_OPEN, 0);
    GWindow::Open(mode);
}

void GWinExtend::Close(int mode)
{
    GWindow::Close(mode);
    closed_ = true;
    if (AWindow* parent = GetParent()) {
        parent->RestoreFocus();
        parent->OnChildNotify(GetId(), 0);
    }
    // Drops raises that were not stored; the next Open takes the levels from the system block
    // again.
    for (InvestWorkRow& row : InvestRows())
        row.current = row.baseLevel;
}

int GWinExtend::GetSwitchCost(int row) const
{
    const auto& rows = InvestRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return 0;
    // A switch is charged once: after paid is set it turns on or off for 0.
    return rows[static_cast<size_t>(row)].paid ? 0 : rows[static_cast<size_t>(row)].costs[1];
}

int GWinExtend::NextPrice(int row) const
{
    const auto& rows = InvestRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<size_t>(row)].unlocked)
        return 0;
    const InvestWorkRow& r = rows[static_cast<size_t>(row)];
    if (r.stepKind == 1)
        return GetSwitchCost(row);
    // At level 2 of a row with 4 levels this gives costs[3]; at level 3 nothing is left to buy and
    // the price is 0.
    return r.current + 1 < r.levelCount ? r.costs[static_cast<size_t>(r.current + 1)] : 0;
}

// Returns 1 when the row was raised or toggled, 0 when it cannot be (no such row, locked, or at
// its top level) and -1 when the funds refuse.
int GWinExtend::RaiseCurrent()
{
    auto& rows = InvestRows();
    const int i = CurrentRow();
    if (i < 0 || i >= static_cast<int>(rows.size()) || !rows[static_cast<size_t>(i)].unlocked)
        return 0;
    InvestWorkRow& r = rows[static_cast<size_t>(i)];
    const int before = r.current;
    int price;
    if (r.stepKind == 0) {
        if (r.current + 1 >= r.levelCount)
            return 0;
        ++r.current;
        price = r.costs[static_cast<size_t>(r.current)];
    } else {
        price = GetSwitchCost(i);
        r.current = r.current ? 0 : 1;
    }
    changed_ = true;
    if (price > 0) {
        // The funds still hold their full amount, so the earlier raises of this visit count too:
        // with funds of 1000 and total_ at 700, a price of 400 needs 1100 and is refused, and the
        // level goes back.
        if (GetCorpsFunds() < total_ + price) {
            r.current = before;
            return -1;
        }
        total_ += price;
        r.paid = true;
        fundsLeft_ -= price;
    }
    return 1;
}

void GWinExtend::UpdateHelpLine()
{
    const int price = NextPrice(CurrentRow());
    char line[200];
    if (price > 0)
        std::snprintf(line, sizeof(line), "↑↓：カーソル移動　◯：選択　START：確定　×：戻る　投資額：%d",
                      price);
    else
        std::snprintf(line, sizeof(line), "↑↓：カーソル移動　◯：選択　START：確定　×：戻る");
    help_ = Sjis(line);
}

void GWinExtend::Leave()
{
    state_ = Closing;
    slide_ = 0;
}

void GWinExtend::Handle(uint32_t pressed, uint32_t held)
{
    const int count = static_cast<int>(InvestRows().size());
    if (pressed & DECIDE) {
        const int raised = RaiseCurrent();
        if (raised == 1) {
            p_se_play(se::DECIDE, 0);
        } else if (raised == -1) {
            if (auto* warning = dynamic_cast<GWinWarning*>(FindChild(INVEST_WARNING_CHILD)))
                warning->Show(0, INVEST_REFUSED_MESSAGE, 0);
        }
        UpdateHelpLine();
    } else if (pressed & START) {
        // Only a change with a price asks first; free switch toggles, or no change at all, are
        // applied and stored at once.
        if (changed_ && total_ > 0) {
            char text[200];
            std::snprintf(text, sizeof(text),
                          "機能拡張を行います。よろしいですか？\n投資額：%6d　　　残り金額：%6d", total_,
                          GetCorpsFunds() - total_);
            message_ = Sjis(text);
            if (GDialog* d = Dialog(CONFIRM_DIALOG))
                d->Open(0);
        } else {
            ApplyInvestmentsToDocument();
            StoreInvestToSystemBlock(SystemSaveDataBlock());
            Leave();
        }
        p_se_play(se::DECIDE, 0);
    } else if (pressed & BACK) {
        if (changed_) {
            message_ = Sjis("機能拡張の設定を破棄し画面を抜けます。\nよろしいですか？");
            if (GDialog* d = Dialog(DISCARD_DIALOG))
                d->Open(0);
        } else {
            Leave();
        }
        p_se_play(se::CANCEL, 0);
    } else if (held & UP) {
        if (cursor_ > 0)
            --cursor_;
        else if (scroll_ > 0)
            --scroll_;
        p_se_play(se::MENU_CURSOR, 0);
        UpdateHelpLine();
    } else if (held & DOWN) {
        // On the last shown line the list scrolls instead, until its last row stands there; with
        // fewer rows than lines the cursor stops at the last row.
        if (cursor_ == EXTEND_ROWS_SHOWN - 1) {
            if (scroll_ < count - EXTEND_ROWS_SHOWN)
                ++scroll_;
        } else if (scroll_ + cursor_ < count - 1) {
            ++cursor_;
        }
        p_se_play(se::MENU_CURSOR, 0);
        UpdateHelpLine();
    }
}

int GWinExtend::ProcessPad()
{
    if (!IsVisible())
        return -1;
    // During the slides the pad is ignored, which keeps a row from being raised after Leave.
    if (state_ != Input)
        return GetId();
    for (int id : {CONFIRM_DIALOG, DISCARD_DIALOG})
        if (GDialog* d = Dialog(id); d && d->IsVisible())
            return GetId();
    const PadRecord* pad = p_pad_get_state(0);
    if (pad)
        Handle(pad->triggered, pad->held);
    return GetId();
}

void GWinExtend::OnChildNotify(int id, int value)
{
    // Only 0 counts as consent; any other answer leaves the state at Input with the raises kept.
    if (value != 0)
        return;
    if (id == CONFIRM_DIALOG) {
        SetCorpsFunds(GetCorpsFunds() - total_);
        ApplyInvestmentsToDocument();
        StoreInvestToSystemBlock(SystemSaveDataBlock());
        Leave();
    } else if (id == DISCARD_DIALOG) {
        Leave();
    }
}

void GWinExtend::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
    // The state is still Closing after Close has run, so closed_ guards against a second Close and
    // a second notice to the parent.
    if (closed_ || !IsVisible())
        return;
    // Open and Leave both set slide_ to 0, so each slide lasts ten calls before the state moves
    // on.
    if (slide_ < SLIDE_FRAMES)
        ++slide_;
    if (state_ == Opening && slide_ >= SLIDE_FRAMES)
        state_ = Input;
    else if (state_ == Closing && slide_ >= SLIDE_FRAMES)
        Close(0);
}

}  // namespace ov::app
