/*
 * Runs the facility renovation page from its menus to the paid upgrade. Opening the page builds
 * five layouts whose callbacks carry the page pointer and turn list and key events into calls on
 * it. A chosen row becomes a facility type, the dialog is filled from a snapshot of the document,
 * and the decide key passes the purchase to the corps rules before the snapshot is taken again.
 * Flags for an open dialog, an open submenu and a running animation decide which events count, so
 * they must be set before the layout calls whose events test them. Closing hands input back to the
 * home screen and deletes the layouts.
 */
#include "home/facility_renovation.h"

#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/page_objects.h"
#include "host/base/le_bytes.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "platform/p_sound_front.h"
#include "rules/corps/corps_funds.h"
#include "script/voice_play.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::home {

namespace {

// Pairs a layout file with the layer it is created on.
struct RenovationLayoutFile
{
    const char* file;
    int layer;
};
// Indexed by the Layout enum, so the order here must follow it. The building animation has layer
// 9, the other layouts share layer 8.
constexpr RenovationLayoutFile kRenovationLayouts[GHomeFacilityRenovation::LAYOUT_COUNT] = {
    {"UI/150_KYOTEN_MENU_BASE.MNU", 8},  {"UI/150_KYOTEN_MENU_MOVE1.MNU", 8},
    {"UI/150_KYOTEN_MENU_MOVE2.MNU", 8}, {"UI/151_OUTWORD_DIALOG.MNU", 8},
    {"UI/151_BUILDING.MNU", 9},
};

// Indexed by facility type: 0-2 hangars, 3-5 maintenance shops, then the three facilities chosen
// straight from the base menu. FacilityUpgradePicturePath appends the stage digit to these stems.
constexpr const char* kUpgradePictures[kFacilityCount] = {
    "KYO_LVUP_KKN_AIR_LV", "KYO_LVUP_KKN_LAND_LV", "KYO_LVUP_KKN_SEA_LV",
    "KYO_LVUP_MNT_AIR_LV", "KYO_LVUP_MNT_LAND_LV", "KYO_LVUP_MNT_SEA_LV",
    "KYO_LVUP_BARRACK_LV", "KYO_LVUP_MEDICAL_LV",  "KYO_LVUP_KENKYU_LV",
};

// Objects of the submenus and the dialog.
constexpr const char* kTypeRowText = "KYOTEN_TYPE_BTN_TXT";
// Row order of both submenus. It must agree with the type computed in OnSubMenuEvent, where row 1
// gives type 1 or 4, land in both cases.
constexpr const char* kTypeTexts[3] = {"ID_KYOTEN_TYPE_AIR", "ID_KYOTEN_TYPE_LAND", "ID_KYOTEN_TYPE_SEA"};
constexpr const char* kDialogName = "OUT_NAME";
constexpr const char* kDialogPicture = "OUT_PIC";
constexpr const char* kDialogDescription = "OUT_DESC";
constexpr const char* kDialogNext = "OUT_NEXT";
constexpr const char* kDialogLevel = "OUT_LV_NOW";
constexpr const char* kDialogNextLevel = "OUT_LV_NEXT";
constexpr const char* kDialogEffect = "OUT_EFFECT_NOW";
constexpr const char* kDialogNextEffect = "OUT_EFFECT_NEXT";
constexpr const char* kDialogFunds = "OUT_FUNDS";
constexpr const char* kDialogCost = "OUT_COST";
constexpr const char* kDialogFundsAfter = "OUT_FUNDS_AFTER";
constexpr const char* kBuildingOld = "BLD_OLD";
constexpr const char* kBuildingNew = "BLD_NEW";

// Given to the base list when the dialog returns to a submenu.
constexpr int kMenuInputDelay = 5;

// Guards ready_ between BuildUI, which sets it, and the list handlers, which test it. It is
// released before the handlers do their work, so it does not protect the other fields.
std::recursive_mutex g_renovationLock;

// Maps a stored level to a picture stage. Buy tests for levels 4 and 9 by itself, so a change of
// these limits has to be made there as well.
int PictureStage(int level)
{
    return level <= 3 ? 0 : level <= 8 ? 1 : 2;
}

std::string Fixed(double value, int decimals)
{
    // The format itself is built first ("%%.%df" with the decimals).
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// An effect of 0.25 reads "25" for a maintenance shop. The same number for a type without a
// special case would be rounded to a whole "0".
std::string EffectDisplayValue(int type, float effect)
{
    if (type >= 3 && type <= 5)
        return Fixed(double(effect) * 100.0, 0);
    if (type == 8) {
        // The research facility shows how much cheaper research gets; an
        // effect of 0 has no such figure.
        if (effect == 0.0f)
            return Fixed(0.0, 2);
        // The two hundreds cancel out, leaving 1 / effect: 1.25 gives 80 / 100, shown as "0.80".
        return Fixed(double((100.0f / effect) / 100.0f), 2);
    }
    return Fixed(double(effect), 0);
}

// The qualified name matters: an unqualified call would find this function again and recurse.
float FacilityStepCost(const model::InvestRecord& r, int level)
{
    return ov::rules::FacilityStepCost(r, level);
}

// File numbers start at 1, so type 0 at stage 0 gives
// "/UI/KYOTEN/HOMELV/KYO_LVUP_KKN_AIR_LV1.QVA". A type outside the table gives an empty path,
// while the stage is used as passed and has to be 0-2.
std::string FacilityUpgradePicturePath(int type, int stage)
{
    if (type < 0 || type >= kFacilityCount)
        return std::string();
    char path[96];
    std::snprintf(path, sizeof path, "/UI/KYOTEN/HOMELV/%s%d.QVA", kUpgradePictures[type], stage + 1);
    return path;
}

// Copies everything the dialog needs into plain texts and changes nothing in the document, so it
// must be called again after a purchase. An unknown type returns the default view, recognisable by
// its type of -1.
FacilityDialogView MakeFacilityDialog(model::KVORDocument& doc, int type)
{
    FacilityDialogView v;
    if (type < 0 || type >= kFacilityCount)
        return v;
    const model::InvestRecord& r = doc.tables().getInvestRecord(type);
    const long long funds = doc.corps().getCorpsInfo().funds;
    int level = doc.turn().getRuleOptionRaw(kFacilityFirstOption + type);
    // Keeps a larger stored value from asking the investment record for a factor above the top
    // level.
    if (level > kFacilityTopLevel)
        level = kFacilityTopLevel;
    v.type = type;
    v.level = level;
    // The name sits at the start of the raw record. strnlen stops at the first zero byte or after
    // 81 bytes, so a name without a terminator does not run on into the following data.
    v.name = std::string(reinterpret_cast<const char*>(r.bytes.data()),
                         strnlen(reinterpret_cast<const char*>(r.bytes.data()), 81));
    v.stage = PictureStage(level);
    v.fundsText = std::to_string(funds);
    v.effectText = EffectDisplayValue(type, r.Factor(level));
    if (level < kFacilityTopLevel) {
        const float cost = FacilityStepCost(r, level);
        v.next = true;
        // Levels are stored from 0 and shown from 1: stored level 3 reads "4" now and "5" next.
        // The effects use the stored numbers, Factor(3) and Factor(4).
        v.levelText = std::to_string(level + 1);
        v.nextLevelText = std::to_string(level + 2);
        v.nextEffectText = EffectDisplayValue(type, r.Factor(level + 1));
        v.costText = Fixed(double(cost), 0);
        // Funds of 5000 and a cost of 1200 give "3800". Nothing is refused here: too little money
        // simply gives a negative figure, and the refusal comes from the rules in Buy.
        v.fundsAfterText = std::to_string(static_cast<long long>(double(funds) - double(cost)));
    } else {
        // Stored level 9 shown from 1. The next flag stays false and the next-level texts stay
        // empty, there is no cost, and the funds afterwards equal the funds now.
        v.levelText = "10";
        v.costText = Fixed(0.0, 0);
        v.fundsAfterText = v.fundsText;
    }
    return v;
}

// ------------------------------------------------------------ the page

GHomeFacilityRenovation::~GHomeFacilityRenovation()
{
    // During destruction the virtual call resolves to this class's own Close.
    Close();
}

void GHomeFacilityRenovation::Open()
{
    BuildUI();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_FACILITY, 4).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_RENOVATE");
    }
}

void GHomeFacilityRenovation::BuildUI()
{
    for (int i = 0; i < LAYOUT_COUNT; ++i) {
        UIPlayer* l = CreateLayoutOnLayer(kRenovationLayouts[i].file, kRenovationLayouts[i].layer);
        layouts_[size_t(i)] = l;
        // A layout that could not be created leaves a null slot. The handlers test for it, and
        // where a closing event would have moved the page on, they make that step themselves.
        if (!l)
            continue;
        // All layouts start paused and without input, as they exist from the beginning but are
        // opened one by one.
        l->Pause();
        l->SetInputBlocked(true);
        l->SetCallback(LayoutCallback, this);
    }
    // A layout's key events name no layout: the dialog's keys need a callback of their own.
    if (UIPlayer* dialog = layouts_[LAYOUT_DIALOG])
        dialog->SetCallback(DialogLayoutCallback, this);
    if (UIListObject* list = PageList(layouts_[LAYOUT_BASE])) {
        list->SetListEventFn(BaseListCallback, this);
        list->SetPointerInput(1);
    }
    for (int sub : {LAYOUT_HANGARS, LAYOUT_SHOPS}) {
        UIListObject* list = PageList(layouts_[size_t(sub)]);
        if (!list)
            continue;
        // Both lists end in OnSubMenuEvent. The callback chosen here is what tells that handler
        // which submenu the row belongs to.
        list->SetListEventFn(sub == LAYOUT_HANGARS ? HangarListCallback : ShopListCallback, this);
        list->SetPointerInput(1);
        // The limit of 3 keeps the index inside kTypeTexts even if the list has more rows.
        for (int row = 0; row < list->GetRowCount() && row < 3; ++row)
            SetObjectText(FindRowObject(list->GetRowCell(row), kTypeRowText), HomeText(kTypeTexts[row]));
    }
    if (model::KVORDocument* doc = model::GetGameDocument())
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 7);
    OpenPageLayout(layouts_[LAYOUT_BASE]);
    // Close undoes exactly these two switches, so a change here needs its counterpart there.
    if (home_) {
        if (UIPlayer* bg = home_->GetBackgroundLayout())
            bg->SetInputBlocked(false);
        if (UIPlayer* tr = home_->GetTopRightLayout())
            tr->SetInputBlocked(true);
    }
    // Set last: list events that arrive while the page is still being built find ready_ at 0 and
    // are dropped.
    std::lock_guard<std::recursive_mutex> hold(g_renovationLock);
    ready_ = 1;
}

void GHomeFacilityRenovation::Close()
{
    // Has to come before home_ is cleared below. A second Close then finds no home screen and
    // leaves its input alone.
    if (home_) {
        if (UIPlayer* bg = home_->GetBackgroundLayout())
            bg->SetInputBlocked(true);
        if (UIPlayer* tr = home_->GetTopRightLayout())
            tr->SetInputBlocked(false);
    }
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    home_ = nullptr;
    finished_ = 1;
}

// ------------------------------------------------------------ menus

void GHomeFacilityRenovation::BaseListCallback(int event, int a, int, void* data)
{
    // data is the page pointer registered in BuildUI, so the page has to outlive its layouts.
    static_cast<GHomeFacilityRenovation*>(data)->OnBaseMenuEvent(event, a);
}

void GHomeFacilityRenovation::HangarListCallback(int event, int a, int, void* data)
{
    static_cast<GHomeFacilityRenovation*>(data)->OnSubMenuEvent(1, event, a);
}

void GHomeFacilityRenovation::ShopListCallback(int event, int a, int, void* data)
{
    static_cast<GHomeFacilityRenovation*>(data)->OnSubMenuEvent(2, event, a);
}

void GHomeFacilityRenovation::DialogLayoutCallback(int event, UIPlayer*, uint32_t bits, void* data)
{
    static_cast<GHomeFacilityRenovation*>(data)->OnDialogEvent(event, PressedKeys(bits));
}

// Tells layouts apart by comparing the player with the stored slots. The menu handlers react to
// the end of a closing, the building handler to the end of an opening.
void GHomeFacilityRenovation::LayoutCallback(int event, UIPlayer* player, uint32_t bits, void* data)
{
    auto* page = static_cast<GHomeFacilityRenovation*>(data);
    if (player == page->layouts_[LAYOUT_BASE])
        page->OnBaseLayoutEvent(event);
    else if (player == page->layouts_[LAYOUT_HANGARS] || player == page->layouts_[LAYOUT_SHOPS])
        page->OnSubMenuLayoutEvent(event);
    else if (player == page->layouts_[LAYOUT_DIALOG])
        page->OnDialogEvent(event, PressedKeys(bits));
    else if (player == page->layouts_[LAYOUT_BUILDING])
        page->OnBuildingEvent(event);
}

void GHomeFacilityRenovation::OnBaseMenuEvent(int event, int row)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_renovationLock);
        if (!ready_)
            return;
    }
    // An open dialog has the input to itself, and a running save or load must not be disturbed by
    // a menu choice.
    if (!home_ || home_->IsSaveLoadBusy() || finished_ || dialogOpen_)
        return;
    UIPlayer* base = layouts_[LAYOUT_BASE];
    if (event == UI_LIST_EVENT_DECIDE) {
        if (row == 0 || row == 1) {
            if (base) {
                base->SetInputBlocked(true);
                base->Pause();
            }
            // The submenu number doubles as the layout index: row 0 gives 1, LAYOUT_HANGARS, and
            // row 1 gives 2, LAYOUT_SHOPS.
            subMenu_ = row + 1;
            OpenPageLayout(layouts_[size_t(subMenu_)]);
        } else if (row >= 2 && row <= 4) {
            // Rows 2-4 have no submenu and become types 6-8.
            type_ = row + 4;
            OpenFacilityDialog(true);
        }
    } else if (event == UI_LIST_EVENT_CANCEL) {
        p_se_play(se::CANCEL, 0);
        // Its closing ends the page; without the layout it ends now.
        if (!ClosePageLayout(base))
            OnBaseLayoutEvent(UI_EVENT_CLOSED);
    }
}

void GHomeFacilityRenovation::OnSubMenuEvent(int submenu, int event, int row)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_renovationLock);
        if (!ready_)
            return;
    }
    // The submenu number is used as an array index below, so anything but 1 or 2 is turned away
    // first.
    if (finished_ || dialogOpen_ || (submenu != 1 && submenu != 2))
        return;
    UIPlayer* layout = layouts_[size_t(submenu)];
    if (event == UI_LIST_EVENT_DECIDE_ENDED && row >= 0 && row < 3) {
        subMenu_ = submenu;
        // Hangar rows 0-2 are types 0-2, shop rows 0-2 are types 3-5.
        type_ = submenu == 1 ? row : 3 + row;
        OpenFacilityDialog(true);
        if (layout)
            layout->Pause();
    } else if (event == UI_LIST_EVENT_CANCEL) {
        p_se_play(se::CANCEL, 0);
        if (!ClosePageLayout(layout))
            OnSubMenuLayoutEvent(UI_EVENT_CLOSED);
    }
}

void GHomeFacilityRenovation::OnSubMenuLayoutEvent(int event)
{
    // Returns to the base menu once a submenu has closed. While a dialog is open the event is
    // ignored, since the base menu must stay paused beneath it.
    if (event != UI_EVENT_CLOSED || dialogOpen_)
        return;
    for (int sub : {LAYOUT_HANGARS, LAYOUT_SHOPS})
        if (UIPlayer* l = layouts_[size_t(sub)]) {
            l->SetInputBlocked(true);
            l->Pause();
        }
    subMenu_ = 0;
    if (UIPlayer* base = layouts_[LAYOUT_BASE]) {
        base->SetInputBlocked(false);
        base->Resume();
    }
}

void GHomeFacilityRenovation::OnBaseLayoutEvent(int event)
{
    // Ends the page only if the base menu closed with nothing opened from it. The finished_ test
    // keeps the main menu from being restored twice.
    if (event != UI_EVENT_CLOSED || finished_ || dialogOpen_ || subMenu_ != 0)
        return;
    if (home_)
        home_->RestoreMainMenu();
    finished_ = 1;
}

// Passing true switches the lists' input off, false gives it back. All three lists are covered
// because the dialog can be opened from any of them.
void GHomeFacilityRenovation::SetMenusInput(bool hold)
{
    for (int i : {LAYOUT_BASE, LAYOUT_HANGARS, LAYOUT_SHOPS})
        if (UIListObject* list = PageList(layouts_[size_t(i)]))
            list->SetInputOff(hold ? 1 : 0);
}

// ------------------------------------------------------------ the dialog

void GHomeFacilityRenovation::OpenFacilityDialog(bool open)
{
    UIPlayer* dialog = layouts_[LAYOUT_DIALOG];
    UIPlayer* base = layouts_[LAYOUT_BASE];
    if (open) {
        // Filled before it opens, so the dialog does not appear with the previous facility's
        // texts.
        FillFacilityDialog();
        SetMenusInput(true);
        dialogOpen_ = true;
        OpenPageLayout(dialog);
        if (base)
            base->Pause();
        return;
    }
    // Must precede ClosePageLayout: OnDialogEvent gives the menus their input back at the closed
    // event only if this flag is already false.
    dialogOpen_ = false;
    // Types 6-8 were chosen in the base menu, which resumes. The others return to their submenu,
    // and the base menu stays paused behind it.
    if (type_ >= 6) {
        ClosePageLayout(dialog);
        if (base)
            base->Resume();
    } else {
        if (UIPlayer* sub = layouts_[size_t(type_ < 3 ? LAYOUT_HANGARS : LAYOUT_SHOPS)])
            sub->Resume();
        if (base)
            base->Pause();
        if (UIListObject* list = PageList(base))
            list->SetInputDelay(kMenuInputDelay);
        ClosePageLayout(dialog);
    }
    // Without the dialog no closing ends to release the menus: now.
    if (!dialog)
        SetMenusInput(false);
}

// Serves both the opening and the refresh after a purchase. The snapshot in dialog_ is updated
// even if the dialog layout is missing; without a document it keeps its old content.
void GHomeFacilityRenovation::FillFacilityDialog()
{
    model::KVORDocument* doc = model::GetGameDocument();
    if (!doc)
        return;
    dialog_ = MakeFacilityDialog(*doc, type_);
    UIPlayer* d = layouts_[LAYOUT_DIALOG];
    if (!d)
        return;
    SetObjectText(FindPageObject(d, kDialogName), dialog_.name.c_str());
    SetObjectPicture(FindPageObject(d, kDialogPicture), FacilityUpgradePicturePath(type_, dialog_.stage));
    char key[40];
    std::snprintf(key, sizeof key, "ID_KYOTEN_FACILITY_DESC_%d", type_);
    SetObjectText(FindPageObject(d, kDialogDescription), HomeText(key));
    ShowObject(FindPageObject(d, kDialogNext), dialog_.next);
    SetObjectText(FindPageObject(d, kDialogLevel), dialog_.levelText.c_str());
    SetObjectText(FindPageObject(d, kDialogNextLevel), dialog_.nextLevelText.c_str());
    SetObjectText(FindPageObject(d, kDialogEffect), dialog_.effectText.c_str());
    SetObjectText(FindPageObject(d, kDialogNextEffect), dialog_.nextEffectText.c_str());
    SetObjectText(FindPageObject(d, kDialogFunds), dialog_.fundsText.c_str());
    SetObjectText(FindPageObject(d, kDialogCost), dialog_.costText.c_str());
    SetObjectText(FindPageObject(d, kDialogFundsAfter), dialog_.fundsAfterText.c_str());
}

void GHomeFacilityRenovation::OnDialogEvent(int event, uint32_t keys)
{
    if (event == UI_EVENT_CLOSED) {
        // If the dialog was opened again before its closing ended, the menus stay without input.
        if (!dialogOpen_)
            SetMenusInput(false);
        return;
    }
    // No keys are taken while the building animation runs, so a second purchase cannot start
    // during it.
    if (event != UI_EVENT_INPUT || !dialogOpen_ || building_)
        return;
    if (keys & kPageKeyDecide)
        Buy();
    else if (keys & kPageKeyCancel) {
        p_se_play(se::CANCEL, 0);
        OpenFacilityDialog(false);
    }
}

void GHomeFacilityRenovation::Buy()
{
    model::KVORDocument* doc = model::GetGameDocument();
    // type_ starts at kFacilityCount, so nothing can be bought before a facility has been chosen.
    if (!doc || type_ < 0 || type_ >= kFacilityCount)
        return;
    const ov::rules::RenovationResult r = ov::rules::RenovateFacility(*doc, type_);
    // With too little money the dialog stays open. Any other result that is not done closes it
    // further down.
    if (r.outcome == ov::rules::FundsOutcome::RefusedFunds) {
        p_se_play(se::CANCEL, 0);
        return;
    }
    p_se_play(se::DECIDE, 0);
    if (!r.Done()) {
        OpenFacilityDialog(false);
        return;
    }
    const int level = r.fromLevel, now = r.toLevel;
    UnlockHomeAchievement(home_, 20);
    if (now == kFacilityTopLevel) {
        UnlockHomeAchievement(home_, 13);
        bool all = true;
        // One facility below the top level is enough to withhold this achievement.
        for (int i = 0; i < kFacilityCount; ++i)
            all = all && doc->turn().getRuleOptionRaw(kFacilityFirstOption + i) >= kFacilityTopLevel;
        if (all)
            UnlockHomeAchievement(home_, 4);
        p_se_play(se::CANCEL, 0);
    }
    // The document now holds the new level, so the dialog moves on to the price of the following
    // one.
    FillFacilityDialog();
    if (home_) {
        home_->RefreshInfoPanel();
        home_->RefreshFacilityPictures();
    }
    // These are the levels at which the picture stage changes: from 3 to 4 it runs from stage 0 to
    // 1, from 8 to 9 from stage 1 to 2.
    if (now == 4 || now == kFacilityTopLevel)
        StartBuilding(PictureStage(level), PictureStage(now));
}

void GHomeFacilityRenovation::StartBuilding(int fromStage, int toStage)
{
    buildingFrom_ = fromStage;
    buildingTo_ = toStage;
    UIPlayer* b = layouts_[LAYOUT_BUILDING];
    // building_ stays false without the layout. Otherwise no opened event would clear it and the
    // dialog would ignore its keys from then on.
    if (!b)
        return;
    building_ = true;
    // Hidden while the old and new pictures play in front. FillFacilityDialog has already given it
    // the new picture, which OnBuildingEvent reveals.
    ShowObject(FindPageObject(layouts_[LAYOUT_DIALOG], kDialogPicture), false);
    SetObjectPicture(FindPageObject(b, kBuildingOld), FacilityUpgradePicturePath(type_, fromStage));
    SetObjectPicture(FindPageObject(b, kBuildingNew), FacilityUpgradePicturePath(type_, toStage));
    OpenPageLayout(b);
}

void GHomeFacilityRenovation::OnBuildingEvent(int event)
{
    // The opening of this layout is the animation itself, so the opened event marks its end and
    // frees the dialog's keys.
    if (event != UI_EVENT_OPENED || !building_)
        return;
    building_ = false;
    ShowObject(FindPageObject(layouts_[LAYOUT_DIALOG], kDialogPicture), true);
    if (UIPlayer* b = layouts_[LAYOUT_BUILDING]) {
        b->SetInputBlocked(true);
        b->Pause();
    }
}

} // namespace ov::home
