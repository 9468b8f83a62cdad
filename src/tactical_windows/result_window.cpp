/*
 * Runs the results window shown after a battle: a page of ranks, a page of share charts, a page of
 * four detail tabs and a closing question, each on its own layout. Open fixes the rated side and
 * builds the chart and all four tabs; every tab build stores a score and a maximum, which Evaluate
 * then turns into ranks, a bonus and the texts of the question. Pad, footer and list events change
 * the page, chart or tab, and the detail list is refilled on each scroll. Confirming the question
 * writes a story battle back to the corps, closes the layouts, fades the screen and ends in Close,
 * which signals the waiting event and notifies the parent. Layer 9 has one callback slot, used
 * first to draw the chart and later to poll the fade.
 */
#include "tactical_windows/result_window.h"

#include "app/footer_util.h"
#include "app/layout_link.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_types.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/base/log.h"
#include "host/kernel/kernel.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "rules/corps/corps_funds.h"
#include "tactical_windows/dialog_support.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/tac_document.h"

#include <algorithm>
#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::tactics;

namespace ov::tactical_windows {

using tacdlg::Below;
using tacdlg::Root;

namespace {

// The order must match the kRes indices below and RESULT_LAYERS, since the constructor walks both
// tables with the same index.
constexpr const char* RESULT_LAYOUTS[5] = {
    "UI/541_RESULT_TOTAL_EVALUATION.MNU", "UI/542_RESULT_BATTLE_DETAIL.MNU", "UI/543_RESULT_BATTLE_CHANGE.MNU",
    "UI/541_RESULT_WIN.MNU", "UI/544_RESULT_DIALOG.MNU"};
constexpr int RESULT_LAYERS[5] = {8, 8, 8, 7, 9};
constexpr int kResEvalLayout = 0, kResDetailLayout = 1, kResChartLayout = 2, kResHeaderLayout = 3, kResDialogLayout = 4;
constexpr const char* RESULT_POINT_FILE = "/DATA/SLG/RESULT_POINT.DAT";

// One group per rank row: rows 0 to 3 are the four categories in tab order, row 4 is the total.
// EFFECTS and the evaluation's ranks and failed arrays use the same row numbers.
constexpr uint32_t ROW_GROUPS[5] = {0x182EC756u, 0x0B36C849u, 0x2B99741Eu, 0xC41AB44Du, 0x3F64CEB7u};
constexpr uint32_t ROW_SCORE = 0xFB1E3A11u, ROW_NO_ALLIES = 0xB78B2EC2u, ROW_RANK = 0xBC7CF83Eu;
constexpr uint32_t ROW_RANK2_A = 0xA6F5F560u, ROW_RANK2_B = 0xAEC1566Bu;
constexpr uint32_t TOTAL_SCORE = 0x8AA865F5u, TOTAL_FRAME = 0x92F5619Bu, TOTAL_RANK_A = 0x887C6CC5u;
// Per row: shown unless the row failed (two objects), hidden below 0.75, hidden below 0.45.
constexpr uint32_t EFFECTS[5][4] = {{0xCF4B0873u, 0xC8B9D3D3u, 0x3FF03319u, 0x13D47402u},
                                    {0xDC53076Cu, 0x51B08269u, 0x2CE83C06u, 0x00CC7B1Du},
                                    {0xEBE16DCCu, 0x26B7B2FFu, 0x4871CA30u, 0xF3180E2Au},
                                    {0xAD56E3CDu, 0xB8D3275Cu, 0x844903CDu, 0x93CF4048u},
                                    {0xD2BB1D41u, 0xCFD417CAu, 0x2200262Bu, 0x0E246130u}};
// Children inside the third and fourth effect object of a row; the same key serves all five rows
// because it is looked up below that row's own object.
constexpr uint32_t EFFECT_BELOW_075 = 0x7F4B42F1u, EFFECT_BELOW_045 = 0x084C7267u;
constexpr uint32_t DLG_TOTAL = 0x9E52F6DAu, DLG_MULTIPLIER = 0xCE2FC3F8u, DLG_BONUS = 0x783F97EDu,
                   DLG_FUNDS = 0x4325E1B4u;
constexpr uint32_t CHART_SIDES = 0x49EC2CF1u, CHART_SIDE_NAME = 0x4371787Fu, CHART_TITLE = 0xE25F0249u,
                   CHART_ORIGIN = 0xD200336Du, CHART_CORNER = 0x97DECA94u;
constexpr const char* CHART_TITLES[5] = {
    "/UI/RESULT/SLG_RESULT_CHART_BUILDING_NEW.QVA", "/UI/RESULT/SLG_RESULT_CHART_TROOPS_NEW.QVA",
    "/UI/RESULT/SLG_RESULT_CHART_COST_NEW.QVA", "/UI/RESULT/SLG_RESULT_CHART_DESTROY_NEW.QVA",
    "/UI/RESULT/SLG_RESULT_CHART_LOST_NEW.QVA"};

// The TAB tables are indexed by the tab number 0 to 3, the order in which BuildTab and Evaluate
// number the categories.
constexpr uint32_t TAB_GROUPS[4] = {0xA76029A9u, 0xB47826B6u, 0x7A79163Du, 0xEFA104C0u};
constexpr uint32_t TAB_LISTS[4] = {0x1382F4A1u, 0x009AFBBEu, 0x4AC286BEu, 0x21204137u};
// Entries side by side in one list row. A tab with more than one needs a format in
// TAB_CELL_FORMAT, because its cells are found by name; tab 0 has one entry per row and uses the
// row itself as its cell.
constexpr int TAB_PER_ROW[4] = {1, 2, 2, 3};
constexpr const char* TAB_CELL_FORMAT[4] = {nullptr, "RESULT_TXT_LINE_CRUSH_%02d", "RESULT_TXT_LINE_DEFENSE_%02d",
                                            "RESULT_TXT_LINE_OCCUPATION_%02d"};
constexpr uint32_t TAB_CELL_NAME[4] = {0xFA2DE8E9u, 0x33244BB6u, 0x5182A263u, 0x949AB34Cu};
constexpr uint32_t TAB_CELL_POINTS[4] = {0xF2B57C79u, 0x09F8847Du, 0x720C8E21u, 0xD0261F99u};
constexpr uint32_t TAB0_MARKS = 0x3672B74Cu, TAB0_VICTORY = 0xCC11F6C4u, TAB0_DEFEAT = 0xE68A6270u,
                   TAB0_WITHDRAWAL = 0x2CAD6972u;
// Index i shows figures[i] of tab 0. Index 1 is zero, meaning no number object, because that
// figure is the outcome mark and is shown by one of three pictures instead.
constexpr uint32_t TAB0_FIGURES[7] = {0x2627C6D8u, 0, 0x6AE96DB0u, 0xF617A9E0u, 0x9C046921u, 0xE5394B7Fu, 0x40F15C41u};
constexpr uint32_t TAB_SCORE[4] = {0x3DD804C8u, 0xCDACBDB1u, 0x6F8D43B3u, 0xF5CDFFA0u};
constexpr uint32_t TAB1_FIGURES[3] = {0xAE3392C0u, 0x22A417F8u, 0x0EF0320Eu};
constexpr uint32_t TAB2_FIGURES[2] = {0xADE56BCAu, 0xB1E254BAu};
constexpr uint32_t TAB2_SIDE_MARKS[8] = {0x90856EECu, 0xC09C3973u, 0xA75B9EDEu, 0x179DBE72u,
                                         0x6A95F1F8u, 0x28390989u, 0x62EFB631u, 0xC8E67EBAu};
constexpr uint32_t TAB3_FIGURES[2] = {0x37F7F512u, 0xDE82B815u};
constexpr uint32_t TEXT_UNIT_LEFT = 0x298FC17Bu, TEXT_UNIT_GONE = 0x5E88F1EDu;

// Indexed by page number: 0 charts, 1 evaluation, 2 details, the same order as LAYOUT_OF_PAGE in
// SetPage.
constexpr uint32_t KEYS_PAGE[3] = {0xACBEB02Eu, 0xFD2222D5u, 0xD19D92E5u};
constexpr uint32_t KEYS_DIALOG = 0xAB293BA4u;

constexpr uint32_t RW_PAD_SUB = 0x1, RW_PAD_CANCEL = 0x2, RW_PAD_DECIDE = 0x4, RW_PAD_LEFT = 0x100, RW_PAD_DOWN = 0x200,
                   RW_PAD_RIGHT = 0x400, RW_PAD_UP = 0x800;
constexpr int kResultMusic = 11, kResultLine = 53;
constexpr int kFadeOutToBlack = 3, kFadeTicks = 15;

// The frame counter of the pulsing side, shared by every results window.
int g_pulseCounter = 0;

GMainWinTactics* ResultScreenOf()
{
    return GMainWinTactics::GetInstance();
}

// The object's place on the screen: its own position and its parents'.
UIPoint ResultScreenPoint(UIBaseObject* object)
{
    // The object must not be null. Each parent adds its position less its pivot, while the
    // object's own pivot is left out: an object at (10, 20) under a parent at (100, 50) with pivot
    // (5, 5) lies at (105, 65).
    UIPoint p = object->GetPos();
    for (UIBaseObject* a = object->ParentObject(); a; a = a->ParentObject())
        p += a->GetPos() - a->GetPivot();
    return p;
}

void ResultSetPicture(UIBaseObject* o, const char* path)
{
    if (!o || !g_pDrawDevice)
        return;
    CDrawSurface* t = nullptr;
    g_pDrawDevice->LoadTexture(path, &t, 1, 0, 0);
    // If the object does not take the texture, nothing else holds the one just loaded, so it is
    // released here.
    if (t && !o->SetTexture(t, true))
        g_pDrawDevice->ReleaseTexture(t);
}

// Null both when the key is absent and when the object found is not a list, so one null check
// covers both cases for callers.
UIListObject* ResultListOf(UIPlayer* layout, uint32_t key)
{
    return dynamic_cast<UIListObject*>(Root(layout, key));
}

// Gives an empty string instead of null, so the result can go straight into a text setter.
const char* ResultTextOf(uint32_t id)
{
    const TextDataMgr* texts = GetTextDataMgr();
    const char* t = texts ? texts->GetText(id) : nullptr;
    return t ? t : "";
}

// The data pointer of this and the following callbacks is the window passed at registration. The
// cast is unchecked, so they must be registered with a GWinResult and be detached before it dies.
void ResultTabListEvent(int event, int a, int, void* data)
{
    static_cast<GWinResult*>(data)->OnTabListEvent(event, a);
}

void ResultDetailListEvent(int event, int, int, void* data)
{
    static_cast<GWinResult*>(data)->OnDetailListEvent(event);
}

void ResultDialogEvent(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GWinResult*>(data)->OnDialogEvent(event);
}

void ResultDrawChartLayer(void* data)
{
    static_cast<GWinResult*>(data)->DrawChart();
}

void ResultPollLayer(void* data)
{
    static_cast<GWinResult*>(data)->PollFadeAndClose();
}

// The battle's footer bar (system menu, menu) goes with the battle: the
// results show their own bar on the same place. Nothing shows it again, not
// even while the results' bar is paused for their questions: the screen
// leaves once the results close.
void HideBattleFooter(CFooterUtil* footer)
{
    if (footer)
        footer->Withdraw();
}

} // namespace

GWinResult::GWinResult(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    for (size_t i = 0; i < layouts_.size(); ++i)
        layouts_[i] = CreateLayoutOnLayer(RESULT_LAYOUTS[i], RESULT_LAYERS[i]);
    // All four lists report to one handler; it needs no list number because it rebuilds whichever
    // tab is current.
    for (uint32_t key : TAB_LISTS)
        if (UIListObject* list = ResultListOf(layouts_[kResDetailLayout], key)) {
            list->SetListEventFn(ResultDetailListEvent, this);
            list->SetPointerInput(1);
        }
    if (UIListObject* tabs = dynamic_cast<UIListObject*>(tacdlg::RootNamed(layouts_[kResHeaderLayout], "LIST_RESULT_H"))) {
        tabs->SetListEventFn(ResultTabListEvent, this);
        tabs->SetPointerInput(1);
        tabs->SetCursor(0, 1, 0, 0, true);
    }
    footer_ = std::make_unique<CFooterUtil>();
    const int ids[] = {1};
    footer_->Init(1, ids, this, 1, FOOTER_OWNER_WINDOW, nullptr);
    const FooterEntry leave[] = {tacdlg::Entry(1, "終了")};
    footer_->SetMenuEntries(0, 1, 1, leave);
    // The footer stays paused and without input until Open, so its button cannot reach HandleInput
    // while the window is still closed.
    footer_->PauseCurrent();
    footer_->DisableCurrentInput();
    LoadResultPoints();
    // Arms the single write-back to the corps. Confirming the closing question clears it, and with
    // the flag clear a further confirmation does nothing.
    commitPending_ = 1;
}

GWinResult::~GWinResult()
{
    // Detached before the layouts go, because the callback holds a raw pointer to this window and
    // reads its layouts.
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(9, nullptr, nullptr);
    for (UIPlayer*& layout : layouts_)
        DeleteLayout(layout);
    OnDestroy();
}

void GWinResult::OnCreate()
{
    page_ = prevPage_ = kCharts;
    tab_ = 0;
    chartKind_ = 3;
    tabScores_.fill(0);
    tabMaxima_.fill(0);
    chart_ = {};
    grade_ = 0;
    OnReset();
}

void GWinResult::LoadResultPoints()
{
    if (pointsLoaded_)
        return;
    // Set before the read is tried, so a missing file is logged once and not again when Open calls
    // this after the constructor.
    pointsLoaded_ = true;
    const int64_t size = GetDataFileSize(RESULT_POINT_FILE);
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    // A short read counts as a missing file: the table is either parsed from the complete bytes or
    // left as it was.
    if (size > 0 && ReadDataFile(RESULT_POINT_FILE, bytes.data(), 0, uint64_t(size)) == int32_t(size))
        points_ = resultscore::ParseResultPoints(bytes.data(), bytes.size());
    else
        OV_LOG_WARN("results", "%s missing: every unit and base is worth 0 points", RESULT_POINT_FILE);
}

void GWinResult::PlaySound(int effect)
{
    // Each effect played is also kept in sounds_, in playing order.
    sounds_.push_back(effect);
    p_se_play(effect, 0);
}

// Prepares the window in a fixed order: the layouts are resumed, the page is set, the rated side
// is found, the tabs are built and only then is the evaluation made. Close undoes the focus change
// and the layer callback set at the end.
void GWinResult::Open(int how)
{
    for (int i = 0; i < 5; ++i)
        if (UIPlayer* layout = layouts_[size_t(i)]) {
            layout->Resume();
            // Shows all layouts but the question; SetPage below then hides the two pages that are
            // not current, so it has to run after this loop.
            layout->SetShown(i != kResDialogLayout);
            if (i != kResDialogLayout)
                layout->SetAnimState(0);
        }
    if (layouts_[kResEvalLayout])
        layouts_[kResEvalLayout]->SetInputBlocked(false);
    if (layouts_[kResHeaderLayout])
        layouts_[kResHeaderLayout]->SetInputBlocked(false);
    LoadResultPoints();
    page_ = kCharts; // so that the evaluation page is a change
    SetPage(kEvaluation);
    ov::model::KVORDocument* doc = tacdoc::Doc();
    // The rated side: the side on the move, or the person-played side when a
    // computer side's phase ended the game.
    resultSide_ = doc ? resultscore::ResultSideOf(*doc) : 0;
    BuildChart(3);
    // All four tabs are built because Evaluate takes its scores and maxima from what
    // BuildDetailTab stores. Tab 0 comes last so that it is the one left on show.
    for (int t : {3, 1, 2, 0})
        BuildDetailTab(t);
    p_bgm_play(0, kResultMusic);
    if (doc)
        doc->events().notifyTacticsPanel64(kResultLine);
    // Must follow the tab builds, or the ranks and the bonus would come from the cleared or
    // earlier scores.
    Evaluate();
    OnEvaluated();
    GWindow::Open(how);
    SetVisible(true);
    footer_->Select(0);
    footer_->ResumeCurrent();
    footer_->EnableCurrentInput();
    // Restarts the count that FrameWork compares with the reveal frames, so the rank sounds are
    // timed from this opening.
    frame_ = 0;
    if (AWindow* parent = GetParent()) {
        parent->SaveFocus();
        parent->SetFocusChild(this);
    }
    if (GMainWinTactics* screen = ResultScreenOf()) {
        screen->ShowHudWindows(false);
        screen->ShowKeyAssignFrame(true);
        HideBattleFooter(screen->Footer());
    }
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(9, ResultDrawChartLayer, this);
}

// Switches between the pages 0 to 2 or puts the closing question over the current one. The
// question keeps the page's layout shown and remembers the page in prevPage_; any other value is
// clamped to 0 to 2, and a request for the current page changes nothing.
void GWinResult::SetPage(int page)
{
    GMainWinTactics* screen = ResultScreenOf();
    if (page == kLeaveDialog) {
        // HandleInput asks for the question only from pages 0 to 2, so this always keeps a real
        // page for Cancel to return to.
        prevPage_ = page_;
        page_ = kLeaveDialog;
        if (UIPlayer* dialog = layouts_[kResDialogLayout]) {
            dialog->Resume();
            dialog->SetShown(true);
            dialog->SetInputBlocked(false);
            dialog->SetAnimState(0);
        }
        if (screen)
            screen->SetKeyAssignText(KEYS_DIALOG);
        return;
    }
    page = std::clamp(page, 0, 2);
    if (page == page_)
        return;
    // Coming back from the question: its input is blocked at once, while state 4 plays on the
    // layout itself.
    if (page_ == kLeaveDialog) {
        if (UIPlayer* dialog = layouts_[kResDialogLayout]) {
            dialog->SetInputBlocked(true);
            dialog->SetAnimState(4);
        }
    }
    static constexpr int LAYOUT_OF_PAGE[3] = {kResChartLayout, kResEvalLayout, kResDetailLayout};
    // The range check is needed because page_ may still be the question, which has no entry in
    // LAYOUT_OF_PAGE.
    if (page_ >= 0 && page_ <= 2)
        if (UIPlayer* old = layouts_[size_t(LAYOUT_OF_PAGE[page_])])
            old->SetInputBlocked(true);
    prevPage_ = page_ = page;
    if (UIPlayer* now = layouts_[size_t(LAYOUT_OF_PAGE[page])])
        now->SetInputBlocked(false);
    // Only the page shown is drawn.
    for (int p = 0; p < 3; ++p)
        if (UIPlayer* l = layouts_[size_t(LAYOUT_OF_PAGE[p])])
            l->SetShown(p == page);
    if (screen)
        screen->SetKeyAssignText(KEYS_PAGE[page]);
}

void GWinResult::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!IsActive() || !IsVisible())
        return;
    ++frame_;
    if (GMainWinTactics* screen = ResultScreenOf())
        screen->SuspendFooter();
    // Each reveal frame matches once, since frame_ grows by one per active frame. ShowRankRow
    // clears reveal_ for a failed row, which then stays silent; the total row has its own sound.
    for (int row = 0; row < 5; ++row)
        if (frame_ == kRevealFrames[size_t(row)] && reveal_[size_t(row)])
            PlaySound(row == 4 ? 46 : 41);
}

// Returns 0 for the left arrow, 1 for the right one and -1 when neither is hit or the objects are
// absent. The point is in the pointer coordinates of the pad record.
int GWinResult::HitTestChartArrows(float x, float y) const
{
    const char* names[2] = {"CMN_ARW07_L", "CMN_ARW07_R"};
    for (int i = 0; i < 2; ++i)
        if (UIBaseObject* o = tacdlg::RootNamed(layouts_[kResChartLayout], names[i]))
            if (o->HitTest(x, y, true, nullptr))
                return i;
    return -1;
}

int GWinResult::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return -1;
    // Works on a copy, so the bits added and removed below do not reach other readers of the pad
    // state.
    PadRecord r = *pad;
    // A press on an arrow becomes a Left or Right trigger, so pointer and pad take the same path
    // in HandleInput. Decide itself is then dropped on the three pages but kept on the question,
    // where it confirms.
    if (r.triggered & RW_PAD_DECIDE) {
        if (page_ == kCharts || page_ == kDetails) {
            const int arrow = HitTestChartArrows(float(r.pointerX), float(r.pointerY));
            if (arrow == 0)
                r.triggered |= RW_PAD_LEFT;
            else if (arrow == 1)
                r.triggered |= RW_PAD_RIGHT;
        }
        if (page_ >= 0 && page_ <= 2)
            r.triggered &= ~RW_PAD_DECIDE; // only the footer's button opens the dialog
    }
    return HandleInput(r);
}

void GWinResult::OnPCFooterCallback(void*, int, int button, int, int)
{
    OutputDebugStringA("\nGWinResult::OnPCFooterCallback");
    // Goes to HandleInput directly and not through ProcessPad, which would remove the Decide bit
    // that opens the question. A button without a pad equivalent gives null and is ignored.
    if (const PadRecord* r = FooterButtonToPadInput(button))
        HandleInput(*r);
}

// Common end of pad and footer input. Cancel leaves the question, Decide opens or confirms it, and
// Left and Right step through tabs or charts. The steps test page_ again after each change, so
// they act on the page just entered.
int GWinResult::HandleInput(const PadRecord& record)
{
    if (!IsVisible())
        return -1;
    const uint32_t t = record.triggered;
    if ((t & RW_PAD_CANCEL) && page_ == kLeaveDialog) {
        SetPage(prevPage_);
        PlaySound(se::CANCEL);
        footer_->ResumeCurrent();
        footer_->EnableCurrentInput();
    }
    // The first Decide opens the question and stops the footer, the second confirms. Once
    // commitPending_ is clear, further presses are ignored while the layouts close.
    if (t & RW_PAD_DECIDE) {
        if (page_ >= 0 && page_ <= 2) {
            SetPage(kLeaveDialog);
            footer_->PauseCurrent();
            footer_->DisableCurrentInput();
            PlaySound(se::OPEN);
        } else if (page_ == kLeaveDialog && commitPending_) {
            ov::model::KVORDocument* doc = tacdoc::Doc();
            // Only story battles are written back. The call must come before the flag is cleared
            // below, because CommitToCorps itself returns at once when nothing is pending.
            if (doc && doc->turn().isStory())
                CommitToCorps();
            commitPending_ = 0;
            for (int i = 0; i < 4; ++i)
                if (UIPlayer* l = layouts_[size_t(i)])
                    l->SetAnimState(4);
            if (UIPlayer* dialog = layouts_[kResDialogLayout]) {
                // Attached only on confirmation. Cancel also puts the question into state 4, and a
                // callback set earlier could then start the closing fade.
                dialog->SetCallback(ResultDialogEvent, this);
                dialog->SetAnimState(4);
            } else {
                OnDialogEvent(9); // no dialog to close: straight to the fade
            }
            PlaySound(se::DECIDE);
        }
    }
    if (page_ == kDetails) {
        if (t & RW_PAD_RIGHT)
            BuildDetailTab(tab_ + 1);
        else if (t & RW_PAD_LEFT)
            BuildDetailTab(tab_ - 1);
        // Held and not just triggered, because the list may keep scrolling while the key is down
        // and its cells have to be refilled each time.
        if (record.held & (RW_PAD_DOWN | RW_PAD_UP))
            BuildDetailTab(tab_);
    }
    if (page_ == kCharts) {
        if (t & RW_PAD_RIGHT)
            BuildChart(chartKind_ + 1);
        else if (t & RW_PAD_LEFT)
            BuildChart(chartKind_ - 1);
    }
    (void)RW_PAD_SUB;
    return -1;
}

// The value of the event is the page number, which SetPage clamps to 0 to 2.
void GWinResult::OnTabListEvent(int event, int value)
{
    if (event == 0 || event == 2) {
        SetPage(value);
        PlaySound(se::SWITCH);
    }
}

void GWinResult::OnDetailListEvent(int event)
{
    // The list has cells only for its visible rows, so a move of its cursor or scroll needs a new
    // fill from the current scroll row.
    if (event == 1 || event == 2 || event == 19)
        BuildDetailTab(tab_);
}

void GWinResult::SetCursorPosition(int n)
{
    UIListObject* list = ResultListOf(layouts_[kResDetailLayout], TAB_LISTS[size_t(tab_)]);
    if (!list || list->GetRowCount() <= 0 || list->GetRowItemCount() <= 0)
        return;
    const int row = std::clamp(n, 0, list->GetRowItemCount() - 1);
    // Scrolls just far enough for the row to be the last visible one. With 8 visible rows, row 12
    // gives scroll 5 and cursor 7, while row 3 gives scroll 0 and cursor 3.
    const int scroll = std::max(0, row - (list->GetRowCount() - 1));
    list->SetCursor(0, 0, scroll, row - scroll, true);
    BuildDetailTab(tab_);
}

void GWinResult::OnDialogEvent(int event)
{
    // Only event 9 starts the fade, and fading_ keeps a second one from restarting it.
    if (event != 9 || fading_)
        return;
    fading_ = true;
    StartScreenFade(kFadeOutToBlack, kFadeTicks, 0);
    // Replaces the chart drawing in the same slot; from here on the layer callback only waits for
    // the fade.
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(9, ResultPollLayer, this);
}

void GWinResult::PollFadeAndClose()
{
    // State 0 is taken as the end of the fade. The flag is cleared before Close, which also
    // removes this callback, so the window closes once per fade.
    if (fading_ && GetScreenFadeState(kFadeOutToBlack) == 0) {
        fading_ = false;
        Close(0);
    }
}

// Ends the window in order: it is hidden and its footer stopped, the waiting event is signalled,
// the layer callback is removed, and the parent gets its focus back before it is notified.
void GWinResult::Close(int how)
{
    GWindow::Close(how);
    SetVisible(false);
    footer_->PauseCurrent();
    footer_->DisableCurrentInput();
    if (ov::model::zqCEvent* ev = reply_) {
        // Cleared before the signal, so each event is signalled once even if Close runs again.
        reply_ = nullptr;
        ev->signal();
    }
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(9, nullptr, nullptr);
    if (ov::model::KVORDocument* doc = tacdoc::Doc())
        doc->turn().setCampaign(false);
    if (AWindow* parent = GetParent()) {
        parent->RestoreFocus();
        parent->OnChildNotify(GetId(), 1);
    }
}

// Fills one row from evaluation_, which must be complete. Effects are only ever hidden here: a
// ratio of 0.6 hides the third effect and keeps the fourth, 0.3 hides both, and 0.75 or more keeps
// both.
void GWinResult::ShowRankRow(int row)
{
    UIPlayer* eval = layouts_[kResEvalLayout];
    UIBaseObject* group = Root(eval, ROW_GROUPS[row]);
    const resultscore::Rank rank = evaluation_.ranks[size_t(row)];
    const char* picture = resultscore::RankPicture(rank);
    if (row < 4) {
        tacdlg::SetNumber(Below(group, ROW_SCORE), evaluation_.scores[size_t(row)]);
        // Row 2 is the defence category. Without allies there is nothing to score, so the note
        // takes the place of the number.
        if (row == 2) {
            const bool defLine = rank == resultscore::Rank::DefLine;
            tacdlg::Show(Below(group, ROW_SCORE), !defLine);
            tacdlg::Show(Below(group, ROW_NO_ALLIES), defLine);
        }
        ResultSetPicture(Below(group, ROW_RANK), picture);
        ResultSetPicture(Below(Below(group, ROW_RANK2_A), ROW_RANK2_B), picture);
    } else {
        tacdlg::SetNumber(Below(group, TOTAL_SCORE), evaluation_.scoreSum);
        tacdlg::Show(Below(group, TOTAL_FRAME), true);
        ResultSetPicture(Below(Below(group, TOTAL_RANK_A), ROW_RANK2_B), picture);
    }
    const float ratio = row < 4 ? evaluation_.ratios[size_t(row)] : evaluation_.totalRatio;
    const uint32_t* fx = EFFECTS[row];
    if (evaluation_.failed[size_t(row)]) {
        // Evaluate sets all reveal flags before the rows are shown; clearing this one mutes the
        // row's sound in FrameWork.
        reveal_[size_t(row)] = 0;
        tacdlg::Show(Root(eval, fx[0]), false);
        tacdlg::Show(Root(eval, fx[1]), false);
    }
    // Below 0.75 and below 0.45 the rank's effects go.
    if (ratio < 0.75f) {
        tacdlg::Show(Below(Root(eval, fx[2]), EFFECT_BELOW_075), false);
        tacdlg::Show(Root(eval, fx[2]), false);
    }
    if (ratio < 0.45f) {
        tacdlg::Show(Below(Root(eval, fx[3]), EFFECT_BELOW_045), false);
        tacdlg::Show(Root(eval, fx[3]), false);
    }
}

// Turns the stored tab scores into ranks and grade, shows the five rows and fills the closing
// question. Without a document the state is undecided, the friend mask 0 and the funds 0.
void GWinResult::Evaluate()
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    int state = resultscore::kStateUndecided, mask = 0;
    if (doc) {
        const auto& side = doc->sides().getSide(resultSide_);
        state = side.result;
        mask = side.friendMask;
    }
    evaluation_ = resultscore::Evaluate(state, mask, tabScores_, tabMaxima_);
    grade_ = resultscore::GradePercentage(evaluation_.totalRatio);
    reveal_.fill(1);
    for (int row = 0; row < 5; ++row)
        ShowRankRow(row);
    int funds = 0;
    // The bonus is paid here and not on confirmation, so Evaluate must not be called merely to
    // refresh the screen: each call pays again.
    if (doc)
        funds = ov::rules::PayResultBonus(*doc, resultSide_, evaluation_.bonus);
    UIPlayer* dialog = layouts_[kResDialogLayout];
    tacdlg::SetNumber(Root(dialog, DLG_TOTAL), evaluation_.scoreSum);
    tacdlg::SetText(Root(dialog, DLG_MULTIPLIER), resultscore::MultiplierText(evaluation_.multiplier).c_str());
    tacdlg::SetNumber(Root(dialog, DLG_BONUS), evaluation_.bonus);
    tacdlg::SetNumber(Root(dialog, DLG_FUNDS), funds);
}

void GWinResult::CommitToCorps()
{
    if (!commitPending_)
        return;
    if (ov::model::KVORDocument* doc = tacdoc::Doc()) {
        // Uses the grade from Evaluate, so the evaluation must have run first. The flag is cleared
        // afterwards even without a document.
        resultscore::CommitToCorps(*doc, resultSide_, grade_);
        ++commits_;
    }
    commitPending_ = 0;
}

void GWinResult::BuildChart(int kind)
{
    // The five kinds form a ring: -1 becomes 4 and 5 becomes 0, so Left and Right can step without
    // a check.
    if (kind < 0)
        kind = 4;
    if (kind > 4)
        kind = 0;
    chartKind_ = kind;
    UIPlayer* chart = layouts_[kResChartLayout];
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (UIListObject* sides = ResultListOf(chart, CHART_SIDES)) {
        int highest = -1;
        // Row number and side number are the same, which DrawChart relies on to find the
        // highlighted side. Sides out of play therefore keep a hidden row instead of being closed
        // up.
        for (int s = 0; s < 8; ++s) {
            UIBaseObject* row = sides->GetCell(s);
            const bool inPlay = doc && doc->sides().isSideInPlay(s);
            if (inPlay) {
                highest = s;
                const auto& n = doc->sides().getSide(s).name;
                // The name is a fixed array that may be filled to its end without a terminator, so
                // its length is bounded by the array size.
                tacdlg::SetText(Below(row, CHART_SIDE_NAME), std::string(n.data(), strnlen(n.data(), n.size())).c_str());
            }
            tacdlg::Show(row, inPlay);
        }
        // Counts up to the highest side in play: with sides 0, 2 and 5 the list has 6 rows, of
        // which 1, 3 and 4 are hidden.
        sides->SetItemCount(0, highest + 1, 0, true);
    }
    chart_ = doc ? resultscore::BuildChartValues(*doc, kind) : resultscore::ChartValues{};
    // Limited to 101, the length of each side's value array, so that DrawChart stays inside it.
    chartRecords_ = doc ? std::min(resultscore::ChartRecordCount(*doc), resultscore::kChartRecords) : 0;
    if (UIBaseObject* title = Root(chart, CHART_TITLE))
        ResultSetPicture(title, CHART_TITLES[kind]);
    else
        OutputDebugStringA("\nnot found");
}

std::array<uint8_t, 3> GWinResult::SideColour(int side)
{
    static constexpr uint8_t COLOURS[8][3] = {{15, 15, 255},  {255, 15, 15},  {15, 255, 15},  {255, 255, 15},
                                              {160, 32, 255}, {15, 255, 255}, {255, 165, 15}, {255, 15, 255}};
    // The mask keeps the index within the eight colours; side 8 would take the colour of side 0.
    const auto& c = COLOURS[side & 7];
    return {c[0], c[1], c[2]};
}

std::array<uint8_t, 3> GWinResult::PulseColour(std::array<uint8_t, 3> colour, int counter)
{
    // Brings any counter, negative ones too, into 0 to 39. The next line folds it into a wave that
    // rises to 20 and falls again, so the colour does not jump when the counter wraps.
    counter = ((counter % 40) + 40) % 40;
    const int w = counter > 20 ? 40 - counter : counter;
    // Shifts each channel by -64 to +64. Counter 5 gives w = 5 and a shift of -32, so 255 becomes
    // 223 and 15 is held at 0; counter 20 gives +64, so 15 becomes 79 and 255 stays.
    for (uint8_t& c : colour)
        c = uint8_t(std::clamp(int(c) + (w - 10) * 64 / 10, 0, 255));
    return colour;
}

// Draws the shares as stacked bands, one four-cornered piece per side and pair of neighbouring
// turn records. With fewer than two records nothing is drawn.
void GWinResult::DrawChart()
{
    if (!IsVisible() || page_ != kCharts || !g_pDrawDevice)
        return;
    UIPlayer* chart = layouts_[kResChartLayout];
    UIBaseObject* origin = Root(chart, CHART_ORIGIN);
    UIBaseObject* corner = Root(chart, CHART_CORNER);
    if (!origin || !corner)
        return;
    const UIPoint o0 = ResultScreenPoint(origin), o1 = ResultScreenPoint(corner);
    const float x0 = o0.x, y0 = o0.y, x1 = o1.x, y1 = o1.y;
    // One step is a hundredth of the way from origin to corner, across for a turn and along y for
    // a percent. With the origin at (100, 500) and the corner at (600, 200), turn 10 lies at x 150
    // and a share of 40 reaches 120 up. The signs come from the two points, so y may run either
    // way.
    const float sx = (x1 - x0) / 100.0f, sy = (y1 - y0) / 100.0f;
    g_pulseCounter = (g_pulseCounter + 1) % 40;
    UIListObject* sides = ResultListOf(chart, CHART_SIDES);
    const int highlighted = sides ? sides->GetCursorRow() : -1;
    for (int t = 0; t + 1 < chartRecords_; ++t) {
        float a = 0, b = 0;
        // Side 7 lies at the base and side 0 on top. a and b hold the height already stacked at
        // the left and right edge; each band starts there and adds its own values.
        for (int s = 7; s >= 0; --s) {
            const float va = chart_[size_t(s)][size_t(t)], vb = chart_[size_t(s)][size_t(t + 1)];
            // Skipping an empty band is harmless, since it would add 0 to both heights. If only
            // one edge is 0, the band must be drawn, as it tapers to a point.
            if (va == 0 && vb == 0)
                continue;
            std::array<uint8_t, 3> c = SideColour(s);
            if (s == highlighted)
                c = PulseColour(c, g_pulseCounter);
            DrawVec4 p[4];
            p[0] = {x0 + float(t) * sx, y0 + (a + va) * sy, 0, 0};
            p[1] = {x0 + float(t + 1) * sx, y0 + (b + vb) * sy, 0, 0};
            p[2] = {x0 + float(t) * sx, y0 + a * sy, 0, 0};
            p[3] = {x0 + float(t + 1) * sx, y0 + b * sy, 0, 0};
            g_pDrawDevice->DrawPolygon(p, PackedColor(255, c[0], c[1], c[2]), 2);
            a += va;
            b += vb;
        }
    }
}

void GWinResult::FillDetailTab(int tab, const resultscore::TabResult& r)
{
    UIPlayer* detail = layouts_[kResDetailLayout];
    UIBaseObject* group = Root(detail, TAB_GROUPS[tab]);
    UIListObject* list = ResultListOf(detail, TAB_LISTS[tab]);
    const int p = TAB_PER_ROW[tab];
    const int s = list ? list->GetScrollRow() : 0;
    const int visible = list ? list->GetRowCount() : 0;
    // k is the entry's place relative to the first visible cell. With 3 per row and scroll row 2
    // it starts at -6, so six entries are passed over and the seventh lands in row 0, first cell.
    int k = -p * s;
    for (const resultscore::TabEntry& e : r.entries) {
        // The sign has to be tested first: integer division rounds towards zero, so with 3 per row
        // an entry at -1 would also give row 0.
        if (k >= 0 && k / p < visible && list) {
            UIBaseObject* row = list->GetCell(k / p);
            UIBaseObject* cell = row;
            if (TAB_CELL_FORMAT[tab]) {
                char name[48];
                std::snprintf(name, sizeof name, TAB_CELL_FORMAT[tab], k % p + 1);
                cell = tacdlg::BelowNamed(row, name);
                tacdlg::Show(cell, true);
            }
            tacdlg::SetText(Below(cell, TAB_CELL_NAME[tab]), e.name.c_str());
            if (tab == 0) {
                tacdlg::SetText(Below(cell, TAB_CELL_POINTS[tab]), ResultTextOf(e.left ? TEXT_UNIT_LEFT : TEXT_UNIT_GONE));
            } else {
                UIBaseObject* points = Below(cell, TAB_CELL_POINTS[tab]);
                tacdlg::SetNumber(points, e.points);
                if (tab == 2 && points)
                    points->SetColor(e.left ? 0xFFFFFFFFu : 0xFF0000FFu);
            }
        }
        ++k;
    }
    if (list) {
        // After the loop k + p * s is the number of entries again, rounded up to whole rows: 7
        // entries at 3 per row make 3 rows.
        list->SetItemCount(0, (k + p * s + p - 1) / p, 1, false);
        // Hides the cells behind the last entry, which may still show an earlier fill. The start
        // is held at 0 because k stays negative when the list is scrolled past its entries.
        if (p > 1)
            for (int j = std::max(k, 0); j < visible * p; ++j) {
                char name[48];
                std::snprintf(name, sizeof name, TAB_CELL_FORMAT[tab], j % p + 1);
                tacdlg::Show(tacdlg::BelowNamed(list->GetCell(j / p), name), false);
            }
    }
    tacdlg::SetNumber(Below(group, TAB_SCORE[tab]), r.score);
    switch (tab) {
    case 0: {
        tacdlg::Show(Below(group, TAB0_MARKS), true);
        const int mark = r.figures[1];
        tacdlg::Show(Below(group, TAB0_VICTORY), mark == 0);
        tacdlg::Show(Below(group, TAB0_DEFEAT), mark == 1);
        tacdlg::Show(Below(group, TAB0_WITHDRAWAL), mark == 3);
        for (int i = 0; i < 7; ++i)
            if (TAB0_FIGURES[i])
                tacdlg::SetNumber(Below(group, TAB0_FIGURES[i]), r.figures[size_t(i)]);
        break;
    }
    case 1:
        for (int i = 0; i < 3; ++i)
            tacdlg::SetNumber(Below(group, TAB1_FIGURES[i]), r.figures[size_t(i)]);
        break;
    case 2: {
        for (int i = 0; i < 2; ++i)
            tacdlg::SetNumber(Below(group, TAB2_FIGURES[i]), r.figures[size_t(i)]);
        ov::model::KVORDocument* doc = tacdoc::Doc();
        for (int side = 0; side < 8; ++side) {
            bool shown = false;
            if (doc) {
                const auto& rec = doc->sides().getSide(side);
                shown = rec.IsInPlayAndType1() && (side == 0 || (doc->sides().getFriendMask(0) & (1 << side)));
            }
            tacdlg::Show(Below(group, TAB2_SIDE_MARKS[side]), shown);
        }
        break;
    }
    default:
        for (int i = 0; i < 2; ++i)
            tacdlg::SetNumber(Below(group, TAB3_FIGURES[i]), r.figures[size_t(i)]);
        break;
    }
}

// Selects a tab, computes it anew from the document and shows it. The number wraps, -1 to 3 and 4
// to 0, and passing the current tab refreshes its cells after a scroll.
void GWinResult::BuildDetailTab(int tab)
{
    if (tab < 0)
        tab = 3;
    if (tab > 3)
        tab = 0;
    tab_ = tab;
    UIPlayer* detail = layouts_[kResDetailLayout];
    for (int t = 0; t < 4; ++t) {
        tacdlg::Show(Root(detail, TAB_GROUPS[t]), t == tab);
        if (UIBaseObject* list = Root(detail, TAB_LISTS[t]))
            list->SetSilent(t != tab);
    }
    ov::model::KVORDocument* doc = tacdoc::Doc();
    const resultscore::TabResult r =
        doc ? resultscore::BuildTab(*doc, tab, resultSide_, points_) : resultscore::TabResult{};
    // Kept per tab for Evaluate, which reads all four at once. Without a document both become 0.
    tabScores_[size_t(tab)] = r.score;
    tabMaxima_[size_t(tab)] = r.maximum;
    FillDetailTab(tab, r);
}

// Must run before a window of this kind can be made by the window maker. The maker receives a raw
// pointer to the new window.
void RegisterResultKind()
{
    GWindowMaker::Register(KIND_RESULT, [](int, int w, int h, int x, int y) -> GWindow* {
        return new GWinResult(w, h, x, y);
    });
}

}  // namespace ov::tactical_windows
