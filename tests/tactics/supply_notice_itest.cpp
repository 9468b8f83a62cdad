// The supply notice on the real tactical screen: MAP6 from the program's
// entry, played with a pad script. Once side 0's command phase waits for the
// screens, its supplies cost funds and it has none left; a rules thread of
// the test's own asks the resupply of troop 1, a little short of fuel, the
// way the rules ask it. Nothing can be paid: the thread sends the
// application window message 1198 (24) and waits. The warning (child 50)
// shows message 24 until a decide press closes it, which answers the
// request and lets the thread go on. A quit while the warning is up ends the
// program all the same: the waiting thread gives up instead of holding the
// game's stop.
#include "tactical_windows/pad_entry.h"

#include "app/warning_window.h"
#include "model/document_lock.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/troop_record.h"
#include "model/troop_supply_notice.h"
#include "model/turn_state.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_document.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using ov::tactics::GMainWinTactics;

namespace {

using SupplyNoticeEntry = tacentry::PadEntry;

// The second unit of side 0's stack at (3, 3).
constexpr int NOTICE_TROOP = 1;

// Empties side 0's treasury under paid supply and takes a unit of fuel from
// its troop 1 once side 0's command phase waits for the screens, then asks
// the troop's resupply from a thread of its own that holds the document as
// the rules' threads do.
struct BrokeSupplySide
{
    std::thread thread;
    std::atomic<bool> asked{false}, done{false};
    bool needsFuel = false;
    int fuelBefore = -1, fuelAfter = -1, fundsAfter = -1;
    bool doneWhileRunning = false;
    int warningNumber = -1;
    bool warningShown = false;

    ~BrokeSupplySide()
    {
        if (thread.joinable())
            thread.join();
    }
    void Frame(GMainWinTactics& screen)
    {
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        if (!doc)
            return;
        if (auto* warning = dynamic_cast<ov::app::GWinWarning*>(screen.FindChild(ov::tactics::tacchild::WARNING));
            warning && warning->IsVisible()) {
            warningShown = true;
            warningNumber = warning->GetMessageNumber();
        }
        if (done && !doneWhileRunning) {
            doneWhileRunning = true;
            ov::model::DocumentHold hold;
            fuelAfter = doc->sides().getTroop(0, NOTICE_TROOP).fuel;
            fundsAfter = doc->sides().getSide(0).funds;
        }
        if (asked || !ov::tactics::tacdoc::isWaitingForUi() || doc->turn().phase().GetCurrentSide() != 0 ||
            doc->turn().phase().GetPhase() != 5)
            return;
        asked = true;
        {
            ov::model::DocumentHold hold;
            doc->turn().setRuleOption(ov::model::kOption7SupplyCostsFunds, 1);
            doc->sides().getSide(0).funds = 0;
            ov::model::TroopRecord& t = doc->sides().getTroop(0, NOTICE_TROOP);
            if (t.fuel > 0)
                --t.fuel;
            fuelBefore = t.fuel;
            needsFuel = t.NeedsFuel(*doc);
        }
        thread = std::thread([this, doc] {
            {
                ov::model::DocumentHold hold;
                doc->sides().getTroop(0, NOTICE_TROOP).RequestSupply(*doc, 0, NOTICE_TROOP);
            }
            done = true;
        });
    }
};

TEST_F(SupplyNoticeEntry, ANoticeTheSideCannotPayShowsUntilAPressAndTheThreadGoesOn)
{
    BrokeSupplySide side;
    const std::string notice = N(ov::REQ_SYSTEM_MESSAGE);
    const int status = Play("wait phase 0 5\n"
                            "wait open 50\n"
                            "frames 30\n"
                            "pad 4\n"
                            "wait closed 50\n"
                            "wait answer " + notice + "\n"
                            "frames 30\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) { side.Frame(screen); });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    ASSERT_TRUE(side.asked) << log;
    EXPECT_TRUE(side.needsFuel);
    // Shown once as system message 24, answered once by the warning's close;
    // the asking thread went on while the battle still ran.
    EXPECT_TRUE(side.warningShown) << log;
    EXPECT_EQ(side.warningNumber, ov::model::SYSTEM_MESSAGE_NO_FUNDS_FOR_SUPPLY);
    EXPECT_EQ(Count("message " + notice + " a 0x18 "), 1) << log;
    EXPECT_EQ(Count("answer " + notice + " word 0 signals 1"), 1) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_TRUE(side.doneWhileRunning) << log;
    // Nothing was paid or filled.
    EXPECT_EQ(side.fuelAfter, side.fuelBefore);
    EXPECT_EQ(side.fundsAfter, 0);
    // The screen has gone: nothing names the window any more.
    EXPECT_EQ(ov::model::GetSupplyNoticeWindow(), 0);
}

TEST_F(SupplyNoticeEntry, AQuitWhileTheNoticeIsUpLetsTheWaitingThreadGo)
{
    BrokeSupplySide side;
    const std::string notice = N(ov::REQ_SYSTEM_MESSAGE);
    Play("wait phase 0 5\n"
         "wait open 50\n"
         "frames 10\n"
         "quit\n",
         [&](GMainWinTactics& screen) { side.Frame(screen); });
    // The program ended with the notice unanswered, and the waiting thread
    // was let go.
    if (side.thread.joinable())
        side.thread.join();
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_TRUE(side.warningShown) << log;
    EXPECT_FALSE(side.doneWhileRunning) << log;
    EXPECT_TRUE(side.done) << log;
    EXPECT_EQ(Count("message " + notice + " a 0x18 "), 1) << log;
    EXPECT_EQ(Count("answer " + notice + " "), 0) << log;
    EXPECT_FALSE(run.watchdogFired) << log;
    EXPECT_EQ(ov::model::GetSupplyNoticeWindow(), 0);
}

} // namespace
