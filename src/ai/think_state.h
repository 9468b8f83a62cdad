// What the computer player keeps while one turn thread plays: the stop code
// of the running computer turn, the supply access of the troop being
// thought about, the last-move requests, the command context through which
// the behaviours give orders, and the counters that the tools print. Each
// turn thread has its own.
//
// Also here: the troop's think task (the 12 bytes at +110 of the troop
// record) and its assigned base (the 16-bit value at +80).
#pragma once

#include "rules/battle/action_executor.h"
#include "rules/search/optimize_proc.h"
#include "rules/turn/victory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ov::ai {

using ov::model::KVORDocument;
using ov::model::TroopRecord;

struct ThinkTask
{
    int task = 0;
    int a = 0, b = 0, key = 0, d = 0, e = 0;
};
ThinkTask GetThinkTask(const TroopRecord& t);
// Writes the whole task (the record's order byte is left alone).
void SetThinkTask(TroopRecord& t, int task, int a = 0, int b = 0, int key = 0, int d = 0, int e = 0);
int GetAssignedBase(const TroopRecord& t);
void SetAssignedBase(TroopRecord& t, int basePlusOne);

// One deferred move of a troop that found no hex in its behaviour.
struct LastMoveRequest
{
    uint16_t side = 0, troop = 0;
    int64_t col = 0, row = 0, mode = 0, a = 0, b = 0;
};

// Counters of one side's computer turn and of the behaviour codes.
struct ThinkStats
{
    int mapsBuilt = 0;
    int mapsReused = 0; // of those, maps whose tables came from a memo
    int queuePeak = 0; // the most positions waiting at once in one map's search
    int commands = 0;
    int actions = 0; // commands other than a plain move
    int lastMoves = 0;
    double analysisMs = 0, orderMs = 0, driverMs = 0;
    std::array<int, 48> tried{}, finished{}, codeCommands{};
};

struct ThinkThreadState
{
    int abortCode = -1;
    int supplyAccess = 0;
    std::vector<LastMoveRequest> lastMoves;
    // The behaviour code that runs (for the command counters).
    int currentCode = 0;
    // Time of the side's last strategic analysis.
    double lastAnalysisMs = 0;
    // The processor time the calling thread spent in it.
    double lastAnalysisCpuMs = 0;
    ThinkStats stats;
    // The command context of the computer player's orders.
    ov::rules::ActionState action;
    ov::rules::ActionSettings settings = ov::rules::InPlaySettings();
    ov::rules::VictoryInputs victory;
    ov::rules::ScreenLink* link = nullptr;
    // The last search of each troop's full, route and plain maps for the
    // side that thinks (MapMemo), emptied when a side starts thinking.
    std::unordered_map<uint64_t, ov::rules::RouteSearchMemo> mapMemos;
    // The grounds the side's route maps share (emptied when a side starts
    // thinking); told of every command, which may change the document.
    ov::rules::RouteGroundCache grounds;
};

// The calling thread's state.
ThinkThreadState& ThinkState();

// The kinds of a troop's maps whose last search is kept.
enum class MapKind : uint8_t
{
    Full,       // BuildFullMap from the troop's hex
    FullOrigin, // BuildFullMap from another hex
    Route,      // the route map of a behaviour
    Plain,      // the plain map of a behaviour or of the supply access
};
// The memo of the last search of the troop's map of that kind. Memos are
// bounded: a thread that never starts a side's thinking keeps no more than
// a side's worth.
ov::rules::RouteSearchMemo* MapMemo(int side, int troop, MapKind kind);
// The link through which orders reach the screens: the thread's own or, when
// none was set, one that answers every request at once.
ov::rules::ScreenLink& ThinkLink();

// A line sink for the tools (autogame): per side-turn summaries, one line a
// command and the code totals. Null: nothing is reported.
void SetThinkReport(std::function<void(const std::string&)> sink);
void ThinkReport(const std::string& line);
bool HasThinkReport();

} // namespace ov::ai
