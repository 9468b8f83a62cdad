/*
 * Connects the computer player to the turn thread through a hook of three functions: one runs the
 * strategic analysis, one lets the side think and give its orders, and one cleans up when the
 * thread ends. They share the state behind ThinkState(), which carries timings, counters, memos
 * and the current screen link. Analysis has to come before thinking, because the report line adds
 * the analysis times stored there. Orders reach the screens through a link object that exists only
 * while a side thinks.
 */
#include "ai/computer_player.h"

#include "ai/strategic_analysis.h"
#include "ai/think_base.h"
#include "ai/think_state.h"
#include "rules/map/capital_maps.h"
#include "rules/search/optimize_proc.h"
#include "rules/turn/computer_turn.h"

#include <chrono>
#include <ctime>
#include <cstdio>

namespace ov::ai {

using namespace ov::rules;

namespace {

// The turn thread's link to the screens for the computer player's orders.
class TurnScreenLink : public ScreenLink
{
public:
    explicit TurnScreenLink(TurnScreens& s) : screens_(s) {}
    bool hasSubWindow() const override { return screens_.hasSubWindow(); }
    // Requests differ in which of their two words carries the address of the answer event, so
    // EventWordOf decides where it goes and the parameter takes the other word.
    void sendRequest(int number, intptr_t param, zqCEvent& answer) override
    {
        int word = EventWordOf(uint32_t(number));
        intptr_t ev = reinterpret_cast<intptr_t>(&answer);
        if (word == 1)
            screens_.post(uint32_t(number), ev, param);
        else if (word == 2)
            screens_.post(uint32_t(number), param, ev);
        else {
            // This kind of request has no room for the event, so it is signalled here once send
            // returns; otherwise a caller waiting on it would hang.
            screens_.send(uint32_t(number), param, 0);
            answer.signal();
        }
    }
    void notify(int number, int p1, int p2) override { screens_.post(uint32_t(number), p1, p2); }
    // The computer's attacks, captures and losses reach the scenario's events
    // and the hex command dialog as a person's do.
    void trigger(int occurrence, int a, int b, int c, int d) override { screens_.trigger(occurrence, a, b, c, d); }
    void showHexCommand(int command, int code, int troop, int col, int row) override
    {
        screens_.showHexCommand(command, code, troop, col, row);
    }

private:
    TurnScreens& screens_;
};

// The calling thread's processor time in milliseconds: unlike the wall
// time, it leaves out what other programs on the machine take.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void Analyse(KVORDocument& doc, int side)
{
    auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    StrategicAnalysisOf(doc).run(doc, side);
    // Kept in the shared state because Think reports these times later, on its own line.
    ThinkState().lastAnalysisMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ThinkState().lastAnalysisCpuMs = ThreadCpuMs() - cpu0;
}

int Think(KVORDocument& doc, int side, const std::atomic<uint8_t>& stop, TurnScreens& screens)
{
    ThinkThreadState& st = ThinkState();
    TurnScreenLink link(screens);
    // The link is a local object, so the pointer must be cleared again before this function
    // returns.
    st.link = &link;
    // The counters run on from side to side; the report subtracts this copy to get the figures of
    // one think. The queue peak is a maximum and cannot be subtracted, so it starts again from 0.
    const ThinkStats before = st.stats;
    st.stats.queuePeak = 0;
    // Memos and grounds of the side before are dropped, so this side starts without them.
    st.mapMemos.clear();
    st.grounds.clear();
    const int missesBefore = Layers(doc).capitals.misses;
    auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    int result;
    {
        // Every terrain write of the side's commands notes the change.
        ov::rules::TerrainReuseScope terrain;
        // Declared after the terrain scope and therefore destroyed before it, so the scope covers
        // the whole life of the think object.
        KVORThinkBase base(doc, side, &stop, &screens);
        result = base.startThink();
    }
    st.link = nullptr;
    if (HasThinkReport()) {
        const ThinkStats& s = st.stats;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // Processor time here includes the analysis, whereas ms covers thinking alone and the
        // analysis has its own field.
        const double cpu = st.lastAnalysisCpuMs + ThreadCpuMs() - cpu0;
        char line[320];
        std::snprintf(
            line, sizeof line,
            "think side=%d turn=%d ms=%.2f analysis=%.2f order=%.2f driver=%.2f maps=%d reused=%d qpeak=%d dmaps=%d "
            "dmiss=%d cmds=%d actions=%d lastmove=%d cpu=%.2f",
            side, int(doc.turn().phase().GetTurn()), ms, st.lastAnalysisMs, s.orderMs - before.orderMs,
            s.driverMs - before.driverMs, s.mapsBuilt - before.mapsBuilt, s.mapsReused - before.mapsReused, s.queuePeak,
            int(Layers(doc).capitals.built), Layers(doc).capitals.misses - missesBefore,
            s.commands - before.commands, s.actions - before.actions, s.lastMoves - before.lastMoves, cpu);
        ThinkReport(line);
    }
    return result;
}

void ThreadEnded(KVORDocument& doc)
{
    // The analysis may never have been created, so it is not requested here just to release its
    // records.
    if (doc.services().strategicAnalysis)
        doc.services().strategicAnalysis->releaseRegionRecords();
    ThinkThreadState& st = ThinkState();
    if (HasThinkReport())
        for (int c = 1; c < int(st.stats.tried.size()); ++c) {
            // Codes that were never tried get no line, which keeps the report to those that played
            // a part.
            if (st.stats.tried[size_t(c)] == 0)
                continue;
            char line[96];
            std::snprintf(line, sizeof line, "code %d tried=%d finished=%d commands=%d", c,
                          st.stats.tried[size_t(c)], st.stats.finished[size_t(c)],
                          st.stats.codeCommands[size_t(c)]);
            ThinkReport(line);
        }
    // Resets the whole state, including the counters, so it must follow the report that reads
    // them.
    st = ThinkThreadState();
}

} // namespace

void RegisterComputerPlayer()
{
    ComputerTurnHook h;
    h.analyse = &Analyse;
    h.think = &Think;
    h.threadEnded = &ThreadEnded;
    SetComputerTurnHook(h);
}

} // namespace ov::ai
