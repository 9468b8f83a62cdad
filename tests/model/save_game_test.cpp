// Save games: the counting pass, byte-exact round trips, the scouting
// bitmaps and map-record packing, and corrupt blocks refused before the
// document is touched.
#include "map_fixtures.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/map_layers.h"
#include "model/map_loader.h"
#include "model/save_game.h"
#include "model/scenario_state.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include <gtest/gtest.h>

using namespace ov;
using namespace ov::model;
using namespace ov::model::test;

namespace {

std::vector<uint8_t> Save(KVORDocument& doc)
{
    // A null buffer makes WriteSaveGame count only. The vector is sized from that count, so the
    // second pass must write exactly as many bytes or it would run past the end.
    size_t n = WriteSaveGame(doc, nullptr);
    std::vector<uint8_t> bytes(n);
    EXPECT_EQ(WriteSaveGame(doc, bytes.data()), n);
    return bytes;
}

// The demo's two-side map, loaded and set up.
std::unique_ptr<KVORDocument> LoadedDemo()
{
    auto doc = DemoDocument();
    MapDataLoader loader;
    EXPECT_TRUE(loader.LoadMap(*doc, "MAP2.JQM")) << loader.lastError();
    return doc;
}

// Gives the first block of that name, or null. The pointer leads into img.blocks, so it lasts only
// while that list is unchanged. The callers dereference it at once, so the name has to match.
const SaveBlockInfo* Block(const SaveImage& img, const std::string& name)
{
    for (const auto& b : img.blocks)
        if (b.name == name)
            return &b;
    return nullptr;
}

TEST(SaveGame, WriteReadWriteGivesTheSameBytes)
{
    auto doc = LoadedDemo();
    // Switching the pool on makes its contents part of the save. Position 4095 and permutation 23
    // are the largest accepted values; the corrupt-block test has 4096 and 24 refused.
    doc->turn().randomPool().poolOn = 1;
    doc->turn().randomPool().pool[7] = 9;
    doc->turn().randomPool().position = 4095;
    doc->turn().randomPool().permutation = 23;
    doc->sides().lists().situations.push_back(SituationRecord{});
    doc->sides().sideLogEntry(1, 3).turn = 2;
    // The map gives every slot ten rounds; reading a save clamps them to the
    // weapons, as play does.
    doc->clampTroopsToWeapons();
    std::vector<uint8_t> first = Save(*doc);

    auto other = DemoDocument();
    ASSERT_EQ(ReadSaveGame(*other, first.data(), first.size(), false), first.size());
    std::vector<uint8_t> second = Save(*other);
    ASSERT_EQ(second.size(), first.size());
    SaveImage img;
    ASSERT_TRUE(ParseSaveGame(first.data(), first.size(), img, nullptr));
    // Only the first difference is reported, since one shifted byte can make nearly everything
    // after it differ. The block list turns the absolute index into a block name and an offset
    // inside that block.
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i]) {
            std::string block;
            for (const auto& b : img.blocks)
                if (i >= b.offset && i < b.offset + b.bytes)
                    block = b.name + " +" + std::to_string(i - b.offset);
            ADD_FAILURE() << "first difference at " << i << " in " << block;
            break;
        }
    EXPECT_EQ(other->map().mapWidth(), 16);
    EXPECT_EQ(other->sides().getSide(1).funds, doc->sides().getSide(1).funds);
    EXPECT_EQ(other->map().getHex(7, 3), doc->map().getHex(7, 3));
    EXPECT_EQ(other->bases().getBaseCount(), doc->bases().getBaseCount());
    EXPECT_EQ(other->turn().randomPool().permutation, 23u);
    EXPECT_TRUE(other->sides().getTroop(0, 0).IsValid());
    // Shore edges are worked out again from the hexes read.
    for (int row = 0; row < other->map().mapHeight(); ++row)
        for (int col = 0; col < other->map().mapWidth(); ++col)
            EXPECT_EQ(other->getHexOccupancy(col, row).seaEdgeMask,
                      doc->getHexOccupancy(col, row).seaEdgeMask)
                << col << "," << row;
}

TEST(SaveGame, FixedPartsPlusHexesPlusRecords)
{
    // The map header and the hex array are sized separately, so both must get 64 x 64. With the
    // lists empty, each adds only its size and count words: fixed comes to 93498 bytes and the
    // hexes to 81920.
    auto doc = DemoDocument();
    doc->map().mapHeader().SetSize(64, 64);
    doc->map().createMap(64, 64);
    // Magic, five sized blocks, hexes, pool byte, five counted lists, three
    // per-side blocks, the turn words and the weapon tables.
    size_t fixed = 16 + (4 + 16063) + (4 + 586) + (4 + 2350) + (4 + 8 * 176) + (4 + 8) + (4 + 78) + 4 + 1 +
                   5 * 8 + (4 + 8 * 4) + (4 + 8 * 4) + (4 + 8 * (4 + 200 * 14)) + (4 + 4) + (4 + 8 * 6300);
    EXPECT_EQ(WriteSaveGame(*doc, nullptr), fixed + 64 * 64 * 20);
}

TEST(SaveGame, ScoutingBitmapsPerSideAndLayer)
{
    auto doc = LoadedDemo(); // two sides in play, 16 x 12
    doc->mapLayers().scouted.setScouted(1, 9, 4, 0);
    doc->turn().setRuleOption(ov::model::kOption32LayeredScouting, 1);
    doc->mapLayers().scouted.setScouted(0, 15, 11, 5);
    doc->turn().setRuleOption(ov::model::kOption31Scouting, 0);
    size_t none = WriteSaveGame(*doc, nullptr);
    size_t bitmap = ScoutBitmapSize(16, 12);
    EXPECT_EQ(bitmap, 24u);
    // Rows are padded to whole bytes: 9 columns take 2 bytes, times 3 rows is 6. Packing all 27
    // bits in one run would take 4.
    EXPECT_EQ(ScoutBitmapSize(9, 3), 6u);
    doc->turn().setRuleOption(ov::model::kOption31Scouting, 1);
    doc->turn().setRuleOption(ov::model::kOption32LayeredScouting, 0);
    // One bitmap for each of the two sides in play adds 48 bytes; with layers there are six per
    // side, so 288.
    EXPECT_EQ(WriteSaveGame(*doc, nullptr), none + 2 * bitmap);
    doc->turn().setRuleOption(ov::model::kOption32LayeredScouting, 1);
    std::vector<uint8_t> bytes = Save(*doc);
    EXPECT_EQ(bytes.size(), none + 2 * 6 * bitmap);

    auto other = DemoDocument();
    ASSERT_GT(ReadSaveGame(*other, bytes.data(), bytes.size(), true), 0u);
    EXPECT_TRUE(other->mapLayers().scouted.hasOwnBit(1, 9, 4, 0));
    EXPECT_TRUE(other->mapLayers().scouted.hasOwnBit(0, 15, 11, 5));
    EXPECT_FALSE(other->mapLayers().scouted.hasOwnBit(0, 15, 11, 0));
}

TEST(SaveGame, MapRecordsAreWrittenUpToTheLastAndPackedOnReading)
{
    auto doc = LoadedDemo();
    doc->map().clearMapRecords();
    // Slots 1 to 4 stay empty, yet the save counts 6 records because it runs up to the last filled
    // slot. The reader drops the empty ones, so 'b' moves from slot 5 to slot 1: a slot number may
    // change across a save.
    doc->map().mapRecords()[0].bytes = {1, 'a'};
    doc->map().mapRecords()[5].bytes = {1, 'b'};
    std::vector<uint8_t> bytes = Save(*doc);
    SaveImage img;
    ASSERT_TRUE(ParseSaveGame(bytes.data(), bytes.size(), img, nullptr));
    EXPECT_EQ(Block(img, "map records")->count, 6u);

    auto other = DemoDocument();
    ASSERT_GT(ReadSaveGame(*other, bytes.data(), bytes.size(), true), 0u);
    EXPECT_EQ(other->map().mapRecords()[0].bytes[1], 'a');
    EXPECT_EQ(other->map().mapRecords()[1].bytes[1], 'b');
    EXPECT_EQ(other->map().countMapRecords(), 2);
}

TEST(SaveGame, OldVersionsGetTheProductionPatch)
{
    auto doc = LoadedDemo();
    std::vector<uint8_t> bytes = Save(*doc);
    const ProductionDefRecord* def = doc->tables().findProductDef(0);
    for (auto [magic, patched] :
         {std::pair{"QUARVELINTOWXP01", true}, {"QUARVELINTOWXP02", false}, {"SOMETHINGELSE000", true}}) {
        // Copying 16 bytes leaves out the terminator, which would otherwise overwrite the first
        // byte of the next block. An unknown magic is still read and gets the patch as well; of
        // the three, just the one ending in 02 escapes it.
        std::memcpy(bytes.data(), magic, 16);
        auto other = DemoDocument();
        ASSERT_TRUE(ReadSaveSides(*other, bytes.data(), bytes.size()));
        if (def && patched)
            EXPECT_EQ(other->sides().getSide(0).productionShares[1], def->airShare) << magic;
        else
            EXPECT_EQ(other->sides().getSide(0).productionShares, doc->sides().getSide(0).productionShares)
                << magic;
        EXPECT_EQ(other->map().mapHeader().GetWidth(), 0);
    }
}

TEST(SaveGame, SecondBlockTroopsOfASideNotInPlayAreKept)
{
    auto doc = LoadedDemo();
    // Side 5 is not in play on this map. Its extra troops live in a list of their own and are kept
    // without giving the side any unit capacity; the main troops block is refused when it counts
    // troops for such a side.
    doc->sides().lists().sideTroops[5].push_back(doc->sides().getTroop(0, 0));
    std::vector<uint8_t> bytes = Save(*doc);
    auto other = DemoDocument();
    ASSERT_GT(ReadSaveGame(*other, bytes.data(), bytes.size(), false), 0u);
    EXPECT_EQ(other->sides().lists().sideTroops[5].size(), 1u);
    EXPECT_EQ(other->sides().getSide(5).unitCapacity, 0);
}

TEST(SaveGame, CorruptBlocksAreRefusedBeforeTheDocumentChanges)
{
    auto doc = LoadedDemo();
    // Without the pool the position and permutation fields changed below would not exist, and
    // their offsets would hit later blocks.
    doc->turn().randomPool().poolOn = 1;
    const std::vector<uint8_t> good = Save(*doc);
    SaveImage img;
    ASSERT_TRUE(ParseSaveGame(good.data(), good.size(), img, nullptr));
    auto at = [&](const char* block) { return Block(img, block)->offset; };

    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
        int width; // 4 or 8 bytes
    };
    // Each value breaks one limit or fixed size. For the side not in play, the offset skips the
    // size word and then, for sides 0 and 1, a count word and six troops of 208 bytes, ending 2508
    // bytes in on the count of side 2.
    const Case cases[] = {
        {"scenario size", at("scenario"), 16064, 4},
        {"header size", at("map header"), 587, 4},
        {"phase size", at("phase"), 2351, 4},
        {"side size", at("sides"), 177, 4},
        {"extra slot size", at("extra slots"), 9, 4},
        {"option size", at("rule options"), 79, 4},
        {"hex size", at("hexes"), 21, 4},
        {"pool position", at("random source") + 1 + 16384, 4096, 8},
        {"pool permutation", at("random source") + 1 + 16384 + 8, 24, 8},
        {"base count", at("bases") + 4, 513, 4},
        {"record count", at("map records") + 4, 101, 4},
        {"pillbox count", at("pillboxes") + 4, 0x7FFFFFFF, 4},
        {"troop count beyond capacity", at("troops") + 4, 1000, 4},
        {"troop count of a side not in play", at("troops") + 4 + 4 + 6 * 208 + 4 + 6 * 208, 1, 4},
        {"log count", at("event logs") + 4, 201, 4},
        {"weapon table size", at("side weapon tables"), 6301, 4},
    };
    for (const Case& c : cases) {
        // A fresh copy and a fresh document keep one case from affecting the next. A map width
        // still 0 shows that the refusal came before the map was filled, even when the bad value
        // is in a late block.
        std::vector<uint8_t> bad = good;
        if (c.width == 8)
            StoreLE<uint64_t>(&bad[c.offset], c.value);
        else
            StoreU32(&bad[c.offset], c.value);
        auto other = DemoDocument();
        std::string why;
        EXPECT_EQ(ReadSaveGame(*other, bad.data(), bad.size(), false, &why), 0u) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(other->map().mapWidth(), 0) << c.what;
    }
    std::vector<uint8_t> wide = good;
    StoreU16(&wide[at("map header") + 4 + 580], 129);
    EXPECT_FALSE(ParseSaveGame(wide.data(), wide.size(), img, nullptr));
    // Cuts start at 0, the empty save, and the prime step lands them at varied places within
    // blocks and records.
    for (size_t cut = 0; cut < good.size(); cut += 4099)
        EXPECT_FALSE(ParseSaveGame(good.data(), cut, img, nullptr)) << cut;
}

} // namespace
