// What one battle loads: each side's battle weapon, the scene from the two
// categories, the backgrounds, effect names and sounds, bomb values and the
// terrain's fog and sea settings.
#include "battle3d/battle_actors.h"
#include "battle3d/scene_main.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/cv_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace ov::core;

namespace ov::battle3d {

namespace {

// Ties an effect name to the sound number that LoadBattleSceneResources stores next to it in
// effectSound.
struct DamageSound
{
    const char* name;
    int sound;
};
// The whole name has to match: "damage03" gives 602, while any other spelling leaves the slot's
// sound at 0.
constexpr DamageSound kDamageSounds[] = {
    {"damage01", 600}, {"damage02", 601}, {"damage03", 602}, {"damage04", 603}, {"damage05", 604}};

// Tests for a file by opening it through the engine's file manager. A failed open returns at once,
// and a successful one must be closed again because only the answer is wanted.
bool FileExists(const std::string& name)
{
    CVFileHandle handle;
    CVFileMgr& files = CVFileMgr::GetInstance();
    if (!files.Open(&handle, name.c_str(), 0, 0, nullptr))
        return false;
    files.Close(&handle);
    return true;
}

// Copies at most N - 1 characters and always ends the array with a zero, so longer text is cut.
// With N = 8, "damage01" is stored as "damage0".
template <size_t N> void CopyText(char (&out)[N], std::string_view text)
{
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// The file title of "effect/NAME<c>.txt" when that file exists, else empty.
std::string Variant(const char* name, char c)
{
    // The letter goes straight after the name: "fire" with 'b' looks for "effect/fireb.txt" and
    // returns "fireb".
    const std::string title = std::string(name) + c;
    return FileExists("effect/" + title + ".txt") ? title : std::string();
}

int ClassOf(int gameWeapon)
{
    return CSceneMain::GetLayerCategory(0, gameWeapon);
}

} // namespace

// Picks the terrain's background variant from the layer classes of the two weapons; the first two
// arguments play no part. Classes 1 and 2 give 4 whichever side attacks. For classes 0 to 3 the
// table is symmetrical.
int CSceneMain::SelectBackgroundVariant(int, int, int attackerWeapon, int defenderWeapon)
{
    static const int table[5][5] = {
        {0, 1, 3, 6, 0}, {1, 2, 4, 6, 0}, {3, 4, 5, 6, 0}, {6, 6, 6, 6, 6}, {0, 0, 0, 0, 0}};
    // Sends a class outside 0 to 3 to row or column 4, which keeps the index inside the 5 by 5
    // table.
    auto row = [](int cls) { return cls >= 0 && cls <= 3 ? cls : 4; };
    return table[row(ClassOf(attackerWeapon))][row(ClassOf(defenderWeapon))];
}

// Works in dependent steps: weapon records give the categories, the categories give the scene
// number, and the scene record gives stages, sea flags and effect names. Terrain and variant then
// give the background, whose folder holds the fog settings. It needs tables_ to be set and
// ResetBattleState to have run. An unusable scene is not reported here: Init checks sceneNumber_
// afterwards.
void CSceneMain::LoadBattleSceneResources()
{
    thunderCooldown_ = 0;
    setup_.finished = 0;
    const BattleDataTables& t = *tables_;
    const BattleWeaponRecord* record[2] = {nullptr, nullptr};
    // Stays -1 for a side without a part or without a record; the effect step below reads it as
    // "no armament effect".
    int folderPart[2] = {-1, -1};
    std::string folder[2];
    for (int s = 0; s < 2; ++s) {
        BattleSideData& d = side_[s];
        const int u = setup_.gameWeapon[s];
        // Any part index outside 0 to WEAPON_PARTS - 1 becomes -1, meaning the unit itself and not
        // one of its parts. This keeps r.part[v] in range.
        const int v = setup_.partIndex[s] < -1 || setup_.partIndex[s] >= WEAPON_PARTS ? -1 : setup_.partIndex[s];
        // The loop stops at the first match, so with duplicate entries the lowest index wins.
        // Records numbered 0 are passed over.
        for (int i = 0; i < WEAPON_COUNT && !record[s]; ++i)
            if (t.weapon[i].gameWeapon == u && t.weapon[i].number != 0)
                record[s] = &t.weapon[i];
        // An unknown weapon is replaced by the record whose number is 1. setup_ is changed too, so
        // the sound, hit type and class lookups that follow agree with the replacement.
        if (!record[s]) {
            setup_.gameWeapon[s] = 1;
            for (int i = 0; i < WEAPON_COUNT && !record[s]; ++i)
                if (t.weapon[i].number == 1)
                    record[s] = &t.weapon[i];
        }
        if (!record[s])
            continue;
        const BattleWeaponRecord& r = *record[s];
        folderPart[s] = v;
        // A part with weapon 0 takes category and number from the unit itself, yet its model
        // folder still comes from the part, because the folder choice below looks only at v.
        if (v >= 0 && r.part[v].weapon == 0) {
            d.category = r.category, d.partNumber = r.gameWeapon, d.armsNumber = 0;
        } else if (v >= 0) {
            d.category = r.part[v].category, d.partNumber = r.part[v].weapon, d.armsNumber = r.part[v].arms;
        } else {
            d.category = r.category, d.partNumber = r.gameWeapon, d.armsNumber = 0;
        }
        // Without a part the folder is the number in decimal: partNumber 120 leads to
        // "weapon/120/120.vpk".
        folder[s] = v != -1 ? std::string(FieldText(r.part[v].folder)) : std::to_string(d.partNumber);
        d.unitSound = GetUnitSoundNo(setup_.gameWeapon[s], r.soundClass);
        d.hitType = GetArmamentHitType(setup_.gameWeapon[s], v);
    }
    // Overrides the category for this one number unless the terrain index is 27, 28 or 29 (land 28
    // to 30). It has to come before category_ is filled, since the scene lookup uses those copies.
    for (int s = 0; s < 2; ++s)
        if (side_[s].partNumber == 4512) {
            const int land = setup_.terrain[s] + 1;
            if (land < 28 || land > 30)
                side_[s].category = 30;
        }
    category_[0] = side_[0].category, category_[1] = side_[1].category;
    // A category outside the matrix or a matrix entry past the scene list
    // has no scene.
    sceneNumber_ = 0;
    // Categories count from 1 and the matrix from 0, so categories 3 and 5 read sceneMatrix[2][4].
    // Side 0 picks the row, so swapping the sides can give another scene.
    if (category_[0] >= 1 && category_[0] <= MATRIX_SIZE && category_[1] >= 1 &&
        category_[1] <= MATRIX_SIZE)
        sceneNumber_ = t.sceneMatrix[category_[0] - 1][category_[1] - 1];
    const SceneInfoRecord* scene =
        sceneNumber_ >= 1 && sceneNumber_ <= SCENE_COUNT ? &t.scene[sceneNumber_ - 1] : nullptr;
    // An all-zero record stands in when there is no scene, so the code below needs no null tests;
    // stageCount_ then becomes 0.
    static const SceneInfoRecord kNoScene{};
    const SceneInfoRecord& sc = scene ? *scene : kNoScene;
    // The precision argument passes the field's length, because the text view does not promise a
    // closing zero.
    std::snprintf(sceneModelPath_, sizeof sceneModelPath_, "scene/%.*s.vpk", int(FieldText(sc.model).size()),
                  FieldText(sc.model).data());
    const int variant = SelectBackgroundVariant(side_[0].partNumber, side_[1].partNumber, setup_.gameWeapon[0],
                                                setup_.gameWeapon[1]);
    stageCount_ = sc.stageCount;
    for (int s = 0; s < 2; ++s) {
        side_[s].showBackground = sc.showBackground[s];
        side_[s].showDome = sc.showSky[s];
        side_[s].atSea = sc.atSea[s];
        side_[s].underwater = sc.underwater[s];
        // An underwater side needs its dome shown: ApplyWeather gives it the sea dome in place of
        // a sky.
        if (side_[s].underwater)
            side_[s].showDome = 1;
    }
    // Taken from the scene record before info.txt can switch atSea on, so the choice of crash
    // effect depends on the scene alone.
    sideZeroAtSea_ = sc.atSea[0];
    // Returns "BG/NAME/NAME.vpk" for the chosen variant, or an empty string when the terrain index
    // is out of range, the variant has no name or the file can't be opened.
    auto backgroundOf = [&](int terrain) {
        if (terrain < 0 || terrain >= TERRAIN_COUNT)
            return std::string();
        const std::string v(FieldText(t.terrain[terrain].variant[variant]));
        const std::string path = "BG/" + v + "/" + v + ".vpk";
        return !v.empty() && FileExists(path) ? path : std::string();
    };
    // Both sides start with the background of side 1's terrain. With two or more stages each side
    // then takes its own terrain's, and keeps the shared one if its own isn't found.
    const std::string shared = backgroundOf(setup_.terrain[1]);
    for (int s = 0; s < 2; ++s)
        CopyText(side_[s].backgroundPath, shared);
    if (stageCount_ >= 2)
        for (int s = 0; s < 2; ++s)
            if (const std::string own = backgroundOf(setup_.terrain[s]); !own.empty())
                CopyText(side_[s].backgroundPath, own);

    for (int s = 0; s < 2; ++s) {
        BattleSideData& d = side_[s];
        const int u = setup_.gameWeapon[s];
        std::snprintf(d.unitModel, sizeof d.unitModel, "weapon/%s/%s.vpk", folder[s].c_str(), folder[s].c_str());
        d.altitudeClass = GetLayerCategory(0, u);
        // The record's index in the weapon table comes from pointer subtraction, so record[s] must
        // point into t.weapon. A side without a record gets -1.
        d.listPosition = record[s] ? GetCategoryListIndex(int(record[s] - t.weapon), u) : -1;
        d.unitCount = setup_.unitCount[s];
        for (int g = 0; g < 3; ++g)
            for (int k = 0; k < EFFECT_SLOTS; ++k)
                d.effectName[g][k][0] = 0, d.effectSound[g][k] = 0;
        const int v = folderPart[s];
        d.bombModel = -1;
        if (record[s] && v >= 0) {
            const int e = record[s]->part[v].effect;
            if (e >= 0 && e < EFFECT_COUNT) {
                const EffectInfoRecord& fx = t.effect[e];
                const std::string name(FieldText(fx.name));
                d.effectSound[0][0] = int(fx.sound);
                if (!name.empty()) {
                    CopyText(d.effectName[0][0], name);
                    // Here each letter has a fixed slot. If only the 'a' and 'c' files exist, slot
                    // 0 changes from the plain name to the 'a' variant, slot 1 stays empty and
                    // slot 2 gets 'c'.
                    for (int k = 0; k < 3; ++k)
                        if (const std::string var = Variant(name.c_str(), char('a' + k)); !var.empty())
                            CopyText(d.effectName[0][k], var);
                } else {
                    // An effect without a name describes a bomb. The model number is read after
                    // the sixth character of altName: "abcdef12" gives 12, and six characters or
                    // fewer give 0.
                    const std::string alt(FieldText(fx.altName));
                    d.bombModel = alt.size() > 6 ? std::atoi(alt.c_str() + 6) : 0;
                    for (int k = 0; k < 3; ++k)
                        CopyText(d.bombEffect[k], FieldText(fx.extra[k]));
                    d.bombCount = fx.count;
                    d.bombInterval = fx.duration;
                    d.bombValue = fx.value;
                }
            }
        }
        // The scene's effect sets: set 0 fills group 3, set 1 group 1.
        for (int set = 0; set < 2; ++set) {
            const int g = set == 0 ? 3 : 1;
            for (int k = 0; k < EFFECT_SLOTS; ++k)
                d.effectName[g][k][0] = 0, d.effectSound[g][k] = 0;
            int k = 0;
            // Each of the three names uses up a slot even when it is empty. Unlike the armament
            // effect above, variants are packed one after another, and filling stops at
            // EFFECT_SLOTS.
            for (int n = 0; n < 3 && k < EFFECT_SLOTS; ++n) {
                const std::string name(FieldText(sc.effect[s][set * 3 + n]));
                CopyText(d.effectName[g][k], name);
                for (const DamageSound& ds : kDamageSounds)
                    if (name == ds.name)
                        d.effectSound[g][k] = ds.sound;
                ++k;
                if (name.empty())
                    continue;
                for (int c = 0; c < 3 && k < EFFECT_SLOTS; ++c) {
                    const std::string var = Variant(name.c_str(), char('a' + c));
                    if (var.empty())
                        continue;
                    // The 'a' variant replaces the plain name by stepping back onto its slot,
                    // where the damage sound stays. With 'a' and 'b' files for a name in slot 0,
                    // 'a' lands in slot 0 and 'b' in slot 1.
                    if (c == 0)
                        --k;
                    CopyText(d.effectName[g][k], var);
                    ++k;
                }
            }
        }
        // The crash effect.
        d.effectSound[2][0] = 602;
        const std::string crash(FieldText(t.effectTrailer.crash[sideZeroAtSea_ ? 1 : 0]));
        CopyText(d.effectName[2][0], crash);
        for (int c = 0; c < 3 && !crash.empty(); ++c)
            if (const std::string var = Variant(crash.c_str(), char('a' + c)); !var.empty())
                CopyText(d.effectName[2][c], var);
    }
    for (int i = 0; i < 4; ++i)
        bombSettings_[i] = t.effectTrailer.bomb[i];
    // These defaults hold only for a side whose background has no path or no readable info.txt.
    // Once the file loads, an entry it lacks reads as 0, except the effect light power, which
    // stays at 100.
    for (int s = 0; s < 2; ++s) {
        BattleSideData& d = side_[s];
        d.seaLevel = 0.0f;
        d.fog = 1, d.heightFog = 0, d.snowHeightFog = 1;
        d.fogLength[0] = d.fogLength[1] = 500.0f;
        d.fogColor.Set(255, 255, 255, 255);
        d.heightFogColor.Set(255, 255, 255, 255);
        d.effectLightPower = 100.0f;
    }
    std::snprintf(domePath_[0], sizeof domePath_[0], "%s", "BG/dome/sky_domex2.vpk");
    std::snprintf(domePath_[1], sizeof domePath_[1], "%s", "BG/dome_kumori/sky_domex3.vpk");
    std::snprintf(domePath_[2], sizeof domePath_[2], "%s", "BG/dome/sea_dome.vpk");
    for (int s = 0; s < 2; ++s) {
        BattleSideData& d = side_[s];
        std::string dir = d.backgroundPath;
        const size_t slash = dir.find_last_of('/');
        // An empty background path has no slash, so that side keeps the defaults above.
        if (slash == std::string::npos)
            continue;
        CVScript info;
        if (!info.LoadText((dir.substr(0, slash) + "/info.txt").c_str()))
            continue;
        // The file can only switch the sea on; a zero here leaves the scene's own atSea value
        // alone.
        if (info.GetFloat("sea", 0, 0.0f) != 0.0f)
            d.atSea = 1;
        d.seaLevel = info.GetFloat("sea", 1, 0.0f);
        d.fog = int(info.GetFloat("fog", 0, 0.0f));
        d.heightFog = int(info.GetFloat("fog", 1, 0.0f));
        d.snowHeightFog = int(info.GetFloat("fog", 2, 0.0f));
        d.fogLength[0] = info.GetFloat("fog_len", 0, 0.0f);
        d.fogLength[1] = info.GetFloat("fog_len", 1, 0.0f);
        d.fogColor.Set(info.GetFloat("fog_col", 0, 0.0f), info.GetFloat("fog_col", 1, 0.0f),
                       info.GetFloat("fog_col", 2, 0.0f), 255.0f);
        d.heightFogColor.Set(info.GetFloat("hfog_col", 0, 0.0f), info.GetFloat("hfog_col", 1, 0.0f),
                             info.GetFloat("hfog_col", 2, 0.0f), 255.0f);
        d.effectLightPower = info.FindElement("eff_light_pow") ? info.GetFloat("eff_light_pow", 0, 0.0f) : 100.0f;
    }
    PlayBattleSe(side_[0].unitSound);
    // With two stages, side 1's sound waits until StepCamera moves the focus to that side.
    if (stageCount_ < 2)
        PlayBattleSe(side_[1].unitSound);
}

}  // namespace ov::battle3d
