// The side controller base, the static object group and the shared
// accessors: delays, orders turned into commands, object limits and
// removals, names and the scenario path.
#include "model/document_parts.h"
#include "tac_fixture.h"
#include "tactics/map_view.h"
#include "tactics/player_base.h"
#include "tactics/static_objects.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_com_manager.h"

#include <cstring>
#include <deque>
#include <string>

using namespace ov::app;
using namespace ov::tactics;


namespace {

// Tests the side controller, the static object group and the shared accessors on pieces of the
// document fixture. The controller turns an order into commands for the shared GTComManager
// instance, and the tests read them back by emptying the side's queue. That instance outlives a
// test, so it is destroyed in TearDown to keep commands from leaking into the next one. The voice
// and sound callbacks are global as well and are reset by the test that sets them.
struct Controllers : TacDocFixture
{
    void TearDown() override
    {
        GTComManager::DestroyInstance();
        TacDocFixture::TearDown();
    }
    GMap map;
};

// Reading the kinds empties the queue, so a second call shows just what was pushed in between.
std::vector<int> Kinds(GComQueue* q)
{
    std::vector<int> kinds;
    stTCommand c;
    while (q->Pop(&c))
        kinds.push_back(c.kind);
    return kinds;
}

// These stand at namespace scope because the callbacks that fill them are lambdas without
// captures.
std::vector<std::string> g_spoken;
std::vector<int> g_moveSounds;

// A piece with lines, as a troop that brought a voice table would have.
struct Speaker : GOActionUnit
{
    VoiceTable table;
    const VoiceTable* GetVoiceTable() const override { return &table; }
};

} // namespace

TEST_F(Controllers, DelayOfThreeKeepsTheSideBusyTwice)
{
    GPlayerBase player(&group, &map);
    player.SetSide(0);
    EXPECT_FALSE(player.IsBusy());
    // IsBusy counts the delay down itself, so asking has an effect: 3 to 2 and 2 to 1 answer busy,
    // and 1 to 0 answers free. An extra call anywhere would shorten the delay.
    player.StartDelay(3);
    EXPECT_TRUE(player.IsBusy());
    EXPECT_TRUE(player.IsBusy());
    EXPECT_FALSE(player.IsBusy());
}

TEST_F(Controllers, MoveOrderWithTheEndFlagQueuesTheRouteThenTheEnd)
{
    GPlayerBase player(&group, &map);
    player.SetSide(0);
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    OrderRecord order;
    order.kind = 0;
    order.piece = p;
    order.route = {MakeHexPos(4, 3, 0), MakeHexPos(5, 3, 0)};
    order.endAfterMove = true;
    player.ExecuteCommand(order);
    EXPECT_EQ(p->GetMoveSteps(), 2);
    // ExecuteCommand empties the route in the caller's own record, so the same order cannot be run
    // twice without filling it again.
    EXPECT_TRUE(order.route.empty());
    EXPECT_EQ(Kinds(GTComManager::Instance()->GetQueue(0)), (std::vector<int>{1, 5}));
    // The record is used again with endAfterMove still set. Kind 3 queues a single command all the
    // same, so the flag adds nothing there.
    order.kind = 3;
    player.ExecuteCommand(order);
    EXPECT_EQ(Kinds(GTComManager::Instance()->GetQueue(0)), (std::vector<int>{6}));
}

TEST_F(Controllers, SelectionFocusAndPendingId)
{
    GPlayerBase player(&group, &map);
    player.SetSide(0);
    GOActionUnit* own = MakePiece(0, 0, 3, 3);
    GOActionUnit* foe = MakePiece(1, 0, 5, 5);
    EXPECT_FALSE(player.SelectUnit(foe));
    EXPECT_FALSE(player.SelectUnit(nullptr));
    EXPECT_TRUE(player.SelectUnit(own));
    EXPECT_EQ(player.GetState(), GPlayerBase::kCommand);
    player.SetFocusFromPiece(nullptr, nullptr, 42);
    // Taking the id also clears it, which is why the second call gives -1.
    EXPECT_EQ(player.TakePendingId(), 42);
    EXPECT_EQ(player.TakePendingId(), -1);
    // A selection whose piece left the map is dropped by the busy test.
    own->ResetAction();
    EXPECT_FALSE(player.IsBusy());
    EXPECT_EQ(player.GetSelectedUnit(), nullptr);
    EXPECT_TRUE(player.CheckSide());
}

TEST_F(Controllers, StaticObjectsStopAtTheLimitAndIgnoreBadRemovals)
{
    GTacObjectGroup objects;
    EXPECT_FALSE(objects.Build()); // no land of the test map has an object picture
    // The group is still empty after this, so the loop below can fill it exactly to the limit.
    GTacObject one;
    for (int i = 0; i < TAC_OBJECT_MAX; ++i)
        ASSERT_TRUE(objects.Add(one));
    EXPECT_FALSE(objects.Add(one));
    EXPECT_FALSE(objects.AddAt(1, 1, 0));
    EXPECT_EQ(objects.GetCount(), TAC_OBJECT_MAX);
    GTacObject stranger;
    // The stranger is built just like the stored objects but is not one of them. Removal must go
    // by identity, or an entry would be lost here.
    objects.Remove(&stranger);
    // -1 and TAC_OBJECT_MAX are the nearest indexes outside a full group.
    objects.RemoveAt(-1);
    objects.RemoveAt(TAC_OBJECT_MAX);
    EXPECT_EQ(objects.GetCount(), TAC_OBJECT_MAX);
    objects.Clear();
    for (int i = 0; i < 3; ++i) {
        GTacObject o;
        o.SetHexPos(i, 0, 0);
        objects.Add(o);
    }
    objects.RemoveAt(0);
    ASSERT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(objects.At(0)->GetHexPos().col, 1);
    EXPECT_EQ(objects.At(1)->GetHexPos().col, 2);
    // Removing the first object moves the others up and renumbers them, so the object at column 2
    // goes from index 2 to 1.
    EXPECT_EQ(objects.At(1)->GetIndex(), 1);
    // Without an owner the overlay stays undrawn.
    EXPECT_EQ(objects.At(0)->GetOwner(), -1);
}

TEST_F(Controllers, NamesAndPaths)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    int calls = 0;
    auto count = [](float, float, const char*, void* c) { ++*static_cast<int*>(c); };
    p->DrawName(count, &calls); // the troop has no name
    EXPECT_EQ(calls, 0);
    std::strcpy(doc->sides().getTroop(0, 0).name.data(), "A");
    // The name was written to the troop record behind the piece's back, so the piece is refreshed
    // before it draws.
    p->Refresh();
    p->DrawName(count, &calls);
    EXPECT_EQ(calls, 1);

    ScenarioPaths paths;
    // The 300 characters are cut to 259 in both fields, which leaves room for the terminator in
    // 260 bytes.
    const std::string longText(300, 'x');
    SetScenarioPath(paths, longText.c_str());
    EXPECT_EQ(std::strlen(paths.path), 259u);
    EXPECT_EQ(std::strlen(paths.path2), 259u);
    EXPECT_STREQ(tacdoc::GetDummyProductName(), "DummyProductType");
    tacdoc::setViewToggle(true);
    EXPECT_TRUE(tacdoc::getViewToggle());
}

TEST_F(Controllers, PiecesWithLinesSpeakAndMovesSound)
{
    g_spoken.clear();
    g_moveSounds.clear();
    SetTacVoicePlayer([](const char* name) { g_spoken.push_back(name); });
    SetTacSoundSink([](int n) { g_moveSounds.push_back(n); });
    GOActionUnit* silent = MakePiece(0, 0, 2, 2);
    Speaker speaker;
    ASSERT_TRUE(speaker.Attach(&MakeTroop(0, 1, 3, 3), 0, 1));
    ASSERT_TRUE(group.Add(&speaker));
    // The table is indexed by action number: setting action 13 speaks entry 13, while a poke
    // speaks entry 9.
    speaker.table.names[9] = "hit";
    speaker.table.names[13] = "lost";
    GPlayerBase player(&group, &map);
    player.SetSide(0);
    // The pick is random, so it is repeated: choosing the silent piece even once would leave fewer
    // than three lines.
    for (int i = 0; i < 3; ++i)
        player.PokeRandomUnit(); // only the speaker has lines
    EXPECT_EQ(g_spoken, (std::vector<std::string>{"hit", "hit", "hit"}));
    g_spoken.clear();
    speaker.SetAction(10); // no line for it
    speaker.SetAction(13);
    // Action 9 has a line in the speaker's table, but this piece has no table, so nothing is
    // spoken.
    silent->SetAction(9);
    EXPECT_EQ(g_spoken, (std::vector<std::string>{"lost"}));
    GPlayerBase other(&group, &map);
    other.SetSide(1);
    other.PokeRandomUnit(); // side 1 has no pieces
    EXPECT_EQ(g_spoken.size(), 1u);

    // A move starts with the weapon's movement sound.
    weapons.front().mediaNumber[0] = 12;
    // The weapon was changed after the piece was made, so the piece must take it over before the
    // move starts.
    silent->Refresh();
    silent->StartMove();
    EXPECT_EQ(g_moveSounds, (std::vector<int>{12}));
    SetTacVoicePlayer(nullptr);
    SetTacSoundSink(nullptr);
    // The speaker lives on this function's stack while the group belongs to the fixture, so it has
    // to leave the group before the function returns.
    group.Remove(&speaker);
}
