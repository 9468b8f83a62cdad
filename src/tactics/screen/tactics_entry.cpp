// The headless entry into the tactical screen.
#include "tactics/screen/tactics_entry.h"

#include "app/mode_control.h"
#include "host/d3d9/image_codec.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/frame_hooks.h"
#include "platform/p_capture.h"
#include "platform/winmain.h"
#include "rules/tool_map_setup.h"
#include "rules/turn/game_main_thread.h"
#include "rules/turn/turn_screens.h"
#include "tactics/screen/tactics_screen.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Drives one unattended run of the tactical screen and records it in a TacEntryRun. Installing it
// hooks the application's frame step and registers one shared state object as the screen's
// observer. The frame step waits for a current mode, requests the switch to tactics, then runs the
// caller's hooks, takes the picture and decides when to quit. Meanwhile the observer callbacks log
// load states, messages and results into the same run, and several of them restart the clock that
// the frame step's watchdog reads.
constexpr int ENTRY_KIND_MAIN_MENU = 2;

struct EntryState : TacScreenObserver
{
    // Borrowed from the caller, who must keep it alive until RemoveTacticsEntry; the callbacks use
    // it without a null check.
    TacEntryRun* run = nullptr;
    int (*previousStep)() = nullptr;
    bool switched = false, entered = false, quitting = false, running = false;
    int runningFrames = 0;
    bool captureAsked = false;
    Clock::time_point lastProgress = Clock::now();

    // Only the first reason reaches the application; later calls change nothing, so the frame step
    // may repeat its request.
    void Quit(const char* why)
    {
        if (!quitting)
            p_request_quit(why);
        quitting = true;
    }
    void OnLoadState(int state) override
    {
        run->loadStates.push_back(state);
        run->lines.push_back("load state " + std::to_string(state));
        lastProgress = Clock::now();
    }
    void OnMessageDone(uint32_t message, uintptr_t a, intptr_t b, int result, int signals) override
    {
        lastProgress = Clock::now();
        ++run->messages;
        // The game end, the start request and the 3D battle are kept and answered later.
        const bool kept = message == 1194 || message == 1195 || message == 1196 || message == 1211;
        // Signal counts of 1 and -1 pass; with 0 or 2 the message counts as unanswered, unless it
        // is one of the kept ones.
        if (signals != -1 && signals != 1 && !kept) {
            ++run->unanswered;
            run->lines.push_back("unanswered " + std::to_string(message));
        }
        if (run->trace) {
            // Events are named, not printed: their addresses change from run to run.
            const int word = ov::rules::EventWordOf(message);
            char va[24], vb[24], line[128];
            std::snprintf(va, sizeof va, "%#" PRIxPTR, a);
            std::snprintf(vb, sizeof vb, "%#" PRIxPTR, uintptr_t(b));
            if (word == 1)
                std::snprintf(va, sizeof va, "E");
            if (word == 2)
                std::snprintf(vb, sizeof vb, "E");
            std::snprintf(line, sizeof line, "message %u a %s b %s result %d signals %d", message, va, vb,
                          result, signals);
            run->lines.push_back(line);
        }
        if (message == 1263)
            run->lines.push_back("turn " + std::to_string(++run->turns));
        if (message == 1194 || message == 1195) {
            ov::model::KVORDocument* doc = ov::model::GetGameDocument();
            run->result = doc ? ov::rules::GameResult(*doc) : -1;
            run->lines.push_back("result " + std::to_string(run->result));
        }
    }
    void OnMapLoaded(ov::model::KVORDocument& doc) override
    {
        // With humanSide 2, side 2 becomes 1 and the other sides in play become 2; -1 gives 2 to
        // every side in play, and anything lower leaves the map's own values. A side out of play
        // stays out, even if it is the one asked for.
        if (run->humanSide >= -1)
            for (int s = 0; s < 8; ++s) {
                ov::model::SideRecord& side = doc.sides().getSide(s);
                if (side.inPlay != 0)
                    side.inPlay = s == run->humanSide ? 1 : 2;
            }
    }
    void OnBattleStart(ov::model::KVORDocument& doc) override
    {
        ++run->battleStarts;
        // A negative seed leaves the document's random state as it is.
        if (run->seed >= 0)
            ov::rules::FillRulesRandom(doc, uint64_t(run->seed));
    }
    void OnScreenGone(bool threadEnded) override
    {
        // Stored before the early return, so it is known even without event logging or a document.
        run->threadEnded = threadEnded;
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        if (!run->events || !doc)
            return;
        run->lines.push_back("end " + std::to_string(doc->turn().phase().bytes[9]));
        for (int s = 0; s < 8; ++s) {
            const ov::model::SideRecord& side = doc->sides().getSide(s);
            if (side.inPlay != 0)
                run->lines.push_back("side " + std::to_string(s) + " words " + std::to_string(side.value58) + " " +
                                     std::to_string(side.value62));
        }
    }
    void OnEventTrace(const std::string& line) override
    {
        lastProgress = Clock::now();
        if (run->events)
            run->lines.push_back(line);
    }
};

EntryState g_entry;

int CurrentKind()
{
    AModeControl* c = GetModeControl();
    AModeBase* m = c ? c->GetCurrentMode() : nullptr;
    return m ? m->GetWindowKind() : -1;
}

// Asks for a capture at the frame asked for and writes it once taken.
void TakePicture(TacEntryRun& run, int frame)
{
    if (run.pngPath.empty() || run.pngWritten)
        return;
    if (!g_entry.captureAsked) {
        if (frame >= run.pngAt) {
            ResetCapture();
            p_request_screen_capture(0);
            g_entry.captureAsked = true;
        }
        return;
    }
    int w = 0, h = 0;
    // While no pixels come back, later running frames try again without asking for another
    // capture.
    const std::vector<uint8_t> rgba = CaptureRgba(&w, &h);
    if (rgba.empty())
        return;
    run.pngWritten = HostWritePngRgba(run.pngPath, w, h, rgba.data());
    run.lines.push_back(std::string(run.pngWritten ? "picture " : "picture not written: ") + run.pngPath);
    // Set after a failed write too, which ends the attempts; only the line logged above tells the
    // two cases apart.
    if (!run.pngWritten)
        run.pngWritten = true; // asked once only
}

int EntryStep()
{
    // The step installed before this one runs first, and its result is returned on every path.
    const int r = g_entry.previousStep ? g_entry.previousStep() : 0;
    TacEntryRun& run = *g_entry.run;
    ++run.frames;
    AModeControl* c = GetModeControl();
    if (!g_entry.switched) {
        if (c && c->GetCurrentMode()) {
            GMainWinTacticsBase::SetScenarioName(run.map.c_str());
            c->RequestModeReset(KIND_TACTICS - 1);
            g_entry.switched = true;
            // The watchdog's time counts from here: the wait for a first mode returns early and is
            // not timed.
            g_entry.lastProgress = Clock::now();
        }
        return r;
    }
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance()) {
        g_entry.entered = true;
        const int state = screen->GetLoadState();
        if (state >= TAC_LOAD_RUNNING && !g_entry.running) {
            g_entry.running = true;
            if (run.atRunning)
                run.atRunning(*screen);
        }
        // A state passed between two frames still stops the run, because later states match too; a
        // negative value turns this stop off.
        if (run.quitAtLoadState >= 0 && state >= run.quitAtLoadState)
            g_entry.Quit("tacrun: stop at the load state asked for");
        // The hook is tested last, so it is no longer called once a quit has been requested.
        if (g_entry.running && run.eachFrame && !g_entry.quitting && run.eachFrame(*screen))
            g_entry.Quit("tacrun: the frame hook is done");
        // The first running frame is number 0, so a pngAt of 0 asks for the capture at once.
        if (g_entry.running)
            TakePicture(run, g_entry.runningFrames++);
    } else if (g_entry.entered && CurrentKind() == ENTRY_KIND_MAIN_MENU && !g_entry.quitting) {
        // The menu means the end only after the screen has existed; before that, it may just be
        // the mode the run started from.
        run.reachedMenu = true;
        run.lines.push_back("main menu");
        g_entry.Quit("tacrun: the game has ended");
    }
    if (!g_entry.quitting && Clock::now() - g_entry.lastProgress > std::chrono::seconds(run.watchdogS)) {
        run.watchdogFired = true;
        run.lines.push_back("watchdog: nothing moved for " + std::to_string(run.watchdogS) + " s");
        g_entry.Quit("tacrun: watchdog");
    }
    return r;
}

} // namespace

// Pair each call with RemoveTacticsEntry: a second install in a row would save EntryStep as its
// own previous step, and it would call itself without end.
void InstallTacticsEntry(TacEntryRun* run)
{
    g_entry = EntryState{};
    g_entry.run = run;
    ShellAppHooks hooks = AppHooks();
    g_entry.previousStep = hooks.appStep;
    hooks.appStep = EntryStep;
    RegisterAppHooks(hooks);
    SetTacScreenObserver(&g_entry);
}

void RemoveTacticsEntry()
{
    // Detached before run is cleared, since the callbacks dereference it.
    SetTacScreenObserver(nullptr);
    if (g_entry.run) {
        // Takes the current hooks and puts back only appStep, so changes made to the other hooks
        // since the install survive. A null run means nothing is installed, and the hooks are left
        // alone.
        ShellAppHooks hooks = AppHooks();
        hooks.appStep = g_entry.previousStep;
        RegisterAppHooks(hooks);
    }
    g_entry.run = nullptr;
    GMainWinTacticsBase::SetScenarioName(nullptr);
}
