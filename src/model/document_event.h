// The hand-over objects between the turn thread and the screens: the answer
// event on which the turn thread waits for a screen's answer, and the flags
// of the turn thread object that the document sets and reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/win32_types.h"

namespace ov::model {

// An auto-reset event with a 32-bit answer word. Made unsignalled with
// answer 0; a wait answers 0 when signalled and 258 on time-out.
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
    // How often signal was called (the screens' tests check each request is answered once).
    int signalCount() const { return signals_.load(); }
    // Called with the event at the start of every signal, while its sender
    // still waits on it (tools that watch the screens' answers); null: none.
    using SignalObserver = void (*)(const zqCEvent* event);
    static void SetSignalObserver(SignalObserver observer);
    int wait(int milliseconds);
    // Forgets a signal not yet waited for.
    void reset();

private:
    HANDLE event_ = nullptr;
    std::atomic<int> answer_{0};
    std::atomic<int> signals_{0};
};

// What the document knows of the turn thread object: its two stop requests
// (the thread ends after the pass in which it finds the first set) and its
// finished byte. The turn thread owns the object; the document only points
// at it while a game runs.
struct TurnThreadFlags
{
    std::atomic<uint8_t> stopRequest{0};
    std::atomic<uint8_t> stopRequest2{0};
    std::atomic<uint8_t> finished{0};
};

} // namespace ov::model
