// The movie file played for a request.
#include <gtest/gtest.h>

#include "engine/sound/movie_player.h"

using namespace ov::sound;

// Checks that a requested movie path has its extension replaced by .MPG, whatever its length, or
// .MPG added where there is none, even when empty.
TEST(MovieName, ExtensionBecomesMpg)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/MOVIE/OP01.MP4", "/MOVIE/OP01.MPG"},
        {"/MOVIE/OP01", "/MOVIE/OP01.MPG"},
        {"/MOVIE/A.B", "/MOVIE/A.MPG"},
        {"/MOVIE/A.LONGER", "/MOVIE/A.MPG"},
        {"", ".MPG"},
    };
    for (auto [request, file] : cases)
        EXPECT_EQ(MovieFileName(request), file) << request;
}
