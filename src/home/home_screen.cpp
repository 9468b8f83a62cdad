/*
 * Runs the home base screen: a tabbed menu of command groups, an info panel, facility pictures, a
 * shared dialog, and the pages and system menu opened from them. The constructor loads the
 * layouts, Enter shows them and fills in the corps' values, and FrameWork then drives the screen
 * once per call. Input arrives through HandlePad and the static list callbacks; these mostly set
 * flags or state_, which FrameWork and RunState act on in a later frame. pageOpen_, messageOpen_,
 * systemMenuOpen_, systemMenuDelay_ and state_ together decide who may take input, so a new path
 * has to set and clear them in pairs. Story variables go through the parent script window when
 * there is one, and through the campaign's own variables otherwise.
 */
#include "home/home_screen.h"

#include "app/config_window.h"
#include "app/footer_util.h"
#include "app/layout_link.h"
#include "app/main_screens.h"
#include "app/save_load_window.h"
#include "app/screen_flags.h"
#include "app/script_window.h"
#include "app/window_maker.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "home/facility_officer.h"
#include "home/facility_renovation.h"
#include "home/home_figures.h"
#include "home/hangar_buy.h"
#include "home/hangar_sell.h"
#include "home/home_page.h"
#include "home/organise_page.h"
#include "home/request_list.h"
#include "home/research_page.h"
#include "home/soldier_pages.h"
#include "home/training_list.h"
#include "host/base/log.h"
#include "host/base/text_code.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/facility_levels.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "model/campaign_globals.h"
#include "model/script_variables.h"
#include "platform/p_capture.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "rules/corps/corps_funds.h"
#include "script/voice_play.h"

#include <climits>
#include <cstdio>
#include <limits>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::home {

namespace {

constexpr const char* kHomeLog = "home";

// A layout's position in kLayouts is its HOME_LAYOUT_ slot number, so the rows must stay in the
// order of those constants.
struct LayoutSlot
{
    const char* file;
    // The draw layer handed to CreateLayoutOnLayer; the system menu and the dialog share 19, the
    // highest used here.
    int layer;
};
constexpr std::array<LayoutSlot, HOME_LAYOUT_COUNT> kLayouts{{
    {"UI/101_KYOTEN_BG.MNU", 5},
    {"UI/101_KYOTEN_MENU.MNU", 8},
    {"UI/000_CMN_HEAD.MNU", 13},
    {"UI/000_CMN_FOOT.MNU", 13},
    {"UI/101_KYOTEN_HEAD.MNU", 14},
    {"UI/101_KYOTEN_R_TOP.MNU", 6},
    {"UI/101_KYOTEN_R_INF.MNU", 11},
    {"UI/000_CMN_SUBHEAD.MNU", 15},
    {"UI/230_SYSTEM_MENU.MNU", 19},
    {"UI/100_KYOTEN_DIALOG.MNU", 19},
}};

// Each name serves twice: as the object in the background layout and as the stem of its picture
// file. The order must match the facility rule options, since entry i is paired with option
// kFacilityOption + i.
constexpr std::array<const char*, 9> kFacilityNames{
    "KYO_BG_07_KKN_AIR_LV",  "KYO_BG_11_KKN_LAND_LV", "KYO_BG_08_KKN_SEA_LV",
    "KYO_BG_06_MNT_AIR_LV",  "KYO_BG_10_MNT_LAND_LV", "KYO_BG_09_MNT_SEA_LV",
    "KYO_BG_03_BARRACK_LV",  "KYO_BG_02_MEDICAL_LV",  "KYO_BG_04_KENKYU_LV",
};
constexpr int kFacilityOption = model::kFirstFacilityOption;

// The refusals the screen shows in its message box.
constexpr const char* kNoOfficerUtf8 = "現在対象の士官はいません";
// The footer bar's one button.
constexpr const char* kSystemMenuButtonUtf8 = "システムメニュー";
constexpr const char* kNoWeaponUtf8 = "現在対象の兵器はありません";

// Keys for HomeText, not display text; the dialogs and the help line look them up each time they
// are shown.
constexpr const char* kHelpMenu = "ID_KYOTEN_HELP_MENU";
constexpr const char* kHelpDialog = "ID_KYOTEN_HELP_DIALOG";
constexpr const char* kSaveQuestion = "ID_QDIALOG_09";
constexpr const char* kTitleQuestion = "ID_QDIALOG_10";

// Objects of the layouts the screen writes.
constexpr const char* kSubHeaderTitle = "CMN_SUBHEAD_TXT";
constexpr const char* kHelpLine = "CMN_TXT_KEY_ASSIGN";
// The shared dialog layout's objects by their keys: the text, the close-key
// line of a message box, the yes/no line and mark of a question.
constexpr uint32_t kDialogText = 0xACF0B48Au;
constexpr uint32_t kDialogClose = 0xE59CE213u;
constexpr uint32_t kDialogKeys = 0xA5E2D10Eu;
constexpr uint32_t kDialogMark = 0xDDAA4719u;
constexpr const char* kTopRightTitle = "KYOTEN_R_TOP_TXT";
// The background's cover over the facilities while a page is open.
constexpr const char* kPageBackdrop = "KYOTEN_BG_PAGE";

// The source literals are UTF-8 while the layouts take Cp932 text, so literals pass through here
// first. Texts that come from HomeText are used without this step.
std::string Sjis(const char* utf8)
{
    return ConvertTextLossy(TextCode::Cp932, TextCode::Utf8, utf8);
}

// Gives null both for a missing layout and when list object 0 is of another type, so callers need
// just one check.
UIListObject* FirstList(UIPlayer* layout)
{
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(0)) : nullptr;
}

UIBaseObject* FindKey(UIPlayer* layout, uint32_t key)
{
    if (!layout)
        return nullptr;
    // FindObject can answer with the shared null object; it is turned into nullptr here so that
    // callers can test the result plainly.
    UIBaseObject* o = layout->FindObject(key);
    return o && o != GetNullUIObject() ? o : nullptr;
}

UIBaseObject* FindNamed(UIPlayer* layout, const char* name)
{
    return FindKey(layout, CalcNameHash(name));
}

void SetDialogPart(UIPlayer* dialog, uint32_t key, bool shown)
{
    if (UIBaseObject* o = FindKey(dialog, key))
        SetUITreeVisible(o, shown, true);
}

model::KVORDocument* Doc()
{
    return model::GetGameDocument();
}

// Factory with the signature the window maker expects; only width and height are used.
GWindow* MakeHome(int, int width, int height, int, int)
{
    return new GMainWinHome(width, height);
}

} // namespace

const char* HomeText(const char* keyName)
{
    return TextForKeyName(keyName);
}

// Both numbers count from 0: the second button of group 3 has the key "ID_KYOTEN_MENU_3_1".
std::string HomeButtonKey(int group, int item)
{
    char key[40];
    std::snprintf(key, sizeof key, "ID_KYOTEN_MENU_%d_%d", group, item);
    return key;
}

// Folds the facility level into three picture steps: up to 3 gives 0, 4 to 8 gives 1, 9 and above
// gives 2.
int FacilityPictureLevel(int level)
{
    return level <= 3 ? 0 : level <= 8 ? 1 : 2;
}

// The level here is the number in the file name, which the caller makes by adding 1 to the picture
// step. Facility 6 at level 5 has step 1, so the path is
// "/UI/KYOTEN/HOMELV/KYO_BG_03_BARRACK_LV2.QVA". A facility outside the table gives an empty path.
std::string MakeFacilityPicturePath(int facility, int level)
{
    if (facility < 0 || facility >= int(kFacilityNames.size()))
        return std::string();
    char path[96];
    std::snprintf(path, sizeof path, "/UI/KYOTEN/HOMELV/%s%d.QVA", kFacilityNames[size_t(facility)], level);
    return path;
}

void RegisterHomeWindowKinds()
{
    GWindowMaker::Register(KIND_HOME_SCREEN, MakeHome);
}

GMainWinHome::GMainWinHome(int width, int height) : GMainWindowBase(width, height)
{
    // 255 matches none of the picture steps 0 to 2, so the first refresh replaces each picture.
    facilityLevelCache_.fill(255);
    LoadLayouts();
    // The weapon catalogue is built once and lives as long as the screen, unlike the other pages,
    // which are created on demand and held in currentPage_.
    laboPage_ = std::make_unique<GHomeLaboDatabase>(this);
    laboPage_->Prepare();
    // The dialog layout serves both messages and questions; it starts without the question's
    // parts, and whoever opens it shows the ones needed.
    SetDialogPart(layouts_[HOME_LAYOUT_DIALOG], kDialogKeys, false);
    SetDialogPart(layouts_[HOME_LAYOUT_DIALOG], kDialogMark, false);
    ShowPageBackdrop(false);
    // The footer bar: its one menu holds the system menu's button, which
    // comes back to OnPCFooterCallback as that pad button.
    footer_ = std::make_unique<CFooterUtil>();
    const int footerLayouts[] = {kHomeFooterLayout};
    footer_->Init(1, footerLayouts, this, 1, FOOTER_OWNER_SCREEN, nullptr);
    FooterEntry systemMenu;
    systemMenu.command = kHomeFooterSystemMenuButton;
    std::snprintf(systemMenu.text, sizeof systemMenu.text, "%s", Sjis(kSystemMenuButtonUtf8).c_str());
    footer_->SetMenuEntries(0, kHomeFooterLayout, 1, &systemMenu);
    model::ClearMissionTitle();
    // Registered last, when the layouts, the catalogue and the footer exist, so other code that
    // finds the screen here gets a complete one.
    model::GetHomeEntryState().home = this;
}

GMainWinHome::~GMainWinHome()
{
    // First the save/load window: it waits for its worker, whose answer
    // comes to this screen.
    saveLoad_.reset();
    config_.reset();
    currentPage_.reset();
    laboPage_.reset();
    footer_.reset();
    // The layouts go after the pages and the footer, which were given this screen and may still
    // use them while closing.
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    facilityLevelCache_.fill(255);
    // Cleared only while it still points here: if a new home screen was built before this one
    // went, its registration must survive.
    if (model::GetHomeEntryState().home == this)
        model::GetHomeEntryState().home = nullptr;
}

// A layout that fails to load leaves its slot null and the screen goes on without it, which is why
// the users of layouts_ check for null. Layouts start hidden until something opens them.
void GMainWinHome::LoadLayouts()
{
    for (int i = 0; i < HOME_LAYOUT_COUNT; ++i) {
        UIPlayer* l = CreateLayoutOnLayer(kLayouts[size_t(i)].file, kLayouts[size_t(i)].layer);
        layouts_[size_t(i)] = l;
        if (!l)
            continue;
        // The callbacks are static functions, so this object travels along as their data pointer
        // and must outlive the layouts.
        l->SetCallback(OnLayoutMessage, this);
        l->SetShown(false);
    }
    if (UIListObject* menu = FirstList(layouts_[HOME_LAYOUT_MENU])) {
        menu->SetListEventFn(OnMenuEvent, this);
        menu->SetPointerInput(1);
    }
    if (UIListObject* tabs = FirstList(layouts_[HOME_LAYOUT_TABS])) {
        tabs->SetListEventFn(OnHeaderEvent, this);
        tabs->SetPointerInput(1);
        tabs->SetItemCount(0, kHomeGroupCount, 0, false);
    }
    if (UIListObject* menu = FirstList(layouts_[HOME_LAYOUT_SYSTEM_MENU])) {
        menu->SetListEventFn(OnSystemMenuEvent, this);
        menu->SetPointerInput(1);
    }
}

void GMainWinHome::OnCreate()
{
    GMainWindowBase::OnCreate();
    tabCooldown_ = 0;
}

// Wakes the layout and puts it at animation state 0. A layout that has finished opening reports
// UI_EVENT_OPENED to OnLayoutMessage, which the screen relies on to become ready.
void GMainWinHome::OpenLayout(int slot)
{
    UIPlayer* l = layouts_[size_t(slot)];
    if (!l)
        return;
    SetLayoutAsleep(l, false);
    l->SetAnimState(0);
}

// A missing layout or object is passed over silently; a null text clears the object.
void GMainWinHome::SetLayoutText(int slot, const char* object, const char* sjisText)
{
    if (UIBaseObject* o = FindNamed(layouts_[size_t(slot)], object))
        o->SetText(sjisText ? sjisText : "");
}

// The parent script window's variables take precedence, and the campaign's are read only when the
// parent is no script window. On a failed campaign lookup *value is left untouched, so callers
// preset it.
bool GMainWinHome::GetVariable(const char* name, int* value) const
{
    if (GWinScriptBase* script = AsScriptWindow(GetParent()))
        return script->GetScriptVariable(name, value);
    int32_t v = 0;
    if (!model::GetCampaignVariables().GetByName(name, &v))
        return false;
    *value = v;
    return true;
}

// Chooses its target by the same test as GetVariable, so a value written here is read back from
// the same place.
void GMainWinHome::SetVariable(const char* name, int value)
{
    if (GWinScriptBase* script = AsScriptWindow(GetParent()))
        script->SetScriptVariable(name, value);
    else
        model::GetCampaignVariables().SetByName(name, value);
}

// Gives -1 when the variable does not exist, which the checks below treat like any status outside
// the tutorial steps they name.
int GMainWinHome::TutorialStatus() const
{
    int v = -1;
    return GetVariable("tutorial_status", &v) ? v : -1;
}

// The way the screen tells its owner to act: resume the script, go to the title, or take a chosen
// stage. Without a parent the notice is only logged.
void GMainWinHome::NotifyParent(int code)
{
    if (AWindow* parent = GetParent())
        parent->OnChildNotify(GetId(), code);
    else
        Log(LogLevel::Info, kHomeLog, "home notice %d without a script window", code);
}

void GMainWinHome::Enter()
{
    ++enterCount_;
    // The footer layout is opened by the footer helper, which is why the loop below skips that
    // slot.
    footer_->Select(0);
    messageOpen_ = false;
    for (int slot = HOME_LAYOUT_BG; slot <= HOME_LAYOUT_INFO; ++slot)
        if (slot != HOME_LAYOUT_FOOT)
            OpenLayout(slot);
    // The background has nothing to click, and blocking it keeps it from taking input meant for
    // the layouts above.
    if (UIPlayer* bg = layouts_[HOME_LAYOUT_BG])
        bg->SetInputBlocked(true);
    // Nothing to wait for without the background: the screen is ready at once.
    if (!layouts_[HOME_LAYOUT_BG])
        ready_ = true;
    SetHelpText(kHelpMenu);

    int stage = -1;
    // A stage number left from an earlier hand-over is put back to -1, so it cannot be read as a
    // fresh choice.
    if (GetVariable("Select_Stage_ID", &stage) && stage >= 0)
        SetVariable("Select_Stage_ID", -1);
    SetVariable("Rank", 0);
    if (model::KVORDocument* doc = Doc()) {
        model::HomeEntryState& entry = model::GetHomeEntryState();
        const int reason = entry.reason.load();
        // Without an entry reason the music is left as it is.
        if (reason != model::HOME_ENTRY_NONE)
            p_bgm_play(1, 2);
        // The corps' side of the entry: adjutant, recovery, candidates.
        const int situation = EnterHomeBase(*doc);
        // A negative situation means the adjutant has nothing to say on this entry.
        if (situation >= 0)
            script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), situation);
        // Comes after EnterHomeBase so that the info panel shows the corps as the entry left it,
        // recovery included.
        ShowGroup(HOME_GROUP_FACILITY);
        RefreshFacilityPictures();
        // Only noted here; the next FrameWork that reaches it opens the sale page, once the screen
        // has been set up.
        sellPending_ = IsHangarOverCapacity();
        doc->turn().phase().bytes[9] = 0;
    } else {
        ShowGroup(HOME_GROUP_FACILITY);
    }
    StartScreenFade(1, 20, 0);
    tabCooldown_ = 0;
    // TutorialStatus answers -1 for a missing variable, so -2 makes the first FrameWork see a
    // change and set the tabs either way.
    lastTutorialStatus_ = -2;
}

// Brings back just the menu after the script has run; unlike Enter it leaves the group, the panels
// and the corps untouched.
void GMainWinHome::OnResume()
{
    OpenLayout(HOME_LAYOUT_MENU);
    SetMenuListEnabled(true);
    model::SetTutorialMode(0);
}

// ------------------------------------------------------------ frame

int GMainWinHome::ProcessPad()
{
    // The options and the slot list take the pad while they are open.
    if (state_ == HOME_STATE_OPTIONS && config_) {
        // While the options are open the pad goes to them alone, and returning this window's id
        // marks it as used.
        config_->ProcessPad();
        return GetId();
    }
    if (state_ == HOME_STATE_LOADING && saveLoad_) {
        saveLoad_->ProcessPad();
        return GetId();
    }
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return -1;
    // The triggered buttons drive the commands; the repeat state is needed just for the two-button
    // hold at the end of HandlePad.
    return HandlePad(pad->triggered, pad->repeat);
}

void GMainWinHome::FrameWork(uint32_t time)
{
    // Counts down the wait that HandlePad started. The menu opens on the frame the counter reaches
    // 0: a delay of 3 opens it on the third call.
    if (systemMenuDelay_ > 0 && --systemMenuDelay_ == 0) {
        OpenLayout(HOME_LAYOUT_SYSTEM_MENU);
        systemMenuOpen_ = true;
    }
    // Left alone while the system menu is on its way, so that the tabs do not change during the
    // countdown.
    if (systemMenuDelay_ == 0) {
        const int status = TutorialStatus();
        if (status != lastTutorialStatus_) {
            SetTabsEnabled(status != 2);
            lastTutorialStatus_ = status;
        } else if (status == 2) {
            // Repeated each frame during status 2, so that tabs turned on by something else in the
            // meantime are locked again.
            SetTabsEnabled(false);
        }
    }
    if (sellPending_) {
        // The flag is dropped after the command whether or not a page opened, so the sale is
        // offered once per entry.
        ExecuteCommand(HOME_GROUP_HANGAR, 1, false);
        sellPending_ = false;
        return;
    }
    if (tabCooldown_ > 0)
        --tabCooldown_;
    // Runs before the pages are updated, so a load chosen from the system menu suspends them
    // before they get another update.
    RunState();
    if (currentPage_) {
        // The sub-header belongs to the page and goes with it. The page is deleted here, outside
        // its own Update, so it never destroys itself while running.
        if (currentPage_->IsFinished()) {
            HideSubHeader();
            currentPage_.reset();
        } else {
            currentPage_->Update(time);
        }
    }
    // The catalogue is not held in currentPage_, so it needs its own update.
    if (laboPage_ && laboPage_->IsActive())
        laboPage_->Update(time);
    // A command waiting from the script goes first, and a chosen stage is handed over only when no
    // page is covering the menu.
    if (RunPendingCommand() || pageOpen_)
        return;
    if (stageSelected_)
        HandOverStage();
}

// Takes one step of the save, load, options or question sequence per frame. A save runs
// CONFIRM_SAVE, SAVE_CONFIRMED, SAVE_START, SAVING, SAVE_LOAD_DONE and back to MENU; a load enters
// at LOAD_CHOSEN and joins it at SAVE_LOAD_DONE.
void GMainWinHome::RunState()
{
    switch (state_) {
    case HOME_STATE_SAVE_CONFIRMED:
        // The capture mark is set one frame ahead of the save, which starts in the next state.
        p_set_capture_mark();
        state_ = HOME_STATE_SAVE_START;
        break;
    case HOME_STATE_SAVE_START:
        // The story's state goes into the save with the corps.
        if (GWinScriptBase* script = AsScriptWindow(GetParent()))
            script->StoreStateToCampaign();
        // Reset before the window exists, so an answer that arrives early is not overwritten.
        saveLoadKind_ = -1;
        saveLoad_ = std::make_unique<GWinSaveLoad>(SAVELOAD_MODE_SAVE);
        saveLoad_->SetCallback(OnSaveLoadDone, this);
        state_ = HOME_STATE_SAVING;
        if (!saveLoad_->StartSave())
            saveLoadKind_ = 0; // nothing started: as a save backed out of
        break;
    case HOME_STATE_LOAD_CHOSEN:
        // The pages are halted before the slot list opens, since a finished load may replace the
        // whole screen.
        if (currentPage_)
            currentPage_->Suspend();
        if (laboPage_)
            laboPage_->Suspend();
        saveLoadKind_ = -1;
        saveLoad_ = std::make_unique<GWinSaveLoad>(SAVELOAD_MODE_CONTINUE);
        saveLoad_->SetCallback(OnSaveLoadDone, this);
        saveLoad_->OnCreate();
        state_ = HOME_STATE_LOADING;
        break;
    case HOME_STATE_SAVING:
    case HOME_STATE_LOADING:
        if (saveLoad_)
            saveLoad_->FrameWork(0);
        // Reading and clearing in one step means an answer from the worker is handled exactly
        // once; -1 stands for no answer yet.
        if (const int kind = saveLoadKind_.exchange(-1); kind >= 0)
            FinishSaveLoad(kind);
        break;
    case HOME_STATE_SAVE_LOAD_DONE:
        saveLoad_.reset(); // its worker has answered: the join is short
        state_ = HOME_STATE_MENU;
        ResumeMenus();
        break;
    case HOME_STATE_OPTIONS:
        // A missing options window counts as closed, so the screen cannot get stuck in this state.
        if (!config_ || config_->IsClosed()) {
            config_.reset();
            state_ = HOME_STATE_MENU;
            ResumeMenus();
        } else {
            config_->FrameWork(0);
        }
        break;
    case HOME_STATE_CONFIRM_SAVE:
    case HOME_STATE_CONFIRM_TITLE: {
        // The question is opened from here, a step after the menu item set the state;
        // confirmationOpen_ keeps it from being opened again each frame.
        if (!confirmationOpen_)
            OpenConfirmation(state_ == HOME_STATE_CONFIRM_SAVE ? kSaveQuestion : kTitleQuestion);
        break;
    }
    default:
        break;
    }
}

// Opens a page the script asked for: pendingCommand 1 is item 0 (mission requests), 2 is item 1
// (training), and other values are ignored. The request is cleared even when ExecuteCommand turned
// it down, so it is not retried each frame.
bool GMainWinHome::RunPendingCommand()
{
    model::HomeEntryState& entry = model::GetHomeEntryState();
    const int command = entry.pendingCommand;
    if (command != 1 && command != 2)
        return false;
    BuildMenuButtons(HOME_GROUP_FACILITY);
    ExecuteCommand(HOME_GROUP_FACILITY, command == 1 ? 0 : 1, true);
    entry.pendingCommand = 0;
    return true;
}

void GMainWinHome::HandOverStage()
{
    // Handed over once: a second entry finds the menu free again.
    stageSelected_ = false;
    SetVariable("Select_Stage_ID", selectedStage_);
    NotifyParent(HOME_NOTICE_STAGE);
}

// ------------------------------------------------------------ commands

bool GMainWinHome::AnyRealUnit()
{
    // No loaded document counts as no units, so true also guarantees that Doc() is there.
    model::KVORDocument* doc = Doc();
    return doc && doc->corps().getCorpsInfo().CountUnits() > 0;
}

// Takes ownership of the page, and deletes the one before it. HideMainMenu sets pageOpen_, which
// blocks menu input until RestoreMainMenu has brought the menu back.
void GMainWinHome::OpenPage(GHomeBase* page)
{
    currentPage_.reset(page);
    page->Open();
    HideMainMenu();
    if (UIPlayer* tabs = layouts_[HOME_LAYOUT_TABS])
        tabs->Pause();
}

// Commands are numbered group * 10 + item, so group 3, item 1 is case 31, the sale. fromScript
// matters for requests and training alone: from the menu they tell the script through COMMAND_ID,
// and only the script's own call opens the page.
void GMainWinHome::ExecuteCommand(int group, int item, bool fromScript)
{
    if (stageSelected_)
        return;
    // The page before is dropped even if the command is then refused.
    currentPage_.reset();
    model::KVORDocument* doc = Doc();
    const int tutorial = TutorialStatus();
    const bool units = AnyRealUnit();
    switch (group * 10 + item) {
    case 0: // mission requests
        // Without units, requests are open only while a tutorial status above 0 is running; a
        // missing status gives -1 and is refused.
        if (tutorial <= 0 && !units)
            return;
        if (fromScript) {
            OpenPage(new GHomeFacilityRequestList(this));
        } else {
            // The menu is locked while the script takes over, so that a second press cannot send
            // the command again.
            if (tutorial == 2)
                SetMenuListEnabled(false);
            SetVariable("COMMAND_ID", 1);
            NotifyParent(HOME_NOTICE_RESUME);
        }
        return;
    case 1: // training
        if (tutorial == 2 && !units)
            return;
        if (fromScript) {
            OpenPage(new GHomeFacilityTrainingList(this));
        } else {
            SetVariable("COMMAND_ID", 2);
            NotifyParent(HOME_NOTICE_RESUME);
        }
        return;
    case 2: // organisation
        if (tutorial == 2 || !units)
            return;
        OpenPage(new GHomeFacilityOrganize(this));
        return;
    case 3: // adjutant
    case 4: // renovation
        if (tutorial == 2)
            return;
        if (item == 3)
            OpenPage(new GHomeFacilityOfficer(this));
        else
            OpenPage(new GHomeFacilityRenovation(this));
        return;
    case 10: // research
        if (!units)
            return;
        OpenPage(new GHomeLaboResearch(this));
        return;
    case 11: // weapon catalogue
        // The catalogue does not go through OpenPage, which would hand this long-lived object to
        // currentPage_ and delete it with the next page. The same menu and tab steps are repeated
        // here instead.
        laboPage_->Open();
        HideMainMenu();
        if (UIPlayer* tabs = layouts_[HOME_LAYOUT_TABS])
            tabs->Pause();
        return;
    case 20: // soldier list
    case 21: // dismissal
    case 22: // employment
    case 23: { // medical
        const model::MyCorpsInfo_t* corps = doc ? &doc->corps().getCorpsInfo() : nullptr;
        // Employment needs candidates, the other three need characters in the corps, and medical
        // also needs someone injured. With 5 characters and none injured, the list opens but
        // medical shows the message.
        const bool none = !corps || (item == 2 ? CountEmploymentCandidates(*corps) == 0
                                               : corps->CountCharacters() == 0 ||
                                                     (item == 3 && CountInjured(*corps) == 0));
        if (none)
            ShowMessage(Sjis(kNoOfficerUtf8).c_str());
        else if (item == 0)
            OpenPage(new GHomeSoldierList(this));
        else if (item == 1)
            OpenPage(new GHomeSoldierDismissal(this));
        else if (item == 2)
            OpenPage(new GHomeSoldierEmployment(this));
        else
            OpenPage(new GHomeSoldierMedical(this));
        return;
    }
    case 30: // buy
        OpenPage(new GHomeHangarBuy(this));
        return;
    case 31: // sell
    case 32: // maintenance
        // doc is used without a check because units is true only when a document exists, and the
        // || stops before it otherwise.
        if (!units || (item == 2 && doc->corps().getCorpsInfo().CountUnitsNeedingSupply(*doc) == 0))
            ShowMessage(Sjis(kNoWeaponUtf8).c_str());
        else if (item == 1)
            OpenPage(new GHomeHangarSell(this));
        else
            OpenPage(new GHomeHangarMaintenance(this));
        return;
    default:
        Log(LogLevel::Warning, kHomeLog, "home command %d/%d does not exist", group, item);
        return;
    }
}

// ------------------------------------------------------------ pad and groups

int GMainWinHome::HandlePad(uint32_t pressed, uint32_t repeat)
{
    // Answers this window's id when the input was used up, and -1 when it may go on to others. The
    // checks run from the topmost thing on screen downwards: message, question, then the menu
    // itself.
    const int taken = GetId();
    if (TutorialStatus() == 14 || !ready_)
        return -1;
    // A message takes just the confirm button, and still answers -1 when it closes.
    if (messageOpen_) {
        if (pressed & HOME_PAD_CONFIRM)
            CloseMessage();
        return -1;
    }
    if (state_ == HOME_STATE_CONFIRM_SAVE || state_ == HOME_STATE_CONFIRM_TITLE) {
        if (pressed & HOME_PAD_CONFIRM) {
            // Noted before the question closes, so the choice between title and save rests on the
            // state the question was asked in.
            const bool title = state_ == HOME_STATE_CONFIRM_TITLE;
            CloseConfirmation();
            if (title) {
                state_ = HOME_STATE_MENU;
                NotifyParent(HOME_NOTICE_TITLE);
                ResumeMenus();
            } else {
                state_ = HOME_STATE_SAVE_CONFIRMED; // the menus come back once it is saved
            }
            return taken;
        }
        if (pressed & HOME_PAD_CANCEL) {
            CloseConfirmation();
            state_ = HOME_STATE_MENU;
            ResumeMenus();
            return taken;
        }
        return -1;
    }
    if (state_ != HOME_STATE_MENU || systemMenuOpen_ || systemMenuDelay_ > 0 || pageOpen_)
        return -1;
    if (pressed & HOME_PAD_SYSTEM_MENU) {
        // Only the countdown starts here; FrameWork opens the menu when it ends. The menus are
        // paused at once, so nothing else is chosen in between.
        systemMenuDelay_ = kHomeSystemMenuDelay;
        PauseForSystemMenu();
        return -1;
    }
    if (pressed & HOME_PAD_IGNORED)
        return taken;
    // Tested before the next-group button, so the previous group wins if both are triggered in the
    // same frame.
    if (pressed & HOME_PAD_PREVIOUS_GROUP) {
        StepGroup(-1);
        return taken;
    }
    if (pressed & HOME_PAD_NEXT_GROUP) {
        StepGroup(+1);
        return taken;
    }
    // Cancel has no effect on the menu, but it is reported as used so that it goes no further,
    // except at tutorial status 2.
    if (pressed & HOME_PAD_CANCEL)
        return TutorialStatus() == 2 ? -1 : taken;
    const uint32_t both = HOME_PAD_NEXT_GROUP | HOME_PAD_PREVIOUS_GROUP;
    // Reached when neither button was newly triggered, so this is both of them held. Showing the
    // group again refreshes the info panel with the new funds.
    if ((repeat & both) == both) {
        if (model::KVORDocument* doc = Doc()) {
            ov::rules::AddCorpsFunds(doc->corps().getCorpsInfo(), kHomeFundsStep);
        }
        ShowGroup(group_);
        return taken;
    }
    return -1;
}

// The entry for the player's own changes of group: it respects the tutorial lock and starts the
// cooldown. ShowGroup itself checks neither, and code that sets the group directly calls that.
void GMainWinHome::SelectGroup(int group)
{
    if (TutorialStatus() == 2 || group < 0 || group >= kHomeGroupCount)
        return;
    ShowGroup(group);
    tabCooldown_ = kHomeTabCooldown;
}

void GMainWinHome::StepGroup(int delta)
{
    if (tabCooldown_ > 0)
        return;
    const int count = kHomeGroupCount;
    // Adding the count keeps the sum from going negative: with 4 groups, -1 from group 0 gives (-1
    // + 0 + 4) % 4 = 3, the last one.
    SelectGroup((delta + group_ + count) % count);
}

void GMainWinHome::BuildMenuButtons(int group)
{
    group_ = group;
    const int n = kHomeGroupButtons[size_t(group)];
    // The layout has five buttons counted from 1, while the text keys count from 0. Those past the
    // group's own number get an empty text, so nothing stays from the group before.
    for (int b = 1; b <= 5; ++b) {
        const std::string text = b <= n ? HomeText(HomeButtonKey(group, b - 1).c_str()) : "";
        buttonTexts_[size_t(b)] = text;
        char name[32];
        std::snprintf(name, sizeof name, "KYOTEN_M_BTN_TXT0%d", b);
        SetLayoutText(HOME_LAYOUT_MENU, name, text.c_str());
    }
    if (UIListObject* list = FirstList(layouts_[HOME_LAYOUT_MENU]))
        list->SetItemCount(0, n, 0, false);
    // After the item count is set, because a change of rows can move the cursor the mark follows.
    MarkMenuCursor();
}

void GMainWinHome::MarkMenuCursor()
{
    UIListObject* list = FirstList(layouts_[HOME_LAYOUT_MENU]);
    // Without a list the row is -1, which matches no button, so the marks are all hidden.
    const int at = list ? list->GetCursorRow() : -1;
    for (int b = 0; b < 5; ++b) {
        char name[32];
        std::snprintf(name, sizeof name, "KYOTEN_M_SEL_%d", b);
        if (UIBaseObject* o = FindNamed(layouts_[HOME_LAYOUT_MENU], name))
            SetUITreeVisible(o, b == at, true);
    }
}

void GMainWinHome::MarkGroup(int group)
{
    // The tab cursor stands on the group shown, whose tab is lit.
    if (UIListObject* tabs = FirstList(layouts_[HOME_LAYOUT_TABS]))
        tabs->SetCursor(0, 0, 0, group, true);
    for (int g = 0; g < kHomeGroupCount; ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "KYOTEN_HEAD_SEL%d", g);
        if (UIBaseObject* o = FindNamed(layouts_[HOME_LAYOUT_TABS], name))
            SetUITreeVisible(o, g == group, true);
    }
}

// Brings tabs, buttons, title and info panel to the same group. It does no range check, and the
// group indexes a table in BuildMenuButtons, so callers must pass a valid one.
void GMainWinHome::ShowGroup(int group)
{
    MarkGroup(group);
    BuildMenuButtons(group);
    char key[40];
    std::snprintf(key, sizeof key, "ID_KYOTEN_GROUP_%d", group);
    SetLayoutText(HOME_LAYOUT_TOP_RIGHT, kTopRightTitle, HomeText(key));
    RefreshInfoPanel();
}

// Counts from 1 like the layout's objects; a number outside 1 to 5 gives an empty text.
std::string GMainWinHome::ButtonText(int button) const
{
    return button >= 1 && button <= 5 ? buttonTexts_[size_t(button)] : std::string();
}

// ------------------------------------------------------------ panels

void GMainWinHome::RefreshInfoPanel()
{
    model::KVORDocument* doc = Doc();
    if (!doc)
        return;
    // The values are kept so that PanelText can answer later from what was last shown.
    panel_ = HomePanelValues(*doc);
    for (const PanelValue& v : panel_)
        SetLayoutText(HOME_LAYOUT_INFO, ("INF_" + v.name).c_str(), v.text.c_str());
}

std::string GMainWinHome::PanelText(const char* name) const
{
    for (const PanelValue& v : panel_)
        if (v.name == name)
            return v.text;
    return std::string();
}

// Replaces only pictures whose step changed. A facility going from level 4 to 8 stays at step 1
// and loads nothing; from 8 to 9 it moves to step 2.
void GMainWinHome::RefreshFacilityPictures()
{
    model::KVORDocument* doc = Doc();
    if (!doc)
        return;
    for (int i = 0; i < int(kFacilityNames.size()); ++i) {
        const int level = FacilityPictureLevel(doc->turn().getRuleOptionRaw(kFacilityOption + i));
        if (facilityLevelCache_[size_t(i)] == level)
            continue;
        facilityLevelCache_[size_t(i)] = uint8_t(level);
        UIBaseObject* object = FindNamed(layouts_[HOME_LAYOUT_BG], kFacilityNames[size_t(i)]);
        UIDrawDevice* dev = GetUIDrawDevice();
        if (!object || !dev)
            continue;
        CDrawSurface* texture = nullptr;
        const std::string path = MakeFacilityPicturePath(i, level + 1);
        if (!dev->LoadTexture(path.c_str(), &texture, 1, 0, 0) || !texture)
            continue;
        // When the object does not take the texture it is released here, since nothing else holds
        // it.
        if (!object->ReplaceTexture(texture, true))
            dev->ReleaseTexture(texture);
    }
}

bool GMainWinHome::IsHangarOverCapacity()
{
    model::KVORDocument* doc = Doc();
    return doc && home::IsHangarOverCapacity(*doc);
}

void GMainWinHome::SetPageHeader(const char* keyName)
{
    // Without a key the sub-header opens with the title it had before.
    if (keyName && *keyName)
        SetLayoutText(HOME_LAYOUT_SUBHEAD, kSubHeaderTitle, HomeText(keyName));
    OpenLayout(HOME_LAYOUT_SUBHEAD);
}

void GMainWinHome::SetHelpText(const char* keyName)
{
    SetLayoutText(HOME_LAYOUT_FOOT, kHelpLine, HomeText(keyName));
}

void GMainWinHome::HideSubHeader()
{
    ClosePageLayout(layouts_[HOME_LAYOUT_SUBHEAD]);
}

void GMainWinHome::HideInfoPanel()
{
    ClosePageLayout(layouts_[HOME_LAYOUT_INFO]);
}

void GMainWinHome::SetMenuListEnabled(bool on)
{
    menuEnabled_ = on;
    // The list's switch works the other way round: 1 turns its input off.
    if (UIListObject* list = FirstList(layouts_[HOME_LAYOUT_MENU]))
        list->SetInputOff(on ? 0 : 1);
}

void GMainWinHome::SetTabsEnabled(bool on)
{
    tabsEnabled_ = on;
    if (UIListObject* list = FirstList(layouts_[HOME_LAYOUT_TABS]))
        list->SetInputOff(on ? 0 : 1);
}

void GMainWinHome::ShowPageBackdrop(bool shown)
{
    if (UIBaseObject* o = FindNamed(layouts_[HOME_LAYOUT_BG], kPageBackdrop))
        SetUITreeVisible(o, shown, true);
}

bool GMainWinHome::PageBackdropShown() const
{
    UIBaseObject* o = FindNamed(layouts_[HOME_LAYOUT_BG], kPageBackdrop);
    return o && o->IsVisible();
}

void GMainWinHome::HideMainMenu()
{
    ClosePageLayout(layouts_[HOME_LAYOUT_MENU]);
    // The title at the top right follows the menu only while topRightShown_ is set;
    // RestoreMainMenu tests the same flag, so the two stay matched.
    if (topRightShown_)
        ClosePageLayout(layouts_[HOME_LAYOUT_TOP_RIGHT]);
    SetMenuListEnabled(false);
    ShowPageBackdrop(true);
    pageOpen_ = true;
    // The page brings its own footer: the bar stops taking clicks and gives
    // way (paused and hidden, so the two bars' labels do not overlap).
    footer_->DisableCurrentInput();
    footer_->PauseCurrent();
    if (UIPlayer* bar = footer_->GetLayout(0))
        bar->SetShown(false);
}

// Undoes HideMainMenu when a page closes. pageOpen_ is not cleared at once but when the menu
// layout reports that it has opened, so a press during the opening cannot start a command.
void GMainWinHome::RestoreMainMenu()
{
    SetMenuListEnabled(true);
    ShowPageBackdrop(false);
    OpenLayout(HOME_LAYOUT_MENU);
    if (topRightShown_)
        OpenLayout(HOME_LAYOUT_TOP_RIGHT);
    // Reopened only if a page had closed it; a panel that stayed open does not play its opening
    // again.
    if (UIPlayer* info = layouts_[HOME_LAYOUT_INFO]; info && (info->IsInputBlocked() || info->IsPaused()))
        OpenLayout(HOME_LAYOUT_INFO);
    RefreshInfoPanel();
    SetHelpText(kHelpMenu);
    restorePending_ = true;
    if (UIPlayer* tabs = layouts_[HOME_LAYOUT_TABS])
        tabs->Resume();
    footer_->Select(0); // shown, resumed and taking clicks again
    // Without a menu layout no opening ends to give the menu back: now.
    if (!layouts_[HOME_LAYOUT_MENU])
        restorePending_ = pageOpen_ = false;
}

// ------------------------------------------------------------ dialogs

void GMainWinHome::ShowMessage(const char* sjisText)
{
    // A message is tracked by this flag and not by state_, so HandlePad and OnMenuEvent have to
    // test for it separately.
    messageOpen_ = true;
    messageText_ = sjisText ? sjisText : "";
    if (UIPlayer* tabs = layouts_[HOME_LAYOUT_TABS])
        tabs->Pause();
    footer_->PauseCurrent();
    if (UIBaseObject* o = FindKey(layouts_[HOME_LAYOUT_DIALOG], kDialogText))
        o->SetText(messageText_.c_str());
    // Message and question share the layout, so each one hides the other's key line before it
    // opens.
    SetDialogPart(layouts_[HOME_LAYOUT_DIALOG], kDialogKeys, false);
    SetDialogPart(layouts_[HOME_LAYOUT_DIALOG], kDialogClose, true);
    ClosePageLayout(layouts_[HOME_LAYOUT_MENU]);
    SetMenuListEnabled(false);
    OpenLayout(HOME_LAYOUT_DIALOG);
    p_se_play(se::OPEN, 0);
}

// Mirrors ShowMessage step by step; what is paused or closed there must be resumed or opened here,
// or the menu stays dead.
void GMainWinHome::CloseMessage()
{
    messageOpen_ = false;
    if (UIPlayer* tabs = layouts_[HOME_LAYOUT_TABS])
        tabs->Resume();
    footer_->ResumeCurrent();
    ClosePageLayout(layouts_[HOME_LAYOUT_DIALOG]);
    SetMenuListEnabled(true);
    OpenLayout(HOME_LAYOUT_MENU);
}

// Only shows the question. What confirm and cancel mean is decided in HandlePad from state_, and
// the menus are already paused by the system menu.
void GMainWinHome::OpenConfirmation(const char* keyName)
{
    if (UIBaseObject* o = FindKey(layouts_[HOME_LAYOUT_DIALOG], kDialogText))
        o->SetText(HomeText(keyName));
    SetDialogPart(layouts_[HOME_LAYOUT_DIALOG], kDialogClose, false);
    SetDialogPart(layouts_[HOME_LAYOUT_DIALOG], kDialogKeys, true);
    OpenLayout(HOME_LAYOUT_DIALOG);
    SetHelpText(kHelpDialog);
    confirmationOpen_ = true;
}

void GMainWinHome::CloseConfirmation()
{
    confirmationOpen_ = false;
    ClosePageLayout(layouts_[HOME_LAYOUT_DIALOG]);
    SetDialogPart(layouts_[HOME_LAYOUT_DIALOG], kDialogKeys, false);
    SetHelpText(kHelpMenu);
}

// Balanced by ResumeMenus, which runs when the system menu is cancelled or when the save, load,
// options or question it led to is over.
void GMainWinHome::PauseForSystemMenu()
{
    for (int slot : {HOME_LAYOUT_TABS, HOME_LAYOUT_MENU, HOME_LAYOUT_FOOT})
        if (UIPlayer* l = layouts_[size_t(slot)])
            l->Pause();
    footer_->PauseCurrent();
    SetMenuListEnabled(false);
    // The picture a save from the menu keeps as its thumbnail.
    p_request_screen_capture(2);
}

void GMainWinHome::ResumeMenus()
{
    for (int slot : {HOME_LAYOUT_TABS, HOME_LAYOUT_MENU, HOME_LAYOUT_FOOT})
        if (UIPlayer* l = layouts_[size_t(slot)])
            l->Resume();
    footer_->ResumeCurrent();
    SetMenuListEnabled(true);
}

void GMainWinHome::OnSystemMenuItem(int item)
{
    if (!systemMenuOpen_)
        return;
    // During tutorial status 2 the return to the title is the one item that works; the menu stays
    // open for the others.
    if (TutorialStatus() == 2 && item != 3)
        return;
    // Cleared first, so a second decision while the menu is closing is ignored. The menus stay
    // paused for items 0 to 3, because what they start resumes them at its end.
    systemMenuOpen_ = false;
    ClosePageLayout(layouts_[HOME_LAYOUT_SYSTEM_MENU]);
    switch (item) {
    case 0:
        state_ = HOME_STATE_CONFIRM_SAVE;
        break;
    case 1:
        state_ = HOME_STATE_LOAD_CHOSEN;
        break;
    case 2:
        config_ = std::make_unique<GWinConfig>();
        config_->OnCreate();
        config_->Open(0);
        state_ = HOME_STATE_OPTIONS;
        break;
    case 3:
        state_ = HOME_STATE_CONFIRM_TITLE;
        break;
    default:
        ResumeMenus();
        break;
    }
}

// Only stores the answer, as it can come from the worker. RunState picks it up, so the window is
// not deleted from within its own callback.
void GMainWinHome::OnSaveLoadDone(int kind, void* data)
{
    static_cast<GMainWinHome*>(data)->saveLoadKind_ = kind;
}

// Kind 2 just fades in again, kind 3 is a finished load, and other kinds lead straight back to the
// menu. The window itself is freed one frame later, in SAVE_LOAD_DONE, because the result is still
// read from it here.
void GMainWinHome::FinishSaveLoad(int kind)
{
    if (UIPlayer* menu = layouts_[HOME_LAYOUT_SYSTEM_MENU])
        menu->Pause();
    state_ = HOME_STATE_SAVE_LOAD_DONE;
    if (kind == 2) {
        StartScreenFade(1, 20, 0);
    } else if (kind == 3) {
        // A game was loaded: the screen it was saved in takes over. A story
        // game goes back through the title, which goes on into the story at
        // once and resumes the loaded script.
        const int resume = saveLoad_ ? saveLoad_->GetResult() : -1;
        SetStoryLoadFlag(false);
        // The switch is asked of the parent's parent, two windows up. If it is missing or of
        // another type, the way through the title is taken instead.
        auto* story = dynamic_cast<GMainWindowBase*>(GetParent() ? GetParent()->GetParent() : nullptr);
        if (resume == KIND_STORY || !story) {
            {
                ScreenFlags& f = GetScreenFlags();
                // The inner block releases the lock before the parent is notified, so its handler
                // can take the screen flags itself.
                std::lock_guard<std::mutex> hold(f.lock);
                f.toStory = true;
            }
            NotifyParent(HOME_NOTICE_TITLE);
        } else {
            story->RequestSwitch(resume);
        }
        StartScreenFade(1, 20, 0);
    }
}

// Backs out of the system menu without a choice; state_ was never changed, so resuming the menus
// is enough.
void GMainWinHome::CancelSystemMenu()
{
    if (!systemMenuOpen_)
        return;
    systemMenuOpen_ = false;
    ClosePageLayout(layouts_[HOME_LAYOUT_SYSTEM_MENU]);
    ResumeMenus();
}

void GMainWinHome::OnPCFooterCallback(void*, int menu, int button, int first, int second)
{
    Log(LogLevel::Debug, kHomeLog, "callback footer command menu=%d ret=%d p0=%d p1=%d", menu, button, first,
        second);
    // A clicked footer button (the entry's button number, after the menu's)
    // acts as the pad button it stands for: button 0 opens the system menu.
    if (FooterButtonMask(button) != 0) {
        // From here a click follows the same checks as the pad, so it is refused while a message,
        // a page or the system menu is open.
        const PadRecord* pad = FooterButtonToPadInput(button);
        HandlePad(pad->triggered, pad->repeat);
    }
}

// ------------------------------------------------------------ callbacks

void GMainWinHome::OnLayoutMessage(int event, UIPlayer* player, uint32_t, void* data)
{
    auto* home = static_cast<GMainWinHome*>(data);
    if (event == UI_EVENT_OPENED) {
        // The first layout to finish opening makes the screen accept input; until then HandlePad
        // ignores the pad.
        home->ready_ = true;
        // Completes RestoreMainMenu. Only the menu layout counts, as other layouts may finish
        // opening earlier.
        if (home->restorePending_ && player == home->layouts_[HOME_LAYOUT_MENU])
            home->restorePending_ = home->pageOpen_ = false;
    } else if (event == UI_EVENT_CLOSED && player == home->layouts_[HOME_LAYOUT_SYSTEM_MENU]) {
        // Paused only after its closing animation has ended, so the animation can play to the end.
        player->Pause();
    }
}

void GMainWinHome::OnMenuEvent(int event, int a, int, void* data)
{
    auto* home = static_cast<GMainWinHome*>(data);
    // The mark moves before the command runs, so a button clicked directly is marked even though
    // the cursor was elsewhere.
    if (event == UI_LIST_EVENT_ROW_MOVED || event == UI_LIST_EVENT_DECIDE)
        home->MarkMenuCursor();
    // The list can still report a decision while something covers the menu, so the same conditions
    // as in HandlePad are tested here.
    if (event == UI_LIST_EVENT_DECIDE && !home->pageOpen_ && !home->messageOpen_ &&
        home->state_ == HOME_STATE_MENU)
        home->ExecuteCommand(home->group_, a, false);
}

void GMainWinHome::OnHeaderEvent(int event, int a, int, void* data)
{
    auto* home = static_cast<GMainWinHome*>(data);
    // For a decision, a is the tab chosen; SelectGroup does the range and tutorial checks.
    if (event == UI_LIST_EVENT_DECIDE && !home->pageOpen_)
        home->SelectGroup(a);
}

void GMainWinHome::OnSystemMenuEvent(int event, int a, int, void* data)
{
    auto* home = static_cast<GMainWinHome*>(data);
    // Decide and cancel both end in functions that test systemMenuOpen_, so events arriving while
    // the menu closes do nothing.
    if (event == UI_LIST_EVENT_DECIDE)
        home->OnSystemMenuItem(a);
    else if (event == UI_LIST_EVENT_CANCEL)
        home->CancelSystemMenu();
}

} // namespace ov::home
