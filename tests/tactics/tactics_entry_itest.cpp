// The program's real entry, headless, into the tactical screen: the load
// states in order, the battle started once with its options, sounds and
// the cursor on the headquarters; an all-computer game on the MAP2 variant
// from the entry to the main menu with every request answered once and the
// turn thread ended, the same outcome for the same seed; and a quit while
// the screen still loads; a human move by clicks; the tool tacrun on a map
// with human sides; a character lost in battle reaching the screen.
#include "tactics/tac_entry_fixture.h"

#include "app/app_link.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "engine/core/preload_cache.h"
#include "model/data_access.h"
#include "model/document_lock.h"
#include "model/game_events.h"
#include "model/game_messages.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/home_entry.h"
#include "model/troop_record.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"
#include "tactics/map_unit.h"
#include "tactics/screen/character_voice.h"
#include "tactics/screen/gplayer.h"
#include "harness/tactics/tactics_entry.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/screen/tactics_snapshot.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_document.h"
#include "tactics/unit_group.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace ov::platform;
using namespace ov::core;
using namespace ov::tactics;

namespace {

using tacentry::TacEntry;

TEST_F(TacEntry, LoadsAndStartsTheBattleOnce)
{
    TacEntryRun run;
    run.map = "MAP2.JQM";
    run.quitAtLoadState = TAC_LOAD_RUNNING;
    struct
    {
        bool seen = false;
        int option40 = -1, option2 = -1;
        bool cacheCleared = false, cursorOnHq = false, panelRefreshed = false, iconSheet = false;
        std::vector<int> weatherSounds;
        int weather = -2;
    } at;
    run.atRunning = [&](GMainWinTactics& screen) {
        at.seen = true;
        ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
        at.option40 = doc.turn().getRuleOptionRaw(ov::model::kOption40HighSpeedMove);
        at.option2 = doc.turn().getRuleOptionRaw(ov::model::kOption2ProductionDistance);
        at.cacheCleared = GetFilePreloadCache().Find("/Image/UNIT.BIN") == nullptr;
        int col = -1, row = -1, hqCol = -2, hqRow = -2;
        if (TacMapWindowPort* map = screen.MapWindow())
            map->GetCursorHex(&col, &row);
        tacdoc::FindSideHeadquarters(screen.GetCurrentSide(), hqCol, hqRow);
        at.cursorOnHq = col == hqCol && row == hqRow;
        at.weather = screen.Weather().GetCurrent();
        at.iconSheet = screen.IconTexture() != nullptr;
        for (int s : screen.SoundsPlayed())
            if (s >= 913 && s <= 916)
                at.weatherSounds.push_back(s);
    };
    EXPECT_EQ(Run(run), 0);
    EXPECT_EQ(run.loadStates, (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(run.battleStarts, 1);
    ASSERT_TRUE(at.seen);
    EXPECT_EQ(at.option40, 1);
    EXPECT_EQ(at.option2, 0);
    EXPECT_TRUE(at.cacheCleared);
    EXPECT_TRUE(at.cursorOnHq);
    EXPECT_TRUE(at.iconSheet);
    // Clear weather at the start of the demo map: no weather sound.
    EXPECT_EQ(at.weather, 0);
    EXPECT_TRUE(at.weatherSounds.empty());
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "message 1177 a 0 b 0 result 1 signals -1"),
              run.lines.end());
    EXPECT_EQ(run.unanswered, 0);
    EXPECT_TRUE(run.threadEnded || run.battleStarts == 1);
}

// CAMP1 as its map has it: blue played by a person, red by the computer.
// Every valid troop of both sides gets its piece, placed on the map where
// the troop stands on it by itself (a computer side's troops were left
// without pieces, so they were never drawn).
TEST_F(TacEntry, EveryTroopOfAComputerSideHasItsPieceOnTheMap)
{
    TacEntryRun run;
    run.map = "CAMP1.JQM";
    run.quitAtLoadState = TAC_LOAD_RUNNING;
    struct
    {
        bool seen = false;
        int redPlay = -1, redTroops = 0, redPieces = 0, redShownAlone = 0, redStandingAlone = 0;
        std::vector<std::string> missing;
    } at;
    run.atRunning = [&](GMainWinTactics& screen) {
        at.seen = true;
        ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
        at.redPlay = doc.sides().getSide(1).inPlay;
        GUnitGroup* group = screen.UnitGroup();
        ASSERT_NE(group, nullptr);
        for (int s = 0; s < 8; ++s) {
            if (!doc.sides().getSide(s).IsInPlay())
                continue;
            for (int j = 0; j < doc.sides().getTroopCount(s); ++j) {
                const ov::model::TroopRecord& t = doc.sides().getTroop(s, j);
                if (!t.IsValid())
                    continue;
                GOUnit* piece = group->FindByTroop(s, j);
                if (!piece)
                    at.missing.push_back(std::to_string(s) + "/" + std::to_string(j));
                if (s != 1)
                    continue;
                ++at.redTroops;
                at.redPieces += piece != nullptr;
                if (t.IsStandingOnMap()) {
                    ++at.redStandingAlone;
                    at.redShownAlone += piece && piece->IsPlacedOnMap(true) && piece->IsOnMap() &&
                                        piece->GetHexPos().col == t.col && piece->GetHexPos().row == t.row;
                }
            }
        }
    };
    EXPECT_EQ(Run(run), 0);
    ASSERT_TRUE(at.seen);
    EXPECT_EQ(at.redPlay, 2); // the computer's side
    EXPECT_GT(at.redTroops, 0);
    EXPECT_EQ(at.redPieces, at.redTroops);
    EXPECT_EQ(at.redShownAlone, at.redStandingAlone);
    EXPECT_TRUE(at.missing.empty()) << "troops without a piece: " << at.missing.size() << ", first "
                                    << (at.missing.empty() ? "" : at.missing.front());
}

TEST_F(TacEntry, AllComputerGameRunsToTheMainMenu)
{
    TacEntryRun run;
    run.map = "MAP20.JQM";
    run.seed = 7;
    ov::model::SetHomeEntryReason(0, 0);
    EXPECT_EQ(Run(run), 0);
    // The results told the home base the turn the battle ended on: the
    // turn count has passed the six-turn limit.
    EXPECT_EQ(ov::model::GetHomeEntryState().reason, ov::model::HOME_ENTRY_BATTLE_ENDED);
    EXPECT_EQ(ov::model::GetHomeEntryState().value, 7);
    ov::model::SetHomeEntryReason(0, 0);
    EXPECT_TRUE(run.reachedMenu);
    EXPECT_FALSE(run.watchdogFired);
    EXPECT_EQ(run.unanswered, 0);
    EXPECT_TRUE(run.threadEnded);
    EXPECT_EQ(run.battleStarts, 1);
    EXPECT_EQ(run.turns, 5); // six turns: five new-turn messages
    EXPECT_EQ(run.loadStates, (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_NE(run.result, -100);

    // The same seed again, in a process of its own (the tool): the same
    // turns and the same result. (The messages' order and the last posts
    // around the screen's end depend on the threads' timing.)
    const auto outcome = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("turn ", 0) == 0 || l.rfind("result ", 0) == 0 || l.rfind("load state", 0) == 0 ||
                l == "main menu")
                out.push_back(l);
        return out;
    };
    std::vector<std::string> tool;
    const std::string command =
        std::string(OSTREVAN_BINARY_DIR) + "/bin/tacrun MAP20 --seed 7 --quiet --no-think 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        tool.push_back(line);
    }
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(outcome(run.lines), outcome(tool));
    EXPECT_NE(std::find(tool.begin(), tool.end(), "result " + std::to_string(run.result)), tool.end());
}

// The tool on a map whose sides are human: without --human the computer
// plays them all, the game ends and the screen's resume snapshot is written.
TEST(TacrunTool, PlaysAHumanMapByComputerAndWritesTheSnapshot)
{
    char templ[] = "/tmp/ostrevan-tacrun-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string snapshot = std::string(templ) + "/battle.snap";
    const std::string command = std::string(OSTREVAN_BINARY_DIR) +
                                "/bin/tacrun MAP1 --seed 7 --quiet --no-think --snapshot " + snapshot +
                                " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    FILE* f = std::fopen(snapshot.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(SNAPSHOT_BYTES + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_EQ(n, SNAPSHOT_BYTES);
    TacSnapshot s;
    std::string why;
    ASSERT_TRUE(ReadTacSnapshot(bytes.data(), n, s, &why)) << why;
    EXPECT_EQ(s.scenario, "MAP1.JQM");
    EXPECT_GT(s.turn, 1) << "the battle ran turns before it ended";
    std::filesystem::remove_all(templ);
}

// The player is told once in the error dialog, and no battle starts: back
// to the menu (a story game goes back to its story).
TEST_F(TacEntry, AScenarioWithoutAMapIsShownAndGoesBackToTheMenu)
{
    static std::vector<std::string> boxes;
    boxes.clear();
    ShellSetMessageBoxHook([](HWND, const char* text, const char* caption, UINT) {
        boxes.push_back(std::string(caption) + ": " + text);
        return 1;
    });
    TacEntryRun run;
    run.map = "NOSUCHMAP.JQM";
    run.watchdogS = 20;
    EXPECT_EQ(Run(run), 0);
    ShellSetMessageBoxHook(nullptr);
    EXPECT_EQ(run.battleStarts, 0);
    EXPECT_TRUE(run.reachedMenu);
    EXPECT_FALSE(run.watchdogFired);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ロードエラー: ロードできませんでした。\nマップ NOSUCHMAP.JQM が壊れているか、見つかりません。");
}

TEST_F(TacEntry, QuitWhileLoading)
{
    TacEntryRun run;
    run.map = "MAP2.JQM";
    run.quitAtLoadState = TAC_LOAD_NONE;
    EXPECT_EQ(Run(run), 0);
    EXPECT_EQ(run.battleStarts, 0);
    ASSERT_FALSE(run.loadStates.empty());
    EXPECT_EQ(run.loadStates.front(), 0);
}

} // namespace

// A human move by clicks on the map: select a unit of side 0, click a hex
// the map command thread marked as reachable, click it again to confirm.
TEST_F(TacEntry, AHumanMoveByClicksLeavesTheTroopThere)
{
    TacEntryRun run;
    run.map = "MAP2.JQM";
    run.seed = 3;
    run.trace = false;
    run.watchdogS = 30;
    tacentry::HumanMove move;
    run.eachFrame = [&](GMainWinTactics& screen) { return move.Frame(screen); };
    Run(run);
    EXPECT_FALSE(move.noMapWin)
        << "no map command window was announced: the map command thread did not start";
    EXPECT_EQ(move.failure, "");
    ASSERT_GE(move.targetCol, 0) << move.last;
    // The document goes with the program: where the troop stood was noted on the last frame.
    EXPECT_TRUE(move.finished) << move.last;
    EXPECT_EQ(move.endCol, move.targetCol) << move.last;
    EXPECT_EQ(move.endRow, move.targetRow) << move.last;
    EXPECT_FALSE(run.watchdogFired) << move.last;
}

namespace {

// A corps member lost with its troop during a battle: the document's report,
// made on a rules thread under the document lock, goes through the corps'
// app-command sender that the battle screen installs, the message queue and
// the application window to the screen's handler: the special officer's
// sound (1199, effect 312) and the character's "lost" voice line (1200,
// character and line 6 in the first word).
TEST_F(TacEntry, ACharacterLostInBattleReachesTheScreensSoundAndVoiceLine)
{
    constexpr int kCharacter = 40;
    TacEntryRun run;
    run.map = "MAP2.JQM";
    run.seed = 3;
    run.trace = false;
    run.watchdogS = 30;
    CharacterVoiceSet voices;
    voices.lines.names[6] = "lost_line";
    SetCharacterVoiceLookup([&](int character) { return character == kCharacter ? &voices : nullptr; });
    std::vector<std::string> played; // on the main thread, by the screen
    SetCharacterVoicePlayer([&](const char* path, int) { played.emplace_back(path); });
    std::thread rules;
    std::atomic<bool> reported{false};
    int soundsBefore = -1, voicesBefore = -1, frames = 0;
    std::string problem;
    run.eachFrame = [&](GMainWinTactics&) {
        if (rules.joinable())
            return reported.load() || ++frames > 600;
        // The document holds still while the turn thread waits for the screens.
        if (!tacdoc::isWaitingForUi())
            return false;
        ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
        int index = -1;
        for (int j = 0; j < doc.sides().getTroopCount(0) && index < 0; ++j)
            if (doc.sides().getTroop(0, j).IsValid())
                index = j;
        if (index < 0) {
            problem = "side 0 has no troop";
            return true;
        }
        ov::model::CharacterRecord& ch = doc.corps().getCorpsInfo().characters[kCharacter];
        ch.joined = 1;
        ch.flags = 0;
        ch.number = 600; // a special officer: the sound too
        doc.sides().getTroop(0, index).characterNo1 = uint16_t(kCharacter + 1);
        doc.corps().setCorpsSlot(0);
        doc.events().eventState().enabled = 1;
        soundsBefore = TacEntryMessageCount(ov::MSG_SOUND_EFFECT);
        voicesBefore = TacEntryMessageCount(ov::MSG_CHARACTER_VOICE);
        rules = std::thread([&doc, index, &reported] {
            {
                ov::model::DocumentHold hold;
                doc.events().reportTroopLost(0, index);
            }
            reported = true;
        });
        return false;
    };
    Run(run);
    if (rules.joinable())
        rules.join();
    SetCharacterVoiceLookup(nullptr);
    SetCharacterVoicePlayer(nullptr);
    ASSERT_EQ(problem, "");
    ASSERT_TRUE(reported.load()) << "the report never came back from the screen";
    EXPECT_EQ(TacEntryMessageCount(ov::MSG_SOUND_EFFECT) - soundsBefore, 1);
    EXPECT_EQ(TacEntryMessageCount(ov::MSG_CHARACTER_VOICE) - voicesBefore, 1);
    EXPECT_EQ(played, std::vector<std::string>{"voice/lost_line.voi"});
}

} // namespace
