// Scenario maps: the writer and reader agree, the loader fills the document
// and sets up the stage, and bad maps are refused without touching memory
// they do not own.
#include "map_fixtures.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/facility_levels.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/map_loader.h"
#include "model/model_fixtures.h"
#include "model/scenario_state.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ov;
using namespace ov::model;
using namespace ov::model::test;

namespace {

// The section table starts at byte 20, behind the 16-byte magic and the 32-bit header length at
// byte 16. An entry takes 12 bytes: the section's offset at +0, a length at +4 and a count at +8.
// Section 1 is therefore looked up at byte 32. The tests below spoil the other two fields by the
// same arithmetic. The table must be intact, as nothing is range-checked here.
size_t SectionOffset(const std::vector<uint8_t>& file, int section)
{
    return LoadU32(&file[20 + 12 * section]);
}

TEST(MapFile, WriterAndReaderAgreeInBothForms)
{
    MapFile m = SmallMap();
    // Both values are above 0 on purpose. The file form holds them one higher, and file values 0
    // and 1 both read back as 0, so a zero here would not show whether the writer adds the one
    // that the reader takes off.
    m.units[1][1].bytes[74] = 3; // carrier index
    m.units[1][1].bytes[95] = 4;
    for (MapForm form : {MapForm::File, MapForm::Image}) {
        // The image form refuses the versions above 5, so each form gets a version it accepts.
        m.version = form == MapForm::File ? 7 : 5;
        // The file form replaces the character with soldier 500, so a 7 could not survive that
        // round trip. The change stays in m for later passes, which is why File has to come before
        // Image in the loop.
        if (form == MapForm::Image)
            StoreU16(&m.units[0][0].bytes[52], 7); // the image keeps its character
        MapFile back;
        std::string why;
        std::vector<uint8_t> bytes = WriteMapFile(m, form);
        ASSERT_TRUE(ParseMapFile(bytes.data(), bytes.size(), form, back, &why)) << why;
        EXPECT_EQ(back.header.bytes, m.header.bytes);
        EXPECT_EQ(back.sideCount, 2);
        // All eight side records are compared although two are in use, so the unused ones must
        // come through unchanged too.
        for (int s = 0; s < 8; ++s)
            EXPECT_EQ(back.sides[s].bytes, m.sides[s].bytes);
        // This has to stop the test on a mismatch, because the loop below indexes both vectors by
        // the size of one.
        ASSERT_EQ(back.hexes.size(), m.hexes.size());
        for (size_t k = 0; k < m.hexes.size(); ++k)
            EXPECT_EQ(back.hexes[k].bytes, m.hexes[k].bytes);
        ASSERT_EQ(back.records.size(), 1u);
        EXPECT_EQ(back.records[0].bytes, m.records[0].bytes);
        for (int s = 0; s < 2; ++s) {
            ASSERT_EQ(back.units[s].size(), m.units[s].size());
            for (size_t i = 0; i < m.units[s].size(); ++i)
                EXPECT_EQ(back.units[s][i].bytes, m.units[s][i].bytes) << int(form) << " " << s << " " << i;
        }
        // Writing the parsed map again must give identical bytes. This also covers counts and
        // section layout, which the field comparisons above do not look at.
        EXPECT_EQ(WriteMapFile(back, form), bytes);
    }
}

TEST(MapFile, FileFormUnitFields)
{
    // Byte 93 and the carrier index lose one above 0 and never wrap; the
    // character becomes soldier 500; the 64-bit key keeps its low half.
    uint8_t f[kMapUnitFileSize] = {};
    // The pairs are file value and image value: 5 becomes 4, 1 becomes 0, and 0 stays 0 instead of
    // wrapping to 255.
    for (auto [b93, want] : {std::pair{0, 0}, {5, 4}, {1, 0}}) {
        f[93] = uint8_t(b93);
        EXPECT_EQ(UnitFileToImage(f).bytes[95], want);
    }
    StoreU16(f + 72, 0);
    EXPECT_EQ(LoadU16(&UnitFileToImage(f).bytes[74]), 0);
    StoreU16(f + 72, 6);
    StoreU32(f + 160, 0x12345678);
    // The high half is nonzero and differs from the low half, so taking the wrong four bytes would
    // show in the check of image byte 156.
    StoreU32(f + 164, 0x9ABCDEF0);
    MapUnitImage u = UnitFileToImage(f);
    EXPECT_EQ(LoadU16(&u.bytes[74]), 5);
    EXPECT_EQ(LoadU32(&u.bytes[156]), 0x12345678u);
    // No character was stored in f, so the 501 comes from the conversion itself: soldier 500
    // counted from one.
    EXPECT_EQ(u.CharacterNo1(), 501);
}

TEST(MapFile, VersionsByForm)
{
    std::vector<uint8_t> bytes = WriteMapFile(SmallMap(), MapForm::File);
    MapFile out;
    // The verdict expected from each form for the same bytes. Versions 4 and 5 pass in both, the
    // next two only as a file, and the ones at either end in neither.
    struct Case
    {
        const char* magic;
        bool file, image;
    };
    for (Case c : {Case{"RV5QMSCENARI0003", false, false}, Case{"RV5QMSCENARI0004", true, true},
                   Case{"KERNOSCENARI0005", true, true}, Case{"KERNOSCENARI0006", true, false},
                   Case{"NW1971SCENARI001", true, false}, Case{"NW1971SCENARI002", false, false}}) {
        // Exactly 16 characters are copied, without the terminating zero, so the header length
        // that follows at byte 16 stays intact. The body is the same in every case, which leaves
        // the magic as the sole cause of a different verdict.
        std::memcpy(bytes.data(), c.magic, 16);
        EXPECT_EQ(ParseMapFile(bytes.data(), bytes.size(), MapForm::File, out, nullptr), c.file) << c.magic;
        EXPECT_EQ(ParseMapFile(bytes.data(), bytes.size(), MapForm::Image, out, nullptr), c.image) << c.magic;
    }
}

TEST(MapFile, CorruptMapsAreRefused)
{
    const std::vector<uint8_t> good = WriteMapFile(SmallMap(), MapForm::File);
    // Taken from the unspoiled file and captured by the lambdas below. Width and height are 16-bit
    // values at +580 and +582 of this section.
    size_t header = SectionOffset(good, 1);
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each case breaks one thing. The count cases write to +8 of a table entry: entry 2 is sides,
    // 4 hexes, 5 map records and 7 units. The small map is 6 by 4, so 25 hexes is one more than
    // its 24, and 19 bytes is one short of where the section table begins.
    const Case cases[] = {
        {"short header", [](auto& b) { b.resize(19); }},
        {"width 129", [&](auto& b) { StoreU16(&b[header + 580], 129); }},
        {"height 300", [&](auto& b) { StoreU16(&b[header + 582], 300); }},
        {"more hexes than the map", [](auto& b) { StoreU32(&b[20 + 12 * 4 + 8], 25); }},
        {"nine sides", [](auto& b) { StoreU32(&b[20 + 12 * 2 + 8], 9); }},
        {"101 map records", [](auto& b) { StoreU32(&b[20 + 12 * 5 + 8], 101); }},
        {"huge unit count", [](auto& b) { StoreU32(&b[20 + 12 * 7 + 8], 0x10000); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one fault from hiding behind the previous one.
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        MapFile out;
        std::string why;
        EXPECT_FALSE(ParseMapFile(bad.data(), bad.size(), MapForm::File, out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Cut anywhere past the header: what is there is read, never more.
    for (size_t cut = 20; cut < good.size(); cut += 97) {
        MapFile out;
        // The result is ignored because a cut file may be accepted or refused. Cuts fall at 20,
        // 117, 214 and so on, which places them at varying points within the records.
        ParseMapFile(good.data(), cut, MapForm::File, out, nullptr);
    }
}

TEST(MapFile, ShortSectionsReadWhatIsThere)
{
    std::vector<uint8_t> bytes = WriteMapFile(SmallMap(), MapForm::File);
    StoreU32(&bytes[16], 400); // a longer header length reads 356 bytes
    // Entry 3 is the rule option section; its length field is cut to 10, and the reader must
    // report that length.
    StoreU32(&bytes[20 + 12 * 3 + 4], 10);
    MapFile out;
    ASSERT_TRUE(ParseMapFile(bytes.data(), bytes.size(), MapForm::File, out, nullptr));
    EXPECT_EQ(out.ruleOptionSize, 10u);
    // The width sits in a section found through the table, so the overlong header length must not
    // disturb it.
    EXPECT_EQ(out.Width(), 6);
}

// Hexes are stored row by row, so on this 6-wide map hex 5 is column 5 of row 0, hex 6 is column 0
// of row 1 and hex 7 is column 1 of row 1. Byte 0 of a hex is its land and byte 1 its owner
// counted from one, with 0 for neutral.
TEST(MapLoader, LoadsIntoTheDocumentAndSetsUpTheStage)
{
    MapRoot r;
    MapFile m = SmallMap();
    m.hexes[0].bytes[0] = 31; // a capital of side 0
    m.hexes[0].bytes[1] = 1;
    m.hexes[0].bytes[11] = 1;
    m.hexes[5].bytes[0] = 31; // a capital of side 3, not in play: becomes a large city
    m.hexes[5].bytes[1] = 4;
    m.hexes[6].bytes[0] = 33; // a neutral city that starts destroyed
    m.hexes[6].bytes[19] = 1;
    m.hexes[7].bytes[20] = 1; // makeshift bridge, link tile 1
    m.hexes[8].bytes[20] = 9; // out of range: ignored
    r.Put("T.JQM", WriteMapFile(m, MapForm::File));
    ASSERT_TRUE(r.loader.LoadMap(*r.doc, "T.JQM")) << r.loader.lastError();
    KVORDocument& d = *r.doc;

    EXPECT_EQ(d.map().mapWidth(), 6);
    EXPECT_EQ(d.map().mapHeight(), 4);
    EXPECT_EQ(d.map().mapHeader().GetTurnLimit(), 30);
    EXPECT_TRUE(d.sides().isSideInPlay(0));
    EXPECT_TRUE(d.sides().isSideInPlay(1));
    EXPECT_FALSE(d.sides().isSideInPlay(2));
    EXPECT_EQ(d.sides().getSide(1).funds, 1001);
    // Bit s stands for side s, so a 2 means that side 1 has just itself as a friend.
    EXPECT_EQ(d.sides().getSide(1).friendMask, 2);
    EXPECT_EQ(d.sides().getSide(0).unitCapacity, 2);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i) {
            const TroopRecord& t = d.sides().getTroop(s, i);
            EXPECT_TRUE(t.IsValid());
            EXPECT_EQ(t.weaponNo, 3801);
            EXPECT_EQ(t.characterNo1, 501);
            // Unit definitions are numbered from one, so the unit in slot 0 refers to definition
            // 1.
            EXPECT_EQ(t.unitDefNo1, i + 1);
            TroopRef ref;
            // A troop must also be findable from its hex, on the layer its weapon belongs to, so
            // the side's list and the map agree.
            EXPECT_TRUE(d.getHexTroop(t.col, t.row, d.tables().getWeaponInfo(3801).GetLayer(), ref));
        }
    // Hexes 0, 5 and 6 become bases 0, 1 and 2 in that order. The bridge on hex 7 is kept in its
    // own list and adds no base.
    ASSERT_EQ(d.bases().getBaseCount(), 3);
    EXPECT_EQ(d.bases().getBase(0).owner1, 1);
    EXPECT_EQ(d.bases().getBase(1).owner1, 0);
    EXPECT_EQ(d.bases().getBase(1).land, d.tables().getSpecialLands().largeCityLand);
    EXPECT_EQ(d.bases().getBase(2).destroyed, 1);
    EXPECT_EQ(d.bases().getBase(2).count, 0);
    // The hex stores its base number counted from one, so base 0 reads as 1.
    EXPECT_EQ(d.map().getHexBaseNo(0, 0), 1);
    ASSERT_EQ(d.map().bridges().size(), 1u);
    EXPECT_EQ(d.map().getHex(1, 1).land, 53);
    EXPECT_EQ(d.map().getHex(1, 1).linkTile, 1);
    EXPECT_EQ(d.getHexOccupancy(1, 1).mapRecord1, 1);
    // The forced options go into the defaults of rule class 0.
    EXPECT_EQ(d.tables().defaultRuleOptions()[32], 1);
    // Option n is stored at index n + 1, behind a marker byte at index 0. This is option 0, and
    // the check above is option 31.
    EXPECT_EQ(d.tables().defaultRuleOptions()[1], 0);
}

TEST(MapLoader, ComputerSidesKeepTheirBasesAndAllies)
{
    // Side 0 is played by a person, side 1 by the computer (participation 2);
    // the two are allies. Only a side that takes no part loses its bases.
    MapRoot r;
    MapFile m = SmallMap();
    // Byte 43 of a side is its participation and byte 44 its friend mask; 0x03 sets the bits of
    // sides 0 and 1.
    m.sides[1].bytes[43] = 2;
    m.sides[0].bytes[44] = 0x03;
    m.sides[1].bytes[44] = 0x03;
    m.hexes[0].bytes[0] = 31; // capital of the person's side
    m.hexes[0].bytes[1] = 1;
    m.hexes[5].bytes[0] = 31; // capital of the computer's side
    m.hexes[5].bytes[1] = 2;
    m.hexes[6].bytes[0] = 33; // a city of the computer's side
    m.hexes[6].bytes[1] = 2;
    r.Put("T.JQM", WriteMapFile(m, MapForm::File));
    ASSERT_TRUE(r.loader.LoadMap(*r.doc, "T.JQM")) << r.loader.lastError();
    KVORDocument& d = *r.doc;

    EXPECT_TRUE(d.sides().isSideInPlay(0));
    EXPECT_FALSE(d.sides().isSideInPlay(1)) << "not played by a person";
    ASSERT_EQ(d.bases().getBaseCount(), 3);
    EXPECT_EQ(d.bases().getBase(0).owner1, 1);
    // Being out of play is not enough to lose a base: this owner is kept, while the owner of the
    // absent side 3 in the previous test was cleared to 0.
    EXPECT_EQ(d.bases().getBase(1).owner1, 2);
    EXPECT_EQ(d.bases().getBase(1).land, 31) << "the computer's capital stays a capital";
    EXPECT_EQ(d.bases().getBase(2).owner1, 2);
    EXPECT_EQ(d.sides().getSide(0).friendMask, 0x03) << "the computer ally stays a friend";
    EXPECT_EQ(d.sides().getSide(1).friendMask, 0x03);
}

TEST(MapLoader, PlacementsStopAtTheSideCapacity)
{
    MapRoot r;
    MapFile m = SmallMap(8, 4, 3);
    // Four copies join the three units of side 0, making seven, which is more than either load
    // below has room for.
    for (int i = 3; i < 7; ++i)
        m.units[0].push_back(m.units[0][0]);
    r.doc->scenario().extraSlots[0] = 2;
    r.doc->turn().setStory(true);
    r.doc->scenario().resume = 0; // a fresh start clears the slots anyway
    r.Put("T.JQM", WriteMapFile(m, MapForm::File));
    ASSERT_TRUE(r.loader.LoadMap(*r.doc, "T.JQM"));
    // The two extra slots set above are gone after a fresh start, leaving the capacity of 3.
    EXPECT_EQ(r.loader.placements(0).size(), 3u);

    // With the slots kept (story and resume), placements 0-4 are filled.
    MapRoot r2;
    r2.doc->scenario().extraSlots[0] = 2;
    r2.doc->scenario().resume = 1;
    r2.doc->turn().setStory(true);
    // The resumed load works from side state already in the document, so play and capacity are set
    // by hand first. Capacity 3 plus 2 extra slots gives five placements, and the last two of the
    // seven units are left out.
    for (int s = 0; s < 2; ++s) {
        r2.doc->sides().getSide(s).inPlay = 1;
        r2.doc->sides().getSide(s).unitCapacity = 3;
    }
    r2.Put("T.JQM", WriteMapFile(m, MapForm::File));
    ASSERT_TRUE(r2.loader.LoadMap(*r2.doc, "T.JQM"));
    ASSERT_EQ(r2.loader.placements(0).size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r2.loader.placements(0)[i].weaponNo, 3801) << i;
}

TEST(MapLoader, RefusedMapsLeaveTheDocumentReset)
{
    MapRoot r;
    std::vector<uint8_t> bytes = WriteMapFile(SmallMap(), MapForm::File);
    r.Put("GOOD.JQM", bytes);
    // OLD.JQM differs from GOOD.JQM in the magic alone, so its refusal can be put down to the
    // version.
    std::memcpy(bytes.data(), "RV5QMSCENARI0003", 16);
    r.Put("OLD.JQM", bytes);
    ASSERT_TRUE(r.loader.LoadMap(*r.doc, "GOOD.JQM"));
    // The good map leaves troops behind and the turn is moved to 5, so the zeros checked below can
    // only come from the refused load resetting the document.
    r.doc->turn().phase().SetTurn(5);
    EXPECT_FALSE(r.loader.LoadMap(*r.doc, "OLD.JQM"));
    EXPECT_EQ(r.doc->turn().phase().GetTurn(), 0);
    EXPECT_EQ(r.doc->sides().getTroopCount(0), 0);
    EXPECT_FALSE(r.loader.LoadMap(*r.doc, "MISSING.JQM"));
    EXPECT_FALSE(r.loader.lastError().empty());

    // Version 6 loads from a file but not as a map image.
    std::memcpy(bytes.data(), "KERNOSCENARI0006", 16);
    r.Put("V6.JQM", bytes);
    EXPECT_TRUE(r.loader.LoadMap(*r.doc, "V6.JQM"));
    std::vector<uint8_t> image = WriteMapFile(SmallMap(), MapForm::Image);
    std::memcpy(image.data(), "KERNOSCENARI0006", 16);
    EXPECT_FALSE(r.loader.LoadMapImage(*r.doc, image.data(), image.size()));
    // The same image loads once its magic says version 5, which shows that the refusal just above
    // was due to the version and not to the body.
    std::memcpy(image.data(), "KERNOSCENARI0005", 16);
    EXPECT_TRUE(r.loader.LoadMapImage(*r.doc, image.data(), image.size()));
}

TEST(MapLoader, CharacterTableFirstEntryWins)
{
    MapRoot r;
    std::string table;
    // Appends one 48-byte table entry: the name from byte 0 and a 16-bit value at byte 32. The
    // string starts zero-filled, which ends the name, since the copy leaves out its terminator.
    auto entry = [&](const char* name, uint16_t v0) {
        std::string e(48, '\0');
        std::memcpy(e.data(), name, std::strlen(name));
        StoreU16(reinterpret_cast<uint8_t*>(&e[32]), v0);
        table += e;
    };
    // An unrelated entry comes first so that the loader has to match by name. Of the two T.JQM
    // entries, the value 4 must win over 5.
    entry("OTHER.JQM", 9);
    entry("T.JQM", 4);
    entry("T.JQM", 5);
    r.root.Write("CHARA/CHAR_TABLE.DAT", table);
    r.Put("T.JQM", WriteMapFile(SmallMap(), MapForm::File));
    r.Put("U.JQM", WriteMapFile(SmallMap(), MapForm::File));
    ASSERT_TRUE(r.loader.LoadMap(*r.doc, "T.JQM"));
    EXPECT_EQ(r.doc->scenario().charTableValues[0], 4);
    ASSERT_TRUE(r.loader.LoadMap(*r.doc, "U.JQM"));
    // U.JQM has no entry, so the 4 left by the previous load must be cleared to 0. This depends on
    // loading T.JQM first.
    EXPECT_EQ(r.doc->scenario().charTableValues[0], 0);
}

TEST(MapLoader, RuleOptionSectionLengthBoundsTheDefaultsCopied)
{
    MapRoot r;
    std::vector<uint8_t> bytes = WriteMapFile(SmallMap(), MapForm::File);
    StoreU32(&bytes[20 + 12 * 3 + 4], 10);
    r.Put("T.JQM", bytes);
    // The filler makes untouched bytes visible. With a section length of 10, indexes 0 to 9 are
    // copied and index 24 must still read 0xEE.
    r.doc->turn().ruleOptions().fill(0xEE);
    ASSERT_TRUE(r.loader.LoadMap(*r.doc, "T.JQM"));
    const auto& defaults = r.doc->tables().getRuleClass(0).options;
    // Bytes 0-9 came from the defaults (the marker and option 2 are not
    // forced); option 23 lies past them and keeps its value.
    EXPECT_EQ(r.doc->turn().ruleOptions()[0], defaults[0]);
    EXPECT_EQ(r.doc->turn().ruleOptions()[3], defaults[3]);
    EXPECT_EQ(r.doc->turn().ruleOptions()[24], 0xEE);
}

TEST(MapLoader, AStoryGameKeepsItsFacilityAndInvestmentLevelsAcrossTheBattlesMapLoad)
{
    MapRoot r;
    r.Put("T.JQM", WriteMapFile(SmallMap(), MapForm::File));
    // This is a reference, so the checks after the load see the defaults with the options that
    // loading forces into class 0.
    const auto& defaults = r.doc->tables().getRuleClass(0).options;
    for (bool story : {true, false}) {
        TurnState& turn = r.doc->turn();
        turn.setStory(story);
        // Gives each option its own value, at most 0x40 + 76 = 140, which fits a byte, so a level
        // moved to the wrong option would be noticed.
        for (int n = 52; n <= 76; ++n)
            turn.setRuleOption(n, 0x40 + n);
        ASSERT_TRUE(r.loader.LoadMap(*r.doc, "T.JQM")) << r.loader.lastError();
        for (int n = 52; n <= 76; ++n) {
            // Investment and facility options are treated as one unbroken run, from the first
            // investment option up to but not including the end of the facility options. Options
            // outside it take the defaults even in a story game.
            const bool kept = n >= kFirstInvestmentOption && n < kFirstFacilityOption + kFacilityOptionCount;
            EXPECT_EQ(turn.getRuleOptionRaw(n), story && kept ? 0x40 + n : defaults[size_t(n) + 1])
                << (story ? "story" : "single map") << ", option " << n;
        }
    }
}

TEST(MapLoader, EveryDemoMapLoadsAndSetsUp)
{
    auto doc = DemoDocument();
    MapDataLoader loader;
    // The troop limits are per side and inclusive, and count valid troops that have a character.
    struct Demo
    {
        const char* name;
        int width, height, sides, minTroops, maxTroops;
    };
    for (Demo m : {Demo{"MAP1.JQM", 8, 8, 2, 2, 2}, Demo{"MAP2.JQM", 16, 12, 2, 5, 6},
                   Demo{"MAP3.JQM", 64, 64, 8, 30, 40}}) {
        // One document and one loader serve all the maps, so each load must also replace whatever
        // the map before it left behind.
        ASSERT_TRUE(loader.LoadMap(*doc, m.name)) << m.name << ": " << loader.lastError();
        EXPECT_EQ(doc->map().mapWidth(), m.width) << m.name;
        EXPECT_EQ(doc->map().mapHeight(), m.height) << m.name;
        for (int s = 0; s < 8; ++s) {
            EXPECT_EQ(doc->sides().isSideInPlay(s), s < m.sides) << m.name << " side " << s;
            if (s >= m.sides)
                continue;
            int valid = 0;
            for (int i = 0; i < doc->sides().getTroopCount(s); ++i)
                if (doc->sides().getTroop(s, i).IsValid() && doc->sides().getTroop(s, i).HasCharacter())
                    ++valid;
            EXPECT_GE(valid, m.minTroops) << m.name;
            EXPECT_LE(valid, m.maxTroops) << m.name;
            EXPECT_GE(doc->bases().countBasesOfSide(s), 1) << m.name << " side " << s;
        }
        EXPECT_TRUE(doc->checkTroopWeapons()) << m.name;
    }
    // MAP1 has its character table entry.
    ASSERT_TRUE(loader.LoadMap(*doc, "MAP1.JQM"));
    // MAP1 is loaded again because the loop ended on MAP3, whose load has replaced the table
    // values.
    EXPECT_EQ(doc->scenario().charTableValues[1], 2);
}

} // namespace
