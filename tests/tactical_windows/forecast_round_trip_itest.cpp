// The battle forecast on the real screen: MAP6 from the program's entry, the
// forecast asked from a thread of its own the way the rules ask it (the
// request sent to the application window, then the wait in 34 ms slices),
// answered through the footer; after a confirmed attack the battle's end
// shows the result again and the asking thread goes on once it has closed.
// The hand-over banner is asked by the turn thread itself when the player
// ends side 0's turn through the command menu.
#include "tactical_windows/pad_entry.h"

#include "app/footer_util.h"
#include "engine/ui/ui_player.h"
#include "model/document_event.h"
#include "model/troop_record.h"
#include "rules/actions/after_move_exec.h"
#include "rules/battle/battle_calc.h"
#include "rules/mapwin/map_win.h"
#include "rules/framework/screen_waits.h"
#include "rules/turn/turn_screens.h"
#include "system/p_message.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/forecast_window.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/app_turn_screens.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_document.h"
#include "tactics/tac_entry_shot.h"
#include "tactics/tac_shared.h"
#include "tactics/map_unit.h"
#include "tactics/unit_group.h"
#include "info_windows/battle_small_windows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ov::system;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

using ForecastEntry = tacentry::PadEntry;
using ov::rules::BattleForecastRecord;

// Resets of the map command thread's order input (the order state back to
// "started") that reached its window, counted on their way to the thread's
// own procedure.
std::atomic<int> g_orderResets{0};

LRESULT CountingMapWinProc(int window, UINT message, WPARAM first, LPARAM second)
{
    const ov::rules::MapOrder reset = ov::rules::OrderStateOrder{ov::rules::OrderStateNotice::STARTED};
    if (message == ov::MW_ORDER && ov::rules::PeekMapOrder(uint32_t(first)) == reset)
        g_orderResets.fetch_add(1);
    return ov::rules::MapWinProc(window, message, first, second);
}

// Which half the player answers for: the attacker (an attack order, form 0)
// or the defender (a battle the rules run, form 2).
enum class Answering
{
    Attacker,
    Defender,
};

// A battle between a side-0 troop and a side-1 troop standing next to each
// other, the person-played half able to fire: the first such pair and hex
// the rules' slot choice allows (the troop that is not in place is put there
// on the record only, as after its move). MAP6's troops start worn out (a
// condition of 100), which keeps them from firing while fatigue counts: the
// two sides' troops are rested first. False when MAP6 has no such pair.
bool FindBattle(ov::model::KVORDocument& doc, Answering who, BattleForecastRecord* out)
{
    auto& sides = doc.sides();
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < sides.getTroopCount(side); ++i)
            sides.getTroop(side, i).condition = 50;
    for (int own = 0; own < sides.getTroopCount(0); ++own)
        for (int enemy = 0; enemy < sides.getTroopCount(1); ++enemy) {
            const ov::model::TroopRecord& o = sides.getTroop(0, own);
            const ov::model::TroopRecord& e = sides.getTroop(1, enemy);
            if (!o.IsValid() || !e.IsValid())
                continue;
            for (int r = 0; r < doc.map().mapHeight(); ++r)
                for (int c = 0; c < doc.map().mapWidth(); ++c) {
                    BattleForecastRecord rec;
                    if (who == Answering::Attacker) {
                        if (ov::model::HexDistance({c, r}, {e.col, e.row}) != 1)
                            continue;
                        ov::rules::SetAttacker(doc, rec, 0, own, c, r, false);
                        ov::rules::SetDefender(doc, rec, 1, enemy);
                    } else {
                        if (ov::model::HexDistance({c, r}, {o.col, o.row}) != 1)
                            continue;
                        ov::rules::SetAttacker(doc, rec, 1, enemy, c, r, false);
                        ov::rules::SetDefender(doc, rec, 0, own);
                    }
                    ov::rules::ChooseSlots(doc, rec);
                    if (rec.half[who == Answering::Attacker ? 0 : 1].slot < 0 ||
                        (who == Answering::Defender && rec.half[0].slot < 0))
                        continue;
                    ov::rules::Calculate(doc, rec);
                    *out = rec;
                    return true;
                }
        }
    return false;
}

// The rules' side of one forecast: a thread that asks once side 0's command
// phase waits for the screens, keeps the answer and, after a confirmed
// attack, ends the battle as the executor does (the re-show asked, then a
// wait while the forecast is up).
struct ForecastAsker
{
    Answering who = Answering::Attacker;
    bool battleEnds = false;
    bool levelUp = false; // the attacker's level rises in the battle
    bool found = false;
    BattleForecastRecord record;
    ov::rules::AttackConfirmRequest ask;
    std::thread thread;
    std::atomic<bool> started{false}, wentOn{false};
    std::atomic<int> answer{0};
    int resetsAtAsk = -1;
    int slotsAtAsk[2] = {-9, -9}; // the halves' slots the rules chose
    std::array<int, 5> slotList{};  // the window's selectable slots
    std::vector<std::string> footerTexts; // the footer's labels while the forecast is up

    ~ForecastAsker()
    {
        if (thread.joinable())
            thread.join();
    }
    void Frame(GMainWinTactics& screen)
    {
        if (auto* f = dynamic_cast<GWinTacForecast*>(screen.FindChild(tacchild::FORECAST));
            f && f->IsVisible() && footerTexts.empty()) {
            for (const char* t : f->Footer()->CurrentTexts())
                footerTexts.push_back(t ? t : "");
            slotList = f->SlotList();
        }
        ov::model::KVORDocument* doc = tacdoc::Doc();
        if (started || !doc || !tacdoc::isWaitingForUi() || doc->turn().phase().GetCurrentSide() != 0 ||
            doc->turn().phase().GetPhase() != 5 || MapCommandValue() == 0)
            return;
        started = true;
        // This run's map command window has long registered itself by now.
        p_register_window_proc(MapCommandValue(), CountingMapWinProc);
        // The record is filled while the turn thread holds still, as the rules fill it.
        found = FindBattle(*doc, who, &record);
        if (!found)
            return;
        slotsAtAsk[0] = record.half[0].slot;
        slotsAtAsk[1] = record.half[1].slot;
        if (who == Answering::Attacker)
            ask = {&record, 0, 0};
        else
            ask = {&record, 1, 2};
        resetsAtAsk = g_orderResets.load();
        thread = std::thread([this, doc] {
            AppTurnScreens screens;
            ov::rules::TurnScreenLink link(screens);
            answer = ov::rules::SendRequestAndWait(*doc, link, int(ov::REQ_FORECAST), intptr_t(&ask));
            if (answer == 1 && battleEnds) {
                if (levelUp) {
                    // The battle's experience, given on this thread as the executor gives it.
                    ov::model::TroopRecord& t = doc->sides().getTroop(0, record.half[0].troop);
                    t.AddExperience(*doc, ov::model::kMaxTroopExperience);
                }
                link.notify(int(ov::MSG_ACTION_OVER), 0, 0);
                ov::rules::YieldWhileBusy(*doc, [] { return ov::rules::IsForecastUp(); });
            }
            wentOn = true;
        });
    }
    // The slot the next-slot button steps to from the attacker's slot.
    int NextSlot() const
    {
        const int from = slotsAtAsk[0];
        for (int k = 1; k <= 5; ++k)
            if (const int e = slotList[size_t((from + k) % 5)]; e != -1)
                return e;
        return from;
    }
    int ResetsSinceAsk() const { return g_orderResets.load() - resetsAtAsk; }
    bool Offers(const char* utf8) const
    {
        const std::string label = tacdlg::Sjis(utf8);
        return std::find(footerTexts.begin(), footerTexts.end(), label) != footerTexts.end();
    }
};

struct ForecastRoundTrip : ForecastEntry
{
    ForecastAsker asker;
    void SetUp() override
    {
        ForecastEntry::SetUp();
        g_orderResets = 0;
    }
    int PlayAsked(const std::string& script)
    {
        const int status = Play("wait phase 0 5\n" + script, [this](GMainWinTactics& s) { asker.Frame(s); });
        if (asker.thread.joinable())
            asker.thread.join();
        return status;
    }
};

const std::string FORECAST = ForecastEntry::N(ov::REQ_FORECAST);
// After the forecast's decide: the battle ends, the result shows again and
// its decide closes it.
const std::string RESULT_DECIDED = "wait message " + ForecastEntry::N(ov::MSG_ACTION_OVER) +
                                   "\n"
                                   "wait open 15\n"
                                   "frames 10\n"
                                   "footer 1\n"
                                   "wait closed 15\n"
                                   "frames 5\n"
                                   "quit\n";

TEST_F(ForecastRoundTrip, AnAttackConfirmedByTheFootersDecideKeepsTheChosenSlotAndShowsTheResultAgain)
{
    asker.battleEnds = true;
    const int status = PlayAsked("wait open 15\n"
                                 "frames 10\n"
                                 "pad 4\n" // the decide key does not confirm a forecast
                                 "frames 3\n"
                                 "pad 512\n" // the next weapon slot
                                 "frames 3\n"
                                 "footer 1\n" +
                                 RESULT_DECIDED);
    ASSERT_TRUE(asker.found) << "no side-0 troop can attack on MAP6";
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(asker.answer, 1) << log;
    EXPECT_EQ(Count("answer " + FORECAST + " "), 1) << log;
    EXPECT_EQ(Count("answer " + FORECAST + " word 1 signals 1"), 1) << log;
    EXPECT_EQ(asker.record.half[0].slot, asker.NextSlot()) << "the slot chosen in the window";
    // The forecast once; the script waited for the result after the battle.
    EXPECT_EQ(CountBeforeTheActionEnds("open 15 "), 1) << log;
    EXPECT_TRUE(asker.wentOn) << "the battle goes on once the result has closed";
    EXPECT_FALSE(ov::rules::IsForecastUp());
    EXPECT_EQ(asker.ResetsSinceAsk(), 0) << "a confirmed attack keeps the order input";
}

// Once the result has closed, the forecast's footer bar has left with it:
// with the battle's bar withdrawn, as the results withdraw it, none of the
// forecast's layouts draws (a bar only paused still draws, and its 決定
// showed again under the results' leave question).
TEST_F(ForecastRoundTrip, TheForecastsFooterLeavesWithItOnceTheResultHasClosed)
{
    asker.battleEnds = true;
    bool seenUp = false, checked = false;
    int layouts = 0, leftShown = 0;
    const int status = Play("wait phase 0 5\n"
                            "wait open 15\n"
                            "frames 10\n"
                            "footer 1\n" +
                                RESULT_DECIDED,
                            [&](GMainWinTactics& s) {
                                asker.Frame(s);
                                auto* f = dynamic_cast<GWinTacForecast*>(s.FindChild(tacchild::FORECAST));
                                if (!f)
                                    return;
                                if (f->IsVisible()) {
                                    seenUp = true;
                                    return;
                                }
                                if (!seenUp || checked || GWinTacForecast::IsActiveNow() || !asker.wentOn)
                                    return;
                                checked = true;
                                if (s.Footer())
                                    s.Footer()->Withdraw();
                                const ov::app::CFooterUtil* bar = f->Footer();
                                for (int i = 0; i < bar->GetLayoutCount(); ++i)
                                    if (const ov::ui::UIPlayer* p = bar->GetLayout(i)) {
                                        ++layouts;
                                        leftShown += p->IsShown() ? 1 : 0;
                                    }
                            });
    if (asker.thread.joinable())
        asker.thread.join();
    ASSERT_TRUE(asker.found) << "no side-0 troop can attack on MAP6";
    EXPECT_EQ(status, 0) << log;
    ASSERT_TRUE(checked) << log;
    EXPECT_GT(layouts, 0);
    EXPECT_EQ(leftShown, 0) << "layouts of the closed forecast's footer still drawing";
}

// The attacker's level rises in the battle: once the result has closed, the
// level-up text stands over the attacker's hex. The forecast over the map is
// pictured on the way.
TEST_F(ForecastRoundTrip, ALevelRaisedInTheBattleShowsItsTextOverTheTroopsHexAfterTheResult)
{
    asker.battleEnds = true;
    asker.levelUp = true;
    SetTacTickSource([] { return 12345u; });
    tacentry::Shot shot;
    int shownFor = 0, hexCol = -1, hexRow = -1;
    bool playedOverTheHex = false;
    tacentry::Shot forecastShot;
    int forecastFor = 0;
    const int status = Play("wait phase 0 5\n"
                            "wait open 15\n"
                            "frames 40\n"
                            "footer 1\n"
                            "wait message " + N(ov::MSG_ACTION_OVER) + "\n"
                            "wait open 15\n"
                            "frames 10\n"
                            "footer 1\n"
                            "wait closed 15\n"
                            "frames 60\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) {
                                asker.Frame(screen);
                                for (int i = 0; screen.UnitGroup() && i < screen.UnitGroup()->GetCount(); ++i)
                                    if (GOUnit* piece = screen.UnitGroup()->At(i))
                                        piece->RestartAnimation();
                                // The forecast over the map: its backdrop hides the map and the
                                // command strip under it.
                                if (auto* f = screen.FindChild(tacchild::FORECAST); f && f->IsVisible() &&
                                                                                    asker.answer == 0 &&
                                                                                    ++forecastFor >= 25 &&
                                                                                    forecastShot.problems.empty())
                                    forecastShot.Take("tacwin_forecast_over_map");
                                auto* effect = dynamic_cast<ov::info_windows::SLGLevelUpEffect*>(screen.FindChild(74));
                                if (!effect || !effect->IsVisible())
                                    return;
                                if (shownFor++ == 0) {
                                    effect->GetHex(&hexCol, &hexRow);
                                    const ov::model::TroopRecord& t =
                                        tacdoc::Doc()->sides().getTroop(0, asker.record.half[0].troop);
                                    playedOverTheHex = hexCol == t.col && hexRow == t.row && !effect->Pending();
                                }
                                if (shownFor >= 20 && shot.problems.empty())
                                    shot.Take("tacwin_level_up");
                            });
    SetTacTickSource(nullptr);
    if (asker.thread.joinable())
        asker.thread.join();
    ASSERT_TRUE(asker.found) << "no side-0 troop can attack on MAP6";
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(asker.answer, 1) << log;
    EXPECT_TRUE(playedOverTheHex) << "the effect played at (" << hexCol << ", " << hexRow << ")";
    ASSERT_EQ(forecastShot.problems.size(), 1u) << "the forecast was never on screen";
    EXPECT_EQ(forecastShot.problems.begin()->second, "");
    ASSERT_EQ(shot.problems.size(), 1u) << "the level-up text was never on screen";
    EXPECT_EQ(shot.problems.begin()->second, "");
}

TEST_F(ForecastRoundTrip, CancelAnswersMinusOneAndResetsTheOrderInputOnce)
{
    asker.battleEnds = true;
    const int status = PlayAsked("wait open 15\n"
                                 "frames 10\n"
                                 "footer 2\n"
                                 "wait answer " + FORECAST + "\n"
                                 "wait closed 15\n"
                                 "frames 10\n"
                                 "quit\n");
    ASSERT_TRUE(asker.found) << "no side-0 troop can attack on MAP6";
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(asker.answer, -1) << log;
    EXPECT_EQ(Count("answer " + FORECAST + " word -1 signals 1"), 1) << log;
    EXPECT_EQ(Count("open 15 "), 1) << "nothing shows again after a cancel";
    EXPECT_TRUE(asker.wentOn);
    EXPECT_EQ(asker.ResetsSinceAsk(), 1) << log;
}

TEST_F(ForecastRoundTrip, APersonPlayedDefenderHasNoCancel)
{
    // A side-1 troop attacks: the player answers for the defender.
    asker.who = Answering::Defender;
    const int status = PlayAsked("wait open 15\n"
                                 "frames 10\n"
                                 "footer 1\n"
                                 "wait answer " + FORECAST + "\n"
                                 "wait closed 15\n"
                                 "frames 5\n"
                                 "quit\n");
    ASSERT_TRUE(asker.found) << "no side-1 troop can attack a side-0 troop that fires back on MAP6";
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_TRUE(asker.Offers("決定"));
    EXPECT_TRUE(asker.Offers("リアルファイト"));
    EXPECT_FALSE(asker.Offers("キャンセル"));
    EXPECT_EQ(Count("answer " + FORECAST + " "), 1) << log;
    EXPECT_EQ(asker.answer, asker.record.half[1].slot != -1 ? 1 : -1) << log;
}

// The hand-over: the player ends side 0's turn through the command menu and
// the turn thread's own request opens the banner, answered once after it.
TEST_F(ForecastEntry, EndingTheTurnShowsTheHandOverBannerWhichAnswersTheTurnThreadOnce)
{
    const std::string production = N(ov::REQ_PRODUCTION);
    RegisterCommandMenuKinds(); // the command menu and its question dialogs
    const int status = Play("wait phase 0 5\n"
                            "hex 6 6\n"
                            "frames 3\n"
                            "click right\n" // the command menu
                            "wait open 59\n"
                            "frames 40\n"
                            "row 0\n" // the turn's end
                            "wait open 38\n"
                            "frames 10\n"
                            "pad 4\n" // yes
                            "wait answer " + production + "\n"
                            "frames 5\n"
                            "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(Count("message " + production + " "), 1) << log;
    EXPECT_EQ(Count("answer " + production + " word 0 signals 1"), 1) << log;
    // The banner opened for it and held the turn thread for its display time.
    const std::string asked = "message " + production + " ";
    size_t at = 0;
    while (at < run.lines.size() && run.lines[at].rfind(asked, 0) != 0)
        ++at;
    ASSERT_LT(at + 1, run.lines.size()) << log;
    const std::string& opened = run.lines[at + 1];
    ASSERT_EQ(opened.rfind("open 14 ", 0), 0u) << log;
    const long long openedMs = std::stoll(opened.substr(opened.find(" ms ") + 4));
    EXPECT_GE(MsOf("answer " + production + " ") - openedMs, 1500) << log;
}

} // namespace
