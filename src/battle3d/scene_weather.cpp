// Weather and time of day of the battle scene: light, fog and clear
// colours, the fog bits of every actor, the weather emitters and the sky
// domes.
#include "battle3d/battle_actors.h"
#include "battle3d/scene_main.h"

#include "engine/core/c_rand.h"
#include "engine/core/cv_script.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/mesh_queue.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::battle3d {

namespace {

// The order is fixed: ApplyWeather and UpdateWeatherEffects address the emitters by these
// positions, 0 to 3.
const char* const kWeatherParticles[CSceneMain::WEATHER_EMITTERS] = {"rain", "rain_hard", "snow", "thunder"};

// Reads four components; any the document lacks becomes 0, including alpha.
CVColor ReadColour(const CVScript& doc, const char* path)
{
    CVColor c;
    c.Set(doc.GetFloat(path, 0, 0.0f), doc.GetFloat(path, 1, 0.0f), doc.GetFloat(path, 2, 0.0f),
          doc.GetFloat(path, 3, 0.0f));
    return c;
}

// Scales each channel by a rate where 255 means unchanged: 200 with a rate of 51 gives 40.
CVColor Times(const CVColor& c, const CVColor& rate)
{
    CVColor out;
    out.Set(c.r * rate.r / 255.0f, c.g * rate.g / 255.0f, c.b * rate.b / 255.0f, c.a * rate.a / 255.0f);
    return out;
}

} // namespace

// Fills the colour tables that ApplyWeather reads, from keys such as "Weather#2/col_diffuse" and
// "Time#1/col_rate". If the file can't be loaded, the tables keep the values they had.
void CSceneMain::LoadColorSettings(const char* path)
{
    CVScript doc;
    if (!doc.LoadText(path))
        return;
    char key[64];
    for (int w = 0; w < WEATHERS; ++w) {
        std::snprintf(key, sizeof key, "Weather#%d/col_diffuse", w);
        weatherDiffuse_[w] = ReadColour(doc, key);
        std::snprintf(key, sizeof key, "Weather#%d/col_ambient", w);
        weatherAmbient_[w] = ReadColour(doc, key);
    }
    for (int t = 0; t < TIMES; ++t) {
        std::snprintf(key, sizeof key, "Time#%d/col_rate", t);
        timeRate_[t] = ReadColour(doc, key);
    }
}

// Applies weather and time of day for the side in focus, so it must run again whenever the
// weather, cut or focus changes. Repeated calls are cheap: emitters and domes that already fit are
// kept.
void CSceneMain::ApplyWeather()
{
    // Out-of-range settings are treated as 0 in local copies only; setup_ keeps its value.
    const int w = setup_.weather < 0 || setup_.weather >= WEATHERS ? 0 : setup_.weather;
    const int t = setup_.timeOfDay < 0 || setup_.timeOfDay >= TIMES ? 0 : setup_.timeOfDay;
    const BattleSideData& f = side_[focus_];
    CVScreen& screen = CVScreen::GetInstance();
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    if (CVLight* light = CVLightMgr::GetInstance().GetFirst(-1)) {
        light->direction = MakeRotationX(0.1f).Multiply(MakeRotationY(0.0f)).TransformCoord(CVVector3(0, -1, 0));
        const CVColor& rate = timeRate_[t];
        light->diffuse = weatherDiffuse_[w].Modulate(rate);
        light->ambient = weatherAmbient_[w].Modulate(rate);
        CVColor fog, heightFog, clear;
        // Weathers 4 and 5 use white fog instead of the terrain's colour, and take their height
        // fog from snowHeightFog further down.
        if (w == 4 || w == 5) {
            fog.Set(255, 255, 255, 255);
            heightFog = clear = fog;
        } else {
            fog = f.fogColor.Modulate(light->diffuse);
            heightFog = f.heightFogColor.Modulate(light->diffuse);
            clear = fog;
        }
        fog = Times(fog, rate), heightFog = Times(heightFog, rate), clear = Times(clear, rate);
        SetShaderParamSlot(rate.r / 255.0f, rate.g / 255.0f, rate.b / 255.0f, rate.a / 255.0f, 11);
        // Clear weather, 0, uses the first length and all others the second. On or under water the
        // length grows by 1.8, from 500 to 900, provided neither side has altitude class 0.
        float length = w == 0 ? f.fogLength[0] : f.fogLength[1];
        if ((f.atSea || f.underwater) && side_[0].altitudeClass != 0 && side_[1].altitudeClass != 0)
            length *= 1.8f;
        screen.SetFog(fog, 0.0f, length);
        renderer.heightFogColor = heightFog;
        screen.backColor = clear;
        // Particles are cut off at the distance where the fog ends.
        CVParticleMgr::GetInstance().drawDistance = length;
        CVActorMgr& actors = CVActorMgr::GetInstance();
        for (CVActor* a = actors.GetFirst(-1); a; a = actors.GetNext(a, -1)) {
            // Any weather but 0 turns fog on even where the terrain has none. Only actors that
            // exist at this moment are reached, which is why Init creates the units first.
            a->flags.SetBit(BATTLE_BIT_FOG, w != 0 || f.fog ? 1 : 0);
            a->flags.SetBit(BATTLE_BIT_HEIGHT_FOG, (w == 4 || w == 5 ? f.snowHeightFog : f.heightFog) ? 1 : 0);
        }
    }
    // The scene's start emptied the particle manager: each weather particle
    // comes from "effect/NAME.txt" the first time it is wanted in a battle.
    for (int i = 0; i < WEATHER_EMITTERS; ++i) {
        if (weatherEmitter_[i])
            continue;
        CVParticleEmitter* def = FindBattleEffect(kWeatherParticles[i]);
        if (!def)
            continue;
        CVEmitterSpawn spawn;
        // Group 1 keeps the weather alive when CreateUnitActors clears group 0.
        spawn.group = 1;
        weatherEmitter_[i] = def->Spawn(spawn);
        if (!weatherEmitter_[i] || !def->particle)
            continue;
        // These settings go on the effect's definition, not on the emitter spawned from it.
        CVParticle& layer = *def->particle;
        if (i == 0 || i == 1) {
            layer.flags.SetBit(2, 1).SetBit(4, 0);
            layer.stretch = i == 0 ? 5.0f : 10.0f;
        } else if (i == 3) {
            layer.flags.SetBit(1, 1).SetBit(5, 1);
        }
    }
    CVActorMgr& actors = CVActorMgr::GetInstance();
    for (int s = 0; s < 2; ++s) {
        // Underwater comes before weather, so such a side keeps the sea dome whatever the weather
        // is.
        const char* want = side_[s].underwater ? domePath_[2] : w != 0 ? domePath_[1] : domePath_[0];
        // A dome with the right path is kept. So is one that has no model, which stops a bad file
        // from being loaded and reported again on every call.
        if (dome_[s] && (!dome_[s]->model || dome_[s]->modelName.Equals(CVPath(want))))
            continue;
        if (dome_[s]) {
            dome_[s]->DropUse();
            delete dome_[s];
            dome_[s] = nullptr;
        }
        dome_[s] = actors.Create(want, BATTLE_KIND_OBJECT);
        if (!dome_[s])
            continue;
        dome_[s]->AddUse();
        if (!dome_[s]->model || dome_[s]->model->nodes.GetCount() == 0) {
            const std::string text = std::string("天球ファイル名が不正です：　") + want;
            ReportBattleError(text);
        }
        // The sky takes no shadow or fog. A new dome is made after the loop that sets the actors'
        // fog bits, so clearing them here is what counts.
        dome_[s]->flags.SetBit(ACTOR_BIT_SHADOW, 0).SetBit(BATTLE_BIT_FOG, 0).SetBit(BATTLE_BIT_HEIGHT_FOG, 0);
        dome_[s]->flags.SetBit(BATTLE_BIT_SKY, 1);
        if (CVActorNode* second = dome_[s]->GetNodeAt(1); second && second->modelNode)
            second->modelNode->flags.SetBit(12, 1);
    }
}

// Called every frame to move the emitters with the camera and switch on those that suit the
// weather. Without a camera nothing changes, not even the thunder countdown.
void CSceneMain::UpdateWeatherEffects()
{
    CVCamera* c = CVCameraMgr::GetInstance().GetCurrent();
    if (!c)
        return;
    const int w = setup_.weather;
    const CVVector3 eye = c->GetEye();
    const CVVector3 toward = c->GetTarget().Subtract(c->pos.world).Normalized();
    // Rain and snow are centred 50 units ahead of the eye, so they stay in view as the camera
    // moves.
    CVVector3 p = eye.Add(toward.Scale(50.0f));
    // Emitter i runs only in weather only[i]: "rain" in 2, "rain_hard" in 3 and "snow" in 5.
    // Weathers 0, 1 and 4 use none of them.
    const int only[3] = {2, 3, 5};
    for (int i = 0; i < 3; ++i)
        if (CVParticleEmitterChip* e = weatherEmitter_[i]) {
            e->active = w == only[i] ? 1 : 0;
            e->position = p;
        }
    // Picks a random direction in steps of 0.36 degrees, so 250 gives 90. The thunder emitter then
    // sits 200 units away from the point ahead of the camera, at a fixed height of 50.
    const float angle = float(ov::core::CRand() % 1000) / 1000.0f * 360.0f;
    p = p.Add(MakeRotationY(angle).TransformCoord(CVVector3(0, 0, 200)));
    p.y = 50.0f;
    if (CVParticleEmitterChip* e = weatherEmitter_[3]) {
        e->active = w == 3 ? 1 : 0;
        e->position = p;
    }
    if (thunderCooldown_ > 0)
        --thunderCooldown_;
    // Thunder has a 1 in 30 chance per frame, and after a clap the countdown blocks the next for
    // 30 frames. The weather test comes first, so this random number is drawn only in weather 3.
    if (w == 3 && ov::core::CRand() % 30 == 0 && thunderCooldown_ < 1) {
        PlayBattleSe(915);
        thunderCooldown_ = 30;
    }
}

}  // namespace ov::battle3d
