// The command manager and the unit group: queue limits, the commands'
// effects on pieces and the screen, pushes from a second thread; group
// removal, cycling, picking and filtering.
#include "model/document_parts.h"
#include "tac_fixture.h"
#include "tactics/tac_com_manager.h"

#include <thread>

using namespace ov::tactics;

namespace {

// Drives a command manager against real pieces and a fake screen. The pushes put commands into a
// side's queue, ProcessQueue takes them off one at a time, and the effects land on the piece or in
// this recorder, which the fixture installs as the screen link before each test and takes away
// afterwards. Most tests therefore push, process and then compare what was recorded. The later
// tests leave the manager aside and call the unit group directly.
struct ScreenRecorder : TacticsScreenLink
{
    void SelectUnitOfSide(GOActionUnit*) override { ++selected; }
    void ReleaseUnitOfSide(GOActionUnit*, int) override { ++released; }
    void SetSideMarkFlag(int side) override { marked = side; }
    void PostUnitCommand(GOActionUnit*, const HexPos*, int) override {}
    void SetPendingValue(int time) override { waits.push_back(time); }
    void Hook122(int) override {}
    void ScrollMapTo(int col, int row, int mode) override { scroll = {col, row, mode}; }
    void DeclareVictory(int, int) override {}
    void DeclareDefeat(int, int) override {}
    GOActionUnit* GetSelectedPiece() override { return nullptr; }
    void CloseForecastChain() override {}
    void OnUnitLost(int) override {}
    // The mark starts at -1 because 0 is a valid side and could not be told from a call that never
    // came.
    int selected = 0, released = 0, marked = -1;
    std::vector<int> waits;
    std::array<int, 3> scroll{-1, -1, -1};
};

struct Commands : TacDocFixture
{
    void SetUp() override
    {
        TacDocFixture::SetUp();
        SetTacticsScreenGlobal(&screen);
    }
    void TearDown() override
    {
        // The link points into this fixture object, which gtest destroys after the test, so the
        // global must let go of it first.
        SetTacticsScreenGlobal(nullptr);
        TacDocFixture::TearDown();
    }
    ScreenRecorder screen;
    GTComManager manager;
};

} // namespace

TEST_F(Commands, FullQueueRefusesThe120thPushAndKeeps119)
{
    // One ring entry stays free so that equal read and write indexes can mean empty. That is why
    // 119 commands fit and the 120th is refused, just as a ring of 3 holds 2.
    for (int i = 0; i < 119; ++i)
        ASSERT_TRUE(manager.PushWait(i));
    EXPECT_FALSE(manager.PushWait(999));
    EXPECT_EQ(manager.CountWaiting(0), 119);
    // Each call runs one command. The waits come out as 0 to 118, which also shows that the
    // refused 999 left nothing behind.
    for (int i = 0; i < 119; ++i)
        ASSERT_TRUE(manager.ProcessQueue(0));
    EXPECT_FALSE(manager.ProcessQueue(0));
    ASSERT_EQ(screen.waits.size(), 119u);
    EXPECT_EQ(screen.waits.front(), 0);
    EXPECT_EQ(screen.waits.back(), 118);
    EXPECT_FALSE(manager.Push(2, 8, nullptr, nullptr, 0, 0));
    // Nothing was queued for 5, so a false answer here is no proof that a command is waiting.
    EXPECT_FALSE(manager.IsQueueEmpty(5));
}

TEST_F(Commands, DestroyShowQueuesTheShowThenAWait)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    manager.PushScrollToPiece(p, 4);
    manager.PushDestroyShow(p, 16);
    // One scroll plus the two entries PushDestroyShow adds, the show and its wait, make 3.
    EXPECT_EQ(manager.CountWaiting(0), 3);
    manager.ProcessQueue(0);
    EXPECT_EQ(screen.scroll, (std::array<int, 3>{3, 3, 4}));
    manager.ProcessQueue(0);
    EXPECT_EQ(p->GetAction(), 13);
    manager.ProcessQueue(0);
    // The second argument of PushDestroyShow comes through unchanged as the length of the wait.
    EXPECT_EQ(screen.waits, (std::vector<int>{16}));
}

TEST_F(Commands, CommandsOfPiecesOffTheMapAreDroppedAndCancelKeepsTheCount)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    p->ResetAction(); // unplaced
    manager.PushMarkSide(1);
    manager.PushPieceEnd(p, true);
    manager.CancelUnit(p);
    // Cancelling blanks the unit inside the entry but does not close the gap, so the mark and the
    // cancelled end still count as 2.
    EXPECT_EQ(manager.CountWaiting(0), 2);
    manager.ProcessQueue(0);
    EXPECT_EQ(screen.marked, 1);
    EXPECT_TRUE(manager.ProcessQueue(0)); // the cancelled command runs its piece-free part: nothing
    EXPECT_EQ(screen.released, 0);
    EXPECT_TRUE(manager.IsQueueEmpty(0));
}

TEST_F(Commands, MoveCommandPlacesThePieceOnItsLastPoint)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    std::vector<HexPos> route{MakeHexPos(4, 3, 0), MakeHexPos(5, 3, 0)};
    // The step count is set by hand here. An order run by the side controller leaves the same 2 on
    // the piece for a route of two hexes.
    p->SetMoveSteps(2);
    manager.PushMoveRoute(p, route);
    manager.ProcessQueue(0);
    EXPECT_EQ(screen.selected, 1);
    // One ProcessQueue puts the piece straight on (5, 3), the last route point, without a stop at
    // (4, 3) that a caller would have to wait for.
    EXPECT_EQ(p->GetHexPos().col, 5);
    EXPECT_EQ(p->GetRouteCount(), 2);
}

TEST_F(Commands, PushesFromASecondThreadArriveIntact)
{
    // Pushing and processing overlap. With 60 commands the queue stays below its limit of 119 even
    // if the main thread falls behind, so no push can be refused.
    std::thread t([&] {
        for (int i = 0; i < 60; ++i)
            manager.PushWait(i);
    });
    int popped = 0;
    // ProcessQueue gives false on an empty queue, which adds 0, so the loop keeps asking until 60
    // commands have come through.
    while (popped < 60)
        popped += manager.ProcessQueue(0);
    t.join();
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(screen.waits[size_t(i)], i);
}

TEST_F(Commands, GroupRemovalCyclingPickingAndFilters)
{
    GOActionUnit* p[5];
    for (int i = 0; i < 5; ++i)
        p[i] = MakePiece(0, i, i, 1);
    // The pieces behind the gap move up and the side table must follow: troop 3 now sits at index
    // 2, troop 4 at index 3, and the removed troop 2 reads -1.
    group.RemoveAt(2, false);
    EXPECT_EQ(group.GetCount(), 4);
    EXPECT_EQ(group.At(2), p[3]);
    EXPECT_EQ(group.SideTableEntry(0, 3), 2);
    EXPECT_EQ(group.SideTableEntry(0, 4), 3);
    EXPECT_EQ(group.SideTableEntry(0, 2), -1);
    group.RemoveAt(9, true); // nothing
    group.Remove(nullptr);
    EXPECT_EQ(group.GetCount(), 4);

    // p[4] is now the last piece, so the search goes round to the front. The failed search for
    // side 1 leaves the cursor at 0.
    group.SetCursorTo(p[4]);
    EXPECT_EQ(group.NextActable(0), p[0]); // wraps
    EXPECT_EQ(group.NextActable(1), nullptr);
    EXPECT_EQ(group.GetCursor(), 0);

    GOActionUnit* air = MakePiece(1, 0, 7, 7, 20, 5, 1);
    GOActionUnit* ground = MakePiece(1, 1, 7, 7, 20, 5, 3);
    EXPECT_EQ(group.PickAtHex(ground->GetHexPos()), air); // the lowest layer of the hex
    EXPECT_EQ(group.PickAtHex(MakeHexPos(8, 7, 0)), nullptr);

    UnitFilter f;
    // Layer n is bit n - 1, so layer 3 is 1 << 2 = 0x4. The piece in layer 1 has no bit set and is
    // excluded.
    f.layers = 0x4; // layer 3
    group.ApplyFilter(f);
    EXPECT_TRUE(air->IsExcluded());
    EXPECT_FALSE(ground->IsExcluded());
    // Either mask is enough to let a piece through: air still fails on its layer but passes by its
    // unit type 20.
    f.unitTypes = 1ull << 20;
    group.ApplyFilter(f);
    EXPECT_FALSE(air->IsExcluded());
}

TEST_F(Commands, SecondArrayPiecesStayOutOfSideZerosTable)
{
    doc->sides().setTroopArray(100, 4);
    // Both pieces carry troop number 1. The one from array 100 joins the group, but if it took the
    // table entry too, looking up troop 1 of side 0 would return the wrong piece.
    GOActionUnit* own = MakePiece(0, 1, 2, 2);
    ov::model::TroopRecord& t = MakeTroop(100, 1, 4, 4);
    GOActionUnit* second = pools.AllocUnit();
    ASSERT_TRUE(second->Attach(&t, 100, 1));
    EXPECT_TRUE(group.Add(second));
    EXPECT_EQ(group.FindByTroop(0, 1), own);
}

TEST_F(Commands, BasedAndEnterableCollectionsBringTheCargoAlong)
{
    GOActionUnit* carrier = MakePiece(0, 0, 5, 5);
    GOActionUnit* carried = MakePiece(0, 1, 5, 5);
    GOActionUnit* free = MakePiece(0, 2, 5, 5);
    GOActionUnit* enemy = MakePiece(1, 0, 5, 5);
    GOActionUnit* elsewhere = MakePiece(1, 1, 6, 5);
    carrier->Snapshot().flags = 0x8 | 0x4;
    // An entry holds the troop number plus one, so 2 names troop 1 and 0 is an empty place. The
    // side sits in the high bits: 0x8000 >> 12 is 8.
    carrier->Snapshot().cargo = {2, 0x8000 | 3, 0, 0, 0, 0, 0, 0};
    // A cargo loop in the troop data: the carried troop names its carrier.
    carried->Snapshot().flags = 0x2 | 0x4;
    carried->Snapshot().cargo = {1, 0, 0, 0, 0, 0, 0, 0};
    enemy->Snapshot().flags = 0x8;
    elsewhere->Snapshot().flags = 0x8;

    EXPECT_EQ(group.FindCargo(carrier, 0), carried);
    EXPECT_EQ(group.FindCargo(carrier, 1), nullptr); // side 8
    EXPECT_EQ(group.FindCargo(carrier, 2), nullptr); // empty
    // The eight places are numbered 0 to 7, so 8 is just past the end.
    EXPECT_EQ(group.FindCargo(carrier, 8), nullptr);
    EXPECT_EQ(group.FindCargo(free, 0), nullptr); // carries nothing
    EXPECT_EQ(group.FindCargo(nullptr, 0), nullptr);

    GUnitGroup based;
    group.CollectBasedAt(based, 5, 5);
    EXPECT_EQ(based.GetCapacity(), group.GetCount());
    // The carrier brings its cargo right behind it, and the loop back to the carrier must neither
    // add it twice nor run forever. The piece called free shares the hex but has no base flag, so
    // it is left out.
    ASSERT_EQ(based.GetCount(), 3);
    EXPECT_EQ(based.At(0), carrier);
    EXPECT_EQ(based.At(1), carried);
    EXPECT_EQ(based.At(2), enemy);

    // No base stands at the hex: nobody may enter it.
    GUnitGroup enterable;
    group.CollectEnterableAt(enterable, 5, 5);
    EXPECT_EQ(enterable.GetCount(), 0);
    EXPECT_EQ(enterable.GetCapacity(), group.GetCount());

    GUnitGroup some;
    // This group is given its room by hand, whereas the collecting calls above sized the empty
    // group themselves.
    some.Allocate(8);
    some.SetSideTableLength(0, 16);
    EXPECT_TRUE(some.AddWithCargo(carrier, group));
    EXPECT_EQ(some.GetCount(), 2);
    EXPECT_FALSE(some.AddWithCargo(carrier, group)); // already there

    // Only pieces standing free on the map turn with it.
    elsewhere->Snapshot().flags = 0;
    elsewhere->ResetAction(); // unplaced
    // The free piece goes from (5, 5) to (10, 6). The unplaced one has no position to turn and
    // must not gain one.
    group.MirrorAll();
    EXPECT_EQ(free->GetHexPos().col, 10);
    EXPECT_EQ(free->GetHexPos().row, 6);
    EXPECT_EQ(carrier->GetHexPos().col, 5); // in a base
    EXPECT_FALSE(elsewhere->IsPlaced());
}
