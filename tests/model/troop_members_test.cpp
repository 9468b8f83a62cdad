// Member strengths: losses booked against the sides, the troops a carrier
// takes down with it, and the reports that follow.
#include "model/game_document.h"
#include "model/game_events.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ov::model;
using namespace ov::model::test;

namespace {

// Records every troop notice while it lives.
struct NoticeLog
{
    std::vector<std::string> lines;
    // The handlers capture this object and sit in the shared notices until the destructor clears
    // them, so a log must stay where it was built. A copy would leave them writing to the first
    // one's lines.
    NoticeLog()
    {
        TroopNotices& n = GetTroopNotices();
        n.sideLoss = [this](int side) { lines.push_back("side " + std::to_string(side)); };
        n.characterLoss = [this](int side, int ch, bool alt) {
            lines.push_back("character " + std::to_string(side) + " " + std::to_string(ch) +
                            (alt ? " alt" : ""));
        };
        n.strength = [this](int side, int index) {
            lines.push_back("strength " + std::to_string(side) + " " + std::to_string(index));
        };
    }
    // Assigning an empty TroopNotices drops every handler, including ones set elsewhere. Two logs
    // alive together would therefore silence each other as soon as one ends.
    ~NoticeLog() { GetTroopNotices() = TroopNotices(); }
};

TEST(TroopMembers, StrengthsArePackedAndLossesBooked)
{
    TroopWorld w;
    NoticeLog log;
    // The loss counts are read back from the last situation record, so one has to exist before any
    // loss is booked.
    w.doc->sides().lists().situations.resize(1);
    w.doc->sides().getSide(0).memberTotal = 100;
    WeaponInfoAddSkill_t& tank = w.Weapon(UNIT_MAIN_TANK, 3, 4, 10);
    TroopRecord& t = w.Troop(0, 2, tank, 1, 1, 4);
    t.flags2 = 0x2;
    // The survivors are given with gaps, 5 at place 1 and 7 at place 3. They must come back packed
    // at places 0 and 1, and four members less two survivors makes a loss of 2, which takes the
    // side's total from 100 to 98.
    const uint8_t after[10] = {0, 5, 0, 7};
    t.SetMemberStrengths(*w.doc, 0, after, 1, 0);
    EXPECT_EQ(t.members[0], 5);
    EXPECT_EQ(t.members[1], 7);
    EXPECT_EQ(t.CountMembers(), 2);
    EXPECT_EQ(w.doc->sides().getSide(0).memberTotal, 98u);
    EXPECT_TRUE(w.doc->turn().membersChanged());
    EXPECT_TRUE(w.doc->turn().troopStrengthMarked());
    const SituationRecord& r = w.doc->sides().lists().situations.back();
    EXPECT_EQ(r.values[1][2], 2); // members destroyed by side 1
    EXPECT_EQ(r.values[0][3], 2); // members lost by side 0
    // Comparing the whole list also proves that no side or character notice goes out while part of
    // the troop survives.
    EXPECT_EQ(log.lines, std::vector<std::string>{"strength 0 2"});

    // Nothing left: the troop counts as destroyed, for both sides.
    t.characterNo1 = 13;
    // A null array stands for no survivors at all. The character is reported zero-based, so number
    // 13 appears as 12, and the last argument of 1 shows up as the alt mark.
    t.SetMemberStrengths(*w.doc, 0, nullptr, 1, 1);
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(w.doc->sides().getSide(0).troopsLost, 1u);
    EXPECT_EQ(w.doc->sides().getSide(1).enemyTroopsDestroyed, 1u);
    EXPECT_EQ(log.lines.back(), "character 0 12 alt");
    // Entry 0 is still the strength notice of the first call. With the side at entry 1, the
    // destruction sent no strength notice ahead of it, and the character follows the side.
    EXPECT_EQ(log.lines[1], "side 0");

    // Without a cause side (8) no side is credited.
    TroopRecord& u = w.Troop(0, 3, tank, 1, 1, 1);
    u.SetMemberStrengths(*w.doc, 0, nullptr, 8, 0);
    // The count stays at the 1 booked by the first destruction, while the owner's own losses still
    // rise to 2.
    EXPECT_EQ(w.doc->sides().getSide(1).enemyTroopsDestroyed, 1u);
    EXPECT_EQ(w.doc->sides().getSide(0).troopsLost, 2u);
}

// With no listener of its own the troop rules report to the game events:
// strength while something remains, then the side and the character's pair.
TEST(TroopMembers, UnhookedNoticesBecomeGameEvents)
{
    TroopWorld w;
    std::vector<MessageArgs> seen;
    // The batch is copied out, so the checks do not depend on its storage once the hook has
    // returned.
    w.doc->events().eventState().hooks.deliver = [&](const MessageArgs* batch, int count) {
        seen.insert(seen.end(), batch, batch + count);
    };
    w.doc->sides().lists().situations.resize(1);
    WeaponInfoAddSkill_t& tank = w.Weapon(UNIT_MAIN_TANK, 3, 4, 10);
    TroopRecord& t = w.Troop(0, 2, tank, 1, 1, 4);
    t.characterNo1 = 13;
    const uint8_t after[10] = {5};
    t.SetMemberStrengths(*w.doc, 0, after, 1, 0);
    // The strength event is looked for after a flush. The destruction further down has no flush,
    // yet its two events must have arrived when SetMemberStrengths returns.
    w.doc->events().flushEvents();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().kind, EVENT_STRENGTH);

    seen.clear();
    // The subject has to be set before the loss, because its 1 and 4 become the first half of the
    // pair event. The second half is the losing side 0 and the zero-based character 12.
    w.doc->events().setEventSubject(1, 4, true);
    t.SetMemberStrengths(*w.doc, 0, nullptr, 1, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, EVENT_SIDE);
    EXPECT_EQ(seen[0].a, 0);
    EXPECT_EQ(seen[1], (MessageArgs{EVENT_PAIR, 1, 4, 0, 12}));
}

TEST(TroopMembers, PassengersShareTheCarriersLoss)
{
    struct Case
    {
        const char* name;
        bool option34;
        int carrierLeft;  // members of 10 left of 4
        int soloStrength; // the one-member passenger's strength afterwards
        int infantryLeft; // members left of the 4-member passenger (full 4)
    };
    // With 1 of 4 carrier members left, the lone passenger ends at 4, not at the 5 a plain quarter
    // of 20 would give. Cutting the share to whole tenths yields that: 2 tenths of 20. A destroyed
    // carrier leaves that passenger at strength 1 but takes all members of the infantry.
    const Case cases[] = {
        {"carrier keeps everything", false, 4, 20, 4},
        {"carrier loses half", false, 2, 10, 2},
        {"carrier keeps one member", false, 1, 4, 1},
        {"option 34: capped at the carrier's tenths", true, 2, 10, 2},
        {"carrier destroyed", false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TroopWorld w;
        w.doc->turn().setRuleOption(ov::model::kOption34CarriedLimit, c.option34);
        WeaponInfoAddSkill_t& ship = w.Weapon(UNIT_TRANSPORT_SHIP, 4, 4, 10);
        // Every mask bit is set in both compartments, so the two different carrier classes below
        // can each find a place.
        ship.cargoMask[0] = ship.cargoMask[1] = 0xFFFF;
        ship.cargoCapacity[0] = ship.cargoCapacity[1] = 10;
        WeaponInfoAddSkill_t& solo = w.Weapon(UNIT_MAIN_TANK, 3, 1, 20);
        solo.carrierClass = 0x8;
        WeaponInfoAddSkill_t& inf = w.Weapon(UNIT_INFANTRY, 3, 4, 10);
        inf.carrierClass = kInfantryLoadClass;
        TroopRecord& s = w.Troop(0, 0, ship, 1, 1, 4);
        TroopRecord& a = w.Troop(0, 1, solo, 1, 1, 1);
        TroopRecord& b = w.Troop(0, 2, inf, 1, 1, 4);
        // Troop 0 is the carrier, and troops 1 and 2 board it. Both must be aboard before the
        // loss, or there would be nothing to share.
        ASSERT_TRUE(w.Board(0, 0, 1));
        ASSERT_TRUE(w.Board(0, 0, 2));
        uint8_t after[10] = {};
        for (int m = 0; m < c.carrierLeft; ++m)
            after[m] = 10;
        s.SetMemberStrengths(*w.doc, 0, after, 1, 0);
        EXPECT_EQ(a.members[0], c.soloStrength);
        EXPECT_EQ(b.CountMembers(), c.infantryLeft);
    }
}

TEST(TroopMembers, ExperienceAwardsAndTheLevelUpMark)
{
    TroopWorld w;
    std::vector<std::pair<int, int>> marks;
    GetTroopNotices().levelUpMark = [&](int col, int row) { marks.emplace_back(col, row); };
    WeaponInfoAddSkill_t& inf = w.Weapon(UNIT_INFANTRY, 3, 10, 10);
    TroopRecord& t = w.Troop(0, 0, inf, 4, 5, 5);
    t.experience = 495;
    // A true result marks a level gained: 495 + 30 = 525 passes a threshold, while the next 10
    // points, up to 535, pass none.
    EXPECT_TRUE(t.AddActionExperience(*w.doc)); // (5 + 1) / 2 x 10 = 30
    EXPECT_EQ(t.GetExperience(), 525);
    EXPECT_FALSE(t.AddSupplyExperience(*w.doc));
    EXPECT_EQ(t.GetExperience(), 535);
    t.side = 1; // only side 0 shows the mark
    t.experience = 1995;
    // The award takes 1995 to 2005 and still returns true for side 1. Just the notice is left out,
    // so marks keeps the single entry from the first award.
    EXPECT_TRUE(t.AddSupplyExperience(*w.doc));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], std::make_pair(4, 5));
    GetTroopNotices() = TroopNotices();
}

TEST(TroopActing, AGroundTroopThatActedRevealsNeighbouringMinesToThePhaseSide)
{
    TroopWorld w;
    WeaponInfoAddSkill_t& tank = w.Weapon(UNIT_MAIN_TANK, 3);
    WeaponInfoAddSkill_t& jet = w.Weapon(UNIT_FIGHTER, 1);
    TroopRecord& t = w.Troop(0, 0, tank, 2, 2, 1);
    TroopRecord& a = w.Troop(0, 1, jet, 2, 2, 1);
    HexPos land = w.doc->map().neighbour(2, 2, 0), sea = w.doc->map().neighbour(2, 2, 3);
    w.doc->map().getHex(land.col, land.row).mineMark = 1;
    w.doc->map().getHex(sea.col, sea.row).mineMark = 2;
    w.doc->turn().phase().SetCurrentSide(3);
    // The aircraft acts first, while the mask is still zero. After the tank's reveal this check
    // could not tell the two apart.
    a.SetActed(*w.doc); // aircraft reveal nothing
    EXPECT_TRUE(a.HasActed());
    EXPECT_EQ(w.doc->map().getHex(land.col, land.row).sideMarkMask, 0);
    t.SetActed(*w.doc);
    // The bit belongs to side 3, whose phase it is, and not to side 0, which owns the tank. The
    // neighbour with mine mark 2 stays hidden from the ground troop.
    EXPECT_EQ(w.doc->map().getHex(land.col, land.row).sideMarkMask, 1 << 3);
    EXPECT_EQ(w.doc->map().getHex(sea.col, sea.row).sideMarkMask, 0);
    w.doc->turn().phase().SetCurrentSide(8); // between phases: nothing
    // The earlier reveal left bit 3 set, so the mask is cleared to make a new reveal visible.
    w.doc->map().getHex(land.col, land.row).sideMarkMask = 0;
    t.SetActed(*w.doc);
    EXPECT_EQ(w.doc->map().getHex(land.col, land.row).sideMarkMask, 0);
}

} // namespace
