// Pictures of the hex map views, the hex picture queries, the shore pictures
// and the mini-maps, on the demo tables and the demo pictures.
#include "engine/core/byte_io.h"
#include "host/base/image_codec.h"
#include "map_fixtures.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/map_images.h"
#include "model/map_pictures.h"
#include "model/scenario_setup.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace ov;
using namespace ov::model;
using namespace ov::model::test;
using namespace ov::host;

namespace map_images_test {

// Demo lands the picture rules name.
constexpr int kPlain = 0, kShallows = 5, kSea = 6, kRiver = 14, kDeepRiver = 15, kLand16 = 16;
// These are land numbers, rows of the land table, and not land kinds. The two can be equal, as for
// the sea (6 and 6), or differ: the port is land 41 of kind 17. PictureMap checks the kinds the
// tests rely on.
constexpr int kBridge = 28, kCapital = 31, kPort = 41, kMakeshiftBridge = 53;

// Builds a picture file as a 32-byte header followed by the PNG data. Width and height stand at
// bytes 4 and 8 and the data size at 16; bytes that are not written stay zero from the
// initialiser.
std::string QvaFile(const std::vector<uint8_t>& png, int w, int h)
{
    uint8_t header[32] = {'Q', 'V', 'A', 0};
    StoreU32(header + 4, uint32_t(w));
    StoreU32(header + 8, uint32_t(h));
    StoreU32(header + 16, uint32_t(png.size()));
    StoreU32(header + 20, 1);
    StoreU32(header + 24, 32);
    // The length is given because the header contains zero bytes; a plain C string would end after
    // the first three letters.
    return std::string(reinterpret_cast<char*>(header), 32) + std::string(png.begin(), png.end());
}

std::vector<uint8_t> SolidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
    }
    return HostEncodePngRgba(w, h, rgba.data());
}

TEST(MapImage, LoadsByExtensionLikeTheFramePictures)
{
    TempDataRoot root;
    root.Write("IMAGE/SLG/A.QVA", QvaFile(SolidPng(8, 4, 255, 0, 0), 8, 4));
    // Length 0 writes an empty file, so B.PNG has a good name but no data. It is one of the
    // refused files below.
    root.Write("IMAGE/SLG/B.PNG",
               std::string(reinterpret_cast<const char*>(SolidPng(2, 2, 0, 0, 255).data()), 0));
    auto png = SolidPng(2, 3, 0, 0, 255);
    root.Write("IMAGE/SLG/C.PNG", std::string(png.begin(), png.end()));
    root.Write("IMAGE/SLG/BAD.QVA", "QVA\0 not an image");
    // The content is a valid PNG, the same as C.PNG, so the refusal below comes from the name
    // having no extension.
    root.Write("IMAGE/SLG/NOEXT", std::string(png.begin(), png.end()));

    MapImage a;
    EXPECT_TRUE(a.Load("IMAGE/SLG/A.QVA"));
    EXPECT_EQ(a.width(), 8);
    EXPECT_EQ(a.height(), 4);
    // Alpha is in the top byte, then red, green and blue, so solid red (255, 0, 0) reads as FF FF
    // 00 00.
    EXPECT_EQ(a.PixelAt(0, 0), 0xFFFF0000u); // A8R8G8B8
    MapImage night;
    // The extension is exchanged, while the rest of the path stays as the caller wrote it. The
    // lower-case path still finds the upper-case file.
    EXPECT_TRUE(night.Load("image/slg/a.GNF")) << "a GNF name loads the QVA file";
    EXPECT_EQ(night.fileName(), "image/slg/a.QVA");
    MapImage c;
    EXPECT_TRUE(c.Load("IMAGE/SLG/C.PNG"));
    EXPECT_EQ(c.height(), 3);

    // Five ways to fail: an empty file, bad content, no extension, no file, and a path that leaves
    // the data root. After each one the image must count as not loaded and hand out no texture.
    for (const char* refused : {"IMAGE/SLG/B.PNG", "IMAGE/SLG/BAD.QVA", "IMAGE/SLG/NOEXT",
                                "IMAGE/SLG/MISSING.QVA", "../outside.PNG"}) {
        MapImage m;
        EXPECT_FALSE(m.Load(refused)) << refused;
        EXPECT_FALSE(m.IsLoaded());
        EXPECT_EQ(m.GetTexture(), nullptr);
    }
    EXPECT_EQ(a.GetTexture(), nullptr) << "no draw device: the pixels stay, no texture";
}

TEST(MapImage, CellGridFromThePictureSize)
{
    TempDataRoot root;
    auto png = SolidPng(256, 64, 1, 2, 3);
    root.Write("P.PNG", std::string(png.begin(), png.end()));
    MapImage m;
    ASSERT_TRUE(m.Load("P.PNG"));
    int x, y, w, h;
    // 256 / 32 = 8 columns become 4, and 64 / 32 = 2 rows become 1.
    m.SetCellLayout(32, 32, 0, 0); // 8 x 2 cells, each count above 1 halved
    EXPECT_EQ(m.columns(), 4);
    EXPECT_EQ(m.rows(), 1);
    // The grid has 4 x 1 cells, so number 5 is drawn back to cell 3, which starts at 3 * 32 = 96.
    m.GetCellRect(5, x, y, w, h); // limited to the last cell
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{96, 0, 32, 32}));
    m.SetCellLayout(300, 300, 0, 0); // larger than the picture: one cell
    EXPECT_EQ(m.columns(), 1);
    EXPECT_EQ(m.rows(), 1);
    // A cell size of zero must not be divided by: the grid becomes empty and the rectangle starts
    // at 0, 0.
    m.SetCellLayout(0, 0, 0, 0);
    m.GetCellRect(3, x, y, w, h);
    EXPECT_EQ(m.columns(), 0);
    EXPECT_EQ(x + y, 0);
    m.SetCellLayout(32, 24, 0, 0);
    m.SetGrid(13, 20); // set directly, not halved
    // With 13 columns, cell 14 is column 1 of row 1, so it starts at x = 32 and y = 24.
    m.GetCellRect(14, x, y, w, h);
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{32, 24, 32, 24}));
}

TEST(MapPicturesOfTheLoader, DemoPicturesLoadWithTheirGrids)
{
    SetModelDataRoot(DemoDataRoot());
    MapDataLoader loader;
    EXPECT_EQ(loader.pictures(), nullptr);
    loader.LoadPictures();
    MapDataLoader::Pictures* p = loader.pictures();
    ASSERT_NE(p, nullptr);
    for (MapImage* m : {&p->dayTerrain, &p->nightTerrain}) {
        EXPECT_TRUE(m->IsLoaded());
        EXPECT_EQ(m->cellWidth(), 32);
        EXPECT_EQ(m->cellHeight(), 25);
        // Columns and rows are checked as a product: 256 cells hold the picture numbers 0 to 255.
        EXPECT_EQ(m->columns() * m->rows(), 256) << "room for every picture number the queries give";
    }
    EXPECT_EQ(p->nightTerrain.fileName(), "IMAGE/SLG/TERRAIN_0_2.QVA");
    EXPECT_TRUE(p->road.IsLoaded());
    EXPECT_EQ(p->road.columns(), 13);
    EXPECT_EQ(p->road.rows(), 20);
    EXPECT_TRUE(p->border.IsLoaded());
    EXPECT_EQ(p->border.columns(), 6);
    EXPECT_EQ(p->border.rows(), 10);
    EXPECT_FALSE(p->hq[0].IsLoaded()) << "the HQ names carry no picture extension";
    // The cell layout is set whether or not the picture loads, so the size can be read here
    // although the HQ pictures are not there.
    EXPECT_EQ(p->hq[3].cellWidth(), 4);
    EXPECT_EQ(p->currentTerrain, &p->dayTerrain);

    // Ground cell 6 (sea) holds the sea's mini-map colour by day, darker by night.
    int x, y, w, h;
    // The land number serves as the cell number here. The pixel is taken at 16, 12, near the
    // middle of the 32 x 25 cell, and the night check compares the green byte.
    p->dayTerrain.GetCellRect(kSea, x, y, w, h);
    uint32_t day = p->dayTerrain.PixelAt(x + 16, y + 12), night = p->nightTerrain.PixelAt(x + 16, y + 12);
    EXPECT_EQ(day >> 24, 0xFFu);
    EXPECT_LT((night >> 8) & 0xFF, (day >> 8) & 0xFF);
    // A second call keeps the existing set, so pointers to the pictures stay valid.
    loader.LoadPictures(); // made once
    EXPECT_EQ(loader.pictures(), p);
}

TEST(MapPicturesOfTheLoader, TerrainFollowsTheTacticalClock)
{
    SetModelDataRoot(DemoDataRoot());
    KVORDocument doc;
    MapDataLoader loader;
    EXPECT_EQ(loader.GetTerrainImage(doc), nullptr);
    loader.LoadPictures();
    auto* p = loader.pictures();
    // With a day of 6 steps, steps 0 to 2 show the day picture and 3 to 5 the night picture. The
    // choice is made when the day is shorter than the turn limit.
    doc.map().mapHeader().SetDayLength(6);
    StoreU16(&doc.map().mapHeader().bytes[536], 30); // turn limit above the day length

    TerrainClock now{0, 3};
    bool screen = false;
    // The source's return value says whether a tactical screen is there; without one the loader
    // stays with the day picture.
    SetTerrainClockSource([&](TerrainClock& c) {
        c = now;
        return screen;
    });
    EXPECT_EQ(loader.GetTerrainImage(doc), &p->dayTerrain) << "no tactical screen";
    screen = true;
    EXPECT_EQ(loader.GetTerrainImage(doc), &p->nightTerrain); // step 3 mod 6 > 2
    // 7 mod 6 = 1 would be day, but neither the time nor the weather has changed since the last
    // choice, so night stays. When the time moves to 1, the same step does give day.
    now.timeStep = 7;
    EXPECT_EQ(loader.GetTerrainImage(doc), &p->nightTerrain) << "same weather and time: no new choice";
    now.time = 1;
    EXPECT_EQ(loader.GetTerrainImage(doc), &p->dayTerrain);
    now.timeStep = 5;
    doc.turn().setWeather(2, 0);
    EXPECT_EQ(loader.GetTerrainImage(doc), &p->nightTerrain) << "a weather change chooses again";
    // Step 0 would be day and the time is new, but a day of 30 is not below the turn limit of 30,
    // so no choice is made and night stays.
    now.timeStep = 0;
    now.time = 9;
    doc.map().mapHeader().SetDayLength(30); // a scenario shorter than a day keeps its picture
    EXPECT_EQ(loader.GetTerrainImage(doc), &p->nightTerrain);
    // The source holds references to this test's locals, so it has to be removed before they go
    // out of scope.
    SetTerrainClockSource(nullptr);
}

// A document with the demo tables and a w x h map of plain land.
struct PictureMap
{
    explicit PictureMap(int w = 8, int h = 8) : doc(DemoDocument())
    {
        doc->map().createMap(w, h);
        // The picture rules go by land kind. If the demo table changes, these checks fail here and
        // explain the failures in the tests that follow.
        EXPECT_EQ(Kind(kShallows), 5);
        EXPECT_EQ(Kind(kSea), 6);
        EXPECT_EQ(Kind(kMakeshiftBridge), 10);
        EXPECT_EQ(Kind(kPort), 17);
        EXPECT_EQ(Kind(kBridge), 20);
    }
    int Kind(int land) const { return doc->tables().getLandInfo(land).kind; }
    // The ground picture number comes from the land table, so the tests compare pictures by land
    // without fixing cell numbers.
    int Picture(int land) const { return doc->tables().getLandInfo(land).landValue7; }
    HexRecord& Hex(int col, int row) { return doc->map().getHex(col, row); }
    void SetLand(HexPos p, int land) { Hex(p.col, p.row).land = uint8_t(land); }
    // The link byte has the same layout as a hex's link bits: the six directions in the low 6 bits
    // and the link state in the top 2.
    void AddBridge(int col, int row, uint8_t linkByte)
    {
        MakeshiftBridgeRecord b;
        b.col = col, b.row = row, b.linkByte = linkByte;
        doc->map().addBridge(b);
    }
    // The kind picks the question: 0 ground picture, 1 sea edges, 2 river or bridge link, 3 road,
    // 6 facility overlay. Where there is nothing to draw the answer is -1.
    int Info(int col, int row, int kind) { return loader.GetHexLandInfo(*doc, col, row, kind); }

    std::unique_ptr<KVORDocument> doc;
    MapDataLoader loader;
};

TEST(HexPictures, MakeshiftBridgeGroundSettlesOnRiver)
{
    PictureMap m;
    m.SetLand({2, 2}, kMakeshiftBridge);
    m.SetLand({4, 2}, kMakeshiftBridge);
    m.Hex(4, 2).extraState = 1 << 6; // link state 1, no link mask
    m.AddBridge(2, 2, 0);
    m.AddBridge(4, 2, 0);
    // The query writes to the map: it stores the river's land number 14 in the hex's extra state.
    // With that stored, the second call gives the same picture.
    EXPECT_EQ(m.Info(2, 2, 0), m.Picture(kRiver));
    EXPECT_EQ(m.Info(2, 2, 0), m.Picture(kRiver));
    EXPECT_EQ(m.Hex(2, 2).GetExtraState(), 14);
    // Link state 1 gives the deep river and stores 15. Read again, 15 has link state 0 (15 >> 6),
    // so the next call settles on the plain river and stores 14. The order of these calls
    // therefore matters.
    EXPECT_EQ(m.Info(4, 2, 0), m.Picture(kDeepRiver));
    EXPECT_EQ(m.Hex(4, 2).GetExtraState(), 15);
    EXPECT_EQ(m.Info(4, 2, 0), m.Picture(kRiver));
    EXPECT_EQ(m.Hex(4, 2).GetExtraState(), 14);
    m.doc->map().removeBridgeAt(2, 2);
    EXPECT_EQ(m.Info(2, 2, 0), m.Picture(kMakeshiftBridge)) << "no bridge record: its own land";
}

TEST(HexPictures, BridgeGroundFromItsNeighboursOnTheMap)
{
    struct Case
    {
        std::vector<int> lands; // neighbours in directions 0, 1, 2...
        int ground;
    };
    // Two sea neighbours against one shallows give land 30; a tie or more shallows gives 28. Two
    // neighbours of land 16 outweigh one sea, but one of each is not enough for either and falls
    // back to land 1.
    const Case cases[] = {
        {{kSea, kSea, kShallows}, 30}, {{kShallows, kShallows, kSea}, 28},
        {{kShallows, kSea}, 28},       {{kSea, kLand16, kLand16}, 16},
        {{kSea, kLand16}, 1},          {{}, 1},
    };
    for (const Case& c : cases) {
        // A new map for each case, because lands set for one case would still surround the bridge
        // in the next.
        PictureMap m;
        m.SetLand({3, 3}, kBridge);
        for (size_t d = 0; d < c.lands.size(); ++d)
            m.SetLand(m.doc->map().neighbour(3, 3, int(d)), c.lands[d]);
        EXPECT_EQ(m.Info(3, 3, 0), m.Picture(c.ground)) << c.lands.size();
    }
    // A bridge on the map's edge counts only the neighbours on the map (a
    // 2 x 1 map has no hexes below or beside it to read).
    PictureMap edge(2, 1);
    edge.SetLand({0, 0}, kBridge);
    // The hex has a single neighbour on the map. One sea hex is not enough for a water ground, so
    // the answer is land 1 again.
    edge.SetLand({1, 0}, kSea);
    EXPECT_EQ(edge.Info(0, 0, 0), edge.Picture(1));
}

TEST(HexPictures, LinkPicturesOfRiversBridgesAndMakeshiftBridges)
{
    PictureMap m;
    // The picture is the link mask plus 65 for each row, and link state 0 begins at row 1: mask 5
    // with state 1 gives 5 + 130 = 135, and with state 0 it gives 5 + 65 = 70.
    m.Hex(1, 1).extraState = 5 | (1 << 6);
    EXPECT_EQ(m.Info(1, 1, 2), 135);
    m.Hex(1, 1).extraState = 5;
    EXPECT_EQ(m.Info(1, 1, 2), 70);
    EXPECT_EQ(m.Info(0, 0, 2), -1) << "no link mask";

    // A makeshift bridge takes its link from its record (low 6 bits, state in the top 2).
    m.SetLand({5, 1}, kMakeshiftBridge);
    m.AddBridge(5, 1, uint8_t(9 | (1 << 6)));
    EXPECT_EQ(m.Info(5, 1, 2), 9 + 130);

    // A bridge joins the neighbours whose links point back at it: a river
    // west of it (link east, bit 3) and one east of it (link west, bit 0).
    m.SetLand({3, 4}, kBridge);
    // Direction 0 is west and 3 is east. A neighbour points back with the opposite direction's
    // bit, so the western hex needs bit 3 and the eastern one bit 0.
    HexPos west = m.doc->map().neighbour(3, 4, 0), east = m.doc->map().neighbour(3, 4, 3);
    m.Hex(west.col, west.row).extraState = uint16_t((1 << 3) | (1 << 6)); // deep: pictures 130+
    m.Hex(east.col, east.row).extraState = uint16_t(1 << 0);
    // The bridge's own mask has bit 0 for west and bit 3 for east, 1 + 8 = 9. The eastern
    // neighbour comes last and has state 0, so its row gives 9 + 65 = 74 although the western
    // river is deep.
    EXPECT_EQ(m.Info(3, 4, 2), (1 | 8) + 65 * 1) << "picture row of the last linked neighbour";
    // One water neighbour leaves the link as it was; the second one, set below, removes it.
    m.SetLand(m.doc->map().neighbour(3, 4, 1), kSea);
    EXPECT_EQ(m.Info(3, 4, 2), (1 | 8) + 65);
    m.SetLand(m.doc->map().neighbour(3, 4, 2), kShallows);
    EXPECT_EQ(m.Info(3, 4, 2), -1) << "two water neighbours clear the mask";

    EXPECT_EQ(m.Info(3, 3, 2), -1) << "plain land without a link";
    m.SetLand({6, 6}, kPort);
    EXPECT_EQ(m.Info(6, 6, 2), -1);
}

TEST(HexPictures, RoadSeaEdgeOverlayAndBadArguments)
{
    PictureMap m;
    m.Hex(1, 1).road = 7;
    // The road value is the picture number itself, and a hex whose road is 0 answers -1.
    EXPECT_EQ(m.Info(1, 1, 3), 7);
    EXPECT_EQ(m.Info(2, 1, 3), -1);
    m.SetLand({2, 2}, kSea);
    // The edge mask is kept in the hex's occupancy record, not in the hex itself, and comes back
    // unchanged.
    m.doc->getHexOccupancy(2, 2).seaEdgeMask = 0x21;
    EXPECT_EQ(m.Info(2, 2, 1), 0x21);
    m.SetLand({3, 2}, kPort);
    EXPECT_EQ(m.Info(3, 2, 1), -1) << "kinds above 10 have no sea edge";
    EXPECT_EQ(m.Info(3, 2, 6), -1) << "a land without an overlay value";
    for (int kind : {4, 5, 7, -1})
        EXPECT_EQ(m.Info(1, 1, kind), -1) << kind;
    // One position beyond each side of the 8 x 8 map, where 8 is the first column or row outside.
    for (HexPos p : {HexPos{-1, 0}, HexPos{0, -1}, HexPos{8, 0}, HexPos{0, 8}})
        EXPECT_EQ(m.Info(p.col, p.row, 0), -1);
}

uint32_t MiniPixel(const std::vector<uint8_t>& image, int w, int col, int row)
{
    // Pixels start after the 54 header bytes and take 4 bytes each, so rows need no padding. In an
    // image 5 wide, column 3 of row 1 is pixel 8, at byte 54 + 32 = 86.
    return LoadU32(&image[54 + (size_t(row) * size_t(w) + size_t(col)) * 4]);
}

TEST(MiniMaps, LoadedMapWithLandAndOwnerColours)
{
    PictureMap m(5, 3);
    m.SetLand({1, 0}, kSea);
    // Link state 2 makes the hex count as land 26 for its colour although its own land is still
    // plain.
    m.Hex(2, 0).extraState = 3 | (2 << 6); // frozen-river link: land 26
    m.SetLand({3, 1}, kCapital);
    m.SetLand({4, 1}, kCapital);
    m.SetLand({0, 2}, kCapital);            // a facility with no base entry
    m.doc->getHexOccupancy(3, 1).base1 = 1; // owner code, before the base list
    m.doc->getHexOccupancy(4, 1).base1 = 0;
    m.doc->sides().getSide(0).inPlay = 1;
    m.doc->sides().getSide(1).inPlay = 1;
    // BuildBaseList reads base1 as an owner code and leaves a base number in it. The codes have to
    // be set before this call, and the changes below have to come after it.
    BuildBaseList(*m.doc);
    // The colour must follow the base's present owner: code 2 is side 1, while the set-up code 1
    // on the hex meant side 0.
    m.doc->bases().getBase(0).owner1 = 2; // side 1 holds the first capital now
    // With its base number cleared, this capital has no owner to look up and is drawn in its land
    // colour.
    m.doc->getHexOccupancy(0, 2).base1 = 0;
    ASSERT_GE(m.doc->bases().getBaseCount(), 2);

    std::vector<uint8_t> image;
    m.loader.BuildMiniMapImage(*m.doc, image);
    int w = 0, h = 0;
    ASSERT_TRUE(ReadBitmapSize(image, w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(image.size(), 54u + 5 * 3 * 4);
    // Standard bitmap header fields: the file size at byte 2, the start of the pixels at 10, the
    // info header's size at 14, the height at 22 and the bits per pixel at 28.
    EXPECT_EQ(LoadU32(&image[2]), 54u + 60);
    EXPECT_EQ(LoadU32(&image[10]), 54u);
    EXPECT_EQ(LoadU32(&image[14]), 40u);
    EXPECT_EQ(int32_t(LoadU32(&image[22])), -3) << "rows top-down";
    EXPECT_EQ(LoadU16(&image[28]), 32);

    auto land = [&](int l) {
        // The colour is found through the land's table value and comes back as a pointer, which
        // must not be null for the lands used here.
        return MiniMapPixel(*MiniMapLandColour(m.doc->tables().getLandInfo(l).landValue6));
    };
    EXPECT_EQ(MiniPixel(image, 5, 0, 0), land(kPlain));
    EXPECT_EQ(MiniPixel(image, 5, 1, 0), land(kSea));
    EXPECT_EQ(MiniPixel(image, 5, 2, 0), land(26));
    EXPECT_EQ(MiniPixel(image, 5, 3, 1), MiniMapPixel(MiniMapSideColour(1)));
    EXPECT_EQ(MiniPixel(image, 5, 4, 1), MiniMapPixel(MiniMapSideColour(-1))) << "a base without an owner";
    EXPECT_EQ(MiniPixel(image, 5, 0, 2), land(kCapital)) << "a facility without a base entry";
    EXPECT_EQ(MiniPixel(image, 5, 3, 1) >> 24, 0u);
    HostImage decoded; // the form the screens hand to the texture front
    ASSERT_TRUE(HostImageDecode(image.data(), image.size(), &decoded));
    EXPECT_EQ(decoded.width, 5);
    EXPECT_EQ(decoded.height, 3);

    // The vector still holds the picture from above, so this also checks that old content is
    // cleared.
    KVORDocument empty;
    m.loader.BuildMiniMapImage(empty, image);
    EXPECT_TRUE(image.empty()) << "no map: no image";
}

TEST(MiniMaps, PreviewFromTheMapRecords)
{
    PictureMap m;
    std::vector<uint8_t> header(MapHeader::kSize), hexes(kMapMaxHexes * kMapHexSize);
    MapHeader mh;
    mh.SetSize(3, 2);
    std::memcpy(header.data(), mh.bytes.data(), MapHeader::kSize);
    // The pairs are a hex's land and its link byte, which goes to offset 5 of the map record.
    const uint8_t rows[6][2] = {{kSea, 0},  {kPlain, 64}, {kPlain, 63}, {kPlain, uint8_t(-65)},
                                {kPort, 0}, {9, 1}};
    for (int k = 0; k < 6; ++k) {
        hexes[size_t(k) * kMapHexSize] = rows[k][0];
        hexes[size_t(k) * kMapHexSize + 5] = rows[k][1];
    }
    MapPreview preview;
    // The preview keeps pointers into these vectors, so they must outlive it. Copying a new header
    // into the same buffer further down changes what the preview sees.
    preview.header = header.data();
    preview.hexes = hexes.data();
    std::vector<uint8_t> image;
    m.loader.BuildPreviewMiniMap(*m.doc, preview, image);
    int w = 0, h = 0;
    ASSERT_TRUE(ReadBitmapSize(image, w, h));
    ASSERT_EQ(w * h, 6);
    auto land = [&](int l) {
        return MiniMapPixel(*MiniMapLandColour(m.doc->tables().getLandInfo(l).landValue6));
    };
    // A link byte overrides the land, by its top 2 bits: 64 is state 1 and gives 15, 63 is state 0
    // and gives 14, and -65, which is 191 as a byte, is state 2 and gives 26. Link byte 0 keeps
    // the hex's own land.
    const int expected[6] = {kSea, 15, 14, 26, kPort, 14};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(MiniPixel(image, 3, k % 3, k / 3), land(expected[k])) << k;

    mh.SetSize(200, 2);
    std::memcpy(header.data(), mh.bytes.data(), MapHeader::kSize);
    m.loader.BuildPreviewMiniMap(*m.doc, preview, image);
    EXPECT_TRUE(image.empty()) << "a size no map can have";
    preview.hexes = nullptr;
    m.loader.BuildPreviewMiniMap(*m.doc, preview, image);
    EXPECT_TRUE(image.empty());
}

} // namespace map_images_test

namespace map_images_test {

// The demo land table with the given overlay values (landValue8, the last
// cell of a land's line).
std::string LandTableWithOverlays(const std::map<int, int>& overlays)
{
    // Read as binary so that the line ends stay as they are in the file.
    std::ifstream in(DemoDataRoot() + "/DATA/SLG/LAND.DAT", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), out, line;
    std::istringstream lines(text);
    while (std::getline(lines, line)) {
        size_t first = line.find(','), second = line.find(',', first + 1);
        if (first != std::string::npos && second != std::string::npos) {
            // The land number is the second cell of a line, between the first two commas. Lines
            // with fewer than two commas are copied unchanged.
            auto it = overlays.find(std::atoi(line.substr(first + 1, second - first - 1).c_str()));
            if (it != overlays.end()) {
                // The carriage return belongs to the last cell when lines are split at the
                // newline, so replacing that cell would drop it; it is put back after the new
                // value.
                bool cr = !line.empty() && line.back() == '\r';
                line = line.substr(0, line.rfind(',') + 1) + std::to_string(it->second) + (cr ? "\r" : "");
            }
        }
        out += line + "\n";
    }
    return out;
}

TEST(HexPictures, FacilityOverlays)
{
    TempDataRoot root;
    root.CopyTables(DemoDataRoot());
    // The changed table must be in place before the document is initialised, because the tables
    // are read then.
    root.Write("DATA/SLG/LAND.DAT",
               LandTableWithOverlays({{kPort, 100}, {kMakeshiftBridge, 1}, {kBridge, 1}, {kCapital, 50}}));
    KVORDocument doc;
    doc.initialize();
    ASSERT_EQ(doc.tables().getLandInfo(kPort).landValue8, 100);
    const int bridgeValue = doc.tables().getSpecialLands().bridgeLandValue;
    doc.map().createMap(6, 2);
    MapDataLoader loader;
    auto at = [&](int col, int land, int linkTile) {
        doc.map().getHex(col, 0).land = uint8_t(land);
        doc.map().getHex(col, 0).linkTile = uint16_t(linkTile);
    };
    at(0, kPort, 103);
    at(1, kMakeshiftBridge, 4);
    at(2, kMakeshiftBridge, 4);
    at(3, kBridge, 40);
    at(4, kBridge, 40);
    at(5, kCapital, 0);
    doc.map().getHex(0, 1).land = kBridge;
    BuildBaseList(doc);                  // a base on every facility hex
    // The list gave this bridge a base, so its number is taken away again after BuildBaseList.
    doc.getHexOccupancy(0, 1).base1 = 0; // a bridge hex without a base
    MakeshiftBridgeRecord b;
    b.col = 1;
    doc.map().addBridge(b);
    int base = doc.map().getHexBaseNo(3, 0);
    ASSERT_GT(base, 0);
    // The hex holds the base number counted from 1, with 0 for none, while getBase counts from 0.
    doc.bases().getBase(base - 1).linkKind1 = 3;

    EXPECT_EQ(loader.GetHexLandInfo(doc, 0, 0, 6), 103) << "a port shows its shore tile";
    // Both makeshift bridge hexes have link tile 4, but the one at column 1 also has a bridge
    // record: 4 + 241 = 245.
    EXPECT_EQ(loader.GetHexLandInfo(doc, 1, 0, 6), 4 + 241);
    EXPECT_EQ(loader.GetHexLandInfo(doc, 2, 0, 6), -1) << "a makeshift bridge land without its record";
    // A bridge base with a link kind takes its picture from that kind, 3 - 1 + 231 = 233, and not
    // from the link tile 40. The bridge beside it has no link kind set and uses its tile less the
    // table's bridge value.
    EXPECT_EQ(loader.GetHexLandInfo(doc, 3, 0, 6), 3 - 1 + 231);
    EXPECT_EQ(loader.GetHexLandInfo(doc, 4, 0, 6), 40 - bridgeValue);
    EXPECT_EQ(loader.GetHexLandInfo(doc, 0, 1, 6), -1);
    // Other facilities show the overlay value from the land table directly, here the 50 written
    // above.
    EXPECT_EQ(loader.GetHexLandInfo(doc, 5, 0, 6), 50);
    EXPECT_EQ(loader.GetHexLandInfo(doc, 1, 1, 6), -1) << "plain land has no overlay";
}

} // namespace map_images_test

namespace map_images_test {

// Every hex of every demo map answers each picture kind with a cell of its
// picture or -1, and each map and its preview give a mini-map of its size.
TEST(MapPicturesOfTheLoader, DemoMapsDrawFromTheirPictures)
{
    auto doc = DemoDocument();
    MapDataLoader loader;
    loader.LoadPictures();
    const auto* p = loader.pictures();
    const int terrainCells = p->dayTerrain.columns() * p->dayTerrain.rows();
    const int roadCells = p->road.columns() * p->road.rows();
    for (const char* name : {"MAP1.JQM", "MAP2.JQM", "MAP3.JQM"}) {
        ASSERT_TRUE(loader.LoadMap(*doc, name)) << name;
        const int w = doc->map().mapWidth(), h = doc->map().mapHeight();
        int shoreHexes = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // Every hex must have a ground picture, so -1 is not accepted for this kind as it
                // is for the others.
                int ground = loader.GetHexLandInfo(*doc, col, row, 0);
                EXPECT_GE(ground, 0) << name << " " << col << "," << row;
                EXPECT_LT(ground, terrainCells);
                // Links and overlays are drawn from the terrain picture too, so they share its
                // cell limit. Roads have a picture and a limit of their own.
                for (int kind : {2, 6}) {
                    int cell = loader.GetHexLandInfo(*doc, col, row, kind);
                    EXPECT_TRUE(cell == -1 || (cell > 0 && cell < terrainCells)) << name << " kind " << kind;
                }
                int road = loader.GetHexLandInfo(*doc, col, row, 3);
                EXPECT_TRUE(road == -1 || (road > 0 && road < roadCells));
                // This answer is a mask of edges and not a cell number, so there is no upper limit
                // to check against a picture.
                int seaEdges = loader.GetHexLandInfo(*doc, col, row, 1);
                EXPECT_GE(seaEdges, -1);
                shoreHexes += seaEdges > 0;
            }
        // The set-up's owner-border rebuild must not wipe the shore edges.
        if (std::string(name) == "MAP2.JQM") {
            EXPECT_GT(shoreHexes, 0) << "the sea strip meets land";
        }
        std::vector<uint8_t> image, preview;
        int iw = 0, ih = 0;
        loader.BuildMiniMapImage(*doc, image);
        ASSERT_TRUE(ReadBitmapSize(image, iw, ih));
        EXPECT_EQ(iw, w);
        EXPECT_EQ(ih, h);

        // The buffers are sized for the largest map, since the preview is read before its size is
        // known here.
        std::vector<uint8_t> header(MapHeader::kSize), hexes(size_t(kMapMaxHexes) * kMapHexSize);
        MapPreview record;
        record.header = header.data();
        record.hexes = hexes.data();
        ASSERT_TRUE(loader.ReadMapPreview(&record, name));
        loader.BuildPreviewMiniMap(*doc, record, preview);
        // The preview comes straight from the map file and the other image from the loaded
        // document. Equal byte sizes mean that both have the same number of pixels.
        ASSERT_EQ(preview.size(), image.size()) << name;
    }
}

} // namespace map_images_test
