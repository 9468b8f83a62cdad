// Table loaders over small fixtures: lands, armaments, weapons, rule classes,
// production definitions, skills and the people tables; corrupt files.
#include "engine/core/byte_io.h"
#include "model/corps_state.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ov;
using namespace ov::model;
using namespace ov::model::test;

namespace {

// Members are built in order and destroyed in reverse, so the temporary root exists before the
// document and outlives it.
struct Loaded
{
    TempDataRoot root;
    std::unique_ptr<KVORDocument> doc = std::make_unique<KVORDocument>();
};

TEST(LandTable, SpecialLandsTakeTheLastRecordOfEachKind)
{
    Loaded t;
    Line a = LandLine("a", 0, kTerrainKeywords[0]);
    Line b1 = LandLine("b1", 1, kTerrainKeywords[20]);
    Line b2 = LandLine("b2", 2, kTerrainKeywords[20]);
    // The layer marks start at cell 58 with six cells to a layer. Layer 1, column 3 is cell 58 + 6
    // + 3 = 67, which sets bit 3 of layerMask[1]. The flag marks start at cell 98, so cell 101
    // sets bit 3 of flags.
    b2.set(97, "7").set(58 + 6 * 1 + 3, kMarkCircle).set(98 + 3, kMarkCircle).set(94, "2");
    // The line with an empty first cell makes no record, so four lines give three lands, at
    // indexes 0 to 2.
    t.root.Write("DATA/SLG/LAND.DAT", a.str() + ",skipped\r\n" + b1.str() + b2.str());
    t.doc->loadLandTable();
    ASSERT_EQ(t.doc->tables().getLandCount(), 3);
    const SpecialLands& s = t.doc->tables().getSpecialLands();
    // Both b1 and b2 have the keyword of this kind; the later one wins and its cell 97 supplies
    // the value 7.
    EXPECT_EQ(s.bridgeLand, 2);
    EXPECT_EQ(s.bridgeLandValue, 7);
    EXPECT_EQ(s.largeCityLand, -1); // no large city
    const LandRecord& l = t.doc->tables().getLandInfo(2);
    EXPECT_EQ(l.layerMask[1], 1u << 3);
    EXPECT_EQ(l.flags, 1u << 3);
    EXPECT_EQ(l.landValue4, 2);
    EXPECT_EQ(&t.doc->tables().getLandInfo(99),
              &t.doc->tables().getLandInfo(2)); // past the end: the last record
}

TEST(ArmamentTable, AttackCodesFlagsAndLookup)
{
    Loaded t;
    // The last four numbers are attack values. They land at codes 2 to 5 in the order given, and
    // code 6 repeats the second of them, here 7. The remaining codes read 0.
    Line gun = ArmamentLine("gun", "g", 0, 5, 7, 9, 3);
    gun.set(14, "3").set(19, kMarkCircle);
    t.root.Write("DATA/SLG/WARM.DAT", gun.str() + ArmamentLine("gun", "g", 1, 1, 1, 1, 1).str() +
                                          ArmamentLine("", "x", 0, 0, 0, 0, 0).str());
    t.doc->loadArmamentTable(false);
    // The third line has an empty name and is not counted.
    ASSERT_EQ(t.doc->tables().getArmamentCount(), 2);
    const ArmamentRecord* a = t.doc->tables().getArmament(1);
    const uint8_t expected[9] = {0, 0, 5, 7, 9, 3, 7, 0, 0};
    for (int code = 0; code < 9; ++code)
        EXPECT_EQ(a->attack[code], expected[code]) << code;
    EXPECT_EQ(a->flags, 0x4 | 0x80); // a non-zero cell 14 sets 0x4 without a mark
    // A third argument of -1 accepts whichever number the record has, so the first "gun" is found;
    // passing 1 picks the second. Results count from 1, which leaves 0 to mean not found, and
    // getArmament takes the same numbering.
    EXPECT_EQ(t.doc->tables().findArmament("gun", "g", -1), 1);
    EXPECT_EQ(t.doc->tables().findArmament("gun", "g", 1), 2);
    EXPECT_EQ(t.doc->tables().findArmament("gun", "h", -1), 0);
    EXPECT_EQ(t.doc->tables().getArmament(0), nullptr);
    EXPECT_EQ(t.doc->tables().getArmament(3), nullptr);
}

TEST(WeaponTable, LinesKeywordsCodesAndLookup)
{
    Loaded t;
    t.root.Write("DATA/SLG/WARM.DAT", ArmamentLine("gun", "g", 0, 0, 50, 0, 0, 7).str() +
                                          ArmamentLine("sup", "s", 0, 0, 0, 0, 0, 6).str());
    Line tank = WeaponLine(3873, "tank", 16, "gun", "g");
    // Cells 34 to 38 are pairs of a class mask and a capacity. The mask text is read as binary
    // digits: "1" gives 0x1 and "10000000" gives 0x80, with the capacity 10 in the cell after it.
    // The "x" in cell 38 is no binary digit and leaves that mask 0.
    tank.set(34, "1")
        .set(35, "4")
        .set(36, "10000000")
        .set(37, "10")
        .set(38, "x")
        .set(50, kCarrierClassKeywords[4]);
    // Cell 57 is stored one higher than written, so 3801 becomes 3802.
    tank.set(51, kLandingShipMark).set(57, "3801");
    Line truck = WeaponLine(3801, "truck", 31, "sup", "s");
    Line missing = WeaponLine(100, "ghost", 1, "none", "n");
    Line shortLine = WeaponLine(200, "short", 32);
    // With 121 cells the last index is 120, so reading the later equipment cells must not run past
    // the end of the line.
    shortLine.cells.resize(121); // two of the four optional equipment cells, no last cell
    shortLine.set(119, "3").set(120, "-1");
    // The remark, the blank line and the indented line add no weapon, so the four real lines give
    // a count of four.
    t.root.Write("DATA/SLG/WEAPON.DAT", "remark line\r\n\r\n x,indented\r\n" + tank.str() + truck.str() +
                                            missing.str() + shortLine.str());
    t.doc->loadArmamentTable(false);
    t.doc->loadWeaponTable(false);
    ASSERT_EQ(t.doc->tables().getWeaponCount(), 4);

    const WeaponInfo_t& w = t.doc->tables().getWeaponInfo(9999); // read as 3873
    EXPECT_EQ(w.number, 3873);
    EXPECT_EQ(&t.doc->tables().getWeaponInfo(1234),
              &t.doc->tables().getWeaponAt(0)); // unknown: the first record
    EXPECT_EQ(w.cargoMask[0], 0x1);
    EXPECT_EQ(w.cargoMask[1], 0x80);
    EXPECT_EQ(w.cargoMask[2], 0);
    EXPECT_EQ(w.cargoCapacity[1], 10);
    EXPECT_EQ(w.carrierClass, 0x20);
    EXPECT_TRUE(w.flags & WEAPON_FLAG_LANDING_SHIP);
    EXPECT_EQ(w.upgradeTarget, 3802);
    EXPECT_EQ(w.GetEffectiveLayer(), 6); // ground without 0x2000
    EXPECT_EQ(w.GetLayerGroup(), 1);
    EXPECT_EQ(w.GetMoveClass(), 3);
    // The armament line has 50 as its second attack value, which serves codes 3 and 6 alike. The
    // weapon keeps a link to the armament, so the document is passed in to look it up.
    EXPECT_EQ(w.GetSlotAttack(*t.doc, 0, 3), 50);
    EXPECT_EQ(w.GetSlotAttack(*t.doc, 0, 6), 50);
    EXPECT_EQ(w.GetSlotArmsKind(*t.doc, 0), ARMS_KIND_GUN);

    const WeaponInfo_t& truckInfo = t.doc->tables().getWeaponInfo(3801);
    EXPECT_TRUE(truckInfo.HasSupplySlot(*t.doc));
    EXPECT_EQ(truckInfo.IsSlotAvailable(*t.doc, 1), truckInfo.IsSlotUsed(1)); // no upgrade target
    EXPECT_EQ(truckInfo.GetSlotArmsKindAny(*t.doc, 3), ARMS_KIND_NONE);

    const WeaponInfo_t& ghost = t.doc->tables().getWeaponInfo(100);
    EXPECT_FALSE(ghost.IsSlotUsed(0)); // the armament pair is unknown: the slot stays empty
    // The load logs at least one problem, yet all four weapons were kept: bad content in a line
    // does not drop the weapon.
    EXPECT_FALSE(t.doc->loadProblems().list().empty());

    const WeaponInfo_t& s = t.doc->tables().getWeaponInfo(200);
    // Equipment cells are stored one higher, so 3 becomes 4 and -1 becomes 0. A missing cell also
    // ends as 0, not as the 1 that a zero plus one would give. One slot is counted, the one with a
    // type above 0.
    EXPECT_EQ(s.equipmentSlotCount, 1);
    EXPECT_EQ(s.sets[0].equipmentType, 4);
    EXPECT_EQ(s.sets[1].equipmentType, 0);
    EXPECT_EQ(s.sets[2].equipmentType, 0);
    EXPECT_EQ(s.lastNumber, 0);
}

TEST(WeaponInfo, LayerAndClassCodes)
{
    struct Case
    {
        int layer, moveType, unitType, moveClass, kindGroup, layerGroup;
    };
    // The VTOL and the transport helicopter share layer 2 and move type 2, so it takes the unit
    // type to tell move class 1 from 2. In the same way the three ground rows differ in kind group
    // while their move class and layer group agree.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0},   // fighter
        {2, 2, 4, 1, 0, 0},   // VTOL
        {2, 2, 13, 2, 0, 0},  // transport helicopter
        {3, 3, 16, 3, 1, 1},  // tank, tracked
        {3, 10, 31, 3, 2, 1}, // supply truck, wheeled
        {3, 14, 32, 3, 3, 1}, // infantry
        {4, 17, 37, 4, 4, 2}, // destroyer
        {4, 22, 43, 5, 4, 2}, // hovercraft landing ship
        {5, 20, 47, 4, 4, 2}, // submarine
    };
    for (const Case& c : cases) {
        // These codes are worked out from three fields of a bare record, with no document or
        // loaded table.
        WeaponInfo_t w;
        w.layer = uint8_t(c.layer);
        w.moveType = uint8_t(c.moveType);
        w.unitType = uint8_t(c.unitType);
        EXPECT_EQ(w.GetMoveClass(), c.moveClass) << c.unitType;
        EXPECT_EQ(w.GetKindGroup(), c.kindGroup) << c.unitType;
        EXPECT_EQ(w.GetLayerGroup(), c.layerGroup) << c.unitType;
    }
    // Layer 6, the effective layer of the tank in the weapon test, belongs to the same group as
    // ground layer 3.
    EXPECT_EQ(LayerGroup(6), 1);
    EXPECT_EQ(LayerGroup(0), 0);
    // The column is not the unit type plus a fixed number: 24 moves up by nine, 47 by seven.
    EXPECT_EQ(WeaponInfo_t::GetIconColumn(24), 33);
    EXPECT_EQ(WeaponInfo_t::GetIconColumn(47), 54);
}

TEST(RuleClasses, KeysMatchWholeAndAnUnknownLineEndsTheClasses)
{
    Loaded t;
    // A key at index k fills options[k + 1], so these two fill entries 30 and 31. Entry 0 lies
    // outside the keys.
    std::string zoc = kRuleOptionKeys[29], zocNeed = kRuleOptionKeys[30];
    t.root.Write("Data/rule/CLASS0.RUL", "Name=first\r\n" + zoc + "=1\r\n");
    // The bad line stops the reading of this file and of the classes after it. What was read
    // before it stays, so option 31 of class 1 is still set.
    t.root.Write("Data/rule/CLASS1.RUL", zocNeed + "=1\r\nbogus line\r\n" + zoc + "=1\r\n");
    t.root.Write("Data/rule/CLASS2.RUL", "Name=never read\r\n");
    t.doc->loadRuleClasses();
    EXPECT_STREQ(t.doc->tables().getRuleClass(0).name.data(), "first");
    EXPECT_EQ(t.doc->tables().getRuleClass(0).options[29 + 1], 1);
    EXPECT_EQ(t.doc->tables().getRuleClass(1).options[30 + 1], 1);
    EXPECT_EQ(t.doc->tables().getRuleClass(1).options[29 + 1], 0); // the line after the bad one is not read
    EXPECT_STREQ(t.doc->tables().getRuleClass(2).name.data(), "");
    // Class 2 was not read from its file, but entry 0 still holds its own index.
    EXPECT_EQ(t.doc->tables().getRuleClass(2).options[0], 2);

    // The raw getter returns the stored 1 while the plain getter answers 0, so the two cannot
    // stand in for each other.
    t.doc->turn().setRuleOption(ov::model::kOption26MissilePhase, 1);
    EXPECT_EQ(t.doc->turn().getRuleOption(ov::model::kOption26MissilePhase), 0);
    EXPECT_EQ(t.doc->turn().getRuleOptionRaw(ov::model::kOption26MissilePhase), 1);
}

TEST(ProductionDefs, SharesSumTo100)
{
    struct Case
    {
        int air, land, sea, wantAir, wantLand, wantSea;
    };
    // A sum below 100 is filled up with land: 30, 30, 20 lacks 20, so land becomes 50. A sum above
    // 100 is scaled down to whole numbers and air takes the odd point: 90 and 20 of 110 are 81.8
    // and 18.2, which end as 82 and 18, and three equal shares end as 34, 33, 33.
    const Case cases[] = {{30, 30, 20, 30, 50, 20},
                          {0, 0, 0, 0, 100, 0},
                          {100, 100, 100, 34, 33, 33},
                          {90, 20, 0, 82, 18, 0},
                          {40, 40, 20, 40, 40, 20}};
    for (const Case& c : cases) {
        ProductionDefRecord r;
        r.airShare = uint8_t(c.air), r.landShare = uint8_t(c.land), r.seaShare = uint8_t(c.sea);
        NormaliseShares(r);
        EXPECT_EQ(r.airShare, c.wantAir);
        EXPECT_EQ(r.landShare, c.wantLand);
        EXPECT_EQ(r.seaShare, c.wantSea);
    }
    Loaded t;
    t.root.Write("Data/slg/PROUSR03.DAT", std::string("Name=p3\r\n") + kProductionShareKeys[0] + "=60\r\n");
    t.doc->loadProductionDefs();
    // User file 3 is found under number 103. It names the air share alone, so land is filled up
    // from 0 to 40.
    const ProductionDefRecord* p = t.doc->tables().findProductDef(103);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name.data(), "p3");
    EXPECT_EQ(p->airShare, 60);
    EXPECT_EQ(p->landShare, 40);
}

std::string CharaRecord(int number, int16_t a, int16_t g, int16_t s)
{
    // A record is 91 bytes, filled with zeros so that fields left alone read as 0 and the name is
    // terminated. The replace swaps four bytes for four; a name of another length would shift the
    // offsets after it.
    std::string r(91, '\0');
    StoreU16(reinterpret_cast<uint8_t*>(&r[0]), uint16_t(number));
    r.replace(3, 4, "name");
    StoreU16(reinterpret_cast<uint8_t*>(&r[67]), uint16_t(a));
    StoreU16(reinterpret_cast<uint8_t*>(&r[69]), uint16_t(g));
    StoreU16(reinterpret_cast<uint8_t*>(&r[71]), uint16_t(s));
    r[73] = char(-1); // skill target: any layer
    return r;
}

TEST(PeopleTables, CharactersSoldiersAndOfficers)
{
    Loaded t;
    // Soldier records are ten bytes long with the six levels from byte 3, so 3000 bytes make 300
    // records. The first takes number 500, and the one at number 600 is the hundredth after it.
    std::string soldiers(3000, '\0');
    const int8_t levels[6] = {3, 0, 0, 0, 0, 2};
    for (int k = 0; k < 6; ++k)
        soldiers[3 + k] = char(levels[k]);
    const int8_t levels2[6] = {3, -1, -1, -1, -1, -1};
    for (int k = 0; k < 6; ++k)
        soldiers[10 + 3 + k] = char(levels2[k]);
    t.root.Write("Chara/CHARA.DAT",
                 CharaRecord(7, 5, 0, 7) + CharaRecord(600, 1, 1, 1) + CharaRecord(900, 1, 1, 1));
    t.root.Write("CHARA/SOLDIER.DAT", soldiers);
    t.doc->loadCharacters();
    const CharacterRecord& c = t.doc->tables().getCharacterTemplate(7);
    // 48 is 16 + 32, bits 4 and 5: the layers that take the value 7. Layers 1 and 2 share the
    // value 5 and layer 3 gets 0, and none of them is in the mask.
    EXPECT_EQ(c.layerMask, 48);
    EXPECT_EQ(c.layerValueA[1], 5);
    EXPECT_EQ(c.layerValueA[2], 5);
    EXPECT_EQ(c.layerValueA[3], 0);
    EXPECT_EQ(c.layerValueA[4], 7);
    EXPECT_EQ(c.layerValueB[5], 7);
    // The byte -1 is widened with its sign, so it reads 0xFFFF and not 0x00FF.
    EXPECT_EQ(c.SkillTarget(), 0xFFFF);
    // Levels 3, 0, 0, 0, 0, 2 come to 6000, while a single 3 beside -1 entries comes to 13500.
    EXPECT_EQ(t.doc->tables().getCharacterTemplate(500).experience, 6000u);
    EXPECT_EQ(t.doc->tables().getCharacterTemplate(500).sixfoldLevel, 12);
    EXPECT_EQ(t.doc->tables().getCharacterTemplate(501).experience, 13500u);
    EXPECT_EQ(t.doc->tables().getCharacterTemplate(600).number, 600); // the soldier replaced the CHARA entry
    EXPECT_EQ(t.doc->tables().getCharacterTemplate(600).name[0], kSoldierName[0]);
    // Replacing entry 600 logs nothing.
    ASSERT_EQ(t.doc->loadProblems().list().size(), 1u); // number 900 refused
}

TEST(HomeBaseTables, RecordCountsFollowFileSizes)
{
    Loaded t;
    t.root.Write("DATA/INTER/DEVELOP.DAT", std::string(29, '\0'));
    t.root.Write("DATA/INTER/INVEST.DAT", std::string(157 * 10, '\0'));
    t.doc->loadDevelopTable();
    t.doc->loadInvestTable();
    EXPECT_EQ(t.doc->tables().getDevelopCount(), 2);
    // Either call sets bit 0, and passing true adds bit 1, which gives 1 and 3.
    t.doc->corps().markWeaponSeen(5, false);
    t.doc->corps().markWeaponSeen(6, true);
    EXPECT_EQ(t.doc->corps().getWeaponSeenFlags(5), 1);
    EXPECT_EQ(t.doc->corps().getWeaponSeenFlags(6), 3);
}

// Every table file, corrupted in a few ways, loads with no crash and (for the
// damaged ones) a logged problem; the run under ASan+UBSan is the real check.
TEST(CorruptTables, EachFileLoadsSafely)
{
    std::string longLine(5000, '7');
    std::string garbage;
    // Since 131 is odd, the sequence runs through all 256 byte values before it repeats, zero
    // bytes, line ends and high bytes included. It is the same on each run, so a failure can be
    // repeated.
    for (int i = 0; i < 3000; ++i)
        garbage += char((i * 131 + 7) & 0xFF);
    TempDataRoot root;
    // One document is loaded again and again, so each load also has to replace what the damaged
    // load before it left behind.
    auto doc = std::make_unique<KVORDocument>();
    for (const std::string& file : TableFiles()) {
        for (int variant = 0; variant < 3; ++variant) {
            // Copying the whole set again repairs the file damaged in the previous round, so one
            // table at a time is bad.
            root.CopyTables(DemoRoot());
            std::string original;
            {
                // The inner block closes the stream before the same file is written again.
                std::ifstream in(root.dir() + "/" + file, std::ios::binary);
                original.assign(std::istreambuf_iterator<char>(in), {});
            }
            // The variants are a file cut three bytes past its middle, a line too long for the
            // line buffer in front of the intact table, and the byte sequence alone.
            std::string bad = variant == 0   ? original.substr(0, original.size() / 2 + 3)
                              : variant == 1 ? longLine + "\r\n" + original
                                             : garbage;
            root.Write(file, bad);
            doc->initialize();
            EXPECT_LE(doc->tables().getLandCount(), kLandCapacity);
            EXPECT_LE(doc->tables().getWeaponCount(), kWeaponCapacity);
        }
    }
}

TEST(CorruptTables, FullTablesStopWithOneProblem)
{
    Loaded t;
    std::string lands;
    // The 160 lines must stay above kLandCapacity for this test to mean anything. The lines that
    // find no room share one logged problem instead of adding one each.
    for (int i = 0; i < 160; ++i)
        lands += LandLine("l", i, kTerrainKeywords[0]).str();
    t.root.Write("DATA/SLG/LAND.DAT", lands);
    t.doc->loadLandTable();
    EXPECT_EQ(t.doc->tables().getLandCount(), kLandCapacity);
    EXPECT_EQ(t.doc->loadProblems().list().size(), 1u);
}

} // namespace
