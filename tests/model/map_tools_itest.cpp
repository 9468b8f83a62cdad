// mapdump and savedump on the demo maps and on bad input.
#include "map_fixtures.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/save_game.h"

#include <gtest/gtest.h>

#include "support/tool_run.h"
#include <cstdio>
#include <fstream>

using namespace ov::model;
using namespace ov::model::test;

namespace {

std::string RunTool(const std::string& tool, const std::string& arg, int& status)
{
    return ov::test::RunBuiltTool(tool + " '" + arg + "'", status);
}

std::string TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = "/tmp/ov_maptools_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(MapTools, MapDumpPrintsEveryDemoMap)
{
    struct Demo
    {
        const char* file;
        const char* size;
        int units;
    };
    for (Demo d : {Demo{"MAP1.JQM", "size 8 x 8", 4}, Demo{"MAP2.JQM", "size 16 x 12", 12},
                   Demo{"MAP3.JQM", "size 64 x 64", 277}}) {
        int status = 0;
        std::string out = RunTool("mapdump", DemoDataRoot() + "/Map/" + d.file, status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(d.size), std::string::npos) << out;
        EXPECT_NE(out.find("version 7"), std::string::npos);
        size_t units = 0;
        for (size_t at = 0; (at = out.find("\nunit side", at)) != std::string::npos; ++at)
            ++units;
        EXPECT_EQ(units, size_t(d.units)) << d.file;
    }
    int status = 0;
    std::string bad = TempFile("bad.jqm", std::vector<uint8_t>(10, 'x'));
    std::string out = RunTool("mapdump", bad, status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("shorter than the map header"), std::string::npos) << out;
    std::remove(bad.c_str());
}

TEST(MapTools, SaveDumpListsTheBlocks)
{
    auto doc = DemoDocument();
    MapDataLoader loader;
    ASSERT_TRUE(loader.LoadMap(*doc, "MAP1.JQM"));
    std::vector<uint8_t> bytes(WriteSaveGame(*doc, nullptr));
    WriteSaveGame(*doc, bytes.data());
    std::string good = TempFile("good.sav", bytes);
    int status = 0;
    std::string out = RunTool("savedump", good, status);
    EXPECT_EQ(status, 0) << out;
    for (const char* block : {"scenario", "hexes", "troops", "side weapon tables"})
        EXPECT_NE(out.find(block), std::string::npos) << block;
    bytes.resize(bytes.size() / 2);
    std::string cut = TempFile("cut.sav", bytes);
    out = RunTool("savedump", cut, status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("truncated"), std::string::npos) << out;
    std::remove(good.c_str());
    std::remove(cut.c_str());
}

} // namespace
