/*
 * Runs the soldier pages of the home screen: hiring, dismissing, viewing and treating characters
 * share one class and differ by kind_. BuildUI loads the layouts, hooks up their callbacks, then
 * FillList gathers pointers to the matching corps records and ShowList draws the rows and the
 * detail panel. A decide on a row fills and opens the check dialog, and a decide there reaches
 * Act, which applies the corps rule and redraws or closes the page. The flags ready_, checkOpen_,
 * closing_ and finished_ settle which events are heeded at each stage. The page counts as over
 * once finished_ is set.
 */
#include "home/soldier_pages.h"

#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/hangar_units.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/page_objects.h"
#include "host/base/log.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/rule_tables.h"
#include "model/character_level.h"
#include "model/troop_record.h"
#include "platform/p_sound_front.h"
#include "rules/corps/corps_funds.h"
#include "script/voice_play.h"

#include <cmath>
#include <cstring>
#include <mutex>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::home {

namespace {

constexpr const char* kBarracksFile = "UI/210_KYOTEN_BARRACK_OFFICER.MNU";
constexpr const char* kMedicalFile = "UI/220_KYOTEN_MEDICAL.MNU";
constexpr const char* kFrameFile = "UI/210_KYOTEN_WIN.MNU";
constexpr const char* kBarracksCheckFile = "UI/211_KYOTEN_BARRACK_CHECK.MNU";
constexpr const char* kMedicalCheckFile = "UI/132_KYOTEN_CHEACKDIALOG.MNU";
constexpr int kMainLayer = 9, kFrameLayer = 8, kCheckLayer = 19;

// Objects of the rows, the detail panel and the check dialog.
constexpr const char* kRowName = "BRK_ROW_NAME";
constexpr const char* kRowPicture = "BRK_ROW_PIC";
constexpr const char* kRowInjury = "MED_ROW_INJURY";
constexpr const char* kRowTime = "MED_ROW_TIME";
constexpr const char* kRowTimeText = "MED_ROW_TIME_TXT";
constexpr const char* kPicture = "BRK_PIC";
constexpr const char* kCost = "BRK_COST";
constexpr const char* kName = "BRK_NAME";
constexpr const char* kUnit = "BRK_UNIT";
constexpr const char* kSkillName = "BRK_SKILL_NAME";
constexpr const char* kSkillText = "BRK_SKILL_DESC";
// Filled in step with the parameter indices 1, 3 and 4 in MakeCharacterView, so both arrays must
// keep the same order and length.
constexpr const char* kAptitude[3] = {"BRK_GAUGE_P2", "BRK_GAUGE_P4", "BRK_GAUGE_P5"};
constexpr const char* kExperience = "BRK_GAUGE_EXP";
constexpr const char* kCondition = "BRK_GAUGE_COND";
constexpr const char* kStatus = "BRK_STATUS";
constexpr const char* kQuestion = "BRK_QUESTION";
constexpr const char* kAction = "MED_ACTION";
constexpr const char* kStartParts = "MED_START_PARTS";
// The medical form of the hangar's check dialog, and the dialog's own parts
// beside its forms that the medical page hides.
constexpr const char* kMedicalForm = "CHK_MEDICAL";
constexpr const char* kHangarCheckParts[] = {"CHK_BG", "ICN_KEY_ACKNOW_TXT"};

// Index handed to getInvestFactor; the amount it returns is what TreatmentTurnsLeft shares out
// among the patients.
constexpr int kMedicalOption = 70;

// The ready flag is written when a page is built and read by its events.
std::recursive_mutex g_soldierPageLock;

// What differs between the kinds as plain data: two text ids for the home screen and the officer
// voice line played when the page is built.
struct PageTraits
{
    const char* header;
    const char* help;
    int voice;
};
PageTraits Traits(GHomeSoldierPage::Kind kind)
{
    // Header: the menu button's own text; help: the page's key line.
    switch (kind) {
    case GHomeSoldierPage::HIRE:
        return {"ID_KYOTEN_MENU_2_2", "ID_KYOTEN_HELP_HIRE", 14};
    case GHomeSoldierPage::DISMISS:
        return {"ID_KYOTEN_MENU_2_1", "ID_KYOTEN_HELP_DISMISS", 14};
    case GHomeSoldierPage::ROSTER:
        return {"ID_KYOTEN_MENU_2_0", "ID_KYOTEN_HELP_ROSTER", 14};
    // Leaves the switch for the return below it, so the function also has a result for a value
    // outside the enum.
    case GHomeSoldierPage::MEDICAL:
        break;
    }
    return {"ID_KYOTEN_MENU_2_3", "ID_KYOTEN_HELP_MEDICAL", 17};
}

model::KVORDocument* SoldierDoc()
{
    return model::GetGameDocument();
}

UIBaseObject* Named(UIPlayer* layout, const char* name)
{
    return FindPageObject(layout, name);
}

// Works by pointer distance, so c must be a reference to an element of corps.characters itself. A
// copied record would give a meaningless index.
int CharacterIndex(const model::MyCorpsInfo_t& corps, const model::CharacterRecord& c)
{
    return int(&c - corps.characters.data());
}

} // namespace

// ------------------------------------------------------------ figures

int CharacterPortrait(const model::CharacterRecord& c)
{
    return c.specialNumber;
}

int CharacterHiringCost(const model::CharacterRecord& c)
{
    return ov::rules::HiringCost(c);
}

// Gathers everything the panels show into one value, so that the detail panel and the check dialog
// are filled from the same rules. With hiring set, the unit stays empty and the status is the
// healthy text whatever the condition value.
CharacterView MakeCharacterView(model::KVORDocument& doc, const model::CharacterRecord& c, bool hiring)
{
    model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    CharacterView v;
    v.number = c.number;
    v.portrait = CharacterPortrait(c);
    v.cost = CharacterHiringCost(c);
    v.name = c.name.data();
    if (!hiring)
        if (const model::CorpsUnitRecord* u = corps.FindUnitOfCharacter(CharacterIndex(corps, c)))
            v.unit = UnitShownName(doc, *u);
    if (c.SkillNumber() != 0) {
        const model::SkillRecord& s = doc.tables().findSkill(c.SkillNumber());
        v.skill = true;
        v.skillName = s.name.data();
        // The copy stops at the first terminator or at the end of the field, so a description that
        // fills its whole field is still read within bounds.
        v.skillText = std::string(s.description.data(), strnlen(s.description.data(), s.description.size()));
    }
    const int parameters[3] = {1, 3, 4};
    // Gauges take a fraction: a stored 75 becomes 0.75.
    for (int i = 0; i < 3; ++i)
        v.aptitude[i] = float(c.layerValueB[size_t(parameters[i])]) * 0.01f;
    v.level = model::CharacterLevelFromExperience(c.experience);
    v.experience = model::CharacterLevelProgress(c.experience);
    v.condition = float(c.conditionValue) / 100.0f;
    // The injured text starts at a condition value of 100, the same value that makes the gauge
    // fraction 1.0. A value of 99 still reads as healthy.
    v.status = !hiring && c.conditionValue > 99 ? SOLDIER_TEXT_BADLY_INJURED : SOLDIER_TEXT_HEALTHY;
    return v;
}

// Line limits for ClipTextLines. Where a kind has both a detail panel and a dialog, the dialog's
// limit is the smaller one.
int SkillTextLines(GHomeSoldierPage::Kind kind, bool check)
{
    switch (kind) {
    case GHomeSoldierPage::HIRE:
        return check ? 11 : 24;
    case GHomeSoldierPage::DISMISS:
        return check ? 11 : 13;
    case GHomeSoldierPage::ROSTER:
        return check ? 0 : 24;
    case GHomeSoldierPage::MEDICAL:
        break;
    }
    return check ? 0 : 13;
}

int MedicalBeds(model::KVORDocument& doc)
{
    return ov::rules::MedicalBeds(doc);
}

// Shares the amount evenly, rounds the share up, then rounds the number of turns up. With amount
// 50, 3 patients and injury 40, the share is 17 and 40 / 17 gives 3 turns. The result -1 means
// there is no time to show, and the early return for no patients also avoids a division by zero.
int TreatmentTurnsLeft(float amount, int patients, int injury)
{
    if (patients <= 0)
        return -1;
    const float per = std::ceil(amount / float(patients));
    // A facility amount of 0 shares nothing out: no time to show.
    if (per == 0.0f)
        return -1;
    return int(std::ceil(float(injury) / per));
}

// The share depends on the whole corps' count of treated characters, so starting or stopping one
// treatment can change the result for the others.
int TreatmentTurnsLeft(model::KVORDocument& doc, const model::CharacterRecord& c)
{
    return TreatmentTurnsLeft(doc.getInvestFactor(kMedicalOption),
                              doc.corps().getCorpsInfo().CountTreatedCharacters(), c.conditionValue);
}

// Only asks the rule and changes nothing. Act does not rely on this answer: it calls the acting
// rule and looks at that outcome.
bool CanHire(model::KVORDocument& doc, const model::CharacterRecord& c)
{
    return ov::rules::CheckHire(doc, c) == ov::rules::FundsOutcome::Done;
}

bool CanDismiss(const model::MyCorpsInfo_t& corps)
{
    return ov::rules::CanDismissAny(corps);
}

bool CanChangeTreatment(model::KVORDocument& doc, const model::CharacterRecord& c)
{
    return ov::rules::CheckTreatment(doc, c) == ov::rules::FundsOutcome::Done;
}

// ------------------------------------------------------------ the page

GHomeSoldierPage::GHomeSoldierPage(GMainWinHome* home, Kind kind) : GHomeBase(home), kind_(kind) {}

// A virtual call made in a destructor runs this class's own Close, since any derived part is
// already gone by then.
GHomeSoldierPage::~GHomeSoldierPage()
{
    Close();
}

GHomeSoldierEmployment::GHomeSoldierEmployment(GMainWinHome* home) : GHomeSoldierPage(home, HIRE)
{
    OV_LOG_DEBUG("home", ">>>>>Create GHomeSoldierEmployment");
}

GHomeSoldierEmployment::~GHomeSoldierEmployment()
{
    OV_LOG_DEBUG("home", "<<<<<Destroy GHomeSoldierEmployment");
}

// The bounds check for row indices: a negative index or one past the end gives null, which callers
// treat as an empty row.
model::CharacterRecord* GHomeSoldierPage::At(int i) const
{
    return i >= 0 && i < Count() ? characters_[size_t(i)] : nullptr;
}

// The list object holds the selection when the layout has one; cursor_ stands in for it only when
// there is no list.
int GHomeSoldierPage::Cursor() const
{
    if (UIListObject* list = PageList(main_))
        return list->GetSelectedIndexOnAxis(1);
    return cursor_;
}

void GHomeSoldierPage::SelectRow(int i)
{
    if (i < 0 || i >= Count())
        return;
    if (UIListObject* list = PageList(main_)) {
        const int rows = list->GetRowCount();
        // The two position values add up to i, with the scroll moved just far enough to show the
        // row. With 8 rows, i = 10 gives scroll 3 and row 7, while i = 5 gives scroll 0 and row 5.
        if (rows > 0)
            list->SetCursor(0, 0, i < rows ? 0 : i - rows + 1, i < rows ? i : rows - 1, false);
    }
    cursor_ = i;
    ShowList();
}

// Gives -1 for an empty row, for a missing document and for a character not under treatment;
// ShowList hides the time on a negative value.
int GHomeSoldierPage::RowTurns(int i) const
{
    model::CharacterRecord* c = At(i);
    model::KVORDocument* doc = SoldierDoc();
    return c && doc && c->treatment != 0 ? TreatmentTurnsLeft(*doc, *c) : -1;
}

void GHomeSoldierPage::Open()
{
    BuildUI();
    if (home_) {
        const PageTraits t = Traits(kind_);
        home_->SetPageHeader(t.header);
        home_->SetHelpText(t.help);
    }
}

// The order matters: callbacks are set and the list filled before the layouts are opened, and
// ready_ is set last.
void GHomeSoldierPage::BuildUI()
{
    main_ = CreateLayoutOnLayer(kind_ == MEDICAL ? kMedicalFile : kBarracksFile, kMainLayer);
    frame_ = CreateLayoutOnLayer(kFrameFile, kFrameLayer);
    // The roster only shows characters, so it has no check dialog and check_layout_ is not created
    // for it.
    if (kind_ != ROSTER)
        check_layout_ =
            CreateLayoutOnLayer(kind_ == MEDICAL ? kMedicalCheckFile : kBarracksCheckFile, kCheckLayer);
    for (UIPlayer* l : {main_, frame_, check_layout_}) {
        if (!l)
            continue;
        // Each layout is paused with its input blocked while the page is put together. The main
        // and frame layouts are opened further down, the check dialog only on a decide.
        l->Pause();
        l->SetInputBlocked(true);
    }
    if (main_)
        main_->SetCallback(MainLayoutCallback, this);
    if (UIListObject* list = PageList(main_)) {
        list->SetListEventFn(ListCallback, this);
        list->SetPointerInput(1);
    }
    if (check_layout_)
        check_layout_->SetCallback(CheckLayoutCallback, this);
    // Candidates have no unit and no injury status to show, so both objects are hidden once here.
    if (kind_ == HIRE) {
        SetObjectText(Named(check_layout_, kQuestion), MessageTextById(SOLDIER_TEXT_HIRE_QUESTION));
        ShowObject(Named(main_, kStatus), false);
        ShowObject(Named(main_, kUnit), false);
    }
    if (kind_ == MEDICAL) {
        // The dialog is the hangar's: its forms, frame and key text give way
        // to the medical form.
        ShowCheckDialogForm(check_layout_, kMedicalForm);
        for (const char* name : kHangarCheckParts)
            ShowObject(Named(check_layout_, name), false);
    }
    FillList();
    ShowList();
    OpenPageLayout(main_);
    OpenPageLayout(frame_);
    if (model::KVORDocument* doc = SoldierDoc())
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), Traits(kind_).voice);
    // Set after everything else, because OnListEvent drops list events until it sees this flag.
    std::lock_guard<std::recursive_mutex> hold(g_soldierPageLock);
    ready_ = 1;
}

// Stores pointers into the corps' own records, not copies. Act therefore changes the real record,
// and the pointers hold only while those records stay where they are.
void GHomeSoldierPage::FillList()
{
    characters_.clear();
    model::KVORDocument* doc = SoldierDoc();
    if (!doc)
        return;
    model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    if (kind_ == HIRE) {
        for (uint16_t slot : corps.selections) {
            // Read as signed, a slot such as 0xFFFF is -1 and is skipped as holding no candidate.
            if (int16_t(slot) < 0)
                continue;
            if (model::CharacterRecord* c = corps.FindCharacter(slot))
                characters_.push_back(c);
        }
        return;
    }
    // Records with a zero useByte are skipped. The medical page also leaves out those with
    // condition value 0, as they have nothing to treat.
    for (model::CharacterRecord& c : corps.characters)
        if (c.useByte != 0 && (kind_ != MEDICAL || c.conditionValue != 0))
            characters_.push_back(&c);
}

// Redraws the visible rows from the current records, then the detail panel, so one call brings the
// whole page up to date after a move or an action.
void GHomeSoldierPage::ShowList()
{
    if (UIListObject* list = PageList(main_)) {
        list->SetItemCount(0, Count(), 2, true);
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount(); ++row) {
            UIBaseObject* cell = list->GetRowCell(row);
            // Rows are matched to characters by scroll position plus row. With 3 characters in 5
            // rows, rows 3 and 4 get null and are blanked instead of keeping old text.
            model::CharacterRecord* c = At(scroll + row);
            SetObjectText(FindRowObject(cell, kRowName), c ? c->name.data() : "");
            if (kind_ == MEDICAL) {
                SetObjectText(FindRowObject(cell, kRowInjury),
                              c ? std::to_string(c->conditionValue).c_str() : "");
                const int turns = RowTurns(scroll + row);
                ShowObject(FindRowObject(cell, kRowTime), turns >= 0);
                if (turns >= 0)
                    SetObjectNumber(FindRowObject(cell, kRowTimeText), turns);
                // Medical rows carry injury and time instead of a portrait, so the picture part is
                // skipped.
                continue;
            }
            UIBaseObject* picture = FindRowObject(cell, kRowPicture);
            const int portrait = c ? CharacterPortrait(*c) : 0;
            if (portrait != 0)
                SetObjectPicture(picture, CharacterPortraitPath(portrait));
            ShowObject(picture, portrait != 0);
        }
    }
    ShowDetail();
}

// Serves both the main layout and the check dialog, which works because their objects are looked
// up by the same names.
void GHomeSoldierPage::ShowView(UIPlayer* layout, const CharacterView& v, bool skillTextsReset)
{
    if (!layout)
        return;
    UIBaseObject* picture = Named(layout, kPicture);
    if (v.portrait != 0)
        SetObjectPicture(picture, CharacterPortraitPath(v.portrait));
    ShowObject(picture, v.portrait != 0);
    SetObjectNumber(Named(layout, kCost), v.cost);
    SetObjectText(Named(layout, kName), v.name.c_str());
    // The hiring page hides this object in its main layout and MakeCharacterView leaves the unit
    // empty, so there is nothing to write.
    if (kind_ != HIRE)
        SetObjectText(Named(layout, kUnit), v.unit.c_str());
    if (skillTextsReset) {
        ShowObject(Named(layout, kSkillName), false);
        ShowObject(Named(layout, kSkillText), false);
    }
    if (v.skill) {
        SetObjectText(Named(layout, kSkillName), v.skillName.c_str());
        SetObjectText(Named(layout, kSkillText), v.skillText.c_str());
        ShowObject(Named(layout, kSkillName), true);
        ShowObject(Named(layout, kSkillText), true);
    }
    for (int i = 0; i < 3; ++i)
        SetObjectFill(Named(layout, kAptitude[i]), v.aptitude[i]);
    SetObjectFill(Named(layout, kExperience), v.experience);
    SetObjectFill(Named(layout, kCondition), v.condition);
    SetObjectText(Named(layout, kStatus), MessageTextById(v.status));
    ShowLevelMark(layout, nullptr, v.level);
}

// Builds the view afresh from the record under the cursor, so changes made by Act show up without
// separate bookkeeping.
void GHomeSoldierPage::ShowDetail()
{
    const int at = Cursor();
    model::KVORDocument* doc = SoldierDoc();
    model::CharacterRecord* c = At(at);
    if (!c || !doc) {
        detail_ = CharacterView();
        return;
    }
    detail_ = MakeCharacterView(*doc, *c, kind_ == HIRE);
    detail_.skillText = ClipTextLines(detail_.skillText.c_str(), kSkillTextLineChars, SkillTextLines(kind_, false));
    ShowView(main_, detail_, kind_ == ROSTER || kind_ == MEDICAL);
}

// Uses chosen_, the row fixed when the dialog was opened, and not the live cursor.
void GHomeSoldierPage::ShowCheck()
{
    model::KVORDocument* doc = SoldierDoc();
    model::CharacterRecord* c = At(chosen_);
    if (!c || !doc)
        return;
    check_ = MakeCharacterView(*doc, *c, kind_ == HIRE);
    check_.skillText = ClipTextLines(check_.skillText.c_str(), kSkillTextLineChars, SkillTextLines(kind_, true));
    ShowView(check_layout_, check_, false);
    if (kind_ == MEDICAL) {
        // The same decide key starts or stops a treatment, so the dialog's wording and its
        // start-only parts follow the record's present state.
        const bool starting = c->treatment == 0;
        checkAction_ = starting ? SOLDIER_TEXT_START_TREATMENT : SOLDIER_TEXT_STOP_TREATMENT;
        SetObjectText(Named(check_layout_, kAction), MessageTextById(checkAction_));
        ShowObject(Named(check_layout_, kStartParts), starting);
    }
}

// Undoes what the decide event did: the flag goes down first, so further input to the dialog is
// ignored, and the paused main layout runs again.
void GHomeSoldierPage::CloseCheck()
{
    checkOpen_ = false;
    ClosePageLayout(check_layout_);
    if (main_)
        main_->Resume();
}

void GHomeSoldierPage::ClosePage()
{
    // Must be set before the main layout is closed, since OnMainLayoutEvent ignores a closed event
    // while this flag is down.
    closing_ = true;
    ClosePageLayout(frame_);
    // The main layout's closing ends the page; without it the page ends now.
    if (!ClosePageLayout(main_))
        OnMainLayoutEvent(UI_EVENT_CLOSED);
}

// ------------------------------------------------------------ events

void GHomeSoldierPage::MainLayoutCallback(int event, UIPlayer*, uint32_t, void* data)
{
    // The data pointer is the page given to SetCallback in BuildUI, so the page must outlive its
    // layouts; Close deletes them.
    static_cast<GHomeSoldierPage*>(data)->OnMainLayoutEvent(event);
}

void GHomeSoldierPage::CheckLayoutCallback(int event, UIPlayer*, uint32_t bits, void* data)
{
    static_cast<GHomeSoldierPage*>(data)->OnCheckEvent(event, PressedKeys(bits));
}

void GHomeSoldierPage::ListCallback(int event, int a, int, void* data)
{
    static_cast<GHomeSoldierPage*>(data)->OnListEvent(event, a);
}

void GHomeSoldierPage::OnMainLayoutEvent(int event)
{
    // Lets the ending run once only, so the main menu is not restored a second time if another
    // closed event arrives.
    if (event != UI_EVENT_CLOSED || finished_ || !closing_)
        return;
    if (home_)
        home_->RestoreMainMenu();
    finished_ = 1;
}

void GHomeSoldierPage::OnListEvent(int event, int index)
{
    {
        // The lock covers only the reading of ready_ and is released before the event is handled.
        std::lock_guard<std::recursive_mutex> hold(g_soldierPageLock);
        if (!ready_)
            return;
    }
    // While the check dialog is open the list is deaf, so the cursor cannot move away from the
    // character being decided on.
    if (closing_ || finished_ || checkOpen_)
        return;
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
    case UI_LIST_EVENT_ROW_HOVER:
        if (kind_ == DISMISS && characters_.empty())
            break;
        // Without a list object the event's index is the only source for the cursor.
        if (!PageList(main_))
            cursor_ = index;
        ShowList();
        break;
    case UI_LIST_EVENT_DECIDE: {
        if (kind_ == ROSTER)
            break;
        const int at = PageList(main_) ? Cursor() : index;
        if (!At(at))
            break;
        // Remembered for ShowCheck and Act, so it has to be set before either runs. The dialog is
        // filled before it is opened.
        chosen_ = at;
        ShowCheck();
        checkOpen_ = true;
        OpenPageLayout(check_layout_);
        if (main_)
            main_->Pause();
        p_se_play(se::DECIDE, 0);
        break;
    }
    case UI_LIST_EVENT_CANCEL:
        p_se_play(se::CANCEL, 0);
        ClosePage();
        break;
    default:
        break;
    }
}

void GHomeSoldierPage::OnCheckEvent(int event, uint32_t keys)
{
    if (event != UI_EVENT_INPUT || !checkOpen_ || closing_ || finished_)
        return;
    // Cancel is tested first, so pressing both keys together cancels and nothing is carried out.
    if (keys & kPageKeyCancel) {
        p_se_play(se::CANCEL, 0);
        CloseCheck();
        return;
    }
    if (!(keys & kPageKeyDecide))
        return;
    model::CharacterRecord* c = At(chosen_);
    if (!c || !Act(*c)) {
        // Refused: no message, the check stays open.
        p_se_play(se::CANCEL, 0);
        return;
    }
    // Hiring and dismissal have already closed the dialog inside Act, while a treatment change
    // returns with it still open. The test keeps it from being closed twice.
    if (checkOpen_)
        CloseCheck();
}

// Carries out the page's action on c, which must be the record at chosen_. False means the rule
// refused or the kind has no action, and the list is then left as it was.
bool GHomeSoldierPage::Act(model::CharacterRecord& c)
{
    model::KVORDocument* doc = SoldierDoc();
    if (!doc)
        return false;
    model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    const int index = CharacterIndex(corps, c);
    // Read before the rule runs, so the voice line uses the adjutant as set before the hiring or
    // dismissal.
    const int adjutant = GetAdjutantNumber(corps, 0);
    switch (kind_) {
    case HIRE: {
        if (!ov::rules::HireCharacter(*doc, index).Done())
            return false;
        p_se_play(se::DECIDE, 0);
        // Removes only the page's pointer, not the record. It relies on chosen_ still matching the
        // order of characters_, so it comes before any redraw.
        characters_.erase(characters_.begin() + chosen_);
        if (home_)
            home_->RefreshInfoPanel();
        CloseCheck();
        script::PlayOfficerVoice(adjutant, 15);
        UnlockHomeAchievement(home_, 21);
        // Counted after the hiring, so the new character is included: the 30th one reaches this.
        if (corps.CountCharacters() > 29)
            UnlockHomeAchievement(home_, 10);
        break;
    }
    case DISMISS:
        if (!ov::rules::DismissCharacter(corps, index).Done())
            return false;
        p_se_play(se::DECIDE, 0);
        characters_.erase(characters_.begin() + chosen_);
        if (home_)
            home_->RefreshInfoPanel();
        CloseCheck();
        script::PlayOfficerVoice(adjutant, 16);
        UnlockHomeAchievement(home_, 24);
        break;
    case MEDICAL:
        if (!ov::rules::ChangeTreatment(*doc, index).Done())
            return false;
        p_se_play(se::DECIDE, 0);
        // All rows are redrawn because the share changes for everyone. With amount 60 and injury
        // 50, two patients need 2 turns each, and a third raises that to 3. The character stays
        // listed, so nothing is erased.
        ShowList();
        if (home_)
            home_->RefreshInfoPanel();
        return true;
    case ROSTER:
        return false;
    }
    // Hiring and dismissal: the acted row is gone; the page ends with the last.
    if (characters_.empty()) {
        // Detaches the list first, so it no longer calls into the page while the layouts close.
        if (kind_ == HIRE)
            if (UIListObject* list = PageList(main_))
                list->SetListEventFn(nullptr, nullptr);
        ClosePage();
    } else {
        // Removing the last row would leave cursor_ one past the end: with 5 characters and
        // cursor_ at 4, it moves to 3.
        if (cursor_ >= Count())
            cursor_ = Count() - 1;
        ShowList();
    }
    return true;
}

// Ends the page at once, without the closing event or the return to the main menu that ClosePage
// leads to. The records belong to the corps, so clearing characters_ drops only pointers.
void GHomeSoldierPage::Close()
{
    DeleteLayout(main_);
    DeleteLayout(frame_);
    DeleteLayout(check_layout_);
    characters_.clear();
    home_ = nullptr;
    finished_ = 1;
}

} // namespace ov::home
