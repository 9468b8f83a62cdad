/*
 * Runs the home page on which the player sorts out hangar units: their armament sets, their names
 * and the characters that crew them. Layout callbacks turn pad and list events into calls on the
 * page, and mode_ decides what a decision on a unit row does. Set changes are first gathered in
 * pending_ and reach the units when the check dialog is accepted and the funds allow it. Whatever
 * opens over the unit list pauses it and must resume it on closing. Handlers do nothing until
 * BuildUI has set ready_, nor after finished_ is set.
 */
#include "home/organise_page.h"

#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/page_objects.h"
#include "home/weapon_catalogue.h"
#include "host/base/log.h"
#include "host/base/text_code.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/rule_tables.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "platform/startup_dialogs.h"
#include "rules/corps/corps_funds.h"
#include "script/voice_play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::home {

using ov::model::CharacterRecord;
using ov::model::CorpsUnitRecord;
using ov::model::KVORDocument;
using ov::model::WeaponInfo_t;

namespace {

// Draw layers in the order of the files array in BuildUI: unit list, name, mode menu, check
// dialog.
constexpr int kOrganiseLayers[4] = {8, 19, 19, 19};
constexpr int kCatalogueLayer = 12;
constexpr int kOrganiseVoiceLine = 6;
// These footer ids come back as ret in OnPCFooterCallback, so the constructor and the callback
// must use the same ones.
constexpr int kFooterDetails = 3, kFooterTransform = 9;
constexpr int kModeCount = 3;

// The page's objects beyond the shared unit list and detail panel.
constexpr const char* kModeLabels[kModeCount] = {"KYO_OG_MODE_0", "KYO_OG_MODE_1", "KYO_OG_MODE_2"};
// Indexed by mode number like kModeLabels. The mode menu reads this table rotated, starting from
// the current mode.
constexpr const char* kModeLabelKeys[kModeCount] = {"ID_KYOTEN_ORGANIZE_MODE_0", "ID_KYOTEN_ORGANIZE_MODE_1",
                                                    "ID_KYOTEN_ORGANIZE_MODE_2"};
// Groups drawn transparent in the layout (other pages share it); this page
// makes them opaque.
constexpr const char* kOwnGroups[] = {"KYO_OG_MODES", "KYO_OG_COST", "LIST_KYOTEN_CL", "KYO_OG_CHARA"};
constexpr const char* kCostPanel = "KYO_OG_COST";
constexpr const char* kCostValue = "KYO_OG_COST_VALUE";
constexpr const char* kCharacterPart = "KYO_OG_CHARA";
// The other pages' titles and totals, hidden here.
constexpr const char* kOtherPagesObjects[] = {"TITLE_SELL",         "TITLE_MENTE",  "TITLE_MAINTE", "TITLE_CHANGE",
                                              "KYO_UL_TOTAL_LABEL", "KYO_UL_TOTAL", "KYO_UL_SALE"};
// The character list's row objects.
constexpr const char* kCharacterRowName = "KYO_CL_ROW_NAME";
constexpr const char* kCharacterRowAptitude = "KYO_CL_ROW_APT";
constexpr const char* kCharacterRowMembers = "KYO_CL_ROW_MEMBERS";
constexpr const char* kCharacterRowLevel = "KYO_CL_ROW_LV";
// The mode menu's row text.
constexpr const char* kModeRowText = "KYO_MODE_TXT";
// The check dialog's forms.
constexpr const char* kCheckTitle = "CHK_OTHER_TITLE";
constexpr const char* kCheckApply = "CHK_OTHER_APPLY";
constexpr const char* kCheckDiscard = "CHK_OTHER_DISCARD";
// The name layout's caption.
constexpr const char* kNameCaption = "SN_TXT";

constexpr const char* kNamePromptUtf8 = "部隊名称を9文字以内で入力してください";
constexpr const char* kNameInitial = "Name";

// Guards ready_ between BuildUI, which sets it, and IsReadyNow and Update, which test it. There is
// one lock for the whole file, not one per page object.
std::recursive_mutex g_organisePageLock;

KVORDocument* OrganiseDoc()
{
    return ov::model::GetGameDocument();
}

// Gives null both for a missing layout and for an object that is no list. Callers test for null
// and then work from the page's own cursor fields or skip the drawing.
UIListObject* OrganiseList(UIPlayer* layout, int i)
{
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(i)) : nullptr;
}

int ListIndex(UIListObject* list, int fallback)
{
    return list ? list->GetSelectedIndexOnAxis(1) : fallback;
}

// Scrolls just far enough to bring the row in as the last one in view: with 8 rows in view, row 10
// gives scroll 3 and cursor 7. The minimum of 1 matters for a list that reports no rows, where row
// 0 would otherwise give scroll 1 and cursor -1.
void PutListCursor(UIListObject* list, int row)
{
    if (!list)
        return;
    const int rows = std::max(1, list->GetRowCount());
    const int scroll = row >= rows ? row - rows + 1 : 0;
    list->SetCursor(0, 0, scroll, row - scroll, false);
}

// A failed conversion gives an empty text rather than a partly converted one.
std::string OrganiseSjis(const char* utf8)
{
    std::string out;
    return ov::Utf8ToCp932(utf8, out) ? out : std::string();
}

void ShowNamed(UIPlayer* layout, const char* name, bool shown)
{
    ShowObject(FindPageObject(layout, name), shown);
}

} // namespace

// ------------------------------------------------------------ the rules

long long CalcSetChangeCost(const KVORDocument& doc, const CorpsUnitRecord& unit, int set)
{
    const WeaponInfo_t& w = doc.tables().getWeaponInfo(unit.weaponNo);
    if (!WeaponInfo_t::ValidSet(set))
        return 0;
    long long sum = 0;
    for (int slot = 0; slot < ov::model::kWeaponSlots; ++slot) {
        // Slots count as filled from the front, so the first unused one ends the sum.
        if (!w.IsSlotUsed(slot))
            break;
        const ov::model::ArmamentRecord* a = w.GetSlotArmament(doc, slot);
        if (a)
            sum += static_cast<long long>(a->armsValue5) * w.GetSetAmmo(set, slot);
    }
    // Up to here the sum is the price of ammunition for the weapon at full strength; a unit that
    // has lost members pays for those it still has.
    return MemberShareCost(sum, unit.CountMembers(), w.GetMemberCount());
}

// Takes the part of a full price that falls to the members present, rounded up: 100 for 2 of 3
// members is (200 + 2) / 3 = 67. With all members present the full price comes out unchanged.
long long MemberShareCost(long long fullCost, int present, int full)
{
    // A weapon type without members has nothing to share out.
    if (full <= 0)
        return 0;
    return (fullCost * present + full - 1) / full;
}

// Counts from set 0 and stops at the first unusable one, so the result is also a limit: each set
// number below it can be chosen. A usable set behind a gap is not counted.
int CountUsableSets(const WeaponInfo_t& weapon)
{
    int n = 0;
    while (n < ov::model::kArmamentSets && IsArmamentSetUsable(weapon, n))
        ++n;
    return n;
}

// Steps past either end land on the opposite end: with 3 usable sets, 2 and +1 give 0, while 0 and
// -1 give 2. It is not a modulo, so a larger overshoot lands there too. With no usable set the
// number comes back unchanged.
int StepArmamentSet(int set, int delta, int usable)
{
    if (usable <= 0)
        return set;
    const int next = set + delta;
    if (next < 0)
        return usable - 1;
    if (next >= usable)
        return 0;
    return next;
}

// ------------------------------------------------------------ the page

GHomeFacilityOrganize::GHomeFacilityOrganize(GMainWinHome* home) : GHomeBase(home)
{
    footer_.reset(MakePageFooter(this, {{kFooterDetails, "ID_KYOTEN_FOOT_DETAIL"},
                                        {kFooterTransform, "ID_KYOTEN_FOOT_TRANSFORM"}}));
}

GHomeFacilityOrganize::~GHomeFacilityOrganize()
{
    Close();
}

void GHomeFacilityOrganize::Open()
{
    // The layouts must exist before the header and help text are set, and BuildUI also marks the
    // page ready as its last step.
    BuildUI();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_FACILITY, 2).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_ORGANIZE");
    }
}

void GHomeFacilityOrganize::Close()
{
    // The destructor calls this as well, so after an explicit Close the body runs a second time
    // and each step must bear being repeated.
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    // Cleared before the catalogue is closed: should its close callback run now, SetModeGuide
    // finds no home screen and leaves the help text alone.
    home_ = nullptr;
    if (catalogue_) {
        catalogue_->Close();
        catalogue_.reset();
    }
    footer_.reset();
    finished_ = true;
}

void GHomeFacilityOrganize::BuildUI()
{
    // The index i picks the file, its draw layer and its slot in layouts_, so these three orders
    // must stay in step.
    const char* files[4] = {kListFile, kNameFile, kModeFile, kCheckFile};
    for (int i = 0; i < 4; ++i)
        layouts_[size_t(i)] = CreateLayoutOnLayer(files[i], kOrganiseLayers[i]);
    if (UIPlayer* l = layouts_[LAYOUT_UNITS]) {
        // The callbacks are plain functions without captures and get the page through the data
        // pointer, so the layouts must not outlive the page; Close deletes them. Input events
        // carry on with the newly pressed bits of pad 0, and all other events go to
        // OnUnitLayoutEvent.
        l->SetCallback(
            [](int event, UIPlayer*, uint32_t, void* data) {
                auto* page = static_cast<GHomeFacilityOrganize*>(data);
                if (event == UI_EVENT_INPUT) {
                    if (const PadRecord* pad = p_pad_get_state(0))
                        page->OnUnitKeys(pad->triggered);
                } else {
                    page->OnUnitLayoutEvent(event);
                }
            },
            this);
        if (UIListObject* units = OrganiseList(l, 0)) {
            units->SetListEventFn(
                [](int event, int row, int, void* data) {
                    static_cast<GHomeFacilityOrganize*>(data)->OnUnitListEvent(event, row);
                },
                this);
            units->SetPointerInput(1);
        }
        // Both lists share one layout. The character list starts hidden and silent, and Update
        // shows it once EnterCharacterList has asked for the switch.
        if (UIListObject* characters = OrganiseList(l, 1)) {
            characters->SetListEventFn(
                [](int event, int row, int, void* data) {
                    static_cast<GHomeFacilityOrganize*>(data)->OnCharacterListEvent(event, row);
                },
                this);
            characters->SetPointerInput(1);
            SetUITreeVisible(characters, false, true);
            characters->SetSilent(true);
        }
        for (const char* name : kOwnGroups)
            if (UIBaseObject* o = FindPageObject(l, name))
                o->SetAlpha(1.0f);
        for (const char* other : kOtherPagesObjects)
            ShowNamed(l, other, false);
        // One label of the three is visible, the one for the current mode. SetMode keeps it so
        // later.
        for (int m = 0; m < kModeCount; ++m) {
            SetObjectText(FindPageObject(l, kModeLabels[m]), TextForKeyName(kModeLabelKeys[m]));
            ShowNamed(l, kModeLabels[m], m == mode_);
        }
        if (UIBaseObject* o = FindPageObject(l, kCostValue))
            o->SetAutoFormat(1);
    }
    if (UIPlayer* name = layouts_[LAYOUT_NAME]) {
        name->SetCallback(
            [](int event, UIPlayer*, uint32_t, void* data) {
                if (event == UI_EVENT_INPUT)
                    if (const PadRecord* pad = p_pad_get_state(0))
                        static_cast<GHomeFacilityOrganize*>(data)->OnNameLayoutKeys(pad->triggered);
            },
            this);
        SetObjectText(FindPageObject(name, kNameCaption), TextForKeyName("ID_KYOTEN_ORGANIZE_NAME_CAPTION"));
    }
    if (UIPlayer* menu = layouts_[LAYOUT_MODE]) {
        if (UIListObject* rows = OrganiseList(menu, 0)) {
            rows->SetListEventFn(
                [](int event, int row, int, void* data) {
                    static_cast<GHomeFacilityOrganize*>(data)->OnModeMenuEvent(event, row);
                },
                this);
            rows->SetPointerInput(1);
        }
    }
    if (UIPlayer* check = layouts_[LAYOUT_CHECK]) {
        check->SetCallback(
            [](int event, UIPlayer*, uint32_t, void* data) {
                if (event == UI_EVENT_INPUT)
                    if (const PadRecord* pad = p_pad_get_state(0))
                        static_cast<GHomeFacilityOrganize*>(data)->OnCheckKeys(pad->triggered);
            },
            this);
        // Passing null and hiding both forms leaves the dialog blank; FillCheckDialog shows the
        // form that fits when the dialog opens.
        ShowCheckDialogForm(check, nullptr);
        ShowNamed(check, kCheckApply, false);
        ShowNamed(check, kCheckDiscard, false);
        for (const char* key : {"CHK_OTHER_COUNT", "CHK_OTHER_TOTAL", "CHK_OTHER_DISCARD_COUNT"})
            if (UIBaseObject* o = FindPageObject(check, key))
                o->SetAutoFormat(1);
        SetObjectText(FindPageObject(check, "ICN_KEY_ACKNOW_TXT"), TextForKeyName("ID_KYOTEN_CHECK_DECIDE"));
    }

    // The characters a unit can take: in use and not under treatment.
    characterList_.clear();
    // The list keeps pointers into the corps' character array, and RefreshRows and ChooseCharacter
    // subtract the array's start to get the character's index back. The array must therefore stay
    // in place while the page is open. The list is built once here, so it does not follow later
    // changes to who is in use or under treatment.
    KVORDocument* doc = OrganiseDoc();
    if (doc)
        for (CharacterRecord& c : doc->corps().getCorpsInfo().characters)
            if (c.IsInUse() && !c.IsUnderTreatment())
                characterList_.push_back(&c);

    // Fills the rows and the detail panel before the layout is opened below, so it does not open
    // with old contents.
    RebuildUnitList();
    if (doc)
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), kOrganiseVoiceLine);
    OpenPageLayout(layouts_[LAYOUT_UNITS]);

    catalogue_ = std::make_unique<GDatabase>();
    // The catalogue reports its closing here; OnCatalogueClosed then restores the help text and
    // resumes the unit list that OpenCatalogue paused.
    catalogue_->SetCloseCallback([](void* data) { static_cast<GHomeFacilityOrganize*>(data)->OnCatalogueClosed(); },
                                 this);
    catalogue_->Prepare(0);
    catalogue_->SetDrawLayer(kCatalogueLayer);
    tappedRow_ = 0;
    if (footer_) {
        footer_->Select(0);
        footer_->ResumeCurrent();
        footer_->EnableCurrentInput();
    }
    std::lock_guard<std::recursive_mutex> hold(g_organisePageLock);
    // Set last on purpose: list events raised while the lists above are being filled find the page
    // not ready and are dropped.
    ready_ = 1;
}

bool GHomeFacilityOrganize::IsReadyNow() const
{
    std::lock_guard<std::recursive_mutex> hold(g_organisePageLock);
    return ready_ != 0 && !finished_;
}

// The list object holds the real cursor. unitCursor_ stands in when the layout has no such list,
// which keeps the page working without its pictures.
int GHomeFacilityOrganize::Cursor() const
{
    return ListIndex(OrganiseList(layouts_[LAYOUT_UNITS], 0), unitCursor_);
}

void GHomeFacilityOrganize::SetUnitCursor(int row)
{
    unitCursor_ = row;
    PutListCursor(OrganiseList(layouts_[LAYOUT_UNITS], 0), row);
    // Runs the row-moved handling directly, so rows, detail panel and tappedRow_ follow the new
    // cursor. A decision on this row then counts as the second one and acts at once.
    OnUnitListEvent(UI_LIST_EVENT_ROW_MOVED, row);
}

int GHomeFacilityOrganize::CharacterCursor() const
{
    return ListIndex(OrganiseList(layouts_[LAYOUT_UNITS], 1), characterCursor_);
}

void GHomeFacilityOrganize::SetCharacterCursor(int row)
{
    characterCursor_ = row;
    PutListCursor(OrganiseList(layouts_[LAYOUT_UNITS], 1), row);
    OnCharacterListEvent(UI_LIST_EVENT_ROW_MOVED, row);
}

// Null for an empty tab or a cursor beyond the list, so callers must test it before use.
CorpsUnitRecord* GHomeFacilityOrganize::SelectedUnit() const
{
    const int at = Cursor();
    return at >= 0 && at < int(unitList_.size()) ? unitList_[size_t(at)] : nullptr;
}

// ------------------------------------------------------------ lists and panel

void GHomeFacilityOrganize::RebuildUnitList()
{
    // Refills the list for the current class tab and puts the cursor on its first row. pending_ is
    // left alone, because its entries name units and not rows, so set changes survive a change of
    // tab or mode.
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    ShowClassTab(l, classTab_);
    if (KVORDocument* doc = OrganiseDoc())
        BuildHangarUnitList(*doc, unitList_, classTab_, false);
    unitCursor_ = 0;
    if (UIListObject* list = OrganiseList(l, 0)) {
        list->SetItemCount(0, int(unitList_.size()), 0, false);
        list->SetCursor(0, 0, 0, 0, false);
    }
    RefreshRows();
}

void GHomeFacilityOrganize::RefreshRows()
{
    KVORDocument* doc = OrganiseDoc();
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    if (!doc)
        return;
    // The mode decides which of the two lists is filled; the hidden one keeps its old rows until
    // the mode changes back.
    if (mode_ != ORGANISE_CHARACTERS) {
        FillUnitRowNames(OrganiseList(l, 0), *doc, unitList_);
    } else if (UIListObject* list = OrganiseList(l, 1)) {
        const CorpsUnitRecord* unit = SelectedUnit();
        // The layer of the selected unit's weapon picks the aptitude shown for each character.
        // Without a unit it is -1, and the range test below then shows 0.
        const int layer = unit ? doc->tables().getWeaponInfo(unit->weaponNo).GetLayerNo() : -1;
        ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount(); ++row) {
            const int at = scroll + row;
            UIBaseObject* cell = list->GetRowCell(row);
            // Cells beyond the last character are not written, so a short list leaves them as they
            // were.
            if (at >= int(characterList_.size()))
                break;
            const CharacterRecord& c = *characterList_[size_t(at)];
            const int index = int(&c - corps.characters.data());
            ShowLevelBadge(FindRowObject(cell, kCharacterRowLevel), c.GetLevel());
            SetObjectNumber(FindRowObject(cell, kCharacterRowAptitude),
                            layer >= 0 && layer < 6 ? c.layerValueB[size_t(layer)] : 0);
            // The members of the listed unit this character already crews.
            std::string members;
            // Looks through the units of the current tab; a character who crews none of them gets
            // an empty text.
            for (const CorpsUnitRecord* u : unitList_)
                if (u->GetCharacterIndex() == index) {
                    members = std::to_string(u->CountMembers());
                    break;
                }
            SetObjectText(FindRowObject(cell, kCharacterRowMembers), members.c_str());
            SetObjectText(FindRowObject(cell, kCharacterRowName), c.name.data());
        }
    }
    RefreshDetail();
}

void GHomeFacilityOrganize::ShowCharacterPart(KVORDocument& doc)
{
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    const int at = CharacterCursor();
    const CharacterRecord* c = at >= 0 && at < int(characterList_.size()) ? characterList_[size_t(at)] : nullptr;
    UIBaseObject* part = FindPageObject(l, kCharacterPart);
    // An empty character list hides the whole part, so no details of an earlier character remain.
    ShowObject(part, c != nullptr);
    if (!c || !part)
        return;
    UIBaseObject* portrait = FindBelow(part, "KYO_OG_CHARA_PIC");
    ShowObject(portrait, c->GetPortraitNumber() != 0);
    if (c->GetPortraitNumber() != 0)
        SetObjectPicture(portrait, CharacterPortraitPath(c->GetPortraitNumber()));
    SetObjectText(FindBelow(part, "KYO_OG_CHARA_NAME"), c->name.data());
    std::string skillName, skillText;
    // Skill number 0 means no skill, and the two texts then stay empty, which clears what the last
    // character left there.
    if (c->SkillNumber() != 0) {
        const ov::model::SkillRecord& s = doc.tables().findSkill(c->SkillNumber());
        // The name and description are fixed-size fields. strnlen stops at the field's end even
        // when the text fills it without a terminator.
        skillName.assign(s.name.data(), strnlen(s.name.data(), s.name.size()));
        skillText.assign(s.description.data(), strnlen(s.description.data(), s.description.size()));
    }
    SetObjectText(FindBelow(part, "KYO_OG_CHARA_SKILL"), skillName.c_str());
    SetObjectText(FindBelow(part, "KYO_OG_CHARA_SKILL_DESC"), skillText.c_str());
    SetObjectFill(FindBelow(part, "KYO_OG_CHARA_EXP"), c->GetLevelProgress());
    ShowLevelBadge(FindBelow(part, "KYO_OG_CHARA_LV"), c->GetLevel());
    SetObjectFill(FindBelow(part, "KYO_OG_CHARA_INJURY"), float(c->conditionValue) / 100.0f);
    const char* aptitude[3] = {"KYO_OG_CHARA_APT_AIR", "KYO_OG_CHARA_APT_LAND", "KYO_OG_CHARA_APT_SEA"};
    // Entries of layerValueB in the order of the gauge names above. The values are taken as
    // percentages: 45 fills a gauge to 0.45.
    const int layers[3] = {1, 3, 4};
    for (int i = 0; i < 3; ++i)
        SetObjectFill(FindBelow(part, aptitude[i]), float(c->layerValueB[size_t(layers[i])]) / 100.0f);
    // The hangar unit it crews, if any.
    const int index = int(c - doc.corps().getCorpsInfo().characters.data());
    const CorpsUnitRecord* crewed = nullptr;
    // Searches all units of the corps and not unitList_, so a unit under another class tab is
    // found as well. The first match is enough, because ChooseCharacter unties a character before
    // tying it again.
    for (const CorpsUnitRecord& u : doc.corps().getCorpsInfo().units)
        if (u.IsInUse() && u.GetCharacterIndex() == index) {
            crewed = &u;
            break;
        }
    SetObjectText(FindBelow(part, "KYO_OG_CHARA_UNIT"), crewed ? UnitShownName(doc, *crewed) : "");
}

// Writes the values of a chosen but unpaid set over those ShowUnitDetail has just put in the
// panel, so it must run after that call. The unit itself is not touched.
void GHomeFacilityOrganize::ShowPendingSet(KVORDocument& doc, const CorpsUnitRecord& unit, int set)
{
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    ShowSetButtons(l, doc, unit, set);
    const WeaponInfo_t& w = doc.tables().getWeaponInfo(unit.weaponNo);
    SetObjectNumber(FindPageObject(l, "KYO_UL_MOVE"), ResearchedMovement(doc, w, set));
    SetObjectNumber(FindPageObject(l, "KYO_UL_SET_VALUE"), ResearchedSetValue(doc, w, set));
    // Shown full because accepting the change also refills the unit, in ApplyPending.
    SetObjectFill(FindPageObject(l, "KYO_UL_FUEL_GAUGE"), 1.0f);
    for (int slot = 0; slot < ov::model::kWeaponSlots; ++slot) {
        char name[24];
        std::snprintf(name, sizeof name, "KYO_UL_SLOT_%d", slot);
        SetObjectNumber(FindBelow(FindPageObject(l, name), "KYO_UL_SLOT_AMMO"), ResearchedSetAmmo(doc, w, set, slot));
    }
}

void GHomeFacilityOrganize::RefreshDetail()
{
    KVORDocument* doc = OrganiseDoc();
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    CorpsUnitRecord* unit = SelectedUnit();
    // With no unit selected the panel keeps what it last showed.
    if (!doc || !unit)
        return;
    const bool characters = mode_ == ORGANISE_CHARACTERS;
    // Comes first: the steps below hide or overwrite parts of what this call shows for the unit,
    // and in the other order it could bring them back.
    ShowUnitDetail(l, *doc, *unit, showTransformed_);
    // The armament part outside the character list, the character part in it.
    for (int slot = 0; slot < ov::model::kWeaponSlots; ++slot) {
        char name[24];
        std::snprintf(name, sizeof name, "KYO_UL_SLOT_%d", slot);
        if (characters)
            ShowNamed(l, name, false);
    }
    if (characters) {
        ShowNamed(l, "KYO_UL_ICN_BOARD", false);
        // The button names count sets from 1 and have three state pictures each, so all of them
        // are hidden here whichever is showing.
        for (int set = 1; set <= ov::model::kArmamentSets; ++set)
            for (int state = 0; state < 3; ++state) {
                char name[24];
                std::snprintf(name, sizeof name, "KYO_UL_SET%d_%d", set, state);
                ShowNamed(l, name, false);
            }
        ShowCharacterPart(*doc);
    } else {
        ShowNamed(l, kCharacterPart, false);
    }
    ShowNamed(l, kCostPanel, mode_ == ORGANISE_ARMAMENT);
    if (mode_ != ORGANISE_ARMAMENT)
        return;
    ShowNamed(l, "TITLE_MENTE", false);
    ShowNamed(l, "TITLE_MAINTE", false);
    SetObjectNumber(FindPageObject(l, kCostValue), PendingTotal());
    // A unit with an entry in pending_ shows that set in place of the one it carries, so the
    // player sees the choice before paying.
    if (const PendingSetChange* p = PendingOf(unit))
        ShowPendingSet(*doc, *unit, p->set);
}

// ------------------------------------------------------------ pending sets

const PendingSetChange* GHomeFacilityOrganize::PendingOf(const CorpsUnitRecord* unit) const
{
    // The pointer goes into pending_ and is good until the vector next grows or is cleared; use it
    // at once and do not keep it.
    for (const PendingSetChange& p : pending_)
        if (p.unit == unit)
            return &p;
    return nullptr;
}

int GHomeFacilityOrganize::CountPendingSetChanges() const
{
    int n = 0;
    // An entry whose set equals the one the unit carries is no change. Stepping from set 0 to 1
    // and back leaves an entry in pending_ but counts 0, so the page can close without asking.
    for (const PendingSetChange& p : pending_)
        n += p.unit && p.set != p.unit->armamentSet;
    return n;
}

long long GHomeFacilityOrganize::PendingTotal() const
{
    KVORDocument* doc = OrganiseDoc();
    long long total = 0;
    if (doc)
        for (const PendingSetChange& p : pending_)
            if (p.unit && p.set != p.unit->armamentSet)
                total += CalcSetChangeCost(*doc, *p.unit, p.set);
    return total;
}

// Notes the wanted set for the selected unit without spending anything. It refuses placeholders,
// weapons with a single usable set and numbers out of range. Choosing the set the unit already has
// is accepted and returns true, so a caller that needs a real change must also look at
// CountPendingSetChanges.
bool GHomeFacilityOrganize::SetPendingSet(int set)
{
    KVORDocument* doc = OrganiseDoc();
    CorpsUnitRecord* unit = SelectedUnit();
    if (!doc || !unit || unit->IsPlaceholder())
        return false;
    const int usable = CountUsableSets(doc->tables().getWeaponInfo(unit->weaponNo));
    if (usable <= 1 || set < 0 || set >= usable)
        return false;
    // Keeps one entry per unit: a second choice replaces the first, so PendingTotal does not
    // charge a unit twice.
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingSetChange& p) { return p.unit == unit; });
    if (it != pending_.end())
        it->set = uint16_t(set);
    else
        pending_.push_back({unit, uint16_t(set)});
    RefreshRows();
    return true;
}

bool GHomeFacilityOrganize::StepPendingSet(int delta)
{
    KVORDocument* doc = OrganiseDoc();
    CorpsUnitRecord* unit = SelectedUnit();
    if (!doc || !unit || unit->IsPlaceholder())
        return false;
    const int usable = CountUsableSets(doc->tables().getWeaponInfo(unit->weaponNo));
    if (usable <= 1)
        return false;
    const PendingSetChange* p = PendingOf(unit);
    // Goes on from the pending set if there is one: a unit carrying set 1 with 2 pending and 3
    // usable steps forward to 0. StepArmamentSet keeps the result in range for SetPendingSet.
    return SetPendingSet(StepArmamentSet(p ? p->set : unit->armamentSet, delta, usable));
}

void GHomeFacilityOrganize::ApplyPending()
{
    KVORDocument* doc = OrganiseDoc();
    if (!doc)
        return;
    ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    // Too little money: nothing changes.
    if (!ov::rules::PaySetChanges(corps, PendingTotal()).Done())
        return;
    for (const PendingSetChange& p : pending_) {
        if (!p.unit || p.set == p.unit->armamentSet)
            continue;
        // The refill follows the change of set, so it works with the new one. The entries stay in
        // pending_ until OnCheckKeys clears them.
        p.unit->armamentSet = uint8_t(p.set);
        corps.RefillUnit(*doc, p.unit->key);
    }
    if (home_)
        home_->RefreshInfoPanel();
}

// ------------------------------------------------------------ frame step

void GHomeFacilityOrganize::Update(uint32_t time)
{
    {
        // The lock covers just this test and is released at the end of the block, before the
        // catalogue and the lists are touched.
        std::lock_guard<std::recursive_mutex> hold(g_organisePageLock);
        if (!ready_ || finished_)
            return;
    }
    // The catalogue gets its frame even while a save or load holds up the rest of the step.
    if (catalogue_)
        catalogue_->Update(int(time));
    if (home_ && home_->IsSaveLoadBusy())
        return;
    if (UIPlayer* l = layouts_[LAYOUT_UNITS]; l && l->GetAnimState() == 4)
        return;
    // Counts down the pause between hiding one list and showing the other. A delay of 2 uses two
    // frames, and the list appears on the third.
    if (switchDelay_ > 0) {
        --switchDelay_;
        return;
    }
    if (!switchPending_)
        return;
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    // mode_ was changed when the switch was asked for, so it already names the list to show: 1 for
    // the characters, 0 for the units.
    const int shown = mode_ == ORGANISE_CHARACTERS ? 1 : 0;
    if (UIListObject* list = OrganiseList(l, shown)) {
        SetUITreeVisible(list, true, true);
        if (l)
            l->ActivateList(shown, true, true);
    }
    switchPending_ = false;
    RefreshRows();
}

void GHomeFacilityOrganize::OnPCFooterCallback(int, int ret, int, int, int)
{
    Log(LogLevel::Debug, "home", "GHomeFacilityOrganize footer callback");
    // Both actions read the selected unit themselves and do nothing without one, apart from the
    // flag that is turned over for the second.
    if (ret == kFooterDetails) {
        OpenCatalogue();
    } else if (ret == kFooterTransform) {
        showTransformed_ = !showTransformed_;
        RefreshDetail();
    }
}

// ------------------------------------------------------------ the unit layout

bool GHomeFacilityOrganize::PointerOn(UIPlayer* layout, const char* name) const
{
    const PadRecord* pad = p_pad_get_state(0);
    UIBaseObject* o = FindPageObject(layout, name);
    // Tests visibility too, so a button's hidden state pictures do not catch the pointer.
    return pad && o && o->IsVisible() && o->HitTest(float(pad->pointerX), float(pad->pointerY), true, nullptr);
}

// Gives the set number from 0, one less than in the object name: a hit on KYO_UL_SET2_0 returns 1.
// -1 means the pointer is on no set button.
int GHomeFacilityOrganize::PointedSetButton() const
{
    for (int set = 0; set < ov::model::kArmamentSets; ++set)
        for (int state = 0; state < 3; ++state) {
            char name[24];
            std::snprintf(name, sizeof name, "KYO_UL_SET%d_%d", set + 1, state);
            if (PointerOn(layouts_[LAYOUT_UNITS], name))
                return set;
        }
    return -1;
}

void GHomeFacilityOrganize::StepTab(int delta)
{
    KVORDocument* doc = OrganiseDoc();
    if (!doc)
        return;
    // The next tab with a unit of a real weapon; with none the tab stays.
    int tab = classTab_;
    for (int step = 0; step < kHangarTabCount; ++step) {
        // Adding the count keeps the sum from going negative: from tab 0, -1 leads to the last
        // tab. The loop can come round to the tab it started on, and the list is rebuilt in that
        // case too.
        tab = (tab + delta + kHangarTabCount) % kHangarTabCount;
        if (CountHangarUnits(*doc, tab, false) > 0) {
            classTab_ = tab;
            break;
        }
    }
    RebuildUnitList();
}

void GHomeFacilityOrganize::OnUnitKeys(uint32_t t)
{
    // Keys are ignored while a check dialog, the mode menu or the catalogue is open over the list;
    // those have handlers of their own.
    if (!IsReadyNow() || checkForm_ != CHECK_NONE || modeMenuOpen_ || catalogueOpen_)
        return;
    const bool characters = mode_ == ORGANISE_CHARACTERS;
    // A click becomes the matching key bit, so pointer and pad share the code below. The test
    // against kModeCount keeps the label table from being read for a mode that has no label.
    if (p_pad_left_click()) {
        char tab[24];
        std::snprintf(tab, sizeof tab, "KYO_UL_TABICN_%d", classTab_);
        if (PointerOn(layouts_[LAYOUT_UNITS], tab))
            t |= kOrganiseNextTab;
        else if (mode_ < kModeCount && PointerOn(layouts_[LAYOUT_UNITS], kModeLabels[mode_]))
            t |= kOrganiseModeMenu;
        else if (mode_ == ORGANISE_ARMAMENT)
            if (const int set = PointedSetButton(); set >= 0) {
                Log(LogLevel::Debug, "home", "on pack = %d", set);
                // Clicking a set button goes straight on to the apply dialog, which covers all
                // pending changes and not just this unit. Clicking the set the unit already has
                // opens nothing unless another change is pending.
                if (SetPendingSet(set) && CountPendingSetChanges() > 0) {
                    OpenCheck(CHECK_APPLY);
                    return;
                }
            }
    }
    // Returns at once so that other bits of the same press do not act on the list behind the menu.
    if ((t & kOrganiseModeMenu) && !characters) {
        OpenModeMenu();
        return;
    }
    if ((t & kOrganisePreviousTab) && !characters) {
        StepTab(-1);
        p_se_play(se::SWITCH, 0);
    } else if ((t & kOrganiseNextTab) && !characters) {
        p_se_play(se::SWITCH, 0);
        StepTab(+1);
    } else if ((t & kOrganiseDetails) && !characters) {
        OpenCatalogue();
    }
    // The two set keys step through sets in armament mode and turn the transformed view on or off
    // elsewhere. Pressing both in one frame cancels out in either case.
    for (const auto& [bit, delta] : {std::pair{kOrganiseSetForward, +1}, std::pair{kOrganiseSetBack, -1}}) {
        if (!(t & bit))
            continue;
        if (mode_ == ORGANISE_ARMAMENT) {
            p_se_play(se::SWITCH, 0);
            StepPendingSet(delta);
        } else {
            showTransformed_ = !showTransformed_;
            RefreshDetail();
        }
    }
}

void GHomeFacilityOrganize::OnUnitLayoutEvent(int event)
{
    // finished_ makes sure the main menu is restored once, and not at all when Close has already
    // ended the page.
    if (event == UI_EVENT_CLOSED && !finished_) {
        if (home_)
            home_->RestoreMainMenu();
        finished_ = true;
    }
}

void GHomeFacilityOrganize::CloseUnitLayout()
{
    p_se_play(se::CANCEL, 0);
    // The end of the closing ends the page; without the layout, now.
    if (!ClosePageLayout(layouts_[LAYOUT_UNITS]))
        OnUnitLayoutEvent(UI_EVENT_CLOSED);
}

void GHomeFacilityOrganize::OnUnitListEvent(int event, int row)
{
    if (!IsReadyNow() || catalogueOpen_)
        return;
    // Without a list object nobody else remembers the cursor, so the row from the event is kept
    // for Cursor().
    if (!OrganiseList(layouts_[LAYOUT_UNITS], 0))
        unitCursor_ = row;
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
        showTransformed_ = false;
        RefreshRows();
        // Moving onto a row already counts as the first tap, so the next decision there acts at
        // once.
        tappedRow_ = Cursor();
        break;
    case UI_LIST_EVENT_DECIDE:
        if (checkForm_ != CHECK_NONE || modeMenuOpen_)
            break;
        // Crewing takes two taps: a decision on a new row merely selects it and notes it in
        // tappedRow_, and one on the noted row opens the character list. With no character
        // available it goes on selecting. Nothing happens while the lists are still changing over.
        if (mode_ == ORGANISE_CREW) {
            if (switchDelay_ > 0)
                break;
            if (Cursor() == tappedRow_ && !characterList_.empty()) {
                EnterCharacterList();
                return;
            }
            tappedRow_ = Cursor();
        } else if (mode_ == ORGANISE_NAME) {
            if (Cursor() == tappedRow_) {
                EditUnitName();
                return;
            }
            tappedRow_ = Cursor();
        }
        showTransformed_ = false;
        RefreshRows();
        break;
    case UI_LIST_EVENT_CANCEL:
        if (checkForm_ != CHECK_NONE || modeMenuOpen_)
            break;
        // Leaving with unpaid changes asks first. With none the page closes straight away.
        if (CountPendingSetChanges() == 0) {
            CloseUnitLayout();
        } else {
            OpenCheck(CHECK_DISCARD);
        }
        break;
    default:
        break;
    }
}

void GHomeFacilityOrganize::EditUnitName()
{
    CorpsUnitRecord* unit = SelectedUnit();
    if (!unit)
        return;
    const std::string prompt = OrganiseSjis(kNamePromptUtf8);
    // nameKind 1 means the unit has a name of its own in ownName, which is then offered for
    // editing; other units start from the fixed text.
    const char* initial = unit->nameKind == 1 ? unit->ownName.data() : kNameInitial;
    char typed[256] = {};
    // A cancelled dialog or an empty entry leaves the old name in place.
    if (!ShowNameEntryDialog(nullptr, nullptr, initial, prompt.c_str(), typed, kUnitNameChars) || typed[0] == 0)
        return;
    // The dialog keeps to 9 characters; the field takes the text and its end.
    const size_t bytes = strnlen(typed, unit->ownName.size() - 1);
    std::memcpy(unit->ownName.data(), typed, bytes);
    unit->ownName[bytes] = '\0';
    unit->nameKind = 1;
    RefreshRows();
    p_se_play(se::DECIDE, 0);
}

// ------------------------------------------------------------ the character list

void GHomeFacilityOrganize::EnterCharacterList()
{
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    if (UIListObject* units = OrganiseList(l, 0)) {
        SetUITreeVisible(units, false, true);
        units->SetSilent(true);
    }
    // The units vanish now, but Update shows the characters after this delay. Setting mode_
    // already lets RefreshRows fill the character rows before they can be seen.
    switchDelay_ = kSwitchFrames;
    switchPending_ = true;
    mode_ = ORGANISE_CHARACTERS;
    characterCursor_ = 0;
    if (UIListObject* characters = OrganiseList(l, 1))
        characters->SetItemCount(0, int(characterList_.size()), 0, false);
    RefreshRows();
    p_se_play(se::SWITCH, 0);
    // LeaveCharacterList does not undo this pause; OnCharacterListEvent resumes the footer after
    // calling it.
    if (footer_)
        footer_->PauseCurrent();
}

void GHomeFacilityOrganize::LeaveCharacterList()
{
    UIPlayer* l = layouts_[LAYOUT_UNITS];
    if (UIListObject* characters = OrganiseList(l, 1)) {
        SetUITreeVisible(characters, false, true);
        characters->SetSilent(true);
    }
    // The same delayed change as on the way in, with mode_ back on crewing so that Update shows
    // the units again. Rows are not filled here, so the caller has to call RefreshRows afterwards.
    switchDelay_ = kSwitchFrames;
    switchPending_ = true;
    mode_ = ORGANISE_CREW;
    if (UIListObject* units = OrganiseList(l, 0))
        units->SetItemCount(0, int(unitList_.size()), 2, false);
}

void GHomeFacilityOrganize::ChooseCharacter(int row)
{
    KVORDocument* doc = OrganiseDoc();
    CorpsUnitRecord* unit = SelectedUnit();
    if (!doc || !unit || row < 0 || row >= int(characterList_.size()))
        return;
    ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    const int index = int(characterList_[size_t(row)] - corps.characters.data());
    // Taken off whichever unit it crews, then tied to this one.
    corps.UntieUnitsOf(index);
    // Must come after the untying, which goes by character index and would free this unit again.
    // Choosing the character the unit already has ends where it began.
    unit->AssignCharacter(*doc, index);
}

void GHomeFacilityOrganize::OnCharacterListEvent(int event, int row)
{
    if (!IsReadyNow() || mode_ != ORGANISE_CHARACTERS)
        return;
    if (!OrganiseList(layouts_[LAYOUT_UNITS], 1))
        characterCursor_ = row;
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
        RefreshRows();
        break;
    case UI_LIST_EVENT_DECIDE:
        // Keeps the press that opened the list, or a quick second one, from choosing a character
        // before the list is shown.
        if (switchDelay_ > 0)
            break;
        // The choice is made before the mode goes back, and the rows are filled after it, so
        // RefreshRows draws the unit list with its new crew.
        ChooseCharacter(CharacterCursor());
        LeaveCharacterList();
        RefreshRows();
        p_se_play(se::DECIDE, 0);
        tappedRow_ = 0;
        if (footer_)
            footer_->ResumeCurrent();
        break;
    case UI_LIST_EVENT_CANCEL:
        LeaveCharacterList();
        RefreshRows();
        p_se_play(se::CANCEL, 0);
        tappedRow_ = 0;
        if (footer_)
            footer_->ResumeCurrent();
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ the mode menu

void GHomeFacilityOrganize::MarkModeMenu()
{
    // Labels the rows from the current mode on: in mode 1 they read 1, 2, 0. OnModeMenuEvent adds
    // the row to mode_ in the same way, so the two must change together.
    UIListObject* rows = OrganiseList(layouts_[LAYOUT_MODE], 0);
    if (!rows)
        return;
    for (int row = 0; row < rows->GetRowCount() && row < kModeCount; ++row)
        SetObjectText(FindRowObject(rows->GetRowCell(row), kModeRowText),
                      TextForKeyName(kModeLabelKeys[(mode_ + row) % kModeCount]));
}

void GHomeFacilityOrganize::OpenModeMenu()
{
    MarkModeMenu();
    if (UIListObject* rows = OrganiseList(layouts_[LAYOUT_MODE], 0)) {
        // Row 0 is the current mode, so deciding without moving changes nothing but the list,
        // which is built again.
        rows->SetCursor(0, 0, 0, 0, false);
        rows->SetInputDelay(3);
    }
    OpenPageLayout(layouts_[LAYOUT_MODE]);
    // While this is set, OnUnitKeys and the decide and cancel events of the unit list do nothing.
    modeMenuOpen_ = true;
    p_se_play(se::OPEN, 0);
    PauseList();
}

void GHomeFacilityOrganize::CloseModeMenu()
{
    ClosePageLayout(layouts_[LAYOUT_MODE]);
    modeMenuOpen_ = false;
}

void GHomeFacilityOrganize::SetModeGuide()
{
    if (home_)
        home_->SetHelpText(mode_ == ORGANISE_ARMAMENT ? "ID_KYOTEN_HELP_ORGANIZE_ARMS" : "ID_KYOTEN_HELP_ORGANIZE");
}

void GHomeFacilityOrganize::SetMode(int mode)
{
    // Changes the mode, the label and the help text but no rows; the caller rebuilds the list
    // afterwards.
    mode_ = mode;
    for (int m = 0; m < kModeCount; ++m)
        ShowNamed(layouts_[LAYOUT_UNITS], kModeLabels[m], m == mode);
    SetModeGuide();
}

void GHomeFacilityOrganize::OnModeMenuEvent(int event, int row)
{
    if (!IsReadyNow() || !modeMenuOpen_)
        return;
    if (event == UI_LIST_EVENT_DECIDE) {
        // A row outside the menu is taken as row 0, which keeps the current mode.
        if (row < 0 || row >= kModeCount)
            row = 0;
        SetMode((mode_ + row) % kModeCount);
        CloseModeMenu();
        // Runs after SetMode because the rows and the detail panel depend on the mode. It also
        // puts the cursor back on the first unit.
        RebuildUnitList();
        p_se_play(se::DECIDE, 0);
        ResumeList();
    } else if (event == UI_LIST_EVENT_CANCEL) {
        CloseModeMenu();
        p_se_play(se::CANCEL, 0);
        ResumeList();
    }
}

// ------------------------------------------------------------ the check dialog

void GHomeFacilityOrganize::FillCheckDialog()
{
    UIPlayer* c = layouts_[LAYOUT_CHECK];
    const bool apply = checkForm_ == CHECK_APPLY;
    ShowNamed(c, "CHK_OTHER", true);
    ShowNamed(c, kCheckApply, apply);
    ShowNamed(c, kCheckDiscard, !apply);
    SetObjectText(FindPageObject(c, kCheckTitle),
                  TextForKeyName(apply ? "ID_KYOTEN_ORGANIZE_APPLY" : "ID_KYOTEN_ORGANIZE_DISCARD"));
    // Each form has its own count field, so the number goes to the one that is visible.
    SetObjectNumber(FindPageObject(c, apply ? "CHK_OTHER_COUNT" : "CHK_OTHER_DISCARD_COUNT"), CountPendingSetChanges());
    if (apply)
        SetObjectNumber(FindPageObject(c, "CHK_OTHER_TOTAL"), PendingTotal());
}

void GHomeFacilityOrganize::OpenCheck(CheckForm form)
{
    // Set before the dialog is filled, since FillCheckDialog picks the form from it. From here on
    // the unit list's keys are held off.
    checkForm_ = form;
    FillCheckDialog();
    OpenPageLayout(layouts_[LAYOUT_CHECK]);
    PauseList();
    p_se_play(se::OPEN, 0);
}

void GHomeFacilityOrganize::CloseCheck()
{
    ClosePageLayout(layouts_[LAYOUT_CHECK]);
    checkForm_ = CHECK_NONE;
    ResumeList();
}

void GHomeFacilityOrganize::OnCheckKeys(uint32_t t)
{
    if (!IsReadyNow() || checkForm_ == CHECK_NONE)
        return;
    if (t & kOrganiseAccept) {
        if (checkForm_ == CHECK_APPLY) {
            KVORDocument* doc = OrganiseDoc();
            // Too little money: the dialog stays, silently.
            if (!doc || !ov::rules::CanPay(doc->corps().getCorpsInfo().funds, PendingTotal()))
                return;
            ApplyPending();
        }
        // Serves both forms: applied changes are in the units by now, and discarded ones are
        // dropped. Discarding leaves the page open, and the next cancel closes it because no
        // change is left.
        pending_.clear();
        CloseCheck();
        // Follows the clearing, so the panel shows the set the unit really carries and a total of
        // 0.
        RefreshDetail();
        p_se_play(se::DECIDE, 0);
    } else if (t & kOrganiseBack) {
        // Going back keeps the pending changes, so the player can go on choosing.
        CloseCheck();
        p_se_play(se::CANCEL, 0);
    }
}

// ------------------------------------------------------------ the catalogue

void GHomeFacilityOrganize::OpenCatalogue()
{
    KVORDocument* doc = OrganiseDoc();
    CorpsUnitRecord* unit = SelectedUnit();
    if (!doc || !unit || !catalogue_ || catalogueOpen_)
        return;
    catalogue_->Prepare(0);
    catalogue_->SetDrawLayer(kCatalogueLayer);
    // The catalogue gets a list of one, the selected unit's weapon, so the player sees that entry
    // and nothing else.
    catalogue_->SetWeaponList({&doc->tables().getWeaponInfo(unit->weaponNo)});
    p_se_play(se::SWITCH, 0);
    if (home_)
        home_->SetHelpText("ID_KYOTEN_HELP_DATABASE");
    catalogue_->Show();
    // Blocks the unit list's keys and events and a second opening until OnCatalogueClosed clears
    // it.
    catalogueOpen_ = true;
    PauseList();
}

void GHomeFacilityOrganize::OnCatalogueClosed()
{
    catalogueOpen_ = false;
    // OpenCatalogue replaced the help text with its own, so the one for the current mode is put
    // back.
    SetModeGuide();
    ResumeList();
}

// ------------------------------------------------------------ the name layout

void GHomeFacilityOrganize::OnNameLayoutKeys(uint32_t t)
{
    UIPlayer* n = layouts_[LAYOUT_NAME];
    if (!IsReadyNow() || !n)
        return;
    if (t & kOrganiseAccept) {
        p_se_play(se::OPEN, 0);
    } else if (t & kOrganiseBack) {
        ClosePageLayout(n);
        p_se_play(se::CANCEL, 0);
    } else if (t & kOrganiseNameCommit) {
        CorpsUnitRecord* unit = SelectedUnit();
        UIBaseObject* text = FindPageObject(n, kNameCaption);
        if (unit && text) {
            const char* typed = text->GetText();
            // A missing text counts as empty. The copy is cut at kUnitNameLayoutBytes, and ownName
            // needs room for that many bytes and the terminator.
            const size_t bytes = strnlen(typed ? typed : "", kUnitNameLayoutBytes);
            std::memcpy(unit->ownName.data(), typed, bytes);
            unit->ownName[bytes] = '\0';
            unit->nameKind = 1;
        }
        ClosePageLayout(n);
        RefreshRows();
        p_se_play(se::DECIDE, 0);
    }
}

// ------------------------------------------------------------ holding the list

void GHomeFacilityOrganize::PauseList()
{
    // Stops the footer's buttons along with the list, since they act on the selected unit as well.
    // No nesting is counted: a single ResumeList undoes any number of pauses on the page's side.
    if (footer_) {
        footer_->PauseCurrent();
        footer_->DisableCurrentInput();
    }
    if (UIPlayer* l = layouts_[LAYOUT_UNITS])
        l->Pause();
}

void GHomeFacilityOrganize::ResumeList()
{
    // Undoes both footer steps of PauseList; leaving one out would keep the buttons dead after a
    // dialog closes.
    if (footer_) {
        footer_->ResumeCurrent();
        footer_->EnableCurrentInput();
    }
    if (UIPlayer* l = layouts_[LAYOUT_UNITS])
        l->Resume();
}

} // namespace ov::home
