// orderscript: plays a human side's orders on the map command thread from a
// script, headless, and prints what the thread asked and did.
//
//   orderscript MAPFILE SCRIPT [--seed N] [--human SIDE] [--option N=V]...
//
// The map is set up as for a game; SIDE (default 0) plays human, every other
// side that takes part plays computer (the stand-in computer player, which
// ends its command phase at once). The rules' random table is filled from
// the seed (default 1). The game starts: the turn thread runs, starts the
// map command thread through the engine window and is taken to the human
// side's command-phase wait (phase 5). Then the script is played line by
// line; after each line the tool waits until the map command thread is idle
// (or waits on a request that is scripted never to be answered).
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   select S I            message 1206: start an order for troop I of side S
//   click C R             message 1204: the hex (C, R) clicked
//   command CODE          message 1220: prepare the command
//   execute CODE          message 1221: execute the command at the pending target
//   choice N              message 1237: weapon choice N
//   weapon SLOT           message 1238: prepare command 103 again with the slot
//   raw MSG W L           any message with its two words
//   code N                the tactical screen's current command code (-1 none)
//   selected S I          the troop the tactical screen has selected (S -1 none)
//   answer MSG VALUE      requests MSG are answered VALUE from now on
//   answer MSG LOW HIGH   ... answered with the two halves (low | high << 16)
//   answer MSG none       ... never answered (the thread keeps waiting)
//   answer MSG default    ... answered as the stand-in screens do
//   box 6|7|0             message boxes answer Yes, No or 0 (the platform's box)
//   stop                  the engine window stops and deletes the thread
//   end-turn              message 1140 to the engine window: the human turn
//                         ends and the turn thread runs to the human side's
//                         next wait (its production wait in phase 6 when rule
//                         option 1 is set, else its next command phase)
//   end-production        message 1141: the production wait ends, and the same
// The stand-in screens answer: 1187 with the first candidate, 1190, 1146 and
// 1192 with 1, 1167 and 1193 with 0, every other event without an answer.
//
// Output: "> (start)" with where the turn thread waits, each script line
// after "> ", then one line per request, notice,
// message box and tactical-screen call in the order they were made, the
// thread's state (m_state, m_ordering, order hex, weapon slot, declined
// flag, agreed border sides), troops that moved or lost strength, and the
// map's marks per bit when they changed; after end-turn and end-production
// where the turn thread waits now (turn, phase, side). At the end the FNV-1a 64 hash of the save-game bytes.
//
// Exit 0 when the script ran; 1 when the map does not load or a line fails
// (a bad line, or a thread that does not settle); 2 for bad arguments.
#include "model/game_document.h"
#include "rules/battle/battle_calc.h"
#include "harness/rules/order_script.h"
#include "harness/rules/tool_map_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::model;
using namespace ov::rules;

namespace {

constexpr char kToolUsage[] = "usage: orderscript MAPFILE SCRIPT [--seed N] [--human SIDE] [--option N=V]...\n";

int OsUsage()
{
    return ToolUsageError(kToolUsage);
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 3)
        return OsUsage();
    long long seed = 1, human = 0;
    std::vector<std::pair<int, int>> options;
    for (int i = 3; i < argc; ++i) {
        if (i + 1 >= argc)
            return OsUsage();
        if (std::strcmp(argv[i], "--seed") == 0) {
            if (!ParseToolInt(argv[++i], 0, 0x7FFFFFFF, seed))
                return OsUsage();
        } else if (std::strcmp(argv[i], "--human") == 0) {
            if (!ParseToolInt(argv[++i], 0, 7, human))
                return OsUsage();
        } else if (std::strcmp(argv[i], "--option") == 0) {
            std::pair<int, int> nv;
            if (!ParseRuleOptionArg(argv[++i], nv))
                return OsUsage();
            options.push_back(nv);
        } else {
            return OsUsage();
        }
    }
    KVORDocument doc;
    SetGameDocument(&doc);
    std::string error;
    if (!SetUpToolMap(doc, argv[1], options, error)) {
        // The map loader has logged the one line that names the map and the reason.
        SetGameDocument(nullptr);
        return 1;
    }
    // The map first: a missing map is the first thing said.
    std::string scriptText;
    if (!ToolReadFile("orderscript", argv[2], scriptText)) {
        SetGameDocument(nullptr);
        return 1;
    }
    std::istringstream script(scriptText);
    if (doc.sides().getSide(int(human)).inPlay == 0) {
        std::fprintf(stderr, "orderscript: side %lld does not take part in this map\n", human);
        SetGameDocument(nullptr);
        return 1;
    }
    SeedRandomTable(doc, uint32_t(seed));
    int status = 0;
    {
        MapWinHarness stage(doc);
        OrderGame game(doc, stage, int(human));
        if (!game.start(error)) {
            std::fprintf(stderr, "orderscript: %s\n", error.c_str());
            status = 1;
        } else {
            std::cout << "> (start)\n  " << game.where() << "\n";
            if (RunOrderScript(doc, stage, script, std::cout, error, &game) != 0) {
                std::fprintf(stderr, "orderscript: %s\n", error.c_str());
                status = 1;
            }
        }
    }
    SetGameDocument(nullptr);
    return status;
}
