/*
 * Runs the options window: four tabs of rows described by one table, edited through working values
 * and written to the live game options at each change. Build creates or wakes the layouts, takes a
 * snapshot of the options and opens the first tab. List events, the wheel, arrow clicks and the
 * footer then change rows, save or cancel. Cancelling puts the snapshot back, while saving runs
 * over several frames, polled by FrameWork, and closes the window when it ends. The closed_,
 * closing_ and saving_ flags hold off input that comes at the wrong time.
 */
#include "app/config_window.h"

#include "app/app_log.h"
#include "app/layout_link.h"
#include "app/standin_sound.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "platform/p_sound_front.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;

namespace ov::app {

// One option row: its tab and row, the choices it offers and its field.
struct GWinConfig::Item
{
    // An item's field is found through word, else byte, else arrayIndex, so a row with both
    // pointers null needs an index from 0 to 5.
    int tab, row, choices;
    bool volume;
    int32_t GameOptions::*word;
    uint8_t GameOptions::*byte;
    int arrayIndex; // for the SLG overlay bytes: 0-2 of A, 3-5 of B
};

namespace {

// The order matters: entries 0-3 are indexed by tab number and entry 4 is the tab bar (TAB_BAR).
constexpr const char* LAYOUT_FILES[6] = {
    "UI/010_OPT_WINDOW.MNU", "UI/011_OPT_SLG.MNU", "UI/012_OPT_BATTLE.MNU",
    "UI/013_OPT_SYSTEM.MNU", "UI/014_OPT_WIN.MNU", "UI/013_OPT_SYSTEM_SCREEN.MNU",
};
// "オン" and "オフ" in the game's text code.
constexpr const char* kOnText = "\x83\x49\x83\x93";
constexpr const char* kOffText = "\x83\x49\x83\x74";
constexpr int LAYOUT_LAYERS[6] = {18, 18, 18, 18, 17, 19};
constexpr int TAB_BAR = 4;
// Caps the rows the system tab's list offers, whatever number the item table holds for it.
constexpr int SYSTEM_ROWS_REACHABLE = 5;
// The box a click on a value's arrow lands in, from the arrow text's place:
// the row's height and a little to either side of the glyph.
constexpr float ARROW_BOX[4] = {-8, -36, 44, 48};
// These are snprintf formats, each filled with one row number counted from 1.
constexpr const char* TAB_HELP[CONFIG_TABS] = {"ID_CONFIG_WINDOW_%02d", "ID_CONFIG_SLG_%02d",
                                               "ID_CONFIG_BATTLE_%02d", "ID_CONFIG_SYSTEM_%02d"};

// Describes a two-choice switch kept in a single byte of the options.
#define BYTE_ITEM(tab, row, field)                                                                           \
    {                                                                                                        \
        tab, row, 2, false, nullptr, &GameOptions::field, -1                                                 \
    }

// Rows are found by their tab and row numbers, not by their place here. Tab 1 is the fullest with
// rows 0-7, which is also the range ItemValue accepts.
const GWinConfig::Item ITEMS[] = {
    BYTE_ITEM(0, 0, windowOpt1),
    BYTE_ITEM(0, 1, showIncome),
    BYTE_ITEM(0, 2, showBuildDlg),
    BYTE_ITEM(0, 3, showSwerve),
    BYTE_ITEM(0, 4, showTurnEnd),
    BYTE_ITEM(0, 5, askSupply),
    BYTE_ITEM(0, 6, windowOpt7),
    {1, 0, 2, false, nullptr, nullptr, 0},
    {1, 1, 2, false, nullptr, nullptr, 1},
    {1, 2, 2, false, nullptr, nullptr, 2},
    {1, 3, 2, false, nullptr, nullptr, 3},
    {1, 4, 2, false, nullptr, nullptr, 4},
    {1, 5, 2, false, nullptr, nullptr, 5},
    BYTE_ITEM(1, 6, slgViewToggle),
    BYTE_ITEM(1, 7, slgOwnerColours),
    BYTE_ITEM(2, 0, showFightCond),
    BYTE_ITEM(2, 1, battleOpt2),
    BYTE_ITEM(2, 2, intercept),
    {3, 0, CONFIG_VOLUME_CHOICES, true, &GameOptions::bgmVolume, nullptr, -1},
    {3, 1, CONFIG_VOLUME_CHOICES, true, &GameOptions::seVolume, nullptr, -1},
    {3, 2, CONFIG_VOLUME_CHOICES, true, &GameOptions::voiceVolume, nullptr, -1},
    BYTE_ITEM(3, 3, bombAnim),
    BYTE_ITEM(3, 4, movingEffect),
};
#undef BYTE_ITEM

// Indexes 3-5 continue into the second array: 4 is slgOverlayB[1].
uint8_t* SlgByte(GameOptions& o, int index)
{
    return index < 3 ? &o.slgOverlayA[static_cast<size_t>(index)]
                     : &o.slgOverlayB[static_cast<size_t>(index - 3)];
}

int ReadField(const GWinConfig::Item& item, GameOptions& o)
{
    if (item.word)
        return o.*item.word;
    if (item.byte)
        return o.*item.byte;
    return *SlgByte(o, item.arrayIndex);
}

void WriteField(const GWinConfig::Item& item, GameOptions& o, int v)
{
    if (item.word)
        o.*item.word = v;
    else if (item.byte)
        o.*item.byte = static_cast<uint8_t>(v);
    else
        *SlgByte(o, item.arrayIndex) = static_cast<uint8_t>(v);
}

} // namespace

void ApplySoundOptions()
{
    const GameOptions* o = GetGameOptions();
    p_bgm_set_volume(o->bgmVolume);
    p_voice_set_volume(o->voiceVolume);
    // The switch mutes by sending volume 0, so seVolume keeps its setting for when effects are
    // turned on again.
    p_se_set_volume(o->se ? o->seVolume : 0);
    SetVoiceEnabled(o->voice != 0);
    for (int i = 0; i < VOICE_SWITCHES; ++i)
        SetVoiceSwitch(i, o->voiceSwitches[static_cast<size_t>(i)]);
}

void ApplyMapDisplayOptions()
{
    // The document's overlay masks, view toggle and owner colours are read by
    // the tactical map when a game starts; nothing of them is shown before.
}

GWinConfig::~GWinConfig()
{
    request_.End();
    ReleaseLayouts();
}

void GWinConfig::Reset()
{
    // Forgets the pointers without deleting anything; layouts that exist must go through
    // ReleaseLayouts first.
    layouts_.fill(nullptr);
    closed_ = true;
}

void GWinConfig::ReleaseLayouts()
{
    for (UIPlayer*& p : layouts_)
        DeleteLayout(p);
    footer_.reset();
}

const GWinConfig::Item* GWinConfig::FindItem(int tab, int row)
{
    for (const Item& item : ITEMS)
        if (item.tab == tab && item.row == row)
            return &item;
    return nullptr;
}

int GWinConfig::RowCount(int tab) const
{
    int n = 0;
    for (const Item& item : ITEMS)
        n += item.tab == tab;
    return tab == CONFIG_SYSTEM_TAB ? std::min(n, SYSTEM_ROWS_REACHABLE) : n;
}

int& GWinConfig::Value(int tab, int row)
{
    // No range check here, unlike ItemValue: callers pass the tab and row of a table item.
    return values_[static_cast<size_t>(tab)][static_cast<size_t>(row)];
}

int GWinConfig::ItemValue(int tab, int row) const
{
    return tab >= 0 && tab < CONFIG_TABS && row >= 0 && row < 8
               ? values_[static_cast<size_t>(tab)][static_cast<size_t>(row)]
               : -1;
}

void GWinConfig::Build()
{
    closing_ = false;
    itemsLoaded_ = false;
    // The tab bar stands for the whole set: once it exists, reopening the window reuses the
    // layouts.
    if (!layouts_[TAB_BAR]) {
        for (int i = 0; i < 6; ++i)
            layouts_[static_cast<size_t>(i)] = CreateLayoutOnLayer(LAYOUT_FILES[i], LAYOUT_LAYERS[i]);
    }
    SetLayoutAsleep(layouts_[TAB_BAR], false);
    if (layouts_[TAB_BAR])
        layouts_[TAB_BAR]->SetAnimState(0);
    if (UIPlayer* bar = layouts_[TAB_BAR]) {
        // The tab bar's own arrows are not used: the tabs are chosen by themselves.
        for (const char* arrow : {"OPT_TAB_L", "OPT_TAB_R"}) {
            UIBaseObject* o = bar->FindObject(CalcNameHash(arrow));
            if (o && o != GetNullUIObject())
                o->SetVisible(false);
        }
    }
    if (UIPlayer* bar = layouts_[TAB_BAR])
        if (auto* list = dynamic_cast<UIListObject*>(bar->GetListObject(0))) {
            list->SetListEventFn(OnTabListEvent, this);
            list->SetItemCount(0, CONFIG_TABS, 0, false);
            list->SetPointerInput(1);
        }
    for (int t = 0; t < CONFIG_TABS; ++t)
        if (UIPlayer* p = layouts_[static_cast<size_t>(t)])
            if (auto* list = dynamic_cast<UIListObject*>(p->GetListObject(0))) {
                list->SetListEventFn(OnRowListEvent, this);
                list->SetItemCount(0, RowCount(t), 0, false);
                list->SetHoverTracking(1);
                list->SetPointerInput(1);
            }
    // Needs the layouts in place, because it also writes the value texts into them.
    LoadItems();
    p_se_play(se::SWITCH, 0);
    footer_ = std::make_unique<CFooterUtil>();
    footer_->InitSingleMenu(2, this, FOOTER_OWNER_WINDOW, 19,
                            {{0, "ID_CONFIG_DONE"}, {2, "ID_CONFIG_CANCEL"}});
    footer_->Select(0);
    // No tab counts as current, so SelectTab doesn't return early when the window reopens on the
    // tab it was left on.
    tab_ = -1;
    SelectTab(CONFIG_WINDOW_TAB);
    SetVisible(true);
    // Cleared last: after Reset or an earlier close, the callbacks ignore events raised while the
    // lists and footer are being set up.
    closed_ = false;
}

void GWinConfig::LoadItems()
{
    // The snapshot is taken before any edit, and RestoreOptions reads it back on cancel.
    WriteGameOptions(*GetGameOptions(), saved_.data());
    GameOptions& o = *GetGameOptions();
    // Folds any stored number into the offered choices. The second remainder handles negatives:
    // with two choices, -1 gives -1, then 1, then 1; a stored 5 gives 1.
    for (const Item& item : ITEMS)
        Value(item.tab, item.row) = ((ReadField(item, o) % item.choices) + item.choices) % item.choices;
    itemsLoaded_ = true;
    ShowValues();
}

void GWinConfig::ShowValues()
{
    for (const Item& item : ITEMS) {
        // The key names the text object by tab and row, such as OPT_VALUE_3_1 for the effects
        // volume.
        char key[40], text[16];
        std::snprintf(key, sizeof(key), "OPT_VALUE_%d_%d", item.tab, item.row);
        std::snprintf(text, sizeof(text), "%d", Value(item.tab, item.row));
        // The window tab's switches are all on at 0.
        if (item.tab == 0)
            std::snprintf(text, sizeof(text), "%s", Value(item.tab, item.row) == 0 ? kOnText : kOffText);
        SetLayoutTextByKey(layouts_[static_cast<size_t>(item.tab)], CalcNameHash(key), text);
    }
}

void GWinConfig::StoreItems()
{
    // Before the first load the working values don't mirror the options, and storing them would
    // overwrite the player's settings.
    if (!itemsLoaded_)
        return;
    GameOptions& o = *GetGameOptions();
    // Writes every item, not just the changed one, so values folded into range by LoadItems reach
    // the options too.
    for (const Item& item : ITEMS)
        WriteField(item, o, Value(item.tab, item.row));
    ApplySoundOptions();
    ApplyMapDisplayOptions();
    ShowValues();
}

void GWinConfig::RestoreOptions()
{
    // Sound and map settings must be applied again after this, since edits took effect as they
    // were made.
    ReadGameOptions(saved_.data(), *GetGameOptions());
    ApplySoundOptions();
    ApplyMapDisplayOptions();
    // Brings the working values back in step with the restored options; the shown texts are
    // rewritten by LoadItems at the next opening.
    for (const Item& item : ITEMS)
        Value(item.tab, item.row) =
            ((ReadField(item, *GetGameOptions()) % item.choices) + item.choices) % item.choices;
}

void GWinConfig::SelectTab(int tab)
{
    // The tab can't change during a save. Choosing the current tab again does nothing, so its row
    // stays selected.
    if (saving_ || tab < 0 || tab >= CONFIG_TABS || tab == tab_)
        return;
    tab_ = tab;
    row_ = 0;
    for (int i = 0; i < CONFIG_TABS; ++i) {
        UIPlayer* p = layouts_[static_cast<size_t>(i)];
        // Only the chosen tab's layout stays awake; the other three sleep and are hidden.
        SetLayoutAsleep(p, i != tab_);
        if (p)
            p->SetShown(i == tab_);
        if (p && i == tab_)
            p->SetAnimState(0);
    }
    char key[40];
    // row_ was just set to 0, so the window tab asks for ID_CONFIG_WINDOW_01.
    std::snprintf(key, sizeof(key), TAB_HELP[tab_], row_ + 1);
    SetLayoutTextByKey(layouts_[static_cast<size_t>(tab_)], 0x69913420u, TextForKeyName(key));
}

void GWinConfig::OnTabListEvent(int event, int a, int, void* data)
{
    auto* self = static_cast<GWinConfig*>(data);
    if (self->closed_ || self->closing_)
        return;
    // Moving along the bar is enough to switch tabs, with no need to confirm. SelectTab drops an
    // index outside the four tabs.
    if (event == UI_LIST_EVENT_DECIDE || event == UI_LIST_EVENT_COLUMN_MOVED ||
        event == UI_LIST_EVENT_ROW_MOVED)
        self->SelectTab(a);
}

void GWinConfig::OnRowListEvent(int event, int a, int, void* data)
{
    auto* self = static_cast<GWinConfig*>(data);
    if (self->closed_ || self->closing_)
        return;
    if (event == UI_LIST_EVENT_ROW_MOVED || event == UI_LIST_EVENT_ROW_HOVER) {
        if (a >= 0)
            self->SelectRow(a);
    } else if (event == UI_LIST_EVENT_DECIDE) {
        // The row is selected first because DecideRow works on row_.
        self->SelectRow(a);
        self->DecideRow();
    }
}

void GWinConfig::SelectRow(int row)
{
    // A row outside the current tab leaves the selection as it was.
    if (row >= 0 && row < RowCount(tab_))
        row_ = row;
}

void GWinConfig::StepItem(int delta)
{
    const Item* item = FindItem(tab_, row_);
    // The movingEffect row is not stepped by the wheel or arrows; DecideRow switches it.
    if (!item || saving_ || item->byte == &GameOptions::movingEffect)
        return;
    // Volumes stop at both ends. Switches wrap upwards only: stepping up from 1 gives 2 % 2 = 0,
    // while stepping down from 0 is held at 0.
    int& v = Value(tab_, row_);
    if (item->volume)
        v = std::clamp(v + delta, 0, item->choices - 1);
    else
        v = (std::max(v + delta, 0)) % item->choices;
    // Stores at once, so a volume change is heard while the window is still open.
    StoreItems();
}

void GWinConfig::DecideRow()
{
    const Item* item = FindItem(tab_, row_);
    // Volume rows have no on and off to flip, so a decision leaves them alone.
    if (!item || item->volume || saving_)
        return;
    int& v = Value(tab_, row_);
    v = v == 0 ? 1 : 0;
    StoreItems();
}

void GWinConfig::StartSave()
{
    if (saving_)
        return;
    // If the save can't start, saving_ stays false and the window stays open, so the player can
    // try again or cancel.
    if (!request_.StartSystemSave()) {
        AppLog("options: the save could not start");
        return;
    }
    // From here until FrameWork sees the result, tab changes, edits and cancelling are refused.
    saving_ = true;
    if (footer_)
        footer_->PauseCurrent();
}

void GWinConfig::CloseWindow()
{
    for (UIPlayer* p : layouts_)
        if (p)
            p->SetAnimState(4, true);
    Closed();
}

void GWinConfig::Closed()
{
    // The flags are set before the callback runs, so if it opens the window again, nothing here
    // undoes that.
    closed_ = true;
    closing_ = true;
    SetVisible(false);
    if (closeCallback_)
        closeCallback_(0, closeData_);
}

void GWinConfig::OnPCFooterCallback(void*, int, int command, int, int)
{
    if (closed_ || closing_)
        return;
    // The numbers match the footer entries made in Build. A second save request is turned away by
    // StartSave, so only cancel tests saving_ here.
    if (command == 0) {
        StartSave();
    } else if (command == 2 && !saving_) {
        RestoreOptions();
        CloseWindow();
    }
}

int GWinConfig::ProcessPad()
{
    if (closed_ || closing_ || saving_)
        return 0;
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return 0;
    // At most one action is taken per call: cancelling comes before saving, then the wheel, then a
    // click.
    if (pad->triggered & 0x2) {
        RestoreOptions();
        CloseWindow();
    } else if (pad->triggered & 0x1000) {
        StartSave();
    } else if (pad->wheel != 0) {
        // The wheel changes the value of the row under the cursor.
        StepItem(pad->wheel > 0 ? 1 : -1);
    } else if (pad->triggered & PAD_LEFT) {
        ClickArrows(float(pad->pointerX), float(pad->pointerY));
    }
    return 0;
}

void GWinConfig::ClickArrows(float x, float y)
{
    // The arrows beside a value step it down or up, as the wheel does.
    UIPlayer* layout = tab_ >= 0 ? layouts_[static_cast<size_t>(tab_)] : nullptr;
    for (const Item& item : ITEMS) {
        // Rows of the other tabs are passed over, since their layouts are hidden.
        if (item.tab != tab_)
            continue;
        for (int step : {-1, 1}) {
            char key[40];
            std::snprintf(key, sizeof(key), step < 0 ? "OPT_DEC_%d_%d" : "OPT_INC_%d_%d", item.tab, item.row);
            if (LayoutObjectHit(layout, CalcNameHash(key), x, y, ARROW_BOX[0], ARROW_BOX[1], ARROW_BOX[2],
                                ARROW_BOX[3])) {
                // StepItem changes the selected row, so the clicked arrow's row must be selected
                // first.
                SelectRow(item.row);
                StepItem(step);
                // One click gives one step at most, even if it falls within two arrow boxes.
                return;
            }
        }
    }
}

void GWinConfig::FrameWork(uint32_t time)
{
    // Children run before the test below, so they are updated even when no save is under way.
    FrameWorkChildren(time);
    if (closed_ || !saving_)
        return;
    const int r = request_.Poll();
    // Zero means the save is still running; the next frame asks again.
    if (r == 0)
        return;
    request_.End();
    // Cleared before closing, because a close callback that reopens the window needs SelectTab,
    // which refuses to work during a save.
    saving_ = false;
    // A failed write is only logged: the window still closes, and the changed options stay in
    // force in memory.
    if (r != SAVE_RESULT_DONE)
        AppLog("options: SYSTEM.SAV was not written (%d)", r);
    CloseWindow();
}

}  // namespace ov::app
