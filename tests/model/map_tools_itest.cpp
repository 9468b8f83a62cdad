// mapdump and savedump on the demo maps and on bad input.
#include "map_fixtures.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/save_game.h"

#include <gtest/gtest.h>

#include "support/tool_run.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

using namespace ov::model;
using namespace ov::model::test;

namespace {

std::string RunTool(const std::string& tool, const std::string& arg, int& status)
{
    // The quotes keep a path with spaces together as one argument; a path that itself holds a
    // single quote would break the command.
    return ov::test::RunBuiltTool(tool + " '" + arg + "'", status);
}

std::string TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The process id keeps test programs running at the same time apart. Within one process, the
    // same name overwrites the earlier file.
    std::string path = "/tmp/ov_maptools_" + std::to_string(getpid()) + "_" + name;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a tool opens it.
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
        // The newline in the pattern counts only units that start a line, and ++at steps past the
        // last match so that the search moves on.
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
    // With a null buffer WriteSaveGame only reports the size, which sizes the vector here; the
    // second call fills it.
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

// A demo map cut at every place where one of its sections starts or ends (and
// after 20 bytes) is refused by the loader and by the tools that play or print
// it, with one line saying it is cut short; nothing is played. The whole maps
// still load.
TEST(MapTools, TruncatedMapsAreRefusedEverywhere)
{
    MapRoot r;
    for (const char* name : {"MAP2.JQM", "MAP3.JQM"}) {
        std::ifstream f(DemoDataRoot() + "/Map/" + name, std::ios::binary);
        const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        ASSERT_GT(whole.size(), size_t(kMapHeaderLength)) << name;
        // The set sorts the cuts and drops duplicates, as when one section ends where the next
        // starts. The section table begins at byte 20, so that cut leaves none of its entries.
        std::set<size_t> cuts = {20};
        for (int i = 0; i < kMapSections; ++i) {
            const uint8_t* e = &whole[20 + 12 * size_t(i)];
            // The end is the offset plus the product of the next two numbers, a zero last one
            // counting as 1: 1000, 5, 12 ends at 1060, and 1000, 5, 0 at 1005. The 64-bit
            // arithmetic keeps a large product from wrapping.
            uint64_t offset = ov::LoadU32(e), end = offset + uint64_t(ov::LoadU32(e + 4)) * std::max(ov::LoadU32(e + 8), 1u);
            if (ov::LoadU32(e + 4) == 0 || offset == 0)
                continue; // a section the map does not use
            for (uint64_t at : {offset, offset + 1, end})
                if (at < whole.size())
                    cuts.insert(size_t(at));
        }
        // Without enough cuts the loop below would pass while testing next to nothing.
        ASSERT_GT(cuts.size(), 10u) << name;

        MapFile map;
        std::string why;
        // The whole map must parse first; otherwise the refusals below could have some other cause
        // than the cut.
        ASSERT_TRUE(ParseMapFile(whole.data(), whole.size(), MapForm::File, map, &why)) << why;
        r.Put(name, whole);
        EXPECT_TRUE(r.loader.LoadMap(*r.doc, name)) << r.loader.lastError();

        for (size_t cut : cuts) {
            std::vector<uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
            EXPECT_FALSE(ParseMapFile(part.data(), part.size(), MapForm::File, map, &why)) << name << " " << cut;
            EXPECT_NE(why.find("cut short"), std::string::npos) << name << " " << cut << ": " << why;
            r.Put("CUT.JQM", part);
            EXPECT_FALSE(r.loader.LoadMap(*r.doc, "CUT.JQM")) << name << " " << cut;
        }
        // The tools, at a few of the cuts (each run loads the demo tables).
        for (size_t cut : {size_t(20), *std::next(cuts.begin(), std::ptrdiff_t(cuts.size() / 2)), *cuts.rbegin()}) {
            // The cuts used are byte 20, the middle one of the sorted set and the largest.
            r.Put("CUT.JQM", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
            const std::string path = r.root.dir() + "/Map/CUT.JQM";
            // These commands are built by hand because autogame takes options after the quoted
            // path, which RunTool cannot add.
            for (const std::string& tool : {"autogame '" + path + "' --seed 1 --turns 2", "mapdump '" + path + "'"}) {
                int status = 0;
                std::string out = ov::test::RunBuiltTool(tool, status);
                EXPECT_NE(status, 0) << tool << "\n" << out;
                size_t lines = 0;
                // Counting the matches, instead of looking for one, also catches a tool that
                // reports the same error twice.
                for (size_t at = 0; (at = out.find("cut short", at)) != std::string::npos; ++at)
                    ++lines;
                EXPECT_EQ(lines, 1u) << tool << "\n" << out;
                EXPECT_EQ(out.find("turn 1"), std::string::npos) << tool << "\n" << out;
            }
        }
    }
}

} // namespace
