// GWinSaveLoad: the five save slots with their descriptions, opened by the
// main menu: in new-game mode the player picks a slot, confirms, types the
// corps name and the first save is written; in continue mode a used slot is
// loaded and its system data applied. The save-data request runs on a worker
// thread that reports through the owner's callback; the window joins it
// before it goes, so it is never deleted while the worker may run.
#pragma once

#include "app/gwindow.h"
#include "app/system_data_service.h"

#include <atomic>
#include <string>
#include <thread>

namespace ov::ui { class UIPlayer; }

namespace ov::app {

constexpr int SAVELOAD_MODE_SAVE = 0;
constexpr int SAVELOAD_MODE_NEW_GAME = 1;
constexpr int SAVELOAD_MODE_LOAD = 2;
constexpr int SAVELOAD_MODE_CONTINUE = 3;

// Answers of the result callback: 0 cancelled or failed, 1 new game saved,
// 2 loaded (or, after StartSave, saved), 3 continued (the window kind is
// GetResult). A load (mode 2) only checks the slot's save and answers with
// the load screen's kind as GetResult: that screen applies the save on the
// main thread. The callback comes on the worker thread.
using SaveLoadCallback = void (*)(int answer, void* data);

// The detail lines of a used slot (Shift-JIS, lines split by "\n"): for a
// game in progress its map, turn of the turn limit, phase and sides in play;
// then the time of saving, the investment percentage and the funds; then the
// hangar units by class with their investment factors and the characters.
// Empty for an empty slot.
std::string SlotDetailText(const SaveDescription& d);

class GWinSaveLoad : public GWindow
{
public:
    explicit GWinSaveLoad(int mode);
    ~GWinSaveLoad() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void OnCreate() override;
    void OnChildNotify(int, int) override {}

    void SetCallback(SaveLoadCallback callback, void* data) { callback_ = callback, callbackData_ = data; }
    void SetNewGameMark(bool on) { newGame_ = on; }
    int GetResult() const { return result_; }
    int GetMode() const { return mode_; }
    ov::ui::UIPlayer* GetListLayout() const { return list_; }
    int GetSelectedSlot() const { return slot_; }
    bool IsConfirming() const { return confirming_; }
    bool IsBusy() const { return busy_.load(); }
    // The text of a slot's row (the corps name or the empty-slot text).
    std::string RowText(int slot) const;

    // The list's events, also what the pad and pointer do: move the cursor,
    // choose the current slot, cancel.
    void MoveCursor(int slot);
    void Choose();
    void Cancel();
    // Confirming a new game's slot: the name entry (the platform's dialog),
    // then the save. With a name given, the dialog is not shown (tests).
    void ConfirmSlot();
    bool StartNewGame(const std::string& sjisName);
    // Saves the game in progress into the slot it was made in or last loaded
    // from, without the slot list (the home base's save): the worker answers
    // 2 once it is written, 0 when it failed (the main thread then tells the
    // player). False when the save could not start (nothing is answered).
    bool StartSave();
    // Waits for the worker (the destructor does this too).
    void JoinWorker();
    void ReleaseLayouts();

private:
    static void OnListEvent(int event, int a, int b, void* data);
    void ShowSlots();
    void ShowLoadFailure(int result);
    void StartLoad();
    void Answer(int answer);
    // Main thread: tells the player that the save failed, naming the folder.
    void ShowSaveFailure(int result);

    ov::ui::UIPlayer* list_ = nullptr;
    ov::ui::UIPlayer* name_ = nullptr;
    ov::ui::UIPlayer* footer_ = nullptr;
    std::atomic<bool> busy_{false};
    bool closing_ = false;
    bool savePending_ = false;
    std::atomic<int> saveFailure_{0}; // a failed save's result, for the main thread to show
    std::atomic<int> loadFailure_{0}; // a refused load, for the main thread to show
    int mode_;
    int result_ = -1;
    int slot_ = 0;
    bool confirming_ = false;
    bool newGame_ = false;
    SaveLoadCallback callback_ = nullptr;
    void* callbackData_ = nullptr;
    SaveDataRequest request_;
    std::thread worker_;
};

}  // namespace ov::app
