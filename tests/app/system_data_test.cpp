// The system data records: the option block, the save image and its checks,
// the description, the resume kind, the investment and broker tables, and a
// game save written through the save-data service and read back.
#include "app/broker_table.h"
#include "app/document_link.h"
#include "app/game_options.h"
#include "app/invest_table.h"
#include "app/screen_flags.h"
#include "app/system_data.h"
#include "app/system_data_service.h"
#include "engine/core/byte_io.h"
#include "host/base/text_code.h"
#include "model/script_variables.h"
#include "model/turn_state.h"
#include "platform/p_savedata.h"

#include "platform/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

using namespace ov::platform;
using namespace ov::app;

namespace {

// The offsets pinned here are the stored layout of the option block, so moving a field breaks this
// test even when writer and reader still agree with each other. The round trip afterwards checks
// that agreement.
TEST(GameOptionsBlock, DefaultsSitAtTheirOffsetsAndRoundTrip)
{
    GameOptions o;
    uint8_t bytes[GAME_OPTIONS_BYTES];
    // The filler is neither zero nor a default, so a byte the writer skips shows up as 0xEE
    // instead of passing for a stored 0.
    std::memset(bytes, 0xEE, sizeof bytes);
    WriteGameOptions(o, bytes);
    struct Field
    {
        size_t offset;
        int value;
    };
    for (const Field f : {Field{0, 1}, Field{12, 16}, Field{48, 22}, Field{56, 16}, Field{64, 32},
                          Field{72, 10}, Field{216, 1000}})
        EXPECT_EQ(ov::LoadLE<int32_t>(bytes + f.offset), f.value) << f.offset;
    EXPECT_EQ(bytes[198], 1) << "TerrLabel";
    EXPECT_EQ(bytes[199], 2) << "WinLanel";
    EXPECT_EQ(bytes[222], 1) << "AutoSave";
    // The scale is stored as the four bytes of a float, little-endian, so its bits are compared
    // through an integer rather than as a number.
    EXPECT_EQ(std::bit_cast<float>(ov::LoadLE<uint32_t>(bytes + 4)), 1.0f) << "the screen scale";

    // The reader fills a fresh object that starts at the defaults. A volume of 7 that did not
    // travel through the block would come back as 16 and fail the comparison.
    o.bgmVolume = 7;
    o.voiceSwitches[19] = 1;
    o.slgOverlayB[2] = 1;
    o.fontName[0] = 'F';
    WriteGameOptions(o, bytes);
    GameOptions back;
    ReadGameOptions(bytes, back);
    EXPECT_EQ(back, o);
}

// A damaged option block: every setting outside its range goes back to its
// default; settings in range stay as stored, and the defaults pass untouched.
TEST(GameOptionsBlock, SettingsOutsideTheirRangesAreResetToTheirDefaults)
{
    const GameOptions defaults;
    GameOptions o = defaults;
    // The return value is the number of settings put back, so a block of defaults has to give 0.
    EXPECT_EQ(ResetOptionsOutOfRange(o), 0);
    EXPECT_EQ(o, defaults);

    uint8_t bytes[GAME_OPTIONS_BYTES];
    // With all bits set, a stored int32 reads as -1 and a stored float as NaN. NaN fails each
    // ordered comparison, so a range check has to be written so that it rejects it too.
    std::memset(bytes, 0xFF, sizeof bytes); // an all-0xFF SYSTEM.SAV
    ReadGameOptions(bytes, o);
    EXPECT_GT(ResetOptionsOutOfRange(o), 40);
    EXPECT_EQ(o.bgmVolume, defaults.bgmVolume);
    EXPECT_EQ(o.showFight, defaults.showFight);
    EXPECT_EQ(o.voiceSwitches, defaults.voiceSwitches);
    EXPECT_EQ(o.screenScale, defaults.screenScale) << "NaN";
    // A second pass finds nothing to do: the values that the first pass put in are themselves
    // within their ranges.
    EXPECT_EQ(ResetOptionsOutOfRange(o), 0);

    // Single bit flips of a good block: the flipped setting alone is reset.
    GameOptions good = defaults;
    good.bgmVolume = 7;
    good.showFight = 2;
    WriteGameOptions(good, bytes);
    struct Flip
    {
        size_t byte;
        uint8_t mask;
        int reset;
    };
    // Bit 7 of byte 56 turns the volume 7 into 135, past 127, and the top bit of byte 59 makes it
    // negative. Byte 7 is the high byte of the scale: 1.0f is 0x3F800000, and the flip gives
    // 0x7F800000, infinity. Flipping the lowest bit of byte 56 turns 7 into 6, still in range, so
    // nothing is reset.
    for (Flip f : {Flip{56, 0x80, 1}, Flip{59, 0x80, 1}, Flip{208, 0x40, 1}, Flip{7, 0x40, 1}, Flip{56, 0x01, 0}}) {
        uint8_t flipped[GAME_OPTIONS_BYTES];
        std::memcpy(flipped, bytes, sizeof flipped);
        flipped[f.byte] ^= f.mask;
        GameOptions back;
        ReadGameOptions(flipped, back);
        EXPECT_EQ(ResetOptionsOutOfRange(back), f.reset) << f.byte;
        if (f.reset) {
            // The damaged setting came back as its default, not as the value that good holds.
            // Putting good's value back in its place (7 where the default 16 is found) lets the
            // comparison below show that no other setting moved.
            back.bgmVolume = back.bgmVolume == defaults.bgmVolume ? good.bgmVolume : back.bgmVolume;
            back.showFight = back.showFight == defaults.showFight ? good.showFight : back.showFight;
            EXPECT_EQ(back, good) << f.byte;
        }
    }
}

// An all-0xFF SYSTEM.SAV read at start: its settings go back to their
// defaults with one warning, not one a setting; a single damaged setting is
// named with its value.
TEST(GameOptionsBlock, ADamagedSystemSaveGivesOneWarning)
{
    shelltest::TempProgramDir dir;
    RegisterSystemSaveHooks();
    std::filesystem::create_directories(dir.Save(""));
    {
        // The inner block closes the stream, so the bytes are in the file before the load starts.
        // The file is the system block followed by the option block.
        std::ofstream out(dir.Save("SYSTEM.SAV"), std::ios::binary);
        const std::string bytes(SYSTEM_SAVE_BLOCK_BYTES + GAME_OPTIONS_BYTES, '\xFF');
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    testing::internal::CaptureStderr();
    SaveDataRequest request;
    ASSERT_TRUE(request.StartSystemLoad());
    // Poll gives 0 while the request is still running. The loop waits for the load to end, as the
    // options can be taken from the block only after that.
    while (request.Poll() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    request.End();
    OptionsFromBlock();
    const std::string out = testing::internal::GetCapturedStderr();
    // One newline in the captured text means one warning line, however many settings were reset.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("options: warning: SYSTEM.SAV: 73 settings outside their ranges reset to their defaults: "
                       "windowMode = -1, "),
              std::string::npos)
        << out;
    // The line names the first settings and counts the rest: 73 reset less 65 unnamed leaves 8
    // written out with their values.
    EXPECT_NE(out.find(" and 65 more\n"), std::string::npos) << out;
    EXPECT_EQ(GetGameOptions()->bgmVolume, GameOptions{}.bgmVolume);

    GameOptions one;
    one.bgmVolume = 200;
    testing::internal::CaptureStderr();
    // With a single setting reset, the warning has another form, giving the value found, the range
    // and the default. The text is compared whole, so a change of wording has to be made here too.
    EXPECT_EQ(ResetOptionsOutOfRange(one), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "options: warning: SYSTEM.SAV: bgmVolume = 200 is outside 0-127; reset to 16\n");
}

// Builds an image whose three extra parts have a, b and c bytes, filled with 1, 2 and 3 so that a
// part read from the wrong place shows in its contents. The sizes are not checked here, which lets
// a caller build an image that the parser must refuse.
std::vector<uint8_t> SampleImage(size_t a, size_t b, size_t c)
{
    SystemDataRecord r;
    r.SetCorpsSlot(2);
    r.SetResumeKind(10);
    r.SetVersion();
    SystemDataExtras x;
    x.mapImage.assign(a, 1);
    x.sideSetup.assign(b, 2);
    x.saveGame.assign(c, 3);
    return BuildSystemDataImage(r, x);
}

TEST(SystemDataImage, RoundTripAndTheRefusedImages)
{
    const auto image = SampleImage(10, SIDE_SETUP_BLOCK_BYTES, 7);
    // The image is the fixed header and the three parts end to end, with no padding. The 2401 is
    // the size of the side set-up block, written out so that a change to the constant is noticed.
    ASSERT_EQ(image.size(), SYSTEM_DATA_IMAGE_HEADER + 10 + 2401 + 7);
    SystemDataRecord r;
    SystemDataExtras x;
    std::string why;
    ASSERT_TRUE(ParseSystemDataImage(image.data(), image.size(), r, x, &why)) << why;
    EXPECT_EQ(r.CorpsSlot(), 2);
    EXPECT_EQ(r.Version(), "1.08");
    EXPECT_EQ(x.mapImage.size(), 10u);
    EXPECT_EQ(x.saveGame, std::vector<uint8_t>(7, 3));

    struct Bad
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // One byte too few and one byte too many are both refused: the length has to match the sizes
    // in the header exactly.
    const std::vector<uint8_t> truncated(image.begin(), image.end() - 1);
    auto longer = image;
    longer.push_back(0);
    auto hugeA = image;
    // The size of the first part sits right behind the record. Added up in 32 bits, 0xFFFFFFF0
    // acts as -16, so with the other parts the sum would wrap to 2392 and look small. The check
    // must not be fooled by that.
    ov::StoreLE<uint32_t>(hugeA.data() + SYSTEM_DATA_RECORD_SIZE, 0xFFFFFFF0u);
    auto badB = SampleImage(0, 100, 0);
    const Bad bad[] = {
        {"short", std::vector<uint8_t>(image.begin(), image.begin() + 1000)},
        {"truncated", truncated},
        {"longer", longer},
        {"size A past the end", hugeA},
        {"side set-up of 100", badB},
        {"empty", {}},
    };
    for (const Bad& b : bad) {
        SystemDataRecord keep;
        // The turn is a marker. A parser that filled the record before finishing its checks would
        // overwrite the 77 and fail below.
        keep.SetTurn(77);
        SystemDataExtras kx;
        EXPECT_FALSE(ParseSystemDataImage(b.bytes.data(), b.bytes.size(), keep, kx, &why)) << b.name;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(keep.Turn(), 77) << b.name << ": nothing changed";
    }
}

TEST(SystemDataImage, ResumeKinds)
{
    struct Case
    {
        int stored;
        bool inProgress;
        int expected;
    };
    // Kind 9 is the fallback: 0, 19, 77, 500 and -4 all end there, while 3 and 10 are kept as
    // stored. A game name marks a game in progress and outweighs the stored kind, so 10 with a
    // name gives 11.
    for (const Case c : {Case{0, false, 9}, Case{3, false, 3}, Case{10, false, 10}, Case{19, false, 9},
                         Case{77, false, 9}, Case{500, false, 9}, Case{-4, false, 9}, Case{10, true, 11}}) {
        SystemDataRecord r;
        r.SetResumeKind(c.stored);
        if (c.inProgress)
            r.SetGameName("map01");
        EXPECT_EQ(ResumeKindOfRecord(r), c.expected) << c.stored;
    }
    SystemDataRecord single;
    // The second argument asks for a single-map resume. It decides here because the record has no
    // game name; once the name is set, the game in progress comes first.
    EXPECT_EQ(ResumeKindOfRecord(single, true), RESUME_KIND_SINGLE_MAP);
    single.SetGameName("map01");
    EXPECT_EQ(ResumeKindOfRecord(single, true), 11) << "a game in progress resumes in the tactics";
    SystemDataRecord r;
    // A null record is a valid question with its own answer, -1, distinct from the 0 of an empty
    // record.
    EXPECT_EQ(GetSystemDataState(nullptr), -1);
    EXPECT_EQ(GetSystemDataState(&r), 0);
    EXPECT_TRUE(r.HasNoPosition());
}

// The title's clear for a new game leaves nothing of the last game in the
// process-wide record (a record not made yet is made zeroed).
TEST(SystemDataImage, TheTitlesClearEmptiesTheProcessRecord)
{
    SystemDataRecord& record = GetSystemDataRecord();
    record.SetTurn(12);
    record.SetGameName("map01");
    record.ScriptVariables()[5] = 7;
    ClearSystemDataRecord();
    // The record is emptied in place. References taken earlier, like the one above, must go on
    // pointing at the live record, so the clear may not replace the object.
    EXPECT_EQ(&GetSystemDataRecord(), &record);
    EXPECT_TRUE(std::all_of(record.Bytes().begin(), record.Bytes().end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(record.Bytes().size(), SYSTEM_DATA_RECORD_SIZE);
}

// A game without the story that carries its side set-up marks a single-map
// resume; a story game or a load without a game clears the mark.
TEST(SystemDataImage, SingleMapResumeValue)
{
    struct Case
    {
        bool inProgress;
        uint8_t story;
        bool sideSetup;
        int before, expected;
    };
    // The columns are game in progress, story flag, side set-up present, mark before and mark
    // after. In the third case the image has no side set-up and the earlier mark of 2 is still
    // there after the load. In the fourth no game is in progress, and the 2 becomes -1.
    for (const Case c : {Case{true, 0, true, -1, 2}, Case{true, 1, true, -1, -1}, Case{true, 1, false, 2, 2},
                         Case{false, 0, false, 2, -1}}) {
        SystemDataRecord r;
        r.SetResumeKind(10);
        r.SetStoryGameFlag(c.story);
        if (c.inProgress)
            r.SetGameName("map01");
        SystemDataExtras extras;
        if (c.sideSetup)
            extras.sideSetup.assign(SIDE_SETUP_BLOCK_BYTES, 0);
        const std::vector<uint8_t> image = BuildSystemDataImage(r, extras);
        // The mark is process-wide and outlives a load, so each case sets its own starting value
        // first.
        SetSingleMapResume(c.before);
        EXPECT_EQ(LoadSystemData(image.data(), image.size()), c.inProgress ? 11 : 10);
        EXPECT_EQ(GetSingleMapResume(), c.expected) << c.inProgress << int(c.story) << c.sideSetup;
    }
    // The mark, the record and the held extras belong to the process, not to this test. They are
    // emptied so that later tests do not start from the last image loaded here.
    SetSingleMapResume(-1);
    GetSystemDataRecord().Clear();
    HeldSystemDataExtras() = SystemDataExtras{};
}

TEST(SaveDescriptionRecord, InvestPercentAndRoundTrip)
{
    const int nines[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(InvestPercent(nines), 100);
    // The percentage is the sum of the nine levels over the highest possible sum, 9 x 9 = 81. Here
    // 1 + 2 + 3 = 6, and 600 / 81 is 7.4, which gives 7.
    const int some[9] = {1, 2, 3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(InvestPercent(some), 7);

    SaveDescription d;
    d.time = 1700000000;
    std::memcpy(d.corpsName.data(), "Ostrevan", 8);
    d.investPercent = 100;
    d.funds = 12345;
    d.classCounts = {1, 2, 3};
    d.turn = 4;
    d.thumbnail[5] = 9;
    const auto bytes = WriteSaveDescription(d);
    ASSERT_EQ(bytes.size(), SAVE_DESCRIPTION_BYTES);
    // The percentage takes one byte at offset 45 and the funds an int32 at 48. A round trip alone
    // would not notice if writer and reader moved together.
    EXPECT_EQ(bytes[45], 100);
    EXPECT_EQ(ov::LoadLE<int32_t>(bytes.data() + 48), 12345);
    SaveDescription back;
    std::string why;
    ASSERT_TRUE(ReadSaveDescription(bytes.data(), bytes.size(), back, &why));
    EXPECT_EQ(back, d);
    EXPECT_FALSE(ReadSaveDescription(bytes.data(), bytes.size() - 1, back, &why));
}

// Builds one row in the file's layout: the CP932 name, the level 0 factor at 81, nine more factors
// from 85 and nine costs from 121. Factor j + 1 and cost j belong to the same level, since level 0
// costs nothing.
std::vector<uint8_t> InvestRow(const char* utf8Name, std::vector<float> factors, std::vector<float> costs)
{
    std::vector<uint8_t> row(INVEST_ROW_BYTES, 0);
    std::string name;
    ov::Utf8ToCp932(utf8Name, name);
    // At most one byte less than the field is copied into the zeroed row, so a long name still
    // ends in a zero.
    std::memcpy(row.data(), name.data(), std::min(name.size(), INVEST_NAME_BYTES - 1));
    // Levels that are not given get -1, which ends the row's list of levels: three factors make a
    // levelCount of 3.
    factors.resize(10, -1.0f);
    costs.resize(9, 0.0f);
    ov::StoreLE<uint32_t>(row.data() + 81, std::bit_cast<uint32_t>(factors[0]));
    for (int j = 0; j < 9; ++j) {
        ov::StoreLE<uint32_t>(row.data() + 85 + 4 * j,
                              std::bit_cast<uint32_t>(factors[static_cast<size_t>(j + 1)]));
        ov::StoreLE<uint32_t>(row.data() + 121 + 4 * j,
                              std::bit_cast<uint32_t>(costs[static_cast<size_t>(j)]));
    }
    return row;
}

TEST(InvestTable, RowsByNameUnknownAndBrokenRowsSkipped)
{
    std::vector<uint8_t> file;
    const auto add = [&file](const std::vector<uint8_t>& row) {
        file.insert(file.end(), row.begin(), row.end());
    };
    add(InvestRow("教育訓練", {1.0f, 1.1f, 1.2f}, {100.0f, 250.5f}));
    add(InvestRow("どこにもない投資", {1.0f}, {}));
    add(InvestRow("相場の均一化", {1.0f, 0.9f}, {5000.0f}));
    // A factor that is not a number, or an infinite cost as in the next row, drops the row as a
    // whole and not just the level it stands in.
    add(InvestRow("ライン増設", {1.0f, std::numeric_limits<float>::quiet_NaN()}, {1.0f}));
    add(InvestRow("研究機材の導入", {1.0f, 1.5f}, {std::numeric_limits<float>::infinity()}));
    file.resize(file.size() + 20); // a part row is ignored

    std::vector<InvestWorkRow> rows;
    std::string why;
    ASSERT_TRUE(ParseInvestTable(file.data(), file.size(), rows, &why));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kindId, 0);
    EXPECT_EQ(rows[0].stepKind, 0);
    EXPECT_EQ(rows[0].levelCount, 3);
    // Costs are indexed by the level they lead to, so the second cost given, 250.5, is that of
    // level 2. Its fraction is cut off.
    EXPECT_EQ(rows[0].costs[2], 250);
    EXPECT_TRUE(rows[0].unlocked);
    EXPECT_EQ(rows[1].kindId, 15);
    EXPECT_EQ(rows[1].stepKind, 1) << "ids 11-15 are switches";
    EXPECT_FALSE(rows[1].unlocked);
    EXPECT_FALSE(ParseInvestTable(file.data(), 100, rows, &why));

    // This time the rows go into the process-wide table, which the factor lookup and the calls
    // below work on.
    ASSERT_TRUE(ParseInvestTable(file.data(), file.size(), InvestRows(), &why));
    EXPECT_FLOAT_EQ(GetInvestKindFactor(1, 52), 1.1f);
    EXPECT_FLOAT_EQ(GetInvestKindFactor(9, 52), 1.2f) << "the level is limited to the row's levels";
    EXPECT_FLOAT_EQ(GetInvestKindFactor(0, 53), 1.0f) << "no row of that kind";

    uint8_t block[SYSTEM_SAVE_BLOCK_BYTES] = {};
    // Levels and paid flags are stored by row position, not by kind: the second row has kind 15,
    // yet its level is at +4 and its paid flag at +1. The unlock flags follow another index, as
    // the byte at 0 opens that second row.
    ov::StoreLE<int32_t>(block + SYSTEM_BLOCK_INVEST_LEVELS, 99);
    ov::StoreLE<int32_t>(block + SYSTEM_BLOCK_INVEST_LEVELS + 4, 1);
    block[SYSTEM_BLOCK_INVEST_PAID + 1] = 1;
    block[SYSTEM_BLOCK_INVEST_UNLOCK] = 1;
    SyncInvestFromSystemBlock(block);
    EXPECT_EQ(InvestRows()[0].current, 2) << "a stored level past the row's levels is limited";
    EXPECT_EQ(InvestRows()[1].current, 1);
    EXPECT_TRUE(InvestRows()[1].paid);
    EXPECT_TRUE(InvestRows()[1].unlocked);
    ov::model::TurnState turn;
    // A row with steps stores its level in its rule option, here 2 in option 52. A switch is
    // stored inverted: 0 when on, and 1 when off, as seen after the reset.
    ApplyInvestments(turn);
    EXPECT_EQ(turn.getRuleOptionRaw(52), 2);
    EXPECT_EQ(turn.getRuleOptionRaw(3), 0) << "a switch that is on stores 0";
    ResetInvestOptions(turn);
    EXPECT_EQ(turn.getRuleOptionRaw(52), 0);
    EXPECT_EQ(turn.getRuleOptionRaw(7), 1);
    // The rows are reset too: applying them again leaves the new-game values.
    EXPECT_EQ(InvestRows()[0].current, 0);
    EXPECT_EQ(InvestRows()[1].current, 0);
    EXPECT_FALSE(InvestRows()[1].paid);
    ApplyInvestments(turn);
    EXPECT_EQ(turn.getRuleOptionRaw(52), 0);
    EXPECT_EQ(turn.getRuleOptionRaw(3), 1);
    FreeInvestTable();
}

// The demo INVEST.DAT: the nine facilities first (the document reads them by
// position, so the renovation dialog names them), then the investments that
// the investment window finds by name, each of its own kind.
TEST(InvestTable, TheDemoFileHoldsTheNineFacilitiesThenTheInvestments)
{
    const auto file = shelltest::ReadAll(OSTREVAN_BINARY_DIR "/windowsroot/DATA/INTER/INVEST.DAT");
    // The loop and the hangar check below read inside the first nine rows, so a shorter file has
    // to stop the test here.
    ASSERT_GE(file.size(), 9 * INVEST_ROW_BYTES);
    const char* const facilities[] = {"航空格納庫",   "陸上格納庫",   "海上格納庫", "航空整備工場", "陸上整備工場",
                                      "海上整備工場", "兵舎",         "医務室",     "研究所"};
    for (size_t f = 0; f < 9; ++f) {
        const char* name = reinterpret_cast<const char*>(file.data() + f * INVEST_ROW_BYTES);
        std::string utf8;
        // strnlen keeps the read inside the name field even when no zero ends the name.
        ov::Cp932ToUtf8(std::string(name, strnlen(name, INVEST_NAME_BYTES)), utf8);
        EXPECT_EQ(utf8, facilities[f]) << "facility row " << f;
    }
    const float landHangarRoom = std::bit_cast<float>(ov::LoadLE<uint32_t>(file.data() + INVEST_ROW_BYTES + 81));
    EXPECT_EQ(landHangarRoom, 10.0f) << "the land hangar holds ten units at level 0";

    std::string why;
    ASSERT_TRUE(ParseInvestTable(file.data(), file.size(), InvestRows(), &why)) << why;
    std::vector<int> kinds;
    for (const InvestWorkRow& row : InvestRows())
        kinds.push_back(row.kindId);
    // The list is in file order. Nine kinds remain and none comes from the facility rows, whose
    // names match no investment.
    EXPECT_EQ(kinds, (std::vector<int>{0, 7, 2, 3, 4, 5, 6, 1, 8})) << "no facility row is taken for an investment";
    EXPECT_EQ(GetInvestKindFactor(0, 59), 1.0f) << "the income is not raised before any investment";
    for (int option = 52; option <= 62; ++option)
        EXPECT_EQ(GetInvestKindFactor(0, option), 1.0f) << "option " << option << ": no effect before any investment";
    // Level 9 is limited to the row's last level, so this looks at the fully developed research
    // whatever number of levels the file gives it.
    EXPECT_LT(GetInvestKindFactor(9, 58), 1.0f) << "the forecast research lets the planned weather hold";
    FreeInvestTable();
}

TEST(BrokerTable, StageNineNineNineJoinsAtOnceStageZeroNever)
{
    std::vector<uint8_t> file(2 * BROKER_RECORD_BYTES, 0);
    file[0] = 3;
    // Entries are pairs of 16-bit values from offset 17, the second of each pair being the stage.
    // The first record holds stages 0 and 999, the second a single stage 5.
    ov::StoreLE<uint16_t>(file.data() + 17, 120);
    ov::StoreLE<uint16_t>(file.data() + 19, 0);
    ov::StoreLE<uint16_t>(file.data() + 21, 121);
    ov::StoreLE<uint16_t>(file.data() + 23, 999);
    uint8_t* second = file.data() + BROKER_RECORD_BYTES;
    second[0] = 4;
    ov::StoreLE<uint16_t>(second + 17, 130);
    ov::StoreLE<uint16_t>(second + 19, 5);
    std::vector<BrokerRecord> records;
    std::string why;
    ASSERT_TRUE(ParseBrokerTable(file.data(), file.size(), records, &why));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, 3);
    EXPECT_EQ(records[0].entries.size(), 2u);
    const auto none = [](int, void*) { return false; };
    const auto five = [](int stage, void*) { return stage == 5; };
    // The callback says no to any stage, so the 999 entry alone makes this record join. The stage
    // 0 entry beside it does not stand in the way.
    EXPECT_TRUE(BrokerJoins(records[0], none, nullptr));
    EXPECT_FALSE(BrokerJoins(records[1], none, nullptr));
    EXPECT_TRUE(BrokerJoins(records[1], five, nullptr));
    EXPECT_FALSE(ParseBrokerTable(file.data(), 520, records, &why));
}

TEST(GameSave, TheNewGameFilesAreWrittenAndReadBackEqual)
{
    shelltest::TempProgramDir dir;
    RegisterSystemSaveHooks();
    SystemDataRecord& record = GetSystemDataRecord();
    record.Clear();
    record.SetCorpsSlot(0);
    // The name comes from the document's corps when there is a document, else
    // from the record as it stands.
    std::memcpy(record.Corps(0) + sysrec::CORPS_NAME, "Kestrel", 7);
    SetDocumentCorpsName("Kestrel");
    record.SetResumeKind(9);
    const SystemDataSave save = SaveSystemData(1700000000);
    SaveDataRequest request;
    ASSERT_TRUE(request.StartGameSave(0, save));
    int r = 0;
    // Poll gives 0 while the save runs and 1 once it has succeeded, so the loop ends on failure
    // too and the result is checked after it.
    while ((r = request.Poll()) == 0) {
    }
    EXPECT_EQ(r, 1);
    request.End();
    EXPECT_EQ(std::filesystem::file_size(dir.Save("GAMEDATA00.SAV")), 4386592u);
    EXPECT_EQ(std::filesystem::file_size(dir.Save("GAMEDATA00.SAV.info")), 393560u);

    EXPECT_EQ(readSlotDescriptions(), 1);
    EXPECT_EQ(p_savedata_get_slot(), 0) << "reading the five descriptions keeps the game's slot";
    EXPECT_EQ(std::string(SlotDescription(0).corpsName.data()), "Kestrel");
    EXPECT_TRUE(SlotDescription(1).IsEmpty());

    // A copy is needed, since the record is cleared in place on the next line and would take a
    // reference's contents with it.
    const std::vector<uint8_t> before = record.Bytes();
    record.Clear();
    ASSERT_TRUE(request.StartGameLoad(0));
    while ((r = request.Poll()) == 0) {
    }
    ASSERT_EQ(r, 1);
    ASSERT_EQ(request.LoadedSize(), 4386592u);
    // The loaded bytes are used before End, while the request still holds them.
    EXPECT_EQ(LoadSystemData(request.LoadedData(), request.LoadedSize()), 9);
    request.End();
    EXPECT_TRUE(record.Bytes() == before) << "the record reloads equal";

    // The campaign's script variables travel in the record's table.
    ov::model::ScriptVariableTable& campaign = ov::model::GetGlobalScriptState();
    campaign.Clear();
    ASSERT_TRUE(campaign.Declare(7, "m001_clear_flag", 1));
    ASSERT_TRUE(request.StartGameSave(1, SaveSystemData(1700000001)));
    while ((r = request.Poll()) == 0) {
    }
    request.End();
    // The table is emptied between save and load, so a flag found afterwards can only have come
    // from the file.
    campaign.Clear();
    ASSERT_TRUE(request.StartGameLoad(1));
    while ((r = request.Poll()) == 0) {
    }
    ASSERT_EQ(r, 1);
    // The bytes are copied out because they are damaged and loaded a second time after the request
    // has ended.
    std::vector<uint8_t> withVariables(request.LoadedData(), request.LoadedData() + request.LoadedSize());
    request.End();
    EXPECT_EQ(LoadSystemData(withVariables.data(), withVariables.size()), 9);
    int32_t flag = 0;
    EXPECT_TRUE(campaign.GetByName("m001_clear_flag", &flag));
    EXPECT_EQ(flag, 1);
    // A variable name without its terminator is refused; nothing changes.
    std::memset(withVariables.data() + sysrec::SCRIPT_VARIABLE_ENTRIES + 7 * 68, 'x', 64);
    // Entry 7 starts 7 x 68 = 476 bytes into the table, and its 64 name bytes are now all 'x'. The
    // record is copied and the campaign table emptied first, so that the refused load can be shown
    // to change neither.
    const std::vector<uint8_t> held = record.Bytes();
    campaign.Clear();
    EXPECT_EQ(LoadSystemData(withVariables.data(), withVariables.size()), -1);
    EXPECT_TRUE(record.Bytes() == held);
    EXPECT_EQ(campaign.Find("m001_clear_flag"), -1);
    auto bytes = shelltest::ReadAll(dir.Save("GAMEDATA00.SAV"));
    // Loading the intact file of slot 0 puts the first save back into the record, which the last
    // comparison with before relies on.
    EXPECT_EQ(LoadSystemData(bytes.data(), bytes.size()), 9);

    // A damaged file is refused and leaves the record as it was.
    EXPECT_EQ(LoadSystemData(bytes.data(), bytes.size() - 3), -1);
    // The word 8 bytes behind the record is one of the part sizes. Set to 5, it no longer agrees
    // with the length of the file, so the image is refused although no byte is missing.
    ov::StoreLE<uint32_t>(bytes.data() + SYSTEM_DATA_RECORD_SIZE + 8, 5);
    EXPECT_EQ(LoadSystemData(bytes.data(), bytes.size()), -1);
    EXPECT_TRUE(record.Bytes() == before);
}

} // namespace
