// One member of a side in the battle scene.
#include "battle3d/battle_actors.h"

#include "battle3d/scene_main.h"
#include "engine/core/engine_scene.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_particle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::battle3d {

namespace {

// Compares without a tolerance, so the smallest change counts as movement.
bool Differs(const CVVector3& a, const CVVector3& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// The chip starts switched off; the Step of its unit or bomb turns it on when its moment comes.
CVParticleEmitterChip* SpawnOn(CVParticleEmitter* def, CVActorNode* attach, CVActorNode* end, int startTime,
                               float scale)
{
    if (!def)
        return nullptr;
    CVEmitterSpawn s;
    s.startTime = startTime;
    s.group = 0;
    s.attachMode = attach ? 1 : 0;
    s.attachNode = attach;
    s.aimNode = end;
    s.active = 0;
    s.scale = scale;
    return def->Spawn(s);
}

} // namespace

// Looks the effect up and, if it is unknown, loads the file of that name and looks again. The file
// has to define an emitter with the same name, or the result is still null, as it is for an empty
// name.
CVParticleEmitter* FindBattleEffect(const char* name)
{
    if (!name || !*name)
        return nullptr;
    CVParticleMgr& particles = CVParticleMgr::GetInstance();
    if (CVParticleEmitter* e = particles.FindEmitter(name))
        return e;
    particles.Load(("effect/" + std::string(name) + ".txt").c_str());
    return particles.FindEmitter(name);
}

CVParticleEmitterChip* SpawnBattleEmitter(const char* name, CVActorNode* attach, CVActorNode* end, int startTime,
                                          float scale, int sound)
{
    CVParticleEmitter* def = FindBattleEffect(name);
    if (!def)
        return nullptr;
    // The sound belongs to the shared definition, so the first nonzero one stays: after a call
    // with 12, a later call with 30 changes nothing. Bombs pass 0 and leave it open.
    if (def->sound == 0)
        def->sound = sound;
    return SpawnOn(def, attach, end, startTime, scale);
}

CActUnit::CActUnit(int32_t kind) : CActObject(kind) {}

CActUnit::~CActUnit() = default;

// Clearing the slots matters, because Step and RemakeEmitters tell a live bomb from a missing one
// by the pointer alone.
void CActUnit::DeleteBombs()
{
    for (CActBomb*& b : bombs) {
        delete b; // leaves the actor manager's list on its own
        b = nullptr;
    }
}

// Ties the unit to the scene model's nodes by name: side 1, index 3, destroyed gives
// N:Defence03_d. Without that node the unit is switched off and the rest is skipped. The scene's
// address is kept for Step and MakeEmitters, so the scene must outlive the unit's use of it.
void CActUnit::SetupUnit(int s, int index, int cls, int isDestroyed, int isDamaged, CVActor* sceneActor,
                         CSceneMain& scene)
{
    if (!sceneActor)
        return;
    const char* suffix = isDestroyed ? "_d" : "";
    const char* word = s == 0 ? "Attack" : "Defence";
    char name[96];
    std::snprintf(name, sizeof name, "N:%s%02d%s", word, index, suffix);
    placementNode = sceneActor->FindNode(name);
    if (!placementNode) {
        flags.SetBit(ACTOR_BIT_ACTIVE, 0).SetBit(ACTOR_BIT_VISIBLE, 0);
        return;
    }
    scene_ = &scene;
    side = s, unitIndex = index, altitudeClass = cls;
    destroyed = isDestroyed ? 1 : 0;
    damaged_ = isDamaged ? 1 : 0;
    SetPlacement({placementNode->GetWorldPosition(), placementNode->worldMatrix.GetRotation3x3().ToEulerDegrees(), 1});
    CalcBoundingBox();
    CalcBoundingRadius();
    std::snprintf(name, sizeof name, "N:%s_effect%02d%s", word, index, suffix);
    marker[0] = sceneActor->FindNode(name);
    std::snprintf(name, sizeof name, "N:%s_Damage_effect%02d%s", s == 0 ? "A" : "D", index, suffix);
    marker[1] = sceneActor->FindNode(name);
    std::snprintf(name, sizeof name, "N:TARGET%s%02d", s == 0 ? "_A" : "_D", index);
    targetNode = sceneActor->FindNode(name);
    const BattleSideData& me = scene.Side(s);
    const BattleSideData& first = scene.Side(0);
    flags.SetBit(BATTLE_BIT_FOG, first.fog ? 1 : 0).SetBit(BATTLE_BIT_HEIGHT_FOG, first.heightFog ? 1 : 0);

    // Looks backwards for the last frame at which the node is not yet at its final position. If it
    // comes to rest at frame 61 of 100, the result is 60. A node that does not move keeps -1, and
    // Step then judges by the unit standing still.
    motionEndFrame = -1.0f;
    if (me.motionEndSwitch == 0) {
        const int end = sceneActor->GetAnimLength(0);
        const CVVector3 last = placementNode->GetAnimPosition(end, 0, 0);
        for (int f = end; f > 0; --f)
            if (Differs(placementNode->GetAnimPosition(f, 0, 0), last)) {
                motionEndFrame = float(f);
                break;
            }
    }
    for (int i = 0; i < 10; ++i) {
        if (i == 0)
            std::snprintf(name, sizeof name, "N:Arms%02d", me.armsNumber);
        else
            std::snprintf(name, sizeof name, "N:Arms%02d_%d", me.armsNumber, i);
        armsNode_[i] = FindNode(name);
        // The arms effects aim at the target node; only without one do they use the weapon's own
        // "_end" node.
        armsEnd_[i] = targetNode;
        if (armsNode_[i] && !armsEnd_[i])
            armsEnd_[i] = FindNode((std::string(name) + "_end").c_str());
        std::snprintf(name, sizeof name, "N:Damage%02d%s", i, suffix);
        damageNode_[i] = FindNode(name);
    }
    // Needs the scene, the side, the damage state and the arms and damage nodes, so it cannot move
    // further up.
    MakeEmitters();
    if (me.bombModel != -1) {
        std::snprintf(name, sizeof name, "effect/effect%02d.vpk", me.bombModel);
        const float* common = scene.BombSettings();
        // There are ten bomb slots, and Step walks all ten.
        const int count = std::clamp(me.bombCount, 0, 10);
        for (int n = 0; n < count; ++n) {
            auto* b = static_cast<CActBomb*>(CVActorMgr::GetInstance().Create(name, BATTLE_KIND_BOMB));
            // The cast above is unchecked, so the kind is tested before bomb members are touched.
            if (b && b->GetKind() == BATTLE_KIND_BOMB) {
                b->number = n;
                // The start times space the salvo out: bomb 0 starts at 0, bomb 3 at -60.
                // bombInterval serves as the end time, where -1 means none.
                b->Setup(s, index, isDestroyed, this, sceneActor, scene, CVVector3(0, 0, me.bombValue),
                         CVVector3(0, 0, common[0]), CVVector3(0, 0, common[1]), common[2], common[3], 2.0f,
                         -20.0f * float(n), float(me.bombInterval));
            }
            bombs[n] = b;
        }
    }
    flashRange = first.effectLightPower;
    // Only altitude classes 2 and 3 have their turrets looked up, the same test that guards
    // AimTurrets in Step. Names the model lacks leave null entries, which are skipped there.
    if (cls == 2 || cls == 3)
        for (int t = 0; t < 8; ++t)
            for (int b = 0; b < 32; ++b) {
                std::snprintf(name, sizeof name, "M:gt%02d_%d", t, b);
                turret[t][b] = FindNode(name);
                std::snprintf(name, sizeof name, "M:barrel%02d_%d", t, b);
                barrel[t][b] = FindNode(name);
            }
    opponentHitType = scene.Side(1 - s).hitType;
}

// Fills three groups: 0 on the arms nodes, 1 on the damage nodes of a destroyed unit, and 2 on the
// damage nodes of a destroyed or damaged one. A slot without a node or an effect ends up null, so
// the whole table is valid afterwards.
void CActUnit::MakeEmitters()
{
    if (!scene_ || side < 0)
        return;
    const BattleSideData& me = scene_->Side(side);
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 6; ++j)
            emitter[0][i][j] = armsNode_[i] ? SpawnBattleEmitter(me.effectName[0][j], armsNode_[i], armsEnd_[i], 0,
                                                                 1.0f, me.effectSound[0][j])
                                            : nullptr;
        for (int l = 0; l < 6; ++l)
            for (int m = 0; m < 2; ++m) {
                CVParticleEmitterChip*& e = emitter[m + 1][i][l];
                e = nullptr;
                if (!damageNode_[i] || (m == 0 && !destroyed))
                    continue;
                const int g = m + 1;
                if (!me.effectName[g][l][0] || !(destroyed || damaged_))
                    continue;
                // In group 1 the effects after the first get a start time of -60; the others get
                // 0.
                const int start = l > 0 && m == 0 ? -60 : 0;
                e = SpawnBattleEmitter(me.effectName[g][l], damageNode_[i], nullptr, start, 20.0f,
                                       me.effectSound[g][l]);
                if (e && e->emitter && e->emitter->particle) {
                    CVFlag& f = e->emitter->particle->flags;
                    if (m == 0)
                        f.SetBit(2, 1).SetBit(7, 1).SetBit(6, 1).SetBit(4, 0);
                    else
                        f.SetBit(4, 0).SetBit(7, 1);
                }
            }
    }
}

// Clears the pointers only and frees no chip.
void CActUnit::ForgetEmitters()
{
    for (auto& group : emitter)
        for (auto& node : group)
            for (auto& e : node)
                e = nullptr;
}

// The bombs keep emitter pointers of their own, so they have to be renewed in the same pass.
void CActUnit::RemakeEmitters()
{
    ForgetEmitters();
    MakeEmitters();
    for (CActBomb* b : bombs)
        if (b)
            b->RemakeEmitters();
}

void CActUnit::RestartCut()
{
    cutProgress = 0;
    SetAnimation(0, 0);
}

// Follows the placement node, fires the bombs, switches the effects and adds their lights, then
// runs the engine step and last of all swings the turrets.
int CActUnit::Step(float seconds)
{
    if (placementNode && scene_) {
        CVActor* sceneActor = placementNode->actor;
        const int frame = sceneActor ? sceneActor->GetAnimTime(0) : 0;
        const bool hasAnim = placementNode->modelNode && placementNode->modelNode->nodeAnims.GetCount() > 0;
        const float c = hasAnim && frame != 0 ? float(frame) : 0.0f;
        const CVVector3 where = placementNode->GetWorldPosition();
        // Must be taken before SetPlacement, which moves the unit to the new place.
        const bool moved = Differs(where, position);
        CVPlacement p{where, placementNode->worldMatrix.GetRotation3x3().ToEulerDegrees(), 1};
        SetPlacement(p);
        const CVFrameClock clock = GetFrameClock();
        if (velocityTimer <= 0.0f) {
            // The velocity is sampled once per 10 units of clock time and stays fixed in between.
            // A shift of 2 at a frame rate of 30 gives 2 * 3 = 6. Bombs add this value at launch.
            velocityEstimate = position.Subtract(previousPosition).Scale(clock.frameRate / 10.0f);
            previousPosition = position;
            velocityTimer = 10.0f;
        } else {
            velocityTimer -= clock.elapsed;
        }
        // The scene animation signals by lifting a marker node to y 1 or more. All waiting bombs
        // are activated at once, their start times spreading the launches; the test of the active
        // bit keeps the event from being repeated.
        if (marker[0] && marker[0]->GetWorldPosition().y >= 1.0f)
            for (int n = 0; n < 10; ++n)
                if (bombs[n] && !bombs[n]->flags.GetBit(ACTOR_BIT_ACTIVE)) {
                    bombs[n]->flags.SetBit(ACTOR_BIT_ACTIVE, 1);
                    ReportBattleEvent("bomb_enabled=" + std::to_string(side) + "," +
                                                std::to_string(unitIndex) + "," + std::to_string(n));
                }
        // Groups 0 and 1 need only their marker. Group 2 runs from the known end of the motion;
        // before that, or when it is unknown, the unit must have stood still for 5 frames: stopped
        // at frame 40, it runs from 45.
        for (int g = 0; g < 3; ++g) {
            bool runs = false;
            if (g < 2)
                runs = marker[g] != nullptr;
            else if (motionEndFrame != -1.0f && hasAnim && float(frame) >= motionEndFrame)
                runs = true;
            else
                runs = c - stopFrame >= 5.0f && !Differs(stopPosition, position);
            if (!runs)
                continue;
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 6; ++j) {
                    CVParticleEmitterChip* e = emitter[g][i][j];
                    if (!e)
                        continue;
                    const int previous = e->active;
                    // The group test comes first because marker has no entry for group 2.
                    e->active = g == 2 ? destroyed : (marker[g]->GetWorldPosition().y >= 1.0f ? 1 : 0);
                    // Sounds play only on the change from off to on, not on each frame the effect
                    // runs.
                    if (e->active && e->active != previous) {
                        if (g == 0)
                            PlayBattleSe(e->emitter ? e->emitter->sound : 0);
                        else if (g == 1)
                            PlayHitSe(e->emitter ? opponentHitType : -1);
                        else
                            PlayBattleSe(30);
                    }
                }
            // Only the first effect of a node casts light, so a weapon with several effects adds
            // one light and not six.
            for (int i = 0; i < 10; ++i) {
                CVParticleEmitterChip* e = emitter[g][i][0];
                if (e && e->emitted && e->attachNode) {
                    CVColor white;
                    white.Set(255, 255, 255, 255);
                    CVLightMgr::GetInstance().AddPointLight(white, white, white, e->attachNode->GetWorldPosition(),
                                                            flashRange, 30.0f, 1);
                }
            }
        }
        // Recorded after the groups were handled, so the stillness test above compares with the
        // last frame in which the wreck moved.
        if (moved && destroyed && c != 0.0f) {
            stopFrame = c;
            stopPosition = position;
        }
    }
    const int result = CVActor::Step(seconds);
    // The swing goes in after the engine step, whose animation sampling
    // rewrites every local matrix; the world matrices follow it again.
    if ((altitudeClass == 2 || altitudeClass == 3) && flags.GetBit(ACTOR_BIT_ACTIVE)) {
        AimTurrets();
        // The done marks are cleared on all nodes before the first update, so that no node is
        // still taken as finished with its matrix from before the swing.
        for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
            n->flags.SetBit(ACTNODE_BIT_WORLD_DONE, 0);
        for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
            n->UpdateWorldMatrix(world);
    }
    return result;
}

void CActUnit::AimTurrets()
{
    // The swing grows with the clock and stops at 90.
    if (turretSwing < 90.0f)
        turretSwing += GetFrameClock().elapsed;
    turretSwing = std::clamp(turretSwing, 0.0f, 90.0f);
    CVMatrix44 inverse;
    world.GetInverse(&inverse);
    for (int t = 0; t < 8; ++t)
        for (int b = 0; b < 32; ++b) {
            CVActorNode* node = turret[t][b];
            if (!node)
                continue;
            // Turrets differ in start angle by b and in speed by t. For t = 1, b = 2 and a swing
            // of 10, yaw is 40 + 20 = 60 and pitch is 2 * 10 * 0.2 = 4.
            float yaw = std::clamp(float(b % 4) * 20.0f + float(t + 1) * turretSwing, 0.0f, 90.0f);
            float pitch = std::clamp(float(t + 1) * turretSwing * 0.2f, 0.0f, 90.0f);
            // The side a turret is on is judged in the unit's own space, so the unit's heading
            // does not matter. Those at negative z near the centre line turn the other way.
            const CVVector3 local = inverse.TransformCoord(node->GetWorldPosition());
            if (local.z < 0.0f && std::abs(local.x) < 5.0f)
                yaw = -yaw, pitch = -pitch;
            // Written as a negation so that a NaN position is skipped too.
            if (!(local.x < 1.0f))
                continue;
            const CVVector3 p = node->modelNode ? node->modelNode->pivot : CVVector3();
            // Shifts the pivot to the origin, turns and shifts back; without this the turret would
            // circle the model's origin.
            node->localMatrix = MakeTranslateMatrix(-p.x, -p.y, -p.z)
                                    .Multiply(MakeRotationY(-yaw))
                                    .Multiply(MakeTranslateMatrix(p.x, p.y, p.z));
            if (CVActorNode* br = barrel[t][b]) {
                const CVVector3 q = br->modelNode ? br->modelNode->pivot : CVVector3();
                // The barrel tilts by half the pitch about its own pivot.
                br->localMatrix = MakeTranslateMatrix(-q.x, -q.y, -q.z)
                                      .Multiply(MakeRotationX(-pitch / 2.0f))
                                      .Multiply(MakeTranslateMatrix(q.x, q.y, q.z));
            }
        }
}

}  // namespace ov::battle3d
