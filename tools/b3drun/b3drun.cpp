// b3drun: shows one fight record in the 3D battle window, headless.
//
//   b3drun [--root DIR] RECORD [--date T --day-length D] [--frames N]
//
// RECORD is a 524-byte fight record. The window runs in a bare window tree
// over the data root DIR (default: the windowsroot folder next to the
// program's folder); with --date it reaches a screen whose date has the
// time value T and whose map has day length D (default 3). The stand-in
// scene finishes in frame N (default 1). Prints what the window wrote into
// the scene's set-up:
//   side S WEAPON PART TERRAIN UNITS DESTROYED DAMAGED
//   scene WEATHER TIME LOOP
// then "frame F finished X" for every drawn frame, and
// "CLOSED frame F signals S" when the window has closed. Exit 0; 1 for a
// record that cannot be read; 2 for bad arguments; 3 when the window did
// not close within N + 100 frames.
#include "battle3d/halvek_window.h"
#include "battle3d/record_file.h"
#include "battle3d/scene_main.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "model/document_event.h"
#include "rules/tool_map_setup.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int BrUsage()
{
    std::fprintf(stderr, "usage: b3drun [--root DIR] RECORD [--date T --day-length D] [--frames N]\n");
    return 2;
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

} // namespace

int main(int argc, char** argv)
{
    std::string root, recordPath;
    long long date = 0, dayLength = 3, frames = 1;
    bool hasDate = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--root" && hasValue) {
            root = argv[++i];
        } else if (a == "--date" && hasValue && ov::rules::ParseToolInt(argv[i + 1], -1000000, 1000000, date)) {
            hasDate = true, ++i;
        } else if (a == "--day-length" && hasValue &&
                   ov::rules::ParseToolInt(argv[i + 1], -1000000, 1000000, dayLength)) {
            ++i;
        } else if (a == "--frames" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 1, 100000, frames)) {
            ++i;
        } else if (!a.empty() && a[0] != '-' && recordPath.empty()) {
            recordPath = a;
        } else {
            return BrUsage();
        }
    }
    if (recordPath.empty())
        return BrUsage();

    std::ifstream in(recordPath, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ov::rules::ZezoZovevRecord record;
    std::string error;
    if (!in && bytes.empty()) {
        std::fprintf(stderr, "b3drun: %s cannot be read\n", recordPath.c_str());
        return 1;
    }
    if (!ParseZezoZovevRecord(bytes.data(), bytes.size(), record, error)) {
        std::fprintf(stderr, "b3drun: %s: %s\n", recordPath.c_str(), error.c_str());
        return 1;
    }

    namespace fs = std::filesystem;
    if (root.empty())
        root = (fs::weakly_canonical(fs::path(argv[0])).parent_path().parent_path() / "windowsroot").string();
    SetDataRoot((root + "/").c_str());

    ToolBattleScreen screen{int(date), int(dayLength)};
    BattleStandinApp::SetPlaybackLength(int(frames));
    auto* window = new GWinHalvekRF();
    GWindow tree(0, 0, 0, 0);
    tree.SetChild(window, 146);
    window->OnCreate();
    window->SetVisible(false);
    if (hasDate)
        window->SetBattleScreen(&screen);

    ov::model::zqCEvent done;
    window->StartZezoZovev(&record, &done);
    const ZezoZovevSetup& setup = CSceneMain::GetInstance().Setup();
    for (int s = 0; s < 2; ++s)
        std::printf("side %d %d %d %d %d %d %d\n", s, setup.gameWeapon[s], setup.partIndex[s], setup.terrain[s],
                    setup.unitCount[s], setup.destroyedCount[s], setup.damagedCount[s]);
    std::printf("scene %d %d %d\n", setup.weather, setup.timeOfDay, setup.endAtLoop);
    int status = 3;
    for (int f = 1; f <= frames + 100; ++f) {
        window->DrawContents(0);
        std::printf("frame %d finished %d\n", f, setup.finished);
        if (!window->IsVisible()) {
            std::printf("CLOSED frame %d signals %d\n", f, done.signalCount());
            status = 0;
            break;
        }
    }
    if (status != 0)
        std::fprintf(stderr, "b3drun: the window did not close\n");
    CVFileMgr::ClearHooks();
    return status;
}
