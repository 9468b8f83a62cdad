// The tactical screen's children are made from a creator table by child id:
// the areas above the tactical map register their real windows there. An id
// nobody registered gets a stand-in that answers a handed request at once
// with the event's start answer, so no sender waits on a window that cannot
// ask anything. The screen talks to every child through TacRequestTarget;
// the map window, the stack popup and the forecast (children 0, 5 and 15)
// through the ports below and in tac_window_ports.h, and without a registered
// window they are plain stand-ins the screen does without.
#pragma once

#include "app/gwindow.h"
#include "rules/battle/battle_record.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/standin/tac_battle_view.h"
#include "tactics/screen/target_windows.h"
#include "tactics/tactical_map.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::model {
class zqCEvent;
}

namespace ov::tactics {

class GPlayerBase;

// A request the screen hands to a child: the message that carried it, its
// two words, and the event the sender waits on (null when none).
struct TacRequest
{
    uint32_t message = 0;
    uintptr_t a = 0;
    intptr_t b = 0;
    int mode = 0; // what the screen asks of the window (a form, a message number)
};

class TacRequestTarget
{
public:
    virtual ~TacRequestTarget() = default;
    // The window owns the answer from now on: it signals ev exactly once.
    virtual void TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev) = 0;
    // Whether the window reports itself shown (the thinking window, the forecast).
    virtual bool IsShownState() const = 0;
};

// What the human side's input and the screen's command table ask of the
// battle forecast (child 15), whichever window stands there.
class TacForecastLink
{
public:
    virtual ~TacForecastLink() = default;
    // A forecast is held (its target the record's second half).
    virtual bool Holds() const = 0;
    virtual void TargetHex(int* col, int* row) const = 0;
    virtual void TargetTroop(int* sideCode, int* index) const = 0;
    // The byte by which the input notes that it asked for a target.
    virtual bool Requested() const = 0;
    virtual void SetRequested(bool on) = 0;
    // Ends the forecast held: -1 cancelled, 1 accepted.
    virtual void Reset(int result) = 0;
    // The weapon choice of a battle the rules run (mode 2): the command
    // menu's items select a slot directly, a leave restores it.
    virtual bool IsMode2() const { return false; }
    virtual void SelectSlot(int listIndex) { (void)listIndex; }
    virtual void RestoreSlot() {}
    // After a battle: the result shown again when a forecast preceded it;
    // false when nothing was shown.
    virtual bool ShowResult() { return false; }
};

// A stand-in child: records what it was asked, signals every handed event at once.
class TacStandinWindow : public ov::app::GWindow, public TacRequestTarget
{
public:
    explicit TacStandinWindow(int childId);
    void TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return shown_; }
    void Open(int mode) override;
    void Close(int mode) override;
    int ChildId() const { return childId_; }
    const std::vector<TacRequest>& Requests() const { return requests_; }
    int OpenCount() const { return opens_; }
    // A display that ends by itself: it closes on the frame after it opened.
    void SetClosesItself(bool on) { closesItself_ = on; }
    // Called when a display that ends by itself has ended.
    void SetOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }
    void FrameWork(uint32_t time) override;

protected:
    bool shown_ = false;

private:
    int childId_;
    int opens_ = 0;
    bool closesItself_ = false;
    std::function<void()> onEnded_;
    int shownFrames_ = 0;
    std::vector<TacRequest> requests_;
};

// Makes the child of an id; creators registered here win over the
// stand-ins. A null creator makes the id missing (tests of the mends).
using TacChildCreator = ov::app::GWindow* (*)(int childId);
ov::app::GWindow* MakeTacticsChild(int childId);
void SetTacticsChildCreator(int childId, TacChildCreator creator);
// Marks an id as never made (tests), or every id as made again.
void SetTacticsChildMissing(int childId, bool missing);
bool IsTacticsChildMissing(int childId);
void ResetTacticsChildCreators();

}  // namespace ov::tactics
