// The small record accessors the windows, the rules and the computer player
// share: a troop's validity and activity by its arrival value, members,
// flags and character, and the terrain lookup that clamps past the table.
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"
#include "model/side_record.h"
#include "model/troop_record.h"

#include <gtest/gtest.h>

using namespace ov::model::test;

namespace ov::model {
namespace {

TEST(RecordAccessors, TroopValidityActivityAndFlags)
{
    struct Case
    {
        uint16_t arrival;
        int members;
        uint16_t flags, character;
        bool valid, active, acted, carried, inBase, flag40;
        int characterIndex;
    };
    const Case cases[] = {
        {1, 3, 0, 5, true, true, false, false, false, false, 4},
        {2, 3, 0, 5, true, false, false, false, false, false, 4}, // arriving later: valid, not active
        {1, 0, 0, 5, false, false, false, false, false, false, 4}, // no members
        {0, 3, 0, 5, false, false, false, false, false, false, 4}, // not on the map
        {1, 3, 0x40, 5, true, false, false, false, false, true, 4},
        {1, 3, 0, 0, true, false, false, false, false, false, -1}, // no character
        {1, 3, 0x1, 5, true, true, true, false, false, false, 4},
        {1, 3, 0x2, 5, true, true, false, true, false, false, 4},
        {1, 3, 0x8, 5, true, true, false, false, true, false, 4},
    };
    for (const Case& c : cases) {
        TroopRecord t;
        t.presence = c.arrival;
        for (int m = 0; m < c.members; ++m)
            t.members[size_t(m)] = 10;
        t.flags = c.flags;
        t.characterNo1 = c.character;
        SCOPED_TRACE(testing::Message() << "arrival " << c.arrival << " members " << c.members << " flags "
                                        << c.flags << " character " << c.character);
        EXPECT_EQ(t.IsValid(), c.valid);
        EXPECT_EQ(t.IsActive(), c.active);
        EXPECT_EQ(t.HasActed(), c.acted);
        EXPECT_EQ(t.IsCarried(), c.carried);
        EXPECT_EQ(t.IsInBase(), c.inBase);
        EXPECT_EQ(t.HasFlag40(), c.flag40);
        EXPECT_EQ(t.HasCharacter(), c.character != 0);
        EXPECT_EQ(t.GetCharacterIndex(), c.characterIndex);
    }
}

TEST(RecordAccessors, SidesInPlayAndTheTerrainPastTheTable)
{
    SideRecord side;
    EXPECT_FALSE(side.IsInPlay());
    side.inPlay = 2;
    EXPECT_TRUE(side.IsInPlay());
    auto doc = DemoDocument();
    const DocumentTables& tables = doc->tables();
    const int n = tables.getLandCount();
    ASSERT_GT(n, 1);
    EXPECT_EQ(&tables.getLandInfo(n), &tables.getLandInfo(n - 1));
    EXPECT_EQ(&tables.getLandInfo(n + 40), &tables.getLandInfo(n - 1));
    EXPECT_NE(&tables.getLandInfo(0), &tables.getLandInfo(n - 1));
}

} // namespace
} // namespace ov::model
