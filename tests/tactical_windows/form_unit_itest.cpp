// A sortie from the corps' hangar on MAP6 from the program's entry: in side
// 0's placement step a click on its city asks for a placement (1192), the
// formation window lists the one hangar unit whose member may sortie,
// deciding places it at half its price and the window stays (the operator
// speaks line 35), and a cancel answers the side's input and the request once.
#include "app/standin_sound.h"
#include "app/warning_window.h"
#include "engine/core/name_hash.h"
#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/side_record.h"
#include "model/troop_record.h"
#include "script/voice_play.h"
#include "tactical_windows/form_unit_window.h"
#include "tactical_windows/form_sortie.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace ov::app;
using namespace ov::core;
using namespace ov::tactical_windows;
using namespace ov::tactics;


namespace {

using tacentry::FormSortie;

// Guards g_voices, which the sink's play callback appends to while the game runs and the test body
// counts once Play has returned.
std::mutex g_voiceLock;
// One entry for each spoken line, in playing order, so a line spoken twice is found twice.
std::vector<std::string> g_voices;

// The pad script drives the game while the callback samples the document and the window; the
// samples are compared only after Play returns. The callback therefore has to latch each state
// while it can still be seen.
TEST_F(FormSortie, TheCityListsTheSortieUnitPlacesItAtHalfItsPriceAndCancelAnswersOnce)
{
    // The operator's spoken lines, officer 1 being the stage's operator.
    ov::script::VoiceSink sink;
    sink.play = [](const char* path) {
        std::lock_guard<std::mutex> hold(g_voiceLock);
        g_voices.emplace_back(path);
    };
    sink.stop = [] {};
    ov::script::SetVoiceSink(sink);
    // The voice switch outlives the test, so its old value is kept and put back after the run.
    const bool voices = GetVoiceEnabled();
    ov::script::SetVoicesOn(true);
    // The list has namespace scope and would otherwise carry over lines recorded by an earlier
    // run.
    g_voices.clear();
    bool operatorSet = false;
    std::vector<std::string> listed;
    // -1 means not sampled yet. Were the placement never seen, unitsAfter would stay -1 and could
    // not equal unitsAtOpen - 1, which is -1 or more only once a unit was counted.
    int fundsAtOpen = -1, fundsAfter = -1, unitsAtOpen = -1, unitsAfter = -1, troopsAtOpen = -1, troopsAfter = -1;
    bool stayed = false, wasOpen = false;
    int64_t cost = -1;
    // A negative kind marks that no answer has been caught; the callback looks for one only while
    // it holds.
    TacInputRecord answer{-1, -1, -1, -1};
    // Counts only side 0's valid troops standing on hex (0, 0), so a unit placed on another hex
    // would not raise the number.
    auto troops = [](ov::model::KVORDocument& doc) {
        int n = 0;
        for (int i = 0; i < doc.sides().getTroopCount(0); ++i)
            n += doc.sides().getTroop(0, i).IsValid() && doc.sides().getTroop(0, i).col == 0 &&
                 doc.sides().getTroop(0, i).row == 0;
        return n;
    };
    // After the city click the script picks row 0, then cancels with a right click. It quits only
    // after the window has closed and the placement request has its answer, so both are in the log
    // by then.
    const int status = Play(std::string(tacentry::TO_THE_CITY) + "row 0\nframes 20\nclick right\nwait closed 8\nwait answer " +
                                N(ov::REQ_PLACE) + "\nframes 20\nquit\n",
                            [&](GMainWinTactics& screen) {
                                auto* form = dynamic_cast<GWinFormUnit*>(screen.FindChild(tacchild::FORM_PANEL));
                                ov::model::KVORDocument* doc = ov::model::GetGameDocument();
                                // Done once, at the first call that finds a document, so that the
                                // operator is set well before the placement makes him speak.
                                if (doc && !operatorSet) {
                                    doc->corps().getCorpsInfo().stageNumbers[0] = 1;
                                    operatorSet = true;
                                }
                                // Has to come before the visibility return below, because the
                                // answer is read once the window is hidden. wasOpen tells this
                                // from the time before the opening, when the window is hidden too
                                // and the last input would belong to an earlier step.
                                if (form && doc && wasOpen && !form->IsVisible() && answer.kind < 0)
                                    if (GPlayer* p = screen.Player(0); p && !p->Inputs().empty())
                                        answer = p->Inputs().back();
                                if (!form || !doc || !form->IsVisible())
                                    return;
                                wasOpen = true;
                                const int funds = doc->sides().getSide(0).funds;
                                const int units = doc->corps().getCorpsInfo().CountUnits();
                                // Waits for a filled list, which also makes listed[0] valid below.
                                // Setting fundsAtOpen closes this branch, so the opening values
                                // are taken once.
                                if (fundsAtOpen < 0 && !form->RowNames().empty()) {
                                    listed = form->RowNames();
                                    fundsAtOpen = funds;
                                    unitsAtOpen = units;
                                    troopsAtOpen = troops(*doc);
                                    // The price is looked up by name while the unit is still in
                                    // the hangar, since the placement takes it out of the count.
                                    for (const ov::model::CorpsUnitRecord& u : doc->corps().getCorpsInfo().units)
                                        if (u.inUse && u.GetName() && listed[0] == u.GetName())
                                            cost = GWinFormUnit::CostOf(*doc, u);
                                }
                                // A smaller hangar count is the sign of the placement. The return
                                // above lets only a visible window get here, so reaching this
                                // point also proves that the window stayed open.
                                if (fundsAtOpen >= 0 && units < unitsAtOpen) {
                                    fundsAfter = funds;
                                    unitsAfter = units;
                                    troopsAfter = troops(*doc);
                                    stayed = true;
                                }
                            });
    // The sink and the switch are restored ahead of the checks, because a failing ASSERT leaves
    // the test at once.
    ov::script::ResetVoiceSink();
    ov::script::SetVoicesOn(voices);
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // One unit of the two: the other's member is under treatment.
    ASSERT_EQ(listed.size(), 1u) << log;
    EXPECT_FALSE(listed[0].empty());
    // Placed in the city at half the infantry's price; the window stayed open.
    EXPECT_TRUE(stayed) << log;
    EXPECT_EQ(unitsAfter, unitsAtOpen - 1);
    EXPECT_EQ(troopsAfter, troopsAtOpen + 1);
    // Rules out a unit that was never matched, which leaves -1, and a free one, for which the
    // funds check below would pass without any payment.
    EXPECT_GT(cost, 0);
    EXPECT_EQ(fundsAfter, fundsAtOpen - cost);
    {
        const std::string placed = ov::script::OfficerVoicePath(1, 35);
        std::lock_guard<std::mutex> hold(g_voiceLock);
        // Counts this one path instead of the whole list, as other lines may be spoken during the
        // run.
        EXPECT_EQ(std::count(g_voices.begin(), g_voices.end(), placed), 1) << placed;
    }
    // The cancel answered the side's input: none chosen at the city.
    EXPECT_EQ(answer.kind, GWinFormUnit::ANSWER_NONE);
    EXPECT_EQ(answer.first, 0);
    EXPECT_EQ(answer.second, 0);
    EXPECT_EQ(answer.sub, 0);
    EXPECT_EQ(Count("answer " + N(ov::REQ_PLACE) + " "), 1) << log;
    // The space after the number ends it, so that a window numbered 80 is not taken for 8.
    EXPECT_EQ(Count("open 8 "), 1) << log;
    EXPECT_EQ(Count("closed 8 "), 1) << log;
}

// The side's troops fill its slots while the window is open: the decide
// finishes the window, and once it has closed the screen's warning shows
// message 33 once; the placement request is answered once, nothing placed.
TEST_F(FormSortie, AFullSideFinishesTheWindowAndWarnsOnce)
{
    int warnings = 0, warningNumber = -1, unitsAtOpen = -1, unitsAfter = -1;
    // warningShown holds the warning's visibility at the previous call, which lets the callback
    // count openings instead of frames.
    bool filled = false, warningShown = false;
    const int status = Play(std::string(tacentry::TO_THE_CITY) +
                                "row 0\nwait closed 8\nwait open 50\nframes 20\npad 4\nwait closed 50\nwait answer " +
                                N(ov::REQ_PLACE) + "\nframes 20\nquit\n",
                            [&](GMainWinTactics& screen) {
                                auto* form = dynamic_cast<GWinFormUnit*>(screen.FindChild(tacchild::FORM_PANEL));
                                auto* warning = dynamic_cast<GWinWarning*>(screen.FindChild(50));
                                ov::model::KVORDocument* doc = ov::model::GetGameDocument();
                                if (!form || !warning || !doc)
                                    return;
                                // The side is filled only after the list is up, so the window
                                // opens with its row and the decide is what meets the full side.
                                // The script's 20 frames between the opening and the row step
                                // leave time for this.
                                if (!filled && form->IsVisible() && !form->RowNames().empty()) {
                                    ov::model::SideRecord& side = doc->sides().getSide(0);
                                    // No troops are added: the capacity is lowered to the number
                                    // of valid troops, so a side with 4 of them gets a capacity of
                                    // 4 and has no slot left.
                                    side.unitCapacity = decltype(side.unitCapacity)(doc->sides().countValidTroops(0));
                                    unitsAtOpen = doc->corps().getCorpsInfo().CountUnits();
                                    filled = true;
                                }
                                // Sampled on every later call, also after the window has closed,
                                // so a late placement would still show.
                                if (filled)
                                    unitsAfter = doc->corps().getCorpsInfo().CountUnits();
                                // Counts the change from hidden to shown: hidden, shown, shown,
                                // hidden gives 1, and a second showing would give 2.
                                if (warning->IsVisible() && !warningShown) {
                                    ++warnings;
                                    warningNumber = warning->GetMessageNumber();
                                }
                                // Must follow the check above; updated first, it would hide every
                                // opening from it.
                                warningShown = warning->IsVisible();
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    ASSERT_TRUE(filled) << log;
    EXPECT_EQ(warnings, 1) << log;
    EXPECT_EQ(warningNumber, GWinFormUnit::NO_SLOT_WARNING);
    // Ties the number to its text, which the comparison with the window's own constant alone would
    // not do.
    EXPECT_EQ(GWinWarning::TextIdOf(warningNumber), CalcNameHash("ID_DIALOG_33"));
    EXPECT_EQ(unitsAfter, unitsAtOpen) << "nothing placed";
    EXPECT_EQ(Count("answer " + N(ov::REQ_PLACE) + " "), 1) << log;
}

} // namespace
