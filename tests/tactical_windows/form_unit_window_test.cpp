// The formation window on a real tactical screen over the demo map: which
// hangar units it lists at a base, what a sortie costs and leaves, how it
// ends (full base, no troop slot, cancel) and answers its receiver, the
// warning child holding the pad, and the tidying of the corps' ties.
#include "tactical_windows/form_unit_window.h"

#include "app/warning_window.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/base_record.h"
#include "model/corps_record.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/hex_map.h"
#include "model/rule_options.h"
#include "model/side_record.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/screen/gplayer.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_screen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

using ov::model::CharacterRecord;
using ov::model::CorpsUnitRecord;
using ov::model::KVORDocument;
using ov::model::zqCEvent;

constexpr uint32_t PAD_DECIDE = 0x4, PAD_CANCEL = 0x2;

struct FormWindow : tactest::TacScreenFixture
{
    void BeforeScreen() override
    {
        RegisterTacticalWindowKinds();
        RegisterWarningWindowKind();
        CreateUIPlayerMgr();
        if (!GetTextDataMgr())
            CreateTextDataMgr();
    }
    void SetUp() override
    {
        TacScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        form = Child<GWinFormUnit>(tacchild::FORM_PANEL);
        ASSERT_NE(form, nullptr);
        KVORDocument& doc = Doc();
        doc.turn().phase().SetCurrentSide(0);
        doc.corps().getCorpsInfo().Reset();
        ASSERT_TRUE(FindBase()) << "the demo map has no base where side 0 may place a unit";
        // Room for new troops: side 0's army fills its capacity on this map,
        // so two of its troops away from the base leave.
        for (int i = 0, freed = 0; i < doc.sides().getTroopCount(0) && freed < 2; ++i) {
            ov::model::TroopRecord& t = doc.sides().getTroop(0, i);
            if (t.IsValid() && !t.IsInBase() && (t.col != col || t.row != row)) {
                doc.setHexTroop(t.col, t.row, doc.tables().getWeaponInfo(t.weaponNo).layer, 0, 0);
                t = ov::model::TroopRecord();
                ++freed;
            }
        }
    }
    void TearDown() override
    {
        for (auto& [number, price] : prices)
            const_cast<ov::model::WeaponInfo_t&>(Doc().tables().getWeaponInfo(number)).unitPrice = price;
        TacScreenFixture::TearDown();
        DestroyUIPlayerMgr();
    }
    static KVORDocument& Doc() { return *ov::model::GetGameDocument(); }

    // A base hex of side 0 where it may place units, and two weapons of
    // placeable layers that may stand on its land (the second's layer a
    // test may fill).
    bool FindBase()
    {
        KVORDocument& doc = Doc();
        for (int r = 0; r < doc.map().mapHeight(); ++r)
            for (int c = 0; c < doc.map().mapWidth(); ++c) {
                const int base = doc.map().getHexBaseNo(c, r);
                if (base <= 0 || doc.bases().getBase(base - 1).owner1 != 1)
                    continue;
                doc.bases().getBase(base - 1).stateFlags |= 1; // in service, as in a running battle
                const int mask = doc.getPlaceableLayerMask(c, r, 0, true);
                if (mask == 0)
                    continue;
                col = c, row = r, baseNo = base;
                weapon = blocked = -1;
                const ov::model::LandRecord& land = doc.tables().getLandInfo(doc.getHexLandId(c, r));
                for (int i = 0; i < doc.tables().getWeaponCount(); ++i) {
                    const ov::model::WeaponInfo_t& w = doc.tables().getWeaponAt(i);
                    if (!doc.tables().isWeaponKnown(w.number) || w.moveType >= ov::model::kMoveTypeCount ||
                        land.moveCost[w.moveType] == 0 || w.unitPrice <= 0 || w.number == 9999)
                        continue;
                    if (!((mask >> w.layer) & 1))
                        continue;
                    if (weapon < 0)
                        weapon = w.number;
                    else if (blocked < 0 && w.layer != Layer(weapon))
                        blocked = w.number;
                }
                if (weapon > 0)
                    return true;
            }
        return false;
    }
    static int Layer(int number) { return Doc().tables().getWeaponInfo(number).layer; }
    ov::model::BaseRecord& Base() { return Doc().bases().getBase(baseNo - 1); }
    const ov::model::LandRecord& Land() { return Doc().tables().getLandInfo(Doc().getHexLandId(col, row)); }
    // Leaves `free` occupant slots of the base open (the others taken).
    void LeaveFreeSlots(int free)
    {
        ov::model::BaseRecord& b = Base();
        const int limit = std::min<int>(Land().landValue4, 6);
        for (int i = 0; i < 6; ++i)
            b.occupants[size_t(i)] = {uint16_t(i < limit - free ? 2 : 0), uint16_t(40 + i)};
    }
    void SetPrice(int number, int price)
    {
        auto& w = const_cast<ov::model::WeaponInfo_t&>(Doc().tables().getWeaponInfo(number));
        prices.emplace_back(number, w.unitPrice);
        w.unitPrice = price;
    }
    // A member (index) with a percentage value, under treatment or not.
    CharacterRecord& Member(int i, int percent, bool treated = false)
    {
        CharacterRecord& c = Doc().corps().getCorpsInfo().characters[size_t(i)];
        c = CharacterRecord();
        c.number = uint16_t(i);
        std::snprintf(c.name.data(), c.name.size(), "M%d", i);
        c.joined = 1;
        c.conditionValue = uint16_t(percent);
        c.treatment = treated ? 1 : 0;
        c.SetAboard();
        return c;
    }
    // A hangar unit of the weapon named `name`, tied to member `member` (-1 none).
    CorpsUnitRecord& Unit(const char* name, int weaponNo, int member)
    {
        ov::model::MyCorpsInfo_t& corps = Doc().corps().getCorpsInfo();
        const int slot = corps.AddUnit(Doc(), weaponNo, -1, member > 0 ? member : 0);
        CorpsUnitRecord& u = *corps.GetHangarUnit(slot);
        if (member < 0)
            u.ClearMember();
        u.nameKind = 1;
        std::snprintf(u.ownName.data(), u.ownName.size(), "%s", name);
        return u;
    }
    // Sets the window up for a sortie at the base and opens it; one frame drawn.
    void OpenSortie()
    {
        form->SetSortie(1, 1);
        form->SetAnswerReceiver(&player);
        form->Setup(0, col, row);
        form->SetDoneEvent(&ev);
        form->Open(0);
        Frame();
    }
    void Frame()
    {
        form->FrameWork(0);
        form->DrawContents(0);
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> names = form->RowNames();
        std::sort(names.begin(), names.end());
        return names;
    }
    bool LastInput(int kind, int key) const
    {
        if (player.Inputs().empty())
            return false;
        const TacInputRecord& r = player.Inputs().back();
        return r.kind == kind && r.first == col && r.second == row && r.sub == key;
    }
    int32_t& Funds() { return Doc().sides().getSide(0).funds; }
    int TroopsOfSide0()
    {
        int n = 0;
        for (int i = 0; i < Doc().sides().getTroopCount(0); ++i)
            n += Doc().sides().getTroop(0, i).IsValid();
        return n;
    }

    GWinFormUnit* form = nullptr;
    int col = -1, row = -1, baseNo = 0, weapon = -1, blocked = -1;
    std::vector<std::pair<int, int>> prices;
    GPlayer player{nullptr, nullptr};
    zqCEvent ev;
};

// Only units tied to an untreated member below 100 % whose layer the hex
// takes are listed, and the rows close up over the others.
TEST_F(FormWindow, ListsOnlyUnitsWithAnUntreatedMemberBelowAHundredAndClosesUpTheRows)
{
    Member(1, 50);
    Member(2, 99);
    Member(3, 100);
    Member(4, 40, true);
    Member(5, 30);
    Unit("A", weapon, 1);
    Unit("B", weapon, -1); // untied
    Unit("C", weapon, 3);  // 100 %
    Unit("D", weapon, 4);  // under treatment
    ASSERT_GT(blocked, 0);
    Unit("E", blocked, 5);
    // E's layer at the hex is taken (troops stand in the open, not stowed):
    // the hex no longer takes that layer.
    Doc().turn().setRuleOption(ov::model::kOption17Stowing, 0);
    Doc().setHexTroop(col, row, Layer(blocked), 2, 0);
    ASSERT_FALSE((Doc().getPlaceableLayerMask(col, row, 0, true) >> Layer(blocked)) & 1);
    Unit("F", weapon, 2);
    LeaveFreeSlots(3);
    OpenSortie();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "F"}));
    UIListObject* list = form->RowList();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetRowCount(), 4);
    EXPECT_EQ(list->GetRowItemCount(), 2);
    EXPECT_TRUE(list->GetCell(0)->IsVisible());
    EXPECT_TRUE(list->GetCell(1)->IsVisible());
    EXPECT_FALSE(list->GetCell(2)->IsVisible());
    EXPECT_FALSE(list->GetCell(3)->IsVisible());
    EXPECT_GE(form->CurrentEntry(), 0); // the cursor row is an entry
}

// Cost = price x members, halved and rounded down, in 64 bits.
TEST_F(FormWindow, SortieCostIsHalfThePriceOfItsMembersWithoutWrapping)
{
    struct Case
    {
        int price, members;
        int64_t cost;
    };
    const Case cases[] = {{3003, 1, 1501}, {1001, 3, 1501}, {2, 1, 1}, {2147483647, 10, 10737418235}, {-500, 2, 0}};
    CorpsUnitRecord u;
    u.weaponNo = uint16_t(weapon);
    for (const Case& c : cases) {
        SetPrice(weapon, c.price);
        u.members = {};
        for (int m = 0; m < c.members; ++m)
            u.members[size_t(m)] = 10;
        EXPECT_EQ(GWinFormUnit::CostOf(Doc(), u), c.cost) << c.price << " x " << c.members;
    }
}

// Funds equal to the cost place the unit and leave 0; less, or negative
// funds, place nothing.
TEST_F(FormWindow, DecidingPlacesTheUnitOnlyWhenTheFundsCoverHalfItsPrice)
{
    struct Case
    {
        int32_t funds;
        bool placed;
        int32_t left;
    };
    const Case cases[] = {{1501, true, 0}, {1500, false, 1500}, {-1, false, -1}, {-2000000000, false, -2000000000}};
    for (const Case& c : cases) {
        Doc().corps().getCorpsInfo().Reset();
        Member(1, 50);
        CorpsUnitRecord& u = Unit("A", weapon, 1);
        u.members = {};
        u.members[0] = 10;
        SetPrice(weapon, 3003);
        const uint32_t key = u.key;
        LeaveFreeSlots(3);
        Funds() = c.funds;
        const int troops = TroopsOfSide0();
        OpenSortie();
        ASSERT_EQ(form->RowNames().size(), 1u);
        form->OnListEvent(2, 0);
        EXPECT_EQ(Funds(), c.left) << c.funds;
        EXPECT_EQ(TroopsOfSide0(), troops + (c.placed ? 1 : 0)) << c.funds;
        EXPECT_EQ(Doc().corps().getCorpsInfo().HasUnitKey(key), !c.placed) << c.funds;
        form->CloseWithResult(0, 0);
    }
}

// A base with one free slot: the placement fills it, the window finishes and
// reports 8 on the next frame; the screen closes it as not accepted, the
// receiver gets kind 3 with key 0 and the request is signalled once.
TEST_F(FormWindow, OneFreeSlotFillsAndTheWindowFinishesAndAnswersNone)
{
    Member(1, 50);
    Member(2, 60);
    Unit("A", weapon, 1);
    Unit("B", weapon, 2);
    LeaveFreeSlots(1);
    Funds() = 1000000;
    OpenSortie();
    ASSERT_EQ(form->RowNames().size(), 2u);
    const int troops = TroopsOfSide0();
    form->OnListEvent(2, 0);
    EXPECT_EQ(TroopsOfSide0(), troops + 1);
    EXPECT_FALSE(Base().HasFreeSlot(Land()));
    EXPECT_EQ(form->State(), 40);
    EXPECT_TRUE(form->IsVisible());
    form->FrameWork(0); // reports 8; the screen closes the window
    EXPECT_EQ(form->State(), 0);
    EXPECT_FALSE(form->IsVisible());
    EXPECT_TRUE(LastInput(GWinFormUnit::ANSWER_NONE, 0));
    EXPECT_EQ(player.Inputs().size(), 1u);
    EXPECT_EQ(ev.signalCount(), 1);
    form->FrameWork(0);
    EXPECT_EQ(ev.signalCount(), 1);
}

// Cancelling reports 8 and answers kind 3, key 0; while the warning child
// shows, the pad does nothing.
TEST_F(FormWindow, TheWarningChildHoldsThePadAndCancelAnswersNone)
{
    Member(1, 50);
    Unit("A", weapon, 1);
    LeaveFreeSlots(3);
    Member(2, 50);
    Unit("B", weapon, 2);
    OpenSortie();
    form->Setup(2, -1, -1); // the pad acts in the modes without a hex
    form->Open(0);
    Frame();
    auto* warning = dynamic_cast<GWinWarning*>(form->FindChild(GWinFormUnit::WARNING_CHILD));
    ASSERT_NE(warning, nullptr);
    warning->SetVisible(true);
    EXPECT_EQ(form->HandlePressed(PAD_CANCEL), -1);
    EXPECT_EQ(form->HandlePressed(PAD_DECIDE), -1);
    EXPECT_EQ(form->State(), 11);
    warning->SetVisible(false);
    EXPECT_EQ(form->HandlePressed(PAD_CANCEL), form->GetId());
    EXPECT_EQ(form->State(), 40);
    form->FrameWork(0);
    EXPECT_FALSE(form->IsVisible());
    ASSERT_EQ(player.Inputs().size(), 1u);
    const TacInputRecord& r = player.Inputs().back();
    EXPECT_EQ(r.kind, GWinFormUnit::ANSWER_NONE);
    EXPECT_EQ(r.first, -1); // the hex of the mode without one
    EXPECT_EQ(r.sub, 0);
    EXPECT_EQ(ev.signalCount(), 1);
}

// No troop slot left: the window finishes, and once closed the screen's
// warning shows "ID_DIALOG_33".
TEST_F(FormWindow, NoTroopSlotFinishesAndTheScreenWarns)
{
    Member(1, 50);
    Unit("A", weapon, 1);
    LeaveFreeSlots(3);
    Funds() = 1000000;
    ov::model::SideRecord& side = Doc().sides().getSide(0);
    side.unitCapacity = uint16_t(Doc().sides().countValidTroops(0));
    ASSERT_EQ(Doc().sides().getSideFreeTroopCapacity(0), 0);
    OpenSortie();
    ASSERT_EQ(form->RowNames().size(), 1u);
    form->OnListEvent(2, 0);
    EXPECT_EQ(form->State(), 40);
    form->FrameWork(0);
    auto* warning = dynamic_cast<GWinWarning*>(screen->FindChild(tacchild::WARNING));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->IsVisible());
    EXPECT_EQ(warning->GetMessageNumber(), GWinFormUnit::NO_SLOT_WARNING);
    EXPECT_EQ(Doc().corps().getCorpsInfo().CountUnits(), 1);
}

// The ties of the corps before the interlude's list: members not in use,
// second units of a member, members out of the corps or dead lose their
// unit; an aboard mark without a unit is cleared, a unit of a member not
// aboard is untied.
TEST_F(FormWindow, ReconcilingTheCorpsKeepsOneUnitPerLivingEnlistedAboardMember)
{
    ov::model::MyCorpsInfo_t& corps = Doc().corps().getCorpsInfo();
    Member(1, 50);
    CorpsUnitRecord& first = Unit("first", weapon, 1);
    CorpsUnitRecord& second = Unit("second", weapon, 1); // the same member again
    CorpsUnitRecord& ghost = Unit("ghost", weapon, 7);   // member 7 has no record
    Member(2, 50).joined = 0;
    CorpsUnitRecord& out = Unit("out", weapon, 2);
    Member(3, 50).flags |= ov::model::CHARACTER_DEAD;
    CorpsUnitRecord& dead = Unit("dead", weapon, 3);
    Member(4, 50); // aboard without a unit
    Member(5, 50).flags = 0;
    CorpsUnitRecord& ashore = Unit("ashore", weapon, 5);
    corps.characters[0] = CharacterRecord();
    GWinFormUnit::ReconcileCorpsMembers(Doc());
    EXPECT_EQ(first.GetCharacterIndex(), 1);
    EXPECT_FALSE(second.HasMember());
    EXPECT_FALSE(ghost.HasMember());
    EXPECT_FALSE(out.HasMember());
    EXPECT_FALSE(dead.HasMember());
    EXPECT_FALSE(ashore.HasMember());
    EXPECT_FALSE(corps.characters[4].IsAboard());
    // Character 0 comes from the template, entered.
    EXPECT_EQ(corps.characters[0].joined, 1);
}

} // namespace
