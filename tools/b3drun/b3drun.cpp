// b3drun: shows one fight record in the 3D battle window, headless, on a
// fixed clock of 1/60 s per frame.
//
//   b3drun [--root DIR] RECORD [--date T --day-length D] [--frames N]
//          [--trace] [--key F:NAME]... [--shot F:FILE]...
//
// RECORD is a 524-byte fight record. The window runs in a bare window tree
// over the data root DIR (default: the windowsroot folder next to the
// program's folder); with --date it reaches a screen whose date has the
// time value T and whose map has day length D (default 3). At most N frames
// run (default 2000). --key holds a debug key of the scene (ESC, P, S, L,
// C, 1-6) down in frame F, so the scene acts on it in frame F + 1 as it
// goes up, or presses the decide button ("decide") in frame F; --shot writes the
// picture after frame F as a 1920 x 1080 PNG (an OpenGL device is opened;
// SDL_VIDEODRIVER=offscreen runs without a display).
//
// Prints what the window wrote into the scene's set-up:
//   side S WEAPON PART TERRAIN UNITS DESTROYED DAMAGED
//   scene WEATHER TIME LOOP
// then "frame F finished X" for every drawn frame, and
// "CLOSED frame F signals S" when the window has closed. With --trace the
// frame lines become "name=value" tokens: after the scene's set-up its
// resources (an "init" line, a "side" line per side, an "effect" line per
// effect name, a "unit" line per unit actor), per frame the cut, focus,
// scene frame, eye, weather, time, light, fog, height-fog and clear colours
// (0-255), fog length and live emitters, and "event" lines for focus moves,
// sounds asked for, bombs enabled, launched and exploded (side, unit,
// number), cut changes and the finish. Exit 0; 1 for a record that cannot
// be read or a picture that cannot be written; 2 for bad arguments; 3 when
// the window did not close within N frames.
#include "battle3d/battle_actors.h"
#include "battle3d/battle_app.h"
#include "battle3d/halvek_window.h"
#include "harness/battle3d/record_file.h"
#include "battle3d/scene_main.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/core/input_mgr.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/readback.h"
#include "engine/gfx/screen_size.h"
#include "host/d3d9/d3d9.h"
#include "host/base/image_codec.h"
#include "model/document_event.h"
#include "model/game_document.h"
#include "platform/draw/draw_device_body.h"
#include "platform/p_pad.h"
#include "harness/rules/tool_map_setup.h"
#include "tool_args.h"
#include "tool_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::battle3d;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;
using namespace ov::tactics;

namespace {

constexpr char kToolUsage[] = "usage: b3drun [--root DIR] RECORD [--date T --day-length D] [--frames N] [--trace]"
                              " [--key F:NAME]... [--shot F:FILE]...\n";

int BrUsage()
{
    return ToolUsageError(kToolUsage);
}

// The screen b3drun gives the window: a date and a day length, no children.
class ToolBattleScreen : public TacBattleViewScreen
{
public:
    ToolBattleScreen(int time, int dayLength) : time_(time), dayLength_(dayLength), screen_(0, 0, 0, 0) {}
    int DateTime() override { return time_; }
    int DayLength() override { return dayLength_; }
    AWindow* Screen() override { return &screen_; }
    AWindow* Child(int) override { return nullptr; }
    void ShowHudWindows(bool) override {}
    void ShowKeyAssignFrame(bool) override {}

private:
    int time_, dayLength_;
    GWindow screen_;
};

using FixedClock = CFixedFrameClock;

// The keyboard as the scene's input manager reads it: the keys of this
// frame are down, every other key up.
class ScriptedKeys : public CVInputSource
{
public:
    bool HasMouse() const override { return false; }
    bool HasKeyboard() const override { return true; }
    bool HasJoystick() const override { return false; }
    CVInputRead ReadMouse(CVMouseState*) override { return CVInputRead::Failed; }
    CVInputRead ReadKeyboard(uint8_t keys[256]) override
    {
        std::memset(keys, 0, 256);
        for (int code : down)
            keys[code & 0xFF] = 0x80;
        return CVInputRead::Ok;
    }
    CVInputRead ReadJoystick(CVJoyState*) override { return CVInputRead::Failed; }
    void Acquire(int, bool) override {}
    std::vector<int> down;
};

std::vector<std::string> g_events;

void CollectEvent(const std::string& line)
{
    g_events.push_back(line);
}

int Byte(float v)
{
    return v < 0.0f ? 0 : v > 255.0f ? 255 : int(std::lround(v));
}

std::string Colour(const CVColor& c)
{
    return std::to_string(Byte(c.r)) + "," + std::to_string(Byte(c.g)) + "," + std::to_string(Byte(c.b));
}

std::string Num(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", double(v));
    return b;
}

std::string Vec(const CVVector3& v)
{
    return Num(v.x) + "," + Num(v.y) + "," + Num(v.z);
}

void PrintResources(const CSceneMain& scene)
{
    std::printf("init scene=%d categories=%d,%d stages=%d model=%s domes=%s,%s,%s bombs=%g,%g,%g,%g\n",
                scene.SceneNumber(), scene.Category(0), scene.Category(1), scene.StageCount(),
                scene.SceneModelPath(), scene.DomePath(0), scene.DomePath(1), scene.DomePath(2),
                double(scene.BombSettings()[0]), double(scene.BombSettings()[1]), double(scene.BombSettings()[2]),
                double(scene.BombSettings()[3]));
    for (int s = 0; s < 2; ++s) {
        const ov::battle3d::BattleSideData& d = scene.Side(s);
        std::printf("side=%d model=%s arms=%d class=%d units=%d sound=%d hit=%d bomb_model=%d bomb_count=%d "
                    "bomb_interval=%d bomb_value=%g bomb_effects=%s,%s,%s list=%d background=%s show_bg=%d "
                    "show_dome=%d sea=%d underwater=%d level=%g fog=%d,%d,%d fog_len=%g,%g fog_col=%s hfog_col=%s "
                    "light_pow=%g destroyed=",
                    s, d.unitModel, d.armsNumber, d.altitudeClass, d.unitCount, d.unitSound, d.hitType, d.bombModel,
                    d.bombCount, d.bombInterval, double(d.bombValue), d.bombEffect[0], d.bombEffect[1],
                    d.bombEffect[2], d.listPosition, d.backgroundPath, d.showBackground, d.showDome, d.atSea,
                    d.underwater, double(d.seaLevel), d.fog, d.heightFog, d.snowHeightFog,
                    double(d.fogLength[0]), double(d.fogLength[1]), Colour(d.fogColor).c_str(),
                    Colour(d.heightFogColor).c_str(), double(d.effectLightPower));
        for (int i = 0; i < ov::battle3d::MAX_UNITS; ++i)
            std::printf("%d", d.destroyed[i]);
        std::printf(" damaged=");
        for (int i = 0; i < ov::battle3d::MAX_UNITS; ++i)
            std::printf("%d", d.damaged[i]);
        std::printf("\n");
        for (int g = 0; g < ov::battle3d::EFFECT_GROUPS; ++g)
            for (int k = 0; k < ov::battle3d::EFFECT_SLOTS; ++k)
                if (d.effectName[g][k][0] || d.effectSound[g][k])
                    std::printf("effect side=%d group=%d slot=%d name=%s sound=%d\n", s, g, k,
                                d.effectName[g][k][0] ? d.effectName[g][k] : "-", d.effectSound[g][k]);
    }
}

int LiveEmitters()
{
    int n = 0;
    for (CVListBase* e = CVParticleMgr::GetInstance().emitters.GetFirst(); e; e = e->GetNext())
        for (CVListBase* c = static_cast<CVParticleEmitter*>(e)->chips.GetFirst(); c; c = c->GetNext())
            n += static_cast<CVParticleEmitterChip*>(c)->active ? 1 : 0;
    return n;
}

void PrintFrame(int f, const CSceneMain& scene)
{
    const CVScreen& screen = CVScreen::GetInstance();
    const CVLight* light = CVLightMgr::GetInstance().GetFirst(-1);
    std::printf("frame=%d finished=%d cut=%d focus=%d scene_frame=%d eye=%s weather=%d time=%d light=%s "
                "fog=%s hfog=%s clear=%s fog_len=%g emitters=%d\n",
                f, scene.Finished() ? 1 : 0, scene.Cut(), scene.FocusSide(), scene.SceneFrame(),
                Vec(scene.LastEye()).c_str(), scene.Weather(), scene.TimeOfDay(),
                light ? Colour(light->diffuse).c_str() : "-", Colour(screen.fogColor).c_str(),
                Colour(CVRendererDefault::GetInstance().heightFogColor).c_str(), Colour(screen.backColor).c_str(),
                double(screen.fogFar - screen.fogNear), LiveEmitters());
}

bool ParseFrameArg(const char* text, int& frame, std::string& rest)
{
    const char* colon = std::strchr(text, ':');
    long long f = 0;
    if (!colon || !ov::rules::ParseToolInt(std::string(text, colon).c_str(), 1, 100000, f) || !colon[1])
        return false;
    frame = int(f);
    rest = colon + 1;
    return true;
}

int KeyCode(const std::string& name)
{
    for (int i = 0; i < CV_INPUT_KEY_COUNT; ++i)
        if (CV_INPUT_KEYS[i].kind == CV_INPUT_KEYBOARD && name == CV_INPUT_KEYS[i].name)
            return CV_INPUT_KEYS[i].code;
    return -1;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    std::string root, recordPath;
    long long date = 0, dayLength = 3, frames = 2000;
    bool hasDate = false, trace = false;
    std::multimap<int, std::string> keys;
    std::map<int, std::string> shots;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        int f = 0;
        std::string rest;
        if (a == "--root" && hasValue) {
            root = argv[++i];
        } else if (a == "--date" && hasValue && ov::rules::ParseToolInt(argv[i + 1], -1000000, 1000000, date)) {
            hasDate = true, ++i;
        } else if (a == "--day-length" && hasValue &&
                   ov::rules::ParseToolInt(argv[i + 1], -1000000, 1000000, dayLength)) {
            ++i;
        } else if (a == "--frames" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 1, 100000, frames)) {
            ++i;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--key" && hasValue && ParseFrameArg(argv[i + 1], f, rest) &&
                   (rest == "decide" || KeyCode(rest) >= 0)) {
            keys.emplace(f, rest), ++i;
        } else if (a == "--shot" && hasValue && ParseFrameArg(argv[i + 1], f, rest)) {
            shots[f] = rest, ++i;
        } else if (!a.empty() && a[0] != '-' && recordPath.empty()) {
            recordPath = a;
        } else {
            return BrUsage();
        }
    }
    if (recordPath.empty())
        return BrUsage();

    std::vector<uint8_t> bytes;
    if (!ToolReadFile("b3drun", recordPath, bytes))
        return 1;
    ov::rules::ZezoZovevRecord record;
    std::string error;
    if (!ParseZezoZovevRecord(bytes.data(), bytes.size(), record, error)) {
        std::fprintf(stderr, "b3drun: %s: %s\n", recordPath.c_str(), error.c_str());
        return 1;
    }

    namespace fs = std::filesystem;
    if (root.empty())
        root = (fs::weakly_canonical(fs::path(argv[0])).parent_path().parent_path() / "windowsroot").string();
    SetDataRoot((root + "/").c_str());

    CDrawDevice* device = nullptr;
    if (!shots.empty()) {
        HostD3DSetBackend(HostD3DBackend::OpenGL);
        SetWindowSize(1920, 1080);
        DrawTargetDesc desc;
        desc.width = 1920, desc.height = 1080, desc.depth = 1;
        if (!CreateDrawDevice(0, &device, &desc, 1) || !device) {
            std::fprintf(stderr, "b3drun: no OpenGL 3.3 device (try SDL_VIDEODRIVER=offscreen)\n");
            return 1;
        }
    }

    FixedClock clock;
    const CVFrameClock fixed{1.0f, 60.0f, 24.0f};
    SetFrameClockOverride(&fixed);
    CApp::SetNextClock(&clock);
    ScriptedKeys keyboard;
    CVInputMgr::GetInstance().SetSource(&keyboard);
    ov::battle3d::SetBattleEventSink(CollectEvent);

    // The weapon lookups read the game's weapon tables.
    auto doc = std::make_unique<ov::model::KVORDocument>();
    doc->initialize();
    ov::model::SetGameDocument(doc.get());

    ov::model::zqCEvent done;
    ToolBattleScreen screen{int(date), int(dayLength)};
    auto* window = new GWinHalvekRF();
    GWindow tree(0, 0, 0, 0);
    tree.SetChild(window, 146);
    window->OnCreate();
    window->SetVisible(false);
    if (hasDate)
        window->SetBattleScreen(&screen);

    window->StartZezoZovev(&record, &done);
    CSceneMain& scene = CSceneMain::GetInstance();
    const ZezoZovevSetup& setup = scene.Setup();
    for (int s = 0; s < 2; ++s)
        std::printf("side %d %d %d %d %d %d %d\n", s, setup.gameWeapon[s], setup.partIndex[s], setup.terrain[s],
                    setup.unitCount[s], setup.destroyedCount[s], setup.damagedCount[s]);
    std::printf("scene %d %d %d\n", setup.weather, setup.timeOfDay, setup.endAtLoop);
    int status = 3;
    for (int f = 1; f <= frames; ++f) {
        clock.Advance();
        keyboard.down.clear();
        for (auto [it, end] = keys.equal_range(f); it != end; ++it) {
            if (it->second == "decide")
                p_pad_inject(4, 1);
            else
                keyboard.down.push_back(KeyCode(it->second));
        }
        p_pad_update();
        // The scene runs every frame; the picture is drawn only on the frames
        // just before a shot, which is all a shot reads.
        const bool draw = device && shots.lower_bound(f) != shots.end() && shots.lower_bound(f)->first - f < 3;
        if (draw) {
            const CVColor& c = CVScreen::GetInstance().backColor;
            device->SetClearColor(DrawColorFromBytes(uint8_t(Byte(c.r)), uint8_t(Byte(c.g)), uint8_t(Byte(c.b)), 255));
            device->BeginFrame(PackedColor());
        }
        window->DrawContents(0);
        if (draw) {
            FlushMeshQueue(MESH_LIST_TARGET);
            FlushMeshQueue(MESH_LIST_MAIN);
            device->FlushQueue();
            device->SetRenderMode(7, 0);
            device->SetRenderMode(14, 0);
            FlushMeshQueue(MESH_LIST_OVERLAY);
            device->EndScene(0);
        } else {
            ClearMeshQueues();
        }
        if (trace && f == 1)
            PrintResources(scene);
        for (const std::string& e : g_events)
            if (trace)
                std::printf("event %s\n", e.c_str());
        g_events.clear();
        if (trace)
            PrintFrame(f, scene);
        else
            std::printf("frame %d finished %d\n", f, setup.finished);
        if (auto shot = shots.find(f); shot != shots.end() && device) {
            const std::vector<uint8_t> rgba = ReadBackRgba();
            if (!WriteFile(shot->second, HostEncodePngRgba(READBACK_WIDTH, READBACK_HEIGHT, rgba.data()))) {
                std::fprintf(stderr, "b3drun: cannot write %s\n", shot->second.c_str());
                status = 1;
                break;
            }
        }
        if (!window->IsVisible()) {
            std::printf("CLOSED frame %d signals %d\n", f, done.signalCount());
            status = 0;
            break;
        }
    }
    if (status == 3)
        std::fprintf(stderr, "b3drun: the window did not close\n");
    ov::battle3d::SetBattleEventSink(nullptr);
    CVInputMgr::GetInstance().SetSource(nullptr);
    CApp::SetNextClock(nullptr);
    SetFrameClockOverride(nullptr);
    if (device)
        ReleaseDrawDevice();
    CVFileMgr::ClearHooks();
    ov::model::SetGameDocument(nullptr);
    return status;
}
