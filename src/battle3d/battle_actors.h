// The actors of the 3D battle scene. CActObject is the base of the plain
// model actors (backgrounds, sky domes, the scene model): it gives a loaded
// model the battle renderer's shaders, prepares it (skinned models scaled to
// 0.01, small models culled whole, animation 0 started) and hands the fog,
// height-fog and water-scroll values to its shader before each draw.
// CActUnit is one member of a side: it rides its placement node of the scene
// model, switches its muzzle and damage effects on as the scene's markers
// rise, lights flashes, owns its bombs and swings a ship's turrets.
// CActBomb is one bomb or missile a unit fires. CActSeaSimple and
// CActUnderWater build their own water tiles. CreateBattleActor is the
// actor manager's factory: the kind number decides the class.
#pragma once

#include "engine/core/cv_math.h"
#include "engine/gfx/cv_actor.h"

#include <cstdint>

namespace ov::gfx { class CVShader; }
namespace ov::gfx { class CVTexture; }
namespace ov::gfx { class CVParticleEmitterChip; }
namespace ov::gfx { class CVParticleEmitter; }

namespace ov::battle3d {

class CSceneMain;

struct BattleSideData;

enum : int32_t
{
    BATTLE_KIND_PLAIN = 0,
    BATTLE_KIND_OBJECT = 1,
    BATTLE_KIND_UNIT = 2,
    BATTLE_KIND_BOMB = 3,
    BATTLE_KIND_SEA = 4,
    BATTLE_KIND_UNDERWATER = 5,
};

// Battle flag bits of an actor (beside the engine's 1 shown, 2 enabled).
enum
{
    BATTLE_BIT_FOG = 7,
    BATTLE_BIT_HEIGHT_FOG = 8,
    BATTLE_BIT_NOT_PASS1 = 9,
    BATTLE_BIT_SKY = 11,
};

// The factory registered with the actor manager; null when memory runs out.
ov::gfx::CVActor* CreateBattleActor(int kind);

// Plays sound effect n (nothing for 0).
void PlayBattleSe(int n);
// The hit sound of a hit type: 0 -> 28; 1-4, 8 -> 32; 5 -> 31; 7 -> 29; else none.
int HitSoundOf(int hitType);
void PlayHitSe(int hitType);

// The particle definition of a name, loaded from "effect/NAME.txt" when it
// is not known yet; null for an empty or unknown name.
ov::gfx::CVParticleEmitter* FindBattleEffect(const char* name);
// A live emitter (group 0, inactive) of the named effect attached to a node,
// loading "effect/NAME.txt" when the effect is not known yet; the effect
// takes `sound` when it has none. Null for an empty or unknown name.
ov::gfx::CVParticleEmitterChip* SpawnBattleEmitter(const char* name, ov::gfx::CVActorNode* attach, ov::gfx::CVActorNode* end, int startTime,
                                          float scale, int sound);

class CActObject : public ov::gfx::CVActor
{
public:
    explicit CActObject(int32_t kind);
    ~CActObject() override = default;

    void LoadModel(const char* name, int shaderSwitch) override;
    int Update(ov::core::CVScript*) override { return 1; }
    void Draw(ov::gfx::CVRendState& state, int prepare) override;
    virtual void SetModelAndParts(ov::gfx::CVModel* model, int shaderSwitch);
    virtual void SetupParts(int shaderSwitch);

    ov::gfx::CVShader* shader = nullptr;

    // The water scroll shared by all battle actors (advanced per drawn actor).
    static ov::core::CVVector3& WaterScroll();
};

class CActBomb : public CActObject
{
public:
    explicit CActBomb(int32_t kind);
    ~CActBomb() override;

    void Setup(int side, int unitIndex, int destroyed, ov::gfx::CVActor* unit, ov::gfx::CVActor* sceneActor, const CSceneMain& scene,
               const ov::core::CVVector3& speed, const ov::core::CVVector3& airThrust, const ov::core::CVVector3& waterThrust, float airDrag,
               float waterDrag, float gain, float t0, float endTime);
    int Step(float seconds) override;
    // Makes the three emitters again (a cut restart deleted every emitter).
    void RemakeEmitters();
    // Forgets the emitters without touching them (they were deleted).
    void ForgetEmitters();
    void Rewind() { t = t0; }

    int side = -1, unitIndex = -1;
    ov::gfx::CVActorNode* launchNode = nullptr;
    ov::gfx::CVActorNode* launchEndNode = nullptr;
    ov::gfx::CVActorNode* targetNode = nullptr;
    ov::gfx::CVActor* unit = nullptr;
    ov::gfx::CVParticleEmitterChip* emitter[3] = {nullptr, nullptr, nullptr};
    char effectName[3][128] = {};
    int explosionSound = 0;
    ov::core::CVVector3 speed, velocity;
    ov::core::CVVector3 thrust[2];
    float drag[2] = {1.0f, 1.0f};
    float gain = 0.0f;
    int launched = 0;
    int seaSwitch = 0;
    int medium = 0;
    float t = 0.0f, t0 = 0.0f, endTime = -1.0f;
    ov::core::CVVector3 initialDirection;
    int hitType = 0;
    int number = 0;
    bool exploded = false;
};

class CActUnit : public CActObject
{
public:
    explicit CActUnit(int32_t kind);
    ~CActUnit() override;
    // Deletes its bombs, which hold this unit's nodes: the scene calls it
    // before it deletes the unit (a whole-list release takes both anyway).
    void DeleteBombs();

    void SetupUnit(int side, int unitIndex, int altitudeClass, int destroyed, int damaged, ov::gfx::CVActor* sceneActor,
                   CSceneMain& scene);
    int Step(float seconds) override;
    void AimTurrets();
    // Makes its emitters again after a cut restart deleted every emitter.
    void RemakeEmitters();
    void ForgetEmitters();
    void RestartCut();

    int32_t altitudeClass = 0;
    int32_t side = -1, unitIndex = -1;
    ov::gfx::CVActorNode* placementNode = nullptr;
    ov::gfx::CVActorNode* marker[3] = {nullptr, nullptr, nullptr};
    ov::gfx::CVActorNode* targetNode = nullptr;
    ov::gfx::CVParticleEmitterChip* emitter[3][10][6] = {};
    CActBomb* bombs[10] = {};
    float turretSwing = 0.0f;
    float motionEndFrame = -1.0f;
    ov::core::CVVector3 stopPosition;
    float stopFrame = 0.0f;
    ov::core::CVVector3 velocityEstimate, previousPosition;
    float velocityTimer = 0.0f;
    float flashRange = 100.0f;
    ov::gfx::CVActorNode* turret[8][32] = {};
    ov::gfx::CVActorNode* barrel[8][32] = {};
    int32_t opponentHitType = 0;
    uint8_t destroyed = 0;
    int cutProgress = 0;

private:
    void MakeEmitters();
    CSceneMain* scene_ = nullptr;
    int damaged_ = 0;
    ov::gfx::CVActorNode* armsNode_[10] = {};
    ov::gfx::CVActorNode* armsEnd_[10] = {};
    ov::gfx::CVActorNode* damageNode_[10] = {};
};

class CActSeaSimple : public ov::gfx::CVActor
{
public:
    explicit CActSeaSimple(int32_t kind);
    ~CActSeaSimple() override;
    int Update(ov::core::CVScript*) override;
    void Draw(ov::gfx::CVRendState& state, int prepare) override;
    void LoadTextures();

    ov::gfx::CVShader* shader = nullptr;
    ov::gfx::CVTexture* normalMap[2] = {nullptr, nullptr};
    static ov::core::CVVector3 scrollA, scrollB;
};

class CActUnderWater : public ov::gfx::CVActor
{
public:
    explicit CActUnderWater(int32_t kind);
    ~CActUnderWater() override;
    int Update(ov::core::CVScript*) override;
    void Draw(ov::gfx::CVRendState& state, int prepare) override;
    void LoadTextures();

    ov::gfx::CVShader* shader = nullptr;
    ov::gfx::CVTexture* normalMap[2] = {nullptr, nullptr};
};

// The water tiles: 8 x 8 tiles of 160 units, 16 x 16 quads each.
inline constexpr int WATER_TILES = 8;
inline constexpr int WATER_QUADS = 16;
inline constexpr float WATER_TILE_SIZE = 160.0f;
// The grey of an underwater vertex at distance d from the centre.
int UnderwaterShade(float distance);

}  // namespace ov::battle3d
