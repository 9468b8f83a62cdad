// The scene3d tool: poses of the demo beacon (a 30-frame animation advanced
// 0.4 key frames a step) and the headless demo pictures.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs the built scene3d tool and judges it by its printed text or by the picture it leaves. The
// helper drops the exit status, so a refused request shows as an empty string.
std::string Scene3d(const std::string& args)
{
    int status = 0;
    return ov::test::RunBuiltTool("scene3d " + args, status, false);
}

TEST(Scene3dTool, PoseWrapsOnStep76)
{
    // Step 75 lands on 75 * 0.4 = 30 and still prints 30; step 76 goes past the end and starts
    // again near 0.4.
    std::string out = Scene3d("pose DEMO3D/beacon.vmx2 77 0=0");
    EXPECT_NE(out.find("step 1 time 0.4 0 0 0\n  post 0 0 0\n  lamp 0 3 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("step 74 time 29.6 0 0 0\n  post 0.0666667 0 0\n"), std::string::npos);
    EXPECT_NE(out.find("step 75 time 30 0 0 0\n"), std::string::npos);
    EXPECT_NE(out.find("step 76 time 0.399981 0 0 0\n  post 0 0 0\n"), std::string::npos);
    EXPECT_EQ(Scene3d("pose DEMO3D/none.vmx2 3"), "");
    EXPECT_EQ(Scene3d("pose DEMO3D/beacon.vmx2 3 9=0"), "");
}

TEST(Scene3dTool, ShotsWritesThePictures)
{
    std::string dir = std::string(OSTREVAN_BINARY_DIR) + "/scene3d_shots";
    std::filesystem::create_directories(dir);
    // A picture left by an earlier run would satisfy the check below.
    std::filesystem::remove(dir + "/scene3d_2.png");
    Scene3d("shots " + dir + " 2");
    EXPECT_TRUE(std::filesystem::exists(dir + "/scene3d_2.png"));
}

} // namespace
