// CSceneMain: the one 3D battle scene. It holds the battle tables and the
// four weapon category lists, the set-up block (ZezoZovevSetup) the host
// window writes before the scene starts, and everything one battle shows:
// the per-side blocks filled from the tables (unit model, effect names and
// sounds, bomb values, terrain fog and sea settings), the background, sky
// dome, scene model, sea and underwater actors, the weather emitters, the
// camera that rides the scene model's eye nodes through one or two cuts, and
// the finished flag the host window polls.
//
// The engine calls are spelt as the landed engine has them: CreateModelActor
// is CVActorMgr::Create, CreateActor CVActorMgr::CreateFromDocument,
// PlayAnimation CVActor::SetAnimation, CreateEmitterChip
// CVParticleEmitter::Spawn; a particle "definition" is a CVParticleEmitter
// (found by name) and its first layer the CVParticle it spawns.
//
// The weapon lookups (GetUnitSoundNo, GetArmamentHitType, GetWeaponLayerNo)
// answer from the registered game document (model GetGameDocument).
#pragma once

#include "battle3d/battle_tables.h"
#include "engine/core/cv_math.h"
#include "engine/core/engine_scene.h"

#include <cstdint>
#include <string>

namespace ov::gfx { class CVActor; }
namespace ov::gfx { class CVActorNode; }
namespace ov::gfx { class CVParticleEmitterChip; }

namespace ov::battle3d {

// The scene's set-up, per side (0 attacker, 1 defender) and for the scene.
struct ZezoZovevSetup
{
    int32_t gameWeapon[2] = {0, 0};
    int32_t partIndex[2] = {-1, -1};
    int32_t terrain[2] = {0, 0};
    int32_t unitCount[2] = {0, 0};
    int32_t destroyedCount[2] = {0, 0};
    int32_t damagedCount[2] = {0, 0};
    int32_t weather = 0;   // 0..6; the host gives 0 by day, 1 at night
    int32_t timeOfDay = 0; // 0..5; the host gives 1 by day, 5 at night
    int32_t endAtLoop = 0; // finish at the first wrap of the scene animation
    int32_t finished = 0;  // written by the scene
};

inline constexpr int MAX_UNITS = 10;
inline constexpr int EFFECT_GROUPS = 4;
inline constexpr int EFFECT_SLOTS = 6;
inline constexpr int NAME_CHARS = 128;

// One side's block: filled by the resource loading, read by the unit actors
// and the bombs.
struct BattleSideData
{
    char unitModel[260] = {};
    int32_t armsNumber = 0;
    int32_t altitudeClass = -1; // 0 air, 1 ground, 2 sea surface, 3 underwater, -1 none
    // Group 0 the part's effect, 1 the scene's second set, 2 the crash
    // effect, 3 the scene's first set.
    char effectName[EFFECT_GROUPS][EFFECT_SLOTS][NAME_CHARS] = {};
    int32_t effectSound[EFFECT_GROUPS][EFFECT_SLOTS] = {};
    int32_t bombModel = -1;
    char bombEffect[3][NAME_CHARS] = {}; // trail in the air, trail under water, explosion
    int32_t bombCount = 0, bombInterval = 0;
    float bombValue = 0.0f;
    int32_t destroyed[MAX_UNITS] = {}, damaged[MAX_UNITS] = {};
    int32_t unitCount = 0;
    int32_t unitSound = 0;
    int32_t hitType = -1;
    int32_t motionEndSwitch = 0; // 0: the unit looks for its motion end
    int32_t category = 0, partNumber = 0, listPosition = -1;
    // Scene switches and terrain settings.
    int32_t showBackground = 0, showDome = 0, atSea = 0, underwater = 0;
    char backgroundPath[260] = {};
    float seaLevel = 0.0f;
    int32_t fog = 1, heightFog = 0, snowHeightFog = 1;
    float fogLength[2] = {500.0f, 500.0f}; // weather 0, other weathers
    ov::core::CVColor fogColor, heightFogColor;
    float effectLightPower = 100.0f;
};

// Sounds asked for and other events of a running battle, for tools: one
// "name=value" line each; null: none.
using BattleEventSink = void (*)(const std::string& line);
void SetBattleEventSink(BattleEventSink sink);
void ReportBattleEvent(const std::string& line);
// A data error of the battle: a message box titled "ERROR" over the
// application's window (and an "error=" event).
void ReportBattleError(const std::string& text);
// Empties the engine lists a battle fills: particles, lights, actors,
// models, cameras, sprites, materials, textures.
void ReleaseBattleObjects();

class CSceneMain : public ov::core::CVScene
{
public:
    static constexpr int CLASS_AIR = 0, CLASS_GROUND = 1, CLASS_SEA = 2, CLASS_UNDERWATER = 3;
    static constexpr int WEATHERS = 7, TIMES = 6;
    static constexpr int WEATHER_EMITTERS = 4;

    // The one scene, made on first use (scene number -1, group -1). Every
    // call marks it kept, so a list that drops it releases it instead.
    static CSceneMain& GetInstance();

    ~CSceneMain() override;

    int Init() override;
    int Update() override;
    int Draw() override;
    int Exit() override;

    ZezoZovevSetup& Setup() { return setup_; }
    BattleDataTables& Tables() { return *tables_; }

    void LoadDataTables();
    void BuildWeaponCategoryLists();
    void ReleaseWeaponCategoryLists();
    const ov::core::CVList& CategoryList(int cls) const { return lists_[cls]; }
    // Altitude class 0-3 of a game weapon; -1 for a layer outside 0-5. The
    // first argument is not used.
    static int GetLayerCategory(int unused, int gameWeapon);
    // Position, in the list of the weapon's class, of the element for the
    // weapon-table index; -1 when there is none.
    int GetCategoryListIndex(int tableIndex, int gameWeapon) const;

    // Scene resources: the sides' blocks, scene number, paths, terrain.
    void LoadBattleSceneResources();
    // The background variant 0-6 from the two game weapons' classes (the
    // part numbers are not used).
    static int SelectBackgroundVariant(int attackerPart, int defenderPart, int attackerWeapon, int defenderWeapon);
    // Slot flags of a side from its counts (Init's step 10).
    static void FillUnitSlots(BattleSideData& side, int destroyed, int damaged);

    // Weather and time of day.
    void LoadColorSettings(const char* path);
    void ApplyWeather();
    void UpdateWeatherEffects();

    void CreateUnitActors();
    void RestartCut();

    const BattleSideData& Side(int s) const { return side_[s]; }
    BattleSideData& Side(int s) { return side_[s]; }
    int SceneNumber() const { return sceneNumber_; }
    int Category(int s) const { return category_[s]; }
    int StageCount() const { return stageCount_; }
    const char* SceneModelPath() const { return sceneModelPath_; }
    const char* DomePath(int i) const { return domePath_[i]; }
    const float* BombSettings() const { return bombSettings_; }
    int SeaSwitchOfSide0() const { return sideZeroAtSea_; }
    ov::gfx::CVActor* SceneActor() const { return sceneActor_; }
    ov::gfx::CVActor* Background(int s) const { return background_[s]; }
    ov::gfx::CVActor* Dome(int s) const { return dome_[s]; }
    ov::gfx::CVActor* SeaActor() const { return sea_; }
    ov::gfx::CVActor* UnderwaterActor() const { return underwater_; }
    ov::gfx::CVParticleEmitterChip* WeatherEmitter(int i) const { return weatherEmitter_[i]; }
    int Cut() const { return cut_; }
    int FocusSide() const { return focus_; }
    bool Finished() const { return setup_.finished != 0; }
    int Weather() const { return setup_.weather; }
    int TimeOfDay() const { return setup_.timeOfDay; }
    int ThunderCooldown() const { return thunderCooldown_; }
    const ov::core::CVColor& WeatherDiffuse(int w) const { return weatherDiffuse_[w]; }
    const ov::core::CVColor& WeatherAmbient(int w) const { return weatherAmbient_[w]; }
    const ov::core::CVColor& TimeRate(int t) const { return timeRate_[t]; }
    ov::core::CVVector3 LastEye() const { return lastEye_; }
    // The scene model's animation frame (0 without one).
    int SceneFrame() const;

private:
    CSceneMain();
    void ResetBattleState();
    void ReportMissingScene();
    void StepCamera();
    void HandleDebugKeys();
    void AdvanceCut();
    void ReleaseHeld();

    BattleDataTables* tables_;
    ov::core::CVList lists_[CATEGORY_CLASSES];
    ZezoZovevSetup setup_;
    BattleSideData side_[2];

    int sceneNumber_ = 0;
    int category_[2] = {0, 0};
    int stageCount_ = 0;
    int sideZeroAtSea_ = 0;
    char sceneModelPath_[260] = {};
    char domePath_[3][260] = {};
    float bombSettings_[4] = {0, 0, 0, 0};

    ov::core::CVColor weatherDiffuse_[WEATHERS], weatherAmbient_[WEATHERS], timeRate_[TIMES];

    ov::gfx::CVActor* background_[2] = {nullptr, nullptr};
    ov::gfx::CVActor* dome_[2] = {nullptr, nullptr};
    ov::gfx::CVActor* sceneActor_ = nullptr;
    ov::gfx::CVActor* sea_ = nullptr;
    ov::gfx::CVActor* underwater_ = nullptr;
    ov::gfx::CVParticleEmitterChip* weatherEmitter_[WEATHER_EMITTERS] = {nullptr, nullptr, nullptr, nullptr};
    ov::gfx::CVActorNode* eyeNode_[2] = {nullptr, nullptr};
    ov::gfx::CVActorNode* aimNode_[2] = {nullptr, nullptr};
    ov::core::CVVector3 back_[2];

    int cut_ = 0;
    int focus_ = 0;
    bool firstFrame_ = true;
    bool paused_ = false, markers_ = false, freeCamera_ = false;
    int thunderCooldown_ = 0;
    int previousFrame_ = 0;
    ov::core::CVVector3 lastEye_;
};

// The unit sound 33-40 of a game weapon by its kind (the weapon's unit
// type); the game document reads 9999 as 3873 and an unknown number as its
// first weapon. Without a document the kind is unknown (35).
int GetUnitSoundNo(int gameWeapon, int classification);
int UnitSoundOfKind(int kind, int classification);
// -1 for a negative slot or without a document, else the hit type (kind)
// of the armament in that slot.
int GetArmamentHitType(int gameWeapon, int slot);
// The weapon's altitude layer 0-5; -1 without a document.
int GetWeaponLayerNo(int gameWeapon);
// The engine's debug-text callback of the battle: where and in which colour
// the text goes (x, y in 1280 x 720; channels 0-255). Printing does nothing
// on this platform.
struct ZezoZovevTextPlace
{
    int x = 0, y = 0;
    uint32_t colour = 0;
};
ZezoZovevTextPlace ZezoZovevTextPlacement(int x, int y, float r, float g, float b, float a);
// The font manager's text callback form (x and y taken as integers).
void ZezoZovevDebugText(const char* text, float x, float y, float r, float g, float b, float a, int flag);

}  // namespace ov::battle3d
