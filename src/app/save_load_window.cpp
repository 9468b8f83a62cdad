/*
 * Drives the save-slot screen: it shows the slot rows and the selected slot's details, and turns
 * list and pad events into cursor moves, choices and cancels. Saves and loads are started on the
 * calling thread, which then raises busy_ and leaves the waiting to worker_. List and pad input is
 * ignored until the worker has ended the request and lowered busy_. The worker reports to the
 * owner through Answer, but leaves failures in atomic codes that FrameWork collects and shows as
 * message boxes.
 */
#include "app/save_load_window.h"

#include "app/app_log.h"
#include "host/base/log.h"
#include "host/window/dialogs.h"
#include "app/document_link.h"
#include "app/layout_link.h"
#include "app/main_screens.h"
#include "app/screen_flags.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "model/home_entry.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "platform/p_sound_front.h"
#include "platform/startup_dialogs.h"
#include "platform/main_window.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;
using namespace ov::core;
using namespace ov::host;

namespace ov::app {

namespace {

constexpr const char* LIST_LAYOUT = "UI/020_SAVELOAD.MNU";
constexpr const char* NAME_LAYOUT = "UI/030_SET_NAME.MNU";
constexpr const char* FOOT_LAYOUT = "UI/000_CMN_FOOT.MNU";
constexpr int LIST_LAYER = 17, NAME_LAYER = 18, FOOT_LAYER = 19;
constexpr int NAME_MAX_CHARS = 9;
// The dialog gets the limit in characters; this one cuts whatever name reaches StartNewGame,
// including one that never went through the dialog.
constexpr size_t NAME_MAX_BYTES = 36;
constexpr int HOLD_FRAMES = 300;

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Blocks until the request reports something other than 0, which means it is still running. There
// is no timeout, so this belongs on the worker thread; the short sleep keeps the loop from using
// up a core.
void Wait(SaveDataRequest& request, int* result)
{
    while ((*result = request.Poll()) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

GWinSaveLoad::GWinSaveLoad(int mode) : GWindow(0, 0, 0, 0), mode_(mode) {}

GWinSaveLoad::~GWinSaveLoad()
{
    // The worker's lambda uses this object's members, so it has to finish before anything is torn
    // down. Destroying a std::thread that is still joinable would also end the program.
    JoinWorker();
    ReleaseLayouts();
}

// Does nothing when no worker was started or it was already joined, so repeated calls are fine. It
// must not be called from a callback running on the worker, because a thread cannot join itself.
void GWinSaveLoad::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void GWinSaveLoad::ReleaseLayouts()
{
    DeleteLayout(list_);
    DeleteLayout(name_);
    DeleteLayout(footer_);
}

void GWinSaveLoad::OnCreate()
{
    list_ = CreateLayoutOnLayer(LIST_LAYOUT, LIST_LAYER);
    name_ = CreateLayoutOnLayer(NAME_LAYOUT, NAME_LAYER);
    footer_ = CreateLayoutOnLayer(FOOT_LAYOUT, FOOT_LAYER);
    SetLayoutTextByKey(
        list_, CalcNameHash("SL_TITLE"),
        TextForKeyName(mode_ == SAVELOAD_MODE_NEW_GAME ? "ID_SAVELOAD_TITLE_NEW" : "ID_SAVELOAD_TITLE_LOAD"));
    // Comes before ShowSlots, which builds the rows and the detail text from these descriptions.
    readSlotDescriptions();
    if (list_) {
        if (auto* list = dynamic_cast<UIListObject*>(list_->GetListObject(0))) {
            // The window passes itself as the data pointer, which OnListEvent casts back; the list
            // must not send events after the window is gone.
            list->SetListEventFn(OnListEvent, this);
            list->SetItemCount(0, SAVE_SLOTS, 0, false);
            list->SetHoverTracking(1);
            list->SetPointerInput(1);
        }
        SetLayoutAsleep(list_, false);
        list_->SetAnimState(0);
    }
    ShowSlots();
    SetVisible(true);
}

std::string GWinSaveLoad::RowText(int slot) const
{
    const SaveDescription& d = SlotDescription(slot);
    if (d.IsEmpty())
        return TextForKeyName("ID_SAVELOAD_EMPTY")[0] ? TextForKeyName("ID_SAVELOAD_EMPTY") : "----";
    // The name fills a fixed array and may have no terminating zero when it is full, so the length
    // is bounded by the array's size.
    return std::string(d.corpsName.data(), strnlen(d.corpsName.data(), d.corpsName.size()));
}

std::string SlotDetailText(const SaveDescription& d)
{
    if (d.IsEmpty())
        return {};
    std::string out;
    char buf[64];
    // Appends label, space, value and tail. Turn 3 of 20 becomes the label followed by " 3/", and
    // the limit "20" is added separately because it has no label.
    auto number = [&](const char* labelId, int value, const char* after) {
        std::snprintf(buf, sizeof(buf), " %d", value);
        out += TextForKeyName(labelId);
        out += buf;
        out += after;
    };
    const size_t mapLength = strnlen(d.mapName.data(), d.mapName.size());
    if (mapLength > 0) {
        // A game in progress: its map, turn, phase and the sides in play.
        out.append(d.mapName.data(), mapLength);
        out += "  ";
        number("ID_SAVELOAD_TURN", d.turn, "/");
        std::snprintf(buf, sizeof(buf), "%d", d.turnLimit);
        out += buf;
        // The value becomes part of the text key, so 2 looks up ID_SAVELOAD_PHASE_2. Values
        // outside 1 to 6 leave the phase out.
        if (d.phaseValue >= 1 && d.phaseValue <= 6) {
            std::snprintf(buf, sizeof(buf), "ID_SAVELOAD_PHASE_%d", d.phaseValue);
            out += "  ";
            out += TextForKeyName(buf);
        }
        out += "  ";
        number("ID_SAVELOAD_SIDES", d.sideCount, "\n");
    }
    const std::time_t t = static_cast<std::time_t>(d.time);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024/1.
    std::snprintf(buf, sizeof(buf), "%d/%d/%d %d:%02d:%02d  ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    out += buf;
    number("ID_SAVELOAD_INVEST", d.investPercent, "%  ");
    number("ID_SAVELOAD_FUNDS", d.funds, "\n");
    static const char* const classes[3] = {"ID_SAVELOAD_CLASS_AIR", "ID_SAVELOAD_CLASS_LAND",
                                           "ID_SAVELOAD_CLASS_SEA"};
    for (size_t i = 0; i < 3; ++i) {
        std::snprintf(buf, sizeof(buf), " %d (x%d)  ", d.classCounts[i], d.classFactors[i]);
        out += TextForKeyName(classes[i]);
        out += buf;
    }
    number("ID_SAVELOAD_CHARACTERS", d.characters, "");
    return out;
}

void GWinSaveLoad::ShowSlots()
{
    for (int slot = 0; slot < SAVE_SLOTS; ++slot) {
        char key[32];
        std::snprintf(key, sizeof(key), "SL_ROW_TXT_%d", slot);
        SetLayoutTextByKey(list_, CalcNameHash(key), RowText(slot).c_str());
    }
    SetLayoutTextByKey(list_, CalcNameHash("SL_DETAIL"), SlotDetailText(SlotDescription(slot_)).c_str());
}

void GWinSaveLoad::OnListEvent(int event, int a, int, void* data)
{
    auto* self = static_cast<GWinSaveLoad*>(data);
    if (!self || self->busy_ || self->closing_)
        return;
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
    case UI_LIST_EVENT_ROW_HOVER:
        // A negative row means no slot, so the cursor stays where it is.
        if (a >= 0)
            self->MoveCursor(a);
        break;
    case UI_LIST_EVENT_DECIDE:
        // Moves first so that Choose, which works on slot_, acts on the row decided. A row out of
        // range leaves slot_ alone and the current slot is chosen.
        self->MoveCursor(a);
        self->Choose();
        break;
    case UI_LIST_EVENT_CANCEL:
        self->Cancel();
        break;
    default:
        break;
    }
}

void GWinSaveLoad::MoveCursor(int slot)
{
    if (slot < 0 || slot >= SAVE_SLOTS || slot == slot_)
        return;
    // Set before the list's cursor is moved: if the list reports that move back through
    // OnListEvent, the slot already matches and the call returns at once.
    slot_ = slot;
    // A move that did not come from the list (the pad without the list's own
    // keys, a test) puts the list's cursor on the slot shown.
    if (list_)
        if (auto* list = dynamic_cast<UIListObject*>(list_->GetListObject(0)); list && list->GetCursorRow() != slot)
            list->SetCursor(0, 0, 0, slot, true);
    ShowSlots();
}

// A new game takes two choices: the first sets confirming_ and shows whether the slot would be
// overwritten, the second opens the name entry. Continue and load start at once, but only on a
// slot that holds a save. In save mode nothing happens.
void GWinSaveLoad::Choose()
{
    if (busy_)
        return;
    if (mode_ == SAVELOAD_MODE_NEW_GAME) {
        if (confirming_) {
            ConfirmSlot();
            return;
        }
        confirming_ = true;
        SetLayoutTextByKey(
            list_, CalcNameHash("SL_HELP"),
            TextForKeyName(SlotHoldsSave(slot_) ? "ID_SAVELOAD_OVERWRITE" : "ID_SAVELOAD_NEW"));
        p_se_play(se::OPEN, 0);
    } else if (mode_ == SAVELOAD_MODE_CONTINUE || mode_ == SAVELOAD_MODE_LOAD) {
        if (!SlotHoldsSave(slot_)) {
            AppLog("slot %d holds no save", slot_);
            return;
        }
        StartLoad();
    }
}

void GWinSaveLoad::Cancel()
{
    if (busy_)
        return;
    // The first cancel only withdraws the pending confirmation; the window closes on the next one.
    if (confirming_) {
        confirming_ = false;
        SetLayoutTextByKey(list_, CalcNameHash("SL_HELP"), "");
        p_se_play(se::CANCEL, 0);
        return;
    }
    closing_ = true;
    if (list_)
        list_->SetAnimState(4, true);
    p_se_play(se::CANCEL, 0);
    // Sent on the calling thread, as no worker takes part in a cancel.
    Answer(0);
}

void GWinSaveLoad::ConfirmSlot()
{
    AppLog("Open Input Window");
    char typed[256] = "";
    // A dismissed dialog and an empty name are treated alike: the confirmation is dropped and
    // nothing is written.
    if (!ShowNameEntryDialog(nullptr, nullptr, "", nullptr, typed, NAME_MAX_CHARS) || !typed[0]) {
        confirming_ = false;
        p_se_play(se::CANCEL, 0);
        return;
    }
    StartNewGame(typed);
}

bool GWinSaveLoad::StartNewGame(const std::string& sjisName)
{
    if (busy_ || sjisName.empty())
        return false;
    confirming_ = false;
    // The name, story position and corps slot are set before SaveSystemData is called, so that the
    // first save is made from the new game's values.
    SetDocumentCorpsName(sjisName.substr(0, NAME_MAX_BYTES).c_str());
    SetStoryIndex(0);
    SetStoryValue(0);
    SystemDataRecord& record = GetSystemDataRecord();
    record.SetCorpsSlot(0);
    // The new corps is the first slot's; the save slot is the player's choice.
    const SystemDataSave save = SaveSystemData(Now());
    // The hold is taken before the request starts and must be released on every path: right here
    // if the start fails, otherwise by the worker once the request has ended.
    p_pad_set_hold(1, HOLD_FRAMES);
    if (!request_.StartGameSave(slot_, save)) {
        p_pad_clear_hold(1);
        return false;
    }
    StartScreenFade(3, 20, 0);
    busy_ = true;
    savePending_ = true;
    // An earlier worker may have finished and still be joinable, and assigning a new thread over a
    // joinable one ends the program.
    JoinWorker();
    worker_ = std::thread([this] {
        int r = 0;
        Wait(request_, &r);
        request_.End();
        p_pad_clear_hold(1);
        savePending_ = false;
        if (r != SAVE_RESULT_DONE)
            AppLog("new game: the save into slot %d failed (%d)", slot_, r);
        StartScreenFade(1, 20, 0);
        // A failed save keeps the slot screen: the main thread tells the player.
        if (r != SAVE_RESULT_DONE)
            saveFailure_ = r;
        // Lowered after the failure code is stored, so whoever sees the window idle can also see
        // the failure.
        busy_ = false;
        if (p_is_quit_requested())
            return;
        // The new corps enters the home base as a loaded one: it takes its
        // first adjutant there.
        ov::model::SetHomeEntryReason(ov::model::HOME_ENTRY_LOADED, 0);
        // Only a written save is answered. After a failure the owner hears nothing and the slot
        // screen takes input again.
        if (r == SAVE_RESULT_DONE)
            Answer(1);
    });
    p_se_play(se::DECIDE, 0);
    return true;
}

bool GWinSaveLoad::StartSave()
{
    if (busy_)
        return false;
    mode_ = SAVELOAD_MODE_SAVE;
    // A negative slot number falls back to slot 0.
    slot_ = std::max(p_savedata_get_slot(), 0);
    const SystemDataSave save = SaveSystemData(Now());
    p_pad_set_hold(1, HOLD_FRAMES);
    if (!request_.StartGameSave(slot_, save)) {
        p_pad_clear_hold(1);
        return false;
    }
    StartScreenFade(3, 20, 0);
    busy_ = true;
    JoinWorker();
    worker_ = std::thread([this] {
        int r = 0;
        Wait(request_, &r);
        request_.End();
        p_pad_clear_hold(1);
        if (r != SAVE_RESULT_DONE) {
            AppLog("save: the save into slot %d failed (%d)", slot_, r);
            StartScreenFade(1, 20, 0);
            saveFailure_ = r;
        }
        busy_ = false;
        // Unlike a new game, a failed save is answered too, with 0. Nothing is answered once the
        // program is quitting.
        if (!p_is_quit_requested())
            Answer(r == SAVE_RESULT_DONE ? 2 : 0);
    });
    p_se_play(se::DECIDE, 0);
    return true;
}

void GWinSaveLoad::StartLoad()
{
    p_pad_set_hold(0, HOLD_FRAMES);
    if (!request_.StartGameLoad(slot_)) {
        p_pad_clear_hold(0);
        return;
    }
    StartScreenFade(3, 20, 0);
    busy_ = true;
    JoinWorker();
    worker_ = std::thread([this] {
        int r = 0;
        Wait(request_, &r);
        // Stays negative when the read fails or the image is refused, which is what the check
        // further down tests.
        int kind = -1;
        if (r == SAVE_RESULT_DONE && mode_ == SAVELOAD_MODE_LOAD) {
            // Loaded over a running game: the image is only checked here; the
            // load screen applies it on the main thread once that game has gone.
            if (CheckSystemDataImage(request_.LoadedData(), request_.LoadedSize()))
                kind = KIND_LOAD;
        } else if (r == SAVE_RESULT_DONE) {
            kind = LoadSystemData(request_.LoadedData(), request_.LoadedSize());
        }
        // Has to follow the branches above, which still read the request's loaded data.
        request_.End();
        p_pad_clear_hold(0);
        busy_ = false;
        if (p_is_quit_requested())
            return;
        if (kind < 0) {
            // Refused: the player is told on the main thread and stays here.
            StartScreenFade(1, 20, 0);
            // FrameWork takes 0 as no failure, so a save that was read but refused is stored as 1.
            // A failed read stores its own result, which Wait guarantees is not 0.
            loadFailure_ = r == SAVE_RESULT_DONE ? 1 : r;
            return;
        }
        // A loaded game enters the home base as after a load.
        ov::model::SetHomeEntryReason(ov::model::HOME_ENTRY_LOADED, 0);
        // Stored before the answer so that the callback can already read it through GetResult.
        result_ = kind;
        Answer(mode_ == SAVELOAD_MODE_LOAD ? 2 : 3);
    });
}

void GWinSaveLoad::Answer(int answer)
{
    if (callback_)
        callback_(answer, callbackData_);
}

// Returns -1 while input is blocked, otherwise the window's id. With a layout the list's own
// events do the work; without one, at most one action is taken per call, and moves stop at the
// first and last slot.
int GWinSaveLoad::ProcessPad()
{
    if (busy_ || closing_)
        return -1;
    const PadRecord* pad = p_pad_get_state(0);
    if (pad && !list_) {
        // Without the slot layout the pad drives the list itself.
        if (pad->triggered & 0x800)
            MoveCursor(std::min(slot_ + 1, SAVE_SLOTS - 1));
        else if (pad->triggered & 0x200)
            MoveCursor(std::max(slot_ - 1, 0));
        else if (pad->triggered & 0x4)
            Choose();
        else if (pad->triggered & 0x2)
            Cancel();
    }
    return GetId();
}

void GWinSaveLoad::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
    // exchange reads and clears the code in one step, so a failure is shown once and a code the
    // worker stores meanwhile is not lost.
    if (const int failure = saveFailure_.exchange(0))
        ShowSaveFailure(failure);
    if (const int failure = loadFailure_.exchange(0))
        ShowLoadFailure(failure);
}

void GWinSaveLoad::ShowLoadFailure(int result)
{
    OV_LOG_WARN("app", "the save in slot %d cannot be loaded (%d): it is damaged or unreadable", slot_, result);
    char text[160];
    // Slots count from 0 inside and from 1 for the player, so slot 0 is shown as 1 while the log
    // keeps 0.
    std::snprintf(text, sizeof(text), "ロードできませんでした。\nスロット %d のセーブデータが壊れているか、読み込めません。",
                  slot_ + 1);
    ShellMessageBox(GetMainWindow(), text, "ロードエラー", HOST_MB_OK);
    p_se_play(se::CANCEL, 0);
    ShowSlots();
}

void GWinSaveLoad::ShowSaveFailure(int result)
{
    const std::string folder = ShellSaveFolder();
    OV_LOG_WARN("app", "the save into slot %d failed (%d): %s cannot be written", slot_, result,
                folder.c_str());
    // Built as a string because the folder's path can have any length.
    const std::string text = "セーブできませんでした。\nセーブフォルダ " + folder +
                             " に書き込めません。\n空き容量と書き込み権限を確かめてください。";
    ShellMessageBox(GetMainWindow(), text.c_str(), "セーブエラー", HOST_MB_OK);
    p_se_play(se::CANCEL, 0);
    ShowSlots();
}

}  // namespace ov::app
