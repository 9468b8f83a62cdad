// scene3d: the 3D demo scene and actor poses from the command line.
//   scene3d run [FRAMES]              the demo in a window (600 frames by default)
//   scene3d shots DIR FRAME...       headless: the pictures after those frames,
//                                    DIR/scene3d_<frame>.png (480 x 270, box-filtered)
//   scene3d pose MODEL N [L=A...]    an actor of MODEL stepped N frames of one
//                                    frame each, animation A on layer L: per step
//                                    the layer times and every node's world position
//   scene3d filter OUT.TGA           the demo's filter picture
// Data come from the windowsroot folder next to the program (or one up).
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/readback.h"
#include "harness/gfx/scene3d_demo.h"
#include "engine/gfx/screen_size.h"
#include "harness/ui/ui_app_services.h"
#include "host/d3d9/d3d9.h"
#include "host/base/image_codec.h"
#include "platform/draw/draw_device_body.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "tool_args.h"

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

void UseDataRoot()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (const auto& candidate : {exe / "windowsroot", exe.parent_path() / "windowsroot"})
        if (std::filesystem::is_directory(candidate, ec)) {
            std::string root = candidate.string() + "/";
            SetDataRoot(root.c_str());
            CVFileMgr::GetInstance().SetRootPath(root.c_str());
            return;
        }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Runs the demo; after each frame listed in `shots` (or every frame when
// windowed) the picture is written or presented.
int RunDemo(int frames, const std::set<int>& shots, const std::string& dir, bool windowed)
{
    HostD3DSetBackend(HostD3DBackend::OpenGL);
    SetWindowSize(1920, 1080);
    DrawTargetDesc desc;
    desc.width = 1920, desc.height = 1080, desc.depth = 1;
    CDrawDevice* device = nullptr;
    if (!CreateDrawDevice(0, &device, &desc, 1) || !device) {
        std::fprintf(stderr, "scene3d: no OpenGL 3.3 device (try SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    int rc = 0;
    {
        CVDemoApp demo(&GetUIAppServices());
        if (!demo.Start()) {
            std::fprintf(stderr, "scene3d: the demo data (DEMO3D, PARTICLE, BG) is missing under %s\n",
                         GetDataRoot());
            rc = 1;
        }
        for (int f = 1; rc == 0 && f <= frames; ++f) {
            demo.Step();
            if (shots.count(f)) {
                std::string path = dir + "/scene3d_" + std::to_string(f) + ".png";
                std::vector<uint8_t> rgba = ReadBackRgba();
                if (!WriteFile(path, HostEncodePngRgba(READBACK_WIDTH, READBACK_HEIGHT, rgba.data()))) {
                    std::fprintf(stderr, "scene3d: cannot write %s\n", path.c_str());
                    rc = 1;
                }
            }
            if (windowed) {
                device->Present();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        }
    }
    ReleaseDrawDevice();
    return rc;
}

int Pose(const char* modelPath, int steps, int argc, char** argv)
{
    CVModel* model = CVModelMgr::GetInstance().Load(CVPath(modelPath), -1);
    if (!model || model->nodes.GetCount() == 0) {
        std::fprintf(stderr, "scene3d: cannot load model %s\n", modelPath);
        return 1;
    }
    const CVFrameClock fixed{1.0f, 60.0f, 24.0f};
    SetFrameClockOverride(&fixed);
    CVActor actor(0);
    actor.SetModel(model);
    for (int i = 0; i < argc; ++i) {
        int layer = 0, anim = 0;
        if (std::sscanf(argv[i], "%d=%d", &layer, &anim) != 2 || layer < 0 || layer > 3) {
            std::fprintf(stderr, "scene3d: bad layer setting %s (LAYER=ANIM)\n", argv[i]);
            SetFrameClockOverride(nullptr);
            return 2;
        }
        actor.SetAnimation(layer, anim);
    }
    for (int s = 1; s <= steps; ++s) {
        actor.Step(1.0f / 60.0f);
        std::printf("step %d time", s);
        for (int l = 0; l < 4; ++l)
            std::printf(" %g", actor.animState.animTime[l][0]);
        std::printf("\n");
        for (CVActorNode* n = actor.GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext())) {
            CVVector3 p = n->GetWorldPosition();
            std::printf("  %s %g %g %g\n", n->modelNode->name.GetString(), p.x, p.y, p.z);
        }
    }
    SetFrameClockOverride(nullptr);
    return 0;
}

} // namespace

constexpr char kToolUsage[] = "usage: scene3d run [FRAMES] | shots DIR FRAME... | pose MODEL N [LAYER=ANIM...] | filter OUT\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2)
        return ToolUsageError(kToolUsage); // the window opens only when asked for
    const std::string cmd = argv[1];
    if (cmd == "filter" && argc == 3)
        return WriteDemoFilter(argv[2]) ? 0 : 1;
    UseDataRoot();
    if (cmd == "pose" && argc >= 4) {
        int rc = Pose(argv[2], std::atoi(argv[3]), argc - 4, argv + 4);
        CVModelMgr::GetInstance().ReleaseGroup(-1);
        return rc;
    }
    if (cmd == "shots" && argc >= 4) {
        std::set<int> shots;
        for (int i = 3; i < argc; ++i)
            shots.insert(std::atoi(argv[i]));
        return RunDemo(*shots.rbegin(), shots, argv[2], false);
    }
    if (cmd == "run" && argc <= 3)
        return RunDemo(argc == 3 ? std::atoi(argv[2]) : 600, {}, "", true);
    return ToolUsageError(kToolUsage);
}
