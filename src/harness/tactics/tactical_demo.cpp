#include "harness/tactics/tactical_demo.h"

#include "engine/core/data_file.h"
#include "engine/gfx/draw_surface.h"
#include "engine/gfx/screen_size.h"
#include "engine/ui/text_table.h"
#include "host/d3d9/d3d9.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_images.h"
#include "model/map_loader.h"
#include "model/scenario_state.h"
#include "platform/draw/draw_device_body.h"
#include "tactics/effects.h"
#include "tactics/static_objects.h"
#include "tactics/tac_document.h"

#include <filesystem>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace ov::tactics {

TacticalDemo::TacticalDemo() = default;

TacticalDemo::~TacticalDemo()
{
    scene.reset();
    if (ov::model::GetGameDocument() == doc.get())
        ov::model::SetGameDocument(nullptr);
    ov::model::SetTerrainClockSource(nullptr);
}

bool TacticalDemo::Load(const std::string& root, const std::string& mapName)
{
    if (!std::filesystem::is_directory(root)) {
        error_ = "data root " + root + " not found";
        return false;
    }
    SetDataRoot(root.c_str());
    doc = std::make_unique<ov::model::KVORDocument>();
    doc->scenario().Reset();
    doc->initialize();
    ov::model::SetGameDocument(doc.get());
    std::string name = mapName;
    if (name.find('.') == std::string::npos)
        name += ".JQM";
    ov::model::MapDataLoader& loader = ov::model::GetMapDataLoader();
    loader.LoadPictures();
    if (!loader.LoadMap(*doc, name.c_str())) {
        error_ = "map " + name + ": " + loader.lastError();
        return false;
    }
    // The system texts (the symbols that decorate place labels), once.
    if (!GetTextDataMgr()) {
        CreateTextDataMgr();
        std::vector<uint8_t> texts;
        if (GetDrawFileReader()("MES/SYS.DAT", &texts) && !texts.empty())
            GetTextDataMgr()->Load(texts.data(), texts.size(), "SYS");
    }
    tacdoc::SetViewSide(0); // the demo shows the map as side 0 sees it
    scene = std::make_unique<TacticalMapScene>();
    return true;
}

void TacticalDemo::SetNight(bool night)
{
    const int day = doc ? doc->map().mapHeader().GetDayLength() : 1;
    ov::model::SetTerrainClockSource([night](ov::model::TerrainClock& c) {
        c.time = night ? 3 : 0;
        c.timeStep = night ? 3 : 0;
        return true;
    });
    SetObjectClock(night ? (day > 0 ? day : 1) : 0, day);
}

bool TacticalDemo::Select(int col, int row)
{
    if (!scene)
        return false;
    GOUnit* piece = scene->group.PickAtHex(MakeHexPos(col, row, 0));
    if (!piece)
        return false;
    GMap& map = scene->map;
    for (int r = 0; r < doc->map().mapHeight(); ++r)
        for (int c = 0; c < doc->map().mapWidth(); ++c) {
            const int d = HexDistanceOffset(col, row, c, r);
            if (d >= 1 && d <= 3) {
                doc->map().getHexMark(c, r) |= 1;
                map.SetMark(0, c, r);
            }
        }
    map.SetSelectedPiecePresent(true);
    map.SetViewMode(1);
    map.SetCursorVisible(true);
    map.SetCursor(col, row);
    return true;
}

std::string DefaultTacticalDataRoot(const char* argv0)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (argv0) {
        const fs::path exe = fs::absolute(argv0, ec);
        const fs::path next = exe.parent_path().parent_path() / "windowsroot";
        if (fs::is_directory(next, ec))
            return next.string();
    }
    return "windowsroot";
}

bool OpenTacticalDrawDevice(bool recording, CDrawDevice** out)
{
    HostD3DSetBackend(recording ? HostD3DBackend::Recording : HostD3DBackend::OpenGL);
    SetWindowSize(1920, 1080);
    DrawTargetDesc desc;
    desc.width = 1920;
    desc.height = 1080;
    desc.depth = 1;
    return CreateDrawDevice(0, out, &desc, 1);
}

}  // namespace ov::tactics
