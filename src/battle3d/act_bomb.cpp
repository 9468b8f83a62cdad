// One bomb or missile fired by a unit of the battle scene.
#include "battle3d/battle_actors.h"

#include "battle3d/scene_main.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_particle.h"

#include <cstdio>
#include <string>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::battle3d {

CActBomb::CActBomb(int32_t kind) : CActObject(kind) {}

CActBomb::~CActBomb() = default;

// Finds the launch and target nodes by name, stores the flight values and makes the effects. The
// bomb is left inactive; the unit's Step activates it later, and only then does it fly. Missing
// nodes are no error here, but Step moves the bomb only when it has both a launch and a target
// node.
void CActBomb::Setup(int s, int index, int, CVActor* owner, CVActor* sceneActor, const CSceneMain& scene,
                     const CVVector3& initialSpeed, const CVVector3& airThrust, const CVVector3& waterThrust,
                     float airDrag, float waterDrag, float steering, float start, float end)
{
    flags.SetBit(ACTOR_BIT_ACTIVE, 0);
    side = s, unitIndex = index, unit = owner;
    const BattleSideData& me = scene.Side(s);
    char name[96] = {};
    launchNode = nullptr;
    // Tries the side's own arms number first, plain and then with suffixes 1 to 19. For number 3
    // that is N:Arms03, N:Arms03_1 and so on; the first node found wins.
    for (int i = 0; i < 20 && owner && !launchNode; ++i) {
        if (i == 0)
            std::snprintf(name, sizeof name, "N:Arms%02d", me.armsNumber);
        else
            std::snprintf(name, sizeof name, "N:Arms%02d_%d", me.armsNumber, i);
        launchNode = owner->FindNode(name);
    }
    // Falls back to arms numbers 0 to 5. The suffix is the outer loop, so the six plain names are
    // tried before a suffixed one.
    for (int i = 0; i < 20 && owner && !launchNode; ++i)
        for (int a = 0; a < 6 && !launchNode; ++a) {
            if (i == 0)
                std::snprintf(name, sizeof name, "N:Arms%02d", a);
            else
                std::snprintf(name, sizeof name, "N:Arms%02d_%d", a, i);
            launchNode = owner->FindNode(name);
        }
    // The loops stop at the first hit, so name still holds the launch node's name here.
    launchEndNode = owner ? owner->FindNode((std::string(name) + "_end").c_str()) : nullptr;
    targetNode = nullptr;
    if (sceneActor) {
        std::snprintf(name, sizeof name, "N:TARGET%s%02d", s == 0 ? "_A" : "_D", index);
        targetNode = sceneActor->FindNode(name);
        const int o = 1 - s;
        const BattleSideData& other = scene.Side(o);
        // Without a target node of its own the bomb aims at the opposing member with the same
        // index, or else at one of the next three. A destroyed member is looked up under its "_d"
        // name; the test for m <= 9 keeps the read within the first ten entries.
        for (int m = index; m <= index + 3 && !targetNode; ++m) {
            const bool down = m <= 9 && other.destroyed[m];
            std::snprintf(name, sizeof name, "N:%s%02d%s", o == 0 ? "Attack" : "Defence", m, down ? "_d" : "");
            targetNode = sceneActor->FindNode(name);
        }
    }
    speed = velocity = initialSpeed;
    thrust[0] = airThrust, thrust[1] = waterThrust;
    drag[0] = airDrag, drag[1] = waterDrag;
    gain = steering;
    seaSwitch = scene.SeaSwitchOfSide0();
    // A negative start is a delay, since Step launches only once t has reached 0. The unit passes
    // -20 per bomb number, so bomb 2 starts at -40.
    t = t0 = start;
    endTime = end;
    launched = 0;
    for (int k = 0; k < 3; ++k)
        std::snprintf(effectName[k], sizeof effectName[k], "%s", me.bombEffect[k]);
    explosionSound = me.effectSound[0][0];
    RemakeEmitters();
    flags.SetBit(BATTLE_BIT_FOG, scene.Side(0).fog ? 1 : 0).SetBit(BATTLE_BIT_HEIGHT_FOG, scene.Side(0).heightFog ? 1 : 0);
    hitType = me.hitType;
    if (hitType == 5 && (me.unitSound == 33 || me.unitSound == 34))
        hitType = 8;
}

void CActBomb::ForgetEmitters()
{
    // Only drops the pointers; the emitter chips themselves are not freed.
    emitter[0] = emitter[1] = emitter[2] = nullptr;
}

// Slot 0 runs while the bomb flies above water, slot 1 while it is under water and slot 2 at the
// explosion. Only slot 2 gets a sound, written to the emitter behind the chip and not to the chip.
void CActBomb::RemakeEmitters()
{
    ForgetEmitters();
    for (int k = 0; k < 3; ++k) {
        emitter[k] = SpawnBattleEmitter(effectName[k], GetFirstNode(), nullptr, 0, 1.0f, 0);
        if (k == 2 && emitter[k] && emitter[k]->emitter)
            emitter[k]->emitter->sound = explosionSound;
    }
}

int CActBomb::Step(float dt)
{
    auto event = [this](const char* what) {
        ReportBattleEvent(std::string(what) + "=" + std::to_string(side) + "," + std::to_string(unitIndex) +
                                    "," + std::to_string(number));
    };
    // An inactive bomb is rewound on each step, so setting the active bit again replays the whole
    // flight, delay included.
    if (!flags.GetBit(ACTOR_BIT_ACTIVE)) {
        t = t0;
        launched = 0;
        exploded = false;
        flags.SetBit(ACTOR_BIT_VISIBLE, 0);
        for (CVParticleEmitterChip* e : emitter)
            if (e)
                e->active = 0;
        return 1;
    }
    if (t == t0 && emitter[2] && emitter[2]->emitter)
        PlayBattleSe(emitter[2]->emitter->sound);
    // While stepHold is set neither t nor the flight advances, though the base class still steps
    // below.
    if (launchNode && targetNode && !CVActorMgr::GetInstance().stepHold) {
        const CVVector3 L = launchNode->GetWorldPosition();
        const CVVector3 T = targetNode->GetWorldPosition();
        if (t >= 0.0f) {
            CVMatrix33 M;
            if (launchEndNode)
                M.SetDirection(launchEndNode->GetWorldPosition().Subtract(L), unit->rotation.row[1]);
            else
                M = unit->rotation;
            // Picks the thrust and drag entry: 1 only when the scene has its sea switch on and the
            // bomb is below y 0.
            medium = seaSwitch && position.y < 0.0f ? 1 : 0;
            if (!launched) {
                SetPlacement({L, unit->rotation.ToEulerDegrees(), 1});
                initialDirection = T.Subtract(L).Normalized();
                // The launch speed is given along the axes of the launcher, so it is turned into
                // world space here. The unit's estimated velocity is added so that the shot keeps
                // its motion; the kind is checked first because only CActUnit has that estimate.
                const CVVector3 v = M.row[0].Scale(speed.x).Add(M.row[1].Scale(speed.y)).Add(M.row[2].Scale(speed.z));
                const CActUnit* owner = unit && unit->GetKind() == BATTLE_KIND_UNIT ? static_cast<CActUnit*>(unit) : nullptr;
                velocity = owner ? v.Add(owner->velocityEstimate) : v;
                flags.SetBit(ACTOR_BIT_VISIBLE, 1);
                launched = 1;
                event("bomb_launched");
            } else {
                CVVector3 P = position;
                CVMatrix33 R = rotation;
                const CVVector3 d = T.Subtract(P).Normalized();
                const CVVector3& th = thrust[medium];
                const CVVector3 push = R.row[0].Scale(th.x).Add(R.row[1].Scale(th.y)).Add(R.row[2].Scale(th.z));
                velocity = velocity.Add(push.Add(CVVector3(0, -9.8f, 0)).Scale(dt));
                velocity.SubtractAssign(velocity.Scale(drag[medium] * dt));
                // Steers by adding the difference between the wanted and the present direction,
                // scaled by the speed. With velocity (0, 0, 10), target direction (1, 0, 0), gain
                // 2 and dt 0.05 the factor is 1, giving (1, 0, 9).
                velocity = velocity.Add(d.Subtract(velocity.Normalized()).Scale(gain * velocity.Length() * dt));
                // There is no distance test. The bomb explodes once the target no longer lies
                // ahead as seen along the launch direction, which means it has been passed, or
                // when t reaches endTime; -1 means no time limit.
                if (initialDirection.Dot(d) > 0.0f && (endTime == -1.0f || endTime > t)) {
                    P = P.Add(velocity.Scale(dt));
                    CVMatrix33 want;
                    want.SetDirection(velocity.Normalized(), CVVector3(0, 1, 0));
                    R.BlendToward(want, 0.1f * dt);
                    if (emitter[0])
                        emitter[0]->active = medium == 0 ? 1 : 0;
                    if (emitter[1])
                        emitter[1]->active = medium == 1 ? 1 : 0;
                } else {
                    if (emitter[0])
                        emitter[0]->active = 0;
                    if (emitter[1])
                        emitter[1]->active = 0;
                    if (emitter[2])
                        emitter[2]->active = 1;
                    // Once per explosion, with or without an explosion effect.
                    if (!exploded) {
                        exploded = true;
                        event("bomb_exploded");
                        PlayHitSe(hitType);
                    }
                    flags.SetBit(ACTOR_BIT_VISIBLE, 0);
                }
                SetPlacement({P, R.ToEulerDegrees(), 1});
            }
            rotation.SetDirection(velocity, CVVector3(0, 1, 0));
        }
        // t runs on the frame clock while the motion uses dt, so start and endTime are in the
        // clock's units.
        t += GetFrameClock().elapsed;
    }
    return CVActor::Step(dt);
}

}  // namespace ov::battle3d
