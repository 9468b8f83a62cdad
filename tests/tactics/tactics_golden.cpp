// Golden pictures of the tactical map through the map pass, GDraw and the
// real draw device: MAP1 with the grid and the cursor; MAP2 with owner
// borders, stack marks, a selected piece with its move range, hostile
// pieces, an effect, fog and a broken base; MAP2 by night; the top-left of
// MAP3; ECM and interception zones on MAP2; the parade of every unit class by
// day and night. The clock and the random numbers are pinned. Also: every
// side plate stays inside its hex at every zoom; every troop of every side
// carries its side's plate, whichever side views the map; the terrain drawn
// from its cache is the picture drawn directly, frame after frame.
#include "app/gdraw.h"
#include "app/gimage.h"
#include "engine/core/c_rand.h"
#include "engine/core/data_file.h"
#include "gfx/draw_fixture.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "rules/search/mark_procs.h"
#include "tactics/effects.h"
#include "tactics/hex_geometry.h"
#include "tactics/map_object.h"
#include "tactics/static_objects.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "harness/tactics/tactical_demo.h"
#include "tactics/terrain_cache.h"
#include "tactics/unit_group.h"
#include "tactics/unit_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// Every unit picture's plate, drawn where the piece draws it (2 left of and
// 9 above the hex, 9 higher for the lifted aircraft, at both ends of the
// bob, mirrored for a hostile piece), stays inside its own hex at every
// zoom: a plate that spills over a neighbour hides that hex's ground. The
// plates are side 0's blue on black; every pixel of them must map back into
// the hexagon of the piece whose picture rectangle holds it. A solid orange
// box drawn over one hex's box in the same pass gives the map-to-screen
// shift.
TEST(TacticsGolden, PlatesStayInsideTheirHexAtEveryZoom)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    CDrawDevice* dev = scope.device;
    const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
    ov::core::SetDataRoot(root.c_str());
    ASSERT_TRUE(LoadUnitImages());
    GImage box;
    ASSERT_TRUE(box.Load("/UI/DEMO/TILE.QVA"));
    constexpr int kPictures = UNIT_IMAGE_COUNT - 1; // pictures 1-53
    constexpr int kBatch = 18;                      // six columns of three rows at a time
    struct Piece
    {
        GMapObject host;
        GOShape plate;
        int picture = 0, x = 0, y = 0;
    };
    std::vector<Piece> pieces(kBatch);
    for (int i = 0; i < kBatch; ++i) {
        Piece& p = pieces[size_t(i)];
        // Two hexes apart, so no two pictures' rectangles meet.
        const int col = 2 * (i % 6) + 1, row = 2 * (i / 6) + 1;
        p.host.SetHexPos(col, row, 0);
        p.host.SetDepthRow(row);
        HexToPixelXY(col, row, &p.x, &p.y);
    }
    const int originX = 20, originY = 60, boxX = 0, boxY = 100;
    std::string problems;
    for (const int zoom : {45, 80, 100, 150, 200})
        for (const int bob : {-1, 2})
            for (int first = 1; first <= kPictures; first += kBatch) {
                BeginGoldenFrame(dev, DrawColorFromBytes(0, 0, 0, 255));
                GDraw draw(0);
                SetGDraw(&draw);
                draw.BeginScene();
                draw.SetPairValue(originX, originY);
                draw.SetScale(0, float(zoom) / 100.0f);
                DrawPacket boxPacket;
                InitDrawPacket(&boxPacket, boxX, boxY, 0, &box, 0);
                boxPacket.width = HEX_WIDTH;
                boxPacket.height = HEX_HEIGHT;
                draw.QueuePacket(&boxPacket);
                for (int i = 0; i < kBatch; ++i) {
                    Piece& p = pieces[size_t(i)];
                    p.picture = first + i <= kPictures ? first + i : 0;
                    if (!p.picture)
                        continue;
                    p.plate.Attach(&p.host, p.picture, 0);
                    p.plate.SetOffset(-2, bob - 9 + UnitImageLift(p.picture));
                    p.plate.Draw(&draw, p.picture % 2 == 1);
                }
                draw.DrawPackets(nullptr);
                draw.EndScene();
                const std::vector<uint8_t> img = GoldenReadBack();
                SetGDraw(nullptr);
                dev->EndScene(0);
                dev->Present();
                auto at = [&](int x, int y) { return &img[(size_t(y) * GOLDEN_WIDTH + size_t(x)) * 4]; };
                // The orange box: screen = shift + scale x map.
                int bx0 = GOLDEN_WIDTH, bx1 = -1, by0 = GOLDEN_HEIGHT, by1 = -1;
                for (int y = 0; y < GOLDEN_HEIGHT; ++y)
                    for (int x = 0; x < GOLDEN_WIDTH; ++x) {
                        const uint8_t* c = at(x, y);
                        if (c[0] > 150 && c[2] < 100)
                            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y),
                            by1 = std::max(by1, y);
                    }
                const std::string frame = "zoom " + std::to_string(zoom) + " bob " + std::to_string(bob) +
                                          " pictures from " + std::to_string(first) + ": ";
                if (bx1 < 0) {
                    problems += frame + "no box\n";
                    continue;
                }
                // The 2D pass draws the map at twice its pixels on the 1920 x
                // 1080 screen, times the zoom; the box must agree.
                const float scale = 2.0f * float(zoom) / 100.0f;
                if (std::abs(float(bx1 + 1 - bx0) - scale * float(HEX_WIDTH)) > 2.0f) {
                    problems += frame + "the box is " + std::to_string(bx1 + 1 - bx0) + " pixels wide\n";
                    continue;
                }
                const float shiftX = float(bx0) - scale * float(boxX), shiftY = float(by0) - scale * float(boxY);
                int plated = 0, outside = 0;
                std::string where;
                for (int y = 0; y < GOLDEN_HEIGHT; ++y)
                    for (int x = 0; x < GOLDEN_WIDTH; ++x) {
                        const uint8_t* c = at(x, y);
                        if (c[2] < 64 || c[0] > 40 || c[1] > 40)
                            continue;
                        ++plated;
                        const float mx = (float(x) + 0.5f - shiftX) / scale;
                        const float my = (float(y) + 0.5f - shiftY) / scale;
                        const Piece* owner = nullptr;
                        for (const Piece& p : pieces) {
                            const int top = p.y - 9 + UnitImageLift(p.picture) + bob;
                            if (p.picture && mx >= float(p.x - 4) && mx <= float(p.x + 36) &&
                                my >= float(top - 2) && my <= float(top + 29))
                                owner = &p;
                        }
                        // One screen pixel of slack for the filtered edges.
                        const float slack = 1.0f / scale;
                        bool inside = false;
                        if (owner) {
                            const float dx = mx - float(owner->x), dy = my - float(owner->y);
                            const float slope = 6.0f * std::abs(dx - 16.0f) / 16.0f;
                            inside = dx >= -slack && dx <= float(HEX_WIDTH) + slack && dy >= slope - slack &&
                                     dy <= float(HEX_HEIGHT) - slope + slack;
                        }
                        if (!inside && outside++ == 0)
                            where = "screen (" + std::to_string(x) + ", " + std::to_string(y) + ")" +
                                    (owner ? " picture " + std::to_string(owner->picture) +
                                                 " hex offset (" + std::to_string(int(std::floor(mx - float(owner->x)))) +
                                                 ", " + std::to_string(int(std::floor(my - float(owner->y)))) + ")"
                                           : " no picture");
                    }
                if (plated == 0 || outside > 0)
                    problems += frame + std::to_string(plated) + " plate pixels, " + std::to_string(outside) +
                                " outside their hex, first " + where + "\n";
            }
    EXPECT_TRUE(problems.empty()) << problems;
    ReleaseUnitImages();
}

// Every valid troop of every side, on the demo maps and whichever side's
// view the map shows, carries its plate: the picture's plate in its own
// side's colour, mirrored with the piece when the side is hostile to the
// viewer. The viewer's own side draws no plate colour (its pieces face
// right, unplated) until the option to show the own side's plates is on.
TEST(TacticsGolden, EveryTroopOfEverySideCarriesItsSidePlate)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    CDrawDevice* dev = scope.device;
    SetTacTickSource([] { return 12345u; });
    // The option goes back off however the test ends.
    struct OwnPlatesOff
    {
        ~OwnPlatesOff() { GetTacDisplayState().plateOwnSide = 0; }
    } ownPlatesOff;
    const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
    for (const char* name : {"MAP1", "MAP2", "PARADE"}) {
        ov::core::CSrand(1);
        TacticalDemo demo;
        ASSERT_TRUE(demo.Load(root, name)) << demo.error();
        ASSERT_TRUE(demo.Attach());
        GUnitGroup& group = demo.scene->group;
        auto valid = [](const GOUnit* p) { return p && p->GetTroop() && p->GetTroop()->IsValid(); };
        std::vector<int> sides;
        for (int i = 0; i < group.GetCount(); ++i)
            if (const GOUnit* p = group.At(i);
                valid(p) && std::find(sides.begin(), sides.end(), p->GetSide()) == sides.end())
                sides.push_back(p->GetSide());
        ASSERT_GE(sides.size(), 2u) << name;
        // No valid troop of a side taking part is left without its piece.
        for (int side = 0; side < 8; ++side)
            for (int j = 0; tacdoc::IsSideTakingPart(side) && j < tacdoc::TroopCount(side); ++j)
                if (const ov::model::TroopRecord* t = tacdoc::Troop(side, j); t && t->IsValid()) {
                    EXPECT_NE(group.FindByTroop(side, j), nullptr) << name << " side " << side << " troop " << j;
                }
        std::vector<int> views = sides;
        views.push_back(8); // no side's view
        for (const int view : views)
            for (const uint8_t showOwn : {0, 1}) {
                tacdoc::SetViewSide(view);
                GetTacDisplayState().plateOwnSide = showOwn;
                BeginGoldenFrame(dev, DrawColorFromBytes(20, 24, 32, 255));
                GDraw draw(0);
                SetGDraw(&draw);
                draw.BeginScene();
                demo.scene->DrawFrame(draw, View(80, -16, -64));
                draw.EndScene();
                SetGDraw(nullptr);
                dev->EndScene(0);
                dev->Present();
                int checked = 0;
                for (int i = 0; i < group.GetCount(); ++i) {
                    const GOUnit* p = group.At(i);
                    if (!valid(p))
                        continue;
                    const int side = p->GetSide();
                    const std::string what = std::string(name) + " view " + std::to_string(view) + " show own " +
                                             std::to_string(showOwn) + " side " + std::to_string(side) +
                                             " troop " + std::to_string(p->GetTroopIndex());
                    ASSERT_GE(side, 0) << what;
                    ASSERT_LE(side, 7) << what;
                    const GOShape* plate = p->GetPlate();
                    ASSERT_NE(plate, nullptr) << what;
                    ++checked;
                    const DrawPacket& packet = plate->GetPacket();
                    EXPECT_EQ(packet.image, GetUnitImages().plates[p->GetImageIndex(1)]) << what;
                    ASSERT_NE(packet.image, nullptr) << what;
                    const bool own = side == view;
                    const bool hostile = view != 8 && !tacdoc::IsFriendly(view, side);
                    EXPECT_EQ(packet.colour, own && !showOwn ? 0u : SideColour(side)) << what;
                    if (!own || showOwn) {
                        EXPECT_EQ(packet.colour >> 24, 0xFFu) << what << ": an opaque colour";
                    }
                    EXPECT_EQ((packet.flags & PACKET_MIRROR) != 0, hostile) << what;
                    EXPECT_EQ((p->SpritePacket().flags & PACKET_MIRROR) != 0, hostile) << what;
                }
                EXPECT_GT(checked, 0) << name;
            }
        // The colours of the sides on the map differ from each other.
        for (size_t a = 0; a < sides.size(); ++a)
            for (size_t b = a + 1; b < sides.size(); ++b)
                EXPECT_NE(SideColour(sides[a]), SideColour(sides[b]))
                    << name << " sides " << sides[a] << " " << sides[b];
    }
    ReleaseUnitImages();
    DestroyEffectImages();
    ReleaseObjectImages();
    SetTacTickSource(nullptr);
}

// The terrain cache stands for the tiles to the bit (alpha included), is
// filled again only when the view or the fog changes, and stands aside when
// something was drawn into the back buffer before the map.
TEST(TacticsGolden, TheTerrainCacheShowsWhatTheTilesDrawnDirectlyShow)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    CDrawDevice* dev = scope.device;
    SetTacTickSource([] { return 12345u; });
    ov::core::CSrand(1);
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot", "MAP2")) << demo.error();
    ASSERT_TRUE(demo.Attach());
    Map2Marks(demo);
    const TerrainCache& cache = demo.scene->map.GetTerrainCache();
    // One frame of the map pass; `before` draws a quad first.
    auto frame = [&](bool cached, const MapPassView& view, bool before = false) {
        SetTerrainCacheEnabled(cached);
        BeginGoldenFrame(dev, DrawColorFromBytes(20, 24, 32, 255));
        if (before)
            dev->DrawQuad(nullptr, 0, 0, 1, 1, 100, 100, 300, 200, DrawTransform2D{},
                          DrawColorFromBytes(200, 40, 40, 255), 0, 0);
        GDraw draw(0);
        SetGDraw(&draw);
        draw.BeginScene();
        demo.scene->DrawFrame(draw, view);
        draw.EndScene();
        std::vector<uint8_t> pixels = GoldenReadBack();
        SetGDraw(nullptr);
        dev->EndScene(0);
        dev->Present();
        SetTerrainCacheEnabled(true);
        return pixels;
    };
    const MapPassView view = View(80, -16, -64), moved = View(80, 48, -28), zoomed = View(45, -16, -64);
    const std::vector<uint8_t> direct = frame(false, view);
    EXPECT_EQ(cache.Uses(), 0);
    EXPECT_TRUE(frame(true, view) == direct) << "the filling frame";
    EXPECT_TRUE(frame(true, view) == direct) << "a frame from the cache";
    EXPECT_EQ(cache.Fills(), 1);
    EXPECT_EQ(cache.Uses(), 2);
    for (const MapPassView& v : {moved, zoomed}) {
        const std::vector<uint8_t> other = frame(false, v);
        EXPECT_FALSE(other == direct);
        EXPECT_TRUE(frame(true, v) == other) << "zoom " << v.zoom;
    }
    EXPECT_EQ(cache.Fills(), 3);
    // Fog over more of the map shades more tiles: filled again.
    demo.scene->isHexHidden = [](int col, int) { return col >= 6; };
    const std::vector<uint8_t> foggy = frame(false, view);
    EXPECT_TRUE(frame(true, view) == foggy);
    EXPECT_EQ(cache.Fills(), 4);
    // Something under the map: the tiles are drawn directly.
    const int uses = cache.Uses();
    const std::vector<uint8_t> under = frame(false, view, true);
    EXPECT_TRUE(frame(true, view, true) == under);
    EXPECT_EQ(cache.Uses(), uses);
    demo.scene->isHexHidden = nullptr;
    ReleaseUnitImages();
    DestroyEffectImages();
    ReleaseObjectImages();
    SetTacTickSource(nullptr);
}

// A scroll by whole pixels fills the cache from its last picture moved, and
// the frame is still the tiles drawn directly, to the bit: across and down a
// hex, both at once, back, by a few pixels, by most of the screen, and at a
// zoom whose moves are whole pixels only sometimes. A new zoom, a move by
// part of a pixel and zoom 45 fill it whole. Fog over more of the map, with
// or without a move, still shows what the tiles show.
TEST(TacticsGolden, TheTerrainCacheMovedByAScrollShowsWhatTheTilesDrawnDirectlyShow)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    CDrawDevice* dev = scope.device;
    SetTacTickSource([] { return 12345u; });
    ov::core::CSrand(1);
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot", "MAP2")) << demo.error();
    ASSERT_TRUE(demo.Attach());
    Map2Marks(demo);
    const TerrainCache& cache = demo.scene->map.GetTerrainCache();
    auto frame = [&](bool cached, const MapPassView& view) {
        SetTerrainCacheEnabled(cached);
        BeginGoldenFrame(dev, DrawColorFromBytes(20, 24, 32, 255));
        GDraw draw(0);
        SetGDraw(&draw);
        draw.BeginScene();
        demo.scene->DrawFrame(draw, view);
        draw.EndScene();
        std::vector<uint8_t> pixels = GoldenReadBack();
        SetGDraw(nullptr);
        dev->EndScene(0);
        dev->Present();
        SetTerrainCacheEnabled(true);
        return pixels;
    };
    struct Step
    {
        MapPassView view;
        bool moved; // filled from the last picture (else whole)
    };
    const Step steps[] = {
        {View(100, -16, -64), false}, {View(100, 16, -64), true}, {View(100, 16, -40), true},
        {View(100, 48, -16), true},   {View(100, -16, -64), true}, {View(100, 13, -61), true},
        {View(100, 208, -64), true},  {View(50, 0, -64), false},   {View(50, 32, -40), true},
        {View(50, 35, -41), true},    {View(75, 0, -64), false},   {View(75, 32, -64), true},
        {View(75, 33, -64), false},   {View(45, -16, -64), false}, {View(45, 16, -64), false},
    };
    int fills = cache.Fills(), shifts = cache.Shifts();
    for (const Step& s : steps) {
        const MapPassView& v = s.view;
        const std::vector<uint8_t> direct = frame(false, v);
        EXPECT_TRUE(frame(true, v) == direct) << "zoom " << v.zoom << " at " << v.scrollX << "," << v.scrollY;
        EXPECT_EQ(cache.Shifts() - shifts, s.moved ? 1 : 0) << "zoom " << v.zoom << " at " << v.scrollX << ","
                                                             << v.scrollY;
        EXPECT_EQ(cache.Fills() - fills, s.moved ? 0 : 1) << "zoom " << v.zoom << " at " << v.scrollX << ","
                                                           << v.scrollY;
        fills = cache.Fills(), shifts = cache.Shifts();
    }
    // Fog over more of the map: the tiles are shaded anew, at zoom 45 and at
    // zoom 100, where the view then moves.
    demo.scene->isHexHidden = [](int col, int) { return col >= 6; };
    const std::vector<uint8_t> foggy = frame(false, View(45, 16, -40));
    EXPECT_TRUE(frame(true, View(45, 16, -40)) == foggy);
    EXPECT_TRUE(frame(true, View(100, 16, -40)) == frame(false, View(100, 16, -40)));
    demo.scene->isHexHidden = [](int col, int) { return col >= 4; };
    const std::vector<uint8_t> foggier = frame(false, View(100, 16, -40));
    EXPECT_TRUE(frame(true, View(100, 16, -40)) == foggier);
    EXPECT_TRUE(frame(true, View(100, 48, -40)) == frame(false, View(100, 48, -40)));
    demo.scene->isHexHidden = nullptr;
    ReleaseUnitImages();
    DestroyEffectImages();
    ReleaseObjectImages();
    SetTacTickSource(nullptr);
}
