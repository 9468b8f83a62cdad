// playrun's script and its runner. A script is one step a line ('#' starts a
// comment line); the runner takes the steps in order, frame by frame, against
// the real screens of the running program. What a step may be is three
// tables: the verbs (play_verbs.cpp), the pages `until page NAME` knows and
// the subjects of `print NAME` (play_pages.cpp). A page of the home base adds
// its own `until page` and `print` names with one entry in those tables.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::app { class AWindow; }
namespace ov::app { class GMainWindowBase; }

namespace ov::home {
class GMainWinHome;
}
namespace ov::script {
class GWinScript;
}

struct PlayStep
{
    int line = 0;
    std::string text;               // the line as written
    std::vector<std::string> words; // words[0] is the verb
};

enum class PlayResult
{
    Done, // the next step may run in this frame
    Next, // done; the next step runs from the next frame on
    Wait, // asked again next frame
    Fail, // the run ends with exit 1 (the step said why through Fail)
};

class PlayRun;

// A verb: its name, how many words may follow it, and its step. `frame`
// counts the frames since the step began (0 on its first call).
struct PlayVerb
{
    const char* name;
    int minArgs, maxArgs; // -1: any number
    PlayResult (*run)(PlayRun& run, const PlayStep& step, int frame);
    const char* usage; // the line of --help
};

// `until page NAME`: whether the home base shows that page now.
struct PlayPage
{
    const char* name;
    bool (*shown)(ov::home::GMainWinHome& home);
};

// `print NAME ARGS…`: prints its lines through run.Print.
struct PlayPrint
{
    const char* name;
    void (*print)(PlayRun& run, const std::vector<std::string>& args);
};

const std::vector<PlayVerb>& PlayVerbs();
const std::vector<PlayPage>& PlayPages();
const std::vector<PlayPrint>& PlayPrints();
// `page NAME`: opens a page of the home base as its menu command does.
PlayResult PlayOpenHomePage(PlayRun& run, const PlayStep& step, int frame);

// The longest an `until` (and a `new-game`) waits, in frames, unless the
// script's `limit N` sets another. Frames in which the screen waits for a
// worker of its own do not count (see PlayRun::ScreenAtWork), for the first
// kPlayWorkerPatienceSeconds of a step.
inline constexpr int kPlayUntilLimit = 1800;
inline constexpr int kPlayWorkerPatienceSeconds = 120;

class PlayRun
{
public:
    // Reads and checks the script (every verb known, its word count right);
    // false with the message naming the line.
    bool Load(const std::string& path, std::string* error);
    void SetShotsDir(const std::string& dir) { shots_ = dir; }
    // The folder of the script read (files that steps name are taken from it).
    const std::string& ScriptDir() const { return scriptDir_; }
    const std::string& ShotsDir() const { return shots_; }

    // One frame of the program: watch what changed, then run the steps.
    void Frame();
    bool Finished() const { return next_ >= steps_.size(); }
    bool Failed() const { return failed_; }
    const PlayStep* Current() const { return next_ < steps_.size() ? &steps_[next_] : nullptr; }

    // A line of the run's output (stdout, in order; any thread).
    void Print(const std::string& line);
    // Ends the run as failed: "playrun: line N (TEXT): WHY" on stderr.
    PlayResult Fail(const PlayStep& step, const std::string& why);

    // The screen now: its window kind (-1 none) and the screen.
    static int ScreenKind();
    static ov::app::GMainWindowBase* Screen();
    // The story's script window and the home base under it (null when the
    // story screen is not running or the home base was never opened).
    static ov::script::GWinScript* StoryScript();
    static ov::home::GMainWinHome* Home();
    // Whether a shown window of that kind is a child of the screen (or a
    // child of one of its children).
    bool WindowShown(int kind) const;
    // Whether the screen is waiting for a worker of its own: the opening's
    // read of the system data, the title's reset for a new game and its slot
    // window's save or load, the story's loader, the battle screen's data
    // loader. How many unpaced frames
    // pass meanwhile depends on how fast the machine runs the worker (a
    // thread checker slows it far more than the empty frames), not on the game.
    static bool ScreenAtWork();
    // The frames of the current step that count against a wait's limit.
    int CountedFrames(int frame) const { return frame - workFrames_; }

    // The step's own state across its frames (cleared when a step begins).
    int phase = 0;
    // `advance N`: a shown message is advanced after N frames (0: never);
    // `choose I`: a shown choice is answered with item I (-1: never).
    int advanceFrames = 0;
    int chooseItem = -1;
    // `seed N`: the battles started from now on draw the rules' random
    // numbers from the table filled from N (-1: the game's own generator).
    long long battleSeed = -1;
    // `limit N`: the frames the waits from now on count before they fail.
    int untilLimit = kPlayUntilLimit;

private:
    void Watch();
    void WatchWindows(ov::app::AWindow* parent, int parentId);
    void AdvanceMessages();

    std::vector<PlayStep> steps_;
    size_t next_ = 0;
    int stepFrame_ = 0;
    int workFrames_ = 0; // frames of this step spent waiting on a screen's worker
    std::chrono::steady_clock::time_point stepBegan_ = std::chrono::steady_clock::now();
    bool failed_ = false;
    std::string shots_;
    std::string scriptDir_;
    // What the watch has seen.
    int kind_ = -1;
    std::vector<std::pair<int, int>> shownWindows_; // (parent id or -1, id) shown, with kind
    std::vector<int> shownKinds_;
    ov::script::GWinScript* hooked_ = nullptr;
    int homeEnters_ = 0;
    int entryReason_ = 0, entryValue_ = 0;
    // The message being advanced: its text and how long it has shown.
    std::string messageText_;
    int messageShown_ = 0;
    bool press_ = false;
};

// The UTF-8 form of a Shift-JIS text (lossy for bytes that are none).
std::string PlayUtf8(const std::string& sjis);
// A whole number of a word; false when the word is not one or lies outside [lo, hi].
bool PlayNumber(const std::string& word, long long lo, long long hi, long long* out);
