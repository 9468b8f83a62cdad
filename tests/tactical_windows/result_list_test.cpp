// The result list: which troops, captured troops, hangar units and free
// members become entries, how variant weapons and member-only entries are
// shown, and how marks move entries of the chosen pair to the taken list.
#include "tactical_windows/result_list.h"

#include "engine/core/data_file.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ov::app;
using namespace ov::core;
using namespace ov::tactical_windows;


namespace {

using ov::model::TroopRecord;

struct ResultList : ::testing::Test
{
    void SetUp() override
    {
        const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
        SetDataRoot(root.c_str());
        ov::model::SetModelDataRoot(root);
        doc = std::make_unique<ov::model::KVORDocument>();
        doc->sides().setTroopArray(0, 5);
        Troop(0, 3854);
        Troop(1, 2006).flags = ov::model::TROOP_RESERVE; // kept back: not listed
        Troop(2, 2006).equipment = {1, 2, 3, 4, 5, 6, 7, 8};
        Troop(3, 3840).characterNo1 = 8; // member 7, out in this battle
        Troop(4, 3867).presence = 0;     // gone
        Corps().ClearUnits();
        Corps().characters[7].joined = 1;
        Corps().characters[7].flags = ov::model::CHARACTER_IN_SORTIE;
        list.OnCreate();
    }
    TroopRecord& Troop(int i, int weapon)
    {
        TroopRecord& t = doc->sides().getTroop(0, i);
        t.presence = 1, t.weaponNo = uint16_t(weapon), t.members[0] = 10, t.armamentSet = 1;
        return t;
    }
    ov::model::MyCorpsInfo_t& Corps() { return doc->corps().getCorpsInfo(); }
    std::multiset<int> Weapons() const
    {
        std::multiset<int> w;
        for (const auto& e : list.Entries())
            w.insert(e.weaponNo);
        return w;
    }
    std::unique_ptr<ov::model::KVORDocument> doc;
    GWinResultList list{0, 0, 0, 0};
};

TEST_F(ResultList, TheSidesTroopsBecomeEntriesWithVariantsShownAsTheirBase)
{
    list.Build(*doc, 0, false);
    EXPECT_EQ(Weapons(), (std::multiset<int>{3854, 2005, 3840}));
    ASSERT_EQ(list.Marks(), (std::vector<uint16_t>{1, 1, 1}));
    const auto& e = list.Entries();
    EXPECT_EQ(e[0].key, -1);
    EXPECT_EQ(e[0].flags, (std::array<uint8_t, 3>{1, 0, 0}));
    EXPECT_EQ(e[1].values[7], 8);
    EXPECT_EQ(e[1].armamentSet, 1);
    EXPECT_EQ(e[2].key, 7) << "a member out in the battle brings its key";
}

TEST_F(ResultList, AStoryGameAddsCapturedTroopsHangarUnitsAndFreeMembers)
{
    doc->sides().lists().sideTroops[0].push_back(TroopRecord{});
    doc->sides().lists().sideTroops[0].back().weaponNo = 2111;
    ov::model::CorpsUnitRecord unit;
    unit.inUse = 1, unit.weaponNo = 3882, unit.characterIndex1 = 3;
    Corps().AddHangarUnit(unit);
    Corps().characters[20].joined = 1;                                  // free
    Corps().characters[21].joined = 1;                                  // aboard: engaged
    Corps().characters[21].flags = ov::model::CHARACTER_ABOARD;

    // The corps part needs both the caller's flag and the document's.
    list.Build(*doc, 0, true);
    EXPECT_EQ(list.Entries().size(), 3u);
    doc->turn().setStory(true);
    list.Build(*doc, 0, false);
    EXPECT_EQ(list.Entries().size(), 3u);

    // A free member shows as the first stand-in weapon the corps owns, else 3801.
    for (auto [owned, shown] : {std::pair{0, 3801}, std::pair{3867, 3867}}) {
        Corps().ownedWeapons = {};
        if (owned)
            Corps().MarkOwned(owned);
        list.Build(*doc, 0, true);
        EXPECT_EQ(Weapons(), (std::multiset<int>{3854, 2005, 3840, 2110, 3882, shown})) << owned;
        EXPECT_EQ(list.Entries()[4].key, 2) << "the hangar unit's member";
        EXPECT_EQ(list.Entries()[5].key, 20);
        EXPECT_EQ(list.Marks().size(), 6u);
    }
}

TEST_F(ResultList, TheWeaponTableMapsEachVariantOnceToItsBase)
{
    const auto pairs = GWinResultList::WeaponPairs();
    EXPECT_EQ(pairs.size(), 118u);
    std::set<int> from, to;
    for (const auto& [a, b] : pairs) {
        EXPECT_TRUE(from.insert(a).second) << a << " twice";
        to.insert(b);
    }
    for (int b : to)
        EXPECT_EQ(from.count(b), 0u) << b << " would be mapped again";
    for (auto [a, b] : {std::pair{2006, 2005}, std::pair{2109, 2108}, std::pair{2111, 2110}})
        EXPECT_EQ(GWinResultList::BaseWeapon(a), b);
    EXPECT_EQ(GWinResultList::BaseWeapon(3801), 3801);
}

TEST_F(ResultList, MarksMoveEntriesOfTheChosenPairToTheTakenList)
{
    list.Build(*doc, 0, false);
    GWinResultList::Entry flagged;
    flagged.weaponNo = 4001;
    flagged.flags[1] = 1;
    GWinResultList::Entry plain;
    plain.weaponNo = 4002;
    list.AddSecondEntry(plain);
    list.AddSecondEntry(flagged);

    // The second pair: only the entry with its second flag byte is marked and moved.
    list.SetMode(true);
    EXPECT_TRUE(list.GetMode());
    list.SetCursorPosition(1);
    list.MarkEntries();
    EXPECT_EQ(list.SecondMarks(), (std::vector<uint16_t>{1, 32769}));
    list.MoveMarked();
    ASSERT_EQ(list.TakenEntries().size(), 1u);
    EXPECT_EQ(list.TakenEntries()[0].weaponNo, 4001);
    EXPECT_EQ(list.SecondEntries().size(), 1u);
    EXPECT_EQ(list.SecondMarks().size(), 1u);
    EXPECT_EQ(list.Entries().size(), 3u) << "the first pair is left alone";

    // The first pair: set marks every entry and resets the cursor; clear takes it back.
    list.SetMode(false);
    list.SetCursorPosition(2);
    list.SetMarks();
    EXPECT_EQ(list.GetCursor(), -1);
    list.ClearMarks();
    list.MoveMarked();
    EXPECT_EQ(list.Entries().size(), 3u);
    list.SetMarks();
    list.MoveMarked();
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_TRUE(list.Marks().empty());
    EXPECT_EQ(list.TakenEntries().size(), 4u);
    list.ClearLists();
    EXPECT_TRUE(list.TakenEntries().empty());
}

// The cursor the list keeps and the requests it hands to its owner: the
// owner given, or else a parent that takes them, adopted when the list is made.
TEST_F(ResultList, TheCursorIsReadBackAndRequestsGoToTheOwner)
{
    struct Owner : GWindow, ResultListOwner
    {
        Owner() : GWindow(0, 0, 0, 0) {}
        void SetCursorPosition(int n) override { asked.push_back(n); }
        std::vector<int> asked;
    };
    EXPECT_EQ(list.GetCursorPosition(), -1);
    list.SetCursorPosition(3);
    EXPECT_EQ(list.GetCursorPosition(), 3);
    list.ResetCursor();
    EXPECT_EQ(list.GetCursorPosition(), -1);
    list.ForwardCursorPosition(2); // no owner: nothing to ask, nothing breaks
    EXPECT_EQ(list.GetOwner(), nullptr);

    Owner parent, other;
    auto* child = new GWinResultList(0, 0, 0, 0);
    parent.SetChild(child, 1);
    child->SetParent(&parent, 1);
    child->OnCreate();
    EXPECT_EQ(child->GetOwner(), &parent);
    child->ForwardCursorPosition(4);
    EXPECT_EQ(parent.asked, std::vector<int>{4});
    EXPECT_EQ(child->GetCursorPosition(), -1) << "the list's own cursor stays";
    // An owner given first is kept when the list is made again.
    child->SetOwner(&other);
    child->OnCreate();
    child->ForwardCursorPosition(1);
    EXPECT_EQ(other.asked, std::vector<int>{1});
    EXPECT_EQ(parent.asked.size(), 1u);
}

} // namespace
