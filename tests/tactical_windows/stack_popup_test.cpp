// The unit stack popup: its categories and levels, the ways out with their
// records and answer words, the switch guard, the detail list and cargo
// loops of damaged data; the operations of its entry tree and value chain.
#include "model/document_event.h"
#include "platform/p_pad.h"
#include "tactical_windows/stack_popup.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tac_requests.h"
#include "tactics/screen/target_windows.h"

#include "tactics/tac_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

constexpr uint32_t DECIDE = 0x4, CANCEL = 0x2, SUB = 0x1, TRIANGLE = 0x8, RIGHT = 0x400, LEFT = 0x100;

struct StackPopup : TacDocFixture
{
    // A piece whose troop is changed before the piece takes its snapshot.
    GOActionUnit* Piece(int side, int index, int col, int row, uint16_t flags = 0, uint16_t weapon = 3801)
    {
        ov::model::TroopRecord& t = MakeTroop(side, index, col, row);
        t.flags = flags;
        t.weaponNo = weapon;
        GOActionUnit* p = pools.AllocUnit();
        EXPECT_TRUE(p->Attach(&t, side, index));
        group.Add(p);
        return p;
    }
    void Load(int side, int carrier, int passenger, int slot = 0)
    {
        ov::model::TroopRecord& c = doc->sides().getTroop(side, carrier);
        c.cargo[size_t(slot)] = uint16_t(passenger + 1);
        c.flags |= 0x4;
        for (int i = 0; i < group.GetCount(); ++i)
            if (GOUnit* p = group.At(i); p->GetSide() == side && p->GetTroopIndex() == carrier)
                p->Attach(&c, side, carrier);
    }
    // Hands the popup a REQ_LIST request for the troops and opens it.
    void Ask(std::vector<uint32_t> keys, int mode)
    {
        entries = std::move(keys);
        TacChoiceRequest r;
        r.entries = entries.data();
        r.count = int(entries.size());
        r.value = mode;
        r.kind = 27;
        popup.SetUnitGroup(&group);
        popup.TakeChoice(r, TacStackChoice{}, &player, &ev);
        popup.Open(0);
    }
    static uint32_t Key(int side, int index) { return uint32_t(index) << 16 | uint32_t(side); }
    // One frame of the popup: the pending answer is given in the next pass.
    void Press(uint32_t bits) { popup.HandleInput(bits); }
    void NextFrame() { popup.HandleInput(0); }
    bool LastRecord(int k, int a, int b, int s) const
    {
        if (player.Inputs().empty())
            return false;
        const TacInputRecord& r = player.Inputs().back();
        return r.kind == k && r.first == a && r.second == b && r.sub == s;
    }

    std::vector<uint32_t> entries;
    ov::model::zqCEvent ev;
    GPlayer player{nullptr, nullptr};
    GWinStackPopup popup;
};

TEST_F(StackPopup, AnEmptyStackAnswersEightAtOnceWithoutARecord)
{
    Ask({Key(0, 9)}, 0); // no piece for the troop
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_EQ(ev.answer(), 8);
    EXPECT_TRUE(player.Inputs().empty());
    EXPECT_TRUE(popup.IsMode(6)); // reset
}

TEST_F(StackPopup, DecidingAUnitAnswersItsWord)
{
    Piece(0, 0, 3, 3);
    Piece(0, 1, 3, 3);
    Ask({0x8000, Key(0, 0), Key(0, 1)}, 0); // a first 32768 names nothing
    ASSERT_NE(popup.Current(), nullptr);
    popup.OnListEvent(2, 1); // the list decides its second row
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(ev.signalCount(), 0); // the answer waits a frame
    NextFrame();
    EXPECT_TRUE(LastRecord(30, 0, 1, 0));
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_EQ(uint32_t(ev.answer()), 1u * 65536u + 0u);
}

TEST_F(StackPopup, HousedOnlyStackOpensOnTheHousedCategoryAndSwitchesNowhere)
{
    Piece(0, 0, 2, 2, 0x8);
    Piece(0, 1, 2, 2, 0x8);
    Ask({Key(0, 0), Key(0, 1)}, 0);
    EXPECT_EQ(popup.Toggle(), 0);
    Press(SUB);
    EXPECT_EQ(popup.Toggle(), 0);
    ASSERT_NE(popup.Current(), nullptr);
    EXPECT_EQ(popup.Current()->piece->GetTroopIndex(), 0);
}

TEST_F(StackPopup, TwoSwitchesWithinThreeFramesSwitchOnce)
{
    Piece(0, 0, 2, 2);
    Piece(0, 1, 2, 2, 0x8);
    Ask({Key(0, 0), Key(0, 1)}, 0);
    ASSERT_EQ(popup.Toggle(), 1);
    Press(SUB);
    EXPECT_EQ(popup.Toggle(), 0);
    popup.FrameWork(0);
    Press(SUB);
    EXPECT_EQ(popup.Toggle(), 0); // guarded
    for (int f = 0; f < 3; ++f)
        popup.FrameWork(0);
    Press(SUB);
    EXPECT_EQ(popup.Toggle(), 1);
}

TEST_F(StackPopup, CancelAscendsFromCargoThenClosesWithEight)
{
    Piece(0, 0, 4, 4);
    Piece(0, 1, 4, 4, 0x2);
    Load(0, 0, 1);
    Ask({Key(0, 0)}, 0);
    Press(RIGHT);
    ASSERT_EQ(popup.Depth(), 1);
    // The pad pass turns cancel below the top into left.
    PadRecord* pad = p_pad_get_state(0);
    pad->triggered = CANCEL;
    popup.ProcessPad();
    EXPECT_EQ(popup.Depth(), 0);
    EXPECT_EQ(ev.signalCount(), 0);
    pad->triggered = CANCEL;
    popup.ProcessPad();
    pad->triggered = 0;
    popup.ProcessPad();
    EXPECT_TRUE(LastRecord(3, 0, 0, 0)); // no unit in hand
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_EQ(ev.answer(), 8);
}

TEST_F(StackPopup, ModeOneRefusesActedUnitsExceptTheSpecialOnes)
{
    Piece(0, 0, 5, 5, 0x1);
    Piece(0, 1, 5, 5, 0x1, 4998);
    Ask({Key(0, 0), Key(0, 1)}, 1);
    Press(DECIDE); // the acted unit: refused
    EXPECT_FALSE(popup.IsHidden());
    EXPECT_EQ(popup.PendingAction(), 0u);
    popup.OnListEvent(2, 1); // the special unit: decided as its hex
    NextFrame();
    EXPECT_TRUE(LastRecord(4, 5, 5, 0));
    EXPECT_EQ(uint32_t(ev.answer()), 0xFFFE0008u);
}

TEST_F(StackPopup, TheDetailListLeavesHostileUnitsOut)
{
    Piece(0, 0, 6, 6);
    Piece(1, 0, 6, 6);
    Piece(0, 1, 6, 6);
    Ask({Key(0, 0), Key(1, 0), Key(0, 1)}, 0);
    Press(TRIANGLE);
    NextFrame();
    EXPECT_TRUE(LastRecord(31, 0, 0, 0));
    EXPECT_EQ(popup.LastDetailList(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    EXPECT_EQ(ev.answer(), 8);
}

TEST_F(StackPopup, ACargoLoopEndsAtTheDeepestLevel)
{
    Piece(0, 0, 7, 7);
    Piece(0, 1, 7, 7, 0x2);
    Load(0, 0, 1);
    Load(0, 1, 0); // a damaged save: each carries the other
    Ask({Key(0, 0)}, 0);
    int depth = 0;
    for (const StackEntry* e = popup.Root(); e && !e->children.empty(); e = e->children.front().get())
        ++depth;
    EXPECT_EQ(depth, GWinStackPopup::MAX_DEPTH);
    for (int i = 0; i < 6; ++i)
        Press(RIGHT);
    EXPECT_EQ(popup.Depth(), GWinStackPopup::MAX_DEPTH - 1);
    Press(LEFT);
    EXPECT_EQ(popup.Depth(), GWinStackPopup::MAX_DEPTH - 2);
}

TEST_F(StackPopup, AnArrowDescendsIntoTheCargoOfItsOwnRow)
{
    Piece(0, 0, 4, 4);
    Piece(0, 1, 4, 4);
    Piece(0, 2, 4, 4, 0x2);
    Piece(0, 3, 4, 4, 0x2);
    Load(0, 1, 2);
    Load(0, 2, 3); // a carrier inside the carrier
    Ask({Key(0, 0), Key(0, 1)}, 0);
    ASSERT_EQ(popup.Current()->piece->GetTroopIndex(), 0);
    EXPECT_EQ(popup.ArrowColumn(), (std::vector<bool>{false, true}));
    // Row 0 carries nothing: its arrow leads nowhere.
    popup.OnArrowListEvent(2, 0);
    EXPECT_EQ(popup.Depth(), 0);
    // Row 1's arrow, though the cursor stands on row 0.
    popup.OnArrowListEvent(2, 1);
    ASSERT_EQ(popup.Depth(), 1);
    EXPECT_EQ(popup.Current()->piece->GetTroopIndex(), 2);
    EXPECT_EQ(popup.ArrowColumn(), (std::vector<bool>{true}));
    // Below the top the column begins with the levels above: the unit's
    // arrow is one row down.
    popup.OnArrowListEvent(2, 1);
    ASSERT_EQ(popup.Depth(), 2);
    EXPECT_EQ(popup.Current()->piece->GetTroopIndex(), 3);
    EXPECT_EQ(popup.ArrowColumn(), (std::vector<bool>{false}));
    EXPECT_FALSE(popup.IsHidden());
    EXPECT_EQ(ev.signalCount(), 0);
    EXPECT_TRUE(player.Inputs().empty());
}

// A tree of entries named by their flags: each child is appended as the
// popup appends it (depth one below, sibling index in order).
StackEntry& AddChild(StackEntry& parent, uint16_t name)
{
    auto e = std::make_unique<StackEntry>();
    e->flags = name;
    e->parent = &parent;
    e->depth = uint8_t(parent.depth + 1);
    e->sibling = uint8_t(parent.children.size());
    parent.children.push_back(std::move(e));
    return *parent.children.back();
}

// The tree as text: "name(children),name".
std::string Shape(const StackEntry& e)
{
    std::string s;
    for (const auto& c : e.children) {
        s += (s.empty() ? "" : ",") + std::to_string(c->flags);
        if (!c->children.empty())
            s += "(" + Shape(*c) + ")";
    }
    return s;
}

TEST(StackEntryTree, DeleteChildrenTakesTheChildrenAndTheSiblingsThatFollow)
{
    struct Case
    {
        uint16_t at; // the entry asked (0: the root)
        const char* left;
    } const cases[] = {
        {0, ""},
        {1, "1"},
        {2, "1(11,12(121)),2"},
        {3, "1(11,12(121)),2(21),3"},
        {11, "1(11),2(21),3"},
        {12, "1(11,12),2(21),3"},
        {121, "1(11,12(121)),2(21),3"},
    };
    for (const Case& c : cases) {
        StackEntry root;
        StackEntry& a = AddChild(root, 1);
        AddChild(a, 11);
        AddChild(AddChild(a, 12), 121);
        AddChild(AddChild(root, 2), 21);
        AddChild(root, 3);
        ASSERT_EQ(Shape(root), "1(11,12(121)),2(21),3");
        std::function<StackEntry*(StackEntry&)> find = [&](StackEntry& e) -> StackEntry* {
            if (e.flags == c.at)
                return &e;
            for (auto& child : e.children)
                if (StackEntry* f = find(*child))
                    return f;
            return nullptr;
        };
        StackEntry* asked = find(root);
        ASSERT_NE(asked, nullptr) << c.at;
        asked->DeleteChildren();
        EXPECT_EQ(Shape(root), c.left) << c.at;
        EXPECT_TRUE(asked->children.empty()) << c.at;
        if (asked->parent) { // the entry itself stays, now the last of its siblings
            EXPECT_EQ(asked->parent->children.back().get(), asked) << c.at;
        }
    }
}

TEST(StackEntryTree, ClearZeroesTheEntryAndDeletesItsChildren)
{
    StackEntry root;
    StackEntry& e = AddChild(root, StackEntry::ACTED | StackEntry::SPECIAL);
    AddChild(AddChild(e, 7), 8);
    e.sibling = 3;
    StackEntry& cleared = e.Clear();
    EXPECT_EQ(&cleared, &e);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.depth, 0);
    EXPECT_EQ(e.sibling, 0);
    EXPECT_EQ(e.piece, nullptr);
    EXPECT_EQ(e.parent, nullptr);
    EXPECT_TRUE(e.children.empty());
}

TEST(StackEntryTree, ListNodesDeleteTheirChainsAndResetToZero)
{
    StackListNode head;
    head.value = 1;
    head.next = std::make_unique<StackListNode>();
    head.next->value = 2;
    head.next->next = std::make_unique<StackListNode>();
    head.next->next->value = 3;
    head.next->DeleteNext();
    ASSERT_NE(head.next, nullptr);
    EXPECT_EQ(head.next->value, 2);
    EXPECT_EQ(head.next->next, nullptr);
    StackListNode& reset = head.Reset();
    EXPECT_EQ(&reset, &head);
    EXPECT_EQ(head.value, 0);
    EXPECT_EQ(head.next, nullptr);

    // A long chain goes with its first node without running deep.
    auto first = std::make_unique<StackListNode>();
    StackListNode* last = first.get();
    for (int i = 0; i < 1000000; ++i) {
        last->next = std::make_unique<StackListNode>();
        last = last->next.get();
        last->value = i;
    }
    first.reset();
    EXPECT_EQ(first, nullptr);
}

} // namespace
