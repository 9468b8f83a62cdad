// The ptcl tool: a dump of the demo burst, and emissions per frame.
#include "support/pack_builder.h"

#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Drives the ptcl tool through its command line and checks the text it returns. The run test
// writes its particle files from one template; the dump test reads the demo burst from the build
// tree, so that file must exist first. The exit status is dropped, so a failure shows only in the
// text.
std::string Ptcl(const std::string& args)
{
    int status = 0;
    return ov::test::RunBuiltTool("ptcl " + args, status, false);
}

// Span 1000 is in hundredths of a second, 600 frames at 60 fps, so no particle expires during
// these short runs and the live count is the sum of emissions.
std::string File(const char* density, int limit)
{
    return std::string("particle\n\tname p\n\tvelocity 0 1 0\n\tvelocity_random 1 1\n\tangle 0\n\tdensity ") +
           density +
           "\n\tlife -1\n\tspan 1000\n\tscale 1\n\tscale_random 0\n\tmodulus_of_scale 0\n\tcolor 255 "
           "255 255 255\n\tadd_alpha -1 0 -1 0 -1 0\n\tattenuation 0\n\tgravity 0 0 0\n\tarea_min 0 0 "
           "0\n\tarea_max 0 0 0\n\tlimit " +
           std::to_string(limit) +
           "\n\tsprite s\n\talpha normal\n\treverse 0\n\tnotrot 0\n\taddrot 0 0\nend\nsprite\n\tname "
           "s\n\ttexture "
           "t.png\n\tframe 1\n\txdiv 1\n\twidth 1\n\theight 1\n\tspeed 0\n\tloop on\n\thome 0 0\nend\n\n";
}

TEST(PtclTool, RunCountsEmissionsPerFrame)
{
    ovtest::TempDataRoot root;
    root.Write("half.txt", File("0.5", 256));
    // The emitter is asked for by the file title, half; its block is named p.
    EXPECT_EQ(Ptcl("run " + root.Path() + "half.txt half 6"),
              "frame 1 emitted 1 live 1\nframe 2 emitted 1 live 2\nframe 3 emitted 0 live 2\n"
              "frame 4 emitted 1 live 3\nframe 5 emitted 0 live 3\nframe 6 emitted 1 live 4\n");
    root.Write("many.txt", File("100", 256));
    std::string out = Ptcl("run " + root.Path() + "many.txt many 7");
    // A frame emits at most 50: five frames make 250, and the sixth has room for 6 under the limit
    // of 256.
    EXPECT_NE(out.find("frame 1 emitted 50 live 50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("frame 5 emitted 50 live 250\n"), std::string::npos) << out;
    EXPECT_NE(out.find("frame 6 emitted 6 live 256\n"), std::string::npos) << out;
    EXPECT_NE(out.find("frame 7 emitted 0 live 256\n"), std::string::npos) << out;
}

TEST(PtclTool, DumpShowsTheConvertedDemoBurst)
{
    std::string out = Ptcl("dump " + std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/PARTICLE/burst.txt");
    // The closing newline makes each value match whole, so 90 cannot match 900.
    for (const char* line : {" name burst\n", " cells 4 4\n", " frame_speed 0.25\n", " life 90\n",
                             " span 60\n", " additive 0\n", " velocity 0 0.25 0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(Ptcl("dump /nonexistent/none.txt"), "");
}

} // namespace
