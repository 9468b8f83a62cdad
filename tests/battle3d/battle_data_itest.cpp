// The battle lookups and the weapon category lists over the demo game
// tables and the demo battle tables, and b3dtab's build and dump.
#include "battle3d/battle_actors.h"
#include "battle3d/halvek_window.h"
#include "battle3d/scene_main.h"
#include "rules/battle/battle_record.h"

#include "engine/core/data_file.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"

#include "engine/core/cv_file_mgr.h"
#include "model/document_tables.h"
#include "model/map_fixtures.h"
#include "model/weapon_info.h"
#include "support/pack_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace ov::battle3d;
using namespace ov::core;
using namespace ov::gfx;

namespace {

using ov::model::test::DemoDocumentSuite;
using ov::model::test::DemoDataRoot;

// The cases pin both ends of the kind ranges: 3 and 8 give 36, 9 and 13 give 37, 14 and 16 give
// 38, 17 and 19 give 39, 20 and 21 give 40. Kinds 0 and 1 also depend on the classification: 4
// gives 34, while 0 or 3 gives 33. Kinds outside these ranges (2, 22, 47 and -1) fall back to 35.
TEST(BattleLookups, UnitSoundByKind)
{
    struct Case
    {
        int kind, classification, sound;
    };
    const Case cases[] = {{0, 0, 33}, {1, 4, 34}, {0, 4, 34}, {1, 3, 33}, {2, 4, 35},  {3, 0, 36},
                          {8, 0, 36}, {9, 0, 37}, {13, 0, 37}, {14, 0, 38}, {16, 0, 38}, {17, 0, 39},
                          {19, 0, 39}, {20, 0, 40}, {21, 4, 40}, {22, 0, 35}, {47, 4, 35}, {-1, 4, 35}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitSoundOfKind(c.kind, c.classification), c.sound) << c.kind << " " << c.classification;
}

// With no game document set, the lookups must answer instead of reading a table: -1 for hit type,
// layer and category, and 35 for the sound, the same value UnitSoundOfKind gives a kind of -1.
TEST(BattleLookups, WithoutADocument)
{
    // The document pointer is shared by the whole process, so it is cleared here rather than taken
    // to be null.
    ov::model::SetGameDocument(nullptr);
    EXPECT_EQ(GetArmamentHitType(3854, -1), -1);
    EXPECT_EQ(GetArmamentHitType(3854, 0), -1);
    EXPECT_EQ(GetWeaponLayerNo(3854), -1);
    EXPECT_EQ(CSceneMain::GetLayerCategory(0, 3854), -1);
    EXPECT_EQ(GetUnitSoundNo(3854, 4), 35);
}

// Points the process-wide game document and file manager at the demo data for each test and puts
// them back afterwards, so the tests of this fixture don't depend on the order they run in.
struct BattleDemoData : DemoDocumentSuite
{
    void SetUp() override
    {
        ov::model::SetGameDocument(&doc());
        // Hooks are dropped before the root path is set, so none left by an earlier test takes
        // part in the file reads of this one.
        CVFileMgr::ClearHooks();
        CVFileMgr::GetInstance().SetRootPath((DemoDataRoot() + "/ZEZOZOVEV/").c_str());
    }
    void TearDown() override
    {
        // Runs after every test of the fixture, also after one that built no lists or has already
        // released them, so releasing must stay harmless on empty lists.
        CSceneMain::GetInstance().ReleaseWeaponCategoryLists();
        CVFileMgr::GetInstance().SetRootPath("");
        ov::model::SetGameDocument(nullptr);
    }
};

TEST_F(BattleDemoData, LookupsReadTheGameTables)
{
    const auto& tables = doc().tables();
    EXPECT_EQ(GetWeaponLayerNo(3854), 3);
    // The underwater weapon reads layer 5 but belongs to class 3 further down: layer numbers and
    // battle classes are separate scales.
    EXPECT_EQ(GetWeaponLayerNo(4003), 5);
    // 9999 is the placeholder read as 3873; an unknown number reads the first weapon.
    EXPECT_EQ(GetWeaponLayerNo(9999), tables.getWeaponInfo(3873).GetLayerNo());
    EXPECT_EQ(GetUnitSoundNo(9999, 0), UnitSoundOfKind(tables.getWeaponInfo(3873).unitType, 0));
    // 12345 is in no table, so the sound must match that of the weapon at index 0, worked out here
    // from that weapon's own unit type.
    EXPECT_EQ(GetUnitSoundNo(12345, 4), UnitSoundOfKind(tables.getWeaponAt(0).unitType, 4));
    // Slot -1 stands for a side that does not fire, so it has no hit type even when the weapon
    // itself is known.
    EXPECT_EQ(GetArmamentHitType(3854, -1), -1);
    EXPECT_EQ(GetArmamentHitType(3854, 0), tables.getWeaponInfo(3854).GetSlotArmsKind(doc(), 0));
    struct Case
    {
        int weapon, cls;
    };
    // Classes count from 0: 0 air, 1 ground, 2 sea surface, 3 underwater. The same classes index
    // CategoryList, while the scene matrix and the tool's printed categories count from 1.
    for (const Case& c : {Case{2001, 0}, Case{2002, 0}, Case{2005, 0}, Case{3854, 1}, Case{4001, 2}, Case{4003, 3}})
        EXPECT_EQ(CSceneMain::GetLayerCategory(99, c.weapon), c.cls) << c.weapon;
}

TEST_F(BattleDemoData, CategoryListsSortTheDemoWeaponsByClass)
{
    CSceneMain& scene = CSceneMain::GetInstance();
    // The tables must be loaded before the lists are built, because the lists are sorted from the
    // weapon table's records.
    scene.LoadDataTables();
    // Each of the six tables must have come from its binary file, so that the lists below are
    // checked against the built data and not against a table rebuilt from CSV.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(scene.Tables().source[i], ov::battle3d::TableSource::Binary) << i;
    scene.BuildWeaponCategoryLists();
    // Collects the game weapon numbers of one class in list order, so the comparisons below check
    // the order as well as the membership.
    auto numbers = [&](int cls) {
        std::vector<uint32_t> out;
        for (CVListBase* e = scene.CategoryList(cls).GetFirst(); e; e = e->GetNext())
            out.push_back(e->GetUserValue());
        return out;
    };
    EXPECT_EQ(numbers(0), (std::vector<uint32_t>{2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012,
                                                2013, 2014, 2015, 2016, 2017}));
    // Battle weapon 1 (the fall-back) is classed by game weapon 1, which the
    // document reads as its first weapon, a ground one.
    EXPECT_EQ(numbers(1), (std::vector<uint32_t>{1,    3801, 3840, 3854, 3855, 3867, 3873, 3877, 3882,
                                                3888, 3894, 3900, 3906, 3913, 3921, 3927, 3943, 3944,
                                                3950, 3951, 3955, 3956, 3957, 3958, 3959, 3960}));
    EXPECT_EQ(numbers(2), (std::vector<uint32_t>{4001, 4002, 4004, 4005, 4006}));
    EXPECT_EQ(numbers(3), (std::vector<uint32_t>{4003}));
    // The position of a weapon-table record in its class's list.
    int tank = -1;
    for (int i = 0; i < ov::battle3d::WEAPON_COUNT; ++i)
        if (scene.Tables().weapon[i].number == 3854)
            tank = i;
    ASSERT_GE(tank, 0);
    // List 1 starts 1, 3801, 3840, 3854, so counting from 0 the record sits at position 3. The
    // game weapon number picks the list and the record index is what is looked for in it, which is
    // why the next line finds nothing.
    EXPECT_EQ(scene.GetCategoryListIndex(tank, 3854), 3);
    EXPECT_EQ(scene.GetCategoryListIndex(tank, 2001), -1); // not in the air list
    // A record index that no list holds gives -1 as well, even with a game weapon of the right
    // class.
    EXPECT_EQ(scene.GetCategoryListIndex(999, 3854), -1);
    scene.ReleaseWeaponCategoryLists();
    EXPECT_EQ(scene.CategoryList(1).GetCount(), 0);
}

// The demo land battle's record.
bool ReadDemoLandRecord(ov::rules::ZezoZovevRecord* record)
{
    std::ifstream in(std::string(OSTREVAN_SOURCE_DIR) + "/data/battle3d/records/land.bin", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Decode gets only a pointer and no length, so the size must match exactly before it is
    // called. A file that can't be opened yields no bytes and fails here too.
    if (bytes.size() != ov::rules::kZezoRecordBytes)
        return false;
    record->Decode(bytes.data());
    return true;
}

// Two battles in a row through the window: each close leaves the engine's
// lists empty, so the second starts from nothing of the first.
TEST(BattleApplication, StartStopStartLeavesTheManagersEmpty)
{
    SetDataRoot((DemoDataRoot() + "/").c_str());
    const CVFrameClock step{1.0f, 60.0f, 24.0f};
    // A fixed clock makes each DrawContents advance the battle by the same step, whatever the
    // speed of the machine running the test.
    SetFrameClockOverride(&step);
    ov::rules::ZezoZovevRecord record;
    ASSERT_TRUE(ReadDemoLandRecord(&record));
    for (int battle = 0; battle < 2; ++battle) {
        SCOPED_TRACE(battle);
        // Each pass has its own window, so anything carried over to the second battle could only
        // come from the shared managers.
        GWinHalvekRF w;
        w.OnCreate();
        w.StartZezoZovev(&record, nullptr);
        for (int f = 0; f < 120; ++f)
            w.DrawContents(0);
        // Shows that the battle really filled the managers: three units a side and at least one
        // model. Without this, the zero counts after Close would also hold for a battle that never
        // started.
        EXPECT_EQ(CVActorMgr::GetInstance().Count(BATTLE_KIND_UNIT), 6);
        EXPECT_GT(CVModelMgr::GetInstance().GetCount(), 0);
        w.Close(0);
        // A kind of -1 counts the actors of every kind, not just the units counted above.
        EXPECT_EQ(CVActorMgr::GetInstance().Count(-1), 0);
        EXPECT_EQ(CVModelMgr::GetInstance().GetCount(), 0);
        EXPECT_EQ(CVTextureMgr::GetInstance().GetCount(), 0);
        EXPECT_EQ(CVMaterialMgr::GetInstance().GetCount(), 0);
        EXPECT_EQ(CVParticleMgr::GetInstance().emitters.GetCount(), 0);
        EXPECT_EQ(CVParticleMgr::GetInstance().particles.GetCount(), 0);
        EXPECT_EQ(CVCameraMgr::GetInstance().GetCount(), 0);
        EXPECT_EQ(CVLightMgr::GetInstance().GetCount(), 0);
        EXPECT_EQ(CVShaderMgr::GetInstance().GetCount(), 0);
    }
    // The override was given the address of the local step, so it is taken back while step is
    // still in scope.
    SetFrameClockOverride(nullptr);
    CVFileMgr::ClearHooks();
    CVFileMgr::GetInstance().SetRootPath("");
}

// The battle's model actors come from the actor manager with the shader
// switch on: each holds the renderer's shader and so hands the scene's fog
// to the device when drawn (without it the device's fog range stays empty
// and the models draw black).
TEST(BattleApplication, ModelActorsTakeTheRendererShaders)
{
    SetDataRoot((DemoDataRoot() + "/").c_str());
    const CVFrameClock step{1.0f, 60.0f, 24.0f};
    SetFrameClockOverride(&step);
    ov::rules::ZezoZovevRecord record;
    ASSERT_TRUE(ReadDemoLandRecord(&record));
    GWinHalvekRF w;
    w.OnCreate();
    w.StartZezoZovev(&record, nullptr);
    w.DrawContents(0);
    const CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    // A null renderer shader would make the comparisons below pass for actors that hold no shader
    // at all.
    ASSERT_NE(renderer.defaultShader, nullptr);
    int checked = 0;
    CVActorMgr& actors = CVActorMgr::GetInstance();
    for (CVActor* a = actors.GetFirst(-1); a; a = actors.GetNext(a, -1)) {
        // Only kinds from BATTLE_KIND_OBJECT to BATTLE_KIND_BOMB are looked at, which is what the
        // cast to CActObject below relies on. Actors without a model have no shapes to check and
        // are not counted.
        if (a->GetKind() < BATTLE_KIND_OBJECT || a->GetKind() > BATTLE_KIND_BOMB || !a->model)
            continue;
        SCOPED_TRACE(a->modelName.GetString());
        EXPECT_EQ(static_cast<CActObject*>(a)->shader, renderer.defaultShader);
        // The shader has to reach every shape of every node in the model, not just the actor's own
        // pointer.
        for (CVNode* n = a->model->GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
            for (CVListBase* s = n->shapes.GetFirst(); s; s = s->GetNext())
                EXPECT_EQ(static_cast<CVShape*>(s)->effect, renderer.defaultShader);
        ++checked;
    }
    EXPECT_GE(checked, 8); // six units, the background, the scene model
    w.Close(0);
    SetFrameClockOverride(nullptr);
    CVFileMgr::ClearHooks();
    CVFileMgr::GetInstance().SetRootPath("");
}

TEST(B3dtab, BuildThenDump)
{
    ovtest::TempDataRoot out;
    // File names are appended to root without a separator, so the path has to end in a slash.
    const std::string root = out.Path();
    int status = -1;
    const std::string built = ov::test::RunBuiltTool(
        "b3dtab build " + std::string(OSTREVAN_SOURCE_DIR) + "/data/battle3d " + root, status);
    ASSERT_EQ(status, 0) << built;
    EXPECT_NE(built.find("weapon " + root + "ZEZOZOVEV/INFO/WEAPONINFO.BIN 509600 bytes"), std::string::npos)
        << built;
    // The game tables come from the demo data root; the battle tables from ours.
    for (const char* f : {"DATA", "CHARA"})
        std::filesystem::copy(DemoDataRoot() + "/" + f, root + f, std::filesystem::copy_options::recursive);
    const std::string dump = ov::test::RunBuiltTool("b3dtab dump " + root, status, false);
    ASSERT_EQ(status, 0) << dump;
    // The tool prints this text when it falls back to a CSV source. Its absence shows that the
    // tables were read from the binaries just built.
    EXPECT_EQ(dump.find("opening CSV"), std::string::npos) << dump;
    // Matrix lines read attacker, defender, scene, with categories counted from 1: "matrix 3 4
    // scene 9" is sea surface against underwater. List lines count from 0, so weapon 3801, printed
    // with category 2, stands in list 1. A closing newline pins the end of the line: without it
    // "matrix 1 1 scene 1" would also match scene 11, and a list with extra weapons would pass.
    for (const char* line :
         {"table weapon binary\n", "terrain 0 草原 plains plains", "terrain 5 海 sea sea", "matrix 1 1 scene 1\n",
          "matrix 3 4 scene 9\n", "scene 9 sea_under stages 2", "matrix 3 1 scene 11\n",
          "scene 11 sea_air stages 2", "scene 5 sc_land stages 2",
          "scene 8 sc_sea stages 1", "effect 1 - alt effect01 count 2 duration 180 value 20 sound 11",
          "effect 2 - alt bomb_01 count 4 duration 300 value 12 sound 12",
          "effect 3 shell alt - count 1 duration -1", "crash smoke smoke bombs 40 10 0 2\n",
          "weapon 0 number 3801 game 3801 category 2 folder 3801 name 歩兵 parts 2",
          "対艦ミサイル arms 0 effect 1 category 3 weapon 4001",
          "list 0 2001 2002 2003 2004 2005 2006 2007 2008 2009 2010 2011 2012 2013 2014 2015 2016 2017\n",
          "list 1 1 3801 3840 3854 3855 3867 3873 3877 3882 3888 3894 3900 3906 3913 3921 3927 3943 3944 "
          "3950 3951 3955 3956 3957 3958 3959 3960\n", "list 2 4001 4002 4004 4005 4006\n", "list 3 4003\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;

    // Without its ".BIN" the matrix is rebuilt from its CSV (here none: it
    // stays empty and is not written).
    std::filesystem::remove(root + "ZEZOZOVEV/INFO/SCNCHKMTX.BIN");
    const std::string again = ov::test::RunBuiltTool("b3dtab dump " + root, status, false);
    EXPECT_NE(again.find("opening CSV INFO/区分リスト.CSV\n"), std::string::npos) << again;
    EXPECT_NE(again.find("table matrix missing\n"), std::string::npos) << again;
    EXPECT_FALSE(std::filesystem::exists(root + "ZEZOZOVEV/INFO/SCNCHKMTX.BIN"));
}

// Exit status 1 means the sources could not be read, and 2 means the command line was wrong, here
// a call without a command.
TEST(B3dtab, MissingSourcesFail)
{
    ovtest::TempDataRoot empty;
    int status = -1;
    const std::string out = ov::test::RunBuiltTool("b3dtab build " + empty.Path() + " " + empty.Path(), status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("not found"), std::string::npos) << out;
    ov::test::RunBuiltTool("b3dtab", status);
    EXPECT_EQ(status, 2);
}

TEST(B3drun, ShowsARecordFileUntilTheWindowCloses)
{
    ovtest::TempDataRoot dir;
    ov::rules::ZezoZovevRecord r;
    r.side[0].weapon = 3854;
    // A negative slot other than -1 is normalised: the tool prints this side's slot as -1.
    r.side[0].slot = -7;
    r.side[0].membersBefore = 3;
    r.side[0].land = 1;
    r.side[1].weapon = 4003;
    r.side[1].slot = 0;
    r.side[1].membersBefore = 2;
    r.side[1].land = 9;
    for (size_t i = 0; i < 3; ++i)
        r.side[0].before[i] = 10;
    // Against 10 before the fight, 0 is one member destroyed, 4 is one damaged and 10 is one
    // untouched. The other side's values don't change, so it has no losses.
    r.side[0].shown = {0, 4, 10};
    r.side[1].before = {5, 5};
    r.side[1].shown = {5, 5};
    std::vector<uint8_t> bytes(ov::rules::kZezoRecordBytes);
    r.Encode(bytes.data());
    const std::string file = dir.Write("fight.bin", bytes);
    int status = -1;
    // Ground against underwater has no scene in the check matrix: reported,
    // and the battle ends at once rather than never.
    const std::string out = ov::test::RunBuiltTool(
        "b3drun --root " + DemoDataRoot() + " " + file + " --date 1 --day-length 0", status, false);
    EXPECT_EQ(status, 0) << out;
    // A side line gives side, weapon, slot, land less one, members, destroyed and damaged. Side 0
    // has land 1 and so prints 0, then 3 members with 1 destroyed and 1 damaged; side 1 has land 9
    // and prints 8, then 2 members and no losses. The battle is finished on frame 1 and the window
    // closes five frames later, on frame 6.
    EXPECT_EQ(out, "side 0 3854 -1 0 3 1 1\n"
                   "side 1 4003 0 8 2 0 0\n"
                   "scene 1 5 1\n"
                   "frame 1 finished 1\nframe 2 finished 1\nframe 3 finished 1\nframe 4 finished 1\n"
                   "frame 5 finished 1\nframe 6 finished 1\n"
                   "CLOSED frame 6 signals 1\n");
    // Without a screen: neither day nor night.
    const std::string bare = ov::test::RunBuiltTool("b3drun --root " + DemoDataRoot() + " " + file, status, false);
    EXPECT_NE(bare.find("scene 0 0 1\n"), std::string::npos) << bare;
    // A file shorter than a record is refused with status 1, as a data error and not a usage
    // error.
    const std::string shortFile = dir.Write("short.bin", std::vector<uint8_t>(100));
    ov::test::RunBuiltTool("b3drun " + shortFile, status);
    EXPECT_EQ(status, 1);
    // Each of these is a usage error: a frame of 0 where frames count from 1, an unknown key name,
    // a shot with nothing but a number, and a frame that isn't a number.
    for (const char* bad : {"--key 0:ESC", "--key 5:NOKEY", "--shot 3", "--key x:ESC"}) {
        ov::test::RunBuiltTool("b3drun " + file + " " + bad, status);
        EXPECT_EQ(status, 2) << bad;
    }
}

// One trace of b3drun: its lines, and the frame of the first line holding `text`.
struct Trace
{
    std::vector<std::string> lines;
    int status = -1;
    std::string text;
    // Keeps the number of the last "frame=" line passed, so an event printed between frame=30 and
    // frame=31 gives 31, and one before the first frame line gives 1. Meant for event lines: a
    // needle found on a frame line itself would give that frame's number plus one. Returns -1 when
    // nothing matches.
    int FrameOf(const std::string& needle) const
    {
        int frame = 0;
        for (const std::string& l : lines) {
            if (l.rfind("frame=", 0) == 0)
                frame = std::atoi(l.c_str() + 6);
            if (l.find(needle) != std::string::npos)
                return frame + 1; // events print before their frame's line
        }
        return -1;
    }
    // Counts matching lines, not occurrences, and matches by substring: "event focus=" also counts
    // the "event focus=1" lines.
    int Count(const std::string& needle) const
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }
};

// Runs the tool on one record with tracing on and keeps the output both whole and split into
// lines. A needle that spans a line break can only be found in text, and a last piece without a
// newline is left out of lines.
Trace RunTrace(const std::string& record, const std::string& extra = "")
{
    Trace t;
    t.text = ov::test::RunBuiltTool("b3drun --root " + DemoDataRoot() + " " + record + " --trace " + extra, t.status,
                                    false);
    std::string line;
    for (char c : t.text) {
        if (c == '\n') {
            t.lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return t;
}

std::string DemoRecord(const char* name)
{
    return std::string(OSTREVAN_SOURCE_DIR) + "/data/battle3d/records/" + name;
}

TEST(B3drun, LandBattlePlaysOnceAndMovesTheFocusOnce)
{
    const Trace t = RunTrace(DemoRecord("land.bin"));
    ASSERT_EQ(t.status, 0) << t.text;
    // Categories 2,2 are ground against ground, which the matrix maps to scene 5. The destroyed
    // and damaged strings hold one digit per member: the first member is destroyed and the second
    // damaged, which matches the Defence00_d and Defence01 motions of units 0 and 1.
    for (const char* line : {"init scene=5 categories=2,2 stages=2 model=scene/sc_land.vpk",
                             "side=1 model=weapon/3867/3867.vpk arms=0 class=1 units=3",
                             "destroyed=1000000000 damaged=0100000000",
                             "effect side=1 group=1 slot=0 name=damage03a sound=602",
                             "effect side=1 group=1 slot=1 name=damage03b sound=0",
                             "effect side=1 group=2 slot=0 name=smoke sound=602",
                             "event unit=0,2,N:Attack02", "event unit=1,0,N:Defence00_d",
                             "event unit=1,1,N:Defence01"})
        EXPECT_NE(t.text.find(line), std::string::npos) << line;
    // Three units a side with one motion event each: a battle that looped would print more than
    // six.
    EXPECT_EQ(t.Count("event unit="), 6);
    EXPECT_EQ(t.Count("event focus="), 1);
    // Together with the count above, this shows that the only focus change goes to side 1, the
    // defender.
    EXPECT_EQ(t.Count("event focus=1"), 1);
    // The muzzles fire while the attackers' markers are up; the destroyed
    // defender burns after it came to rest.
    EXPECT_GT(t.Count(" emitters=3"), 10);
    const int focus = t.FrameOf("event focus=1");
    EXPECT_GT(focus, 200);
    // The change shows on the frame line of the event's own frame, and the line before it still
    // has the focus on side 0.
    EXPECT_NE(t.text.find("frame=" + std::to_string(focus) + " finished=0 cut=0 focus=1 "), std::string::npos);
    EXPECT_NE(t.text.find("frame=" + std::to_string(focus - 1) + " finished=0 cut=0 focus=0 "), std::string::npos);
    const int finished = t.FrameOf("event finished=wrap");
    ASSERT_GT(finished, 400);
    // The window closes five frames after the battle finishes, the same delay as in the other
    // runs.
    EXPECT_EQ(t.Count("CLOSED frame " + std::to_string(finished + 5) + " signals 1"), 1) << t.lines.back();
    EXPECT_EQ(t.Count("event cut="), 0);
}

TEST(B3drun, SeaBattleLaunchesEachMissileTwentyFramesAfterTheLast)
{
    const Trace t = RunTrace(DemoRecord("sea.bin"));
    ASSERT_EQ(t.status, 0) << t.text;
    EXPECT_NE(t.text.find("bomb_model=1 bomb_count=2 bomb_interval=180 bomb_value=20 "
                          "bomb_effects=trail_air,trail_water,explosion"),
              std::string::npos);
    for (int unit = 0; unit < 3; ++unit)
        for (int n = 0; n < 2; ++n) {
            // The id reads side, unit, missile: "0,2,1" is the second missile of the attacker's
            // third unit.
            const std::string id = "0," + std::to_string(unit) + "," + std::to_string(n);
            const int enabled = t.FrameOf("event bomb_enabled=" + id);
            const int launched = t.FrameOf("event bomb_launched=" + id);
            const int exploded = t.FrameOf("event bomb_exploded=" + id);
            // An event that is absent gives -1, and two absent ones would differ by 0 and pass the
            // check for the first missile.
            ASSERT_GT(enabled, 0) << id;
            // The wait is bomb_value frames for each earlier missile, not bomb_interval: missile 0
            // starts on the frame it is enabled and missile 1 starts 20 frames later.
            EXPECT_EQ(launched - enabled, 20 * n) << id;
            EXPECT_GT(exploded, launched) << id;
            EXPECT_EQ(t.Count("event bomb_exploded=" + id), 1) << id;
        }
    // One stage: the focus stays on the attacker.
    EXPECT_EQ(t.Count("event focus="), 0);
    EXPECT_GT(t.FrameOf("event finished=wrap"), 400);
}

TEST(B3drun, KeysEndOrCutTheBattle)
{
    const Trace esc = RunTrace(DemoRecord("land.bin"), "--key 30:ESC");
    ASSERT_EQ(esc.status, 0) << esc.text;
    // A debug key acts when it is let go: held on frame 30, up on 31.
    EXPECT_EQ(esc.FrameOf("event finished=esc"), 31);
    EXPECT_EQ(esc.Count("CLOSED frame 36 signals 1"), 1) << esc.lines.back();
    // The decide button starts the other cut at once; the battle then plays
    // that cut to its end.
    const Trace decide = RunTrace(DemoRecord("land.bin"), "--key 50:decide --key 51:6 --key 53:6");
    ASSERT_EQ(decide.status, 0) << decide.text;
    // Unlike the debug keys, the decide button acts on the frame it is pressed, 50 and not 51.
    EXPECT_EQ(decide.FrameOf("event cut=1"), 50);
    // The new cut starts its scene again from scene_frame 0. Scene frames run slower than drawn
    // ones: frames 50 and 51 both show 0, frame 52 shows 1 and frame 54 shows 2, so the eye stands
    // still on 51 and then moves from 24.00 to 23.60 and 23.19.
    EXPECT_NE(decide.text.find("frame=50 finished=0 cut=1 focus=0 scene_frame=0 eye=24.00,5.00,-22.00 weather=0"),
              std::string::npos);
    // The weather key held on frames 51 and 53 steps the weather as it goes up, on 52 and 54.
    EXPECT_NE(decide.text.find("frame=51 finished=0 cut=1 focus=0 scene_frame=0 eye=24.00,5.00,-22.00 weather=0"),
              std::string::npos);
    EXPECT_NE(decide.text.find("frame=52 finished=0 cut=1 focus=0 scene_frame=1 eye=23.60,5.04,-22.04 weather=1"),
              std::string::npos);
    EXPECT_NE(decide.text.find("frame=54 finished=0 cut=1 focus=0 scene_frame=2 eye=23.19,5.09,-22.09 weather=2"),
              std::string::npos);
    // The cut starts anew at frame 50, so the limit is the 400 frames of the uncut battle plus
    // those 50.
    EXPECT_GT(decide.FrameOf("event finished=wrap"), 450);
}

TEST(B3drun, APairWithoutASceneClosesAtOnce)
{
    ovtest::TempDataRoot dir;
    ov::rules::ZezoZovevRecord r;
    r.side[0].weapon = 3854; // ground
    r.side[1].weapon = 4003; // underwater: no scene for ground against it
    r.side[0].membersBefore = r.side[1].membersBefore = 1;
    std::vector<uint8_t> bytes(ov::rules::kZezoRecordBytes);
    r.Encode(bytes.data());
    const Trace t = RunTrace(dir.Write("none.bin", bytes));
    ASSERT_EQ(t.status, 0) << t.text;
    // The ids are the categories counted from 1, 2 for ground and 4 for underwater, and scene 0 is
    // an empty entry of the matrix. The message holds a line break, so it is looked for in the
    // whole text.
    EXPECT_NE(t.text.find("event error=存在しない組み合わせです\n 攻撃側ID=2 防御側ID=4 シーンID=0"), std::string::npos)
        << t.text;
    EXPECT_EQ(t.Count("event unit="), 0);
    // With no scene to play, the battle finishes on frame 1, and the usual five frames bring the
    // close to frame 6.
    EXPECT_EQ(t.Count("CLOSED frame 6 signals 1"), 1);
}

} // namespace
