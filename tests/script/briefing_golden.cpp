// The briefing's four pages on the offscreen GL device, built from the demo's
// first map (its briefing texts, figures, mini-map and sides), and what the
// stage number does to the area pictures. OSTREVAN_UPDATE_GOLDEN=1 rewrites
// the pictures.
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/map_loader.h"
#include "model/script_variables.h"
#include "model/training_number.h"
#include "platform/p_fade.h"
#include "script/briefing_window.h"
#include "harness/script/story_window_run.h"

#include "support/golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;

using ov::script::GWinTacData;

namespace {

// Opens the briefing window over a loaded map, compares every page with a stored picture, then
// tries the confirm and the area pictures. SetUp loads the map into a fresh document, publishes
// that document through a raw global pointer and declares the three script variables. Opened sets
// mission and stage before it creates the window, then runs 20 frames so that callers get a window
// that has already been updated and drawn. TearDown withdraws the pointer and the variables while
// the document still exists, since both are shared beyond the test.
struct BriefingScreen : ::testing::Test
{
    ov::script::StoryScreenScope screen{OSTREVAN_BINARY_DIR "/windowsroot"};
    std::unique_ptr<ov::model::KVORDocument> doc;
    ov::model::ScriptVariableTable& vars = ov::model::GetGlobalScriptState();

    void SetUp() override
    {
        // A fatal failure here leaves SetUp early; gtest then skips the test body but still runs
        // TearDown, which needs no loaded document.
        ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        ov::model::SetModelDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
        doc = std::make_unique<ov::model::KVORDocument>();
        doc->initialize();
        ASSERT_TRUE(ov::model::GetMapDataLoader().LoadMap(*doc, "MAP1.JQM"))
            << ov::model::GetMapDataLoader().lastError();
        ov::model::SetGameDocument(doc.get());
        vars.Clear();
        vars.Declare(0, "COMMAND_ID", 0);
        vars.Declare(1, "Select_Stage_ID", 0);
        vars.Declare(2, "tutorial_status", 0);
        InitScreenFade();
    }
    void TearDown() override
    {
        ov::model::SetGameDocument(nullptr);
        vars.Clear();
    }
    void Frames(GWinTacData& w, int n)
    {
        // Updating before drawing means that the last picture drawn shows the state after the last
        // update.
        for (int i = 0; i < n; ++i) {
            w.FrameWork(0);
            screen.DrawFrame();
        }
    }
    std::unique_ptr<GWinTacData> Opened(int mission, int stage)
    {
        ov::model::SetGameVariable("COMMAND_ID", mission);
        ov::model::SetGameVariable("Select_Stage_ID", stage);
        auto w = std::make_unique<GWinTacData>(1920, 1080, 0, 0);
        w->OnCreate();
        w->Open(0);
        Frames(*w, 20);
        return w;
    }
    static UIBaseObject* Area(GWinTacData& w, int slot)
    {
        UIPlayer* p = w.Layout(slot);
        return p ? p->FindObject(CalcNameHash("BRI_AREA")) : nullptr;
    }
};

TEST_F(BriefingScreen, TheFourPagesOfATrainingBriefing)
{
    auto w = Opened(GWinTacData::TRAINING_MISSION, 1);
    ASSERT_TRUE(w->IsBuilt());
    ASSERT_GT(w->Lines(0).size(), 1u) << "the map's outline is cut into lines";
    for (int page = 0; page < GWinTacData::PAGES; ++page) {
        // A wrong page stops the test, because the picture compared next is picked by the loop's
        // number; a picture that differs is only recorded, so the later pages are still compared.
        ASSERT_EQ(w->GetPage(), page);
        const std::string problem = GoldenCompare("briefing_page" + std::to_string(page));
        EXPECT_TRUE(problem.empty()) << "page " << page << ": " << problem;
        // The last pass also presses next, which has no page left to go to, so the side table
        // stays up for the checks below.
        PadRecord next{};
        next.triggered = ov::script::BRIEF_PAD_NEXT;
        w->HandleInput(next);
        Frames(*w, 20);
    }
    EXPECT_EQ(w->GetLastSideRow(), 1) << "the demo map's two sides";
    // The side table's second row chosen, then the footer's confirm.
    auto* list = dynamic_cast<UIListObject*>(w->Layout(GWinTacData::SLOT_TRAINING)->FindObject(
        CalcNameHash("LIST_BRI_SIDES")));
    ASSERT_NE(list, nullptr);
    // Row 1 is the entry for side 1, whose record is changed below, and it gives training 1 + 1 =
    // 2.
    list->SetCursor(0, 0, 0, 1, true);
    PadRecord confirm{};
    confirm.triggered = ov::script::BRIEF_PAD_CONFIRM;
    // A row whose side takes no part cannot be played from: the confirm is
    // refused and the window stays.
    ov::model::SideRecord& second = doc->sides().getSide(1);
    // The map's own value is put back after the refusal, so the two confirms differ in this one
    // byte.
    const uint8_t inPlay = second.inPlay;
    second.inPlay = 0;
    w->HandleInput(confirm);
    EXPECT_EQ(w->GetState(), GWinTacData::STATE_SHOWING);
    EXPECT_EQ(w->GetChosenTraining(), 0);
    second.inPlay = inPlay;
    w->HandleInput(confirm);
    EXPECT_EQ(w->GetChosenTraining(), 2) << "the row + 1";
    EXPECT_EQ(ov::model::GetTrainingNumber(doc->turn().phase()), 2) << "kept for the battle and its results";
}

TEST_F(BriefingScreen, StageZeroHidesTheAreaPicturesAndStage100KeepsTheLayouts)
{
    auto none = Opened(1, 0);
    for (int slot : {GWinTacData::SLOT_OUTLINE, GWinTacData::SLOT_OPERATION}) {
        ASSERT_NE(Area(*none, slot), nullptr);
        EXPECT_FALSE(Area(*none, slot)->IsVisible()) << "slot " << slot;
    }
    // The first window is destroyed before Opened changes the stage variable, so the two windows
    // do not exist side by side.
    none.reset();
    auto kept = Opened(1, 100);
    for (int slot : {GWinTacData::SLOT_OUTLINE, GWinTacData::SLOT_OPERATION})
        EXPECT_TRUE(Area(*kept, slot)->IsVisible()) << "slot " << slot;
}

} // namespace
