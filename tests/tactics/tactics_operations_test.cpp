// The tactical screen's operations: turn milestones, the calendar of a
// scenario, map numbers, the weather display, the display-mode cycle, the
// battle list, the extra-map bits, the column-shifted hex distance, the
// resume snapshot and a battle resumed from it.
#include "tac_screen_fixture.h"

#include "app/screen_flags.h"
#include "app/system_data.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/game_document.h"
#include "model/side_weapon_table.h"
#include "model/sides_troops.h"
#include "model/troop_record.h"
#include "model/turn_state.h"
#include "tactics/screen/tactics_operations.h"
#include "tactics/screen/tactics_snapshot.h"
#include "tactics/tac_com_manager.h"

#include <cstdlib>
#include <cstring>

using namespace ov::app;
using namespace ov::tactics;


namespace {

// The message depends on both numbers, not on the turns left alone. The last five turns count up
// to 34: turn 26 of 30 gives 30 and turn 30 gives 34. Ten turns left give 29, so turn 10 of 20 and
// turn 20 of 30 agree. Turn 10 of 30 and turn 80 of 100 both leave twenty, yet give 21 and 28. The
// rows with 19 lie on no milestone, such as turn 25 of 30.
TEST(TacOperations, TurnMilestones)
{
    const int cases[][3] = {
        {10, 20, 29}, {10, 30, 21}, {15, 30, 19}, {30, 30, 34},  {29, 30, 33},  {28, 30, 32}, {27, 30, 31},
        {26, 30, 30}, {25, 30, 19}, {20, 30, 29}, {80, 100, 28}, {90, 200, 19}, {1, 40, 19},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TurnMilestoneMessage(c[0], c[1]), c[2]) << "turn " << c[0] << " limit " << c[1];
}

// A day has six steps. The step and k are added to n; the day moves by n / 6 rounded down and the
// remainder is the new step. From day 100, step 2 with k = 29, n is 31, which gives five days and
// step 1.
TEST(TacOperations, CalendarSteps)
{
    struct
    {
        int day, step;
        // k is the number of turns already passed, so turn 6 has k = 5. It is 64 bits wide and may
        // be negative.
        int64_t k;
        int wantDay, wantStep;
    } cases[] = {
        {100, 0, 5, 100, 5},  // turn 6 from step 0
        {100, 0, 6, 101, 0},  // turn 7: the next day
        {100, 2, 4, 101, 0},  // turn 5 from step 2
        {100, 2, 29, 105, 1}, // limit 30 from step 2: n = 6d + 31
        {0, 0, -1, -1, 5},    // before the start: floor division keeps a step 0-5
    };
    // The results are checked only after the call has returned true, since the zeros set here
    // would otherwise be compared as if they were answers.
    for (const auto& c : cases) {
        int d = 0, s = 0;
        ASSERT_TRUE(AdvanceCalendar(c.day, c.step, c.k, &d, &s));
        EXPECT_EQ(d, c.wantDay);
        EXPECT_EQ(s, c.wantStep);
    }
    int d = 0, s = 0;
    // Step 5 plus 6 makes 11, one whole day and step 5, so the day would have to be INT32_MAX + 1.
    EXPECT_FALSE(AdvanceCalendar(INT32_MAX, 5, 6, &d, &s)) << "a day past the int range is refused";
}

TEST(TacOperations, MapNumbersOfScenarioNames)
{
    // The number is taken from the digits after MAP whatever the case of the letters. A name with
    // DLCMAP in it gives 0 even when digits follow, and so does another extension or a null name.
    EXPECT_EQ(MapNumberOfScenario("MAP12.JQM"), 12);
    EXPECT_EQ(MapNumberOfScenario("map805.jqm"), 805);
    EXPECT_EQ(MapNumberOfScenario("DLCMAP_A.JQM"), 0);
    EXPECT_EQ(MapNumberOfScenario("x_dlcmap3.jqm"), 0);
    EXPECT_EQ(MapNumberOfScenario("STAGE1.JQM"), 0) << "neither pattern: 0";
    EXPECT_EQ(MapNumberOfScenario("MAP7.BIN"), 0);
    EXPECT_EQ(MapNumberOfScenario(nullptr), 0);
    // The story's maps: CAMPn in 901-949, TRAINn in 951-999.
    const struct
    {
        // CAMP adds 900 and TRAIN adds 950 to a number from 1 to 49. CAMP50 would land on 950,
        // between the two ranges, so it gives 0. The whole name has to match: a sign, a space, a
        // leading letter or a longer extension also gives 0.
        const char* name;
        int number;
    } story[] = {{"CAMP1.JQM", 901}, {"camp3.jqm", 903},  {"CAMP49.JQM", 949}, {"TRAIN1.JQM", 951},
                 {"Train49.JQM", 999}, {"CAMP0.JQM", 0},  {"CAMP50.JQM", 0},   {"CAMP100.JQM", 0},
                 {"CAMP.JQM", 0},      {"CAMP-1.JQM", 0}, {"CAMP 1.JQM", 0},   {"CAMP1.BIN", 0},
                 {"CAMP1.JQMX", 0},    {"CAMP1", 0},      {"XCAMP1.JQM", 0},   {"TRAIN0.JQM", 0}};
    for (const auto& c : story)
        EXPECT_EQ(MapNumberOfScenario(c.name), c.number) << c.name;
}

TEST(TacOperations, WeatherDisplayAndDisplayModes)
{
    EXPECT_EQ(WeatherDisplayValue(12, 3), 0);
    EXPECT_EQ(WeatherDisplayValue(3, 12), 1);
    EXPECT_EQ(WeatherDisplayValue(9, 9), -1);
    // As a signed byte 200 is -56. That is less than 3, but the result is -1 and not the 1 of the
    // pair 3 and 12, so a smaller first value is not enough for 1.
    EXPECT_EQ(WeatherDisplayValue(200, 3), -1) << "bytes are signed: 200 is negative";

    // The mode sits in the low two bits and starts at 0 here; the upper nibble is filled so that a
    // step which disturbs it shows up.
    uint8_t d = 0xA0;
    std::vector<int> modes;
    for (int i = 0; i < 4; ++i)
        modes.push_back((d = NextDisplayMode(d, false)) & 3);
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(d & 0xF0, 0xA0) << "the high nibble stays";
    d = 0;
    modes.clear();
    // With the second argument true the cycle has a fourth mode, 3, before it returns to 0; with
    // false it goes from 2 straight back to 0.
    for (int i = 0; i < 4; ++i)
        modes.push_back((d = NextDisplayMode(d, true)) & 3);
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 0}));
}

TEST(TacOperations, BattleListHoldsAtMost299)
{
    std::vector<uint8_t> block(CAMPAIGN_STATE_BYTES, 0);
    // The first 298 entries only fill the list, so each must succeed before the limit itself can
    // be tested.
    for (int i = 0; i < 298; ++i)
        ASSERT_TRUE(AppendBattleEntry(block, {i, 1, 2, 0, 3}));
    EXPECT_TRUE(AppendBattleEntry(block, {298, 1, 2, 0, 3})) << "the 299th fits";
    EXPECT_EQ(BattleListCount(block), 299);
    EXPECT_FALSE(AppendBattleEntry(block, {299, 1, 2, 0, 3}));
    // A refused entry must leave the count alone, otherwise readers would walk past the last
    // stored entry.
    EXPECT_EQ(BattleListCount(block), 299);
    std::vector<uint8_t> small(100, 0);
    EXPECT_FALSE(AppendBattleEntry(small, {1, 1, 1, 1, 1})) << "a block too small is refused";
}

TEST(TacOperations, ExtraMapBits)
{
    // The bits are shared by the whole process, so they are cleared before the test and again at
    // its end to keep one test's maps out of the next.
    ExtraMapBits().fill(0);
    // The index is the map number less 800: map 805 is index 5, which is bit 5 of byte 0, or 0x20.
    SetExtraMapBit(805 - 800);
    EXPECT_EQ(ExtraMapBits()[0], 1 << 5);
    // These are indexes -1 and 100, the first ones outside 0-99 on either side.
    SetExtraMapBit(799 - 800);
    SetExtraMapBit(900 - 800);
    // Counting over the whole array also catches a stray bit in another byte; the one bit left is
    // that of map 805.
    int set = 0;
    for (uint8_t b : ExtraMapBits())
        set += __builtin_popcount(b);
    EXPECT_EQ(set, 1) << "maps outside 800-899 set nothing";
    ExtraMapBits().fill(0);
}

TEST(TacOperations, HexDistanceByColumns)
{
    EXPECT_EQ(HexDistanceByColumns(3, 3, 3, 3), 0);
    // A step to the next column in the same row costs 1 from an even column and, in the line
    // below, from an odd one.
    EXPECT_EQ(HexDistanceByColumns(0, 0, 1, 0), 1);
    EXPECT_EQ(HexDistanceByColumns(1, 0, 2, 0), 1);
    EXPECT_EQ(HexDistanceByColumns(0, 0, 0, 3), 3);
    EXPECT_EQ(HexDistanceByColumns(0, 0, 4, 0), 4);
    // Each column crossed allows half a row of drift for free. Four columns cover two rows, so (4,
    // 2) is still 4 away, while (4, 3) needs one more step down: 4 + (3 - 2) = 5.
    EXPECT_EQ(HexDistanceByColumns(0, 0, 4, 2), 4);
    EXPECT_EQ(HexDistanceByColumns(0, 0, 4, 3), 5);
    // Five columns join an even and an odd column, where the shift could make the two directions
    // differ.
    EXPECT_EQ(HexDistanceByColumns(2, 5, 7, 1), HexDistanceByColumns(7, 1, 2, 5));
}

TacSnapshot SampleSnapshot()
{
    TacSnapshot s;
    s.route = 1;
    s.turn = 6;
    s.scenario = "MAP2.JQM";
    s.weather = 3;
    s.nextWeather = 2;
    s.weatherValue0 = 12;
    s.weatherValue1 = -3;
    // The first and last bytes are marked so that a copy which starts late or stops early fails
    // the comparison.
    s.currentCampaign[0] = 0x11;
    s.currentCampaign[SNAPSHOT_CAMPAIGN_BYTES - 1] = 0x22;
    s.startCampaign[288] = 0x33;
    // This must equal byte 280 of the start copy below, because the block holds the number only
    // there and the value read back is compared with this one.
    s.mapNumber = 2;
    s.startCampaign[280] = 2; // the map number lies in the start copy
    s.eventState[799] = 0x44;
    return s;
}

TEST(TacOperations, SnapshotRoundTripAndCorruptBlocks)
{
    // The block starts full of 0xEE, so a byte that the writer neither stores nor clears stays
    // visible.
    std::vector<uint8_t> block(SNAPSHOT_BYTES, 0xEE);
    const TacSnapshot s = SampleSnapshot();
    ASSERT_TRUE(WriteTacSnapshot(s, block.data(), block.size()));
    EXPECT_EQ(block[274], 0) << "bytes not written are cleared";
    EXPECT_EQ(block[snapoff::TURN], 6);
    EXPECT_EQ(block[snapoff::CURRENT_CAMPAIGN], 0x11);
    EXPECT_EQ(block[snapoff::MAP_NUMBER], 2);
    EXPECT_EQ(block[snapoff::EVENT_STATE + 799], 0x44);
    TacSnapshot r;
    ASSERT_TRUE(ReadTacSnapshot(block.data(), block.size(), r));
    EXPECT_EQ(r, s);

    // Each entry damages one field of an otherwise valid block. Setting the byte after TURN to
    // 0x80 turns 6 into 0x8006, negative as a 16-bit value. Filling the name field with letters
    // leaves it without a terminator, and the path is copied with its terminator, 9 bytes in all.
    struct
    {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    } corrupt[] = {
        {"turn 0", [](std::vector<uint8_t>& b) { b[snapoff::TURN] = 0; }},
        {"negative turn", [](std::vector<uint8_t>& b) { b[snapoff::TURN + 1] = 0x80; }},
        {"no name", [](std::vector<uint8_t>& b) { b[snapoff::SCENARIO] = 0; }},
        {"name not ended",
         [](std::vector<uint8_t>& b) { std::memset(&b[snapoff::SCENARIO], 'A', snapoff::SCENARIO_BYTES); }},
        {"a path", [](std::vector<uint8_t>& b) { std::memcpy(&b[snapoff::SCENARIO], "../X.JQM", 9); }},
        {"weather 7", [](std::vector<uint8_t>& b) { b[snapoff::WEATHER] = 7; }},
    };
    for (const auto& c : corrupt) {
        // A fresh copy for each case keeps the faults from adding up, so a refusal belongs to the
        // one named.
        std::vector<uint8_t> b = block;
        c.spoil(b);
        std::string why;
        EXPECT_FALSE(ReadTacSnapshot(b.data(), b.size(), r, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    EXPECT_FALSE(ReadTacSnapshot(block.data(), block.size() - 1, r)) << "a short block";
}

// A battle resumed from the snapshot: turn 6 from step 0 of day 100.
struct TacResumed : tactest::TacScreenFixture
{
    // The snapshot, the start date and the resume flag must be in place before the screen is made,
    // since it takes them up while it is being built.
    void BeforeScreen() override
    {
        std::vector<uint8_t>& rec = GetSystemDataRecord().Bytes();
        // The system data record is global, so the whole of it is kept here and put back in
        // TearDown.
        saved = rec;
        TacSnapshot s = SampleSnapshot();
        s.weather = 3;
        WriteTacSnapshot(s, rec.data() + sysrec::FURTHER_BLOCK, sysrec::FURTHER_BLOCK_SIZE);
        rec[sysrec::CAMPAIGN + 337668] = 100; // start day
        rec[sysrec::CAMPAIGN + 337672] = 0;   // start step
        ScreenFlags& f = GetScreenFlags();
        // The flags have their own lock, which is held while the resume byte is written.
        std::lock_guard<std::mutex> hold(f.lock);
        f.resume = 1;
    }
    void TearDown() override
    {
        // The base class goes first: anything it writes to the record while it ends the screen is
        // then overwritten by the saved bytes.
        TacScreenFixture::TearDown();
        GetSystemDataRecord().Bytes() = saved;
    }
    std::vector<uint8_t> saved;
};

TEST_F(TacResumed, RestoresTurnCalendarWeatherAndCampaign)
{
    EXPECT_EQ(screen->GetTurnShown(), 6);
    EXPECT_EQ(screen->GetMapNumber(), 2);
    // Turn 6 is five steps after turn 1, so day 100, step 0 becomes day 100, step 5.
    ov::model::GameDate want;
    ov::model::GameDate::FromDayCount(100, 5, want);
    EXPECT_EQ(screen->CurrentDate().day, want.day);
    EXPECT_EQ(screen->CurrentDate().time, 5);
    EXPECT_EQ(screen->Weather().GetCurrent(), 3);
    EXPECT_EQ(screen->GetWeatherDisplay(), 0) << "first value 12, second -3";
    // The two campaign copies go to different places: the current one becomes the screen's working
    // state, the start one the persistent campaign.
    EXPECT_EQ(screen->CampaignState()[0], 0x11);
    EXPECT_EQ(ReadPersistentCampaign()[288], 0x33);
    {
        // The inner braces release the lock before SaveSnapshot is called, which could otherwise
        // wait for it if it needs the flags.
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        EXPECT_EQ(f.resume, 0) << "the resume byte is used up";
    }
    // Saved again, the snapshot reads back the same battle.
    screen->SaveSnapshot();
    TacSnapshot r;
    const std::vector<uint8_t>& rec = GetSystemDataRecord().Bytes();
    ASSERT_TRUE(ReadTacSnapshot(rec.data() + sysrec::FURTHER_BLOCK, sysrec::FURTHER_BLOCK_SIZE, r));
    EXPECT_EQ(r.turn, 6);
    EXPECT_EQ(r.scenario, "MAP2.JQM");
    EXPECT_EQ(r.weather, 3);
    EXPECT_EQ(r.weatherValue0, 12);
    EXPECT_EQ(r.currentCampaign[0], 0x11);
    EXPECT_EQ(r.mapNumber, 2);
}

} // namespace

namespace {

using tactest::TacScreenFixture;

TEST_F(TacScreenFixture, DestroyShowsCountZeroAsOne)
{
    GTComManager* commands = GTComManager::Instance();
    ASSERT_NE(commands, nullptr);
    // The queue is emptied first so that the count below comes from this one call.
    commands->ClearQueue(0);
    EXPECT_EQ(screen->QueueDestroyShows(0, 0), 1) << "side 0's first piece";
    // The number of commands per piece is measured, not fixed; the later total is a multiple of
    // it.
    const int perPiece = commands->CountWaiting(0);
    EXPECT_GE(perPiece, 2) << "a scroll and the show";
    // Ids from 1000 belong to side 1. Three more pieces join the one already queued, which makes
    // four times the count per piece.
    EXPECT_EQ(screen->QueueDestroyShows(1000, 3), 3);
    EXPECT_EQ(commands->CountWaiting(0), 4 * perPiece);
    EXPECT_EQ(screen->QueueDestroyShows(5000, 2), 0) << "no such pieces";
    commands->ClearQueue(0);
}

TEST_F(TacScreenFixture, BattleScoreAndEventActions)
{
    std::vector<uint8_t> block(CAMPAIGN_STATE_BYTES, 0);
    ASSERT_TRUE(screen->RecordBattleScore(block));
    EXPECT_EQ(BattleListCount(block), 1);
    EXPECT_EQ(ReadBlockI32(block, BATTLE_LIST_OFFSET + 4), 2) << "the map number first";
    // The values of the first entry start four bytes into the list, each 32 bits wide.
    EXPECT_EQ(ReadBlockI32(block, BATTLE_LIST_OFFSET + 8), 0) << "every piece of side 1 on the map";

    // Events number sides from 1, so value 2 eliminates side index 1. Values 0 and 9 fall outside
    // 1-8 and add nothing.
    screen->RunEventAction(9, 2, 0, 0, 0, 0);
    screen->RunEventAction(9, 0, 0, 0, 0, 0); // side 0 of an event names no side
    screen->RunEventAction(9, 9, 0, 0, 0, 0);
    EXPECT_EQ(screen->EliminatedSides(), (std::vector<int>{1}));
}

// Action 6 places character a with weapon b for side e (1-based) near
// column c, row d: the troop stands on a free hex, its piece is on the map,
// a named character goes aboard and into the side's character-use set.
TEST_F(TacScreenFixture, EventTroopJoinsTheMapNearItsHex)
{
    ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
    // The troop arrays are full: the last troop of side 0 leaves the map.
    const int last = doc.sides().getTroopCount(0) - 1;
    // At least two troops are needed, because troop 0 serves as the model and must not be the one
    // removed.
    ASSERT_GE(last, 1);
    // This is a copy, so the comparisons below keep the model's original values whatever happens
    // to the troop arrays.
    const ov::model::TroopRecord model = doc.sides().getTroop(0, 0);
    ASSERT_TRUE(model.IsValid());
    {
        ov::model::TroopRecord& gone = doc.sides().getTroop(0, last);
        // The hex is released while the weapon and position can still be read; otherwise the map
        // would go on naming a troop that has left.
        if (gone.weapon)
            doc.setHexTroop(gone.col, gone.row, gone.weapon->GetLayer(), 0, 0);
        // Without members the slot counts as free, and the event's troop is expected in exactly
        // this slot.
        gone.members.fill(0);
    }
    const int weapon = model.weaponNo;
    ov::model::CharacterRecord* named = doc.corps().getCharacter(7);
    ASSERT_NE(named, nullptr);
    *named = ov::model::CharacterRecord();
    // The record was reset to its defaults, so being aboard can only come from the event; the
    // reset also cleared the number, which is set again.
    named->number = 7;
    const int before = doc.sides().countValidTroops(0);

    // Onto the hex of troop 0: taken in its layer, so the troop stands beside it.
    screen->RunEventAction(6, 7, weapon, model.col, model.row, 1);
    ASSERT_EQ(doc.sides().countValidTroops(0), before + 1);
    const ov::model::TroopRecord& placed = doc.sides().getTroop(0, last);
    EXPECT_EQ(placed.GetCharacterIndex(), 7);
    EXPECT_EQ(placed.presence, 1) << "on the map now";
    EXPECT_EQ(placed.weaponNo, weapon);
    EXPECT_FALSE(placed.col == model.col && placed.row == model.row) << "not on the taken hex";
    EXPECT_LE(std::abs(int(placed.col) - int(model.col)) + std::abs(int(placed.row) - int(model.row)), 4);
    EXPECT_TRUE(named->IsAboard());
    EXPECT_TRUE(doc.sides().getSideWeaponTable(0).IsCharacterUsed(7));
    ASSERT_NE(screen->UnitGroup(), nullptr);
    EXPECT_NE(screen->UnitGroup()->FindByTroop(0, last), nullptr) << "its piece is on the map";

    // Refused: no free slot left, an unknown weapon, a side outside 1-8, a hex off the map.
    const int bad[][5] = {{-1, weapon, model.col, model.row, 1},
                          {-1, 29999, model.col, model.row, 2},
                          {-1, weapon, model.col, model.row, 0},
                          {-1, weapon, model.col, model.row, 10},
                          {-1, weapon, 500, 500, 2}};
    // The first row is a valid request, refused only because the troop just placed took the last
    // free slot.
    for (const auto& b : bad)
        EXPECT_EQ(screen->PlaceEventTroop(b[0], b[1], b[2], b[3], b[4]), -1)
            << "weapon " << b[1] << " side " << b[4];
    EXPECT_EQ(doc.sides().countValidTroops(0), before + 1);

    // After turn 1 a deployment, placed or not, ends with the battle screen's one-text notice.
    AWindow* notice = screen->FindChild(68);
    ASSERT_NE(notice, nullptr);
    // Closing the notice first makes sure that its being visible later comes from the call in turn
    // 2.
    notice->Close(0);
    const int turn = doc.turn().phase().GetTurn();
    doc.turn().phase().SetTurn(2);
    // Weapon 29999 does not exist, so nothing is placed, but the notice still opens.
    EXPECT_EQ(screen->PlaceEventTroop(-1, 29999, model.col, model.row, 1), -1);
    EXPECT_TRUE(notice->IsVisible());
    notice->Close(0);
    doc.turn().phase().SetTurn(turn);
}

TEST_F(TacScreenFixture, CommandMenuFocusAndLeave)
{
    // Each pair is a menu item and its command; -1 marks an item without one.
    const int table[][2] = {{0, 7},   {1, 8},   {2, 13},  {3, 12},  {4, -1},  {5, 16},  {6, 15},
                            {7, 14},  {8, -1},  {9, 24},  {10, 20}, {11, 17}, {12, 21}, {13, -1},
                            {14, 18}, {15, -1}, {16, 19}, {17, 22}, {18, 23}, {19, 6},  {20, -1}};
    for (const auto& t : table)
        EXPECT_EQ(CommandOfMenuItem(t[0]), t[1]) << "item " << t[0];
    GPlayer* p = screen->Player(screen->GetCurrentSide());
    ASSERT_NE(p, nullptr);
    // Inputs may already be waiting, so the new ones are counted and indexed from here.
    const size_t before = p->Inputs().size();
    screen->OnChildFocus(2, 0);
    screen->OnChildUnfocus(147, 19);
    screen->OnChildFocus(2, 4);   // no command: nothing
    screen->OnChildFocus(5, 0);   // only the command menu
    screen->OnChildUnfocus(5, 0); // only 2 and 147
    screen->OnChildNotify(41, 0); // not in the table: ignored
    // Of the six calls only the first two are recorded: item 0 of child 2 and item 19 of child
    // 147.
    ASSERT_EQ(p->Inputs().size(), before + 2);
    EXPECT_EQ(p->Inputs()[before].kind, tacinput::MOVE);
    EXPECT_EQ(p->Inputs()[before].sub, tacinput::FOCUS);
    EXPECT_EQ(p->Inputs()[before + 1].kind, tacinput::ROUTE_DONE);
    EXPECT_EQ(p->Inputs()[before + 1].sub, tacinput::UNFOCUS);
}

TEST_F(TacScreenFixture, ScreenFlagsOutsideTheRange)
{
    screen->SetScreenFlag(3, 1);
    // Index 10 is outside the range, so the write is dropped and reading it gives 0, as does -1.
    screen->SetScreenFlag(10, 1);
    EXPECT_EQ(screen->GetScreenFlag(3), 1);
    EXPECT_EQ(screen->GetScreenFlag(10), 0);
    EXPECT_EQ(screen->GetScreenFlag(-1), 0);
}

} // namespace

namespace {

TEST_F(TacScreenFixture, TheScreenAnswersTheCommandManager)
{
    // The cast matters because the link is a base of the screen, and its address may differ from
    // that of the whole object.
    ASSERT_EQ(GetTacticsScreen(), static_cast<TacticsScreenLink*>(screen.get()));
    auto* piece = static_cast<GOActionUnit*>(screen->UnitGroup()->FindById(1000)); // side 1's first
    ASSERT_NE(piece, nullptr);
    // No side is passed: the piece's own side picks the player, here player 1.
    screen->SelectUnitOfSide(piece);
    EXPECT_EQ(screen->Player(1)->GetSelectedUnit(), piece);
    screen->ReleaseUnitOfSide(piece, 0);
    EXPECT_EQ(screen->Player(1)->GetSelectedUnit(), nullptr);
    screen->SetSideMarkFlag(1);
    EXPECT_TRUE(screen->Player(1)->GetMarkFlag());
    screen->SetSideMarkFlag(9); // no such side: nothing
    const HexPos at = MakeHexPos(4, 5, 0);
    // Without a piece the command goes to the current side's player, which keeps the id and the
    // hex until they are taken.
    screen->PostUnitCommand(nullptr, &at, 77);
    GPlayer* current = screen->Player(screen->GetCurrentSide());
    EXPECT_EQ(current->TakePendingId(), 77);
    EXPECT_EQ(current->TakeFocusPos().col, 4);
}

} // namespace
