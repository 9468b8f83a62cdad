// The order script player.
#include "harness/rules/order_script.h"

#include "model/document_parts.h"
#include "rules/framework/engine_window.h"
#include "rules/turn/turn_game.h"
#include "system/p_message.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

using namespace ov::system;

namespace ov::rules {

using namespace ov::model;

// Plays a text script of player orders against a document and prints what follows from each.
// RunOrderScript turns a line into a posted message or a change of the stage's settings, lets the
// map command thread settle, then prints the log, the state and changed marks. With an OrderGame a
// turn thread runs too: ending a turn posts to the engine window and waits for the human side's
// next wait; without one the phase is set by hand. SetHumanSide serves both setups: a side with
// inPlay 0 stays out, the human side gets 1 and the others 2.
void SetHumanSide(KVORDocument& doc, int human)
{
    for (int s = 0; s < 8; ++s) {
        SideRecord& side = doc.sides().getSide(s);
        if (side.inPlay != 0)
            side.inPlay = s == human ? 1 : 2;
    }
}

// Sets by hand what a turn thread shows while it waits for the human side: phase 5, that side
// current and waitingForUi 1. A turn of 0 becomes 1; a later turn is kept.
void EnterHumanCommandPhase(KVORDocument& doc, int human)
{
    SetHumanSide(doc, human);
    PhaseRecord& ph = doc.turn().phase();
    if (ph.GetTurn() == 0)
        ph.SetTurn(1);
    ph.SetPhase(5);
    ph.SetCurrentSide(human);
    ph.bytes[8] = uint8_t(human);
    HandOver& h = doc.turn().handOver();
    h.running = 1;
    h.waitingForUi = 1;
    h.endRequest = 0;
}

// --- OrderGame ---

OrderGame::OrderGame(KVORDocument& doc, MapWinHarness& stage, int human)
    : doc_(doc), stage_(stage), human_(human)
{
    // The stage must outlive this object, whose destructor still uses it. The call to startGame is
    // left to start, after the hooks below are set.
    SetHumanSide(doc, human);
    screens_ = std::make_unique<MainWindowScreens>(stage.mainWindow());
    game_ = std::make_unique<TurnGame>(doc, *screens_, [this](int ms) { stage_.pump(ms); });
    game_->setThreadSetup([this](KVORGameMainThread& t) {
        // The turn thread starts the map thread through this hook, so start only waits for it. The
        // slot is filled before the start, so that the event is in place when the new thread
        // begins.
        t.setMapThreadStart([this](zqCEvent& ready) {
            KVORMapWin::startEventSlot = &ready;
            return stage_.mainWindow().startMapThread();
        });
    });
    stage.mainWindow().attachGame(&doc, game_.get());
}

OrderGame::~OrderGame()
{
    // The turn thread ends first (its waits answered by the queue), then the
    // map command thread goes with the stage.
    game_->shutdown();
    // Detached after the shutdown but before game_ is freed, so the engine window keeps no pointer
    // to a dead game.
    stage_.mainWindow().attachGame(nullptr, nullptr);
    KVORMapWin::startEventSlot = nullptr;
}

bool OrderGame::start(std::string& error)
{
    if (!game_->startGame()) {
        error = "the turn thread did not start";
        return false;
    }
    if (!stage_.waitStarted()) {
        error = "the map command thread did not start";
        return false;
    }
    if (!waitForHuman()) {
        error = "the turn thread did not reach the human side's command phase";
        return false;
    }
    // What the threads sent on the way there interleaves as they ran: not kept.
    stage_.takeLog();
    stage_.takeRequests();
    return true;
}

// Also succeeds when the game has ended, if the threads settle; where then says game over.
// Otherwise three things must hold: the wait flag is set, the wait is not the one postToEngine
// noted, and the human side is in phase 5 or 6.
bool OrderGame::waitForHuman(int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto waiting = [this] {
        KVORGameMainThread* t = game_->thread();
        if (!t || t->isFinished() || t->isGameOver())
            return true;
        // The wait's flag is stored after the phase: once it reads 1 the phase holds still.
        if (doc_.turn().handOver().waitingForUi.load() == 0)
            return false;
        // With serial 7 noted at the post, phase 5 read while the serial is still 7 belongs to the
        // old wait and is ignored.
        if (waitAfter_ && doc_.turn().handOver().waitSerial.load() == *waitAfter_)
            return false;
        const PhaseRecord& ph = doc_.turn().phase();
        return ph.GetCurrentSide() == human_ && (ph.GetPhase() == 5 || ph.GetPhase() == 6);
    };
    while (std::chrono::steady_clock::now() < until) {
        stage_.pump(5);
        if (waiting())
            return stage_.settle();
    }
    return false;
}

void OrderGame::postToEngine(uint32_t msg)
{
    // The post is read later: until then the old wait still shows, so the
    // next wait for the human side must be a later one.
    waitAfter_ = doc_.turn().handOver().waitSerial.load();
    p_post_message(App.appWindow, msg, 0, 0);
}

std::string OrderGame::where()
{
    KVORGameMainThread* t = game_->thread();
    if (!t || t->isFinished() || t->isGameOver())
        return "game over";
    const PhaseRecord& ph = doc_.turn().phase();
    char b[96];
    std::snprintf(b, sizeof b, "turn %d phase %d side %d waiting %d", ph.GetTurn(), ph.GetPhase(),
                  ph.GetCurrentSide(), int(doc_.turn().handOver().waitingForUi.load()));
    return b;
}

namespace {

// Needs exactly n integers: for n = 2, "3 4" passes, while "3" and "3 4 5" fail. The last read
// must fail, which proves that nothing is left.
bool ParseInts(std::istringstream& in, std::vector<long long>& out, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        long long v = 0;
        if (!(in >> v))
            return false;
        out.push_back(v);
    }
    std::string rest;
    return !(in >> rest);
}

void PrintState(KVORDocument& doc, MapWinHarness& stage, std::ostream& out, std::string& lastMarks)
{
    // The log and the rule changes are taken, not just read, so each command prints only what came
    // since the last one.
    for (const std::string& line : stage.takeLog())
        out << "  " << line << "\n";
    KVORMapWin* w = stage.mapWin();
    if (w) {
        const HexPos o = w->orderHex();
        char b[160];
        std::snprintf(b, sizeof b, "  state %d ordering %d order %d,%d slot %d declined %d crossed 0x%02X\n",
                      w->state(), w->ordering() ? 1 : 0, o.col, o.row, w->weaponSlot(), w->declined() ? 1 : 0,
                      w->crossedSides());
        out << b;
        for (const std::string& c : w->rules().takeChanges())
            out << "  " << c << "\n";
    }
    // The marks only when they changed.
    const std::string marks = DescribeMarks(doc);
    // lastMarks starts empty, so an unmarked map prints nothing at first; "none" appears only when
    // earlier marks are gone.
    if (marks != lastMarks)
        out << "  marks" << (marks.empty() ? " none" : "") << "\n" << marks << (marks.empty() ? "" : "\n");
    lastMarks = marks;
}

} // namespace

// Returns 0 after the whole script, or 1 at the first failing line with error naming it; the hash
// is then not printed.
int RunOrderScript(KVORDocument& doc, MapWinHarness& stage, std::istream& script, std::ostream& out,
                   std::string& error, OrderGame* game)
{
    std::string line, lastMarks;
    int number = 0;
    const std::vector<std::string> start = stage.takeLog();
    if (!start.empty()) {
        out << "> (start)\n";
        for (const std::string& l : start)
            out << "  " << l << "\n";
    }
    while (std::getline(script, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::vector<long long> n;
        auto bad = [&](const char* why) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return 1;
        };
        out << "> " << line.substr(start) << "\n";
        KVORMapWin* w = stage.mapWin();
        if (cmd == "select" || cmd == "click" || cmd == "selected") {
            if (!ParseInts(in, n, 2))
                return bad("two numbers expected");
            if (cmd == "selected") {
                stage.screen().selectedSide = int(n[0]);
                stage.screen().selectedIndex = int(n[1]);
            } else if (cmd == "select") {
                // The first number is masked so that a negative one cannot spill into the high
                // half: "select 2 5" posts 0x00050002.
                stage.post(MW_SELECT, uint32_t((n[1] << 16) | (n[0] & 0xFFFF)), 0);
            } else {
                stage.post(MW_HEX_CLICK, 0, uint32_t(((n[1] & 0xFFFF) << 16) | (n[0] & 0xFFFF)));
            }
        } else if (cmd == "command" || cmd == "execute" || cmd == "choice" || cmd == "weapon" ||
                   cmd == "code" || cmd == "box") {
            if (!ParseInts(in, n, 1))
                return bad("one number expected");
            if (cmd == "code")
                stage.screen().code = int(n[0]);
            else if (cmd == "box")
                stage.setBoxAnswer(int(n[0]));
            else
                stage.post(cmd == "command"   ? MW_PREPARE
                           : cmd == "execute" ? MW_EXECUTE
                           : cmd == "choice"  ? MW_WEAPON_CHOICE
                                              : MW_PREPARE_AGAIN_DESTROY,
                           uint32_t(n[0]), 0);
        } else if (cmd == "raw") {
            if (!ParseInts(in, n, 3))
                return bad("three numbers expected");
            stage.post(uint32_t(n[0]), uint32_t(n[1]), uint32_t(n[2]));
        } else if (cmd == "answer") {
            std::vector<std::string> words;
            for (std::string s; in >> s;)
                words.push_back(s);
            char* end = nullptr;
            const long msg = words.empty() ? 0 : std::strtol(words[0].c_str(), &end, 10);
            if (words.size() < 2 || words.size() > 3 || *end)
                return bad("answer MSG VALUE|LOW HIGH|none|default");
            if (words[1] == "none") {
                // The sender is left waiting; settle accepts that as idle.
                stage.setAnswer(uint32_t(msg), {true, 0});
            } else if (words[1] == "default") {
                stage.clearAnswer(uint32_t(msg));
            } else {
                const long v = std::strtol(words[1].c_str(), &end, 10);
                if (*end)
                    return bad("bad answer value");
                long v2 = 0;
                if (words.size() == 3) {
                    v2 = std::strtol(words[2].c_str(), &end, 10);
                    if (*end)
                        return bad("bad high half");
                }
                // Two words give the low and the high half: "2 7" becomes 0x00070002, the form of
                // a list entry for troop 2:7.
                stage.setAnswer(uint32_t(msg),
                                {false, words.size() == 3 ? int(PackHalves(int(v), int(v2))) : int(v)});
            }
        } else if (cmd == "stop") {
            const bool ended = stage.shutdown();
            out << "  thread " << (ended ? "ended" : "still running") << "\n";
            // Skips the settle and PrintState below, so lines logged during the shutdown stay in
            // the log until a later command prints them.
            continue;
        } else if ((cmd == "end-turn" || cmd == "end-production") && game) {
            // The screens' post to the engine window; the turn thread goes
            // on to the human side's next wait.
            game->postToEngine(cmd == "end-turn" ? 1140u : 1141u);
            if (!game->waitForHuman())
                return bad("the turn thread did not come back to the human side");
            // The turn thread's own messages on the way interleave with the
            // map command thread's refreshes: only where it waits is kept.
            stage.takeLog();
            stage.takeRequests();
            out << "  " << game->where() << "\n";
        } else if (cmd == "end-turn") {
            // The turn thread's stand-in: the human turn is answered and the
            // side's production phase waits for the screens.
            doc.turn().phase().SetPhase(6);
            doc.turn().handOver().waitingForUi = 1;
            out << "  phase 6\n";
        } else if (cmd == "end-production") {
            // Only the record moves on; with no turn thread, no other side plays.
            doc.turn().phase().SetPhase(7);
            doc.turn().handOver().waitingForUi = 0;
            out << "  phase 7\n";
        } else {
            return bad("unknown command");
        }
        // Settled before printing, so that the lines and the state belong to this command and the
        // thread is not working while they are read.
        if (w && !stage.settle())
            return bad("the map command thread did not settle");
        PrintState(doc, stage, out, lastMarks);
    }
    char b[64];
    // The hash is taken from the document as the last command left it, so a change that no printed
    // line shows can still be seen.
    std::snprintf(b, sizeof b, "hash %016" PRIx64 "\n", DocumentHash(doc));
    out << b;
    return 0;
}

} // namespace ov::rules
