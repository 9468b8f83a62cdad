// mapc: scenario sources with cargo, stationed units, objectives, mines,
// makeshift bridges, destroyed facilities, automatic orders, victory
// conditions and key-troop / escort marks load into the document as written
// (the orders also through a save); bad lines are refused with their line
// number.
#include "map_fixtures.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/map_loader.h"
#include "model/save_game.h"
#include "model/scenario_state.h"
#include "model/sides_troops.h"

#include <gtest/gtest.h>

#include "support/tool_run.h"
#include <algorithm>
#include <array>
#include <fstream>
#include <unistd.h>

using namespace ov::model;
using namespace ov::model::test;

namespace {

// Only builds the name. The process id keeps parallel runs apart, and whoever creates the file has
// to remove it.
std::string TempPath(const std::string& name)
{
    return "/tmp/ov_mapc_" + std::to_string(getpid()) + "_" + name;
}

// Compiles `source` and returns what mapc printed; status is its exit code.
std::string Compile(const std::string& source, const std::string& out, int& status)
{
    std::string src = TempPath("src.map");
    // The temporary stream closes at the end of the statement, so mapc reads the complete source.
    // Compile removes this file itself but leaves the output to its caller.
    std::ofstream(src, std::ios::binary) << source;
    std::string printed = ov::test::RunBuiltTool("mapc '" + src + "' '" + out + "'", status);
    std::remove(src.c_str());
    return printed;
}

// A file that cannot be opened gives an empty vector, not an error. The test of bad lines relies
// on this to see that no map was written.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compiles the source as T.JQM of r's data root and loads it into r's document.
::testing::AssertionResult CompileAndLoad(const std::string& source, MapRoot& r)
{
    std::string out = TempPath("t.jqm");
    int status = 0;
    std::string printed = Compile(source, out, status);
    // The output is read and removed before the status is looked at, so a failed compile leaves no
    // file behind either.
    std::vector<uint8_t> bytes = ReadAll(out);
    std::remove(out.c_str());
    if (status != 0)
        return ::testing::AssertionFailure() << "mapc: " << printed;
    // The map goes into the data root under the name that the loader is given next, the same one
    // kHeader states in its file line.
    r.Put("T.JQM", bytes);
    if (!r.loader.LoadMap(*r.doc, "T.JQM"))
        return ::testing::AssertionFailure() << r.loader.lastError();
    return ::testing::AssertionSuccess();
}

// Two sides on a 6 x 4 map: side 0 owns a port (41) at 1 1 and a capital
// (31) at 0 0, side 1 a capital at 5 3; a river (14) runs down column 3.
const char* kHeader = "file T.JQM\n"
                      "size 6 4\n"
                      "turns 10\n"
                      "side 0 name=a friends=0x01 objective=1\n"
                      "side 1 name=b friends=0x02\n"
                      "legend . 0\n"
                      "legend C 31\n"
                      "legend P 41\n"
                      "legend r 14\n"
                      "legend ~ 98\n"
                      "legend t 33\n"
                      "grid\n"
                      "C..r..\n"
                      ".P.r.~\n"
                      "...rt~\n"
                      "...r.C\n"
                      "owner 0 0 0\n"
                      "owner 1 1 0\n"
                      "owner 5 3 1\n";

TEST(Mapc, CargoBasesMinesBridgesAndObjectivesReachTheDocument)
{
    // A unit line gives side, weapon, column and row. Units are numbered from 0 within their side
    // in the order written, so the tank is unit 0 of side 1. aboard= takes such a number of the
    // same side.
    std::string source = std::string(kHeader) + "unit 0 4002 5 1\n"          // 0: transport ship
                                                "unit 0 3927 5 1 aboard=0\n" // 1: APC aboard the ship
                                                "unit 0 3801 5 1 aboard=1\n" // 2: infantry aboard the APC
                                                "unit 0 3801 5 1 aboard=0\n" // 3: infantry aboard the ship
                                                "unit 0 4001 1 1 base=1\n"   // 4: destroyer in the port
                                                "unit 1 3854 3 2 set=1\n"    // tank on the bridge
                                                "mine 2 3 land 4 known=0x02\n"
                                                "mine 5 2 sea 2\n"
                                                "bridge 3 2 2\n"
                                                "destroyed 4 2\n"
                                                "objective 4 2 town\n"
                                                "record 2 0 hill\n";
    MapRoot r;
    ASSERT_TRUE(CompileAndLoad(source, r));
    KVORDocument& d = *r.doc;

    const TroopRecord& ship = d.sides().getTroop(0, 0);
    // The ship is at the top of the chain: it carries others but is not carried. Masking both
    // flags checks the two facts at once.
    EXPECT_EQ(ship.flags & (TROOP_CARRIED | TROOP_CARRIES), TROOP_CARRIES);
    EXPECT_EQ(ship.cargo[0], 2); // index + 1
    // Unit 3 is stored as 4. Unit 2 is missing from the ship's list because it sits in the APC; a
    // cargo list holds direct passengers only, and 0 marks a free place.
    EXPECT_EQ(ship.cargo[1], 4);
    EXPECT_EQ(ship.cargo[2], 0);
    const TroopRecord& apc = d.sides().getTroop(0, 1);
    EXPECT_TRUE(apc.IsCarried());
    EXPECT_TRUE(apc.HasFlagBit2());
    // Unlike the cargo entries, carrierIndex is the plain index, so 0 here means the ship. It
    // cannot tell by itself whether a troop is carried; that is what IsCarried is for.
    EXPECT_EQ(apc.carrierIndex, 0);
    EXPECT_EQ(apc.cargo[0], 3);
    const TroopRecord& rider = d.sides().getTroop(0, 2);
    EXPECT_TRUE(rider.IsCarried());
    EXPECT_EQ(rider.carrierIndex, 1);
    EXPECT_EQ(d.sides().getTroop(0, 3).carrierIndex, 0);
    // Unit 2 is inside the APC, which is inside the ship. With false the nested unit counts as
    // carried by the ship, with true it does not.
    EXPECT_TRUE(ship.IsCarrying(d, 0, 2, false, 0));
    EXPECT_FALSE(ship.IsCarrying(d, 0, 2, true, 0));
    // Only the ship stands on the sea hex; the riders are inside it.
    TroopRef ref;
    // The lookup goes by layer: the ship's layer finds troop 0, while the infantry's layer finds
    // nobody although two infantry units share these coordinates.
    ASSERT_TRUE(d.getHexTroop(5, 1, d.tables().getWeaponInfo(4002).GetLayer(), ref));
    EXPECT_EQ(ref.index, 0);
    EXPECT_FALSE(d.getHexTroop(5, 1, d.tables().getWeaponInfo(3801).GetLayer(), ref));

    const TroopRecord& destroyer = d.sides().getTroop(0, 4);
    EXPECT_TRUE(destroyer.IsInBase());
    // Base numbers on the map count from 1 and 0 means no base, hence the check before port - 1 is
    // used as an index.
    int port = d.map().getHexBaseNo(1, 1);
    ASSERT_GT(port, 0);
    const BaseRecord& b = d.bases().getBase(port - 1);
    // An occupant stores its side plus 1 but its troop index unchanged: side 0, unit 4 becomes 1
    // and 4.
    EXPECT_EQ(b.occupants[0].side1, 1);
    EXPECT_EQ(b.occupants[0].index, 4);
    EXPECT_EQ(d.sides().getTroop(1, 0).armamentSet, 1);

    // The mark is 1 for a land mine and 2 for a sea mine. known= lands in sideMarkMask as written,
    // and a mine line without it leaves the mask 0.
    EXPECT_EQ(d.map().getHex(2, 3).mineMark, 1);
    EXPECT_EQ(d.map().getHex(2, 3).mineCount, 4);
    EXPECT_EQ(d.map().getHex(2, 3).sideMarkMask, 0x02);
    EXPECT_EQ(d.map().getHex(5, 2).mineMark, 2);
    EXPECT_EQ(d.map().getHex(5, 2).sideMarkMask, 0);

    ASSERT_EQ(d.map().bridges().size(), 1u);
    EXPECT_EQ(d.map().getHex(3, 2).land, 53);
    // 9 is 1 | 8, so two link directions are set.
    EXPECT_EQ(d.map().getHexLinkMask(3, 2), 9); // across the river, west to east

    int town = d.map().getHexBaseNo(4, 2);
    ASSERT_GT(town, 0);
    EXPECT_EQ(d.bases().getBase(town - 1).destroyed, 1);

    // Record numbers also count from 1. Byte 36 tells the two kinds of line apart: it is set for
    // an objective and 0 for a plain record, and the name starts at byte 0.
    int marker = d.getHexOccupancy(4, 2).mapRecord1;
    ASSERT_GT(marker, 0);
    EXPECT_NE(d.map().mapRecords()[marker - 1].bytes[36], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.map().mapRecords()[marker - 1].bytes.data())),
              "town");
    int hill = d.getHexOccupancy(2, 0).mapRecord1;
    ASSERT_GT(hill, 0);
    EXPECT_EQ(d.map().mapRecords()[hill - 1].bytes[36], 0);
}

TEST(Mapc, AutomaticOrdersReachTheTroopRecordAndAreKeptBySaves)
{
    // The second unit follows unit 1 of side 1, which is written two lines further down. An order
    // may name a later unit, whereas aboard= accepts only an earlier one.
    std::string source = std::string(kHeader) + "unit 0 3801 0 1 via=1,2;2,3;4,3 dest=4,1\n"
                                                "unit 0 3801 2 1 follow=1,1\n"
                                                "unit 1 3801 4 2 via=4,1 follow=0,0\n"
                                                "unit 1 3801 4 1\n";
    MapRoot r;
    ASSERT_TRUE(CompileAndLoad(source, r));

    struct Want
    {
        // The meaning of a and b depends on follow. With follow 0 they are the column and row of
        // dest=, as in 4, 1 for the first troop; with follow 1 they are the side and index of the
        // troop to follow. via holds column and row in turn.
        int side, index, order, count;
        std::vector<uint8_t> via;
        int follow, a, b;
    };
    const Want wants[] = {
        {0, 0, 1, 3, {1, 2, 2, 3, 4, 3}, 0, 4, 1},
        {0, 1, 1, 0, {}, 1, 1, 1},
        {1, 0, 1, 1, {4, 1}, 1, 0, 0},
        {1, 1, 0, 0, {}, 0, 0, 0},
    };
    // One check serves the freshly loaded document and the one read back from the save, so both
    // are held to the same values.
    auto check = [&](KVORDocument& d, const char* when) {
        for (const Want& w : wants) {
            const TroopRecord& t = d.sides().getTroop(w.side, w.index);
            SCOPED_TRACE(std::string(when) + " troop " + std::to_string(w.side) + "/" +
                         std::to_string(w.index));
            EXPECT_EQ(t.HasAutoOrder(), w.order == 1);
            EXPECT_EQ(t.autoViaCount, w.count);
            // Sixteen bytes are eight points of two bytes each. Starting from zeros makes the
            // comparison cover the unused entries as well.
            std::array<uint8_t, 16> via{};
            std::copy(w.via.begin(), w.via.end(), via.begin());
            EXPECT_EQ(t.autoVia, via) << "entries beyond the count are (0, 0)";
            EXPECT_EQ(t.autoFollow, w.follow);
            EXPECT_EQ(t.autoTargetA, w.a);
            EXPECT_EQ(t.autoTargetB, w.b);
        }
    };
    check(*r.doc, "loaded");

    // A save keeps the orders, and the group link, in the stored troops.
    r.doc->sides().getTroop(0, 0).defByte122 = 0x34;
    // The two halves of the link get different values, so that swapped or lost bytes show up: 0x12
    // high and 0x34 low must come back as 0x1234.
    r.doc->sides().getTroop(0, 0).groupLinkHigh = 0x12;
    size_t n = WriteSaveGame(*r.doc, nullptr);
    std::vector<uint8_t> bytes(n);
    // The size reported for a null buffer must equal what is really written, and reading must
    // consume exactly the same number of bytes.
    ASSERT_EQ(WriteSaveGame(*r.doc, bytes.data()), n);
    // The save is read into a new document, so the orders found there can only come from the saved
    // bytes.
    auto other = DemoDocument();
    ASSERT_EQ(ReadSaveGame(*other, bytes.data(), bytes.size(), false), n);
    check(*other, "saved");
    TroopRecord& t = other->sides().getTroop(0, 0);
    EXPECT_EQ(t.GetGroupLink(), 0x1234);
    // ClearRoute drops the group link together with the order, which is why the sum below includes
    // it.
    t.ClearRoute();
    EXPECT_FALSE(t.HasAutoOrder());
    EXPECT_EQ(t.autoVia, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(t.autoViaCount + t.autoFollow + t.autoTargetA + t.autoTargetB + t.GetGroupLink(), 0);
}

TEST(Mapc, VictoryConditionsAndUnitMarksReachTheSideAndTroopRecords)
{
    // kHeader already has a line for side 1. This second one adds the conditions, and its values
    // are the ones expected in the side record.
    std::string source = std::string(kHeader) + "side 1 name=b friends=0x02 keytroops=2 escort=60\n"
                                                "unit 0 3877 2 0 mark=1\n"
                                                "unit 0 3801 2 1\n"
                                                "unit 1 3801 4 0 mark=2\n"
                                                "unit 1 3854 4 1 mark=5\n";
    MapRoot r;
    ASSERT_TRUE(CompileAndLoad(source, r));
    KVORDocument& d = *r.doc;
    // Objective, key-troop condition, escort percentage, conditions byte.
    const auto& a = d.sides().getSide(0).bytes128;
    const auto& b = d.sides().getSide(1).bytes128;
    // Side 0 gave only objective=1 and side 1 only the other two, so each also shows that an
    // omitted option stays 0.
    EXPECT_EQ((std::array<int, 3>{a[0], a[1], a[2]}), (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ((std::array<int, 3>{b[0], b[1], b[2]}), (std::array<int, 3>{0, 2, 60}));
    EXPECT_EQ(b[3], 0);

    const TroopRecord& gun = d.sides().getTroop(0, 0);
    // The mark is stored unchanged as a bit field. 1 answers to the test for bits 0 or 2, 2 to the
    // test for bit 1, and 5 sets bits 0 and 2 together.
    EXPECT_EQ(gun.flags2, 1);
    EXPECT_TRUE(gun.HasFlagByteBits0Or2());
    EXPECT_FALSE(gun.HasFlagByteBit1());
    EXPECT_EQ(gun.weaponNo, 3877);
    EXPECT_EQ(d.sides().getTroop(0, 1).flags2, 0);
    const TroopRecord& escort = d.sides().getTroop(1, 0);
    EXPECT_TRUE(escort.HasFlagByteBit1());
    EXPECT_FALSE(escort.HasFlagByteBits0Or2());
    EXPECT_EQ(d.sides().getTroop(1, 1).flags2, 5);
}

TEST(Mapc, BriefingTextsAndStarsReachTheScenarioBlockAndTheHeader)
{
    // The operation text fills its room to the last byte before the next text.
    const std::string full(9732 - 4934 - 1, 'o');
    // The text of 4797 bytes starts at 4934 and ends at 9730, which leaves byte 9731 for the
    // closing zero just before the next text at 9732.
    std::string source = std::string(kHeader) + "stars 3\n"
                                                "brief 0 Outline\\nsecond line\n"
                                                "brief 1 " + full + "\n"
                                                "brief 2 Hold the capital\n";
    MapRoot r;
    ASSERT_TRUE(CompileAndLoad(source, r));
    const std::vector<uint8_t>& block = r.doc->scenario().scenarioBlock;
    // Reads up to the first zero byte. If the long text lost its closing zero, the string would
    // run on into the next text and the comparison would fail.
    auto at = [&](size_t k) { return std::string(reinterpret_cast<const char*>(&block[k])); };
    EXPECT_EQ(at(66), "Outline\\nsecond line") << "the break stays written out";
    EXPECT_EQ(at(4934), full);
    EXPECT_EQ(at(9732), "Hold the capital");
    EXPECT_EQ(r.doc->map().mapHeader().bytes[535], 3);

    int status = 0;
    const std::string out = TempPath("long.jqm");
    // One more letter makes 4798 bytes, which would take the place of the closing zero, so mapc
    // has to refuse it.
    const std::string printed = Compile(std::string(kHeader) + "brief 1 " + full + "o\n", out, status);
    EXPECT_NE(status, 0);
    EXPECT_NE(printed.find("brief text longer than 4797 bytes"), std::string::npos) << printed;
    std::remove(out.c_str());
}

TEST(Mapc, BadLinesAreRefusedWithTheirLineNumber)
{
    // kHeader ends on line 19; each case adds the lines after it.
    struct Case
    {
        const char* lines;
        // The line number with its colons, as mapc prints it. Without the colons, a 20 elsewhere
        // in the output could match by chance.
        const char* line;
        const char* why;
    };
    for (Case c : {
             Case{"unit 0 4002 5 1 aboard=0\n", ":20:", "not an earlier unit"},
             Case{"unit 0 4002 5 1\nunit 0 3801 4 1 aboard=0\n", ":21:", "carrier's hex"},
             Case{"unit 0 4002 5 1\nunit 0 3801 5 1 aboard=0\nunit 0 3801 5 1 aboard=0\n"
                  "unit 0 3801 5 1 aboard=0\nunit 0 3801 5 1 aboard=0\nunit 0 3801 5 1 aboard=0\n"
                  "unit 0 3801 5 1 aboard=0\nunit 0 3801 5 1 aboard=0\nunit 0 3801 5 1 aboard=0\n"
                  "unit 0 3801 5 1 aboard=0\n",
                  ":29:", "eight units"},
             Case{"unit 0 3801 2 2 base=1\n", ":20:", "facility of the unit's side"},
             Case{"unit 1 3801 1 1 base=1\n", ":20:", "facility of the unit's side"},
             Case{"unit 0 3801 1 1 colour=2\n", ":20:", "unknown unit option colour"},
             Case{"unit 0 3801 1 1 set=4\n", ":20:", "set must be 0-3"},
             Case{"unit 0 3801 1 1 mark=8\n", ":20:", "mark must be 0-7"},
             Case{"unit 0 3801 1 1 mark=-1\n", ":20:", "mark must be 0-7"},
             Case{"unit 0 3801 1 1 mark=key\n", ":20:", "not a number: key"},
             Case{"side 1 name=b keytroops=3\n", ":20:", "keytroops must be 0-2"},
             Case{"side 1 name=b escort=101\n", ":20:", "escort must be a percentage"},
             Case{"side 1 name=b escort=-5\n", ":20:", "escort must be a percentage"},
             Case{"mine 6 0 land 1\n", ":20:", "outside the map"},
             Case{"mine 1 0 lava 1\n", ":20:", "land or sea"},
             Case{"mine 1 0 land 0\n", ":20:", "count must be 1-255"},
             Case{"bridge 3 1 9\n", ":20:", "link tile must be 1-8"},
             Case{"destroyed 1 x\n", ":20:", "not a number: x"},
             Case{"destroyed 1\n", ":20:", "a number is missing"},
             Case{"record 9 9 far\n", ":20:", "outside the map"},
             Case{"frobnicate\n", ":20:", "unknown line frobnicate"},
             Case{"legend x 300\n", ":20:", "land number must be 0-149"},
             Case{"unit 0 3801 1 1 via=1,1;2,1;3,1;4,1;5,1;5,2;4,2;3,2;2,2 dest=0,0\n",
                  ":20:", "more than 8 via points"},
             Case{"unit 0 3801 1 1 via=1,2;6,1 dest=0,0\n", ":20:", "order hex 6,1 outside the map"},
             Case{"unit 0 3801 1 1 dest=0,4\n", ":20:", "order hex 0,4 outside the map"},
             Case{"unit 0 3801 1 1 via=2,2\n", ":20:", "via= needs dest= or follow="},
             Case{"unit 0 3801 1 1 dest=2,2 follow=0,0\n", ":20:", "either dest= or follow="},
             Case{"unit 0 3801 1 1 dest=2\n", ":20:", "two numbers"},
             Case{"unit 0 3801 1 1 follow=0,0\n", ":20:", "cannot follow itself"},
             Case{"unit 0 3801 1 1 follow=8,0\n", ":20:", "side 0-7"},
             Case{"unit 0 3801 1 1 follow=2,0\n", ":20:", "follow=2,0 names no unit"},
             Case{"unit 0 3801 1 1 follow=1,1\nunit 1 3801 5 3\n", ":20:", "follow=1,1 names no unit"},
             Case{"stars 256\n", ":20:", "stars must be 0-255"},
             Case{"brief 3 text\n", ":20:", "brief text number must be 0-2"},
             Case{"brief x text\n", ":20:", "not a number: x"},
         }) {
        int status = 0;
        std::string out = TempPath("bad.jqm");
        // Every case starts from the same valid header, so the added lines are the only possible
        // reason for a refusal.
        std::string printed = Compile(std::string(kHeader) + c.lines, out, status);
        EXPECT_NE(status, 0) << c.lines;
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.why), std::string::npos) << printed;
        // A refused source must not leave a partial map. ReadAll returns nothing for a file that
        // does not exist, so a missing output passes.
        EXPECT_TRUE(ReadAll(out).empty()) << "nothing written for " << c.lines;
        std::remove(out.c_str());
    }
}

} // namespace
