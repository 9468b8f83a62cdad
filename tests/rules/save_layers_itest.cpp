// A save of a game with scouting (rule option 31) carries each side's
// scouted hexes from the document's layers and reads back byte for byte.
#include "model/map_fixtures.h"
#include "model/map_layers.h"
#include "model/save_game.h"
#include "rules/map/map_state.h"

#include <gtest/gtest.h>

using namespace ov::model;
using namespace ov::rules;

namespace {

std::vector<uint8_t> Save(KVORDocument& doc)
{
    std::vector<uint8_t> bytes(WriteSaveGame(doc, nullptr));
    WriteSaveGame(doc, bytes.data());
    return bytes;
}

std::vector<uint8_t> ReadAndSave(const std::vector<uint8_t>& bytes, bool skipRebuild,
                                 std::unique_ptr<KVORDocument>& doc)
{
    doc = ov::model::test::DemoDocument();
    EXPECT_GT(ReadSaveGame(*doc, bytes.data(), bytes.size(), skipRebuild), 0u);
    return Save(*doc);
}

TEST(SaveWithScouting, RoundTripsByteForByte)
{
    for (int layered : {0, 1}) {
        auto doc = ov::model::test::DemoDocument();
        MapDataLoader loader;
        ASSERT_TRUE(loader.LoadMap(*doc, "MAP2.JQM")) << loader.lastError();
        doc->turn().setRuleOption(ov::model::kOption31Scouting, 1);
        doc->turn().setRuleOption(ov::model::kOption32LayeredScouting, layered);
        rebuildScoutedLayers(*doc);
        std::vector<uint8_t> first = Save(*doc);

        std::unique_ptr<KVORDocument> other;
        EXPECT_EQ(ReadAndSave(first, true, other), first) << "layered " << layered;
        for (int s = 0; s < 2; ++s)
            for (int row = 0; row < doc->map().mapHeight(); ++row)
                for (int col = 0; col < doc->map().mapWidth(); ++col)
                    for (int l = 0; l < (layered ? 6 : 1); ++l)
                        ASSERT_EQ(other->mapLayers().scouted.hasOwnBit(s, col, row, l),
                                  doc->mapLayers().scouted.hasOwnBit(s, col, row, l))
                            << s << " " << col << "," << row << " layer " << l;
        // A full read settles the troops to their weapons once (the map's
        // ammunition is clamped); from then on saves repeat exactly.
        std::vector<uint8_t> settled = ReadAndSave(first, false, other);
        EXPECT_EQ(ReadAndSave(settled, false, other), settled) << "layered " << layered;
    }
}

} // namespace
