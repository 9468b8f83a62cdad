// The program's real entry, headless, into the tactical screen (one WinMain
// a test), and a driver that plays one human move by clicks on the map:
// select a unit of side 0, click a hex the map command thread marked, click
// it again to confirm. The driver calls back at each settled step, so the
// goldens can take their pictures there.
#pragma once

#include "app/app_link.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "info_windows/info_windows.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/troop_record.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"
#include "tactical_windows/battle_dialog_kinds.h"
#include "tactics/map_unit.h"
#include "tactics/screen/gplayer.h"
#include "harness/tactics/tactics_entry.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"
#include "tactics/unit_group.h"

#include "platform/shell_fixture.h"
#include "support/tac_fake_children.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace tacentry {

struct TacEntry : ::testing::Test
{
    shelltest::TempProgramDir dir;
    void SetUp() override
    {
        // The single-instance lock lives in the runtime folder: one of our own.
        const std::string runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
        ov::core::SetDataRoot(root.c_str());
        ov::model::SetModelDataRoot(root);
        ov::platform::ResetShellHooks();
        ov::platform::ShellSetMessageBoxHook([](HWND, const char*, const char*, UINT) { return 1; });
        ov::app::GWindowMaker::ResetRegistrations();
        ov::tactics::ResetTacticsChildCreators();
        // The tactics' own tests run with the fake map window, popup and
        // forecast; the window areas' tests register the real ones.
        RegisterFakeTacticsChildren();
    }
    void TearDown() override
    {
        ov::tactics::RemoveTacticsEntry();
        ov::app::GWindowMaker::ResetRegistrations();
        ov::platform::ShellSetMessageBoxHook(nullptr);
        ov::platform::ResetShellHooks();
    }
    int Run(ov::tactics::TacEntryRun& run)
    {
        ov::tactics::RegisterTacticsWindowKinds();
        ov::tactical_windows::RegisterBattleDialogKinds();
        ov::info_windows::RegisterInfoWindowKinds();
        ov::app::RegisterAppLink();
        ov::tactics::InstallTacticsEntry(&run);
        return ov::platform::WinMain(nullptr, nullptr, nullptr, 1);
    }
};

// The pieces' idle animation steps once a frame, and how many frames pass
// before a picture depends on the threads: while the screen holds still the
// pieces start their animation again every frame. Pieces on the move are
// left alone.
inline void HoldPiecesStill(ov::tactics::GMainWinTactics& screen)
{
    ov::tactics::GPlayer* p = screen.Player(0);
    ov::tactics::GUnitGroup* group = screen.UnitGroup();
    if (!p || !group || (p->GetState() != ov::tactics::GPlayer::kIdle && p->GetState() != ov::tactics::GPlayer::kCommand))
        return;
    for (int i = 0; i < group->GetCount(); ++i)
        if (ov::tactics::GOUnit* piece = group->At(i))
            piece->RestartAnimation();
}

// The steps of the move at which the screen holds still.
enum class MoveStep
{
    Idle,    // side 0's command phase, nothing selected
    Routed,  // the unit moved one hex of its route and waits for the next click
    Arrived, // the move is confirmed and the unit's action is done
};

struct HumanMove
{
    // Called on a settled step; true when done with it (it is called again
    // on the following frames until then).
    std::function<bool(MoveStep)> atStep;
    // Frames the screen is left to settle before a step is reported.
    int settleFrames = 0;
    // What happened.
    int side = -1, index = -1, targetCol = -1, targetRow = -1, endCol = -1, endRow = -1;
    bool noMapWin = false, finished = false;
    std::string failure, last;

    // The frame hook of the run.
    bool Frame(ov::tactics::GMainWinTactics& screen)
    {
        ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
        ov::tactics::GPlayer* p = screen.Player(0);
        auto* map = dynamic_cast<FakeTacMapWindow*>(screen.MapWindow());
        if (!p || !map)
            return false;
        // The phase is read only while the turn thread waits for the screens
        // (it holds still then); otherwise it is the turn thread's to write.
        const bool waiting = ov::tactics::tacdoc::isWaitingForUi();
        last = "side " + std::to_string(screen.GetCurrentSide()) + " phase " +
               std::to_string(waiting ? doc.turn().phase().GetPhase() : -1) + " waiting " +
               std::to_string(waiting) + " state " + std::to_string(p->GetState()) + " stage " +
               std::to_string(stage_) + " mapwin " + std::to_string(ov::tactics::MapCommandValue()) + " result " +
               std::to_string(p->GetCommandResult());
        if (stage_ == 1 && ov::tactics::MapCommandValue() == 0 && ++idleWithoutMapWin_ > 60) {
            noMapWin = true;
            return true;
        }
        if (++waited_ > 3000) {
            failure = "stage " + std::to_string(stage_) + " state " + std::to_string(p->GetState());
            return true;
        }
        switch (stage_) {
        case 0: { // side 0's command phase, the input idle: click a unit that can act
            if (!waiting || screen.GetCurrentSide() != 0 || doc.turn().phase().GetPhase() != 5 ||
                p->GetState() != ov::tactics::GPlayer::kIdle || !Settled(MoveStep::Idle))
                return false;
            ov::tactics::GUnitGroup* group = p->GetUnitGroup();
            for (int i = 0; group && i < group->GetCount(); ++i) {
                ov::tactics::GOUnit* piece = group->At(i);
                if (piece && piece->GetSide() == 0 && piece->IsOnMap() && piece->CanAct()) {
                    side = 0;
                    index = piece->GetTroopIndex();
                    ownCol_ = piece->GetColumn();
                    ownRow_ = piece->GetRow();
                    map->Click(ownCol_, ownRow_, 0);
                    Next(1);
                    return false;
                }
            }
            return false;
        }
        case 1: // selected: the map command thread marks where it can go
            if (p->GetState() != ov::tactics::GPlayer::kCommand)
                return false;
            for (int r = 0; r < doc.map().mapHeight() && targetCol < 0; ++r)
                for (int c = 0; c < doc.map().mapWidth() && targetCol < 0; ++c)
                    if ((doc.map().getHexMark(c, r) & ov::tactics::HEX_MOVE_MARKS) && (c != ownCol_ || r != ownRow_) &&
                        ov::model::HexDistance({c, r}, {ownCol_, ownRow_}) == 1)
                        targetCol = c, targetRow = r;
            if (targetCol < 0)
                return false;
            map->Click(targetCol, targetRow, 0);
            Next(2);
            return false;
        case 2: // the step is done: the route end clicked again confirms
            if (p->GetState() != ov::tactics::GPlayer::kCommand || !Settled(MoveStep::Routed))
                return false;
            map->Click(targetCol, targetRow, 0);
            Next(3);
            return false;
        case 3: // the order is carried out: the troop stands on the hex
        {
            // Back in the idle state the map command thread has answered:
            // the troop record is written.
            if (p->GetState() != ov::tactics::GPlayer::kIdle)
                return false;
            const ov::model::TroopRecord& t = doc.sides().getTroop(side, index);
            endCol = t.col;
            endRow = t.row;
            if (!Settled(MoveStep::Arrived))
                return false;
            finished = true;
            return true;
        }
        }
        return false;
    }

private:
    bool Settled(MoveStep step)
    {
        if (++still_ <= settleFrames)
            return false;
        return !atStep || atStep(step);
    }
    void Next(int stage)
    {
        stage_ = stage;
        still_ = 0;
    }
    int stage_ = 0, waited_ = 0, still_ = 0, idleWithoutMapWin_ = 0;
    int ownCol_ = -1, ownRow_ = -1;
};

} // namespace tacentry
