/*
 * Lets the player mark hangar units tab by tab and then sell them or, on the derived maintenance
 * page, pay for their upkeep. Pad keys and list events change markedList_, which outlives a tab
 * switch, and RefreshMarks then redraws the rows and totals from it. The footer's decide opens the
 * confirmation, whose decide key runs Execute; that passes unit keys to the rules code and
 * rebuilds or closes the list. Cancel closes the page too, unless the hangar is over capacity,
 * when a warning opens instead. Open must build the layouts before Update can measure the rows
 * that marks shift.
 */
#include "home/hangar_sell.h"

#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/page_objects.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/skilled_weapon.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "rules/corps/corps_funds.h"
#include "script/voice_play.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::home {

using ov::model::CorpsUnitRecord;
using ov::model::KVORDocument;

namespace {

// In the order of layouts_: list, confirmation, warning. The two dialogs share a layer number
// higher than the list's.
constexpr int kSellLayers[3] = {8, 19, 19};
// Bits tested against the pad's newly pressed mask, so holding a key down does not repeat its
// action.
constexpr uint32_t kSellDecide = 0x0004, kSellCancel = 0x0002, kSellToggle = 0x0001, kSellMark = 0x0010,
                   kSellUnmark = 0x0020, kSellClear = 0x8000, kSellPrevious = 0x0100, kSellNext = 0x0400;
constexpr int kSellVoiceLine = 10, kMaintenanceVoiceLine = 8;
// The shared dialog layout's text object.
constexpr uint32_t kWarningText = 0xACF0B48Au;

// The ready flag is written when a page is built and read by its frame step.
std::recursive_mutex g_hangarPageLock;

KVORDocument* SellDoc()
{
    return ov::model::GetGameDocument();
}

// A missing object is skipped, so callers need not check whether a layout loaded or has that name.
void SetObjectText(UIPlayer* layout, const char* name, long long v)
{
    if (UIBaseObject* o = FindPageObject(layout, name))
        o->SetText(std::to_string(v).c_str());
}

// Compares pointers, not unit contents: two records with equal data still count as different
// units.
bool Contains(const HangarUnitList& list, const CorpsUnitRecord* u)
{
    return std::find(list.begin(), list.end(), u) != list.end();
}

} // namespace

// The page takes the price from the rules code and does no arithmetic of its own, so the row value
// and the total share one source.
long long UnitSaleValue(KVORDocument& doc, const CorpsUnitRecord& unit)
{
    return ov::rules::UnitSaleValue(doc, unit);
}

// Read from the document on each call, not cached, so the total shown and the later payment both
// use the rates in force at that moment.
ov::rules::MaintenanceRates CurrentMaintenanceRates(KVORDocument& doc)
{
    return {MaintenanceRate(doc, 0), MaintenanceRate(doc, 1), MaintenanceRate(doc, 2)};
}

long long UnitMaintenanceCost(KVORDocument& doc, const CorpsUnitRecord& unit)
{
    return ov::rules::UnitMaintenanceCost(doc, unit, CurrentMaintenanceRates(doc));
}

long long MemberRepairCost(long long memberPrice, int strengthPerMember, const uint8_t* strengths, int members)
{
    return ov::rules::MemberRepairCost(memberPrice, strengthPerMember, strengths, members);
}

// Steps from tab by delta, wrapping round, to the nearest tab that has units. The count is added
// before the modulo so that a step of -1 from tab 0 gives count - 1 and not a negative index. The
// last of the count steps lands on the starting tab again, and if no tab has units the starting
// tab is returned unchanged.
int StepHangarTab(KVORDocument& doc, int tab, int delta, bool maintenanceOnly)
{
    int at = tab;
    for (int step = 0; step < kHangarTabCount; ++step) {
        at = (at + delta + kHangarTabCount) % kHangarTabCount;
        if (CountHangarUnits(doc, at, maintenanceOnly) > 0)
            return at;
    }
    return tab;
}

// ------------------------------------------------------------ page

GHomeHangarSell::GHomeHangarSell(GMainWinHome* home) : GHomeBase(home)
{
    footer_.reset(MakePageDecideFooter(this));
}

GHomeHangarSell::~GHomeHangarSell()
{
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
}

// BuildUI goes first because SetHeader shows and hides title icons that live in the list layout it
// creates.
void GHomeHangarSell::Open()
{
    BuildUI();
    SetHeader();
}

void GHomeHangarSell::SetHeader()
{
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_HANGAR, 1).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_SELL");
    }
    ShowTitleIcon("TITLE_CHANGE", false);
    ShowTitleIcon("TITLE_MENTE", false);
    ShowTitleIcon("TITLE_SELL", true);
}

void GHomeHangarSell::PlayPageVoice()
{
    if (KVORDocument* doc = SellDoc())
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), kSellVoiceLine);
}

void GHomeHangarSell::ShowTitleIcon(const char* name, bool shown)
{
    ShowObject(FindPageObject(layouts_[0], name), shown);
}

void GHomeHangarSell::BuildUI()
{
    const char* files[3] = {kListFile, kConfirmFile, kWarningFile};
    for (int i = 0; i < 3; ++i) {
        // Each layout starts hidden and appears when OpenPageLayout is called on it: the list at
        // the end of the build, the dialogs on demand.
        layouts_[size_t(i)] = CreateLayoutOnLayer(files[i], kSellLayers[i]);
        if (layouts_[size_t(i)])
            layouts_[size_t(i)]->SetShown(false);
    }
    if (UIPlayer* l = layouts_[0]) {
        // The callbacks capture nothing, so the page travels as the data pointer and is cast back
        // to the type it was passed as. They hold a raw pointer, so the layouts must not outlive
        // the page.
        l->SetCallback(
            [](int event, UIPlayer*, uint32_t, void* data) {
                auto* page = static_cast<GHomeHangarSell*>(data);
                if (event == UI_EVENT_INPUT) {
                    if (const PadRecord* pad = p_pad_get_state(0))
                        page->OnListKey(pad->triggered);
                } else {
                    page->OnListLayoutEvent(event);
                }
            },
            this);
        if (UIListObject* list = PageList(l)) {
            list->SetListEventFn(
                [](int event, int a, int, void* data) { static_cast<GHomeHangarSell*>(data)->OnListEvent(event, a); },
                this);
            list->SetPointerInput(1);
        }
        for (const char* key : {"KYO_UL_TOTAL", "KYO_UL_SALE_VALUE"})
            if (UIBaseObject* o = FindPageObject(l, key))
                o->SetAutoFormat(1);
    }
    ShowTitleIcon("TITLE_CHANGE", false);
    ShowTitleIcon("TITLE_MENTE", false);
    // The maintenance list's title sits where the sale's does: the
    // maintenance page shows it again in its header.
    ShowTitleIcon("TITLE_MAINTE", false);
    if (UIPlayer* c = layouts_[1])
        c->SetCallback(
            [](int event, UIPlayer*, uint32_t, void* data) {
                if (event == UI_EVENT_INPUT)
                    if (const PadRecord* pad = p_pad_get_state(0))
                        static_cast<GHomeHangarSell*>(data)->OnConfirmKey(pad->triggered);
            },
            this);
    // The dialog form and the first tab's rows are prepared before the list layout opens, so it
    // does not appear empty.
    SetupConfirm();
    RebuildList();
    OpenPageLayout(layouts_[0]);
    if (UIPlayer* w = layouts_[2]) {
        w->SetCallback(
            [](int event, UIPlayer*, uint32_t, void* data) {
                if (event == UI_EVENT_INPUT)
                    if (const PadRecord* pad = p_pad_get_state(0))
                        static_cast<GHomeHangarSell*>(data)->OnWarningKey(pad->triggered);
            },
            this);
        // FindObject can answer with the shared null object as well as a null pointer, so both are
        // ruled out before the text is set.
        if (UIBaseObject* o = w->FindObject(kWarningText); o && o != GetNullUIObject())
            o->SetText(TextForKeyName("ID_KYOTEN_HANGAR_OVER"));
    }
    if (footer_) {
        footer_->Select(0);
        footer_->ResumeCurrent();
    }
    PlayPageVoice();
    std::lock_guard<std::recursive_mutex> hold(g_hangarPageLock);
    // Set last, so that Update does nothing until layouts, rows and footer are in place.
    ready_ = 1;
}

// Drops the unit pointers along with the layouts and marks the page finished. With home_ null, a
// later Update returns early, and list keys and list events stop at finished_.
void GHomeHangarSell::Close()
{
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    unitList_.clear();
    markedList_.clear();
    home_ = nullptr;
    footer_.reset();
    finished_ = true;
}

// Waits for the list layout to leave animation states 0 and 4, then stores the x of row 0 as the
// resting position from which marks are shifted. A rowBaseX_ of 0 means not measured yet; once it
// is set, later frames return early. The closing RefreshMarks draws the marks that had to be left
// out until then.
void GHomeHangarSell::Update(uint32_t)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_hangarPageLock);
        if (!ready_)
            return;
    }
    UIPlayer* l = layouts_[0];
    if (!l || !home_ || home_->IsSaveLoadBusy() || rowBaseX_ != 0.0f)
        return;
    const int state = l->GetAnimState();
    if (state == 0 || state == 4)
        return;
    if (UIListObject* list = PageList(l))
        if (UIBaseObject* cell = list->GetRowCell(0))
            rowBaseX_ = cell->GetPos().x;
    RefreshMarks();
}

// Answer 1 is the footer's decide; the other answers do nothing here.
void GHomeHangarSell::OnPCFooterCallback(int, int ret, int, int, int)
{
    if (ret == 1)
        OpenConfirm();
}

void GHomeHangarSell::OpenConfirm()
{
    // With nothing marked there is nothing to confirm, and with either dialog open a second one
    // must not stack on it or hold the list twice.
    if (markedList_.empty() || confirmOpen_ || warningOpen_)
        return;
    OpenPageLayout(layouts_[1]);
    confirmOpen_ = true;
    SetConfirmKeyText();
    p_se_play(se::DECIDE, 0);
    FillConfirm();
    HoldList();
}

void GHomeHangarSell::SetConfirmKeyText()
{
    if (UIBaseObject* o = FindPageObject(layouts_[1], "ICN_KEY_ACKNOW_TXT"))
        o->SetText(TextForKeyName("ID_KYOTEN_CHECK_DECIDE"));
}

void GHomeHangarSell::SetupConfirm()
{
    UIPlayer* c = layouts_[1];
    ShowCheckDialogForm(c, "CHK_SELL");
    for (const char* key : {"CHK_SELL_COUNT", "CHK_SELL_TOTAL", "CHK_SELL_AFTER"})
        if (UIBaseObject* o = FindPageObject(c, key))
            o->SetAutoFormat(1);
}

// Shows the funds as they would stand after the sale: funds of 1000 and a total of 300 give 1300.
// Without a document the funds count as 0.
void GHomeHangarSell::FillConfirm()
{
    KVORDocument* doc = SellDoc();
    const long long funds = doc ? doc->corps().getCorpsInfo().funds : 0;
    SetObjectText(layouts_[1], "CHK_SELL_COUNT", static_cast<long long>(markedList_.size()));
    SetObjectText(layouts_[1], "CHK_SELL_TOTAL", GetTotal());
    SetObjectText(layouts_[1], "CHK_SELL_AFTER", funds + GetTotal());
}

void GHomeHangarSell::CollectUnits()
{
    if (KVORDocument* doc = SellDoc())
        BuildHangarUnitList(*doc, unitList_, tab_, false);
}

// Reloads the rows for tab_ and puts the cursor on the first one. markedList_ is left alone, so
// units marked on another tab stay marked and still count in the total. Callers must set tab_
// beforehand.
void GHomeHangarSell::RebuildList()
{
    ShowClassTab(layouts_[0], tab_);
    CollectUnits();
    if (UIListObject* list = PageList(layouts_[0])) {
        list->SetItemCount(0, int(unitList_.size()), 0, false);
        list->SetCursor(0, 0, 0, 0, false);
    }
    cursor_ = 0;
    RefreshMarks();
}

// The list object owns the cursor while it exists; cursor_ stands in for it when there is no list,
// and OnListEvent keeps it up to date in that case.
int GHomeHangarSell::Cursor() const
{
    if (UIListObject* list = PageList(layouts_[0]))
        return list->GetSelectedIndexOnAxis(1);
    return cursor_;
}

void GHomeHangarSell::SetListCursor(int row)
{
    cursor_ = row;
    if (UIListObject* list = PageList(layouts_[0])) {
        const int rows = std::max(1, list->GetRowCount());
        // Scrolls just far enough to bring the row in at the bottom. With 8 visible rows, row 10
        // gives scroll 3 and position 7, while row 5 gives scroll 0 and position 5. The row count
        // is held to at least 1 for a list that reports none.
        const int scroll = row >= rows ? row - rows + 1 : 0;
        list->SetCursor(0, 0, scroll, row - scroll, false);
    }
    RefreshMarks();
}

CorpsUnitRecord* GHomeHangarSell::SelectedUnit() const
{
    const int at = Cursor();
    // An empty tab or a cursor beyond the rows gives null, which callers must check.
    return at >= 0 && at < int(unitList_.size()) ? unitList_[size_t(at)] : nullptr;
}

bool GHomeHangarSell::IsSelectedMarked() const
{
    const CorpsUnitRecord* u = SelectedUnit();
    return u && Contains(markedList_, u);
}

// Adds or removes the selected unit. Asking for the state it already has changes nothing, so a
// unit is never listed twice and its price is never summed twice.
void GHomeHangarSell::SetMark(bool remove)
{
    CorpsUnitRecord* u = SelectedUnit();
    if (!u)
        return;
    auto it = std::find(markedList_.begin(), markedList_.end(), u);
    if (it != markedList_.end() && remove)
        markedList_.erase(it);
    else if (it == markedList_.end() && !remove)
        markedList_.push_back(u);
}

// Sums the marked units of all tabs, not just the one on show, and works it out anew on each call.
long long GHomeHangarSell::GetTotal() const
{
    KVORDocument* doc = SellDoc();
    long long total = 0;
    if (doc)
        for (const CorpsUnitRecord* u : markedList_)
            total += UnitSaleValue(*doc, *u);
    return total;
}

void GHomeHangarSell::RefreshMarks()
{
    KVORDocument* doc = SellDoc();
    if (UIListObject* list = PageList(layouts_[0]); list && doc) {
        list->SetItemCount(0, int(unitList_.size()), 0, true);
        FillUnitRowNames(list, *doc, unitList_);
        // Until Update has measured the resting x, names are filled in but marks and shifts wait.
        if (rowBaseX_ > 0) {
            const int scroll = list->GetScrollRow();
            for (int row = 0; row < list->GetRowCount(); ++row) {
                // Cells are reused as the list scrolls, so visible row 2 at scroll 3 shows unit 5.
                // Mark and position are therefore set for unmarked rows as well, or a cell would
                // keep the look of the unit it showed before.
                const int at = scroll + row;
                UIBaseObject* cell = list->GetRowCell(row);
                if (!cell || at >= int(unitList_.size()))
                    break;
                const bool marked = Contains(markedList_, unitList_[size_t(at)]);
                ShowObject(FindRowObject(cell, kRowMark), marked);
                // The position is counted from the stored base and not from the cell's current x,
                // so repeated refreshes do not push a marked row further along.
                cell->SetX(rowBaseX_ + (marked ? kMarkShift : 0.0f), true);
            }
        }
    }
    ShowUnitInfo();
}

void GHomeHangarSell::ShowUnitInfo()
{
    KVORDocument* doc = SellDoc();
    CorpsUnitRecord* u = SelectedUnit();
    // With no unit selected the panel keeps its previous contents, the total included.
    if (!doc || !u)
        return;
    ShowUnitDetail(layouts_[0], *doc, *u, false);
    SetObjectText(layouts_[0], "KYO_UL_TOTAL", GetTotal());
    SetObjectText(layouts_[0], "KYO_UL_SALE_VALUE", UnitSaleValue(*doc, *u));
}

bool GHomeHangarSell::IsPointerOnTab() const
{
    const PadRecord* pad = p_pad_get_state(0);
    char name[32];
    // The name has 14 fixed characters and an int needs at most 11, so with the terminator it fits
    // in 32.
    std::snprintf(name, sizeof name, "KYO_UL_TABICN_%d", tab_);
    UIBaseObject* icon = FindPageObject(layouts_[0], name);
    return pad && icon && icon->HitTest(float(pad->pointerX), float(pad->pointerY), true, nullptr);
}

// Stops footer and list while a dialog is up. Each call needs a matching ReleaseList, which the
// dialogs' key handlers make as they close.
void GHomeHangarSell::HoldList()
{
    if (footer_) {
        footer_->PauseCurrent();
        footer_->DisableCurrentInput();
    }
    if (UIPlayer* l = layouts_[0])
        l->Pause();
}

void GHomeHangarSell::ReleaseList()
{
    if (footer_) {
        footer_->ResumeCurrent();
        footer_->EnableCurrentInput();
    }
    if (UIPlayer* l = layouts_[0])
        l->Resume();
}

void GHomeHangarSell::CloseList()
{
    // The end of the closing ends the page; without the layout, now.
    if (!ClosePageLayout(layouts_[0]))
        OnListLayoutEvent(UI_EVENT_CLOSED);
}

void GHomeHangarSell::OnListKey(uint32_t m)
{
    if (finished_ || confirmOpen_)
        return;
    // An open warning takes the keys first, so no tab or mark can change behind it.
    if (warningOpen_) {
        OnWarningKey(m);
        return;
    }
    KVORDocument* doc = SellDoc();
    const bool maintenance = mode_ == 1;
    // Decide with the pointer on the current tab's icon counts as the next-tab key. Elsewhere
    // decide reaches the page as a list event, which toggles the mark.
    const bool next = (m & kSellNext) || ((m & kSellDecide) && IsPointerOnTab());
    bool unmark = m & kSellUnmark, mark = m & kSellMark;
    // The toggle key becomes a mark or an unmark according to the unit's present state. The chain
    // below runs one action per call, with tab changes ahead of marking.
    if (m & kSellToggle)
        (IsSelectedMarked() ? unmark : mark) = true;
    if ((m & kSellPrevious) && doc) {
        tab_ = StepHangarTab(*doc, tab_, -1, maintenance);
        p_se_play(se::SWITCH, 0);
        RebuildList();
    } else if (next && doc) {
        tab_ = StepHangarTab(*doc, tab_, +1, maintenance);
        p_se_play(se::SWITCH, 0);
        RebuildList();
    } else if (mark) {
        p_se_play(se::SWITCH, 0);
        SetMark(false);
        RefreshMarks();
    } else if (unmark) {
        p_se_play(se::SWITCH, 0);
        SetMark(true);
        RefreshMarks();
    } else if (m & kSellClear) {
        p_se_play(se::SWITCH, 0);
        markedList_.clear();
        RefreshMarks();
    }
}

void GHomeHangarSell::OnListEvent(int event, int row)
{
    if (finished_)
        return;
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
    case UI_LIST_EVENT_ROW_HOVER:
        if (!PageList(layouts_[0]))
            cursor_ = row;
        RefreshMarks();
        break;
    case UI_LIST_EVENT_DECIDE:
        if (warningOpen_ || confirmOpen_)
            break;
        if (!PageList(layouts_[0]))
            cursor_ = row;
        // The present state is passed as the remove flag, which makes this a toggle: a marked unit
        // is removed, an unmarked one added.
        SetMark(IsSelectedMarked());
        RefreshMarks();
        break;
    case UI_LIST_EVENT_CANCEL:
        // While the hangar is over capacity the page cannot be left this way: cancel brings up the
        // warning, and a further cancel does nothing while that is open.
        if (home_ && home_->IsHangarOverCapacity()) {
            if (!warningOpen_) {
                OpenPageLayout(layouts_[2]);
                warningOpen_ = true;
                p_se_play(se::OPEN, 0);
                HoldList();
            }
        } else if (!warningOpen_) {
            p_se_play(se::CANCEL, 0);
            CloseList();
        }
        break;
    default:
        break;
    }
}

void GHomeHangarSell::OnListLayoutEvent(int event)
{
    // finished_ keeps this to one run, so the main menu is not restored a second time by a
    // repeated closed event.
    if (event == UI_EVENT_CLOSED && !finished_) {
        if (home_)
            home_->RestoreMainMenu();
        finished_ = true;
    }
}

void GHomeHangarSell::OnConfirmKey(uint32_t pressed)
{
    if (!confirmOpen_)
        return;
    if (pressed & kSellDecide) {
        // The flag is cleared and the list released before Execute, which may rebuild the list or
        // close the page and must not leave it held.
        confirmOpen_ = false;
        ClosePageLayout(layouts_[1]);
        p_se_play(se::DECIDE, 0);
        ReleaseList();
        Execute();
    } else if (pressed & kSellCancel) {
        confirmOpen_ = false;
        p_se_play(se::CANCEL, 0);
        ClosePageLayout(layouts_[1]);
        ReleaseList();
    }
}

void GHomeHangarSell::OnWarningKey(uint32_t pressed)
{
    if (!warningOpen_ || !(pressed & kSellDecide))
        return;
    warningOpen_ = false;
    ClosePageLayout(layouts_[2]);
    p_se_play(se::DECIDE, 0);
    ReleaseList();
}

// Sells the marked units by key, then decides where the page goes next.
void GHomeHangarSell::Execute()
{
    KVORDocument* doc = SellDoc();
    if (!doc)
        return;
    const size_t sold = markedList_.size();
    // The keys are copied out and the marks cleared before the sale, so that no marked pointer is
    // followed once the records change.
    std::vector<uint32_t> keys;
    for (const CorpsUnitRecord* u : markedList_)
        keys.push_back(u->key);
    markedList_.clear();
    ov::rules::SellUnits(*doc, keys);
    if (home_)
        home_->RefreshInfoPanel();
    // unitList_ still has its size from before the sale. With 5 rows and 2 sold the same tab is
    // rebuilt; with 2 rows and 2 sold the page turns to tab 0, and it closes if that is empty or
    // was already the current tab.
    if (unitList_.size() > sold) {
        RebuildList();
        return;
    }
    if (tab_ != 0) {
        tab_ = 0;
        RebuildList();
        if (!unitList_.empty())
            return;
    }
    CloseList();
}

// ------------------------------------------------------------ maintenance

GHomeHangarMaintenance::GHomeHangarMaintenance(GMainWinHome* home) : GHomeHangarSell(home)
{
    // Makes OnListKey step only through tabs that have units for maintenance, matching the filter
    // in CollectUnits.
    mode_ = 1;
}

void GHomeHangarMaintenance::PlayPageVoice()
{
    if (KVORDocument* doc = SellDoc())
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), kMaintenanceVoiceLine);
}

void GHomeHangarMaintenance::SetHeader()
{
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_HANGAR, 2).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_MAINTE");
    }
    ShowTitleIcon("TITLE_CHANGE", false);
    ShowTitleIcon("TITLE_MAINTE", true);
    ShowTitleIcon("TITLE_SELL", false);
}

void GHomeHangarMaintenance::SetupConfirm()
{
    UIPlayer* c = layouts_[1];
    ShowCheckDialogForm(c, "CHK_MAINTE");
    for (const char* key : {"CHK_MAINTE_COUNT", "CHK_MAINTE_TOTAL", "CHK_MAINTE_AFTER"})
        if (UIBaseObject* o = FindPageObject(c, key))
            o->SetAutoFormat(1);
    // ShowTitleIcon works on the list layout, not the dialog. BuildUI hides these titles shortly
    // before calling this, so TITLE_MENTE has to be shown again here.
    ShowTitleIcon("TITLE_CHANGE", false);
    ShowTitleIcon("TITLE_MENTE", true);
}

void GHomeHangarMaintenance::RefreshMarks()
{
    // The base version must run first: it shows the mark icon on marked rows, which the loop then
    // hides while the shift stays.
    GHomeHangarSell::RefreshMarks();
    // Marked rows show only by their shift.
    if (UIListObject* list = PageList(layouts_[0]))
        for (int row = 0; row < list->GetRowCount(); ++row)
            ShowObject(FindRowObject(list->GetRowCell(row), kRowMark), false);
}

void GHomeHangarMaintenance::ShowUnitInfo()
{
    GHomeHangarSell::ShowUnitInfo();
    ShowObject(FindPageObject(layouts_[0], "KYO_UL_SALE"), false);
    // Written again because the base version returns before the total when no unit is selected.
    SetObjectText(layouts_[0], "KYO_UL_TOTAL", GetTotal());
}

// The cost is taken from the funds here: funds of 1000 and a total of 300 leave 700.
void GHomeHangarMaintenance::FillConfirm()
{
    KVORDocument* doc = SellDoc();
    const long long funds = doc ? doc->corps().getCorpsInfo().funds : 0;
    SetObjectText(layouts_[1], "CHK_MAINTE_COUNT", static_cast<long long>(markedList_.size()));
    SetObjectText(layouts_[1], "CHK_MAINTE_TOTAL", GetTotal());
    SetObjectText(layouts_[1], "CHK_MAINTE_AFTER", funds - GetTotal());
}

void GHomeHangarMaintenance::CollectUnits()
{
    if (KVORDocument* doc = SellDoc())
        BuildHangarUnitList(*doc, unitList_, tab_, true);
}

long long GHomeHangarMaintenance::GetTotal() const
{
    KVORDocument* doc = SellDoc();
    long long total = 0;
    if (doc)
        for (const CorpsUnitRecord* u : markedList_)
            total += UnitMaintenanceCost(*doc, *u);
    return total;
}

// Without a document the answer is no.
bool GHomeHangarMaintenance::CanAfford() const
{
    KVORDocument* doc = SellDoc();
    return doc && ov::rules::CanPay(doc->corps().getCorpsInfo().funds, GetTotal());
}

void GHomeHangarMaintenance::Execute()
{
    KVORDocument* doc = SellDoc();
    if (!doc)
        return;
    std::vector<uint32_t> keys;
    for (const CorpsUnitRecord* u : markedList_)
        keys.push_back(u->key);
    // If the rules code does not carry out the maintenance, the marks stay and the list is left as
    // it was, so the player can change the selection and try again.
    if (!ov::rules::MaintainUnits(*doc, keys, CurrentMaintenanceRates(*doc)).Done())
        return;
    const size_t n = markedList_.size();
    markedList_.clear();
    if (home_)
        home_->RefreshInfoPanel();
    // Compares the row count from before the payment with the units treated: 5 rows and 2 treated
    // rebuild the current tab, 2 rows and 2 treated close the page without trying tab 0.
    if (unitList_.size() > n)
        RebuildList();
    else
        CloseList();
}

} // namespace ov::home
