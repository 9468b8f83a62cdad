// A headless run of the program's real entry straight into the tactical
// screen: once the first screen exists the scenario is named and the mode
// of window kind 11 entered; the run ends when the screen hands over to the
// main menu (or when nothing happens for the watchdog's time). Used by the
// tool tacrun and the entry tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::tactics {

struct TacEntryRun
{
    // Set by the caller.
    std::string map = "MAP20.JQM";
    int64_t seed = -1;        // fills the rules' random table when not negative
    int watchdogS = 60;       // no message for this long ends the run as failed
    bool trace = true;        // keep a line for every message
    int quitAtLoadState = -1; // quit on the first frame the screen is in this state or later
    // Who plays: kSidesAsMapped keeps the map's own human and computer sides,
    // kAllComputer gives every side taking part to the computer, 0-7 makes
    // that side the human one and the others computer.
    static constexpr int kSidesAsMapped = -2, kAllComputer = -1;
    int humanSide = kSidesAsMapped;
    // Keep the screen's resume snapshot (the system data record's block) as
    // it stands when the battle ends or the run is stopped.
    bool takeSnapshot = false;
    // A picture of the screen, taken this many frames after the battle runs.
    std::string pngPath;
    int pngAt = 0;
    bool pngWritten = false;
    // Keep a line for what the scenario events do (see TacScreenObserver),
    // and at the end the game-end state and the result words of each side.
    bool events = false;
    // Called on the first frame the screen runs the battle (load state 5).
    std::function<void(class GMainWinTactics&)> atRunning;
    // Called once when the screen after the battle (main menu or story screen) is reached.
    std::function<void()> atEnd;
    // Called on every frame while the battle runs; true ends the run.
    std::function<bool(class GMainWinTactics&)> eachFrame;
    // A story game with a new game's corps (the document's story flag set).
    bool story = false;
    // With story: the corps starts with the demo hangar (SeedDemoHangar).
    bool demoHangar = false;
    // Log the screen's children as they open and close (with frame and ms).
    bool logChildren = false;

    // Filled by the run.
    std::vector<int> loadStates;    // each state the screen entered, in order
    std::vector<std::string> lines; // messages, turns and the result, as tacrun prints them
    int messages = 0;
    // Requests whose event was never signalled, or signalled more than once.
    // A request handed to a window stays open until the window signals its
    // event ("answer M word W signals N frame F ms T"); one still open when
    // the program ends is logged "unsignalled M".
    int unanswered = 0;
    int lateAnswers = 0; // answers given after the screen returned from the message
    int battleStarts = 0;
    int turns = 0;
    int result = -100;        // the game result of the game end, -100 none
    bool reachedMenu = false; // the screen switched to the main menu (or, in a story game, the story screen)
    bool threadEnded = false; // the turn thread had ended when the screen went
    bool watchdogFired = false;
    int frames = 0;
    std::vector<uint8_t> snapshot; // with takeSnapshot, once taken
};

// What the run has seen so far (any thread may ask): how often the screen
// handled message M, and how often a request of message M was answered.
int TacEntryMessageCount(uint32_t message);
// The demo hangar of a story run: 3,000 in funds and two infantry units of
// the corps, tied to members 1 and 2 whose percentage values are below 100
// (member 2 under treatment), so that a sortie at a base lists the first only.
void SeedDemoHangar(ov::model::KVORDocument& doc);
int TacEntryAnswerCount(uint32_t message);
// Frames and milliseconds since the run started.
int TacEntryFrame();
int64_t TacEntryMs();
// Adds a line to the run's log (the frame hook's own lines).
void TacEntryLog(const std::string& line);

// Installs the run's frame hook and screen observers (before WinMain).
void InstallTacticsEntry(TacEntryRun* run);
// Removes them again.
void RemoveTacticsEntry();

}  // namespace ov::tactics
