// The headless entry into the tactical screen.
#include "harness/tactics/tactics_entry.h"

#include "app/awindow.h"
#include "app/document_link.h"
#include "app/mode_control.h"
#include "app/system_data.h"
#include "host/base/image_codec.h"
#include "host/base/text_code.h"
#include "model/document_event.h"
#include "model/corps_record.h"
#include "model/document_lock.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/frame_hooks.h"
#include "platform/p_capture.h"
#include "platform/winmain.h"
#include "rules/corps/corps_funds.h"
#include "rules/framework/rules_random.h"
#include "rules/turn/game_main_thread.h"
#include "rules/turn/turn_screens.h"
#include "tactics/screen/tactics_screen.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::app;
using namespace ov::host;

namespace ov::tactics {

namespace {

using Clock = std::chrono::steady_clock;
using ov::model::zqCEvent;

constexpr int ENTRY_KIND_MAIN_MENU = 2;
constexpr int ENTRY_KIND_STORY = 9;

// The battle's resume snapshot as the screen writes it into the system data record.
void KeepSnapshot(TacEntryRun& run, GMainWinTactics& screen)
{
    screen.SaveSnapshot();
    const std::vector<uint8_t>& r = GetSystemDataRecord().Bytes();
    if (r.size() >= sysrec::FURTHER_BLOCK + sysrec::FURTHER_BLOCK_SIZE)
        run.snapshot.assign(r.begin() + sysrec::FURTHER_BLOCK,
                            r.begin() + sysrec::FURTHER_BLOCK + sysrec::FURTHER_BLOCK_SIZE);
}

struct EntryState : TacScreenObserver
{
    TacEntryRun* run = nullptr;
    int (*previousStep)() = nullptr;
    bool switched = false, entered = false, quitting = false, running = false;
    int runningFrames = 0;
    bool captureAsked = false;
    Clock::time_point lastProgress = Clock::now();
    Clock::time_point start = Clock::now();
    std::thread::id mainThread;

    // Under the lock: the log, the counts, and the requests handed to a
    // window whose events are open (and those answered since, by event).
    std::mutex lock;
    struct Handed
    {
        uint32_t message = 0;
        int word = 0;
        int signalsBefore = 0; // the reused event's signals before this request
    };
    std::map<const zqCEvent*, Handed> open, answered;
    std::map<uint32_t, int> messageCounts, answerCounts;
    std::vector<uint8_t> childShown;

    int64_t Ms() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }
    void Log(const std::string& line)
    {
        std::lock_guard hold(lock);
        run->lines.push_back(line);
    }

    void Quit(const char* why)
    {
        // The run ends with this frame: the snapshot is taken while the screen is there.
        GMainWinTactics* screen = GMainWinTactics::GetInstance();
        if (run->takeSnapshot && run->snapshot.empty() && running && screen)
            KeepSnapshot(*run, *screen);
        if (!quitting)
            p_request_quit(why);
        quitting = true;
    }
    void OnLoadState(int state) override
    {
        run->loadStates.push_back(state);
        Log("load state " + std::to_string(state));
        lastProgress = Clock::now();
    }
    void OnMessageDone(uint32_t message, uintptr_t a, intptr_t b, int result, int signals) override
    {
        lastProgress = Clock::now();
        ++run->messages;
        // The start request and the 3D battle are kept and answered later; the
        // game end is handed to the results, which answer it when they close.
        const bool kept = message == ov::REQ_BATTLE_3D || message == ov::REQ_SYNC;
        const int eventWord = ov::rules::EventWordOf(message);
        const auto* ev = reinterpret_cast<const zqCEvent*>(eventWord == 1   ? a
                                                           : eventWord == 2 ? uintptr_t(b)
                                                                            : 0);
        std::unique_lock hold(lock);
        ++messageCounts[message];
        if (ev)
            answered.erase(ev); // the event is a new request's from now on
        if (signals == 1)
            ++answerCounts[message];
        if (signals == 0 && ev && !kept) {
            // Handed to a window: open until the window signals it.
            open[ev] = Handed{message, eventWord, ev->signalCount()};
        } else if (signals != -1 && signals != 1 && !kept) {
            ++run->unanswered;
            run->lines.push_back("unanswered " + std::to_string(message));
        }
        hold.unlock();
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
            Log(line);
        }
        if (message == ov::MSG_NEW_TURN)
            Log("turn " + std::to_string(++run->turns));
        if (message == ov::REQ_GAME_OVER_OPEN || message == ov::REQ_GAME_OVER) {
            ov::model::KVORDocument* doc = ov::model::GetGameDocument();
            run->result = doc ? ov::rules::GameResult(*doc) : -1;
            Log("result " + std::to_string(run->result));
        }
    }
    void OnEventSignalled(const zqCEvent* ev, bool duringMessage) override
    {
        if (!ev || duringMessage)
            return; // counted by the screen as it answers
        std::lock_guard hold(lock);
        if (auto it = open.find(ev); it != open.end()) {
            const Handed h = it->second;
            open.erase(it);
            answered[ev] = h;
            ++answerCounts[h.message];
            ++run->lateAnswers;
            // The sender still waits: its answer word can be read.
            run->lines.push_back("answer " + std::to_string(h.message) + " word " +
                                 std::to_string(ev->answer()) + " signals " +
                                 std::to_string(ev->signalCount() + 1 - h.signalsBefore) + " frame " +
                                 std::to_string(run->frames) + " ms " + std::to_string(Ms()));
            lastProgress = Clock::now();
            return;
        }
        // A second signal from a window (the main thread, outside a message)
        // of a request answered before.
        if (auto it = answered.find(ev); it != answered.end() && std::this_thread::get_id() == mainThread) {
            ++run->unanswered;
            run->lines.push_back("signalled twice " + std::to_string(it->second.message));
            answered.erase(it);
        }
    }
    // Logs each child of the screen that was shown or hidden since the last frame.
    void WatchChildren(GMainWinTactics& screen)
    {
        // The map command thread shows and hides windows under the document
        // lock, as the frame itself reads them.
        ov::model::DocumentHold hold;
        if (childShown.empty())
            childShown.assign(WINDOW_CHILD_ID_MAX + 1, 0);
        for (int id = 0; id <= WINDOW_CHILD_ID_MAX; ++id) {
            AWindow* w = screen.FindChild(id);
            const uint8_t shown = w && w->IsVisible() ? 1 : 0;
            if (shown == childShown[size_t(id)])
                continue;
            childShown[size_t(id)] = shown;
            Log(std::string(shown ? "open " : "closed ") + std::to_string(id) + " frame " +
                std::to_string(run->frames) + " ms " + std::to_string(Ms()));
        }
    }
    // When the screen goes: every request still open is unsignalled.
    void CloseOpenRequests()
    {
        std::lock_guard hold(lock);
        for (const auto& [ev, h] : open) {
            ++run->unanswered;
            run->lines.push_back("unsignalled " + std::to_string(h.message));
        }
        open.clear();
        answered.clear();
    }
    void OnMapLoaded(ov::model::KVORDocument& doc) override
    {
        if (run->humanSide == TacEntryRun::kSidesAsMapped)
            return;
        for (int s = 0; s < 8; ++s) {
            ov::model::SideRecord& side = doc.sides().getSide(s);
            if (side.inPlay != 0)
                side.inPlay = s == run->humanSide ? 1 : 2;
        }
    }
    // What a stalled game waits for: a request handed to a window and not
    // answered, or the orders of a human side whose turn it is.
    std::string WhatIsOpen()
    {
        {
            std::lock_guard hold(lock);
            if (!open.empty())
                return "open request: message " + std::to_string(open.begin()->second.message);
        }
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        const int side = doc ? doc->turn().phase().GetCurrentSide() : -1;
        if (doc && ov::rules::IsHumanSide(*doc, side))
            return "open request: the orders of human side " + std::to_string(side);
        return "no request open";
    }
    void OnBattleStart(ov::model::KVORDocument& doc) override
    {
        ++run->battleStarts;
        if (run->seed >= 0)
            ov::rules::FillRulesRandom(doc, uint64_t(run->seed));
    }
    void OnScreenGone(bool threadEnded) override
    {
        run->threadEnded = threadEnded;
        CloseOpenRequests(); // no window is left to answer them
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        if (!run->events || !doc)
            return;
        Log("end " + std::to_string(doc->turn().phase().bytes[9]));
        for (int s = 0; s < 8; ++s) {
            const ov::model::SideRecord& side = doc->sides().getSide(s);
            if (side.inPlay != 0)
                Log("side " + std::to_string(s) + " words " + std::to_string(side.result) + " " +
                    std::to_string(side.resultReason));
        }
    }
    void OnEventTrace(const std::string& line) override
    {
        lastProgress = Clock::now();
        if (run->events)
            Log(line);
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
    const std::vector<uint8_t> rgba = CaptureRgba(&w, &h);
    if (rgba.empty())
        return;
    run.pngWritten = HostWritePngRgba(run.pngPath, w, h, rgba.data());
    g_entry.Log(std::string(run.pngWritten ? "picture " : "picture not written: ") + run.pngPath);
    if (!run.pngWritten)
        run.pngWritten = true; // asked once only
}

void SeedDemoHangar(ov::model::KVORDocument& doc)
{
    static const char* const NAMES[2] = {"第一歩兵小隊", "第二歩兵小隊"};
    constexpr int WEAPON = 3801, DEMO_FUNDS = 3000;
    ov::model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    ov::rules::StoreCorpsFunds(corps, DEMO_FUNDS);
    for (int n = 0; n < 2; ++n) {
        const int member = n + 1;
        ov::model::CharacterRecord& c = corps.characters[size_t(member)];
        c = ov::model::CharacterRecord();
        c.number = uint16_t(member);
        std::snprintf(c.name.data(), c.name.size(), "%s", n == 0 ? "Ito" : "Sato");
        c.joined = 1;
        c.conditionValue = uint16_t(n == 0 ? 80 : 70);
        c.treatment = uint8_t(n);
        c.SetAboard();
        const int slot = corps.AddUnit(doc, WEAPON, -1, member);
        if (ov::model::CorpsUnitRecord* u = corps.GetHangarUnit(slot)) {
            std::string name;
            if (ov::Utf8ToCp932(NAMES[n], name)) {
                u->nameKind = 1;
                std::snprintf(u->ownName.data(), u->ownName.size(), "%s", name.c_str());
            }
        }
    }
}

int EntryStep()
{
    const int r = g_entry.previousStep ? g_entry.previousStep() : 0;
    TacEntryRun& run = *g_entry.run;
    ++run.frames;
    AModeControl* c = GetModeControl();
    if (!g_entry.switched) {
        if (c && c->GetCurrentMode()) {
            if (run.story) {
                // A story game from its start: a new game's corps.
                ResetDocumentForNewGame();
                if (ov::model::KVORDocument* doc = ov::model::GetGameDocument()) {
                    doc->turn().setStory(true);
                    if (run.demoHangar)
                        SeedDemoHangar(*doc);
                }
            }
            GMainWinTacticsBase::SetScenarioName(run.map.c_str());
            c->RequestModeReset(KIND_TACTICS - 1);
            g_entry.switched = true;
            g_entry.lastProgress = Clock::now();
        }
        return r;
    }
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance()) {
        g_entry.entered = true;
        if (run.takeSnapshot && g_entry.running && run.snapshot.empty() && run.result != -100)
            KeepSnapshot(run, *screen); // the game has ended: the battle as it ended
        const int state = screen->GetLoadState();
        if (state >= TAC_LOAD_RUNNING && !g_entry.running) {
            g_entry.running = true;
            if (run.atRunning)
                run.atRunning(*screen);
        }
        if (run.quitAtLoadState >= 0 && state >= run.quitAtLoadState)
            g_entry.Quit("tacrun: stop at the load state asked for");
        if (g_entry.running && run.eachFrame && !g_entry.quitting && run.eachFrame(*screen))
            g_entry.Quit("tacrun: the frame hook is done");
        if (g_entry.running)
            TakePicture(run, g_entry.runningFrames++);
        if (run.logChildren && state >= TAC_LOAD_RUNNING)
            g_entry.WatchChildren(*screen);
    } else if (g_entry.entered && !g_entry.quitting &&
               (CurrentKind() == ENTRY_KIND_MAIN_MENU || (run.story && CurrentKind() == ENTRY_KIND_STORY))) {
        // A story game goes on to its story screen, any other to the main menu.
        const bool story = CurrentKind() == ENTRY_KIND_STORY;
        run.reachedMenu = true;
        if (run.atEnd)
            run.atEnd();
        g_entry.Log(story ? "story screen" : "main menu");
        g_entry.Quit("tacrun: the game has ended");
    }
    if (!g_entry.quitting && Clock::now() - g_entry.lastProgress > std::chrono::seconds(run.watchdogS)) {
        run.watchdogFired = true;
        g_entry.Log("watchdog: nothing moved for " + std::to_string(run.watchdogS) + " s; " + g_entry.WhatIsOpen());
        g_entry.Quit("tacrun: watchdog");
    }
    return r;
}

} // namespace

int TacEntryMessageCount(uint32_t message)
{
    std::lock_guard hold(g_entry.lock);
    auto it = g_entry.messageCounts.find(message);
    return it == g_entry.messageCounts.end() ? 0 : it->second;
}

int TacEntryAnswerCount(uint32_t message)
{
    std::lock_guard hold(g_entry.lock);
    auto it = g_entry.answerCounts.find(message);
    return it == g_entry.answerCounts.end() ? 0 : it->second;
}

int TacEntryFrame()
{
    return g_entry.run ? g_entry.run->frames : 0;
}

int64_t TacEntryMs()
{
    return g_entry.Ms();
}

void TacEntryLog(const std::string& line)
{
    if (g_entry.run)
        g_entry.Log(line);
}

void InstallTacticsEntry(TacEntryRun* run)
{
    g_entry.run = run;
    g_entry.previousStep = nullptr;
    g_entry.switched = g_entry.entered = g_entry.quitting = g_entry.running = false;
    g_entry.runningFrames = 0;
    g_entry.captureAsked = false;
    g_entry.lastProgress = g_entry.start = Clock::now();
    g_entry.mainThread = std::this_thread::get_id();
    g_entry.open.clear();
    g_entry.answered.clear();
    g_entry.messageCounts.clear();
    g_entry.answerCounts.clear();
    g_entry.childShown.clear();
    ShellAppHooks hooks = AppHooks();
    g_entry.previousStep = hooks.appStep;
    hooks.appStep = EntryStep;
    RegisterAppHooks(hooks);
    SetTacScreenObserver(&g_entry);
}

void RemoveTacticsEntry()
{
    SetTacScreenObserver(nullptr);
    if (g_entry.run) {
        ShellAppHooks hooks = AppHooks();
        hooks.appStep = g_entry.previousStep;
        RegisterAppHooks(hooks);
    }
    g_entry.run = nullptr;
    GMainWinTacticsBase::SetScenarioName(nullptr);
}

}  // namespace ov::tactics
