// The briefing before a battle: its texts come from the map's scenario block,
// the player pages through it, confirms only from the footer, may not back
// out during the tutorial; the stage preparation starts the battle or goes
// back with no rank and no stage.
#include "app/kit_kinds.h"
#include "app/main_screens.h"
#include "app/prepare_screen.h"
#include "app/screen_flags.h"
#include "app/window_maker.h"
#include "model/campaign_globals.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/scenario_state.h"
#include "model/home_entry.h"
#include "model/script_variables.h"
#include "model/training_number.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "script/briefing_window.h"
#include "script/story_window.h"
#include "tactical_windows/result_scoring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;

using ov::script::GWinTacData;

namespace {

PadRecord BriefPad(uint32_t bits)
{
    PadRecord p{};
    p.held = p.triggered = bits;
    return p;
}

// The campaign variables the briefing reads, a document with the given
// scenario block texts, and the window opened and built.
struct Briefing : ::testing::Test
{
    ov::model::KVORDocument doc;
    ov::model::ScriptVariableTable& vars = ov::model::GetGlobalScriptState();
    GWinTacData w{1920, 1080, 0, 0};

    Briefing()
    {
        vars.Clear();
        vars.Declare(0, "COMMAND_ID", 1);
        vars.Declare(1, "Select_Stage_ID", 1);
        vars.Declare(2, "tutorial_status", 0);
        vars.Declare(3, "Rank", 2);
        ov::model::SetGameVariable("COMMAND_ID", 1);
        ov::model::SetGameVariable("Select_Stage_ID", 1);
        ov::model::SetGameVariable("tutorial_status", 0);
        ov::model::SetGameVariable("Rank", 2);
        ov::model::SetGameDocument(&doc);
        InitScreenFade();
    }
    ~Briefing() override
    {
        ov::model::SetGameDocument(nullptr);
        vars.Clear();
    }
    void PutText(size_t at, const std::string& text)
    {
        std::memcpy(doc.scenario().scenarioBlock.data() + at, text.data(), text.size());
    }
    void OpenAndBuild()
    {
        w.OnCreate();
        w.Open(0);
        w.FrameWork(0);
        ASSERT_EQ(w.GetState(), GWinTacData::STATE_SHOWING);
    }
    // Runs frames (the screen fade advancing) until the window has closed.
    int RunToClose()
    {
        int frames = 0;
        while (w.GetState() != GWinTacData::STATE_CLOSED && frames < 200) {
            DrawScreenFade();
            w.FrameWork(0);
            ++frames;
        }
        return frames;
    }
};

TEST_F(Briefing, PageButtonsStopAtTheEndsAndTheCycleWraps)
{
    OpenAndBuild();
    struct Case
    {
        const char* what;
        int from;
        uint32_t bits;
        int page;
    };
    const Case cases[] = {
        {"next from the last page stays", 3, ov::script::BRIEF_PAD_NEXT, 3},
        {"previous from the first page stays", 0, ov::script::BRIEF_PAD_PREVIOUS, 0},
        {"the cycle goes from the last page to the first", 3, ov::script::BRIEF_PAD_CYCLE, 0},
        {"next", 1, ov::script::BRIEF_PAD_NEXT, 2},
        {"previous", 2, ov::script::BRIEF_PAD_PREVIOUS, 1},
        {"up and down leave the page", 2, ov::script::BRIEF_PAD_UP | ov::script::BRIEF_PAD_DOWN, 2},
        {"nothing pressed", 1, 0, 1},
    };
    for (const Case& c : cases) {
        // Walk to the starting page with the page buttons.
        for (int i = 0; i < 4; ++i)
            w.HandleInput(BriefPad(ov::script::BRIEF_PAD_PREVIOUS));
        for (int i = 0; i < c.from; ++i)
            w.HandleInput(BriefPad(ov::script::BRIEF_PAD_NEXT));
        ASSERT_EQ(w.GetPage(), c.from) << c.what;
        w.HandleInput(BriefPad(c.bits));
        EXPECT_EQ(w.GetPage(), c.page) << c.what;
        EXPECT_EQ(w.GetState(), GWinTacData::STATE_SHOWING) << c.what;
    }
}

TEST_F(Briefing, ConfirmComesOnlyFromTheFooter)
{
    OpenAndBuild();
    p_pad_reset();
    p_pad_get_state(0)->triggered = ov::script::BRIEF_PAD_CONFIRM;
    p_pad_get_state(0)->held = ov::script::BRIEF_PAD_CONFIRM;
    w.ProcessPad();
    p_pad_reset();
    EXPECT_EQ(w.GetState(), GWinTacData::STATE_SHOWING) << "the pad's confirm is dropped";
    w.HandleInput(*FooterButtonToPadInput(1));
    EXPECT_EQ(w.GetState(), GWinTacData::STATE_CLOSING);
    EXPECT_EQ(GetScreenFadeState(FADE_OUT_TO_BLACK), 0) << "the screen fades out";
    ov::model::SetHomeEntryReason(0, 7);
    EXPECT_LT(RunToClose(), 200);
    EXPECT_FALSE(w.IsCancelled());
    EXPECT_FALSE(w.IsVisible());
    EXPECT_FALSE(w.IsBuilt());
    EXPECT_EQ(ov::model::GetHomeEntryState().reason.load(), ov::model::HOME_ENTRY_BRIEFING);
    EXPECT_EQ(ov::model::GetHomeEntryState().value.load(), 0);
    EXPECT_EQ(w.GetChosenTraining(), 0) << "a mission chooses no training";
}

TEST_F(Briefing, CancelIsRefusedDuringTheTutorialAndConfirmStillWorks)
{
    ov::model::SetGameVariable("tutorial_status", 3);
    OpenAndBuild();
    w.HandleInput(BriefPad(ov::script::BRIEF_PAD_CANCEL));
    EXPECT_EQ(w.GetState(), GWinTacData::STATE_SHOWING);
    EXPECT_FALSE(w.IsCancelled());
    w.HandleInput(BriefPad(ov::script::BRIEF_PAD_CONFIRM));
    EXPECT_EQ(w.GetState(), GWinTacData::STATE_CLOSING);
    RunToClose();
    EXPECT_FALSE(w.IsCancelled());
}

// The training chosen at the confirm is what the results read: a training
// battle only pays (no grade counted), and the next mission's confirm clears
// the choice so that its results count in full again.
TEST_F(Briefing, AChosenTrainingReachesTheResultsAndTheNextMissionClearsIt)
{
    ov::model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    doc.sides().getSide(0).funds = 4321;
    struct Round
    {
        int mission;
        int training;
        uint16_t counted; // the grade counter 0 after the results (grade 90 %)
    };
    const Round rounds[] = {{GWinTacData::TRAINING_MISSION, 1, 0}, {1, 0, 1}};
    for (const Round& r : rounds) {
        ov::model::SetGameVariable("COMMAND_ID", r.mission);
        ov::model::SetTrainingNumber(doc.turn().phase(), 7); // what a battle before left
        OpenAndBuild();
        w.HandleInput(*FooterButtonToPadInput(1));
        RunToClose();
        EXPECT_EQ(w.GetChosenTraining(), r.training) << "mission " << r.mission;
        EXPECT_EQ(resultscore::TrainingNumberOf(doc), r.training) << "mission " << r.mission;
        corps.counters.fill(0);
        corps.SetFunds(0);
        resultscore::CommitToCorps(doc, 0, 90);
        EXPECT_EQ(corps.counters[0], r.counted) << "mission " << r.mission;
        EXPECT_EQ(corps.funds, 4321) << "mission " << r.mission;
    }
}

TEST_F(Briefing, CancelOutsideTheTutorialBacksOut)
{
    OpenAndBuild();
    w.HandleInput(BriefPad(ov::script::BRIEF_PAD_CANCEL));
    EXPECT_EQ(w.GetState(), GWinTacData::STATE_CLOSING);
    w.HandleInput(BriefPad(ov::script::BRIEF_PAD_NEXT));
    EXPECT_EQ(w.GetPage(), 0) << "no input while closing";
    RunToClose();
    EXPECT_TRUE(w.IsCancelled());
}

TEST_F(Briefing, TheThreeTextsAreCutIntoLinesOf23Characters)
{
    PutText(66, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");        // 30 characters
    PutText(4934, "first\\nsecond \x82\xa0\x82\xa2 end"); // "\n" written out, two double-byte characters
    // The last text runs to the block's end without a closing zero.
    auto& block = doc.scenario().scenarioBlock;
    std::memset(block.data() + 9732, 'x', block.size() - 9732);
    OpenAndBuild();
    EXPECT_EQ(w.Lines(0), (StringList{"ABCDEFGHIJKLMNOPQRSTUVW", "XYZabcd"}));
    EXPECT_EQ(w.Lines(1), (StringList{"first", "second \x82\xa0\x82\xa2 end"}));
    const size_t tail = block.size() - 9732;
    ASSERT_EQ(w.Lines(2).size(), (tail + 22) / 23) << "bounded by the block";
    EXPECT_EQ(w.Lines(2).back().size(), tail % 23 ? tail % 23 : 23);
}

TEST(BriefingText, ShortOrMissingBlocksGiveNoText)
{
    EXPECT_EQ(ov::script::BriefingText({}, 0), "");
    std::vector<uint8_t> block(4934, 'a');
    EXPECT_EQ(ov::script::BriefingText(block, 1), "") << "the block ends where the text would start";
    EXPECT_EQ(ov::script::BriefingText(block, 0).size(), 4934u - 66u);
    EXPECT_EQ(ov::script::BriefingText(block, 3), "");
    EXPECT_EQ(ov::script::BriefingText(block, -1), "");
}

TEST(BriefingSides, ThePlayValueChoosesTheKindText)
{
    const struct
    {
        uint8_t play;
        const char* key;
    } cases[] = {
        {0, "ID_BRI_SIDE_TYPE_00"}, // takes no part
        {1, "ID_BRI_SIDE_TYPE_01"}, // a person, the map default
        {2, "ID_BRI_SIDE_TYPE_02"}, // the computer
        {3, "ID_BRI_SIDE_TYPE_00"},
        {255, "ID_BRI_SIDE_TYPE_00"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ov::script::SideKindTextKey(c.play), c.key) << int(c.play);
}

// The stage preparation with the real briefing: the footer's confirm starts
// the battle, a cancel goes back with no rank and no stage chosen.
struct PrepareWithBriefing : Briefing
{
    PrepareWithBriefing()
    {
        GWindowMaker::ResetRegistrations();
        ov::script::RegisterScriptWindowKinds();
        RegisterKitWindowKinds();
    }
    ~PrepareWithBriefing() override { GWindowMaker::ResetRegistrations(); }

    // Frames until the screen asks for its next screen (-1 when none).
    template <class Each> int Run(GMainWinPrepare& screen, Each each)
    {
        int next = -1;
        for (int frames = 0; frames < 300 && (next = screen.TakeSwitchRequest()) == -1; ++frames) {
            DrawScreenFade();
            screen.ProcessPad();
            screen.FrameWork(0);
            each(screen);
        }
        return next;
    }
    static GWinTacData* Child(GMainWinPrepare& screen) { return dynamic_cast<GWinTacData*>(screen.FindChild(0)); }
};

TEST_F(PrepareWithBriefing, TheFooterConfirmStartsTheBattle)
{
    GMainWinPrepare screen(0, 0);
    screen.OnCreate();
    ASSERT_NE(Child(screen), nullptr) << "the briefing is the stage data window";
    bool clicked = false;
    const int next = Run(screen, [&](GMainWinPrepare& s) {
        if (!clicked && Child(s)->GetState() == GWinTacData::STATE_SHOWING) {
            // As the footer calls it: menu 0, then the button.
            s.OnPCFooterCallback(nullptr, 0, 4, 3, 2); // the page button
            EXPECT_EQ(Child(s)->GetPage(), 1);
            s.OnPCFooterCallback(nullptr, 0, 1, 3, 1); // decide
            clicked = true;
        }
    });
    EXPECT_TRUE(clicked);
    EXPECT_EQ(next, KIND_TACTICS_SCREEN);
    int v = 0;
    EXPECT_TRUE(ov::model::GetGameVariable("Select_Stage_ID", v));
    EXPECT_EQ(v, 1) << "the stage stays chosen";
}

TEST_F(PrepareWithBriefing, ACancelGoesBackWithNoRankAndNoStage)
{
    ov::model::NextScenarioName() = "MAP1";
    GMainWinPrepare screen(0, 0);
    screen.OnCreate();
    bool pressed = false;
    const int next = Run(screen, [&](GMainWinPrepare& s) {
        if (!pressed && Child(s)->GetState() == GWinTacData::STATE_SHOWING) {
            // The footer's decide is the only confirm; the right button backs out.
            p_pad_reset();
            p_pad_get_state(0)->triggered = ov::script::BRIEF_PAD_CANCEL;
            s.ProcessPad();
            p_pad_reset();
            pressed = true;
        }
    });
    EXPECT_EQ(next, KIND_STORY);
    int v = 0;
    EXPECT_TRUE(ov::model::GetGameVariable("Rank", v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(ov::model::GetGameVariable("Select_Stage_ID", v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(ov::model::NextScenarioName().empty());
    GetScreenFlags().resume = 0;
}

} // namespace
