// The demo data as shipped: the build packs the data root into PK/P000.DAT (and
// an empty PK/P001.DAT), and the program starts from those packs alone. Sound,
// music, voice and movie files are opened on disk by the sound code, so they
// stay loose and are not in the pack.
#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/core/pack.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/d3d9/d3d9.h"
#include "host/dsound/dsound.h"
#include "host/window/host_window.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/scenario_state.h"
#include "platform/frame_hooks.h"
#include "platform/p_system.h"
#include "platform/winmain.h"

#include "../platform/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;
using namespace ov::core;
using namespace ov::host;

// The UI link's view of the loading layout (shell_ui_link.cpp).
namespace ov::platform {
UIPlayer* ShellLoadingLayout();
}

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltRoot = fs::path(OSTREVAN_BINARY_DIR) / "windowsroot";

// Top-level folders of the data root that the pack leaves out: the packs
// themselves, and the files the sound code opens on disk.
bool LeftOutOfThePack(const std::string& topFolder)
{
    std::string up = topFolder;
    for (char& c : up)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up == "PK" || up == "SOUND" || up == "BGM" || up == "VOICE" || up == "MOVIE";
}

// The big bench map and the parade of unit pictures are built loose for the
// benchmarks and the tactical goldens and never shipped.
bool IsBenchMap(const fs::path& rel)
{
    return rel.generic_string() == "Map/MAP3W.JQM" || rel.generic_string() == "Map/PARADE.JQM";
}

// Key -> unpacked size, as `grpk list` prints them; false when grpk fails.
bool ListPack(const fs::path& pack, std::map<uint32_t, uint32_t>* entries, std::string* output)
{
    const std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/bin/grpk list '" + pack.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        *output += line;
        unsigned key = 0, size = 0, packed = 0;
        if (std::sscanf(line, "%x %u %u", &key, &size, &packed) == 3)
            (*entries)[key] = size;
    }
    return pclose(p) == 0;
}

TEST(DemoPacks, TheFirstPackHoldsEveryDemoFileReadThroughTheDataFiles)
{
    std::map<uint32_t, uint32_t> listed;
    std::string output;
    ASSERT_TRUE(ListPack(kBuiltRoot / "PK/P000.DAT", &listed, &output)) << output;

    std::map<uint32_t, uint32_t> loose;
    std::map<uint32_t, std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kBuiltRoot)) {
        if (!e.is_regular_file())
            continue;
        const fs::path rel = e.path().lexically_relative(kBuiltRoot);
        if (LeftOutOfThePack(rel.begin()->string()) || IsBenchMap(rel))
            continue;
        const uint32_t key = MakePackKey(rel.generic_string().c_str());
        loose[key] = static_cast<uint32_t>(e.file_size());
        names[key] = rel.generic_string();
    }
    ASSERT_GT(loose.size(), 50u) << "the demo data root looks unbuilt";
    for (const auto& [key, size] : loose) {
        auto it = listed.find(key);
        if (it == listed.end())
            ADD_FAILURE() << names[key] << " is not in PK/P000.DAT";
        else
            EXPECT_EQ(it->second, size) << names[key];
    }
    for (const auto& [key, size] : listed)
        EXPECT_TRUE(loose.count(key)) << "PK/P000.DAT holds a key no loose file has: " << std::hex << key;

    // The second pack is there, valid and empty.
    std::map<uint32_t, uint32_t> second;
    output.clear();
    EXPECT_TRUE(ListPack(kBuiltRoot / "PK/P001.DAT", &second, &output)) << output;
    EXPECT_TRUE(second.empty());
}

int Frame()
{
    return GetPSystem() ? GetPSystem()->frameCounter + 1 : 0;
}

// What the run from the packs saw.
struct Seen
{
    int loadingLayer = -1;
    bool nowLoadingShown = false;
    size_t texturesWhileLoading = 0;
    bool initialised = false;
    std::vector<std::string> missingTables;
    int weapons = 0;
    std::string text1;
    bool mapLoaded = false;
    std::string mapError;
} g_seen;

size_t CountCalls(const char* op)
{
    return static_cast<size_t>(std::count_if(HostD3DLog().begin(), HostD3DLog().end(),
                                             [&](const HostD3DCall& c) { return c.op == op; }));
}

// The document's start-up on the running program: tables, system texts and a
// scenario map, all read through the data files.
void StartTheDocument()
{
    auto doc = std::make_unique<ov::model::KVORDocument>();
    doc->scenario().Reset();
    g_seen.initialised = doc->initialize();
    g_seen.missingTables = doc->missingFiles();
    g_seen.weapons = doc->tables().getWeaponCount();
    if (const char* text = GetTextDataMgr()->GetText(1))
        g_seen.text1 = text;
    ov::model::MapDataLoader loader;
    g_seen.mapLoaded = loader.LoadMap(*doc, "MAP2.JQM");
    g_seen.mapError = loader.lastError();
}

class PackedStart : public ::testing::Test
{
protected:
    shelltest::TempProgramDir dir;

    void SetUp() override
    {
        HostWindowUseOpenGL(false);
        HostD3DSetBackend(HostD3DBackend::Recording);
        DsSetOutput(DsOutput::Null);
        const std::string runtime = (dir.path / "run").string();
        fs::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // A data root that holds the two packs and nothing else.
        const fs::path root = dir.path / "windowsroot";
        fs::create_directories(root / "PK");
        for (const char* pack : {"P000.DAT", "P001.DAT"})
            fs::copy_file(kBuiltRoot / "PK" / pack, root / "PK" / pack);
        SetDataRoot(root.string().c_str());
        ResetShellHooks();
        ShellSetMessageBoxHook([](HWND, const char*, const char*, UINT) { return 1; });
        CreateTextDataMgr();
    }
    void TearDown() override
    {
        DestroyTextDataMgr();
        ShellSetMessageBoxHook(nullptr);
        ResetShellHooks();
    }
};

TEST_F(PackedStart, TheProgramStartsFromThePacksAlone)
{
    g_seen = Seen{};
    ShellAppHooks app;
    app.loaderDone = [] {
        const int f = Frame();
        if (f == 3) {
            UIPlayer* layout = ShellLoadingLayout();
            g_seen.loadingLayer = layout ? GetUIPlayerMgr()->LayerOf(layout) : -1;
            UIBaseObject* now = layout ? layout->FindObject(CalcNameHash("LOAD_CNT_NOW_LOADING")) : nullptr;
            g_seen.nowLoadingShown = now && now->IsVisible();
            g_seen.texturesWhileLoading = CountCalls("CreateTexture");
            StartTheDocument();
        }
        return f >= 4;
    };
    app.appStep = [] {
        p_request_quit("harness");
        return 0;
    };
    RegisterAppHooks(app);
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);

    // The loading layout came from the pack, with its pictures.
    EXPECT_EQ(g_seen.loadingLayer, 8);
    EXPECT_TRUE(g_seen.nowLoadingShown);
    EXPECT_GT(g_seen.texturesWhileLoading, 0u);
    // Tables, system texts and a scenario map too.
    EXPECT_TRUE(g_seen.initialised);
    EXPECT_TRUE(g_seen.missingTables.empty()) << g_seen.missingTables.front();
    EXPECT_GT(g_seen.weapons, 0);
    EXPECT_EQ(g_seen.text1, "Hello, Ostrevan!");
    EXPECT_TRUE(g_seen.mapLoaded) << g_seen.mapError;
    // Nothing but the packs (and the save folder) is next to the program.
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.path / "windowsroot"))
        if (e.is_regular_file())
            files.push_back(e.path().lexically_relative(dir.path / "windowsroot").generic_string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"PK/P000.DAT", "PK/P001.DAT"}));
}

} // namespace
