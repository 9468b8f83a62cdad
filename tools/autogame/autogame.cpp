// autogame: plays a whole game on a scenario map with every side played by
// the computer and the stub screens answering, and prints how it went.
//
//   autogame MAPFILE --seed N [--turns T] [--option N=V]... [--trace] [--timeout S]
//            [--mute MSG] [--stop-after S]
//
// The rules' random table is filled from the seed by SplitMix64 (state +=
// 0x9E3779B97F4A7C15; z = state; z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9;
// z = (z ^ z >> 27) * 0x94D049BB133111EB; z ^= z >> 31), eight bytes a step,
// low byte first. Per turn it prints each side's funds, troops, members and
// bases and the turn's screen messages; at the game end the outcome and the
// FNV-1a 64 hash of the save-game bytes. Lines starting with '#' carry timing:
// per turn its wall time and the ratio to the floor (8 steps x alive sides x
// 10 ms), at the end each side's think time (mean and max per command phase)
// and the game's wall time against its sleep floor (the turn thread's
// deliberate sleeps, as the thread counted them).
//
// Exit 0 when the game ended or was stopped; 3 when the watchdog fired: no
// new turn for --timeout seconds (120 by default; the open wait is named); 2 for bad arguments; 1 when the map does not load.
#include "ai/computer_player.h"
#include "ai/think_state.h"
#include "rules/turn/computer_turn.h"
#include "model/game_document.h"
#include "model/save_game.h"
#include "harness/rules/tool_map_setup.h"
#include "rules/turn/victory.h"
#include "rules/turn/turn_game.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "tool_args.h"

using namespace ov::model;
using namespace ov::rules;

namespace {

constexpr char kToolUsage[] = "usage: autogame MAPFILE --seed N [--turns T] [--option N=V]... [--trace] [--timeout S] [--mute MSG] [--stop-after S]\n";

int AgUsage()
{
    return ToolUsageError(kToolUsage);
}

void AgPrintTurn(KVORDocument& doc, int turn, std::map<uint32_t, int>& events)
{
    std::printf("turn %d\n", turn);
    for (int s = 0; s < 8; ++s) {
        if (!IsSideTakingPart(doc, s))
            continue;
        int troops = 0, members = 0, bases = 0;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            const TroopRecord& t = doc.sides().getTroop(s, i);
            if (t.IsValid()) {
                ++troops;
                members += t.CountMembers();
            }
        }
        for (int b = 0; b < BaseCount(doc); ++b)
            bases += Base(doc, b).owner1 == s + 1;
        std::printf("  side %d funds %d troops %d members %d bases %d%s\n", s, doc.sides().getSide(s).funds,
                    troops, members, bases, IsSideAlive(doc, s) ? "" : " out");
    }
    std::printf("  events");
    for (auto [msg, n] : events)
        std::printf(" %u x%d", msg, n);
    std::printf("\n");
    events.clear();
}

// The words for the game end's code on the game-over line.
const char* EndReasonName(int code)
{
    switch (code) {
    case 1:
        return "capital-taken";
    case 2:
        return "side-destroyed";
    case 3:
        return "victory-conditions";
    case 5:
        return "turn-limit";
    default:
        return "other";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2)
        return AgUsage();
    std::string mapFile = argv[1];
    std::vector<std::pair<int, int>> options;
    long long seed = -1, turns = -1, timeout = 120, stopAfter = -1;
    bool trace = false;
    std::vector<uint32_t> muted;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        long long v = 0;
        bool hasValue = i + 1 < argc;
        if (a == "--trace") {
            trace = true;
        } else if (a == "--seed" && hasValue && ParseToolInt(argv[i + 1], 0, INT64_MAX, v)) {
            seed = v, ++i;
        } else if (a == "--turns" && hasValue && ParseToolInt(argv[i + 1], 0, 65535, v)) {
            turns = v, ++i;
        } else if (a == "--timeout" && hasValue && ParseToolInt(argv[i + 1], 1, 86400, v)) {
            timeout = v, ++i;
        } else if (a == "--stop-after" && hasValue && ParseToolInt(argv[i + 1], 0, 86400, v)) {
            stopAfter = v, ++i;
        } else if (a == "--mute" && hasValue && ParseToolInt(argv[i + 1], 1, 65535, v)) {
            muted.push_back(uint32_t(v)), ++i;
        } else if (a == "--option" && hasValue) {
            std::pair<int, int> o;
            if (!ParseRuleOptionArg(argv[++i], o))
                return AgUsage();
            options.push_back(o);
        } else {
            return AgUsage();
        }
    }
    if (seed < 0)
        return AgUsage();

    ov::ai::RegisterComputerPlayer();
    // The computer player's lines: per command, code totals and, as timing
    // lines (starting with '#'), the per side-turn summary.
    ov::ai::SetThinkReport([](const std::string& line) {
        std::printf("%s%s\n", line.rfind("think ", 0) == 0 ? "# " : "", line.c_str());
    });
    KVORDocument doc;
    std::string error;
    if (!SetUpToolMap(doc, mapFile, options, error)) {
        // The map loader has logged the one line that names the map and the reason.
        return 1;
    }
    for (int s = 0; s < 8; ++s) {
        SideRecord& side = doc.sides().getSide(s);
        if (side.inPlay != 0)
            side.inPlay = 2; // every side that takes part is played by the computer
    }
    FillRulesRandom(doc, uint64_t(seed));
    if (turns >= 0) {
        doc.map().mapHeader().bytes[536] = uint8_t(turns);
        doc.map().mapHeader().bytes[537] = uint8_t(turns >> 8);
    }
    PhaseRecord& ph = doc.turn().phase();
    ph.SetTurn(0);
    ph.bytes[9] = 0;

    StubScreens screens;
    for (uint32_t m : muted)
        screens.mute(m);
    std::map<uint32_t, int> events;
    int turnShown = 0;
    uint32_t lastRequest = 0;
    auto turnStart = std::chrono::steady_clock::now();
    // The watchdog's measure of progress: when the last turn began (steady
    // clock ticks), so a slow but moving game under load is not abandoned.
    std::atomic<int64_t> lastTurnAt{turnStart.time_since_epoch().count()};
    screens.onMessage = [&](const StubScreens::Entry& e) {
        if (trace)
            std::printf("  msg %u from %s\n", e.msg, e.from.c_str());
        if (EventWordOf(e.msg) != 0)
            lastRequest = e.msg;
        if (e.msg == ov::MSG_NEW_TURN || e.msg == ov::REQ_GAME_OVER_OPEN || e.msg == ov::REQ_GAME_OVER) {
            // The turn thread waits in its send: the document holds still.
            AgPrintTurn(doc, ++turnShown, events);
            auto now = std::chrono::steady_clock::now();
            int alive = 0;
            for (int s = 0; s < 8; ++s)
                alive += IsSideAlive(doc, s);
            double wall = std::chrono::duration<double, std::milli>(now - turnStart).count();
            double floorMs = 8.0 * 10.0 * std::max(alive, 1);
            std::printf("# turn %d wall %.1f ms floor %.0f ms ratio %.2f\n", turnShown, wall, floorMs,
                        wall / floorMs);
            turnStart = now;
            lastTurnAt = now.time_since_epoch().count();
        } else {
            ++events[e.msg];
        }
        if (e.msg == ov::REQ_GAME_OVER_OPEN || e.msg == ov::REQ_GAME_OVER) {
            const int winner = findWinnerSide(doc);
            const std::string winnerText = winner >= 0 ? std::to_string(winner) : "none";
            std::printf("game over: message %u result %d end %d hash %016" PRIx64 " winner %s reason %s\n",
                        e.msg, GameResult(doc), int(ph.bytes[9]), DocumentHash(doc), winnerText.c_str(),
                        EndReasonName(ph.bytes[9]));
        }
    };

    // Think time per side, measured around the computer player of phase 5.
    struct ThinkTime
    {
        int count = 0;
        double total = 0, max = 0;
    };
    std::array<ThinkTime, 8> think{};
    std::mutex thinkLock;
    TurnGame game(doc, screens, [&](int ms) { screens.pump(ms); });
    game.setThreadSetup([&](KVORGameMainThread& t) {
        t.setThinkHook([&](KVORDocument& d, int side, const std::atomic<uint8_t>& stop) {
            auto a = std::chrono::steady_clock::now();
            int result = RunComputerTurn(d, side, true, stop, screens);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
            std::lock_guard<std::mutex> hold(thinkLock);
            ThinkTime& tt = think[size_t(side & 7)];
            ++tt.count, tt.total += ms, tt.max = std::max(tt.max, ms);
            return result;
        });
    });
    auto t0 = std::chrono::steady_clock::now();
    turnStart = t0;
    lastTurnAt = t0.time_since_epoch().count();
    if (!game.startGame()) {
        std::fprintf(stderr, "autogame: the turn thread did not start\n");
        return 1;
    }
    int status = 0;
    bool stopped = false;
    while (!game.thread()->isFinished()) {
        screens.pump(20);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!stopped && stopAfter >= 0 && secs >= double(stopAfter)) {
            std::printf("stop requested\n");
            game.stopGame();
            stopped = true;
        }
        const auto lastTurn =
            std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastTurnAt.load()));
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - lastTurn).count() >= double(timeout)) {
            std::printf("watchdog: no progress, open wait on message %u\n", lastRequest);
            std::fprintf(stderr, "autogame: watchdog fired; open wait on message %u\n", lastRequest);
            game.stopGame();
            status = 3;
            break;
        }
    }
    const int64_t sleptAtEnd = game.thread() ? game.thread()->sleptMs() : 0;
    // The thread is never deleted while it runs: the queue keeps being answered until its body has ended.
    game.shutdown();
    screens.close();
    std::printf("%s\n", stopped ? "game stopped" : status == 0 ? "game ended" : "game abandoned");
    for (int s = 0; s < 8; ++s)
        if (think[size_t(s)].count > 0)
            std::printf("# think side %d phases %d mean %.3f ms max %.3f ms\n", s, think[size_t(s)].count,
                        think[size_t(s)].total / think[size_t(s)].count, think[size_t(s)].max);
    // The whole game's wall time against its sleep floor: the turn thread's
    // deliberate sleeps, counted by the thread while it ran.
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double floorSeconds = double(sleptAtEnd) / 1000.0;
    std::printf("# time %.3f s\n", wallSeconds);
    std::printf("# wall %.3f s sleep floor %.3f s ratio %.2f\n", wallSeconds, floorSeconds,
                floorSeconds > 0 ? wallSeconds / floorSeconds : 0.0);
    return status;
}
