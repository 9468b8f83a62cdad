// The battle screen's dialogs on the real screen: MAP6 from the program's
// entry with the real turn-start banner, which holds the turn thread's
// phase start until it has gone, 1.5 s or more after it opened; and each
// unit dialog and notice asked from a worker thread the way the rules ask
// (the message sent to the application window with the answer event, then a
// wait), answered once through the pad path.
#include "tactical_windows/pad_entry.h"

#include "info_windows/turn_start_window.h"
#include "model/document_event.h"
#include "rules/turn/troop_service.h"
#include "rules/turn/turn_screens.h"
#include "tactics/screen/app_turn_screens.h"
#include "tactics/tac_document.h"

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

using BattleDialogEntry = tacentry::PadEntry;
using ov::model::zqCEvent;

// The banner's clock runs 100 ms a frame here, so its display time is
// counted in frames whatever the machine's load (a frame under the thread
// checker can take a third of a second, and the log sees an open a frame
// late).
uint32_t g_bannerMs = 0;
uint32_t BannerMs()
{
    return g_bannerMs;
}

TEST_F(BattleDialogEntry, TheTurnStartBannerAnswersThePhaseStartOnceAfterItsDisplayTime)
{
    g_bannerMs = 0;
    ov::info_windows::SLGTurnStart::SetClock(BannerMs);
    struct RealClock
    {
        ~RealClock() { ov::info_windows::SLGTurnStart::SetClock(nullptr); }
    } realClock;
    const std::string start = N(ov::REQ_PHASE_START);
    const int status = Play("wait answer " + start + "\nframes 5\nquit\n",
                            [](GMainWinTactics&) { g_bannerMs += 100; });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(Count("answer " + start + " word 0 signals 1"), 1) << log;
    // The frame of the first line that starts with the prefix, -1 none.
    auto frameOf = [this](const std::string& prefix) {
        for (const std::string& l : run.lines)
            if (l.rfind(prefix, 0) == 0)
                if (const size_t at = l.find(" frame "); at != std::string::npos)
                    return std::stoi(l.substr(at + 7));
        return -1;
    };
    const int opened = frameOf("open 14 "), answered = frameOf("answer " + start + " ");
    ASSERT_GE(opened, 0) << log;
    ASSERT_GE(answered, 0) << log;
    // 1.5 s of the banner's clock (15 frames after the one it opened in,
    // which the log may name a frame later), then its slide out.
    const int frames = int(ov::info_windows::SLGTurnStart::DISPLAY_MS / 100);
    EXPECT_GE(answered - opened, frames - 1) << log;
    EXPECT_LE(answered - opened, frames + 6) << log;
}

// A request of the rules from a thread of its own, sent once side 0's
// command phase waits for the screens; the answer word once signalled.
struct WorkerRequest
{
    uint32_t message = 0;
    intptr_t param = 0;
    int start = 0;
    zqCEvent answer;
    std::thread thread;
    std::atomic<bool> started{false}, signalled{false};

    ~WorkerRequest()
    {
        if (thread.joinable())
            thread.join();
    }
    void Frame(GMainWinTactics&)
    {
        ov::model::KVORDocument* doc = tacdoc::Doc();
        if (started || !doc || !tacdoc::isWaitingForUi() || doc->turn().phase().GetCurrentSide() != 0 ||
            doc->turn().phase().GetPhase() != 5)
            return;
        started = true;
        answer.setAnswer(start);
        thread = std::thread([this] {
            AppTurnScreens screens;
            ov::rules::TurnScreenLink link(screens);
            link.sendRequest(int(message), param, answer);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < until)
                if (answer.wait(34) != 258) {
                    signalled = true;
                    return;
                }
        });
    }
};

// MAP6's side 0: troop 0 (its own pack 0), the two loaded troops 3 and 4
// of one weapon, funds 5000.
const int16_t MERGE_PAIR[4] = {0, 3, 0, 4};
const std::array<int32_t, 6> SPOILS = {3801, -1, -1, -1, -1, -1};
ov::rules::SupplyRecord g_repair{0, 0, 1, 5, 0, 0, 0, 0};
ov::rules::SupplyDialogRecord g_supply = [] {
    ov::rules::SupplyDialogRecord r;
    r.entries[0] = {1, 40, 1, 1};
    r.entries[1] = {1, 80, 1, 1};
    return r;
}();

struct WorkerCase
{
    uint32_t message;
    intptr_t param;
    int child;
    const char* close; // the script steps that close the window
    int word;          // the answer word expected
    const char* name;
};
constexpr int START = -5; // the sender's start answer
// Cancels answer the troop's own pack and a merge of 0 and leave the start
// answer of the supply and repair dialog (its choice goes in the record);
// the notices close on decide.
const WorkerCase WORKER_CASES[] = {
    {ov::REQ_ARMAMENT, 0, 11, "pad 2\n", 0, "Pack"},
    {ov::REQ_MERGE_DIALOG, intptr_t(MERGE_PAIR), 45, "pad 2\n", 0, "Merge"},
    {ov::MSG_SUPPLY_DIALOG, intptr_t(&g_repair), 7, "pad 2\n", START, "Repair"},
    {ov::MSG_RESUPPLY_DIALOG, intptr_t(&g_supply), 7, "pad 2\n", START, "Supply"},
    {ov::MSG_INCOME, 0, 16, "pad 4\n", START, "Income"},
    {ov::REQ_SPOILS, intptr_t(SPOILS.data()), 44, "pad 4\n", START, "Spoils"},
    {ov::REQ_WARNING, 0, 50, "pad 4\n", START, "Warning"},
    // The footer's cancel takes the same path as the key.
    {ov::REQ_ARMAMENT, 0, 11, "footer 2\n", 0, "PackByFooter"},
    {ov::REQ_MERGE_DIALOG, intptr_t(MERGE_PAIR), 45, "footer 2\n", 0, "MergeByFooter"},
    {ov::MSG_SUPPLY_DIALOG, intptr_t(&g_repair), 7, "footer 2\n", START, "RepairByFooter"},
};

void PrintTo(const WorkerCase& c, std::ostream* os)
{
    *os << c.name;
}

struct WorkerDialog : tacentry::PadEntry, ::testing::WithParamInterface<WorkerCase>
{
};

TEST_P(WorkerDialog, AnswersOnceThroughThePadPath)
{
    const WorkerCase& c = GetParam();
    WorkerRequest request;
    request.message = c.message;
    request.param = c.param;
    request.start = START;
    const std::string child = std::to_string(c.child);
    const int status = Play("wait phase 0 5\n"
                            "wait open " + child + "\n"
                            "frames 10\n" + std::string(c.close) +
                            "wait closed " + child + "\n"
                            "frames 5\n"
                            "quit\n",
                            [&request](GMainWinTactics& screen) { request.Frame(screen); });
    if (request.thread.joinable())
        request.thread.join();
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_TRUE(request.signalled) << log;
    EXPECT_EQ(request.answer.signalCount(), 1) << log;
    EXPECT_EQ(request.answer.answer(), c.word) << log;
    if (c.message == ov::MSG_SUPPLY_DIALOG) {
        EXPECT_EQ(g_repair.replenishAnswer | g_repair.repairAnswer, 0) << "nothing chosen on a cancel";
    }
}

// A click on an option of the supply menu chooses it: both services are
// offered (both chosen at first), the click on fuel leaves the ammunition out.
TEST_F(BattleDialogEntry, ASupplyOptionIsChosenByAClick)
{
    ov::rules::SupplyDialogRecord supply = g_supply;
    WorkerRequest request;
    request.message = ov::MSG_RESUPPLY_DIALOG;
    request.param = intptr_t(&supply);
    request.start = START;
    const int status = Play("wait phase 0 5\n"
                            "wait open 7\n"
                            "frames 30\n"
                            "click left 470 275\n"
                            "frames 5\n"
                            "footer 1\n"
                            "wait closed 7\n"
                            "frames 5\n"
                            "quit\n",
                            [&request](GMainWinTactics& screen) { request.Frame(screen); });
    if (request.thread.joinable())
        request.thread.join();
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(request.answer.signalCount(), 1) << log;
    EXPECT_EQ(supply.entries[0].chosen, 1) << log;
    EXPECT_EQ(supply.entries[1].chosen, 0) << log;
}

INSTANTIATE_TEST_SUITE_P(RealScreen, WorkerDialog, ::testing::ValuesIn(WORKER_CASES),
                         [](const ::testing::TestParamInfo<WorkerCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// A computer side's capture of a person-played base: the turn thread asks
// for the hex command dialog, which opens on the main thread.
TEST_F(BattleDialogEntry, TheTurnThreadsHexCommandOpensTheResultDialog)
{
    std::thread worker;
    std::atomic<bool> asked{false};
    const int status = Play("wait phase 0 5\n"
                            "wait open 66\n"
                            "frames 5\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) {
                                AppTurnScreens* screens = screen.TurnThreadScreens();
                                if (asked || !screens || !tacdoc::isWaitingForUi())
                                    return;
                                asked = true;
                                worker = std::thread([screens] { screens->showHexCommand(107, 0, 0, 1, 1); });
                            });
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_TRUE(asked) << log;
}
