// The real port of a human side's input on the demo battle: a troop made
// for placement and taken back leaves the side as it was, and a piece
// dropped from the answer thread leaves the unit group on the main thread.
#include "tac_screen_fixture.h"

#include "model/document_parts.h"
#include "model/side_record.h"
#include "model/troop_record.h"
#include "tactics/map_unit.h"
#include "tactics/unit_group.h"

using namespace ov::tactics;

namespace {

// The port of the current side's controller on the demo battle.
struct TacPortFixture : tactest::TacScreenFixture
{
    void SetUp() override
    {
        TacScreenFixture::SetUp();
        side = screen->GetCurrentSide();
        ASSERT_NE(screen->Player(side), nullptr);
        port = std::make_unique<TacHumanPort>(*screen, Doc(), *screen->Player(side));
        group = screen->UnitGroup();
        ASSERT_TRUE(group && group->GetCount() > 0);
    }
    // The document exists from the screen fixture's set-up on.
    static ov::model::KVORDocument& Doc() { return *ov::model::GetGameDocument(); }
    int side = 0;
    std::unique_ptr<TacHumanPort> port;
    GUnitGroup* group = nullptr;
};

TEST_F(TacPortFixture, APlacedTroopTakenBackCostsNothing)
{
    // The weapon of a troop the side has, on the hex of that troop's piece.
    GOUnit* own = nullptr;
    for (int i = 0; i < group->GetCount() && !own; ++i)
        if (group->At(i)->GetSide() == side)
            own = group->At(i);
    ASSERT_NE(own, nullptr);
    const int weapon = Doc().sides().getTroop(side, own->GetTroopIndex()).weaponNo;
    ov::model::SideRecord& s = Doc().sides().getSide(side);
    const ov::model::SideRecord saved = s;
    // A free troop slot for the new troop: the side's last one, put aside.
    const int last = Doc().sides().getTroopCount(side) - 1;
    ASSERT_GE(last, 0);
    const ov::model::TroopRecord lastTroop = Doc().sides().getTroop(side, last);
    Doc().sides().getTroop(side, last) = {};
    const int valid = Doc().sides().countValidTroops(side);
    s.funds = 1000000;
    s.unitCapacity = uint16_t(valid + 5);
    s.productionLimit = uint16_t(s.productionCount + 5);
    const ov::model::SideRecord before = s;
    const int index = port->CreatePlacedTroop(side, weapon, own->GetColumn(), own->GetRow());
    ASSERT_EQ(index, last);
    ASSERT_TRUE(port->PlacedTroopUsable(side, index));
    EXPECT_EQ(Doc().sides().countValidTroops(side), valid + 1);
    port->DeletePlacedTroop(side, index);
    EXPECT_FALSE(port->PlacedTroopUsable(side, index));
    EXPECT_EQ(Doc().sides().countValidTroops(side), valid);
    EXPECT_EQ(s.funds, before.funds);
    EXPECT_EQ(s.spentTotal, before.spentTotal);
    EXPECT_EQ(s.productionCount, before.productionCount);
    // A booked troop stays paid for.
    const int booked = port->CreatePlacedTroop(side, weapon, own->GetColumn(), own->GetRow());
    ASSERT_GE(booked, 0);
    port->CommitPlacedTroop(side, weapon, booked);
    EXPECT_LE(s.funds, before.funds);
    EXPECT_EQ(s.productionCount, before.productionCount + 1);
    port->DeletePlacedTroop(side, booked);
    s = saved;
    Doc().sides().getTroop(side, last) = lastTroop;
}

TEST_F(TacPortFixture, APieceDroppedOnTheAnswerThreadLeavesOnTheMainThread)
{
    GOUnit* piece = group->At(0);
    const int pieceSide = piece->GetSide(), index = piece->GetTroopIndex();
    std::thread answer([&] { port->DropPiece(pieceSide, index); });
    answer.join();
    EXPECT_EQ(group->FindByTroop(pieceSide, index), piece);
    port->MainThreadWork();
    EXPECT_EQ(group->FindByTroop(pieceSide, index), nullptr);
}

} // namespace
