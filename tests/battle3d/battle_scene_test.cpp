// The battle scene's own rules over small fixtures: unit slots, hit sounds,
// the underwater shade, scene numbers that have no scene, the weather's
// colours, fog and domes, the weather particles, the thunder's cool-down, the effect textures an
// actor hands over beside its model's own, and the light-view pass that
// feeds the shadow.
#include "battle3d/battle_actors.h"
#include "battle3d/scene_main.h"

#include "engine/core/c_rand.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_actor_shape.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/mesh_queue.h"
#include "gfx/draw_fixture.h"
#include "support/model_fixture.h"
#include "support/pack_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ov::battle3d;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// Every line the battle code reports lands here in order. All tests share it, so the fixture
// empties it at the start, and a test that counts events per round or per frame empties it again
// itself.
std::vector<std::string> g_events;

// The scene fixture installs this as the battle's event sink and takes it out again in its
// destructor, so only tests built on that fixture gather events.
void Collect(const std::string& line)
{
    g_events.push_back(line);
}

TEST(BattleUnitSlots, DestroyedFirstThenDamagedUpToTen)
{
    struct Case
    {
        int destroyed, damaged;
        const char *destroyedSlots, *damagedSlots;
    };
    // Both counts share ten slots. With 3 destroyed and 9 damaged, slots 0 to 2 are destroyed and
    // the damaged ones start at slot 3, so only 7 of the 9 fit. A destroyed count of 12 is cut to
    // 10 and leaves no room for damaged units, and negative counts mark nothing.
    const Case cases[] = {{3, 9, "1110000000", "0001111111"},
                          {12, 0, "1111111111", "0000000000"},
                          {12, 5, "1111111111", "0000000000"},
                          {0, 2, "0000000000", "1100000000"},
                          {-4, -1, "0000000000", "0000000000"}};
    for (const Case& c : cases) {
        ov::battle3d::BattleSideData side;
        // This stale mark sits in the last slot. The rows that expect a 0 there fail if
        // FillUnitSlots only writes ones and leaves old marks standing.
        side.damaged[9] = 1; // cleared first
        CSceneMain::FillUnitSlots(side, c.destroyed, c.damaged);
        std::string d, g;
        // The slots are joined into a string of digits, so a failure prints the whole row at once
        // instead of one slot number.
        for (int i = 0; i < 10; ++i)
            d += char('0' + side.destroyed[i]), g += char('0' + side.damaged[i]);
        EXPECT_EQ(d, c.destroyedSlots) << c.destroyed << " " << c.damaged;
        EXPECT_EQ(g, c.damagedSlots) << c.destroyed << " " << c.damaged;
    }
}

TEST(BattleSounds, HitSoundByHitType)
{
    // Each pair is a hit type and its expected sound. Types 1, 4 and 8 share sound 32, while -1,
    // 6, 9, 12 and 13 give 0, which covers values below, between and above the types that have a
    // sound.
    const int expected[][2] = {{-1, 0}, {0, 28}, {1, 32}, {4, 32}, {5, 31}, {6, 0}, {7, 29},
                               {8, 32}, {9, 0},  {12, 0}, {13, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(HitSoundOf(e[0]), e[1]) << e[0];
}

TEST(BattleWater, UnderwaterShadeFromBlackToWhiteAt640)
{
    // The shade grows in a straight line and drops the fraction: 320 / 640 * 255 is 127.5 and must
    // give 127. Beyond 640 it stays at 255, so a large value such as 5000 can't overflow the
    // colour.
    EXPECT_EQ(UnderwaterShade(0.0f), 0);
    EXPECT_EQ(UnderwaterShade(320.0f), 127);
    EXPECT_EQ(UnderwaterShade(640.0f), 255);
    EXPECT_EQ(UnderwaterShade(5000.0f), 255);
}

// A scene over hand-made tables in an empty data root.
class BattleSceneFixture : public ::testing::Test
{
protected:
    // The scene is a singleton, so whatever one test leaves in its tables or set-up would reach
    // the next one. The constructor therefore resets both before the sink and the actor factory go
    // in.
    BattleSceneFixture() : scene(CSceneMain::GetInstance())
    {
        CVFileMgr::ClearHooks();
        CVFileMgr::GetInstance().SetRootPath(root.Path().c_str());
        scene.Tables().Clear();
        scene.Setup() = ZezoZovevSetup{};
        ov::battle3d::SetBattleEventSink(Collect);
        CVActorMgr::GetInstance().SetFactory(CreateBattleActor);
        // Emptied last, so nothing reported while the fixture was being set up counts as an event
        // of the test.
        g_events.clear();
    }
    ~BattleSceneFixture() override
    {
        // Exit comes first, while the factory, the sink and the tables it may still use are in
        // place. The root path is reset in this body because the members, the data root among
        // them, are destroyed only after it ends.
        scene.Exit();
        CVActorMgr::GetInstance().SetFactory(nullptr);
        ov::battle3d::SetBattleEventSink(nullptr);
        scene.Tables().Clear();
        CVFileMgr::GetInstance().SetRootPath("");
    }
    // Weapons 10 and 20 with categories a and d; matrix entry [a-1][d-1] = n
    // when both lie inside the matrix.
    void Pair(int a, int d, int n)
    {
        ov::battle3d::BattleDataTables& t = scene.Tables();
        // The battle number and the game number are the same here, so a test that must tell the
        // two apart fills in a record of its own, as the fallback test does with 1 and 77.
        t.weapon[0].number = t.weapon[0].gameWeapon = 10;
        t.weapon[0].category = int8_t(a);
        t.weapon[1].number = t.weapon[1].gameWeapon = 20;
        t.weapon[1].category = int8_t(d);
        // The categories are stored above even when they are out of range, so the scene sees the
        // bad value. Only the matrix write is held back, since an index of -1 or 34 would write
        // outside the table.
        if (a >= 1 && a <= 34 && d >= 1 && d <= 34)
            t.sceneMatrix[a - 1][d - 1] = uint8_t(n);
        scene.Setup().gameWeapon[0] = 10;
        scene.Setup().gameWeapon[1] = 20;
    }
    int Errors() const
    {
        // rfind with a start of 0 can match only at the beginning of the line, so this counts
        // lines that start with "error=" and passes over those that merely contain it.
        int n = 0;
        for (const std::string& e : g_events)
            n += e.rfind("error=", 0) == 0 ? 1 : 0;
        return n;
    }
    // Declared as a member so that it exists before the constructor body asks for its path and is
    // still there while the destructor body runs.
    ovtest::TempDataRoot root;
    CSceneMain& scene;
};

TEST_F(BattleSceneFixture, ScenesOutsideTheTablesEndTheBattleAtOnce)
{
    struct Case
    {
        const char* what;
        int a, d, matrix;
    };
    // For the last two rows Pair writes no matrix entry because a category lies outside 1 to 34.
    // Their 1 never reaches the table, and the scene has to stop on the category itself.
    const Case cases[] = {{"no scene for the pair", 2, 2, 0},
                          {"a matrix entry past the scene list", 2, 2, 200},
                          {"an attacker category past the matrix", 35, 2, 1},
                          {"a defender category of 0", 2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture clears only once per test. Without this the 200 written by the second row
        // would still be in the matrix for the rows after it, and the error count would add up
        // over the rounds.
        scene.Tables().Clear();
        g_events.clear();
        Pair(c.a, c.d, c.matrix);
        scene.Init();
        // The failed start must leave nothing half built: one error line, no scene actor, no other
        // actor and no camera.
        EXPECT_TRUE(scene.Finished());
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(scene.SceneActor(), nullptr);
        EXPECT_EQ(CVActorMgr::GetInstance().Count(-1), 0);
        EXPECT_EQ(CVCameraMgr::GetInstance().GetCount(), 0);
        // Each round ends with Exit so that the next Init starts on the same singleton from a
        // closed scene.
        scene.Exit();
    }
}

TEST_F(BattleSceneFixture, AMissingSceneModelIsReportedAndEndsTheBattle)
{
    Pair(2, 2, 1);
    // The 8 bytes are the seven letters and the terminating zero. Scene numbers count from 1, so
    // the matrix entry 1 set by Pair leads to record 0.
    std::memcpy(scene.Tables().scene[0].model, "nowhere", 8);
    scene.Init();
    EXPECT_EQ(scene.SceneNumber(), 1);
    EXPECT_STREQ(scene.SceneModelPath(), "scene/nowhere.vpk");
    EXPECT_TRUE(scene.Finished());
    // Reported once; the missing sky domes are reported too, and still used.
    int sceneErrors = 0, domeErrors = 0;
    // The scene's line is compared whole, so both the path and the scene number in it must be
    // right. The dome's line is compared only by its beginning, which leaves the text after the
    // path free.
    for (const std::string& e : g_events) {
        sceneErrors += e == "error=シーンファイル名が不正です：　scene/nowhere.vpk\nシーンID=1" ? 1 : 0;
        domeErrors += e.rfind("error=天球ファイル名が不正です：　BG/dome/sky_domex2.vpk", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(sceneErrors, 1);
    EXPECT_EQ(domeErrors, 2);
    EXPECT_NE(scene.Dome(0), nullptr);
}

TEST_F(BattleSceneFixture, AnUnknownWeaponFallsBackToBattleWeaponOne)
{
    Pair(2, 2, 1);
    ov::battle3d::BattleDataTables& t = scene.Tables();
    // Number and gameWeapon differ on purpose: the fallback looks for battle weapon 1, while the
    // model path must be built from 77.
    t.weapon[2].number = 1;
    t.weapon[2].gameWeapon = 77;
    t.weapon[2].category = 2;
    // No record carries 555, so side 0 falls back and its set-up is rewritten to 1. The fallback
    // weapon has category 2 like the one it replaces, so the pair still finds scene 1.
    scene.Setup().gameWeapon[0] = 555;
    scene.LoadBattleSceneResources();
    EXPECT_EQ(scene.Setup().gameWeapon[0], 1);
    EXPECT_EQ(scene.Category(0), 2);
    EXPECT_STREQ(scene.Side(0).unitModel, "weapon/77/77.vpk");
    EXPECT_EQ(scene.SceneNumber(), 1);
}

TEST_F(BattleSceneFixture, SceneEffectNamesTakeTheirVariantFiles)
{
    Pair(2, 2, 1);
    // There is no plain damage03.txt, only the a and b variants. Each variant found takes a slot
    // of its own, so one name in the record becomes two in the side's list.
    root.Write("effect/damage03a.txt", "x");
    root.Write("effect/damage03b.txt", "x");
    ov::battle3d::SceneInfoRecord& rec = scene.Tables().scene[0];
    std::memcpy(rec.effect[1][3], "damage03", 9);
    std::memcpy(rec.effect[1][4], "flame", 6);
    scene.LoadBattleSceneResources();
    const ov::battle3d::BattleSideData& d = scene.Side(1);
    EXPECT_STREQ(d.effectName[1][0], "damage03a");
    EXPECT_STREQ(d.effectName[1][1], "damage03b");
    // In the record flame follows damage03 directly, but the second variant has pushed it from
    // slot 1 to slot 2. It has no file here and keeps its name as written.
    EXPECT_STREQ(d.effectName[1][2], "flame");
    // Only the first variant carries the sound, so the pair doesn't play it twice.
    EXPECT_EQ(d.effectSound[1][0], 602);
    EXPECT_EQ(d.effectSound[1][1], 0);
}

TEST_F(BattleSceneFixture, InfoTextSetsTheTerrainAndMissingValuesReadZero)
{
    Pair(2, 2, 1);
    ov::battle3d::BattleDataTables& t = scene.Tables();
    std::memcpy(t.terrain[0].variant[0], "bay", 4);
    root.Write("BG/bay/bay.vpk", "x");
    // Only these three keys are given. Values after a key are split at the commas into the fields
    // in order, so 300 and 800 become the two fog lengths and the third colour value becomes blue.
    root.Write("BG/bay/info.txt", ":sea 1, -2\n:fog_len 300, 800\n:fog_col 10, 20, 30\n");
    scene.LoadBattleSceneResources();
    // Both sides stand on the same terrain in this set-up, so each must have read the text in
    // full.
    for (int s = 0; s < 2; ++s) {
        const ov::battle3d::BattleSideData& d = scene.Side(s);
        EXPECT_STREQ(d.backgroundPath, "BG/bay/bay.vpk");
        EXPECT_EQ(d.atSea, 1);
        EXPECT_EQ(d.seaLevel, -2.0f);
        EXPECT_EQ(d.fogLength[0], 300.0f);
        EXPECT_EQ(d.fogLength[1], 800.0f);
        EXPECT_EQ(d.fogColor.b, 30.0f);
        EXPECT_EQ(d.fog, 0); // missing: 0, not the default 1
        // No key in the text sets this value either, yet it must read 100. The rule that a missing
        // value reads zero doesn't hold for every field.
        EXPECT_EQ(d.effectLightPower, 100.0f);
    }
}

// Weather over a scene whose set-up did not get far (no tables): the
// colours, light and domes alone.
class BattleWeather : public BattleSceneFixture
{
protected:
    BattleWeather()
    {
        // The numbers are chosen so that each source can be told apart in a result: 200, 250 and
        // 100 for the weathers, about half and full strength for the two times of day.
        root.Write("color_setting.txt", ":Weather#0/col_diffuse 200, 200, 200, 255\n"
                                        ":Weather#4/col_diffuse 250, 250, 250, 255\n"
                                        ":Weather#2/col_diffuse 100, 100, 100, 255\n"
                                        ":Time#0/col_rate 128, 128, 128, 255\n"
                                        ":Time#1/col_rate 255, 255, 255, 255\n");
        scene.LoadColorSettings("color_setting.txt");
        CVColor white;
        white.Set(255, 255, 255, 255);
        // The light starts out white, so any other diffuse colour read later must have been put
        // there by ApplyWeather.
        CVLightMgr::GetInstance().AddDirectionalLight(white, white, white, CVVector3(0, -1, 0), -1, -1);
        Pair(2, 2, 1);
        scene.LoadBattleSceneResources();
        // Set after the resources are loaded, because loading fills in the side's fog colour. The
        // three channels differ, and the 0 in blue shows whether a colour is multiplied or
        // replaced.
        scene.Side(0).fogColor.Set(100, 50, 0, 255);
    }
};

TEST_F(BattleWeather, ColoursByWeatherAndTime)
{
    CVScreen& screen = CVScreen::GetInstance();
    // Weather 4 leaves the side's own fog colour out: white times the time's rate of 128 / 255
    // gives 128. The side's red of 100 would give about 50, and the weather's 250 about 125.
    scene.Setup().weather = 4;
    scene.Setup().timeOfDay = 0;
    scene.ApplyWeather();
    for (const CVColor* c : {&screen.fogColor, &CVRendererDefault::GetInstance().heightFogColor, &screen.backColor}) {
        EXPECT_NEAR(c->r, 128.0f, 0.01f);
        EXPECT_NEAR(c->b, 128.0f, 0.01f);
        EXPECT_NEAR(c->a, 255.0f, 0.01f);
    }
    scene.Setup().weather = 0;
    scene.Setup().timeOfDay = 1;
    scene.ApplyWeather();
    EXPECT_NEAR(CVLightMgr::GetInstance().GetFirst(-1)->diffuse.r, 200.0f, 0.01f);
    // Here the side's fog colour is scaled by the weather's diffuse colour: 100 * 200 / 255 is
    // about 78.4. Time 1 has a rate of 255 and changes nothing, and the blue of 0 stays 0.
    EXPECT_NEAR(screen.fogColor.r, 100.0f * 200.0f / 255.0f, 0.01f);
    EXPECT_NEAR(screen.fogColor.b, 0.0f, 0.01f);
    EXPECT_EQ(screen.fogFar, 500.0f);
    scene.Setup().weather = 2;
    scene.ApplyWeather();
    EXPECT_EQ(screen.fogFar, 500.0f); // the other weathers' length (default 500 too)
}

TEST_F(BattleWeather, SeaFogIsLongerUnlessAnAirUnitFights)
{
    CVScreen& screen = CVScreen::GetInstance();
    scene.Side(0).atSea = 1;
    scene.Side(0).fogLength[0] = 300.0f;
    scene.Side(0).altitudeClass = scene.Side(1).altitudeClass = 1;
    scene.ApplyWeather();
    // With both sides in class 1 the sea stretches the length by 1.8, from 300 to 540. One side in
    // class 0 is enough to bring back the plain 300.
    EXPECT_NEAR(screen.fogFar, 540.0f, 0.01f);
    scene.Side(1).altitudeClass = 0;
    scene.ApplyWeather();
    EXPECT_EQ(screen.fogFar, 300.0f);
}

TEST_F(BattleWeather, DomesChangeOnlyWithTheWantedModel)
{
    scene.ApplyWeather();
    // This pointer isn't used again once the weather has changed, since the dome it names is then
    // replaced.
    CVActor* clear = scene.Dome(0);
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->modelName.Equals("BG/dome/sky_domex2.vpk"));
    EXPECT_TRUE(clear->flags.GetBit(BATTLE_BIT_SKY));
    scene.Setup().weather = 2;
    scene.ApplyWeather();
    CVActor* cloudy = scene.Dome(0);
    ASSERT_NE(cloudy, nullptr);
    EXPECT_TRUE(cloudy->modelName.Equals("BG/dome_kumori/sky_domex3.vpk"));
    scene.Setup().weather = 3;
    scene.ApplyWeather();
    // Weathers 2 and 3 want the same model, so the very same actor must remain. Comparing pointers
    // also catches a dome that was released and loaded again under the same name.
    EXPECT_EQ(scene.Dome(0), cloudy);
    // An underwater side keeps the underwater dome in every weather.
    scene.Side(1).underwater = 1;
    for (int w : {0, 5}) {
        scene.Setup().weather = w;
        scene.ApplyWeather();
        ASSERT_NE(scene.Dome(1), nullptr);
        EXPECT_TRUE(scene.Dome(1)->modelName.Equals("BG/dome/sea_dome.vpk")) << w;
    }
    // One dome for each side and no more. A replaced dome that stayed in the manager would raise
    // this count.
    EXPECT_EQ(CVActorMgr::GetInstance().Count(BATTLE_KIND_OBJECT), 2);
}

TEST_F(BattleWeather, ThunderSoundsAtMostOnceInThirtyFrames)
{
    CVCameraMgr::GetInstance().AddCamera();
    scene.Setup().weather = 3;
    // A fixed seed makes the thunder fall on the same frames in every run.
    ov::core::CSrand(5);
    std::vector<int> frames;
    for (int f = 0; f < 900; ++f) {
        // Emptied every frame, so a sound found afterwards belongs to frame f.
        g_events.clear();
        scene.UpdateWeatherEffects();
        for (const std::string& e : g_events)
            if (e == "sound=915")
                frames.push_back(f);
    }
    // The gaps below prove nothing if the thunder hardly sounds, so at least four sounds are
    // required first.
    ASSERT_GT(frames.size(), 3u);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i] - frames[i - 1], 30);
    // Weather 2 must report nothing at all in 200 frames, not merely no thunder.
    scene.Setup().weather = 2;
    g_events.clear();
    for (int f = 0; f < 200; ++f)
        scene.UpdateWeatherEffects();
    EXPECT_TRUE(g_events.empty());
}

// A particle file of one plain particle named `name`.
std::string ParticleText(const std::string& name)
{
    // Only the name changes between the files, and it is the name under which FindEmitter later
    // finds the particle. The sprite block at the end is the "dot" that the particle refers to.
    return "particle\n\tname " + name +
           "\n\tvelocity 0 -4 0\n\tvelocity_random 1 1\n\tangle 0\n\tdensity 10\n\tlife 100000\n\tspan 60\n"
           "\tscale 1\n\tscale_random 0\n\tmodulus_of_scale 0\n\tcolor 255 255 255 255\n"
           "\tadd_alpha 0 0 -1 0 -1 0\n\tattenuation 1.0\n\tgravity 0 0 0\n\tarea_min -1 -1 -1\n"
           "\tarea_max 1 1 1\n\tlimit 64\n\tsprite dot\n\talpha normal\n\treverse 0\n\tnotrot 0\n"
           "\taddrot 0 0\nend\n\nsprite\n\tname dot\n\ttexture dot.png\n\tframe 1\n\txdiv 1\n\twidth 8\n"
           "\theight 8\n\tspeed 0\n\tloop on\n\thome 0 0\nend\n";
}

// The weather particles come from their files after the scene's start has
// emptied the particle manager; one emitter each, made once, the layers
// set up as the weather wants them, and only the weather's own emitters on.
TEST_F(BattleWeather, WeatherParticlesLoadFromTheirFilesOnce)
{
    for (const char* name : {"rain", "rain_hard", "thunder"}) // no snow file
        root.Write(std::string("effect/") + name + ".txt", ParticleText(name));
    CVParticleMgr& particles = CVParticleMgr::GetInstance();
    // Emptied before the weather is applied, so any emitter found afterwards must have come from
    // the files just written.
    particles.ReleaseGroup(-1);
    CVCameraMgr::GetInstance().AddCamera();
    scene.Setup().weather = 2;
    scene.ApplyWeather();
    for (int i : {0, 1, 3})
        ASSERT_NE(scene.WeatherEmitter(i), nullptr) << i;
    EXPECT_EQ(scene.WeatherEmitter(2), nullptr); // snow has no file: no emitter
    struct Layer
    {
        const char* name;
        int bit1, bit2, bit4, bit5;
        float stretch;
    };
    // All three files hold the same settings, so every difference in this table comes from the
    // set-up of the weather layers. Heavy rain is stretched twice as far as rain, and thunder
    // keeps a stretch of 1.
    const Layer layers[] = {{"rain", 0, 1, 0, 0, 5.0f}, {"rain_hard", 0, 1, 0, 0, 10.0f}, {"thunder", 1, 0, 1, 1, 1.0f}};
    for (const Layer& l : layers) {
        CVParticleEmitter* def = particles.FindEmitter(l.name);
        ASSERT_NE(def, nullptr) << l.name;
        ASSERT_NE(def->particle, nullptr) << l.name;
        const CVFlag& f = def->particle->flags;
        EXPECT_EQ(f.GetBit(1), l.bit1) << l.name;
        EXPECT_EQ(f.GetBit(2), l.bit2) << l.name;
        EXPECT_EQ(f.GetBit(4), l.bit4) << l.name; // the velocity of 2 set the moving bit; rain clears it
        EXPECT_EQ(f.GetBit(5), l.bit5) << l.name;
        EXPECT_EQ(def->particle->stretch, l.stretch) << l.name;
    }
    // Applied again (a new cut, the focus moving on): the same emitters.
    CVParticleEmitterChip* rain = scene.WeatherEmitter(0);
    scene.ApplyWeather();
    EXPECT_EQ(scene.WeatherEmitter(0), rain);
    // The pointer alone would not show a second emitter made beside the first, so the definition's
    // own list is counted as well.
    EXPECT_EQ(particles.FindEmitter("rain")->chips.GetCount(), 1);
    scene.UpdateWeatherEffects();
    EXPECT_EQ(scene.WeatherEmitter(0)->active, 1);
    EXPECT_EQ(scene.WeatherEmitter(1)->active, 0);
    EXPECT_EQ(scene.WeatherEmitter(3)->active, 0);
    // ApplyWeather isn't called after this change. UpdateWeatherEffects reads the weather on each
    // call and switches the emitters itself: rain alone for weather 2, heavy rain together with
    // thunder for 3.
    scene.Setup().weather = 3;
    scene.UpdateWeatherEffects();
    EXPECT_EQ(scene.WeatherEmitter(0)->active, 0);
    EXPECT_EQ(scene.WeatherEmitter(1)->active, 1);
    EXPECT_EQ(scene.WeatherEmitter(3)->active, 1);
}

// A model with its own texture drawn while the renderer holds an off-screen
// target and a height-fog texture: parameters 8 and 9 reach the effect's
// slots and the queued draw keeps the model's texture.
TEST(BattleActorDraw, EffectTexturesLeaveTheModelItsOwnTexture)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    ResetMeshQueues();
    SetShaderParamSlot(1, 1, 1, 1, 10);
    CVTextureMgr& textures = CVTextureMgr::GetInstance();
    auto red = MakePng(2, 2, 255, 0, 0, 255), grey = MakePng(2, 2, 90, 90, 90, 255);
    CVTexture* own = textures.AddFromMemory(red.data(), red.size(), "own.png", 1);
    CVTexture* target = textures.AddFromMemory(grey.data(), grey.size(), "target.png", 1);
    CVTexture* fog = textures.AddFromMemory(grey.data(), grey.size(), "fog.png", 1);
    // All surfaces must exist, otherwise the comparisons at the end could pass by matching null
    // with null.
    ASSERT_TRUE(own && target && fog && own->GetSurface() && target->GetSurface() && fog->GetSurface());
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    renderer.target = target;
    renderer.heightFogTexture = fog;

    CVMaterial material;
    material.textures[0] = own;
    CVShader effect;
    CVModel model;
    // Node and shape are made with new and handed to the lists of the model and the node.
    // Material, effect and model are locals, so they must outlast the actor that draws with them.
    auto* node = new CVNode;
    node->owner = &model;
    node->flags.SetBit(NODE_BIT_DRAWN, 1).SetBit(NODE_BIT_HAS_SHAPES, 1);
    auto* shape = new CVShape(node);
    shape->SetMaterial(&material);
    shape->effect = &effect;
    // Each vertex has ten floats. Those not written out are zero, which is enough here because
    // only the textures are checked.
    const float vertices[3][10] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint16_t indices[3] = {0, 1, 2};
    shape->vbuffer.SetPlainVertices(vertices, 3);
    ASSERT_TRUE(shape->vbuffer.Build(indices, 3));
    node->shapes.AddTail(shape);
    model.nodes.AddTail(node);
    {
        // The inner block ends the actor before the queue is read, so the queued entry has to
        // stand without it, and before the model it points to goes out of scope.
        CActObject actor(BATTLE_KIND_OBJECT);
        actor.SetModel(&model);
        actor.shader = &effect;
        actor.flags.SetBit(ACTOR_BIT_DRAWABLE, 1);
        CVRendState state;
        state.kindWord = 2;
        actor.Draw(state, 1);
    }
    MeshQueueEntryView e{};
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    // If the off-screen target or the fog texture took the place of the model's own, this entry
    // would hold the wrong surface. Those two must show up only in the shader's slots 1 and 2.
    EXPECT_EQ(e.texture, own->GetSurface());
    EXPECT_EQ(CShader::GetInstance().GetTexture(1), target->GetSurface());
    EXPECT_EQ(CShader::GetInstance().GetTexture(2), fog->GetSurface());

    // The queue, the shader parameters and the renderer are shared with other tests and still
    // refer to these textures, so all of them let go before the textures are released.
    ResetMeshQueues();
    SetQueueTexture(nullptr);
    for (int param = 8; param <= 11; ++param)
        CShader::GetInstance().SetTexture(param, nullptr);
    renderer.target = renderer.heightFogTexture = nullptr;
    textures.ReleaseGroup(-1);
}

// One node with one flat square shape (half size 50 at height y) in a model.
void AddSquare(CVModel* model, CVShader* effect, CVMaterial* material, float y)
{
    // The node and its shape belong to the lists they are added to, while effect and material stay
    // with the caller and must live until the model is released.
    auto* node = new CVNode;
    node->owner = model;
    node->flags.SetBit(NODE_BIT_DRAWN, 1).SetBit(NODE_BIT_HAS_SHAPES, 1);
    auto* shape = new CVShape(node);
    shape->SetMaterial(material);
    shape->effect = effect;
    const float v[4][10] = {{-50, y, 50, 0, 1, 0}, {50, y, 50, 0, 1, 0}, {50, y, -50, 0, 1, 0}, {-50, y, -50, 0, 1, 0}};
    // Two triangles share the edge from corner 0 to corner 2 and together cover the square.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    shape->vbuffer.SetPlainVertices(v, 4);
    shape->vbuffer.Build(indices, 6);
    node->shapes.AddTail(shape);
    model->nodes.AddTail(node);
}

// The renderer's light-view pass over the battle's actors: before the
// scene's passes every actor's opaque nodes go, seen from the main light,
// into the light-view list, an actor left out of it (the sea's bit) and the
// sky excepted; the ground's scene entry receives the shadow from the 2048
// target with the light's texture-space matrix, the sky's does not; drawing
// the main list first draws the light view into the target.
TEST(BattleShadow, TheLightViewPassFeedsTheMeshShadow)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    ovtest::ResetModelState();
    ResetMeshQueues();
    CVActorMgr& actors = CVActorMgr::GetInstance();
    actors.SetFactory(CreateBattleActor);
    auto png = MakePng(2, 2, 90, 120, 90, 255);
    CVMaterial material;
    material.textures[0] = CVTextureMgr::GetInstance().AddFromMemory(png.data(), png.size(), "ground.png", 1);
    CVShader effect;
    const char* names[3] = {"ground.box", "sea.box", "sky.box"};
    CActObject* actor[3] = {};
    for (int i = 0; i < 3; ++i) {
        actor[i] = static_cast<CActObject*>(actors.Create(names[i], BATTLE_KIND_OBJECT));
        ASSERT_TRUE(actor[i] && actor[i]->model);
        // The squares lie at heights 0, 10 and 20. Each is added after Create has made the actor,
        // so the model is set on the actor again once the new node is in it.
        AddSquare(actor[i]->model, &effect, &material, float(i * 10));
        actor[i]->SetModelAndParts(actor[i]->model, 0);
        actor[i]->shader = &effect;
    }
    actor[1]->flags.SetBit(BATTLE_BIT_NOT_PASS1, 1);
    actor[2]->flags.SetBit(BATTLE_BIT_SKY, 1);
    CVLightMgr::GetInstance().AddDirectionalLight(CVColor{255, 255, 255, 255}, CVColor{128, 128, 128, 255},
                                                  CVColor{255, 255, 255, 255}, CVVector3(0, -1, 0), -1.0f, 0);
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    renderer.shading = 1;
    renderer.Draw();

    ASSERT_NE(renderer.target, nullptr);
    CDrawSurface* map = renderer.target->GetSurface();
    EXPECT_EQ(renderer.target->GetWidth(), 2048);
    EXPECT_EQ(renderer.target->GetHeight(), 2048);
    EXPECT_EQ(GetQueueLightTarget(), map);
    std::vector<int> lightTypes, mainTypes, shadowed;
    MeshQueueEntryView e{};
    // The whole list is scanned because an entry's place isn't fixed. GetMeshQueueEntry returns
    // false for a place that holds nothing, and e is then not looked at.
    for (int i = 0; i < MESH_LIST_SIZE; ++i) {
        if (GetMeshQueueEntry(MESH_LIST_LIGHT, i, &e)) {
            lightTypes.push_back(e.drawType);
            EXPECT_TRUE(e.extras.depth);
        }
        if (GetMeshQueueEntry(MESH_LIST_MAIN, i, &e)) {
            mainTypes.push_back(e.drawType);
            if (e.extras.shadow) {
                shadowed.push_back(e.drawType);
                EXPECT_EQ(e.extras.shadowMap, map);
                // All 16 numbers must be exactly equal, so the entry has to carry the renderer's
                // own matrix and not one worked out again with small differences.
                EXPECT_EQ(std::vector<float>(e.extras.shadowMatrix, e.extras.shadowMatrix + 16),
                          std::vector<float>(renderer.texMatrix[1].m, renderer.texMatrix[1].m + 16));
            }
        }
    }
    EXPECT_EQ(lightTypes, (std::vector<int>{0})); // the ground only
    // Ground and sea are queued with draw type 0 and the sky with 4, so the type is enough to tell
    // whether the sky got into a list.
    EXPECT_EQ(mainTypes, (std::vector<int>{0, 0, 4}));
    // Two entries, so the sea's actor receives the shadow although it was kept out of the light
    // view. Being left out of that pass doesn't stop an actor from being shaded.
    EXPECT_EQ(shadowed, (std::vector<int>{0, 0}));

    // The log is emptied so that only the calls made by the flush below are read.
    HostD3DClearLog();
    FlushMeshQueue(MESH_LIST_MAIN);
    std::vector<int> order; // render target per draw: 1 the light's, 0 the screen
    int current = 0;
    // A draw goes to whichever target was set last, so the walk remembers it. Draws before the
    // first SetRenderTarget count as going to the screen.
    for (const auto& c : HostD3DLog()) {
        if (c.op == "SetRenderTarget")
            current = int(c.args[1]);
        if (c.op == "DrawIndexedPrimitive")
            order.push_back(current);
    }
    // One draw into the light's target for the single light-view entry, then three to the screen
    // for the main list. In any other order the scene would look up a shadow not yet drawn.
    EXPECT_EQ(order, (std::vector<int>{1, 0, 0, 0}));
    // Flushing the main list has used up the light list too, so it isn't left over for the next
    // frame.
    EXPECT_FALSE(HasQueuedMeshes(MESH_LIST_LIGHT));

    // Release must also clear what others hold of the target: the queue's light target and the
    // shader's texture slot would otherwise keep pointing at it.
    renderer.Release();
    EXPECT_EQ(renderer.target, nullptr);
    EXPECT_EQ(GetQueueLightTarget(), nullptr);
    EXPECT_EQ(CShader::GetInstance().GetTexture(1), nullptr);
    // The actors' models refer to the local material and effect, so they are released before the
    // test returns.
    actors.ReleaseGroup(-1);
    actors.SetFactory(nullptr);
    ResetMeshQueues();
    SetQueueTexture(nullptr);
    ovtest::ResetModelState();
}

// The sea takes the shadow too: it stays out of the light view, and each of
// its 64 tiles reaches the scene's list as a water surface that looks the
// shadow up in the 2048 target through the light's texture-space matrix.
TEST(BattleShadow, TheSeaTakesTheShadowOfTheActorsAboveIt)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    ovtest::ResetModelState();
    ResetMeshQueues();
    CVActorMgr& actors = CVActorMgr::GetInstance();
    actors.SetFactory(CreateBattleActor);
    CVTextureMgr& textures = CVTextureMgr::GetInstance();
    // The colour 128, 128, 255 is the usual normal-map value for a surface facing straight out, so
    // the water is flat.
    auto up = MakePng(2, 2, 128, 128, 255, 255);
    // Both maps are registered before the sea is created. The bytes are PNG data in spite of the
    // names, which serve here only as keys.
    for (const char* map : {"BG/sea01.tga", "BG/6185-NORMAL.TGA"})
        textures.AddFromMemory(up.data(), up.size(), map, 1);
    auto png = MakePng(2, 2, 90, 90, 90, 255);
    CVMaterial material;
    material.textures[0] = textures.AddFromMemory(png.data(), png.size(), "hull.png", 1);
    CVShader effect;
    auto* ship = static_cast<CActObject*>(actors.Create("ship.box", BATTLE_KIND_OBJECT));
    ASSERT_TRUE(ship && ship->model);
    AddSquare(ship->model, &effect, &material, 10.0f);
    ship->SetModelAndParts(ship->model, 0);
    ship->shader = &effect;
    CVActor* sea = actors.CreateFromDocument("dummy_sea", BATTLE_KIND_SEA);
    ASSERT_NE(sea, nullptr);
    CVLightMgr::GetInstance().AddDirectionalLight(CVColor{255, 255, 255, 255}, CVColor{128, 128, 128, 255},
                                                  CVColor{255, 255, 255, 255}, CVVector3(0, -1, 0), -1.0f, 0);
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    renderer.shading = 1;
    renderer.Draw();

    ASSERT_NE(renderer.target, nullptr);
    int lightEntries = 0, seaTiles = 0, seaShadowed = 0;
    MeshQueueEntryView e{};
    for (int i = 0; i < MESH_LIST_SIZE; ++i) {
        if (GetMeshQueueEntry(MESH_LIST_LIGHT, i, &e))
            ++lightEntries;
        // The water flag picks out the sea's tiles, because the ship's own entry is in the main
        // list as well.
        if (GetMeshQueueEntry(MESH_LIST_MAIN, i, &e) && e.extras.water) {
            ++seaTiles;
            if (!e.extras.shadow)
                continue;
            ++seaShadowed;
            EXPECT_EQ(e.extras.shadowMap, renderer.target->GetSurface());
            EXPECT_EQ(std::vector<float>(e.extras.shadowMatrix, e.extras.shadowMatrix + 16),
                      std::vector<float>(renderer.texMatrix[1].m, renderer.texMatrix[1].m + 16));
        }
    }
    EXPECT_EQ(lightEntries, 1); // the ship only
    // This also guards the next check, which would pass with no tiles at all. Comparing the
    // shadowed tiles with the tiles found means a single one without shadow fails the test.
    EXPECT_EQ(seaTiles, WATER_TILES * WATER_TILES);
    EXPECT_EQ(seaShadowed, seaTiles);

    // The renderer goes first, while the actors and textures it worked with still exist. The
    // texture group is released only after the queue has dropped its entries.
    renderer.Release();
    actors.ReleaseGroup(-1);
    actors.SetFactory(nullptr);
    ResetMeshQueues();
    SetQueueTexture(nullptr);
    textures.ReleaseGroup(-1);
    ovtest::ResetModelState();
}

} // namespace
