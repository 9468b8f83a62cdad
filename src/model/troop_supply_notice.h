// The supply notice: when a troop cannot be resupplied because its side
// cannot pay, the turn thread asks the application's main window to show
// system message 24 (window message 1198, first parameter 24, second the
// answer event) and waits until the window answers by signalling the event.
//
// The application names its main window here (SetSupplyNoticeWindow) once it
// answers message 1198, and clears it before that window goes away. With no
// window named nothing is sent and nobody waits, so a headless run or a test
// never hangs on a notice that no one will answer.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/win32_types.h"

#if __has_include("model/document_event.h")
#include "model/document_event.h"
#else
#define OV_TROOP_OWN_ZQCEVENT 1
#endif

namespace ov::model {

class KVORDocument;

inline constexpr UINT MSG_SUPPLY_NOTICE = 1198;
inline constexpr int SYSTEM_MESSAGE_NO_FUNDS_FOR_SUPPLY = 24;
// The turn thread looks for the answer in slices of this many milliseconds.
inline constexpr int kSupplyNoticeSliceMs = 34;

#ifdef OV_TROOP_OWN_ZQCEVENT
// An auto-reset event with a 32-bit answer word: how the turn thread waits
// for a screen's answer. Made unsignalled with answer 0. (Kept here until the
// document's hand-over objects provide it; the interface is the same.)
class zqCEvent
{
public:
    zqCEvent();
    ~zqCEvent();
    zqCEvent(const zqCEvent&) = delete;
    zqCEvent& operator=(const zqCEvent&) = delete;

    // Stores the answer and returns the previous one.
    int setAnswer(int value) { return answer_.exchange(value); }
    int answer() const { return answer_.load(); }
    void signal();
    // 0 when signalled, 258 on time-out.
    int wait(int milliseconds);
    // Forgets a signal not yet waited for.
    void reset();

private:
    HANDLE event_ = nullptr;
    std::atomic<int> answer_{0};
};
#endif

// The window (number of the message emulation) that answers the notice; 0 = none.
void SetSupplyNoticeWindow(int window);
int GetSupplyNoticeWindow();

// Sends the notice and waits for the answer. True when the window answered;
// false at once when no window is named, and false as soon as the window is
// no longer named or the game stops (turn thread stopped, end requested)
// while waiting. On the thread that named the window (the main thread) the
// send runs the window at once and there is no wait: only an answer given
// during the send counts.
bool SendSupplyNotice(KVORDocument& doc);

} // namespace ov::model
