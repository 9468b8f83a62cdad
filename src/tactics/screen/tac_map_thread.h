// The engine window and the map command thread of a running battle: the
// engine window reaches the screen through the application window, keeps
// the map command window as its sub-window, and the turn thread starts the
// map command thread through it once the game starts.
#pragma once

#include <functional>
#include <memory>

namespace ov::model {
class KVORDocument;
}
namespace ov::rules {
class KVORMainWindow;
class KVORMapWin;
class MapWinScreen;
class TurnGame;
} // namespace ov::rules

namespace ov::tactics {

class TacMapThread
{
public:
    // Makes the engine window and the map command window (its thread not yet
    // started). Without the application window, or with another engine
    // window in place, there is none: Active() is false.
    explicit TacMapThread(ov::model::KVORDocument& doc);
    // Stops the map command thread and removes both windows.
    ~TacMapThread();
    TacMapThread(const TacMapThread&) = delete;
    TacMapThread& operator=(const TacMapThread&) = delete;

    bool Active() const { return engine_ != nullptr; }
    // Before the game starts: the turn thread starts the map command thread,
    // and the engine window ends the human phases of this game.
    void Attach(ov::model::KVORDocument& doc, ov::rules::TurnGame& game);
    // The turn thread has ended: the map command thread goes too.
    void Stop();
    // Where the map command thread's scenario occurrences and tutorial steps
    // go (called on that thread).
    void SetEventHooks(std::function<void(int, int, int, int, int)> trigger, std::function<void()> tutorialStep);
    // The hex command result dialog: the result (command, side, troop,
    // column, row) and the terrain remembered before (column, row).
    // The screen's current command letter, which the thread reads as its
    // current command code (the thread's own command "w" sets it back to 100).
    void SetCommandLetter(int letter);
    int CommandLetter() const;
    void SetHexCommandHooks(std::function<void(int, int, int, int, int)> show,
                            std::function<void(int, int)> remember);

private:
    std::unique_ptr<ov::rules::MapWinScreen> screen_;
    ov::rules::KVORMainWindow* engine_ = nullptr;
    int previousAppWindow_ = 0;
};

}  // namespace ov::tactics
