// The demo 3D battle content is complete: every scene the check matrix
// names has its model and a background on each of its stages, every game
// weapon of the demo table, fired from any of its armament slots or not
// firing, resolves to a battle weapon record of its own and to a unit model,
// and every particle file the tables and the weather name exists. Each test
// lists everything missing at once.
#include "battle3d/scene_main.h"

#include "engine/core/cv_file_mgr.h"
#include "model/document_tables.h"
#include "model/map_fixtures.h"
#include "model/weapon_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

using namespace ov::battle3d;
using namespace ov::core;

namespace {

using ov::model::test::DemoDataRoot;
using ov::model::test::DemoDocumentSuite;

std::string BattleRoot()
{
    return DemoDataRoot() + "/ZEZOZOVEV/";
}

bool Exists(const std::string& relative)
{
    return std::filesystem::is_regular_file(BattleRoot() + relative);
}

std::string Joined(const std::set<std::string>& missing)
{
    std::string out;
    for (const std::string& m : missing)
        out += "  " + m + "\n";
    return out;
}

struct BattleContent : DemoDocumentSuite
{
    void SetUp() override
    {
        ov::model::SetGameDocument(&doc());
        CVFileMgr::ClearHooks();
        CVFileMgr::GetInstance().SetRootPath(BattleRoot().c_str());
        CSceneMain& scene = CSceneMain::GetInstance();
        scene.LoadDataTables();
        scene.BuildWeaponCategoryLists();
    }
    void TearDown() override
    {
        CSceneMain::GetInstance().ReleaseWeaponCategoryLists();
        CVFileMgr::GetInstance().SetRootPath("");
        ov::model::SetGameDocument(nullptr);
    }

    // The particle files a resolved side needs: its own effect (or its
    // bomb's model and trails), the scene's two effect sets and the crash.
    static void NoteEffects(const BattleSideData& side, const std::string& who, std::set<std::string>& missing)
    {
        for (int g = 0; g < EFFECT_GROUPS; ++g)
            for (int k = 0; k < EFFECT_SLOTS; ++k)
                if (const std::string name = side.effectName[g][k]; !name.empty() && !Exists("effect/" + name + ".txt"))
                    missing.insert("effect/" + name + ".txt (" + who + ")");
        if (side.bombModel == -1)
            return;
        char model[32];
        std::snprintf(model, sizeof model, "effect/effect%02d.vpk", side.bombModel);
        if (!Exists(model))
            missing.insert(std::string(model) + " (" + who + ")");
        for (const char* name : side.bombEffect)
            if (name[0] && !Exists("effect/" + std::string(name) + ".txt"))
                missing.insert("effect/" + std::string(name) + ".txt (" + who + ", bomb)");
    }
};

TEST_F(BattleContent, EveryMatrixSceneHasItsModelAndEffects)
{
    CSceneMain& scene = CSceneMain::GetInstance();
    const BattleDataTables& t = scene.Tables();
    // A weapon of each category: air, ground, sea surface, underwater.
    const int weaponOf[4] = {2001, 3854, 4001, 4003};
    std::set<std::string> missing;
    int scenes = 0;
    for (int a = 1; a <= 4; ++a)
        for (int d = 1; d <= 4; ++d) {
            const int number = t.sceneMatrix[a - 1][d - 1];
            if (number == 0)
                continue;
            ++scenes;
            const std::string name(FieldText(t.scene[number - 1].model));
            const std::string who = "scene " + std::to_string(number) + " for " + std::to_string(a) + " against " +
                                    std::to_string(d);
            if (name.empty() || !Exists("scene/" + name + ".vpk"))
                missing.insert("scene/" + name + ".vpk (" + who + ")");
            ZezoZovevSetup& setup = scene.Setup();
            setup = ZezoZovevSetup{};
            setup.gameWeapon[0] = weaponOf[a - 1];
            setup.gameWeapon[1] = weaponOf[d - 1];
            scene.LoadBattleSceneResources();
            ASSERT_EQ(scene.SceneNumber(), number) << who;
            NoteEffects(scene.Side(0), who, missing);
            NoteEffects(scene.Side(1), who, missing);
            // Each stage stands on its side's background: an aircraft's
            // stage too shows the land or sea it flies over.
            for (int s = 0; s < (scene.StageCount() >= 2 ? 2 : 1); ++s) {
                const BattleSideData& side = scene.Side(s);
                if (!side.underwater && (!side.showBackground || !side.backgroundPath[0]))
                    missing.insert("the background of side " + std::to_string(s) + "'s stage (" + who + ")");
            }
        }
    EXPECT_EQ(scenes, 12);
    EXPECT_TRUE(missing.empty()) << "missing:\n" << Joined(missing);
}

TEST_F(BattleContent, EveryGameWeaponAndSlotResolvesToAModel)
{
    CSceneMain& scene = CSceneMain::GetInstance();
    const auto& tables = doc().tables();
    std::set<std::string> missing;
    for (int i = 0; i < tables.getWeaponCount(); ++i) {
        const ov::model::WeaponInfo_t& w = tables.getWeaponAt(i);
        const int number = w.number;
        for (int slot = -1; slot < ov::model::kWeaponSlots; ++slot) {
            if (slot >= 0 && w.slots[slot].armsNumber == 0)
                continue;
            const std::string who = "weapon " + std::to_string(number) + " slot " + std::to_string(slot);
            ZezoZovevSetup& setup = scene.Setup();
            setup = ZezoZovevSetup{};
            setup.gameWeapon[0] = number;
            setup.partIndex[0] = slot;
            setup.gameWeapon[1] = 3854;
            scene.LoadBattleSceneResources();
            if (setup.gameWeapon[0] != number) {
                missing.insert("battle weapon record for " + std::to_string(number));
                continue;
            }
            const BattleSideData& side = scene.Side(0);
            if (!Exists(side.unitModel))
                missing.insert(std::string(side.unitModel) + " (" + who + ")");
            NoteEffects(side, who, missing);
        }
    }
    EXPECT_TRUE(missing.empty()) << "missing:\n" << Joined(missing);
}

TEST(BattleContentFiles, WeatherParticlesExist)
{
    std::set<std::string> missing;
    for (const char* name : {"rain", "rain_hard", "snow", "thunder"})
        if (!Exists("effect/" + std::string(name) + ".txt"))
            missing.insert("effect/" + std::string(name) + ".txt");
    EXPECT_TRUE(missing.empty()) << "missing:\n" << Joined(missing);
}

} // namespace
