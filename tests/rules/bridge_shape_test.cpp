// Makeshift bridge shapes from the entry and exit directions.
#include "rules/actions/bridge_shape.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

TEST(BridgeShape, TheReachedEntriesOfTheTable)
{
    // (entry, exit) -> shape for exits two, three and four steps round.
    const int expected[6][3] = {{8, 2, 4}, {7, 0, 3}, {6, 1, 8}, {5, 2, 7}, {4, 0, 6}, {3, 1, 5}};
    for (int e = 0; e < 6; ++e)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(BridgeShape(e, (e + 2 + k) % 6), expected[e][k]) << e << " " << k;
    EXPECT_EQ(BridgeShape(-1, 0), 0);
    EXPECT_EQ(BridgeShape(0, 6), 0);
}

TEST(BridgeShape, TheExitFollowsTheFarHexOrGoesStraightAcross)
{
    auto doc = test::BareDocument(9, 9);
    const HexPos bridge{4, 4};
    for (int e = 0; e < 6; ++e) {
        const HexPos troop = Neighbour(*doc, 4, 4, e);
        for (int k = 0; k < 6; ++k) {
            const int d = (e + k) % 6;
            const HexPos far = Neighbour(*doc, 4, 4, d);
            int entry = -1, exit = -1;
            BridgeDirections(*doc, bridge, troop, far, entry, exit);
            EXPECT_EQ(entry, e);
            const bool across = k >= 2 && k <= 4;
            EXPECT_EQ(exit, across ? d : (e + 3) % 6) << e << " " << k;
        }
    }
    // A troop not beside the bridge enters from direction 0.
    int entry = -1, exit = -1;
    BridgeDirections(*doc, bridge, HexPos{0, 0}, HexPos{8, 8}, entry, exit);
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(exit, 3);
}

} // namespace
} // namespace ov::rules
