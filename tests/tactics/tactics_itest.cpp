// The tactical map on the demo data: the scene set up from each demo map,
// shadows over object hexes, owner borders, and the tacview tool on every
// map and on bad input.
#include "app/gdraw.h"
#include "gfx/draw_fixture.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_layers.h"
#include "tactics/effects.h"
#include "tactics/map_view.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "harness/tactics/tactical_demo.h"
#include "tactics/unit_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::app;
using namespace ov::host;
using namespace ov::tactics;


namespace {

const std::string kRoot = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";

std::string Tacview(const std::string& args, int* rc)
{
    const std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/bin/tacview " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    *rc = pclose(p);
    return out;
}

} // namespace

TEST(TacticsDemo, ScenesOfTheDemoMaps)
{
    const struct
    {
        const char* map;
        int pieces, objects;
    } maps[] = {{"MAP1", 4, 2}, {"MAP2", 12, 6}};
    for (const auto& m : maps) {
        TacticalDemo demo;
        ASSERT_TRUE(demo.Load(kRoot, m.map)) << demo.error();
        ASSERT_TRUE(demo.Attach());
        EXPECT_EQ(demo.scene->group.GetCount(), m.pieces) << m.map;
        EXPECT_EQ(demo.scene->objects.GetCount(), m.objects) << m.map;
        const int hexes = demo.doc->map().mapWidth() * demo.doc->map().mapHeight();
        EXPECT_EQ(demo.scene->map.TileLayerCount(0), hexes) << m.map;
        for (int i = 0; i < demo.scene->group.GetCount(); ++i)
            EXPECT_TRUE(demo.scene->group.At(i)->IsHexTop()) << m.map << " piece " << i;
    }
    ReleaseUnitImages();
}

TEST(TacticsDemo, ShadowsOverObjectsAreLighterAndBordersTakeTheOwnersColour)
{
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(kRoot, "MAP2")) << demo.error();
    ASSERT_TRUE(demo.Attach());
    EXPECT_NE(tacdoc::HexObjectValue(1, 5), 0); // the capital
    EXPECT_EQ(tacdoc::HexObjectValue(0, 0), 0);
    // An aircraft over the capital and one over open ground.
    GOActionUnit* piece = static_cast<GOActionUnit*>(demo.scene->group.At(0));
    GOShadow shadow;
    shadow.Attach(piece);
    GDraw draw(0);
    piece->PlaceAt(1, 5);
    shadow.Draw(&draw, false);
    const uint32_t overObject = shadow.GetColour() >> 24;
    piece->PlaceAt(0, 0);
    shadow.Draw(&draw, false);
    EXPECT_EQ(overObject, 0x3fu);
    EXPECT_EQ(shadow.GetColour() >> 24, 0x6fu);

    const uint32_t expected[10] = {0,          0xFFFF0F0F, 0xFF0F0FFF, 0xFF0FFF0F, 0xFF0FFFFF,
                                   0xFFF020A0, 0xFFFFFF0F, 0xFF0FA5FF, 0xFFFF0FFF, 0xFFD2D2D2};
    for (int owner = 0; owner < 10; ++owner)
        EXPECT_EQ(OwnerBorderColour(owner), expected[owner]) << owner;
    // Side 0 owns its capital's hex: its border edges draw in side 0's colour,
    // the packets' word as it stands (blue).
    const int edges = tacdoc::HexEdgeMask(1, 5);
    ASSERT_NE(edges, 0);
    GDraw borders(0);
    demo.scene->map.DrawHexOverlay(&borders, 1, 5, false);
    int blue = 0;
    for (int b = 0; b < DRAW_BUCKETS; ++b)
        for (DrawPacket* p = borders.Bucket(b); p; p = p->next)
            blue += p->colour == 0xFFFF0F0F;
    EXPECT_EQ(blue, __builtin_popcount(unsigned(edges)));
    ReleaseUnitImages();
}

TEST(TacticsDemo, TacviewOnEveryDemoMapAndOnBadInput)
{
    for (const char* map : {"MAP1", "MAP2", "MAP3"}) {
        int rc = -1;
        const std::string out = Tacview(std::string(map) + " --root " + kRoot + " --frames 3", &rc);
        EXPECT_EQ(rc, 0) << map;
        EXPECT_NE(out.find("pieces "), std::string::npos) << out;
        EXPECT_NE(out.find("tile packets: ground "), std::string::npos);
    }
    int rc = 0;
    Tacview("MAP9 --root " + kRoot, &rc);
    EXPECT_NE(rc, 0);
    Tacview("--frames", &rc);
    EXPECT_NE(rc, 0);
    Tacview("--effects /nonexistent/file", &rc);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(Tacview("--distance 0 0 3 2", &rc), "4\n");
    EXPECT_EQ(Tacview("--effects --root " + kRoot, &rc).find("kind cell frames"), 0u);
}

TEST(TacticsDemo, PlaceLabelsCarryTheirNamesAndDecoration)
{
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(kRoot, "MAP2")) << demo.error();
    ASSERT_TRUE(demo.Attach());
    std::vector<std::string> texts;
    auto collect = [](float, float, const char* text, void* c) {
        static_cast<std::vector<std::string>*>(c)->push_back(text);
    };
    demo.scene->map.DrawPlaceName(collect, &texts, 4, 1);   // decorated
    demo.scene->map.DrawPlaceName(collect, &texts, 11, 10); // plain
    demo.scene->map.DrawPlaceName(collect, &texts, 0, 0);   // no label
    ASSERT_EQ(texts.size(), 2u);
    const std::string deco = TacLabelDecoration();
    EXPECT_EQ(texts[0].substr(0, deco.size()), deco);
    EXPECT_GT(texts[0].size(), texts[1].size() + 2 * deco.size() - 1);
    EXPECT_EQ(texts[1].find(deco.empty() ? "\x01" : deco), std::string::npos);
    ReleaseUnitImages();
}

TEST(TacticsDemo, ZonesShowTheViewedSidesAndTheEnemysPatterns)
{
    DrawDeviceScope scope{HostD3DBackend::Recording}; // the marks' sizes come from their textures
    ASSERT_TRUE(scope.ok);
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(kRoot, "MAP2")) << demo.error();
    ASSERT_TRUE(demo.Attach());
    ov::model::KVORDocument& doc = *demo.doc;
    SetTacTickSource([] { return 4999u; }); // t = 500: the plain phase, cells 0-27
    ov::model::MapLayers& layers = doc.mapLayers();
    // Side 0 (the viewed side) covers the hex with border bits 3; side 1, an
    // enemy, with bits 1 and 2. Only what is published shows.
    layers.ecm.setEcm(0, 5, 5, 1, 1u << 3, 0);
    layers.ecm.setEcm(1, 5, 5, 1, (1u << 1) | (1u << 2), 2);
    layers.intercept.setIntercept(1, 5, 5, 0, 1, 1u << 4, 2);
    auto count = [&](int mask, int depthBase) {
        doc.map().displaySettings().overlayMaskA = uint8_t(mask);
        doc.map().displaySettings().overlayMaskB = uint8_t(mask);
        GDraw draw(0);
        demo.scene->map.DrawHexOverlay(&draw, 5, 5, false);
        std::vector<int> cells;
        for (int b = 0; b < DRAW_BUCKETS; ++b)
            for (DrawPacket* p = draw.Bucket(b); p; p = p->next)
                if (p->depth == 5 * 32 + depthBase)
                    cells.push_back(p->srcX / 32 + p->srcY / 24 * 8);
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    EXPECT_TRUE(count(7, 10).empty()); // not published yet
    tacdoc::PublishZones(tacdoc::ZoneLayer::Ecm);
    tacdoc::PublishZones(tacdoc::ZoneLayer::Intercept);
    EXPECT_EQ(count(4, 10), (std::vector<int>{1, 2}));
    EXPECT_EQ(count(1, 10), (std::vector<int>{3}));
    EXPECT_EQ(count(2, 10), (std::vector<int>{})); // no friend covers it
    EXPECT_EQ(count(7, 10), (std::vector<int>{1, 2, 3}));
    doc.turn().setRuleOption(ov::model::kOption41Interception, 0);
    EXPECT_TRUE(count(7, 11).empty()); // interception needs rule option 41
    doc.turn().setRuleOption(ov::model::kOption41Interception, 1);
    EXPECT_EQ(count(7, 11), (std::vector<int>{4}));
    EXPECT_TRUE(count(0, 11).empty());
    // The first 300 of every 1,000 ticks of t show the second row of cells.
    SetTacTickSource([] { return 12989u; }); // t = 1299
    EXPECT_EQ(count(4, 10), (std::vector<int>{29, 30}));
    SetTacTickSource([] { return 12999u; }); // t = 1300
    EXPECT_EQ(count(4, 10), (std::vector<int>{1, 2}));
    SetTacTickSource(nullptr);
    ReleaseUnitImages();
}

// A screen that has chosen one piece.
struct ChosenPieceScreen : TacticsScreenLink
{
    GOActionUnit* chosen = nullptr;
    void SelectUnitOfSide(GOActionUnit*) override {}
    void ReleaseUnitOfSide(GOActionUnit*, int) override {}
    void SetSideMarkFlag(int) override {}
    void PostUnitCommand(GOActionUnit*, const HexPos*, int) override {}
    void SetPendingValue(int) override {}
    void Hook122(int) override {}
    void ScrollMapTo(int, int, int) override {}
    void DeclareVictory(int, int) override {}
    void DeclareDefeat(int, int) override {}
    GOActionUnit* GetSelectedPiece() override { return chosen; }
    void CloseForecastChain() override {}
    void OnUnitLost(int) override {}
};

// The cursor's two parts where the map view puts them (the back part over
// the hex's row, the front part sorting with the next row), only while the
// cursor shows; the hex of the troop the screen has chosen framed by an
// outline the size of a hex.
TEST(TacticsDemo, TheCursorAndTheChosenTroopAreMarked)
{
    DrawDeviceScope scope{HostD3DBackend::Recording}; // the marks' sizes come from their textures
    ASSERT_TRUE(scope.ok);
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(kRoot, "MAP1")) << demo.error();
    ASSERT_TRUE(demo.Attach());
    GMap& map = demo.scene->map;
    struct Mark
    {
        int x, y, depth, w, h;
        bool operator==(const Mark&) const = default;
    };
    auto marks = [&](int col, int row) {
        GDraw draw(0);
        const int rect[4] = {0, 0, map.GetWidth() - 1, map.GetHeight() - 1};
        std::vector<uint8_t> flags(size_t(TAC_GRID) * TAC_GRID, 0x10);
        map.DrawTerrain(&draw, rect, flags.data());
        map.DrawHexOverlay(&draw, col, row, false);
        std::vector<Mark> out;
        for (int b = 0; b < DRAW_BUCKETS; ++b)
            for (DrawPacket* p = draw.Bucket(b); p; p = p->next)
                if (p->depth % 32 == 14 || p->depth % 32 == 13)
                    out.push_back({p->x, p->y, p->depth, p->width, p->height});
        return out;
    };
    map.SetCursor(5, 4);
    EXPECT_TRUE(marks(5, 4).empty()) << "the cursor is hidden";
    map.SetCursorVisible(true);
    int x, y;
    HexToPixelXY(5, 4, &x, &y);
    // Back part 40 x 33, front part 40 x 23.
    const std::vector<Mark> cursor = {{x - 4, y - 16 - (-4), 4 * 32 + 14, 40, 33},
                                      {x - 4 + 1, y + 11 - 0 - 8, 5 * 32 + 14, 40, 23}};
    std::vector<Mark> got = marks(5, 4);
    std::sort(got.begin(), got.end(), [](const Mark& a, const Mark& b) { return a.depth < b.depth; });
    EXPECT_EQ(got, cursor);
    EXPECT_TRUE(marks(6, 4).empty()) << "the cursor is on one hex only";
    map.SetCursorVisible(false);

    ChosenPieceScreen screen;
    SetTacticsScreenGlobal(&screen);
    auto* piece = static_cast<GOActionUnit*>(demo.scene->group.At(0));
    const HexPos at = piece->GetHexPos();
    EXPECT_TRUE(marks(at.col, at.row).empty()) << "nothing chosen";
    screen.chosen = piece;
    HexToPixelXY(at.col, at.row, &x, &y);
    EXPECT_EQ(marks(at.col, at.row), (std::vector<Mark>{{x, y, at.row * 32 + 13, 32, 24}}));
    EXPECT_EQ(map.ChosenHex(), at);
    SetTacticsScreenGlobal(nullptr);
    ReleaseUnitImages();
}

TEST(TacticsDemo, NameTexturesHoldEachPlaceNameOnceAndDrawGlyphs)
{
    DrawDeviceScope scope{HostD3DBackend::Recording}; // the font's grid comes from its texture
    ASSERT_TRUE(scope.ok);
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(kRoot, "MAP2")) << demo.error();
    ASSERT_TRUE(demo.Attach()); // loads the name textures, as the screen's set-up does
    GMap& map = demo.scene->map;
    ASSERT_EQ(map.GetNameSlotCount(), 2);
    EXPECT_STREQ(map.GetNameSlotName(0), tacdoc::HexPlaceLabel(4, 1, nullptr));
    EXPECT_STREQ(map.GetNameSlotName(1), tacdoc::HexPlaceLabel(11, 10, nullptr));
    EXPECT_EQ(map.GetNameSlotName(2), nullptr);

    GDraw draw(0);
    // Three glyphs; the space takes half a cell; the text is centred on x.
    EXPECT_EQ(map.QueueText(&draw, 100.0f, 50.0f, "AB C"), 3);
    int lowest = 1 << 20, count = 0;
    for (int b = 0; b < DRAW_BUCKETS; ++b)
        for (DrawPacket* p = draw.Bucket(b); p; p = p->next) {
            lowest = std::min(lowest, int(p->x));
            ++count;
        }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lowest, 100 - 35 / 2);
    EXPECT_EQ(map.QueueText(&draw, 0.0f, 0.0f, "A\x88"), 1); // a lead byte without its trail
    EXPECT_EQ(map.QueueText(&draw, 0.0f, 0.0f, nullptr), 0);

    // The text drawer the map pass uses when it is given none.
    GDraw list(0);
    MapTextTarget target{&map, &list};
    GMap::DrawTextToList(0.0f, 0.0f, "\x96\x6B", &target); // one two-byte character
    int glyphs = 0;
    for (int b = 0; b < DRAW_BUCKETS; ++b)
        for (DrawPacket* p = list.Bucket(b); p; p = p->next)
            ++glyphs;
    EXPECT_EQ(glyphs, 1);
    map.ReleaseNameTextures();
    EXPECT_EQ(map.QueueText(&draw, 0.0f, 0.0f, "A"), 0);
    ReleaseUnitImages();
}

// UNIT.BIN: entry 0 is the shadow, entries 1-2 are skipped, then each unit
// picture and its plate are the next non-empty entries, never the last one.
// EFFECT.BIN: a kind whose record gives a cell of no size has no image.
TEST(TacticsDemo, PictureListsAssignTheirEntries)
{
    auto png = [](int w) {
        std::vector<uint8_t> p = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        for (uint32_t v : {uint32_t(w), 8u})
            for (int s = 24; s >= 0; s -= 8)
                p.push_back(uint8_t(v >> s));
        return p;
    };
    const std::vector<std::vector<uint8_t>> entries = {png(80), png(2), png(3), png(11), {},     png(12),
                                                       png(13), {},     {},     png(14), png(99)};
    std::vector<uint8_t> file((entries.size() + 2) * 4, 0);
    auto store = [&](size_t at, size_t v) {
        for (int b = 0; b < 4; ++b)
            file[at + size_t(b)] = uint8_t(v >> (8 * b));
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        store(i * 4, file.size());
        file.insert(file.end(), entries[i].begin(), entries[i].end());
    }
    store(entries.size() * 4, file.size());
    UnitImageTable t;
    ASSERT_TRUE(t.list.LoadBytes(file.data(), file.size(), "test"));
    AssignUnitImages(t);
    EXPECT_EQ(t.shadow, t.list.Image(0));
    EXPECT_EQ(t.units[1], t.list.Image(3));
    EXPECT_EQ(t.plates[1], t.list.Image(5));
    EXPECT_EQ(t.units[2], t.list.Image(6));
    EXPECT_EQ(t.plates[2], t.list.Image(9));
    EXPECT_EQ(t.units[3], nullptr) << "the last entry is never used";

    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(kRoot, "MAP2")) << demo.error();
    std::vector<uint8_t> table(EFFECT_FILE_SIZE, 0);
    auto put = [&](int record, int offset, int32_t v) {
        std::memcpy(&table[size_t(record * 36 + offset)], &v, 4);
    };
    for (int kind = 1; kind <= 3; ++kind) {
        put(kind, 4, kind == 2 ? 1 : 64);
        put(kind, 8, kind == 3 ? -64 : 64);
        put(kind, 12, 3);
    }
    ASSERT_TRUE(ParseEffectTable(table.data(), table.size()));
    DestroyEffectImages();
    ASSERT_TRUE(LoadEffectImages());
    EXPECT_NE(GetEffectImage(1), nullptr);
    EXPECT_EQ(GetEffectImage(2), nullptr);
    EXPECT_EQ(GetEffectImage(3), nullptr);
    DestroyEffectImages();
    ResetEffectTable();
}

// Link tiles come from the terrain picture, roads from the road picture: a
// hex with a river link and one with a road add one packet to each layer.
TEST(TacticsDemo, LinksAndRoadsAreTileLayersOfTheirOwn)
{
    TacticalDemo demo;
    ASSERT_TRUE(demo.Load(kRoot, "MAP2")) << demo.error();
    demo.doc->map().getHex(3, 3).extraState = 0x09; // links toward directions 0 and 3
    demo.doc->map().getHex(4, 8).road = 0x12;
    ASSERT_TRUE(demo.Attach());
    EXPECT_EQ(tacdoc::HexPicture(3, 3, 2), 65 + 0x09);
    EXPECT_EQ(tacdoc::HexPicture(4, 8, 3), 0x12);
    EXPECT_EQ(demo.scene->map.TileLayerCount(0), 16 * 12);
    EXPECT_EQ(demo.scene->map.TileLayerCount(1), 1);
    EXPECT_EQ(demo.scene->map.TileLayerCount(2), 1);
    ReleaseUnitImages();
}
