// The battle forecast over the rules' demo world: the display choice, the
// active skill's doubling, the weapon-slot steps by button and wheel, the
// answers of decide and cancel, a defender's footer without cancel, and the
// result shown again after the battle.
#include "tactical_windows/forecast_window.h"

#include "app/dialog_sound.h"
#include "app/footer_util.h"
#include "app/game_options.h"
#include "model/corps_state.h"
#include "model/document_event.h"
#include "platform/p_pad.h"
#include "rules/battle/battle_calc.h"
#include "rules/rules_fixtures.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactics/screen/tac_requests.h"

#include "model/game_messages.h"
#include <gtest/gtest.h>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

using ov::model::zqCEvent;
using ov::rules::BattleForecastRecord;

constexpr uint32_t FW_SUB = 0x1, FW_CANCEL = 0x2, FW_PREVIOUS = 0x800, FW_NEXT = 0x200;

class ForecastWorld : public ov::rules::test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        ov::model::SetGameDocument(&doc());
        // Three slots that all reach the neighbouring hex.
        for (int s = 1; s < 3; ++s) {
            gun.slots[s].armsNumber = 1;
            gun.entries[s] = gun.entries[0];
        }
        Put(0, 0, 3, 3).ammo = {5, 5, 5, 0, 0};
        Put(1, 0, 4, 3);
        doc().turn().phase().SetCurrentSide(0);
        skill = &doc().corps().getCharacterRecord(0);
        *skill = ov::model::CharacterRecord();
        GetGameOptions()->showFight = 0;
        parent.SetVisible(true);
        forecast = new GWinTacForecast(0, 0, 0, 0);
        parent.SetChild(forecast, 15);
        forecast->SetParent(&parent, 15);
        forecast->OnCreate();
        RecordDialogSounds(true);
    }
    void TearDown() override
    {
        RecordDialogSounds(false);
        ov::model::SetGameDocument(nullptr);
        RulesWorld::TearDown();
    }
    // The forecast of side 0's troop attacking side 1's from the next hex, with slot 0.
    void Prepare(int viewHalf = 0, int mode = 0)
    {
        record = BattleForecastRecord();
        ov::rules::SetAttacker(doc(), record, 0, 0, 3, 3, false);
        ov::rules::SetDefender(doc(), record, 1, 0);
        record.half[0].slot = 0;
        record.half[1].slot = 0;
        ov::rules::Calculate(doc(), record);
        request = {&record, viewHalf, mode};
        forecast->TakeRequest({ov::REQ_FORECAST, uintptr_t(&request), 0, mode}, &ev);
    }
    GWindow parent{1920, 1080, 0, 0};
    GWinTacForecast* forecast = nullptr;
    BattleForecastRecord record;
    TacForecastRequest request;
    zqCEvent ev;
    ov::model::CharacterRecord* skill = nullptr;
};

TEST_F(ForecastWorld, DisplayTextAlternatesAndNeverShowsTheSimpleBattle)
{
    Prepare();
    forecast->FrameWork(0);
    const std::string fight = tacdlg::Sjis("リアルファイト"), none = tacdlg::Sjis("戦闘表示なし");
    EXPECT_EQ(forecast->DisplayText(), fight); // a stored 0 reads as the real fight
    forecast->HandlePad(FW_SUB, 0);
    EXPECT_EQ(forecast->DisplayText(), none);
    forecast->HandlePad(FW_SUB, 0);
    EXPECT_EQ(forecast->DisplayText(), fight);
    EXPECT_EQ(GetGameOptions()->showFight, 1);
}

TEST_F(ForecastWorld, SlotButtonsStepEveryPressTheWheelOnceInFifteenFrames)
{
    Prepare();
    ASSERT_EQ(forecast->SlotList(), (std::array<int, 5>{0, 1, 2, -1, -1}));
    ASSERT_EQ(forecast->SlotIndex(), 0);
    forecast->HandlePad(FW_NEXT, 0);
    forecast->HandlePad(FW_NEXT, 0);
    EXPECT_EQ(record.half[0].slot, 2);
    forecast->HandlePad(FW_NEXT, 0);
    EXPECT_EQ(record.half[0].slot, 0); // wraps past the unselectable slots
    forecast->HandlePad(FW_PREVIOUS, 0);
    EXPECT_EQ(record.half[0].slot, 2);
    // The wheel held on: one step now, the next after fifteen processed frames.
    int steps = 0, last = record.half[0].slot;
    for (int frame = 0; frame < 16; ++frame) {
        forecast->HandlePad(0, -120);
        steps += record.half[0].slot != last;
        last = record.half[0].slot;
    }
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(DialogSounds().empty() || DialogSounds() == std::vector<int>{3}); // steps play nothing
}

TEST_F(ForecastWorld, ASlotWithoutAmmunitionIsLeftOutOfTheList)
{
    ov::model::TroopRecord& t = doc().sides().getTroop(0, 0);
    t.ammo[1] = 0;
    EXPECT_EQ(t.GetSlotAmmo(1), 0);
    EXPECT_EQ(t.GetSlotAmmo(2), 5);
    Prepare();
    EXPECT_EQ(forecast->SlotList(), (std::array<int, 5>{0, -1, 2, -1, -1}));
    forecast->HandlePad(FW_NEXT, 0);
    EXPECT_EQ(record.half[0].slot, 2);
}

TEST_F(ForecastWorld, SkillDoublesTheHitChanceWhileSwitchedOn)
{
    skill->skillEntry[1] = 23;
    Prepare();
    // What the calculation gives once the doubled value is dropped again.
    BattleForecastRecord fresh = record;
    fresh.half[0].hit = 0;
    fresh.half[0].damage = 0;
    ov::rules::Calculate(doc(), fresh);
    record.half[0].hit = 60;
    ASSERT_TRUE(forecast->SkillLeft().IsArmed());
    forecast->HandlePad(FW_SUB, 0);
    EXPECT_EQ(record.half[0].hit, 120);
    forecast->HandlePad(FW_SUB, 0);
    EXPECT_EQ(record.half[0].hit, fresh.half[0].hit);
    // Confirming with the skill on spends it.
    forecast->HandlePad(FW_SUB, 0);
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(skill->skillUsed, 1);
    EXPECT_EQ(ev.answer(), 1);
}

TEST_F(ForecastWorld, ASpentSkillArmsNothing)
{
    skill->skillEntry[1] = 23;
    skill->skillUsed = 1;
    Prepare();
    const int base = record.half[0].hit;
    EXPECT_FALSE(forecast->SkillLeft().IsArmed());
    forecast->HandlePad(FW_SUB, 0);
    EXPECT_EQ(record.half[0].hit, base);
}

TEST_F(ForecastWorld, FooterDecideConfirmsTheChosenSlotTheDecideKeyDoesNothing)
{
    Prepare();
    forecast->HandlePad(FW_NEXT, 0);
    PadRecord* pad = p_pad_get_state(0);
    ASSERT_NE(pad, nullptr);
    const PadRecord saved = *pad;
    pad->triggered = 0x4;
    pad->wheel = 0;
    forecast->ProcessPad();
    *pad = saved;
    EXPECT_TRUE(forecast->IsVisible());
    EXPECT_EQ(ev.signalCount(), 0);
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_FALSE(forecast->IsVisible());
    EXPECT_EQ(ev.answer(), 1);
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_EQ(record.half[0].slot, 1); // the chosen slot stays in the caller's record
    // Hidden, but up for the rules thread until the battle's result has shown.
    EXPECT_TRUE(forecast->ResultOwed());
    EXPECT_TRUE(GWinTacForecast::IsActiveNow());
}

TEST_F(ForecastWorld, CancelAnswersMinusOneAndADefenderGetsNoCancel)
{
    Prepare();
    EXPECT_EQ(forecast->Footer()->GetCurrentMenu(), 0);
    forecast->HandlePad(FW_CANCEL, 0);
    EXPECT_EQ(ev.answer(), -1);
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_FALSE(forecast->ResultOwed()); // no battle: nothing to wait for
    EXPECT_FALSE(GWinTacForecast::IsActiveNow());

    zqCEvent second;
    record.half[1].slot = 0;
    request = {&record, 1, 2};
    forecast->TakeRequest({ov::REQ_FORECAST, uintptr_t(&request), 0, 2}, &second);
    EXPECT_EQ(forecast->Mode(), 2);
    EXPECT_EQ(forecast->ViewHalf(), 1);
    EXPECT_EQ(forecast->Footer()->GetCurrentMenu(), 1); // "決定" and "リアルファイト" only
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(second.answer(), 1);
}

TEST_F(ForecastWorld, DecideWithoutASelectableCounterWeaponAnswersMinusOne)
{
    Put(1, 0, 7, 7); // out of reach of every slot
    record = BattleForecastRecord();
    ov::rules::SetAttacker(doc(), record, 0, 0, 3, 3, false);
    ov::rules::SetDefender(doc(), record, 1, 0);
    record.half[0].slot = 0;
    record.half[1].slot = 0;
    ov::rules::Calculate(doc(), record);
    request = {&record, 1, 2};
    forecast->TakeRequest({ov::REQ_FORECAST, uintptr_t(&request), 0, 2}, &ev);
    EXPECT_EQ(forecast->SlotIndex(), -1);
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(ev.answer(), -1);
    // The defender's battle follows all the same: its result is owed.
    EXPECT_TRUE(forecast->ResultOwed());
}

TEST_F(ForecastWorld, TheResultShowsAgainAfterTheBattleAndClosesOnDecide)
{
    Prepare();
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    ASSERT_TRUE(forecast->PanelsPending());
    // Between the decide and the battle's end notice the rules thread finds
    // the window up, so it cannot go on before the re-show has opened.
    EXPECT_FALSE(forecast->IsVisible());
    EXPECT_TRUE(GWinTacForecast::IsActiveNow());
    EXPECT_TRUE(forecast->ShowResult());
    EXPECT_FALSE(forecast->ResultOwed());
    EXPECT_EQ(forecast->Mode(), -1);
    EXPECT_TRUE(GWinTacForecast::IsActiveNow());
    EXPECT_EQ(forecast->Footer()->GetCurrentMenu(), 2);
    EXPECT_FALSE(forecast->PanelsPending());
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_FALSE(forecast->IsVisible());
    EXPECT_FALSE(GWinTacForecast::IsActiveNow());
    EXPECT_FALSE(forecast->ShowResult()); // nothing pending: nothing shows
}

// The battle screen's level-up effect as the re-show sees it.
class FakeLevelUpEffect : public GWindow, public LevelUpEffectPort
{
public:
    FakeLevelUpEffect() : GWindow(0, 0, 0, 0) {}
    bool Pending() const override { return pending; }
    void Play() override { ++plays; pending = false; }
    bool pending = false;
    int plays = 0;
};

// A level change waiting behind the battle plays when the result re-show
// closes, and only then: not after a forecast, not without a change.
TEST_F(ForecastWorld, TheResultReShowPlaysAPendingLevelUpOnClose)
{
    auto* effect = new FakeLevelUpEffect;
    parent.SetChild(effect, 74);
    effect->SetParent(&parent, 74);
    effect->pending = true;
    Prepare();
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(effect->plays, 0) << "a forecast's close plays nothing";
    ASSERT_TRUE(forecast->ShowResult());
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(effect->plays, 1);
    Prepare();
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    ASSERT_TRUE(forecast->ShowResult());
    forecast->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(effect->plays, 1) << "nothing pending: nothing plays";
}

TEST_F(ForecastWorld, CommandMenuItemsSelectASlotInTheRulesBattleAndALeaveRestoresIt)
{
    record = BattleForecastRecord();
    ov::rules::SetAttacker(doc(), record, 0, 0, 3, 3, false);
    ov::rules::SetDefender(doc(), record, 1, 0);
    record.half[0].slot = 2;
    ov::rules::Calculate(doc(), record);
    request = {&record, 0, 2};
    forecast->TakeRequest({ov::REQ_FORECAST, uintptr_t(&request), 0, 2}, &ev);
    ASSERT_TRUE(forecast->IsMode2());
    forecast->SelectSlot(0);
    EXPECT_EQ(record.half[0].slot, 0);
    forecast->SelectSlot(-1);
    EXPECT_EQ(record.half[0].slot, -1);
    forecast->RestoreSlot();
    EXPECT_EQ(record.half[0].slot, 2);
}

} // namespace
