// The real-fight hand-over between the tactical screen and the windows that
// show a fight: the forecast window takes the fight's record for its result
// display, and the 3D battle window (child 146) takes the record and the
// turn thread's event. The 3D window reaches the screen that holds it only
// through TacBattleViewScreen, which the screen installs when it makes the
// window (tests and tools install their own).
#pragma once

namespace ov::app { class AWindow; }
namespace ov::model {
class zqCEvent;
}
namespace ov::rules {
struct ZezoZovevRecord;
}

namespace ov::tactics {

// The forecast window's result display of a shown fight.
class TacForecastResultTarget
{
public:
    virtual ~TacForecastResultTarget() = default;
    // 1: the result of a shown battle; clears a pending value.
    virtual void SetResultMode(int mode) = 0;
    // Copies what the result display shows; answers 1.
    virtual int TakeBattleRecord(const ov::rules::ZezoZovevRecord& record) = 0;
};

// What the 3D battle window asks of the screen that holds it.
class TacBattleViewScreen
{
public:
    virtual ~TacBattleViewScreen() = default;
    // The screen's date record's time value and the map's day length as stored.
    virtual int DateTime() = 0;
    virtual int DayLength() = 0;
    // The screen window (focus) and its children by id (15, 73, 0).
    virtual ov::app::AWindow* Screen() = 0;
    virtual ov::app::AWindow* Child(int id) = 0;
    virtual void ShowHudWindows(bool show) = 0;
    virtual void ShowKeyAssignFrame(bool show) = 0;
    // The command strip's, the land panel's and the footer's layouts, which
    // draw apart from their windows: hidden while the fight is shown and the
    // ones hidden shown again after. A screen without them has nothing to do.
    virtual void ShowStripAndFooter(bool) {}
};

// The 3D battle window as the screen sees it.
class TacBattleViewTarget
{
public:
    virtual ~TacBattleViewTarget() = default;
    virtual void SetBattleScreen(TacBattleViewScreen* screen) = 0;
    // Shows the fight; the window signals `event` once when it closes.
    // Nothing reads the record after the call returns.
    virtual void StartZezoZovev(const ov::rules::ZezoZovevRecord* record, ov::model::zqCEvent* event) = 0;
    // The screen is going: signals and forgets the event of a fight still
    // shown, so its turn thread goes on.
    virtual void ReleaseFight() = 0;
};

}  // namespace ov::tactics
