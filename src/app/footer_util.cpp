/*
 * Keeps one owner's footer layouts and menus and carries a click on a list row back to that owner.
 * Init loads the layouts and ties each list to a callback record, SetMenuEntries fills the menus,
 * and Select writes the labels and wakes one layout; they are meant to run in that order. A click
 * goes from OnFooterList to DispatchButton, which finds the command in the current menu. The live
 * footers share a global list, from which ApplyCover settles which of them shows on a layer.
 */
#include "app/footer_util.h"

#include "app/app_log.h"
#include "app/gwindow.h"
#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;

namespace ov::app {

namespace {

constexpr const char* FOOTER_FILES[FOOTER_LAYOUT_IDS] = {
    "UI/800_CMN_FOOT.MNU", "UI/801_CMN_FOOT.MNU", "UI/802_CMN_FOOT.MNU",
    "UI/803_CMN_FOOT.MNU", "UI/804_CMN_FOOT.MNU", "UI/805_CMN_FOOT.MNU",
};
constexpr int DEFAULT_FOOTER_LAYER = 13;
constexpr uint32_t BUTTON_MASKS[9] = {0x1000, 0x4, 0x2, 0x8, 0x1, 0x800, 0x200, 0x100, 0x400};

FooterOwnerCallback g_ownerCallbacks[4] = {};
// The footers with layouts (main thread), and the selections made so far.
std::vector<CFooterUtil*> g_liveFooters;
// Both counters are raised before use, so a larger stamp means more recent. They are separate
// because resuming a footer raises it without selecting it.
uint64_t g_selections = 0;
uint64_t g_raises = 0;

// The buttons are the rows of the footer list (row 0 a stub): a row list
// reports the row chosen as the second value of its event, the column (0)
// as the first.
void OnFooterList(int event, int column, int row, void* data)
{
    // data is the record Init registered with the list. Row and column change places here:
    // DispatchButton takes the row as item and the column as extra.
    auto* record = static_cast<FooterCallbackRecord*>(data);
    if (record && record->footer)
        record->footer->DispatchButton(record, event, row, column);
}

uint32_t KeyAssignKey(int j)
{
    // Worked out on the first call and kept; a zero in keys[0] means not done yet. Index 0 is
    // CMN_TXT_KEY_ASSIGN_01, and j must be 0-5, as it is not checked.
    static uint32_t keys[FOOTER_TEXT_SLOTS] = {};
    if (!keys[0]) {
        for (int i = 0; i < FOOTER_TEXT_SLOTS; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "CMN_TXT_KEY_ASSIGN_%02d", i + 1);
            keys[i] = CalcNameHash(name);
        }
    }
    return keys[j];
}

} // namespace

void SetFooterOwnerCallback(int ownerKind, FooterOwnerCallback callback)
{
    if (ownerKind >= 0 && ownerKind < 4)
        g_ownerCallbacks[ownerKind] = callback;
}

const char* FooterLayoutFile(int layoutId)
{
    return layoutId >= 0 && layoutId < FOOTER_LAYOUT_IDS ? FOOTER_FILES[layoutId] : nullptr;
}

bool CFooterUtil::Init(int layoutCount, const int* layoutIds, void* owner, int menuCount, int ownerKind,
                       const int* layers)
{
    // Drops what an earlier Init loaded and takes this footer off the live list, so the push below
    // leaves exactly one entry for it.
    Release();
    g_liveFooters.push_back(this);
    if (layoutCount > FOOTER_LAYOUT_SLOTS) {
        AppLog("footer: %d layouts asked, %d kept", layoutCount, FOOTER_LAYOUT_SLOTS);
        layoutCount = FOOTER_LAYOUT_SLOTS;
    }
    menus_.assign(static_cast<size_t>(menuCount > 0 ? menuCount : 0), Menu{});
    // Sized once, before the loop: the lists are given the addresses of these elements, and
    // growing the vector later could move them.
    records_.assign(static_cast<size_t>(layoutCount > 0 ? layoutCount : 0), FooterCallbackRecord{});
    for (int i = 0; i < layoutCount; ++i) {
        const int id = layoutIds ? layoutIds[i] : -1;
        // A slot is used up even when its id has no file or the layout fails to load, so one index
        // fits layoutIds_, records_, layouts_ and layers_.
        layoutIds_.push_back(id);
        records_[static_cast<size_t>(i)] = {id, ownerKind, owner, this};
        const char* file = FooterLayoutFile(id);
        if (!file)
            continue;
        layers_[i] = layers ? layers[i] : DEFAULT_FOOTER_LAYER;
        UIPlayer* layout = CreateLayoutOnLayer(file, layers_[i]);
        layouts_[i] = layout;
        if (!layout)
            continue;
        if (auto* list = dynamic_cast<UIListObject*>(layout->GetListObject(0))) {
            list->SetListEventFn(OnFooterList, &records_[static_cast<size_t>(i)]);
            list->SetItemCount(0, list->GetRowCount(), 0, false);
            list->SetPointerInput(1);
            list->SetInitialCursor(0);
        }
    }
    return true;
}

bool CFooterUtil::InitSingleMenu(int layoutId, void* owner, int ownerKind, int layer,
                                 std::initializer_list<std::pair<int, const char*>> buttons)
{
    const int ids[] = {layoutId}, layers[] = {layer};
    Init(1, ids, owner, 1, ownerKind, layer >= 0 ? layers : nullptr);
    std::vector<FooterEntry> entries;
    for (const auto& [command, keyName] : buttons) {
        FooterEntry e;
        e.command = command;
        std::snprintf(e.text, sizeof(e.text), "%s", TextForKeyName(keyName));
        entries.push_back(e);
    }
    return SetMenuEntries(0, layoutId, static_cast<int>(entries.size()), entries.data());
}

bool CFooterUtil::SetMenuEntries(int menu, int layoutId, int entryCount, const FooterEntry* entries)
{
    if (menu < 0 || menu >= static_cast<int>(menus_.size()))
        return false;
    Menu& m = menus_[static_cast<size_t>(menu)];
    m.layoutId = layoutId;
    // The entries are copied; null or a count of 0 or less empties the menu. Clicks on the current
    // menu use the new entries at once, but its labels are written only by Select.
    m.entries.assign(entries, entries + (entries && entryCount > 0 ? entryCount : 0));
    return true;
}

int CFooterUtil::FindLayout(int layoutId) const
{
    for (size_t i = 0; i < layoutIds_.size(); ++i)
        if (layoutIds_[i] == layoutId)
            return static_cast<int>(i);
    return -1;
}

UIPlayer* CFooterUtil::GetLayout(int slot) const
{
    return slot >= 0 && slot < FOOTER_LAYOUT_SLOTS ? layouts_[slot] : nullptr;
}

const FooterCallbackRecord* CFooterUtil::GetRecord(int slot) const
{
    return slot >= 0 && slot < static_cast<int>(records_.size()) ? &records_[static_cast<size_t>(slot)]
                                                                 : nullptr;
}

void CFooterUtil::WriteKeyAssignTexts(int slot, const Menu& menu)
{
    UIPlayer* layout = layouts_[slot];
    if (!layout)
        return;
    const size_t n = std::min<size_t>(menu.entries.size(), FOOTER_TEXT_SLOTS);
    for (size_t j = 0; j < n; ++j) {
        const uint32_t key = KeyAssignKey(static_cast<int>(j));
        UIBaseObject* root = layout->FindObject(key);
        UIBaseObject* text = root ? root->FindById(key, false) : nullptr;
        // An object of the same id inside the one found is preferred. Both null and the shared
        // null object count as not found.
        if (!text || text == GetNullUIObject())
            text = root; // the text object is the one found by its key
        if (text && text != GetNullUIObject())
            text->SetText(menu.entries[j].text);
    }
}

bool CFooterUtil::Select(int menu)
{
    if (menu < 0 || menu >= static_cast<int>(menus_.size())) {
        AppLog("footer: no menu %d", menu);
        return false;
    }
    const Menu& m = menus_[static_cast<size_t>(menu)];
    const int k = FindLayout(m.layoutId);
    // Set before Raise, because the cover pass asks CurrentLayer where this footer is. When no
    // slot has the menu's layout, k is -1: the loaded layouts are all hidden and the footer is not
    // raised.
    current_ = menu;
    selected_ = ++g_selections;
    for (int i = 0; i < GetLayoutCount(); ++i) {
        if (i == k)
            WriteKeyAssignTexts(i, m);
        SetLayoutAsleep(layouts_[i], i != k);
        // The other layouts of the bar would still draw, paused, under it.
        if (i != k && layouts_[i]) {
            layouts_[i]->SetShown(false);
            // This layout is now hidden by its own footer's choice, so the mark is cleared to keep
            // ApplyCover from showing it again.
            covered_[i] = false;
        }
    }
    if (k >= 0) {
        covered_[k] = false;
        Raise();
    }
    return true;
}

int CFooterUtil::CurrentLayer() const
{
    if (current_ < 0)
        return -1;
    const int k = FindLayout(menus_[static_cast<size_t>(current_)].layoutId);
    return k >= 0 && layouts_[k] ? layers_[k] : -1;
}

void CFooterUtil::Raise()
{
    up_ = true;
    raised_ = ++g_raises;
    ApplyCover();
}

void CFooterUtil::Lower()
{
    if (!up_)
        return;
    up_ = false;
    ApplyCover();
}

// Compares each layout with the newest raised footer on its layer. Say A has stamp 1 and B stamp
// 2, both on layer 13: A's layout is hidden and marked. When B is lowered, A is on top and shows
// again, and B's layout is hidden in its turn. With neither up there is no top, and the marked
// layouts show.
void CFooterUtil::ApplyCover()
{
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    if (!mgr)
        return;
    for (CFooterUtil* f : g_liveFooters)
        for (int i = 0; i < f->GetLayoutCount(); ++i) {
            UIPlayer* layout = f->layouts_[i];
            if (!layout || mgr->LayerOf(layout) < 0) // gone with the manager's players
                continue;
            const CFooterUtil* top = nullptr;
            for (const CFooterUtil* g : g_liveFooters)
                if (g->up_ && g->CurrentLayer() == f->layers_[i] && (!top || g->raised_ > top->raised_))
                    top = g;
            const bool below = top && top != f;
            // Only a layout that is showing gets hidden and marked. One its own footer had hidden
            // stays unmarked, so it does not appear when the cover goes.
            if (below && !f->covered_[i] && layout->IsShown()) {
                layout->SetShown(false);
                f->covered_[i] = true;
            } else if (!below && f->covered_[i]) {
                layout->SetShown(true);
                f->covered_[i] = false;
            }
        }
}

UIPlayer* CFooterUtil::CurrentLayout() const
{
    if (current_ < 0)
        return nullptr;
    return GetLayout(FindLayout(menus_[static_cast<size_t>(current_)].layoutId));
}

void CFooterUtil::PauseCurrent()
{
    if (UIPlayer* p = CurrentLayout()) {
        p->Pause();
        // Once lowered, this footer is itself hidden if another is up on its layer; the mark lets
        // ResumeCurrent bring it back.
        Lower();
    }
}

void CFooterUtil::ResumeCurrent()
{
    if (UIPlayer* p = CurrentLayout()) {
        p->Resume();
        Raise();
    }
}

void CFooterUtil::Withdraw()
{
    for (int i = 0; i < GetLayoutCount(); ++i)
        if (UIPlayer* layout = layouts_[i]) {
            layout->Pause();
            layout->SetInputBlocked(true);
            layout->SetShown(false);
            covered_[i] = false;
        }
    Lower();
}

void CFooterUtil::DisableCurrentInput()
{
    if (UIPlayer* p = CurrentLayout())
        p->SetInputBlocked(true);
}

void CFooterUtil::EnableCurrentInput()
{
    if (UIPlayer* p = CurrentLayout())
        p->SetInputBlocked(false);
}

bool CFooterUtil::IsCurrentInputEnabled() const
{
    const UIPlayer* p = CurrentLayout();
    return p && !p->IsInputBlocked();
}

std::vector<const char*> CFooterUtil::CurrentTexts() const
{
    std::vector<const char*> out;
    if (current_ < 0)
        return out;
    // The pointers lead into menus_, so they hold only until SetMenuEntries, Init or Release
    // changes the entries.
    for (const FooterEntry& e : menus_[static_cast<size_t>(current_)].entries)
        out.push_back(e.text);
    return out;
}

void CFooterUtil::Release()
{
    // The layouts go before records_, because their lists were given the addresses of its
    // elements.
    for (UIPlayer*& p : layouts_)
        DeleteLayout(p);
    layoutIds_.clear();
    menus_.clear();
    records_.clear();
    current_ = -1;
    std::fill(std::begin(covered_), std::end(covered_), false);
    // Remembered because the cover pass has to run last, after this footer has left the live list,
    // so that those it covered can show again.
    const bool wasUp = up_;
    up_ = false;
    g_liveFooters.erase(std::remove(g_liveFooters.begin(), g_liveFooters.end(), this), g_liveFooters.end());
    if (wasUp)
        ApplyCover();
}

// Takes the path of a real click, so the row is the entry index plus 1. With commands {1, 4},
// button 4 is found at index 1, sent as item 2 and read back as entry 1. The first match wins;
// true means it was dispatched, not that a callback ran.
bool CFooterUtil::PressButton(int button)
{
    if (current_ < 0)
        return false;
    const Menu& m = menus_[static_cast<size_t>(current_)];
    const int slot = FindLayout(m.layoutId);
    for (size_t i = 0; i < m.entries.size(); ++i)
        if (m.entries[i].command == button && slot >= 0) {
            DispatchButton(&records_[static_cast<size_t>(slot)], FOOTER_LIST_CHOSEN, static_cast<int>(i) + 1,
                           0);
            return true;
        }
    return false;
}

CFooterUtil* CFooterUtil::ClickableFooter()
{
    CFooterUtil* best = nullptr;
    for (CFooterUtil* f : g_liveFooters) {
        const UIPlayer* p = f->CurrentLayout();
        if (p && !p->IsInputBlocked() && !p->IsPaused() && p->IsShown() &&
            (!best || f->selected_ > best->selected_))
            best = f;
    }
    return best;
}

void CFooterUtil::DispatchButton(const FooterCallbackRecord* record, int event, int item, int extra)
{
    if (current_ < 0 || !record || !record->owner || event != FOOTER_LIST_CHOSEN || item <= 0)
        return;
    const Menu& m = menus_[static_cast<size_t>(current_)];
    // Init gives the list all its rows whatever the menu's size, so a row beyond the entries can
    // be reported.
    if (item > static_cast<int>(m.entries.size())) {
        AppLog("footer: item %d past the %zu entries of menu %d", item, m.entries.size(), current_);
        return;
    }
    const int command = m.entries[static_cast<size_t>(item - 1)].command;
    switch (record->ownerKind) {
    case FOOTER_OWNER_SCREEN:
    case FOOTER_OWNER_WINDOW:
        // The owner travels as void*, so it must have been a GWindow* when it was handed to Init;
        // a pointer to another base class would be misread here.
        static_cast<GWindow*>(record->owner)->OnPCFooterCallback(this, current_, command, event, item);
        break;
    case FOOTER_OWNER_HOME_PAGE:
    case FOOTER_OWNER_CATALOGUE:
        if (g_ownerCallbacks[record->ownerKind])
            g_ownerCallbacks[record->ownerKind](record->owner, current_, command, event, item, extra);
        break;
    default:
        break;
    }
}

uint32_t FooterButtonMask(int button)
{
    return button >= 0 && button <= 8 ? BUTTON_MASKS[button] : 0;
}

PadRecord* FooterButtonToPadInput(int button)
{
    static PadRecord record{};
    // Cleared first so that no other field carries over from an earlier call. Button 1, for
    // example, then puts 0x4 in both words.
    record = PadRecord{};
    record.held = record.triggered = FooterButtonMask(button);
    return &record;
}

}  // namespace ov::app
