// The weapon sheet's pieces: the colour marks against a comparison weapon,
// the development tables and the cutting of a description into lines; the
// description file's records.
#include "info_windows/unit_info_detail.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "model/weapon_desc.h"
#include "model/weapon_info.h"
#include "tactical_windows/dialog_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::info_windows;
using namespace ov::tactical_windows;

namespace {

// Checks the pair of helpers on the same inputs. The sign of a - b picks the result and its size
// does not matter, so -3 against 0 gives the same colours as 1 against 2.
TEST(UnitInfoSheet, CompareColourAndMarks)
{
    struct Case
    {
        int a, b;
        uint32_t colour;
        // The mark is wider than a colour so that -1 can mean "no mark". Kept in 64 bits,
        // 0xFFFF0000 stays a positive number and cannot be mistaken for it.
        int64_t mark;
    };
    const Case cases[] = {
        {1, 2, 0xFF0000FFu, int64_t(0xFFFF0000u)},
        {2, 1, 0xFFFF0000u, int64_t(0xFF0000FFu)},
        {5, 5, 0xFF000000u, -1},
        {-3, 0, 0xFF0000FFu, int64_t(0xFFFF0000u)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GWinUnitInfoDetail::CompareColour(c.a, c.b), c.colour) << c.a << " " << c.b;
        EXPECT_EQ(GWinUnitInfoDetail::ColourMark(c.a, c.b), c.mark) << c.a << " " << c.b;
    }
}

// Builds a development table as it lies in the file: 21 little-endian 16-bit values a record, 42
// bytes. Value 0 is the tree, then weapon and requirement alternate, so node k has its weapon at 1
// + 2k and its requirement at 2 + 2k. A -1 is stored as FF FF and must come back signed.
std::vector<uint8_t> DevelopBytes(std::initializer_list<std::array<int, 21>> records, size_t extra = 0)
{
    std::vector<uint8_t> out;
    for (const auto& r : records)
        for (int v : r) {
            out.push_back(uint8_t(v & 0xFF));
            out.push_back(uint8_t((v >> 8) & 0xFF));
        }
    // The tail is filled with 0xEE rather than zero, so a reader that took a partial record for a
    // whole one would show it.
    out.resize(out.size() + extra, 0xEE);
    return out;
}

TEST(UnitInfoSheet, DevelopTablesReadWholeRecordsAndFindTheTree)
{
    // Tree 7: weapon 100 (needs 0) then 101 (needs 10), a branch end; tree 8: 300.
    const std::array<int, 21> a = {7, 100, 0, 101, 10, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A row that continues a tree leaves its leading nodes at weapon 0. Here 102 stands at values
    // 5 and 6, which makes it node 2, one column right of 101.
    const std::array<int, 21> b = {7, 0, 0, 0, 0, 102, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::array<int, 21> c = {8, 300, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // 41 bytes is the longest tail that is still not a record: 84 + 41 = 125 bytes must give two
    // records, as 84 do.
    for (size_t extra : {size_t(0), size_t(1), size_t(41)}) {
        const std::vector<uint8_t> bytes = DevelopBytes({a, b}, extra);
        const auto records = ReadDevelopRecords(bytes.data(), bytes.size());
        ASSERT_EQ(records.size(), 2u) << bytes.size();
        EXPECT_EQ(records[0].tree, 7);
        EXPECT_EQ(records[0].nodes[1].weapon, 101);
        EXPECT_EQ(records[0].nodes[1].required, 10);
        EXPECT_EQ(records[0].nodes[2].weapon, -1);
    }
    // A null pointer gives an empty list even with a non-zero size, so the size alone must not
    // start the reading.
    EXPECT_TRUE(ReadDevelopRecords(nullptr, 100).empty());
    // Tree 8 is in both tables, and tree 7 has two records after it in the first one. This lets
    // the searches below show where a run begins and ends.
    const std::vector<uint8_t> first = DevelopBytes({c, a, b}), second = DevelopBytes({c});
    const auto t0 = ReadDevelopRecords(first.data(), first.size());
    const auto t1 = ReadDevelopRecords(second.data(), second.size());
    // The whole run of records of the tree, from the first table first.
    const auto tree = FindDevelopTree(t0, t1, 102);
    // Weapon 102 is in the tree's second record, yet the result starts at the record with 100: the
    // search has to go back to the start of the run, not begin at the match.
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].nodes[0].weapon, 100);
    // Both tables hold weapon 300. One record comes back, so the search stops at the first table
    // with a match and does not join the two.
    EXPECT_EQ(FindDevelopTree(t1, t0, 300).size(), 1u);
    EXPECT_TRUE(FindDevelopTree(t0, t1, 555).empty());
    EXPECT_TRUE(FindDevelopTree(t0, t1, 0).empty()); // an empty node names no weapon
}

// Stands in for the player's research points. Against the requirements below, 101 has 5 of 10 and
// 102 has 50 of 25, one node short of its goal and one beyond it.
int ResearchOf(int weapon)
{
    return weapon == 101 ? 5 : weapon == 102 ? 50 : 0;
}

std::string GridRow(const DevelopTreeLayout& t, size_t r)
{
    std::string row(t.grid[r].begin(), t.grid[r].end());
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is an
    // empty string. That is what the check of row 3 relies on.
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(UnitInfoSheet, DevelopTreeLaysOutBranchesUnderTheirNode)
{
    // 100 -> 101 with a branch 102 under 101, and a second branch 103 under 100.
    const std::array<int, 21> a = {7, 100, 0, 101, 10, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::array<int, 21> b = {7, 0, 0, 0, 0, 102, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The 999 stands after the -1 that ends the branch. If the layout read on past that mark,
    // there would be a fifth node.
    const std::array<int, 21> c = {7, 0, 0, 103, 40, -1, 0, 999, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> bytes = DevelopBytes({a, b, c});
    const auto tree = ReadDevelopRecords(bytes.data(), bytes.size());
    const DevelopTreeLayout t = LayoutDevelopTree(tree, ResearchOf);
    // Each placed node is drawn as its index in t.nodes, at the column of its position in the
    // record.
    EXPECT_EQ(GridRow(t, 0), "01");
    // Node 2 (weapon 102) sits in column 2 with its corner in column 1, under 101. The bar in
    // column 0 keeps the line from 100 open down to the next row, where 103 hangs from it.
    EXPECT_EQ(GridRow(t, 1), "|L2");
    EXPECT_EQ(GridRow(t, 2), "L3") << "nothing after the branch end";
    EXPECT_EQ(GridRow(t, 3), "");
    ASSERT_EQ(t.nodes.size(), 4u);
    EXPECT_EQ(t.nodes[1].weapon, 101);
    EXPECT_EQ(t.nodes[1].current, 5);
    EXPECT_FLOAT_EQ(t.nodes[1].ratio, 0.5f);
    // A requirement of 0 is handled apart, since dividing by it would give no usable ratio.
    EXPECT_FLOAT_EQ(t.nodes[0].ratio, 1.0f) << "a node that needs nothing is complete";
    // 50 of 25 gives 2.0: the ratio is not cut at 1, so whoever draws a bar from it has to expect
    // more than a full one.
    EXPECT_FLOAT_EQ(t.nodes[2].ratio, 2.0f);

    // Thirty rows of one node each: 24 rows and 24 nodes kept.
    std::vector<DevelopRecord> tall(30);
    for (size_t i = 0; i < tall.size(); ++i)
        tall[i].nodes[0].weapon = int16_t(200 + i);
    // No research function is passed here, and the nodes then count as having no research, which
    // the last check of this test sees as current 0.
    const DevelopTreeLayout u = LayoutDevelopTree(tall);
    EXPECT_EQ(u.nodes.size(), size_t(DevelopTreeLayout::kNodes));
    // Indices above 9 go on with letters, A for 10, so the last kept node, 23, is drawn as N. One
    // character a node keeps the grid's columns aligned.
    EXPECT_EQ(GridRow(u, 23), "N");
    EXPECT_EQ(u.nodes[23].current, 0);
}

// unitinfo on the demo's development tables, built from data/tables/devtree*.csv.
std::string RunUnitInfoTree(const std::string& weapon, int& status)
{
    const std::string inter = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/DATA/INTER/";
    // Standard error is joined to the output, so a message from the tool is caught whichever
    // stream it uses.
    const std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/bin/unitinfo tree " + inter + "DEVELOP00.DAT " +
                            inter + "DEVELOP01.DAT " + weapon + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[1024];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // pclose gives the wait status, not the plain exit code. It is 0 when the tool ended normally
    // with code 0, and the callers compare with nothing but 0. A pipe that could not be opened
    // gives -1 and so counts as a failure.
    status = p ? pclose(p) : -1;
    return out;
}

TEST(UnitInfoSheet, TheDemoTreesLayOutThroughTheTool)
{
    int status = -1;
    const std::string armour = RunUnitInfoTree("3955", status);
    EXPECT_EQ(status, 0) << armour;
    // The tool indents each grid row by two spaces. "L23" therefore starts in column 0: nodes 2
    // and 3 follow each other on a branch from node 0.
    EXPECT_NE(armour.find("tree 1, 2 rows\n  01\n  L23\n"), std::string::npos) << armour;
    EXPECT_NE(armour.find("node 3 weapon 3955 needs 400"), std::string::npos) << armour;
    const std::string artillery = RunUnitInfoTree("3943", status);
    EXPECT_EQ(status, 0) << artillery;
    // With the two spaces of indent taken off, the second row is " L2": the corner is in column 1,
    // so this branch leaves from node 1, not from node 0 as in the armour tree.
    EXPECT_NE(artillery.find("tree 10, 2 rows\n  01\n   L2\n"), std::string::npos) << "found in the second file";
    const std::string none = RunUnitInfoTree("2001", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(none.find("in no development tree"), std::string::npos) << none;
}

TEST(UnitInfoSheet, DescriptionLinesOfSixtyFourBytesKeepAFollowingComma)
{
    StringList lines;
    // 32 two-byte characters fill a line; the "、" after them stays on it.
    std::string kana;
    for (int i = 0; i < 32; ++i)
        kana += "\x82\xa0"; // "あ"
    std::string text = kana + "\x81\x41" + "ABC";
    WrapWeaponDescription(text.c_str(), text.size(), &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kana + "\x81\x41");
    EXPECT_EQ(lines[1], "ABC");

    // A two-byte character is never split: 63 one-byte letters, then "あ".
    text = std::string(63, 'x') + "\x82\xa0" + "y";
    // The letters leave one byte free and the character needs two, so the line ends at 63 bytes
    // and the whole character opens the next. The list still holds the lines of the case before,
    // which the call must replace.
    WrapWeaponDescription(text.c_str(), text.size(), &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(63, 'x'));
    EXPECT_EQ(lines[1], "\x82\xa0y");

    // Newlines, CR and the two characters backslash-n end lines; five at most.
    text = "one\r\ntwo\\nthree\nfour\nfive\nsix";
    WrapWeaponDescription(text.c_str(), text.size(), &lines);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[4], "five");

    // The text ends at its length even without a zero byte.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    WrapWeaponDescription(unterminated, 2, &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ab");
}

TEST(UnitInfoSheet, WeaponDescriptionRecordsEndAtTheirFields)
{
    // Two whole records and 100 bytes over, which must not become a third. The zero fill also ends
    // the short fields written below.
    std::vector<uint8_t> file(ov::model::WeaponDescRecord::kSize * 2 + 100, 0);
    uint8_t* r = file.data();
    // The weapon number is 16 bits, low byte first: 0x2C + 0x01 * 256 = 300. The name starts at
    // byte 2 and the description at byte 90.
    r[0] = 0x2C, r[1] = 0x01; // weapon 300
    std::memcpy(r + 2, "Tank", 4);
    // The description field is filled to its last byte, so its end has to come from the field's
    // length. A reader looking for a zero would run on into the next record.
    std::memset(r + 90, 'D', 1024); // no zero byte in the field
    uint8_t* s = r + ov::model::WeaponDescRecord::kSize;
    s[0] = 7;
    // Ten bytes are the text without its terminator; the backslash and the n are two of them. The
    // reader keeps both as they are, and WrapWeaponDescription turns them into a line end later.
    std::memcpy(s + 90, "line\\nnext", 10);
    const auto records = ov::model::ReadWeaponDescRecords(file.data(), file.size());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].weapon, 300);
    EXPECT_EQ(records[0].name, "Tank");
    EXPECT_EQ(records[0].description.size(), 1024u);
    ASSERT_NE(ov::model::FindWeaponDesc(records, 7), nullptr);
    EXPECT_EQ(ov::model::FindWeaponDesc(records, 7)->description, "line\\nnext");
    EXPECT_EQ(ov::model::FindWeaponDesc(records, 8), nullptr);
}

TEST(UnitInfoSheet, WordsAtTheEndsOfTheirRanges)
{
    EXPECT_STREQ(SheetUnitTypeWord(0), "要撃機");
    EXPECT_STREQ(SheetUnitTypeWord(32), "歩兵");
    EXPECT_STREQ(SheetUnitTypeWord(47), "潜水艦");
    // One past the last word and one below the first give an empty string, not a null pointer, so
    // the result can be shown without a check.
    EXPECT_STREQ(SheetUnitTypeWord(48), "");
    EXPECT_STREQ(SheetUnitTypeWord(-1), "");
    EXPECT_STREQ(SheetLayerWord(5), "海中");
    EXPECT_STREQ(SheetLayerWord(6), "");
    // The first set bit from 0x100 down names the class.
    EXPECT_STREQ(SheetBoardingClassWord(0x180), "艦載機");
    // Bits 0x02 and 0x01 are both set and the word is that of 0x02; the next line shows the word
    // 0x01 has alone.
    EXPECT_STREQ(SheetBoardingClassWord(0x03), "小型艦");
    EXPECT_STREQ(SheetBoardingClassWord(0x01), "小型潜水艦");
    EXPECT_STREQ(SheetBoardingClassWord(0), "");
}

TEST(UnitInfoSheet, EffectCodesFromCargoAndPercentageAtMostTwelve)
{
    // The pairs stand on both sides of the steps, such as 29 and 30 or 99 and 100. Zero means no
    // code, and values over 100 share the code of 100.
    const int PERCENT[][2] = {{0, -1}, {29, 0}, {30, 1}, {74, 5}, {75, 6}, {99, 8}, {100, 9}, {255, 9}};
    for (const auto& [percent, code] : PERCENT)
        EXPECT_EQ(SheetPercentEffectCode(percent), code) << percent;

    ov::model::WeaponInfo_t w;
    w.cargoMask[0] = 0x1A5; // 0x100 and 0x80 (70 only), 0x20 and 0x04 (73 only), 0x01
    w.cargoCapacity[0] = 2;
    w.cargoMask[1] = 0x02; // no capacity: nothing
    w.cargoMask[2] = 0x42;
    w.cargoCapacity[2] = 1;
    w.percentValue = 75;
    // Compartments come in order, each from its highest bit down: 70, 73 and 78 from the first, 72
    // and 77 from the third. Bits that share a code add it once for the compartment. The second
    // value is 1 for a cargo code whether the capacity is 2 or 1, and 0 for the percentage code
    // that follows.
    const std::vector<SheetEffectCode> want = {{70, 1}, {73, 1}, {78, 1}, {72, 1}, {77, 1}, {6, 0}};
    EXPECT_EQ(CollectSheetEffectCodes(w), want);

    // With all nine bits in each compartment the cargo codes alone fill the list. Its last entry
    // is the 78 of bit 0x01, and the code 6 for 75 percent finds no room.
    for (int c = 0; c < ov::model::kCargoCompartments; ++c) {
        w.cargoMask[c] = 0x1FF;
        w.cargoCapacity[c] = 1;
    }
    const std::vector<SheetEffectCode> full = CollectSheetEffectCodes(w);
    ASSERT_EQ(full.size(), 12u) << "codes past the twelfth are dropped";
    EXPECT_EQ(full.back(), (SheetEffectCode{78, 1})) << "the percentage code was the thirteenth";
}

TEST(UnitInfoSheet, SpecialByteAndAbilityCodes)
{
    // Bytes 1 to 27 map to the byte plus 9, so 1 gives 10 and 27 gives 36. Both 0 and the values
    // from 28 up give no code.
    const int SPECIAL[][2] = {{0, -1}, {1, 10}, {27, 36}, {28, -1}, {255, -1}};
    for (const auto& [byte, code] : SPECIAL)
        EXPECT_EQ(SheetSpecialEffectCode(byte), code) << byte;

    // The weapon's own flags, with or without a document.
    struct Case
    {
        uint16_t flags;
        std::vector<int> codes;
    };
    const Case FLAGS[] = {
        {0x0000, {}},
        {0x0004, {37}},
        {0x0040 | 0x0001, {40, 43}},
        {0x0080 | 0x0400, {41, 42}},
        {0x0800 | 0x0100 | 0x0002, {}}, // flags no ability names (0x100 counts only with a document)
    };
    for (const Case& c : FLAGS) {
        ov::model::WeaponInfo_t w;
        w.flags = c.flags;
        EXPECT_EQ(SheetAbilityCodes(w, nullptr), c.codes) << std::hex << c.flags;
    }

    // With a document: the catalogue's properties 50-65 as codes 54-69.
    const auto document = std::make_unique<ov::model::KVORDocument>();
    const ov::model::KVORDocument& doc = *document;
    ov::model::WeaponInfo_t w;
    w.flags = 0x1000 | 0x4000 | 0x0004 | 0x0080;
    w.serviceFlags = 0x2;
    w.upgradeTarget = 9;
    // The first two codes come from the weapon's own flags, 0x0004 giving 37 and 0x0080 giving 41.
    // The others are catalogue properties plus 4, so 56 is property 52.
    EXPECT_EQ(SheetAbilityCodes(w, &doc), (std::vector<int>{37, 41, 56, 59, 60, 61, 62, 63, 66, 68}));

    // The whole list in its order: cargo, percentage, special byte, abilities;
    // the thirteenth and fourteenth codes are dropped.
    w.cargoMask[0] = 0x100;
    w.cargoCapacity[0] = 1;
    w.percentValue = 75;
    w.weaponValue3 = 3;
    // Code 55 is new against the list above, because the fields just set also count for the
    // catalogue's properties. It pushes 66 and 68 to places thirteen and fourteen, so a change
    // early in the list can drop a code at its end.
    const std::vector<SheetEffectCode> want = {{70, 1}, {6, 0},  {12, 0}, {37, 0}, {41, 0}, {55, 0},
                                               {56, 0}, {59, 0}, {60, 0}, {61, 0}, {62, 0}, {63, 0}};
    EXPECT_EQ(CollectSheetEffectCodes(w, &doc), want);
}

TEST(UnitInfoSheet, PackValuesOfTheUnitOrOfAPack)
{
    ov::model::WeaponInfo_t w;
    // Slots 0 and 2 have arms and slot 1 has none. The unit below still carries 9 rounds for slot
    // 1, which must show as 0.
    w.slots[0].armsNumber = 1;
    w.slots[2].armsNumber = 4;
    w.defaultSet = 1;
    w.sets[1].ammo[0] = 4, w.sets[1].ammo[2] = 7, w.sets[1].moveRange = 6, w.sets[1].fuel = 200;
    w.sets[2].ammo[0] = 9, w.sets[2].moveRange = 3, w.sets[2].fuel = 80;
    // Pack 3 carries nothing and has no fuel capacity.
    ov::model::TroopRecord unit;
    unit.armamentSet = 1;
    unit.ammo = {2, 9, 5, 0, 0};
    unit.fuel = 50;
    struct Case
    {
        int pack;
        bool withUnit;
        std::array<int, 5> ammo;
        int moves, fuel, capacity, percent;
    };
    // With pack -1 and a unit, ammunition and fuel come from the unit, but moves and capacity from
    // its set: 50 of 200 is 25 percent.
    const Case CASES[] = {
        {-1, true, {2, 0, 5, 0, 0}, 6, 50, 200, 25},   // the unit's own load; slot 1 is no slot
        {-1, false, {4, 0, 7, 0, 0}, 6, 200, 200, 100}, // a new unit's pack
        {2, true, {9, 0, 0, 0, 0}, 3, 80, 80, 100},     // a pack chosen: its full load
        {3, false, {0, 0, 0, 0, 0}, 0, 0, 0, 0},        // no capacity: no division
        {7, false, {4, 0, 7, 0, 0}, 6, 200, 200, 100},  // no such pack: the first one
    };
    for (const Case& c : CASES) {
        const SheetPackValues v = SheetPackOf(w, c.pack, c.withUnit ? &unit : nullptr);
        EXPECT_EQ(v.ammo, c.ammo) << c.pack;
        EXPECT_EQ(v.moves, c.moves) << c.pack;
        EXPECT_EQ(v.fuel, c.fuel) << c.pack;
        EXPECT_EQ(v.capacity, c.capacity) << c.pack;
        EXPECT_EQ(v.fuelPercent, c.percent) << c.pack;
    }

    GWinUnitInfoDetail sheet;
    sheet.OnCreate();
    // No pack has been chosen yet, so the texts follow the first case of the table. Slot 1 is 0
    // there but an empty text here.
    sheet.BuildPackTexts(w, &unit);
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackAmmo), "2");
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackAmmo + 1), "") << "an empty slot shows nothing";
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackAmmo + 2), "5");
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackMoves), "6");
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackFuel), "50");
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackCapacity), "200");
    EXPECT_EQ(sheet.FuelPercent(), 25);
    sheet.SetPack(2);
    // Pack 2 now hides the unit's own load: 9 rounds instead of 2, and 80 of 80 fuel instead of 50
    // of 200.
    sheet.BuildPackTexts(w, &unit);
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackAmmo), "9");
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemPackFuel), "80");
    EXPECT_EQ(sheet.FuelPercent(), 100);
}

TEST(UnitInfoSheet, HelpLineByWhatTheSheetShows)
{
    struct Case
    {
        SheetHelpState state;
        const char* line;
    };
    SheetHelpState locked, page, plain, full;
    locked.locked = true;
    page.descriptionPage = true;
    full.hasCharacter = full.transformAllowed = full.hasTransformTarget = full.viewedSide = true;
    full.packs = 3;
    SheetHelpState onMap = full;
    // Three packs remain, but for a unit on the map the line offers no pack change. It also has no
    // transformation, while switching weapons stays.
    onMap.fromMapUnit = true;
    onMap.hasTransformTarget = false;
    const Case CASES[] = {
        {locked, "決定/取消/サブ/機能：戻る"},
        {page, "決定：兵器説明　取消：戻る"},
        {plain, "決定：特殊効果　取消：戻る　切替：昼夜"},
        {full, "決定：特殊効果　サブ：キャラ詳細　取消：戻る　前/次：パック変更　機能：変形　↑↓：兵器切り替え　切替：昼夜"},
        {onMap, "決定：特殊効果　サブ：キャラ詳細　取消：戻る　↑↓：兵器切り替え　切替：昼夜"},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(SheetHelpLine(c.state), c.line);
}

TEST(UnitInfoSheet, NeighboursWrapAroundTheList)
{
    int prev = 0, next = 0;
    FindSheetNeighbours({5, 9, 12}, 5, &prev, &next);
    EXPECT_EQ(prev, 12);
    EXPECT_EQ(next, 9);
    FindSheetNeighbours({5, 9, 12}, 12, &prev, &next);
    EXPECT_EQ(prev, 9);
    EXPECT_EQ(next, 5);
    // A lone entry has no neighbour, and a weapon outside the list has none either. Both outputs
    // are then set to -1, so values from an earlier call do not stay behind.
    FindSheetNeighbours({5}, 5, &prev, &next);
    EXPECT_EQ(prev, -1);
    EXPECT_EQ(next, -1);
    FindSheetNeighbours({5, 9}, 7, &prev, &next);
    EXPECT_EQ(prev, -1);
    EXPECT_EQ(next, -1);
}

TEST(UnitInfoSheet, TextsWithAndWithoutCharacterAndDescription)
{
    ov::model::WeaponInfo_t w;
    const std::string name = tacdlg::Sjis("八九式中戦車");
    w.name = name.c_str();
    w.unitType = 16;
    w.layer = 3;
    w.carrierClass = 0x20;
    GWinUnitInfoDetail sheet;
    sheet.BuildTexts(w, nullptr, nullptr);
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemName), name);
    // The sheet's items hold Shift-JIS bytes, so the expected words are converted first; the word
    // functions tested above are compared with the literals as they stand.
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemUnitType), tacdlg::Sjis("主力戦車"));
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemLayer), tacdlg::Sjis("地上"));
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemBoarding), tacdlg::Sjis("重車両"));
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemCharacter), tacdlg::Sjis(kSheetNoCharacter));
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemDescription), tacdlg::Sjis("兵器情報はありません"));
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemDescription + 1), "");

    ov::model::WeaponDescRecord desc;
    // 70 letters are cut at 64, leaving 6 for the second line. The backslash-n ends that one, and
    // "second" becomes the third.
    desc.description = std::string(70, 'a') + "\\nsecond";
    sheet.BuildTexts(w, "Kato", &desc);
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemCharacter), "Kato");
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemDescription), std::string(64, 'a'));
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemDescription + 1), std::string(6, 'a'));
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItemDescription + 2), "second");
    // kItems is one past the last index, and asking for it gives an empty string.
    EXPECT_EQ(sheet.Item(GWinUnitInfoDetail::kItems), "");
}

} // namespace
