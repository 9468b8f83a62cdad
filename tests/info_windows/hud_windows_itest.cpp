// The heads-up panels on the real tactical screen: MAP6 from the program's
// entry, played with a pad script. The cursor over a hex fills the land and
// selection panels; ending the production phase through the command menu
// shows the operator's line 20 for its frames, with the officer's voice.
#include "tactical_windows/pad_entry.h"

#include "app/standin_sound.h"
#include "info_windows/battle_small_windows.h"
#include "info_windows/land_info_window.h"
#include "info_windows/operator_window.h"
#include "info_windows/selecting_window.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_events.h"
#include "engine/ui/ui_object.h"
#include "tactical_windows/dialog_support.h"
#include "script/voice_play.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

// The command menu and its question end the phases.
struct HudEntry : tacentry::PadEntry
{
    // The base set-up runs first, then both registrations, so the kinds are known before a test
    // body calls Play and the screen asks for its windows.
    void SetUp() override
    {
        PadEntry::SetUp();
        RegisterCommandMenuKinds();
        RegisterBattleInfoKinds();
    }
};

// MAP6's side-0 base (2, 2) with an infantry inside, the tank and the
// helicopter on (3, 3), and an empty plain (6, 6).
TEST_F(HudEntry, TheCursorOverAHexFillsTheLandAndSelectionPanels)
{
    // One record per hex under test. The defaults (page 0, terrain -1, no selection) stand until
    // the callback finds the cursor on that hex, and `seen` tells a real reading from an untouched
    // default.
    struct Seen
    {
        int col, row;
        uint32_t page = 0;
        int terrain = -1;
        bool selection = false;
        bool seen = false;
    };
    Seen hexes[3] = {{2, 2}, {3, 3}, {6, 6}};
    // The script parks the cursor on each hex for 10 frames, which leaves the panels time to
    // follow it before the next move. The callback reads them while the script runs, since the
    // screen is gone once Play returns its status.
    const int status = Play("wait phase 0 5\n"
                            "hex 2 2\n"
                            "frames 10\n"
                            "hex 3 3\n"
                            "frames 10\n"
                            "hex 6 6\n"
                            "frames 10\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) {
                                auto* land = dynamic_cast<SLGLandInfo*>(screen.FindChild(63));
                                auto* sel = dynamic_cast<SLGSelectingInfo*>(screen.FindChild(65));
                                int col = -1, row = -1;
                                // A missing window, or one of another type, gives null from the
                                // casts. The callback then records nothing, and the `seen` checks
                                // after the run report it.
                                if (!land || !sel || !screen.MapWindow())
                                    return;
                                screen.MapWindow()->GetCursorHex(&col, &row);
                                // Later calls overwrite earlier ones, so what remains is the last
                                // reading taken with the cursor on that hex. A first reading that
                                // still held the previous hex's panels does no harm.
                                for (Seen& h : hexes)
                                    if (h.col == col && h.row == row) {
                                        h.page = land->ShownPage();
                                        h.terrain = land->ShownTerrain();
                                        h.selection = !sel->IsClosed();
                                        h.seen = true;
                                    }
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    // This has to hold for the checks below to mean anything: the empty plain expects no
    // selection, which is also the default of a record that was not filled.
    for (const Seen& h : hexes)
        EXPECT_TRUE(h.seen) << h.col << "," << h.row;
    EXPECT_EQ(hexes[0].page, SLGLandInfo::PAGE_BASE);
    EXPECT_EQ(hexes[0].terrain, 33) << "the base's terrain";
    EXPECT_EQ(hexes[1].page, SLGLandInfo::PAGE_TERRAIN);
    EXPECT_TRUE(hexes[1].selection) << "the tank and the helicopter are listed";
    EXPECT_EQ(hexes[2].page, SLGLandInfo::PAGE_TERRAIN);
    EXPECT_EQ(hexes[2].terrain, 60) << "the plain's terrain";
    EXPECT_FALSE(hexes[2].selection) << "no troop on the plain";
}

// Guards the list of played paths: the sink appends under it and the final count takes it as well,
// so the sink may be called from another thread than the test's.
std::mutex g_voiceLock;
std::vector<std::string> g_voices;

TEST_F(HudEntry, EndingTheProductionPhaseShowsOperatorLineTwentyForItsFrames)
{
    // The sink records the path in place of playing a sound. Its lambda captures nothing, so the
    // list it fills lives at namespace scope.
    ov::script::VoiceSink sink;
    sink.play = [](const char* path) {
        std::lock_guard<std::mutex> hold(g_voiceLock);
        g_voices.emplace_back(path);
    };
    sink.stop = [] {};
    ov::script::SetVoiceSink(sink);
    const bool voices = GetVoiceEnabled();
    ov::script::SetVoicesOn(true);
    g_voices.clear();
    int officer = -1, firstCount = -1;
    std::string line20;
    bool closedAfter = false;
    // The run's corps plays stage 1, whose operator is officer 1 of the demo
    // officers.
    const int status = Play("wait phase 0 5\n"
                            "hex 6 6\n"
                            "frames 5\n"
                            "click right\n"
                            "wait open 59\n"
                            "frames 10\n"
                            "click left 1600 500\n"
                            "wait open 38\n"
                            "frames 10\n"
                            "click left\n"
                            "wait closed 38\n"
                            "wait answer 1209\n"
                            "wait phase 0 6\n"
                            "frames 40\n"
                            "hex 6 6\n"
                            "frames 5\n"
                            "click right\n"
                            "wait open 59\n"
                            "frames 10\n"
                            "click left 1600 500\n"
                            "wait open 38\n"
                            "frames 10\n"
                            "click left\n"
                            "wait closed 38\n"
                            "wait open 64\n"
                            "wait closed 64\n"
                            "wait open 16\n"
                            "frames 20\n"
                            "click left\n"
                            "wait answer 1213\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) {
                                ov::model::KVORDocument* doc = ov::model::GetGameDocument();
                                auto* op = dynamic_cast<SLGOperatorInfo*>(screen.FindChild(64));
                                if (!doc || !op)
                                    return;
                                // Runs on the first call that finds both the document and the
                                // panel. The stage number is written before StageOperator is
                                // asked, so the expected text comes from officer 1. If the officer
                                // or the line is not found, `line20` stays empty and the assertion
                                // after the run stops the test.
                                if (officer < 0) {
                                    officer = 1;
                                    doc->corps().getCorpsInfo().stageNumbers[0] = uint16_t(officer);
                                    const ov::model::OfficerRecord* o = ov::model::StageOperator(*doc);
                                    char text[125] = {};
                                    if (o && ov::model::OperatorMessage(*o, 20, text))
                                        line20 = text;
                                }
                                UIBaseObject* shown = tacdlg::RootNamed(op->Layout(), "SLG_OPERA_TXT");
                                // The text pointer is tested before it is compared, and an empty
                                // `line20` is ruled out so that a blank panel cannot count as a
                                // match.
                                const bool on20 = op->IsVisible() && shown && shown->GetText() && !line20.empty() &&
                                                  line20 == shown->GetText();
                                if (on20 && firstCount < 0)
                                    firstCount = op->Countdown();
                                if (firstCount >= 0 && !op->IsVisible())
                                    closedAfter = true;
                            });
    // The sink and the voice switch are put back ahead of the checks: a failing ASSERT leaves the
    // test body at once and would skip a restore placed further down.
    ov::script::ResetVoiceSink();
    ov::script::SetVoicesOn(voices);
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    // Line 20 shows from the frame that took it, 151 of the panel's frames
    // (the screen's own frames run longer while a dialog holds them), then
    // the panel closes.
    ASSERT_FALSE(line20.empty()) << "officer 1 has a line 20";
    // The frame that takes the message has already counted itself when the callback looks, so a
    // run of 151 reads 150 here.
    EXPECT_EQ(firstCount, SLGOperatorInfo::MESSAGE_FRAMES - 1) << log;
    EXPECT_TRUE(closedAfter) << log;
    const std::string want = ov::script::OfficerVoicePath(officer, 20);
    std::lock_guard<std::mutex> hold(g_voiceLock);
    // Other voices may be in the list; the count asks that this one path was played exactly once,
    // neither dropped nor repeated.
    EXPECT_EQ(std::count(g_voices.begin(), g_voices.end(), want), 1) << want;
}

} // namespace
