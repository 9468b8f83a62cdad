// Golden pictures of the tactical map through the map pass, GDraw and the
// real draw device: MAP1 with the grid and the cursor; MAP2 with owner
// borders, stack marks, a selected piece with its move range, hostile
// pieces, an effect, fog and a broken base; MAP2 by night; the top-left of
// MAP3; ECM and interception zones on MAP2; the parade of every unit class by
// day and night. The clock and the random numbers are pinned.
#include "app/gdraw.h"
#include "engine/core/c_rand.h"
#include "gfx/draw_fixture.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "rules/search/mark_procs.h"
#include "tactics/effects.h"
#include "tactics/static_objects.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "harness/tactics/tactical_demo.h"
#include "tactics/unit_images.h"

#include <gtest/gtest.h>

#include "support/golden.h"

using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;
using namespace ov::tactics;


namespace {

struct Scene
{
    const char* golden;
    const char* map;
    bool night;
    std::function<void(TacticalDemo&)> touch;
    MapPassView view;
};

MapPassView View(int zoom, int scrollX, int scrollY)
{
    MapPassView v;
    v.zoom = zoom;
    v.scrollX = scrollX;
    v.scrollY = scrollY;
    return v;
}

void Map2Marks(TacticalDemo& d)
{
    d.Select(2, 4);
    d.scene->map.StartEffect(6, 5, 1);
    for (int i = 0; i < 3; ++i)
        d.scene->map.UpdateEffects();
    d.scene->isHexHidden = [](int col, int) { return col >= 12; };
    // The neutral city at (4, 1) lies in ruins.
    const int base = tacdoc::HexBase(4, 1);
    if (base >= 0)
        d.doc->bases().getBase(base).destroyed = 1;
}

// Side 0's countermeasures around its capital and an enemy's interception
// zone in the east, as the rules' ring walks mark them, shown for all sides.
void Map2Zones(TacticalDemo& d)
{
    ov::model::KVORDocument& doc = *d.doc;
    ov::rules::KVORHexRangeSetEcm(doc, 0, true, 0).run(2, 5, 2);
    ov::rules::KVORHexRangeSetIntercept(doc, 1, 0, true, false, 2).run(9, 6, 3);
    doc.turn().setRuleOption(ov::model::kOption41Interception, 1);
    doc.map().displaySettings().overlayMaskA = 7;
    doc.map().displaySettings().overlayMaskB = 7;
    tacdoc::PublishZones(tacdoc::ZoneLayer::Ecm);
    tacdoc::PublishZones(tacdoc::ZoneLayer::Intercept);
}

} // namespace

TEST(TacticsGolden, DemoMapsThroughTheMapPass)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    CDrawDevice* dev = scope.device;
    SetTacTickSource([] { return 12345u; });
    const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
    const Scene scenes[] = {
        {"tactics_map1", "MAP1", false,
         [](TacticalDemo& d) {
             d.doc->map().displaySettings().viewToggle = 1;
             d.scene->map.SetCursorVisible(true);
             d.scene->map.SetCursor(3, 3);
         },
         View(100, -16, -60)},
        {"tactics_map2", "MAP2", false, Map2Marks, View(80, -16, -64)},
        {"tactics_map2_night", "MAP2", true, Map2Marks, View(80, -16, -64)},
        {"tactics_map2_zones", "MAP2", false, Map2Zones, View(80, -16, -64)},
        {"tactics_map3_topleft", "MAP3", false, [](TacticalDemo&) {}, View(100, -8, -56)},
        // Every unit class the demo draws, over seven sides, by day and night.
        {"tactics_parade", "PARADE", false, [](TacticalDemo&) {}, View(100, -16, -60)},
        {"tactics_parade_night", "PARADE", true, [](TacticalDemo&) {}, View(80, -16, -64)},
    };
    for (const Scene& s : scenes) {
        ov::core::CSrand(1);
        TacticalDemo demo;
        ASSERT_TRUE(demo.Load(root, s.map)) << demo.error();
        demo.SetNight(s.night);
        ASSERT_TRUE(demo.Attach());
        s.touch(demo);
        for (int f = 0; f < 4; ++f)
            demo.scene->Step();
        BeginGoldenFrame(dev, DrawColorFromBytes(20, 24, 32, 255));
        GDraw draw(0);
        SetGDraw(&draw);
        draw.BeginScene();
        demo.scene->DrawFrame(draw, s.view);
        draw.EndScene();
        const std::string problem = GoldenCompare(s.golden);
        EXPECT_TRUE(problem.empty()) << s.golden << ": " << problem;
        SetGDraw(nullptr);
        dev->EndScene(0);
        dev->Present();
    }
    ReleaseUnitImages();
    DestroyEffectImages();
    ReleaseObjectImages();
    SetTacTickSource(nullptr);
}
