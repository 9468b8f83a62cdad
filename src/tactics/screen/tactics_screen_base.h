// GMainWinTacticsBase: the base of the screens that show a tactical map. It
// owns the map scene (the hex map view, the unit group and the piece pools)
// and offers the operations the screens share: loading the scenario's map
// view, resetting the unit group and finding the nearest free hex.
#pragma once

#include "app/main_window_base.h"

#include <memory>

namespace ov::tactics {

class TacticalMapScene;
class GMap;
class GUnitGroup;

class GMainWinTacticsBase : public ov::app::GMainWindowBase
{
public:
    GMainWinTacticsBase(int width, int height);
    ~GMainWinTacticsBase() override;

    virtual void _InitSlg() = 0;
    // Loads the scenario's map into the document and sizes the view to it.
    virtual void LoadMapView();
    // Clears the unit group and gives it room for 1600 pieces again.
    virtual void ResetUnitGroup();
    virtual int Hook92(int, int) { return 0; }
    // Keeps the hex when no piece of the layer stands there; otherwise the
    // nearest hex of the map without one (the first found on a tie). False
    // when there is none.
    virtual bool FindNearestFreeHex(int* col, int* row, int layer);
    void OnCreate() override;

    TacticalMapScene* Scene() const { return scene_.get(); }
    // Whether the last LoadMapView found and loaded the scenario's map.
    bool MapLoaded() const { return mapLoaded_; }
    GMap* MapView() const;
    GUnitGroup* UnitGroup() const;
    // The scenario the screen plays ("MAP2.JQM"); set before the screen is made.
    static void SetScenarioName(const char* name);
    static const char* ScenarioName();

private:
    std::unique_ptr<TacticalMapScene> scene_;
    bool mapLoaded_ = false;
};

}  // namespace ov::tactics
