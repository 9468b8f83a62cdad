// Headless movie playback: the demo movie plays to its end with its
// pictures reaching a recording sink and its sound reaching the mixer; a
// click or the no-movie flag ends it early; a missing movie returns at once.
// FFmpeg's libraries are in the process only while a movie plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/sound/movie_player.h"
#include "engine/sound/sound_manager.h"
#include "sound_test_util.h"

using namespace ov::sound;
using namespace ov::core;
using namespace ov::host;

namespace {

bool DecoderLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libavcodec.so") != std::string::npos)
            return true;
    return false;
}

struct RecordingSink : IMovieFrameSink
{
    int frames = 0;
    int width = 0, height = 0;
    RECT source{}, target{};
    size_t loudSamples = 0;
    bool picture = false;
    int idleAfter = -1;
    bool decoderMapped = false;
    void OnMovieFrame(const MovieFrame& f) override
    {
        if (++frames == 1)
            decoderMapped = DecoderLibraryMapped();
        width = f.width;
        height = f.height;
        source = f.source;
        target = f.target;
        for (int i = 0; i < f.width * f.height * 4 && !picture; i += 4)
            picture = f.pixels[i] || f.pixels[i + 1] || f.pixels[i + 2];
        // Advance the null output by one picture's time and listen.
        std::vector<int16_t> out(1764 * 2);
        CSoundManager::GetDevice()->RenderFrames(out.data(), 1764);
        for (int16_t s : out)
            loudSamples += s > 1000 || s < -1000;
        if (frames == idleAfter)
            SetMovieIdle(true);
    }
};

int g_clicksAfter = -1;
int g_updates = 0;

class MovieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DsSetOutput(DsOutput::Null);
        SetDataRoot(DemoRoot().c_str());
        manager = std::make_unique<CSoundManager>();
        SetMovieFrameSink(&sink);
        MovieHostHooks hooks;
        hooks.padUpdate = [] { ++g_updates; };
        hooks.mouseLeftPressed = [] { return g_clicksAfter >= 0 && g_updates > g_clicksAfter; };
        hooks.clientRect = [] { return RECT{0, 0, 1280, 720}; };
        SetMovieHostHooks(hooks);
        g_clicksAfter = -1;
        g_updates = 0;
    }
    void TearDown() override
    {
        SetMovieFrameSink(nullptr);
        SetMovieHostHooks(MovieHostHooks{});
    }
    std::unique_ptr<CSoundManager> manager;
    RecordingSink sink;
};

} // namespace

TEST_F(MovieTest, PlaysToItsEnd)
{
    CMoviePlayer player;
    const bool mappedBefore = DecoderLibraryMapped();
    const bool stay = MovieLibrariesStayLoaded(); // the leak checker's build
    EXPECT_TRUE(!mappedBefore || stay);
    EXPECT_EQ(player.Play("/MOVIE/OPENING.MP4", 0, 127), 0);
    EXPECT_TRUE(sink.decoderMapped);
    EXPECT_EQ(DecoderLibraryMapped(), stay); // closed with the movie
    EXPECT_EQ(sink.frames, 125); // five seconds at 25 pictures a second
    EXPECT_EQ(sink.width, 320);
    EXPECT_EQ(sink.height, 240);
    EXPECT_TRUE(sink.picture);
    // The first row and column are cut; the picture fills the client area.
    EXPECT_EQ(sink.source.left, 1);
    EXPECT_EQ(sink.source.top, 1);
    EXPECT_EQ(sink.source.right, 320);
    EXPECT_EQ(sink.source.bottom, 240);
    EXPECT_EQ(sink.target.right, 1280);
    EXPECT_EQ(sink.target.bottom, 720);
    EXPECT_GT(sink.loudSamples, 1000u); // the tone was mixed
    EXPECT_TRUE(IsMovieIdle());
}

TEST_F(MovieTest, ClickOrNoMovieFlagEndsItEarly)
{
    CMoviePlayer player;
    g_clicksAfter = 3;
    EXPECT_EQ(player.Play("/MOVIE/OPENING", 0, 100), 0);
    EXPECT_GT(sink.frames, 0);
    EXPECT_LT(sink.frames, 25);
    EXPECT_TRUE(IsMovieIdle());

    sink.frames = 0;
    sink.idleAfter = 2;
    g_clicksAfter = -1;
    EXPECT_EQ(player.Play("/MOVIE/OPENING.MP4", 0, 100), 0);
    EXPECT_GE(sink.frames, 2);
    EXPECT_LT(sink.frames, 25);
}

TEST_F(MovieTest, MissingOrBrokenMovieReturnsAtOnce)
{
    CMoviePlayer player;
    EXPECT_EQ(player.Play("/MOVIE/NOTHERE.MP4", 0, 100), 0);
    EXPECT_EQ(player.Play("/../MOVIE/OPENING.MP4", 0, 100), 0);
    // A file that is no movie (a sound renamed), or an empty one, cannot be
    // played. They live in a data root of their own.
    const std::string dir =
        std::filesystem::temp_directory_path() / ("ostrevan_movie_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/MOVIE");
    std::filesystem::copy_file(DemoRoot() + "/SOUND/SE01.OGG", dir + "/MOVIE/BROKEN.MPG");
    std::ofstream(dir + "/MOVIE/EMPTY.MPG").close();
    SetDataRoot(dir.c_str());
    EXPECT_EQ(player.Play("/MOVIE/BROKEN.MP4", 0, 100), 0);
    EXPECT_EQ(player.Play("/MOVIE/EMPTY.MP4", 0, 100), 0);
    SetDataRoot(DemoRoot().c_str());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(sink.frames, 0);
    EXPECT_EQ(g_updates, 0); // the loop never ran
    EXPECT_TRUE(IsMovieIdle());
}
