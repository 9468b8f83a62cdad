// Golden screenshots of the demo story drawn through the real story window on
// the offscreen GL device: the open choice, the fade to the briefing room
// half-way, the second page's first message and the same page with the
// adjutant's changed expression. (The first page's spoken message is the
// real entry's golden, story_entry_message.) OSTREVAN_UPDATE_GOLDEN=1 rewrites them.
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/story_window.h"
#include "harness/script/story_window_run.h"

#include "support/golden.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using ov::script::GWinScript;

// The run's states as the frames reach them; the shot is taken at the first
// frame of each state (the second page after its expression has changed).
struct StoryShots
{
    std::map<std::string, std::string> problems;
    int fadeFrames = 0;
    bool hiddenPictureShown = false;
    int hiddenProbeFrames = 0;
};

std::string Shoot(const std::string& scene)
{
    return GoldenCompare(scene);
}

} // namespace

TEST(StoryGolden, TheDemoStoryOnScreen)
{
    ov::script::StoryScreenScope screen(OSTREVAN_BINARY_DIR "/windowsroot");
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    StoryShots shots;
    ov::script::StoryWindowRunOptions o;
    o.name = "main\\maintk";
    o.choices = {2};
    o.wait = 30;
    int messageFrames = 0, choiceFrames = 0, lastFrames = 0, page2Frame = -1;
    o.afterFrame = [&](int frame, GWinScript& w) {
        ov::script::GScriptOutput& out = w.Output();
        const bool choiceOpen = w.Choice()->IsShown() && !w.Choice()->IsChosen();
        // The second page's first message has shown for 20 frames.
        if (w.Message()->Text().find("\x90\xe6\x8c\xad\x91\xe0") != std::string::npos && !choiceOpen && // "先遣隊"
            ++messageFrames == 20)
            shots.problems["story_message"] = Shoot("story_message");
        // The choice with the cursor moved onto the second item.
        if (choiceOpen && w.Choice()->Cursor() == 1 && ++choiceFrames == 4)
            shots.problems["story_choice"] = Shoot("story_choice");
        // A picture on the hidden page shows nothing until the fade brings it.
        if (out.TransitionKind() == 0 && out.Layer(false, 0).parts[0].state != 0) {
            ++shots.hiddenProbeFrames;
            // The dawn's low sun is bright there, the briefing room's wall dark.
            const auto dawn = GoldenProbe(GoldenReadBack(), 345, 150);
            shots.hiddenPictureShown |= dawn[0] < 160;
        }
        if (out.TransitionKind() == 1 && ++shots.fadeFrames == 15)
            shots.problems["story_fade"] = Shoot("story_fade");
        if (w.Message()->Text() == "\x82\xb2\x95\x90\x89^\x82\xf0\x81"
                                   "B" &&
            ++lastFrames == 20) {
            shots.problems["story_page2"] = Shoot("story_page2");
            page2Frame = frame;
        }
    };
    EXPECT_EQ(ov::script::RunStoryFrames(o, &screen), 0);
    for (const char* scene : {"story_message", "story_choice", "story_fade", "story_page2"}) {
        ASSERT_TRUE(shots.problems.count(scene)) << scene << " never reached";
        EXPECT_TRUE(shots.problems[scene].empty()) << scene << ": " << shots.problems[scene];
    }
    EXPECT_GT(shots.hiddenProbeFrames, 0);
    EXPECT_FALSE(shots.hiddenPictureShown);

    // Saved at the last message and restored in a new window, the second page
    // looks the same: its pictures are looked up again before they are drawn.
    const std::string record = OSTREVAN_BINARY_DIR "/story_golden.rec";
    ov::script::StoryWindowRunOptions save = o;
    save.afterFrame = nullptr;
    save.frames = page2Frame + 1;
    save.saveRecordPath = record;
    EXPECT_EQ(ov::script::RunStoryFrames(save, &screen), 3) << "stopped at the last message";
    ov::script::StoryWindowRunOptions restore = o;
    restore.restoreRecordPath = record;
    std::string restored = "never reached";
    int restoredFrames = 0;
    restore.afterFrame = [&](int, GWinScript& w) {
        if (w.Message()->IsShown() && !w.Message()->Text().empty() && ++restoredFrames == 20)
            restored = Shoot("story_page2");
    };
    EXPECT_EQ(ov::script::RunStoryFrames(restore, &screen), 0);
    EXPECT_TRUE(restored.empty()) << "restored: " << restored;
}
