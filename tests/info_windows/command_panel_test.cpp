// The command strip over a fake command check: stepping lands only on
// allowed commands, the wheel's repeat, a cursor move or a reset re-checking
// the current command, a click on a cell handed to the owner, and the land
// panel's rows off a base.
#include "info_windows/command_panel.h"

#include "app/dialog_sound.h"
#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/weapon_info.h"
#include "rules/commands/command_rules.h"
#include "rules/framework/doc_adapter.h"
#include "tactics/tac_fixture.h"
#include "ui/recording_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::core;

namespace {

constexpr uint32_t BACK = 0x20, FORWARD = 0x10;

std::set<int> g_allowed;

bool FakeCheck(int, int, int, int, int code, bool, int strict)
{
    EXPECT_EQ(strict, 1);
    return g_allowed.count(code) != 0;
}

class TestPanel : public DrawMnuParts
{
public:
    TestPanel() : DrawMnuParts(0, 0, 0, 0) {}
    int col = 3, row = 3;         // the cursor hex
    int unitCol = 3, unitRow = 3; // where the unit stands
    bool idle = false;

protected:
    bool GetSubject(Subject* s) const override
    {
        *s = Subject{0, 0, unitCol, unitRow, false};
        return true;
    }
    bool GetCursorHex(int* c, int* r) const override
    {
        *c = col;
        *r = row;
        return true;
    }
    bool IsControllerIdle() const override { return idle; }
};

struct CommandPanel : TacDocFixture
{
    void SetUp() override
    {
        TacDocFixture::SetUp();
        SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
        CreateUIPlayerMgr();
        DrawMnuParts::SetCommandCheck(FakeCheck);
        MakeTroop(0, 0, 3, 3);
        panel = std::make_unique<TestPanel>();
        panel->OnCreate();
        ASSERT_NE(panel->StripLayout(), nullptr) << "UI/500_SLG_WIN_BASIC_B.MNU missing";
        RecordDialogSounds(true);
    }
    void TearDown() override
    {
        RecordDialogSounds(false);
        panel.reset();
        DrawMnuParts::SetCommandCheck(nullptr);
        DestroyUIPlayerMgr();
        TacDocFixture::TearDown();
    }
    int Steps() const
    {
        int n = 0;
        for (int s : DialogSounds())
            n += s == 8;
        return n;
    }
    RecordingDevice device; // gives the cells their sizes (64 x 32 pictures)
    std::unique_ptr<TestPanel> panel;
};

TEST_F(CommandPanel, StepsLandOnlyOnAllowedCommandsAndWrap)
{
    struct Case
    {
        std::set<int> allowed;
        int start;
        uint32_t press;
        int expected;
    };
    const Case cases[] = {
        {{100, 103, 117}, 0, FORWARD, 3},
        {{100, 103, 117}, 3, FORWARD, 17},
        {{100, 103, 117}, 17, FORWARD, 0},
        {{100, 103, 117}, 0, BACK, 17},
        {{100, 103, 117}, 3, BACK, 0},
        // Nothing but code 100 among 100-119: every step lands on 0.
        {{100}, 0, FORWARD, 0},
        {{100}, 0, BACK, 0},
        // Only the current code: the cursor stays where it is.
        {{105}, 5, FORWARD, 5},
        {{105}, 5, BACK, 5},
    };
    for (const Case& c : cases) {
        // The cursor onto the start column: a step with only its code allowed.
        g_allowed = {100 + c.start};
        panel->StepInput(FORWARD, 0);
        ASSERT_EQ(panel->CursorColumn(), c.start);
        RecordDialogSounds(true);
        g_allowed = c.allowed;
        panel->StepInput(c.press, 0);
        EXPECT_EQ(panel->CursorColumn(), c.expected) << "from " << c.start;
        EXPECT_EQ(panel->CurrentCommand(), 100 + c.expected);
        EXPECT_EQ(Steps(), 1) << "a step sounds even when it stays";
        EXPECT_EQ(panel->State(), DrawMnuParts::STATE_STEPPED);
    }
}

TEST_F(CommandPanel, BackAndForwardTogetherDoNothing)
{
    g_allowed = {100, 101, 102};
    panel->StepInput(BACK | FORWARD, 0);
    EXPECT_EQ(panel->CursorColumn(), 0);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(panel->State(), DrawMnuParts::STATE_CLOSED);
}

TEST_F(CommandPanel, AHeldWheelStepsOncePerTenPasses)
{
    for (int c = 100; c < 120; ++c)
        g_allowed.insert(c);
    // Turned away from the user: back, at passes 0, 11 and 22.
    for (int pass = 0; pass < 25; ++pass)
        panel->StepInput(0, 1);
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(panel->CursorColumn(), 17);
    // Toward the user: forward.
    for (int pass = 0; pass < 12; ++pass)
        panel->StepInput(0, -1);
    EXPECT_EQ(panel->CursorColumn(), 18);
}

// The owner of the strip, noting the notices it gets.
struct NoticeRecorder : AWindow
{
    NoticeRecorder() : AWindow(0, 0, 0, 0) {}
    std::vector<std::pair<int, int>> notices;
    void OnChildNotify(int child, int value) override { notices.emplace_back(child, value); }
};

// Inside cell k of the demo strip: its pictures are 64 x 32 here, scaled
// 1.1 x 0.7, 80 apart from (150, 930).
constexpr int CellX(int k)
{
    return 150 + 80 * k + 35;
}
constexpr int CELL_Y = 940;

TEST_F(CommandPanel, AUnitMoveOrAResetChecksTheCurrentCommandAgain)
{
    g_allowed = {100, 104};
    panel->StepInput(FORWARD, 0);
    ASSERT_EQ(panel->CursorColumn(), 4);
    panel->RefreshCommand(); // the first check notes the unit's hex
    // The rules stop allowing 104: nothing changes while the unit stays,
    // wherever the pointer goes.
    g_allowed = {100, 107};
    panel->col = 9;
    panel->RefreshCommand();
    EXPECT_EQ(panel->CursorColumn(), 4);
    // The unit on another hex: the first allowed command.
    panel->unitCol = 4;
    panel->RefreshCommand();
    EXPECT_EQ(panel->CursorColumn(), 0);
    EXPECT_EQ(panel->CurrentCommand(), 100);
    // With nothing allowed at all: command 100 at column 0.
    g_allowed.clear();
    panel->unitCol = 5;
    panel->RefreshCommand();
    EXPECT_EQ(panel->CurrentCommand(), 100);
    // After a reset the check runs for five frames without a move.
    panel->Open(0);
    panel->Reset();
    std::vector<int> columns;
    for (int frame = 0; frame < 8; ++frame) {
        g_allowed = {100 + (frame % 2 ? 3 : 8)};
        panel->FrameWork(0);
        columns.push_back(panel->CursorColumn());
    }
    EXPECT_EQ(columns, (std::vector<int>{8, 3, 8, 3, 8, 8, 8, 8}));
}

TEST_F(CommandPanel, ADecidedCommandStandsWhileItsTargetIsChosenAndRefusedCellsAreDimmed)
{
    NoticeRecorder owner;
    panel->SetParent(&owner, 2);
    g_allowed = {100, 101};
    panel->Open(0);
    EXPECT_TRUE(panel->CellAllowed(0));
    EXPECT_TRUE(panel->CellAllowed(1));
    EXPECT_FALSE(panel->CellAllowed(2));
    ASSERT_TRUE(panel->DecideAt(CellX(1), CELL_Y));
    ASSERT_EQ(panel->CurrentCommand(), 101);
    // The target's hex holds no attack position (the range marks replace
    // the move marks): the decided attack stays, also through a reset.
    g_allowed = {100};
    panel->col = 8;
    panel->Reset();
    for (int frame = 0; frame < 6; ++frame)
        panel->FrameWork(0);
    EXPECT_EQ(panel->CurrentCommand(), 101);
    // Once the unit moves the strip checks again.
    panel->unitCol = 4;
    panel->RefreshCommand();
    EXPECT_EQ(panel->CurrentCommand(), 100);
    EXPECT_FALSE(panel->CellAllowed(1));
}

// Every cell shows its command's pictogram above its caption; a refused
// command's icon is dimmed with its caption.
TEST_F(CommandPanel, EveryCellHasAnIconDimmedWithItsCaption)
{
    g_allowed = {100, 107, 119};
    panel->Open(0);
    UIPlayer* strip = panel->StripLayout();
    for (int k = 0; k < DrawMnuParts::COMMANDS; ++k) {
        char icon[16], caption[20];
        std::snprintf(icon, sizeof icon, "CMD_ICON_%02d", k);
        std::snprintf(caption, sizeof caption, "CMD_CAPTION_%02d", k);
        UIBaseObject* i = strip->FindObject(ov::core::CalcNameHash(icon));
        UIBaseObject* c = strip->FindObject(ov::core::CalcNameHash(caption));
        ASSERT_TRUE(i && i != GetNullUIObject()) << icon;
        ASSERT_TRUE(c && c != GetNullUIObject()) << caption;
        char file[512];
        std::snprintf(file, sizeof file, OSTREVAN_BINARY_DIR "/windowsroot/UI/DEMO/CMD/CMD_ICON_%02d.QVA", k);
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file << " was not drawn";
        EXPECT_EQ(i->GetColor() & 0xFFFFFF, c->GetColor() & 0xFFFFFF) << icon;
        EXPECT_EQ(panel->CellAllowed(k), g_allowed.count(100 + k) != 0) << k;
    }
    auto colourOf = [&](const char* name) { return strip->FindObject(ov::core::CalcNameHash(name))->GetColor() & 0xFFFFFF; };
    EXPECT_NE(colourOf("CMD_ICON_00"), colourOf("CMD_ICON_01")); // allowed, refused
    EXPECT_EQ(colourOf("CMD_ICON_00"), colourOf("CMD_ICON_07"));
}

// The resupply cell (6) stands for the resupply order: it is lit and landed
// on as the rules answer for 123, whatever they answer for its letter 106
// (strengthen), which is still the command it hands to the screen.
TEST_F(CommandPanel, TheResupplyCellFollowsTheResupplyOrderNotItsLetter)
{
    struct Case
    {
        std::set<int> allowed;
        bool lit;
    };
    for (const Case& c : {Case{{100, 106}, false}, Case{{100, 123}, true}}) {
        g_allowed = c.allowed;
        panel->Open(0);
        panel->Reset();
        panel->RefreshCommand();
        EXPECT_EQ(panel->CellAllowed(DrawMnuParts::RESUPPLY_CELL), c.lit) << *c.allowed.rbegin();
        panel->StepInput(FORWARD, 0);
        EXPECT_EQ(panel->CursorColumn(), c.lit ? 6 : 0) << *c.allowed.rbegin();
        EXPECT_EQ(panel->CurrentCommand(), c.lit ? 106 : 100);
        panel->Close(0);
    }
}

// The rules' own answer: a tank short of fuel, where strengthening is
// refused, may be resupplied beside a supply truck and not without one, nor
// when it lacks nothing.
TEST_F(CommandPanel, TheResupplyCellIsLitBesideASupplyTruck)
{
    using namespace ov::model;
    DrawMnuParts::SetCommandCheck(nullptr);
    ov::rules::HexMarkWord(*doc, 3, 3) |= 0x0001; // the tank's hex is in its move area
    const HexPos beside = ov::rules::Neighbour(*doc, 3, 3, 2);
    struct Case
    {
        const char* name;
        bool truck;
        int fuel;
        bool lit;
    };
    const Case cases[] = {
        {"a supply truck beside it", true, 40, true},
        {"no server", false, 40, false},
        {"nothing to resupply", true, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weapons.clear();
        TroopRecord& tank = MakeTroop(0, 0, 3, 3, UNIT_MAIN_TANK);
        weapons.back().serviceFlags = 0x1; // served by supply trucks
        weapons.back().sets[0].fuel = 100;
        tank.fuel = uint16_t(c.fuel);
        doc->setHexTroop(3, 3, 3, 1, 0);
        doc->sides().getTroop(0, 1) = TroopRecord();
        doc->setHexTroop(beside.col, beside.row, 3, 0, 0);
        if (c.truck) {
            TroopRecord& truck = MakeTroop(0, 1, beside.col, beside.row, UNIT_SUPPLY_TRUCK);
            weapons.back().slots[0].armsNumber = 1; // one slot of supplies
            weapons.back().entries[0].kind = ARMS_KIND_SUPPLY;
            weapons.back().sets[0].ammo[0] = 9;
            truck.ammo[0] = 4;
            doc->setHexTroop(beside.col, beside.row, 3, 1, 1);
        }
        ASSERT_FALSE(ov::rules::isCommandAvailable(*doc, 0, 0, 3, 3, ov::rules::CMD_STRENGTHEN, false, true));
        panel->Reset();
        panel->RefreshCommand();
        EXPECT_EQ(panel->CellAllowed(DrawMnuParts::RESUPPLY_CELL), c.lit);
    }
}

TEST_F(CommandPanel, OffABaseEveryLandRowShowsItsSecondObject)
{
    panel->RefreshLandPanel();
    UIPlayer* land = panel->LandLayout();
    ASSERT_NE(land, nullptr);
    const uint32_t rows[8][2] = {
        {0x842A6FF5, 0x9A354251}, {0x65A8B231, 0x06DDC625}, {0xF684F8E6, 0x1EF9AD18},
        {0xC5271E1C, 0x43A215FC}, {0x7C0B7AE3, 0x6E19D615}, {0x33A9B9E4, 0xF032E175},
        {0xB0861BD3, 0x480C6BD8}, {0xF89A98E7, 0x69F083EE},
    };
    for (const auto& r : rows) {
        EXPECT_FALSE(land->FindObject(r[0])->IsVisible()) << std::hex << r[0];
        EXPECT_TRUE(land->FindObject(r[1])->IsVisible()) << std::hex << r[1];
    }
}

TEST_F(CommandPanel, AnIdleControllerClosesTheStrip)
{
    panel->Open(0);
    EXPECT_EQ(panel->State(), DrawMnuParts::STATE_OPEN);
    panel->idle = true;
    EXPECT_EQ(panel->ProcessPad(), -1);
    EXPECT_EQ(panel->State(), DrawMnuParts::STATE_CLOSED);
    EXPECT_FALSE(panel->IsVisible());
}


TEST_F(CommandPanel, AClickOnAnAllowedCellDecidesItForTheOwner)
{
    NoticeRecorder owner;
    panel->SetParent(&owner, 2);
    g_allowed = {100, 101, 107};
    panel->Open(0);
    struct Case
    {
        int x, y;
        int decided; // -1: nothing happens
        int cursor;
    };
    const Case cases[] = {
        {CellX(0), CELL_Y, 0, 0},  // the current cell
        {CellX(1), CELL_Y, 1, 1},  // another allowed one: the cursor goes there first
        {CellX(3), CELL_Y, -1, 1}, // 103 is not allowed
        {CellX(7), CELL_Y, 7, 7},
        {CellX(7), 700, -1, 7}, // above the strip
        {CellX(20), CELL_Y, -1, 7}, // past its last cell
    };
    for (const Case& c : cases) {
        owner.notices.clear();
        EXPECT_EQ(panel->HoldsPointer(c.x, c.y), c.decided >= 0 || c.x == CellX(3)) << c.x << "," << c.y;
        EXPECT_EQ(panel->DecideAt(c.x, c.y), c.decided >= 0) << c.x << "," << c.y;
        EXPECT_EQ(panel->CursorColumn(), c.cursor);
        EXPECT_EQ(panel->CurrentCommand(), 100 + c.cursor);
        if (c.decided >= 0)
            EXPECT_EQ(owner.notices, (std::vector<std::pair<int, int>>{{2, c.decided}}));
        else
            EXPECT_TRUE(owner.notices.empty());
    }
    // A closed strip holds no pointer and decides nothing.
    panel->Close(0);
    EXPECT_FALSE(panel->HoldsPointer(CellX(1), CELL_Y));
    EXPECT_FALSE(panel->DecideAt(CellX(1), CELL_Y));
    panel->SetParent(nullptr, -1);
}

} // namespace
