// CFooterUtil: the footer bars of one owner. It loads the footer layouts the
// owner needs (ids 0-5 of "UI/80n_CMN_FOOT.MNU"), keeps for each of the owner's
// menus the layout it uses and its entries (button number and label), shows
// the current menu's layout with the labels and turns a click on a footer
// button into the owner's footer callback. FooterButtonToPadInput turns the
// button number into the pad record the key would have made.
//
// One footer shows on a layer at a time: a paused layout still draws, and the
// footers of a screen and of the windows over it share layer 13. A footer that
// is shown (Select) or resumed (ResumeCurrent) is up and hides the layouts of
// every other footer on its layer; when it is paused, withdrawn or released,
// the footer up before it on that layer (or, with none up, every footer it
// hid) shows again. Only layouts this rule hid are shown again.
#pragma once

#include "platform/p_pad.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::app {

constexpr int FOOTER_LAYOUT_SLOTS = 10;
constexpr int FOOTER_LAYOUT_IDS = 6;
constexpr int FOOTER_TEXT_SLOTS = 6;
constexpr int FOOTER_LIST_CHOSEN = 3;

// Owner kinds of the callback records.
constexpr int FOOTER_OWNER_SCREEN = 0;
constexpr int FOOTER_OWNER_HOME_PAGE = 1;
constexpr int FOOTER_OWNER_CATALOGUE = 2;
constexpr int FOOTER_OWNER_WINDOW = 3;

struct FooterEntry
{
    int32_t command = 0; // footer button number 0-8
    char text[28] = {};  // Shift-JIS label, zero-terminated
};
static_assert(sizeof(FooterEntry) == 32, "a footer entry is 32 bytes");

class CFooterUtil;
struct FooterCallbackRecord
{
    int32_t layoutId = -1;
    int32_t ownerKind = 0;
    void* owner = nullptr;
    CFooterUtil* footer = nullptr;
};

// The footer callbacks of owners that are not windows (home pages, the weapon
// catalogue) are installed by their areas.
using FooterOwnerCallback = void (*)(void* owner, int menu, int command, int event, int item, int extra);
void SetFooterOwnerCallback(int ownerKind, FooterOwnerCallback callback);

// The file name of a footer layout id (null outside 0-5).
const char* FooterLayoutFile(int layoutId);

class CFooterUtil
{
public:
    CFooterUtil() = default;
    virtual ~CFooterUtil() { Release(); }
    CFooterUtil(const CFooterUtil&) = delete;
    CFooterUtil& operator=(const CFooterUtil&) = delete;

    // Loads the layouts (at most 10; further ids are ignored) and prepares
    // menuCount empty menus. layers may be null (layer 13 for every layout).
    bool Init(int layoutCount, const int* layoutIds, void* owner, int menuCount, int ownerKind,
              const int* layers);
    bool SetMenuEntries(int menu, int layoutId, int entryCount, const FooterEntry* entries);
    // One layout (on the layer, or the default one for -1) and one menu 0 of
    // buttons labelled with the texts of the given key names.
    bool InitSingleMenu(int layoutId, void* owner, int ownerKind, int layer,
                        std::initializer_list<std::pair<int, const char*>> buttons);
    // Makes the menu current and shows its layout; false (nothing changed) for
    // a menu that does not exist.
    bool Select(int menu);
    void PauseCurrent();
    void ResumeCurrent();
    // Pauses, blocks and hides every layout of the footer for good (until it
    // is selected again): the owner's screen is going.
    void Withdraw();
    // Up: shown or resumed last and not paused since.
    bool IsUp() const { return up_; }
    void DisableCurrentInput();
    void EnableCurrentInput();
    bool IsCurrentInputEnabled() const;
    virtual void Release();

    // A footer list event: event 3 with item k (1-based) calls the owner's
    // callback with entry k-1's button number.
    void DispatchButton(const FooterCallbackRecord* record, int event, int item, int extra);

    int GetCurrentMenu() const { return current_; }
    int GetLayoutCount() const { return static_cast<int>(layoutIds_.size()); }
    int FindLayout(int layoutId) const;
    ov::ui::UIPlayer* GetLayout(int slot) const;
    const FooterCallbackRecord* GetRecord(int slot) const;
    // The labels the current menu shows (for tests and the golden images).
    std::vector<const char*> CurrentTexts() const;
    // Clicks the current menu's entry of a button as the player would (tools):
    // false when the menu has no such entry.
    bool PressButton(int button);
    // The footer selected last among those whose current menu is shown and
    // takes input (null when none): the footer the player can click.
    static CFooterUtil* ClickableFooter();

private:
    struct Menu
    {
        int layoutId = -1;
        std::vector<FooterEntry> entries;
    };
    void WriteKeyAssignTexts(int slot, const Menu& menu);
    ov::ui::UIPlayer* CurrentLayout() const;
    int CurrentLayer() const;
    void Raise();
    void Lower();
    // Hides the layouts of the footers below the one up on each layer, and
    // shows again what it hid that is no longer below one.
    static void ApplyCover();

    std::vector<int> layoutIds_;
    std::vector<Menu> menus_;
    std::vector<FooterCallbackRecord> records_;
    ov::ui::UIPlayer* layouts_[FOOTER_LAYOUT_SLOTS] = {};
    int layers_[FOOTER_LAYOUT_SLOTS] = {};
    bool covered_[FOOTER_LAYOUT_SLOTS] = {}; // hidden by another footer up on the layer
    bool up_ = false;
    uint64_t raised_ = 0; // when it came up, in raises made so far
    int current_ = -1;
    uint64_t selected_ = 0; // when Select last ran, in selections made so far
};

// A pad record whose held and newly-pressed words are the button's pad mask
// (0 for a number outside 0-8). One shared record, overwritten by every call.
ov::platform::PadRecord* FooterButtonToPadInput(int button);
// The pad mask of a footer button (0 outside 0-8).
uint32_t FooterButtonMask(int button);

}  // namespace ov::app
