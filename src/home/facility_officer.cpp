/*
 * Turns list, layout and key events into a change of the corps' adjutant pair. BuildPage creates
 * both layouts, fills officers_ and only then sets ready_, before which list events are dropped.
 * Deciding on an officer who is not the current adjutant puts the record in chosen_ and opens the
 * dialog; accepting there stores the number, and RefreshRows redraws the page from the document.
 * Leaving runs through closing_ and the list layout's closed event to finished_, which IsFinished
 * reports.
 */
#include "home/facility_officer.h"

#include "app/layout_link.h"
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
#include "platform/p_sound_front.h"
#include "script/voice_play.h"

#include <cstdio>
#include <cstring>
#include <mutex>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::home {

namespace {

constexpr const char* kOfficerListFile = "UI/140_KYOTEN_ADJUTANT_LIST.MNU";
constexpr const char* kOfficerDialogFile = "UI/141_KYOTEN_ADJUTANT_DIALOG.MNU";
constexpr int kOfficerListLayer = 8, kOfficerDialogLayer = 19;
constexpr int kOfficerTableSize = 50;
// The description starts right behind the unlock kind at byte 6738 and may run to the end of the
// record.
constexpr size_t kDescriptionAt = 6739;
// Stored as the next adjutant to say that no change is pending.
constexpr uint16_t kNoAdjutant = 0xFFFF;

// Objects: the columns' portrait and mark, the panels by prefix ("ADJ_CUR",
// "ADJ_SEL", "ADJ_DLG") with "_PIC", "_NAME", "_DESC" and the current
// panel's frame.
constexpr const char* kColumnPicture = "ADJ_COL_PIC";
constexpr const char* kColumnMark = "ADJ_COL_MARK";
constexpr const char* kCurrentFrame = "ADJ_CUR_FRAME";

// Guards ready_ between BuildPage and OnListEvent. It is held only around the flag, not while an
// event is handled.
std::recursive_mutex g_officerPageLock;

std::string PanelName(const char* prefix, const char* part)
{
    return std::string(prefix) + part;
}

} // namespace

int OfficerKey(const model::OfficerRecord& r)
{
    return r.Number();
}

int OfficerPortrait(const model::OfficerRecord& r)
{
    return r.Portrait();
}

int OfficerUnlockValue(const model::OfficerRecord& r)
{
    return r.ScenarioToClear();
}

int OfficerUnlockKind(const model::OfficerRecord& r)
{
    return r.bytes[6738];
}

// The length is bounded by the rest of the record, so text that fills it without a terminator
// still ends there. The record must be longer than kDescriptionAt, or the subtraction would wrap.
std::string OfficerDescription(const model::OfficerRecord& r)
{
    const char* text = reinterpret_cast<const char*>(&r.bytes[kDescriptionAt]);
    return std::string(text, strnlen(text, r.bytes.size() - kDescriptionAt));
}

// Numbers are padded to three digits: 7 gives OFFICER_007.QVA. The buffer holds the path for any
// int.
std::string OfficerPortraitPath(int portrait)
{
    char path[48];
    std::snprintf(path, sizeof path, "/UI/CHARA_OFFICER/OFFICER_%03d.QVA", portrait);
    return path;
}

// The result points to records of the document's tables instead of copying them, so it must not
// outlive them.
std::vector<const model::OfficerRecord*> AvailableOfficers(model::KVORDocument& doc,
                                                           const VariableReader& read)
{
    int cleared = 0;
    // Without a reader or the variable the count is 0, which leaves officers with a positive count
    // requirement locked.
    if (!read || !read("scenario_clear_count", &cleared))
        cleared = 0;
    std::vector<const model::OfficerRecord*> out;
    const int n = std::min(kOfficerTableSize, doc.tables().getOfficerCount());
    for (int i = 0; i < n; ++i) {
        const model::OfficerRecord& r = doc.tables().getOfficer(i);
        if (r.Name()[0] == 0)
            break;
        const int value = OfficerUnlockValue(r);
        bool available = value == 0;
        // The same value has two meanings. With a kind other than 0, value 3 needs three clears,
        // so a count of 2 is not enough. With kind 0, value 12 is a stage number and asks for
        // m012_clear_flag.
        if (!available && OfficerUnlockKind(r) != 0) {
            available = cleared >= value;
        } else if (!available) {
            int flag = 0;
            available = read && read(StageFlagName("clear", value).c_str(), &flag) && flag > 0;
        }
        if (available)
            out.push_back(&r);
    }
    return out;
}

// ------------------------------------------------------------ the page

GHomeFacilityOfficer::~GHomeFacilityOfficer()
{
    // The layouts hold this page as their callback data, so they have to go before it does.
    Close();
}

const model::OfficerRecord* GHomeFacilityOfficer::At(int i) const
{
    return i >= 0 && i < Count() ? officers_[size_t(i)] : nullptr;
}

// The list's own selection counts while there is a list; cursor_ stands in when the layout or its
// list could not be had.
int GHomeFacilityOfficer::Cursor() const
{
    if (UIListObject* list = PageList(list_))
        return list->GetSelectedIndexOnAxis(0);
    return cursor_;
}

void GHomeFacilityOfficer::SelectColumn(int i)
{
    if (i < 0 || i >= Count())
        return;
    if (UIListObject* list = PageList(list_)) {
        const int columns = list->GetColumnCount();
        // The first two arguments add up to i, as scroll plus column does in RefreshRows. With 5
        // columns, officer 7 gives scroll 3 and column 4, while officer 2 gives scroll 0 and
        // column 2.
        if (columns > 0)
            list->SetCursor(i < columns ? 0 : i - columns + 1, i < columns ? i : columns - 1, 0, 0, false);
    }
    cursor_ = i;
    RefreshRows();
}

bool GHomeFacilityOfficer::Marked(int i) const
{
    model::KVORDocument* doc = model::GetGameDocument();
    const model::OfficerRecord* r = At(i);
    // Index 1 of the pair is the next adjutant and index 0 the current one.
    return doc && r && OfficerKey(*r) == GetAdjutantNumber(doc->corps().getCorpsInfo(), 1);
}

void GHomeFacilityOfficer::Open()
{
    BuildPage();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_FACILITY, 3).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_ADJUTANT");
    }
}

void GHomeFacilityOfficer::BuildPage()
{
    list_ = CreateLayoutOnLayer(kOfficerListFile, kOfficerListLayer);
    dialog_ = CreateLayoutOnLayer(kOfficerDialogFile, kOfficerDialogLayer);
    for (UIPlayer* l : {list_, dialog_}) {
        if (!l)
            continue;
        // Both layouts start paused and without input, so neither reacts before OpenPageLayout is
        // called for it.
        l->Pause();
        l->SetInputBlocked(true);
        l->SetCallback(LayoutCallback, this);
    }
    // A layout's key events name no layout: the dialog's keys need a callback of their own.
    if (dialog_)
        dialog_->SetCallback(DialogLayoutCallback, this);
    if (UIListObject* list = PageList(list_)) {
        list->SetListEventFn(ListCallback, this);
        list->SetPointerInput(1);
    }
    if (home_)
        home_->HideInfoPanel();
    model::KVORDocument* doc = model::GetGameDocument();
    if (doc) {
        GMainWinHome* home = home_;
        // The reader fails when there is no home screen, so only officers with unlock value 0 are
        // listed then.
        officers_ = AvailableOfficers(
            *doc, [home](const char* name, int* value) { return home && home->GetVariable(name, value); });
    }
    RefreshRows();
    OpenPageLayout(list_);
    if (doc)
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 1);
    std::lock_guard<std::recursive_mutex> hold(g_officerPageLock);
    ready_ = 1;
}

void GHomeFacilityOfficer::ShowPanel(UIPlayer* layout, const char* prefix, const model::OfficerRecord* r)
{
    UIBaseObject* picture = FindPageObject(layout, PanelName(prefix, "_PIC").c_str());
    UIBaseObject* name = FindPageObject(layout, PanelName(prefix, "_NAME").c_str());
    UIBaseObject* text = FindPageObject(layout, PanelName(prefix, "_DESC").c_str());
    for (UIBaseObject* o : {picture, name, text})
        ShowObject(o, r != nullptr);
    if (!r)
        return;
    SetObjectPicture(picture, OfficerPortraitPath(OfficerPortrait(*r)));
    SetObjectText(name, r->Name());
    SetObjectText(text, OfficerDescription(*r).c_str());
}

void GHomeFacilityOfficer::RefreshRows()
{
    model::KVORDocument* doc = model::GetGameDocument();
    if (UIListObject* list = PageList(list_)) {
        // The count is set before the scroll position is read, since the cells below are filled
        // from that position.
        list->SetItemCount(Count(), 0, 0, true);
        const int scroll = list->GetScrollColumn();
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            UIBaseObject* cell = list->GetColumnCell(column);
            // At gives null past the last officer, which hides the cell's mark and picture. With 5
            // officers and scroll 2, column 3 asks for officer 5 and stays empty.
            const model::OfficerRecord* r = At(scroll + column);
            ShowObject(FindRowObject(cell, kColumnMark), r && Marked(scroll + column));
            UIBaseObject* picture = FindRowObject(cell, kColumnPicture);
            if (r)
                SetObjectPicture(picture, OfficerPortraitPath(OfficerPortrait(*r)));
            ShowObject(picture, r != nullptr);
        }
    }
    // The current adjutant: hidden without one, or when no record has its key.
    currentKey_ = -1;
    const model::OfficerRecord* current = nullptr;
    if (doc) {
        const int number = GetAdjutantNumber(doc->corps().getCorpsInfo(), 0);
        if (number >= 0)
            current = FindOfficerRecord(*doc, number);
        if (current)
            currentKey_ = number;
    }
    ShowObject(FindPageObject(list_, kCurrentFrame), current != nullptr);
    ShowPanel(list_, "ADJ_CUR", current);
    ShowPanel(list_, "ADJ_SEL", At(Cursor()));
}

void GHomeFacilityOfficer::ListCallback(int event, int a, int, void* data)
{
    static_cast<GHomeFacilityOfficer*>(data)->OnListEvent(event, a);
}

void GHomeFacilityOfficer::DialogLayoutCallback(int event, UIPlayer*, uint32_t bits, void* data)
{
    static_cast<GHomeFacilityOfficer*>(data)->OnDialogEvent(event, PressedKeys(bits));
}

void GHomeFacilityOfficer::LayoutCallback(int event, UIPlayer* player, uint32_t bits, void* data)
{
    auto* page = static_cast<GHomeFacilityOfficer*>(data);
    if (player == page->dialog_)
        page->OnDialogEvent(event, PressedKeys(bits));
    else
        page->OnLayoutEvent(event);
}

void GHomeFacilityOfficer::OnListEvent(int event, int index)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_officerPageLock);
        // The callbacks are installed before officers_ is filled, so an event may arrive while the
        // page is still being built.
        if (!ready_)
            return;
    }
    model::KVORDocument* doc = model::GetGameDocument();
    // While the dialog is open the list must not change chosen_, and once closing has begun no
    // further choice is taken.
    if (!doc || closing_ || finished_ || dialogOpen_)
        return;
    model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    switch (event) {
    case UI_LIST_EVENT_COLUMN_MOVED:
    case UI_LIST_EVENT_COLUMN_HOVER:
        if (!PageList(list_))
            cursor_ = index;
        RefreshRows();
        break;
    case UI_LIST_EVENT_DECIDE: {
        const model::OfficerRecord* r = At(PageList(list_) ? Cursor() : index);
        if (!r)
            break;
        // Compared with the current adjutant, not the next one, so choosing the already marked
        // officer again asks for confirmation again.
        if (OfficerKey(*r) != GetAdjutantNumber(corps, 0)) {
            chosen_ = r;
            ShowPanel(dialog_, "ADJ_DLG", r);
            dialogOpen_ = true;
            OpenPageLayout(dialog_);
            if (list_)
                list_->Pause();
            p_se_play(se::OPEN, 0);
        } else {
            // The current adjutant: no change is pending any more.
            SetNextAdjutant(corps, kNoAdjutant);
            RefreshRows();
        }
        break;
    }
    case UI_LIST_EVENT_CANCEL:
        // Set before the layout is closed, because OnLayoutEvent ignores a closed event without
        // it. When ClosePageLayout returns false, the handler is called directly so that the page
        // still finishes.
        closing_ = true;
        p_se_play(se::CANCEL, 0);
        if (!ClosePageLayout(list_))
            OnLayoutEvent(UI_EVENT_CLOSED);
        break;
    default:
        break;
    }
}

void GHomeFacilityOfficer::OnLayoutEvent(int event)
{
    // The check of finished_ lets the main menu be restored only once, even if the closed event
    // comes again.
    if (event != UI_EVENT_CLOSED || !closing_ || finished_)
        return;
    if (home_)
        home_->RestoreMainMenu();
    finished_ = 1;
}

void GHomeFacilityOfficer::OnDialogEvent(int event, uint32_t keys)
{
    model::KVORDocument* doc = model::GetGameDocument();
    if (event != UI_EVENT_INPUT || !dialogOpen_ || !doc)
        return;
    // Accept wins when both keys are down; any other key leaves the dialog open.
    if (keys & kPageKeyDecide) {
        if (chosen_) {
            // Only the next number is written, so after the refresh the mark moves while the
            // current adjutant's panel stays as it was.
            SetNextAdjutant(doc->corps().getCorpsInfo(), OfficerKey(*chosen_));
            script::PlayOfficerVoice(OfficerKey(*chosen_), 1);
        }
        p_se_play(se::DECIDE, 0);
    } else if (keys & kPageKeyCancel) {
        p_se_play(se::CANCEL, 0);
    } else {
        return;
    }
    // Cleared first, so that further keys are ignored and the list takes events again once it
    // resumes.
    dialogOpen_ = false;
    ClosePageLayout(dialog_);
    if (list_)
        list_->Resume();
    RefreshRows();
}

void GHomeFacilityOfficer::Close()
{
    DeleteLayout(list_);
    DeleteLayout(dialog_);
    officers_.clear();
    chosen_ = nullptr;
    // With home_ cleared, a late closed event can no longer reach the home screen.
    home_ = nullptr;
    finished_ = 1;
}

} // namespace ov::home
