// The vmx tool end to end: source round trip, packs and their textures,
// extensions, digests and refused files.
#include "support/pack_builder.h"
#include "support/vmx2_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Drives the built vmx program through a shell and checks its exit and its printed text. Models go
// from binary to text and back and must match byte for byte, packs are dumped to see which
// textures they resolve, and damaged or misnamed files must be turned away. Vmx() carries each
// run; files a test makes go into the fixture's temporary root.
const std::string kBin = std::string(OSTREVAN_BINARY_DIR) + "/bin/vmx";
const std::string kDemo = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/DEMO3D/";

// status is what pclose returns, a wait status and not the plain exit code, so the tests compare
// it only with 0.
struct ToolRun
{
    int status;
    std::string out;
};

// Runs vmx with the arguments; stdout, and stderr appended when asked.
ToolRun Vmx(const std::string& args, bool withErrors = false)
{
    std::string cmd = kBin + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    ToolRun r{0, ""};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    // Reading up to end of file before pclose keeps the tool from blocking on a full pipe or
    // losing its reader halfway through its output.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    r.status = pclose(p);
    return r;
}

class VmxTool : public ::testing::Test
{
protected:
    ovtest::TempDataRoot root;
};

TEST_F(VmxTool, TextThenBuildGivesTheSameBytes)
{
    for (const char* model : {"tank", "box"}) {
        SCOPED_TRACE(model);
        std::string built = std::string(OSTREVAN_BINARY_DIR) + "/data/models/" + model + ".vmx2";
        ToolRun text = Vmx("text " + built);
        ASSERT_EQ(text.status, 0);
        std::string src = root.Write(std::string(model) + ".src", text.out);
        std::string again = root.Path() + model + ".vmx2";
        ASSERT_EQ(Vmx("build " + src + " " + again).status, 0);
        auto a = ovtest::ReadHostFile(built), b = ovtest::ReadHostFile(again);
        // Two empty reads would compare equal, so the built file must have content first.
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
    }
    // An older file comes out as the same model in 1.8.
    ovtest::Vmx2Builder old(3);
    // The animation has no name and the key gives a position only; the text must supply the name
    // Anim#0 and a scale of 1 1 1 for that key.
    old.Animation("", 0, 10)
        .Material("m")
        .Node("a")
        .Keys({{5, {1, 2, 3}}})
        .Shape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    std::string file = root.Write("old.vmx2", old.Build());
    ToolRun text = Vmx("text " + file);
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("animation \"Anim#0\""), std::string::npos);
    EXPECT_NE(text.out.find("pos 5 1 2 3"), std::string::npos);
    EXPECT_NE(text.out.find("scale 5 1 1 1"), std::string::npos);
}

TEST_F(VmxTool, PacksFindTheirTexturesByEntryName)
{
    ToolRun dump = Vmx("dump " + kDemo + "tank.vpk");
    ASSERT_EQ(dump.status, 0);
    // rfind with position 0 matches only at the start, so the entry line has to be the first thing
    // printed.
    EXPECT_EQ(dump.out.rfind("entry name \"DEMO3D/tank.vmx2\"", 0), 0u);
    EXPECT_NE(dump.out.find("texture0 \"DEMO3D/camo.png\" found"), std::string::npos);
    EXPECT_NE(dump.out.find("texture0 \"DEMO3D/steel.png\" found"), std::string::npos);
    EXPECT_EQ(dump.out.find("missing"), std::string::npos);
    EXPECT_NE(dump.out.find("node index 3 name \"antenna\" flags 0x901 group 0 parent 0"), std::string::npos);
    EXPECT_NE(dump.out.find("key node 1 anim 1 rot 24 0.707107 0 0.707107 0"), std::string::npos);
    ToolRun ground = Vmx("dump " + kDemo + "ground.vmx --geometry");
    ASSERT_EQ(ground.status, 0);
    EXPECT_NE(
        ground.out.find("shape node 0 index 0 flags 0x1 effect -1 material 0 vertices 4 indices 6 draw 6"),
        std::string::npos);
}

TEST_F(VmxTool, ExtensionsDigestsAndRefusedFiles)
{
    EXPECT_EQ(Vmx("digest \"\"").out, "d41d8cd98f00b204e9800998ecf8427e\n");
    auto pack = ovtest::ReadHostFile(kDemo + "tank.vpk");
    ASSERT_FALSE(pack.empty());
    // The bytes are those of the good pack; only the capital in the extension differs, so the
    // refusal comes from the name.
    std::string mixed = root.Write("tank.Vpk", pack);
    ToolRun r = Vmx("dump " + mixed, true);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("no reader"), std::string::npos);

    auto vmx2 = ovtest::ReadHostFile(std::string(OSTREVAN_BINARY_DIR) + "/data/models/tank.vmx2");
    auto ground = ovtest::ReadHostFile(kDemo + "ground.vmx");
    // Three cases are the front part of a good file, the vmx2 one short by just its last byte; the
    // fourth holds the text KOVAPACK and nothing after it.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut.vpk", std::vector<uint8_t>(pack.begin(), pack.begin() + 3000)},
        {"cut.vmx2", std::vector<uint8_t>(vmx2.begin(), vmx2.end() - 1)},
        {"cut.vmx", std::vector<uint8_t>(ground.begin(), ground.begin() + 40)},
        {"empty.vpk", ovtest::Bytes("KOVAPACK")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun bad = Vmx("dump " + root.Write(c.name, c.bytes), true);
        EXPECT_NE(bad.status, 0);
        EXPECT_NE(bad.out.find("refused"), std::string::npos) << bad.out;
    }
}

} // namespace
