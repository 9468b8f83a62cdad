// Mines, interception and zones of control met on a route.
#include "model/game_events.h"
#include "rules/battle/battle_calc.h"
#include "rules/moves/move_hazards.h"
#include "rules/map/troop_queries.h"
#include "rules/turn/phase_steps.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov::rules {
namespace {

using namespace ov::model;

class HazardWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        gun.strengthPerMember = 10;
        gun.entries[0].attack[6] = 200;
        gun.entries[0].armsValue3 = 5;
        gun.entries[0].flags = 0x01 | 0x02 | 0x08;
        gun.slots[0].slotCount = 2;
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).inPlay = 2;
    }
    TroopRecord& Full(int side, int index, int col, int row)
    {
        TroopRecord& t = Put(side, index, col, row);
        t.members.fill(10);
        return t;
    }
    RecordingScreenLink link;
    ActionSettings settings;
    ActionState state;
};

TEST_F(HazardWorld, MinesHitTheLastPlacesAndWearOut)
{
    Full(0, 0, 2, 2);
    HexRecord& h = doc().map().getHex(2, 2);
    h.mineMark = 1;
    h.mineCount = 2;
    EXPECT_TRUE(isMineHexForTroop(doc(), 2, 2, 0, 0));
    SeedRandomTable(doc(), 4);
    explodeMine(doc(), link, settings, 2, 2, 0, 0, 3);
    const TroopRecord& t = Troop(doc(), 0, 0);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(t.members[i], 10);
    EXPECT_EQ(h.mineCount, 1);
    EXPECT_EQ(h.sideMarkMask, 0x01); // the side now knows of them
    explodeMine(doc(), link, settings, 2, 2, 0, 0, 3);
    EXPECT_EQ(h.mineMark, 0); // the last mine is gone
    h.mineMark = 2;
    EXPECT_FALSE(isMineHexForTroop(doc(), 2, 2, 0, 0)); // sea mines spare a ground troop
    h.ClearMarks();
}

TEST_F(HazardWorld, ZoneOfControlOfEnemiesOnly)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 4, 2);
    EXPECT_TRUE(isHexFreeOfZoc(doc(), 0, 0, 0, 3, 2)); // option 29 off
    doc().turn().setRuleOption(kOption29Zoc, 1);
    EXPECT_FALSE(isHexFreeOfZoc(doc(), 0, 0, 0, 3, 2));
    EXPECT_TRUE(isHexFreeOfZoc(doc(), 0, 0, 0, 2, 4));
    Ally(0, 1);
    EXPECT_TRUE(isHexFreeOfZoc(doc(), 0, 0, 0, 3, 2));
    doc().turn().setRuleOption(kOption29Zoc, 0);
}

TEST_F(HazardWorld, EachInterceptorFiresOnceAndIsRecorded)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2);
    rebuildScoutedLayers(doc());
    clearInterceptedList(doc());
    BattleForecastRecord action;
    SeedRandomTable(doc(), 6);
    std::vector<MessageArgs> events;
    doc().events().eventState().hooks.deliver = [&](const MessageArgs* batch, int n) {
        events.insert(events.end(), batch, batch + n);
    };
    const int before = Troop(doc(), 0, 0).SumMembers();
    performInterception(doc(), state, link, settings, 0, 0, 100, {PackTroop(1, 0)}, action);
    doc().events().eventState().hooks.deliver = nullptr;
    EXPECT_LT(Troop(doc(), 0, 0).SumMembers(), before);
    // The interceptor's character notes the start of its attack on the mover's.
    const int attacker = Troop(doc(), 1, 0).GetCharacterIndex(),
              target = Troop(doc(), 0, 0).GetCharacterIndex();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const MessageArgs& e) {
        return e.kind == EVENT_TROOP_HIT && e.a == attacker && e.b == 1 && e.c == target && e.d == 0;
    }));
    EXPECT_TRUE(isInInterceptedList(doc(), 1, 0));
    EXPECT_EQ(Troop(doc(), 1, 0).SumMembers(), 100); // the mover does not fire back
}

// After the command phase (rule option 41) idle troops standing where an
// enemy intercepts are fired on and then count as having acted; troops that
// acted, and every troop without the option, are left alone.
TEST_F(HazardWorld, IdleTroopsAreInterceptedAfterTheCommandPhase)
{
    struct Case
    {
        int option41;
        bool acted;
        int intercepted;
    } cases[] = {{1, false, 1}, {1, true, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option41 * 10 + c.acted);
        doc().turn().setRuleOption(kOption41Interception, c.option41);
        TroopRecord& idle = Full(0, 0, 2, 2);
        if (c.acted)
            idle.flags |= 0x01;
        Full(1, 0, 3, 2);
        rebuildScoutedLayers(doc());
        refreshTroopLayers(doc());
        SeedRandomTable(doc(), 6);
        ActionState s;
        EXPECT_EQ(InterceptIdleTroops(doc(), s, link, settings, 0), c.intercepted);
        const TroopRecord& t = Troop(doc(), 0, 0);
        EXPECT_EQ(t.SumMembers() < 100, c.intercepted == 1);
        EXPECT_EQ(t.HasActed(), c.acted || c.intercepted == 1);
        EXPECT_EQ(isInInterceptedList(doc(), 1, 0), c.intercepted == 1);
    }
    doc().turn().setRuleOption(kOption41Interception, 0);
}

} // namespace
} // namespace ov::rules
