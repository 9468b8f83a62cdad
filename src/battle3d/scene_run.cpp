// The battle scene's set-up, frame, drawing and release.
#include "battle3d/battle_actors.h"
#include "battle3d/scene_main.h"

#include "engine/core/input_mgr.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/draw_device.h"
#include "engine/ui/cv_sprite.h"
#include "platform/p_pad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::battle3d {

namespace {

// A mask, not a bit index: 4 is tested with & against the pad's triggered bits.
constexpr int kDecideBit = 4;

// Finds a key's index in the engine's table by exact, case-sensitive comparison. A name that isn't
// in the table gives -1, which KeyReleased passes on unchecked, so names must be spelt as the
// table has them.
int KeyNumber(const char* name)
{
    for (int i = 0; i < CV_INPUT_KEY_COUNT; ++i)
        if (std::strcmp(CV_INPUT_KEYS[i].name, name) == 0)
            return i;
    return -1;
}

// The debug keys act when they are let go, as the engine's key query answers.
bool KeyReleased(const char* name)
{
    return CVInputMgr::GetInstance().GetKey(KeyNumber(name)) != 0;
}

// Drops the scene's hold on an actor and deletes it once nothing holds it.
void DropActor(CVActor*& actor)
{
    if (actor && actor->DropUse() <= 0)
        delete actor; // leaves the actor manager's list on its own
    // The reference clears the caller's own field, so dropping the same field twice does nothing
    // the second time.
    actor = nullptr;
}

// Turns the straight-down vector slightly about the X axis. ApplyWeather computes the same
// direction for itself, so a change here must be made there too.
CVVector3 LightDirection()
{
    return MakeRotationX(0.1f).Multiply(MakeRotationY(0.0f)).TransformCoord(CVVector3(0, -1, 0));
}

} // namespace

// Lays out the units' states by slot: destroyed ones first, then damaged, then the rest. With 2
// destroyed and 3 damaged, slots 0 and 1 are destroyed and 2 to 4 damaged, if MAX_UNITS allows
// that many.
void CSceneMain::FillUnitSlots(BattleSideData& side, int destroyed, int damaged)
{
    std::fill(std::begin(side.destroyed), std::end(side.destroyed), 0);
    std::fill(std::begin(side.damaged), std::end(side.damaged), 0);
    destroyed = std::clamp(destroyed, 0, MAX_UNITS);
    // Damaged units get only the slots the destroyed ones left. This keeps the second loop within
    // MAX_UNITS and stops a slot from being marked both ways.
    damaged = std::clamp(damaged, 0, MAX_UNITS - destroyed);
    for (int i = 0; i < destroyed; ++i)
        side.destroyed[i] = 1;
    for (int i = destroyed; i < destroyed + damaged; ++i)
        side.damaged[i] = 1;
}

int CSceneMain::SceneFrame() const
{
    return sceneActor_ ? sceneActor_->GetAnimTime(0) : 0;
}

// Returns the scene's own fields to their empty state but leaves setup_ alone. Actor pointers are
// only set to null, not dropped, so holds from an earlier battle must already have been given up
// through ReleaseHeld.
void CSceneMain::ResetBattleState()
{
    for (auto& s : side_)
        s = BattleSideData{};
    sceneNumber_ = 0;
    category_[0] = category_[1] = 0;
    stageCount_ = 0;
    sideZeroAtSea_ = 0;
    sceneModelPath_[0] = 0;
    for (auto& d : domePath_)
        d[0] = 0;
    background_[0] = background_[1] = dome_[0] = dome_[1] = nullptr;
    sceneActor_ = sea_ = underwater_ = nullptr;
    for (auto& e : weatherEmitter_)
        e = nullptr;
    eyeNode_[0] = eyeNode_[1] = aimNode_[0] = aimNode_[1] = nullptr;
    back_[0] = back_[1] = CVVector3();
    // No frame number is below 0, so the first Update can't mistake the start of the animation for
    // a wrap.
    previousFrame_ = 0;
}

// Shows the two categories and the scene number they led to, so it is useful only after
// LoadBattleSceneResources has set them.
void CSceneMain::ReportMissingScene()
{
    char text[256];
    std::snprintf(text, sizeof text, "存在しない組み合わせです\n 攻撃側ID=%d 防御側ID=%d シーンID=%d", category_[0],
                  category_[1], sceneNumber_);
    ReportBattleError(text);
}

// Builds the battle in dependency order: data, held actors, scene nodes, units, camera, light,
// weather. It returns 1 on failure as well; a battle that can't run is signalled by
// setup_.finished.
int CSceneMain::Init()
{
    CVSpriteMgr::GetInstance().RemoveAll();
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    CVParticleMgr::GetInstance().ReleaseGroup(-1);
    ResetBattleState();
    LoadColorSettings("color_setting.txt");
    LoadBattleSceneResources();
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    if (sceneNumber_ <= 0 || sceneNumber_ > SCENE_COUNT) {
        // Nothing registers another scene to go to: the finished flag ends
        // the battle view.
        setup_.finished = 1;
        ReportMissingScene();
        return 1;
    }
    const bool anyUnderwater = side_[0].underwater || side_[1].underwater;
    // Set when either side is underwater and kept for the whole battle. The side in view is
    // handled frame by frame through waterMode in Draw.
    renderer.underwater = anyUnderwater ? 1 : 0;
    renderer.shading = 1; // the battle's models are shaded by its light
    renderer.SetFilterTexture("BG/FILTER.TGA");
    CVActorMgr& actors = CVActorMgr::GetInstance();
    if (side_[0].atSea || side_[1].atSea) {
        sea_ = actors.CreateFromDocument("dummy_sea", BATTLE_KIND_SEA);
        if (sea_) {
            // Each actor kept in a member gets one AddUse, which DropActor in ReleaseHeld
            // balances.
            sea_->AddUse();
            sea_->SetPlacement({CVVector3(0, side_[0].seaLevel, 0), CVVector3(), 1});
        }
    }
    if (anyUnderwater) {
        underwater_ = actors.CreateFromDocument("dummy_underwater", BATTLE_KIND_UNDERWATER);
        if (underwater_)
            underwater_->AddUse();
    }
    // Only a starting value: Update sets the height again from the side in focus.
    renderer.waterHeight = side_[0].seaLevel;
    for (int s = 0; s < 2; ++s) {
        background_[s] = actors.Create(side_[s].backgroundPath, BATTLE_KIND_OBJECT);
        if (background_[s]) {
            background_[s]->AddUse();
            background_[s]->flags.SetBit(BATTLE_BIT_FOG, side_[s].fog ? 1 : 0);
            background_[s]->flags.SetBit(BATTLE_BIT_HEIGHT_FOG, side_[s].heightFog ? 1 : 0);
        }
    }
    sceneActor_ = actors.Create(sceneModelPath_, BATTLE_KIND_OBJECT);
    bool sceneUsable = false;
    if (sceneActor_) {
        sceneActor_->AddUse();
        const bool hasNodes = sceneActor_->model && sceneActor_->model->nodes.GetCount() > 0;
        // The length matters because Update skips its wrap test for an animation of length 0, and
        // the wrap is what moves the battle on.
        sceneUsable = hasNodes && sceneActor_->GetAnimLength(0) > 0;
        if (hasNodes) {
            eyeNode_[0] = sceneActor_->FindNode("U:cameraA");
            eyeNode_[1] = sceneActor_->FindNode("U:cameraB");
            aimNode_[0] = sceneActor_->FindNode("N:cameraA_aim");
            aimNode_[1] = sceneActor_->FindNode("N:cameraB_aim");
            // The matrices must be up to date before GetWorldPosition is read below. The two back
            // positions are taken once here and reused every frame, while StepCamera reads the
            // camera nodes afresh; without a back node the position stays at the origin.
            sceneActor_->UpdateNodeMatrices();
            if (CVActorNode* n = sceneActor_->FindNode("N:back01"))
                back_[0] = n->GetWorldPosition();
            if (CVActorNode* n = sceneActor_->FindNode("N:back02"))
                back_[1] = n->GetWorldPosition();
        }
    }
    // Set-up carries on after this error instead of returning. With finished set, Draw leaves out
    // the scene and Update no longer changes cuts.
    if (!sceneUsable) {
        // A scene model that never wraps would never end the battle.
        char text[400];
        std::snprintf(text, sizeof text, "シーンファイル名が不正です：　%s\nシーンID=%d", sceneModelPath_, sceneNumber_);
        ReportBattleError(text);
        setup_.finished = 1;
    }
    // The slot marks must be in place before CreateUnitActors, which hands them to each unit.
    for (int s = 0; s < 2; ++s)
        FillUnitSlots(side_[s], setup_.destroyedCount[s], setup_.damagedCount[s]);
    CreateUnitActors();

    CVScreen& screen = CVScreen::GetInstance();
    // The second argument is height over width, so a 1280 by 720 projection gives 0.5625.
    screen.SetProjection(60.0f, float(screen.projHeight) / float(screen.projWidth), 0.1f, 2000.0f);
    CVCameraMgr& cameras = CVCameraMgr::GetInstance();
    cameras.AddCamera();
    // The camera just added is the last one, hence the index of count minus one.
    cameras.SetCurrent(cameras.GetCount() - 1);
    if (CVCamera* c = cameras.GetCurrent())
        c->up.Set(0, 1, 0);
    CVColor white, half, third;
    white.Set(255, 255, 255, 255);
    half = white.Scale(0.5f);
    third = white;
    // The light has to exist before ApplyWeather, which recolours the first light it finds and
    // skips the light and fog step when there is none.
    CVLightMgr::GetInstance().AddDirectionalLight(white, half, third, LightDirection(), -1.0f, -1);
    ApplyWeather();
    cut_ = 0;
    markers_ = freeCamera_ = paused_ = false;
    // There is no earlier eye position yet; the flag keeps StepCamera from comparing with a stale
    // lastEye_ and shifting the focus.
    firstFrame_ = true;
    focus_ = 0;
    renderer.postEffect.filterAlpha = renderer.postEffect.flashAlpha = 1.0f;
    renderer.RequestFadeIn();
    if (CVApp* app = CVApp::GetCurrent())
        app->RestartTimer();
    return 1;
}

// Deletes every unit along with its bombs, then makes new ones from side_ and the scene actor.
// Init calls it for the first set and the debug keys call it to rebuild, so it must cope with
// units that already exist.
void CSceneMain::CreateUnitActors()
{
    CVParticleMgr& particles = CVParticleMgr::GetInstance();
    // Clears group 0 only. The weather emitters are spawned in group 1, and weatherEmitter_ still
    // points at them after this call.
    particles.ClearEmitterChips(0);
    particles.ClearParticles(0);
    CVActorMgr& actors = CVActorMgr::GetInstance();
    for (CVActor* a = actors.GetFirst(-1); a;) {
        // The next actor is fetched before this one can be deleted, since a deleted actor can't
        // lead on to it.
        CVActor* next = actors.GetNext(a, -1);
        if (a->GetKind() == BATTLE_KIND_UNIT) {
            static_cast<CActUnit*>(a)->DeleteBombs();
            next = actors.GetNext(a, -1); // the bombs may have been next
            delete a;
        }
        a = next;
    }
    for (int s = 0; s < 2; ++s) {
        // The cap keeps i inside the destroyed and damaged slots that FillUnitSlots fills up to
        // MAX_UNITS.
        const int count = std::min(side_[s].unitCount, MAX_UNITS);
        for (int i = 0; i < count; ++i) {
            CVActor* a = actors.Create(side_[s].unitModel, BATTLE_KIND_UNIT);
            if (!a || a->GetKind() != BATTLE_KIND_UNIT)
                continue;
            auto* unit = static_cast<CActUnit*>(a);
            unit->SetupUnit(s, i, side_[s].altitudeClass, side_[s].destroyed[i], side_[s].damaged[i], sceneActor_,
                            *this);
            // A side or index of -1 after SetupUnit marks a unit that wasn't set up. It is deleted
            // before the event below, which reads through placementNode.
            if (unit->side == -1 || unit->unitIndex == -1) {
                delete unit;
                continue;
            }
            ReportBattleEvent("unit=" + std::to_string(s) + "," + std::to_string(i) + "," +
                                        unit->placementNode->modelNode->name.GetString());
        }
    }
}

// Rewinds the battle to the first frame without loading anything again: scene animation, bombs and
// units go back to their start, and the focus returns to side 0. The caller must run ApplyWeather
// afterwards to get the weather emitters back.
void CSceneMain::RestartCut()
{
    CVParticleMgr& particles = CVParticleMgr::GetInstance();
    particles.ClearEmitterChips(-1);
    particles.ClearParticles(-1);
    // Clearing all groups above took these emitters away, so the pointers must not be used again.
    // ApplyWeather spawns an emitter only where it finds null.
    for (auto& e : weatherEmitter_)
        e = nullptr;
    if (sceneActor_)
        sceneActor_->SetAnimation(0, 0);
    CVActorMgr& actors = CVActorMgr::GetInstance();
    for (CVActor* a = actors.GetFirst(BATTLE_KIND_BOMB); a; a = actors.GetNext(a, BATTLE_KIND_BOMB)) {
        auto* b = static_cast<CActBomb*>(a);
        // Bombs are switched off for stepping and drawing as well as rewound, so none is left in
        // view from the last run.
        b->flags.SetBit(ACTOR_BIT_ACTIVE, 0).SetBit(ACTOR_BIT_VISIBLE, 0);
        b->Rewind();
    }
    // Units and bombs make their emitters again: the old ones are gone.
    for (CVActor* a = actors.GetFirst(BATTLE_KIND_UNIT); a; a = actors.GetNext(a, BATTLE_KIND_UNIT)) {
        auto* u = static_cast<CActUnit*>(a);
        u->RestartCut();
        u->RemakeEmitters();
    }
    focus_ = 0;
    firstFrame_ = true;
    // Matches the rewound animation, so the jump back to frame 0 isn't taken for another wrap.
    previousFrame_ = 0;
    if (CVApp* app = CVApp::GetCurrent())
        app->RestartTimer();
}

// Switches between the two camera cuts and replays the battle from the start. RestartCut must come
// before ApplyWeather, which reads the reset focus and fills the emptied emitter pointers.
void CSceneMain::AdvanceCut()
{
    // Goes 0, 1, 0 and so on, matching the two entries of eyeNode_ and aimNode_.
    cut_ = (cut_ + 1) % 2;
    RestartCut();
    ApplyWeather();
    CVRendererDefault::GetInstance().RequestFadeIn();
    ReportBattleEvent("cut=" + std::to_string(cut_));
}

void CSceneMain::HandleDebugKeys()
{
    CVActorMgr& actors = CVActorMgr::GetInstance();
    if (KeyReleased("ESC") && !setup_.finished) {
        // Ends the battle as the last cut's end does.
        setup_.finished = 1;
        ReportBattleEvent("finished=esc");
    }
    if (KeyReleased("P")) {
        paused_ = !paused_;
        actors.stepHold = paused_ ? 1 : 0;
    }
    // Steps a paused battle by one frame: the hold is lifted for this Update, which sets it again
    // at its end. Particles stay still because paused_ itself doesn't change.
    if (KeyReleased("S") && paused_)
        actors.stepHold = 0;
    if (KeyReleased("L"))
        markers_ = !markers_;
    if (KeyReleased("C"))
        freeCamera_ = !freeCamera_;
    auto move = [this](int s, int delta) {
        const int last = lists_[std::clamp(side_[s].altitudeClass, 0, 3)].GetCount() - 1;
        // An empty list gives last = -1; raising the upper bound to 0 keeps the clamp's range
        // valid.
        const int want = std::clamp(side_[s].listPosition + delta, 0, std::max(last, 0));
        if (want == side_[s].listPosition || side_[s].altitudeClass < 0)
            return;
        side_[s].listPosition = want;
        CreateUnitActors();
    };
    if (KeyReleased("1"))
        move(0, -1);
    if (KeyReleased("2"))
        move(0, 1);
    if (KeyReleased("3"))
        move(1, -1);
    if (KeyReleased("4"))
        move(1, 1);
    // This test and the one for key 6 keep the weather between 0 and WEATHERS - 1, and each change
    // is applied at once.
    if (KeyReleased("5") && setup_.weather > 0) {
        --setup_.weather;
        ApplyWeather();
    }
    if (KeyReleased("6") && setup_.weather < WEATHERS - 1) {
        ++setup_.weather;
        ApplyWeather();
    }
}

// Runs one frame in a fixed order: input, cut or battle end, placement for the side in focus,
// weather, lights, actors, particles, camera. The camera comes last because it reads nodes that
// belong to the scene actor stepped before it.
int CSceneMain::Update()
{
    HandleDebugKeys();
    const PadRecord* pad = p_pad_get_state(0);
    if (pad && (pad->triggered & kDecideBit) && !setup_.finished) {
        AdvanceCut();
        CVSceneMgr::GetInstance().RequestScene(0, nullptr, nullptr);
    }
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    if (sceneActor_ && sceneActor_->GetAnimLength(0) > 0) {
        const int frame = sceneActor_->GetAnimTime(0);
        // A frame number lower than the last one means the animation has looped, for example from
        // 598 to 3. Depending on endAtLoop, this starts the next cut or ends the battle.
        if (frame < previousFrame_ && !setup_.finished) {
            if (!setup_.endAtLoop) {
                AdvanceCut();
            } else {
                previousFrame_ = 0;
                setup_.finished = 1;
                ReportBattleEvent("finished=wrap");
            }
        }
        // Reads the time again instead of reusing frame, because AdvanceCut may have rewound the
        // animation since.
        if (!setup_.finished)
            previousFrame_ = sceneActor_->GetAnimTime(0);
        // The fade covers the last 16 frames: with a length of 600 it is requested from 584 on.
        if (sceneActor_->GetAnimTime(0) >= sceneActor_->GetAnimLength(0) - 16)
            renderer.RequestFadeOut();
    }
    // Both sides' backgrounds and domes stay loaded, but only the focused side's can be active, so
    // a change of focus needs no loading.
    for (int s = 0; s < 2; ++s) {
        const bool focused = s == focus_;
        if (background_[s]) {
            background_[s]->flags.SetBit(ACTOR_BIT_ACTIVE, side_[s].showBackground && focused ? 1 : 0);
            background_[s]->SetPlacement({back_[s], CVVector3(), 1});
        }
        if (dome_[s]) {
            dome_[s]->flags.SetBit(ACTOR_BIT_ACTIVE, side_[s].showDome && focused ? 1 : 0);
            dome_[s]->SetPlacement({back_[s], CVVector3(), 1});
        }
    }
    const BattleSideData& f = side_[focus_];
    renderer.waterHeight = f.seaLevel;
    // The water surface sits at the focused side's back position, raised by that side's sea level.
    const CVVector3 water = back_[focus_].Add(CVVector3(0, f.seaLevel, 0));
    if (sea_) {
        sea_->flags.SetBit(ACTOR_BIT_ACTIVE, f.atSea ? 1 : 0);
        sea_->SetPlacement({water, CVVector3(), 1});
    }
    if (underwater_) {
        underwater_->flags.SetBit(ACTOR_BIT_ACTIVE, f.underwater ? 1 : 0);
        underwater_->SetPlacement({water, CVVector3(), 1});
    }
    UpdateWeatherEffects();

    CVLightMgr& lights = CVLightMgr::GetInstance();
    lights.UpdateLives(GetFrameClock().elapsed);
    // Lights of kind 1 are sorted by their distance from the eye. Without a current camera there
    // is no eye to measure from, and the order stays as it was.
    if (CVCamera* c = CVCameraMgr::GetInstance().GetCurrent()) {
        const CVVector3 eye = c->GetEye();
        for (CVLight* l = lights.GetFirst(1); l; l = static_cast<CVLight*>(l->GetNext(1)))
            if (l->GetKind() == 1)
                l->SetSortKey(l->position.Subtract(eye).Length());
        lights.Sort();
    }
    CVActorMgr::GetInstance().StepAll();
    renderer.Update();
    if (!paused_)
        CVParticleMgr::GetInstance().Update();
    StepCamera();
    firstFrame_ = false;
    // Puts back the hold that the S key may have lifted for this one frame.
    if (paused_)
        CVActorMgr::GetInstance().stepHold = 1;
    return 1;
}

// Places the camera from the current cut's eye and aim nodes, or lets the mouse drive it in free
// mode. It also notices when the scene moves on to side 1 and shifts the focus, which other
// methods use to pick background, fog and water.
void CSceneMain::StepCamera()
{
    CVCamera* c = CVCameraMgr::GetInstance().GetCurrent();
    if (!c)
        return;
    if (freeCamera_) {
        CVInputMgr& input = CVInputMgr::GetInstance();
        const CVVector3& move = input.GetMouseMove();
        if (input.IsMouseButtonHeld(1))
            c->Orbit(move.x, -move.y, 0.0f, 0);
        // A mouse move of 100 changes the zoom by 0.1, and the clamp keeps it between 0.01 and 2.
        // The early return below also means the focus can't change in free mode.
        if (input.IsMouseButtonHeld(0))
            c->zoom = std::clamp(c->zoom + move.y * 0.001f, 0.01f, 2.0f);
        return;
    }
    // Undoes any zoom left over from the free camera.
    c->zoom = 1.0f;
    CVVector3 eye = eyeNode_[cut_] ? eyeNode_[cut_]->GetWorldPosition() : CVVector3();
    c->pos.world = eye;
    c->up.Set(0, 1, 0);
    c->target.world = aimNode_[cut_] ? aimNode_[cut_]->GetWorldPosition() : CVVector3();
    // A jump of more than 100 units in one frame is taken as the scene cutting to the next stage.
    // With stageCount_ 2 the focus can go from 0 to 1 once; with 1 it never moves. focus_ indexes
    // side_, which has two entries.
    if (!firstFrame_ && eye.Subtract(lastEye_).Length() > 100.0f && focus_ < stageCount_ - 1) {
        ++focus_;
        ReportBattleEvent("focus=" + std::to_string(focus_));
        // Fog lengths, colours and fog bits belong to the side in focus, so they are set again
        // after the change.
        ApplyWeather();
        PlayBattleSe(side_[1].unitSound);
    }
    lastEye_ = eye;
}

// Draws the scene and particles, then the post effect, then the debug axes on top. Once the battle
// is finished only the scene and particles are left out.
int CSceneMain::Draw()
{
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    const BattleSideData& f = side_[focus_];
    // Sea wins over underwater when a side has both flags set.
    renderer.waterMode = f.atSea ? 1 : f.underwater ? 2 : 0;
    if (!setup_.finished) {
        renderer.Draw();
        CVParticleMgr::GetInstance().Draw();
    }
    renderer.DrawPostEffect();
    if (markers_) {
        CVActorMgr& actors = CVActorMgr::GetInstance();
        for (CVActor* a = actors.GetFirst(BATTLE_KIND_UNIT); a; a = actors.GetNext(a, BATTLE_KIND_UNIT))
            if (CVActorNode* m = static_cast<CActUnit*>(a)->marker[0])
                m->DrawAxes(1.0f);
        if (eyeNode_[cut_])
            eyeNode_[cut_]->DrawAxes(1.0f);
        if (aimNode_[cut_])
            aimNode_[cut_]->DrawAxes(1.0f);
    }
    return 1;
}

// Gives up the scene's own holds on its actors and clears the fields. Exit calls it before
// ReleaseBattleObjects, while the actors these fields point to still exist.
void CSceneMain::ReleaseHeld()
{
    for (CVActor** a : {&background_[0], &background_[1], &dome_[0], &dome_[1], &sceneActor_, &sea_, &underwater_})
        DropActor(*a);
    // The weather emitters go with the particle manager's lists below.
    for (auto& e : weatherEmitter_)
        e = nullptr;
}

// Empties the shared managers; -1 stands for all groups. Actors are released before the models
// they point to.
void ReleaseBattleObjects()
{
    // Particles first: their instances point into the actors' nodes.
    CVParticleMgr::GetInstance().ReleaseGroup(-1);
    CVLightMgr::GetInstance().ReleaseGroup(-1);
    CVActorMgr::GetInstance().ReleaseGroup(-1);
    // The hold lives in the shared actor manager, so leaving the battle while paused would
    // otherwise carry it into whatever runs next.
    CVActorMgr::GetInstance().stepHold = 0;
    CVModelMgr::GetInstance().ReleaseGroup(-1);
    CVCameraMgr::GetInstance().ReleaseGroup(-1);
    CVSpriteMgr::GetInstance().RemoveAll();
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
}

// Undoes Init. Particles go first because they point into actor nodes, and ReleaseHeld may already
// delete some of those actors.
int CSceneMain::Exit()
{
    if (g_pDrawDevice)
        g_pDrawDevice->SetClearColor(DrawColorFromBytes(0, 0, 0, 255));
    CVParticleMgr::GetInstance().ReleaseGroup(-1);
    ReleaseHeld();
    cut_ = 0;
    focus_ = 0;
    firstFrame_ = true;
    setup_.weather = 0;
    sceneNumber_ = 0;
    ReleaseBattleObjects();
    return 1;
}

}  // namespace ov::battle3d
