// The tactical map screens' base.
#include "tactics/screen/tactics_screen_base.h"

#include "model/campaign_globals.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "rules/map/map_state.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/map_object_pools.h"
#include "tactics/tac_document.h"
#include "tactics/tactical_map.h"
#include "host/base/log.h"

#include <climits>
#include <cstdio>
#include <string>

using namespace ov::app;

namespace ov::tactics {

namespace {
// Shared by all screens and kept across them, so it can be set before one is constructed. While it
// is empty, ScenarioName falls back to the model's next scenario name.
std::string g_scenarioName;
} // namespace

GMainWinTacticsBase::GMainWinTacticsBase(int width, int height) : GMainWindowBase(width, height) {}

GMainWinTacticsBase::~GMainWinTacticsBase()
{
    ov::model::GetMapDataLoader().FreeBuffers();
    // The pieces are released while the scene that holds their group still exists.
    if (scene_)
        scene_->group.ReleaseAll();
    scene_.reset();
}

void GMainWinTacticsBase::OnCreate()
{
    // A repeated call keeps the existing scene and its pieces.
    if (!scene_)
        scene_ = std::make_unique<TacticalMapScene>();
}

GMap* GMainWinTacticsBase::MapView() const
{
    return scene_ ? &scene_->map : nullptr;
}

GUnitGroup* GMainWinTacticsBase::UnitGroup() const
{
    return scene_ ? &scene_->group : nullptr;
}

void GMainWinTacticsBase::SetScenarioName(const char* name)
{
    g_scenarioName = name ? name : "";
}

const char* GMainWinTacticsBase::ScenarioName()
{
    if (g_scenarioName.empty())
        return ov::model::NextScenarioName().c_str();
    // The pointer refers to the shared string's own buffer, so a later SetScenarioName can
    // invalidate it.
    return g_scenarioName.c_str();
}

void GMainWinTacticsBase::LoadMapView()
{
    // Cleared first so that an early return leaves MapLoaded() false, even after an earlier load
    // succeeded.
    mapLoaded_ = false;
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc || !scene_)
        return;
    ov::model::MapDataLoader& loader = ov::model::GetMapDataLoader();
    loader.LoadPictures();
    if (!loader.LoadMap(*doc, ScenarioName()))
        return; // the loader has logged the map's name and why it was refused
    // The observer sees the document before the rules services are installed and the scouted and
    // troop layers are refreshed.
    if (TacScreenObserver* observer = TacObserver())
        observer->OnMapLoaded(*doc);
    ov::rules::InstallRulesServices(*doc);
    ov::rules::rebuildScoutedLayers(*doc);
    ov::rules::refreshTroopLayers(*doc);
    mapLoaded_ = scene_->Attach();
}

void GMainWinTacticsBase::ResetUnitGroup()
{
    if (!scene_)
        return;
    scene_->group.ReleaseAll();
    scene_->group.Allocate(OBJECT_POOL_SIZE);
    scene_->group.SizeSideTables();
}

bool GMainWinTacticsBase::FindNearestFreeHex(int* col, int* row, int layer)
{
    if (!scene_ || !col || !row)
        return false;
    const GUnitGroup& group = scene_->group;
    // A free starting hex is accepted as it is, without the IsInside test the scan applies.
    if (!group.FindAt(*col, *row, layer))
        return true;
    const GMap& map = scene_->map;
    int best = INT_MAX, bestCol = -1, bestRow = -1;
    for (int r = 0; r < map.GetHeight(); ++r) {
        for (int c = 0; c < map.GetWidth(); ++c) {
            if (!map.IsInside(c, r) || group.FindAt(c, r, layer))
                continue;
            const int d = tacdoc::HexDistance(*col, *row, c, r);
            // Strictly less keeps the first hex found: with free hexes at distance 1 in rows 4 and
            // 6, row 4 wins because rows are scanned upwards from 0.
            if (d < best) {
                best = d, bestCol = c, bestRow = r;
            }
        }
    }
    // Still -1 when every hex was outside or occupied; the caller's col and row are then left
    // unchanged.
    if (bestCol < 0)
        return false;
    *col = bestCol;
    *row = bestRow;
    return true;
}

}  // namespace ov::tactics
