// The home base between battles (window kind 23): the facility pictures, four
// menu groups under header tabs, the buttons of the current group, the
// corps' figures on the right, the system menu and the footer bar with the
// system menu's button. It lives as child 8 of the story's script window,
// which calls Enter each time its script reaches the home command and waits
// meanwhile; the screen answers with the script window's child notices
// (1 resume, 2 title, 3 start the stage).
// Pages (GHomeBase) run inside it one at a time; the weapon catalogue page
// is made with the screen and kept.
#pragma once

#include "app/home_port.h"
#include "app/main_window_base.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "home/home_figures.h"

namespace ov::app { class CFooterUtil; }
namespace ov::app { class GWinConfig; }
namespace ov::app { class GWinSaveLoad; }
namespace ov::ui { class UIPlayer; }

namespace ov::model {
class KVORDocument;
}

namespace ov::home {

class GHomeBase;
class GHomeLaboDatabase;

// Pad bits the home screen reads.
enum HomePadBit : uint32_t
{
    HOME_PAD_CANCEL = 0x0002,
    HOME_PAD_CONFIRM = 0x0004,
    HOME_PAD_NEXT_GROUP = 0x0010,
    HOME_PAD_PREVIOUS_GROUP = 0x0020,
    HOME_PAD_SYSTEM_MENU = 0x1000,
    HOME_PAD_IGNORED = 0x8000,
};

// The screen's states (the frame step runs the state).
enum HomeState
{
    HOME_STATE_MENU = 0,
    HOME_STATE_SAVE_CONFIRMED = 1,
    HOME_STATE_SAVE_START = 3,
    HOME_STATE_SAVING = 4,
    HOME_STATE_LOAD_CHOSEN = 5,
    HOME_STATE_LOADING = 6,
    HOME_STATE_SAVE_LOAD_DONE = 7,
    HOME_STATE_OPTIONS = 8,
    HOME_STATE_CONFIRM_SAVE = 9,
    HOME_STATE_CONFIRM_TITLE = 10,
};

// The menu groups and how many buttons each has.
enum HomeGroup
{
    HOME_GROUP_FACILITY = 0,
    HOME_GROUP_LABORATORY = 1,
    HOME_GROUP_SOLDIERS = 2,
    HOME_GROUP_HANGAR = 3,
};
inline constexpr int kHomeGroupCount = 4;
inline constexpr std::array<int, kHomeGroupCount> kHomeGroupButtons{5, 2, 4, 3};
// Frames after a group change during which the group buttons do nothing.
inline constexpr int kHomeTabCooldown = 10;
// The funds the debug key combination adds.
inline constexpr int kHomeFundsStep = 100000;
// Frames from the system menu button to the menu.
inline constexpr int kHomeSystemMenuDelay = 5;
// The footer bar: footer layout 1, one menu whose one entry is footer
// button 0 (the system menu's button).
inline constexpr int kHomeFooterLayout = 1;
inline constexpr int kHomeFooterSystemMenuButton = 0;

// The layouts of the screen by slot.
enum HomeLayout
{
    HOME_LAYOUT_BG = 0,
    HOME_LAYOUT_MENU,
    HOME_LAYOUT_HEAD,
    HOME_LAYOUT_FOOT,
    HOME_LAYOUT_TABS,
    HOME_LAYOUT_TOP_RIGHT,
    HOME_LAYOUT_INFO,
    HOME_LAYOUT_SUBHEAD,
    HOME_LAYOUT_SYSTEM_MENU,
    HOME_LAYOUT_DIALOG,
    HOME_LAYOUT_COUNT
};

// The text of a key name of the interface texts (Shift-JIS), or "".
const char* HomeText(const char* keyName);
// The key name of a menu button's text.
std::string HomeButtonKey(int group, int item);
// The facility picture file for a facility 0-8 at a rule-option level.
std::string MakeFacilityPicturePath(int facility, int level);
// The picture level of a facility level: 0 (0-3), 1 (4-8), 2 (9 on).
int FacilityPictureLevel(int level);

class GMainWinHome : public ov::app::GMainWindowBase, public ov::app::HomeScreenPort
{
public:
    GMainWinHome(int width, int height);
    ~GMainWinHome() override;

    // --- The window ---
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void OnChildNotify(int, int) override {}
    void OnCreate() override;
    void OnPCFooterCallback(void* footer, int menu, int button, int first, int second) override;
    void OnResume() override;
    void Enter() override;

    // --- What the pages call ---
    void SetPageHeader(const char* keyName);
    void SetHelpText(const char* keyName);
    void HideSubHeader();
    void HideInfoPanel();
    void RefreshInfoPanel();
    void RefreshFacilityPictures();
    bool IsHangarOverCapacity();
    bool IsSaveLoadBusy() const { return state_ >= 3 && state_ <= 6; }
    void HideMainMenu();
    void RestoreMainMenu();
    // The backdrop that covers the facilities while a page is open.
    void ShowPageBackdrop(bool shown);
    bool PageBackdropShown() const;
    void SelectStage(bool selected, int stage)
    {
        stageSelected_ = selected;
        selectedStage_ = stage;
    }
    ov::ui::UIPlayer* GetBackgroundLayout() const { return layouts_[HOME_LAYOUT_BG]; }
    ov::ui::UIPlayer* GetTopRightLayout() const { return layouts_[HOME_LAYOUT_TOP_RIGHT]; }
    // The story's variables through the parent script window (the campaign
    // table without one); false for a name the script does not hold.
    bool GetVariable(const char* name, int* value) const;
    void SetVariable(const char* name, int value);
    // "tutorial_status", -1 without a script window.
    int TutorialStatus() const;
    // Tells the parent script window (code 1 resume, 2 title, 3 stage).
    void NotifyParent(int code);

    // --- The screen's own operations ---
    void ExecuteCommand(int group, int item, bool fromScript);
    // Taken: the window id; not taken: -1.
    int HandlePad(uint32_t pressed, uint32_t repeat);
    void SelectGroup(int group);
    void StepGroup(int delta);
    void ShowGroup(int group);
    bool RunPendingCommand();
    void HandOverStage();
    void ShowMessage(const char* sjisText);
    void CloseMessage();
    void OnSystemMenuItem(int item);
    void CancelSystemMenu();
    // The save/load window's done callback. It comes on the window's worker:
    // only the kind is stored here; the frame step acts on it.
    static void OnSaveLoadDone(int kind, void* data);

    // --- What tools and tests read ---
    int State() const { return state_; }
    int Group() const { return group_; }
    int TabCooldown() const { return tabCooldown_; }
    bool PageOpen() const { return pageOpen_; }
    bool MessageOpen() const { return messageOpen_; }
    const std::string& MessageText() const { return messageText_; }
    bool Ready() const { return ready_; }
    void SetReady() { ready_ = true; }
    GHomeBase* CurrentPage() const { return currentPage_.get(); }
    GHomeLaboDatabase* LaboPage() const { return laboPage_.get(); }
    bool HeaderTabsEnabled() const { return tabsEnabled_; }
    bool MenuEnabled() const { return menuEnabled_; }
    bool StageSelected() const { return stageSelected_; }
    int SelectedStage() const { return selectedStage_; }
    int EnterCount() const { return enterCount_; }
    int SystemMenuDelay() const { return systemMenuDelay_; }
    bool SystemMenuOpen() const { return systemMenuOpen_; }
    // The save/load window while saving or loading, the options window
    // while it is open (null otherwise).
    ov::app::GWinSaveLoad* SaveLoad() const { return saveLoad_.get(); }
    ov::app::GWinConfig* Options() const { return config_.get(); }
    // The footer bar with its system menu button.
    ov::app::CFooterUtil* Footer() const { return footer_.get(); }
    // The text shown on a menu button of the current group (1-based, Shift-JIS).
    std::string ButtonText(int button) const;
    // The text of an information panel value by its name (Shift-JIS).
    std::string PanelText(const char* name) const;
    ov::ui::UIPlayer* Layout(int slot) const { return slot >= 0 && slot < HOME_LAYOUT_COUNT ? layouts_[slot] : nullptr; }
    const std::array<uint8_t, 9>& FacilityLevels() const { return facilityLevelCache_; }

private:
    void LoadLayouts();
    void OpenLayout(int slot);
    void SetMenuListEnabled(bool on);
    void SetTabsEnabled(bool on);
    void RunState();
    void FinishSaveLoad(int kind);
    void OpenPage(GHomeBase* page);
    void BuildMenuButtons(int group);
    // Lights the tab of the group shown and puts the tab cursor there.
    void MarkGroup(int group);
    // Marks the menu button the list's cursor stands on.
    void MarkMenuCursor();
    void SetLayoutText(int slot, const char* object, const char* sjisText);
    void OpenConfirmation(const char* keyName);
    void CloseConfirmation();
    void PauseForSystemMenu();
    void ResumeMenus();
    bool AnyRealUnit();
    static void OnLayoutMessage(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void OnMenuEvent(int event, int a, int b, void* data);
    static void OnHeaderEvent(int event, int a, int b, void* data);
    static void OnSystemMenuEvent(int event, int a, int b, void* data);

    std::array<ov::ui::UIPlayer*, HOME_LAYOUT_COUNT> layouts_{};
    std::unique_ptr<GHomeBase> currentPage_;
    std::unique_ptr<GHomeLaboDatabase> laboPage_;
    bool pageOpen_ = false;
    bool restorePending_ = false;
    int state_ = HOME_STATE_MENU;
    bool topRightShown_ = true;
    bool stageSelected_ = false;
    bool ready_ = false;
    bool sellPending_ = false;
    int selectedStage_ = 0;
    std::array<uint8_t, 9> facilityLevelCache_;
    int tabCooldown_ = 0;
    int systemMenuDelay_ = 0;
    bool systemMenuOpen_ = false;
    bool messageOpen_ = false;
    std::string messageText_;
    int lastTutorialStatus_ = -2;
    int group_ = 0;
    bool tabsEnabled_ = true;
    bool menuEnabled_ = true;
    int enterCount_ = 0;
    std::array<std::string, 6> buttonTexts_{};
    std::vector<PanelValue> panel_;
    bool confirmationOpen_ = false;
    std::unique_ptr<ov::app::GWinSaveLoad> saveLoad_;
    std::unique_ptr<ov::app::GWinConfig> config_;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    // The kind the save/load window answered (-1: none yet), from its worker.
    std::atomic<int> saveLoadKind_{-1};
};

// Registers kind 23 with the window factory.
void RegisterHomeWindowKinds();

} // namespace ov::home
