// Scenario event records, event files and the readable source of evt.
#include "tactics/screen/scenario_event_record.h"

#include "host/base/le_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ov::tactics;

namespace {

// Checks scenario events in their three forms: the record in memory, the fixed-size bytes of an
// event file and the readable source text. Writing and reading must give the same record back, and
// building and dumping must give the same file back. Damaged records and bad sources must be
// refused with a reason. This sample puts nonzero values into each group of fields, so that a
// field read from an empty place shows up.
ScenarioEventRecord SampleEvent()
{
    ScenarioEventRecord r;
    r.trigger = 6;
    r.p = {-1, -2, 7, -3};
    r.conditionKind = 1;
    r.c = {3, 5};
    r.conditionName = "flag_a";
    r.conditionValue = 2;
    r.resultName = "count inc";
    r.resultValue = 1;
    // The record holds two backslashes in a row and must keep both. Folding them is left to the
    // event manager when it starts the script.
    r.script = "EVENT\\\\EV_TEST";
    r.action = 9;
    r.x = {2, 0, 0, 0, 0};
    r.action2 = 4;
    r.y = {1, 2, 3, 4, 5};
    return r;
}

TEST(EventFile, RecordFieldsSitAtTheirOffsets)
{
    std::array<uint8_t, evrec::RECORD_SIZE> b{};
    WriteScenarioEventRecord(SampleEvent(), b.data());
    EXPECT_EQ(ov::LoadI32(&b[evrec::TRIGGER]), 6);
    // Parameters are 4 bytes each, so +12 is the fourth trigger parameter, -3. In the same way +4
    // below is the second condition value and +16 the fifth action parameter.
    EXPECT_EQ(ov::LoadI32(&b[evrec::TRIGGER_PARAMS + 12]), -3);
    EXPECT_EQ(ov::LoadI32(&b[evrec::CONDITION_VALUES + 4]), 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[evrec::CONDITION_NAME]), "flag_a");
    EXPECT_EQ(ov::LoadI32(&b[evrec::CONDITION_VALUE]), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[evrec::RESULT_NAME]), "count inc");
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[evrec::SCRIPT]), "EVENT\\\\EV_TEST");
    EXPECT_EQ(ov::LoadI32(&b[evrec::ACTION]), 9);
    EXPECT_EQ(ov::LoadI32(&b[evrec::ACTION2_PARAMS + 16]), 5);
    ScenarioEventRecord back;
    ASSERT_TRUE(ReadScenarioEventRecord(b.data(), back, nullptr));
    EXPECT_EQ(back, SampleEvent());
}

// A name that would not fit "SLG" + name in 64 bytes, or a text without its
// terminator, leaves the record out (it never fires).
TEST(EventFile, DamagedRecordsAreLeftOut)
{
    struct Case
    {
        const char* what;
        size_t at, size;
        size_t fill; // bytes of 'A' written from `at`
    };
    // "SLG" takes 3 bytes and the terminator 1, which leaves 64 - 4 = 60 for a name. The first two
    // cases are one byte over, and the last two fill their field to the end.
    const Case cases[] = {
        {"condition name of 61 bytes", evrec::CONDITION_NAME, evrec::NAME_SIZE, 61},
        {"result name of 61 bytes", evrec::RESULT_NAME, evrec::NAME_SIZE, 61},
        {"condition name without terminator", evrec::CONDITION_NAME, evrec::NAME_SIZE, 64},
        {"script without terminator", evrec::SCRIPT, evrec::SCRIPT_SIZE, 256},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, evrec::RECORD_SIZE> b{};
        WriteScenarioEventRecord(SampleEvent(), b.data());
        // Zeroing the field first gives the 61-byte names a proper terminator, so they fail for
        // their length alone.
        std::memset(&b[c.at], 0, c.size);
        std::memset(&b[c.at], 'A', c.fill);
        // The target starts out filled, so a trigger of 0 afterwards proves that the reader
        // cleared it and did not merely leave it alone.
        ScenarioEventRecord r = SampleEvent();
        std::string why;
        EXPECT_FALSE(ReadScenarioEventRecord(b.data(), r, &why)) << c.what;
        EXPECT_EQ(r.trigger, 0) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // 60 bytes still fit.
    std::array<uint8_t, evrec::RECORD_SIZE> b{};
    ScenarioEventRecord r = SampleEvent();
    r.conditionName.assign(60, 'B');
    WriteScenarioEventRecord(r, b.data());
    ScenarioEventRecord back;
    EXPECT_TRUE(ReadScenarioEventRecord(b.data(), back, nullptr));
    EXPECT_EQ(back.conditionName.size(), 60u);
}

TEST(EventFile, ShortAndLongFilesGiveTheirWholeRecords)
{
    // The 100 spare bytes of 0xEE lie behind the last record and must not count as a 101st.
    std::vector<uint8_t> file(evrec::FILE_SIZE + 100, 0xEE);
    for (int i = 0; i < 100; ++i) {
        ScenarioEventRecord r;
        r.trigger = i + 1;
        WriteScenarioEventRecord(r, file.data() + size_t(i) * evrec::RECORD_SIZE);
    }
    std::array<ScenarioEventRecord, 100> out;
    EXPECT_EQ(ParseScenarioEventFile(file.data(), file.size(), out, "long"), 100);
    EXPECT_EQ(out[99].trigger, 100);
    // Two records and a half: the half record and the rest stay zero.
    EXPECT_EQ(ParseScenarioEventFile(file.data(), 2 * evrec::RECORD_SIZE + 200, out, "short"), 2);
    EXPECT_EQ(out[1].trigger, 2);
    EXPECT_EQ(out[2], ScenarioEventRecord{});
    EXPECT_EQ(out[99], ScenarioEventRecord{});
    EXPECT_EQ(ParseScenarioEventFile(nullptr, 0, out, "empty"), 0);
}

TEST(EventFile, SourceBuildsAndDumpsBackToTheSameBytes)
{
    // Clauses may stand on lines of their own, as in slot 0, or follow the slot on its line, as in
    // slot 42. The text in brackets is a label and adds nothing to the record.
    const std::string source = "# the demo\n"
                               "slot 0\n"
                               "  trigger 1 -1 -1 0 0\n"
                               "  action 1 0 0 0 0 0\n"
                               "slot 42 trigger 27 [コマンドを実行] 5 4 0 0\n"
                               "  condition 3 2 0\n"
                               "  if \"\" 0\n"
                               "  result 勝利 dec 3\n"
                               "  script \"EVENT\\EV MAP1\"\n"
                               "  action2 2 1 1 1 1 1\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildScenarioEventFile(source, bytes, error)) << error;
    ASSERT_EQ(bytes.size(), evrec::FILE_SIZE);
    std::array<ScenarioEventRecord, 100> records;
    ParseScenarioEventFile(bytes.data(), bytes.size(), records, "built");
    EXPECT_EQ(records[0].conditionName, "-1"); // no variable condition unless given
    EXPECT_EQ(records[0].action, 1);
    EXPECT_EQ(records[42].trigger, 27);
    EXPECT_EQ(records[42].p[0], 5);
    // An empty name that was given stays empty and is not turned into the "-1" of a missing
    // clause.
    EXPECT_EQ(records[42].conditionName, "");
    // The source is UTF-8 but the file holds Shift-JIS, here two characters in four bytes. The
    // operation is joined to the name with a space.
    EXPECT_EQ(records[42].resultName, "\x8F\x9F\x97\x98 dec"); // Shift-JIS
    EXPECT_EQ(records[42].script, "EVENT\\EV MAP1");
    EXPECT_EQ(records[1], ScenarioEventRecord{});

    std::vector<std::string> refusals;
    const std::string dump = DumpScenarioEventFile(bytes, &refusals);
    EXPECT_TRUE(refusals.empty());
    EXPECT_NE(dump.find("slot 42 trigger 27 [コマンドを実行] 5 4 0 0"), std::string::npos) << dump;
    // Each used slot becomes one line and empty slots are skipped, so the ten source lines shrink
    // to two.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 2);
    std::vector<uint8_t> again;
    ASSERT_TRUE(BuildScenarioEventFile(dump, again, error)) << error << "\n" << dump;
    // Comparing bytes rather than text is the real test, since the dump need not look like the
    // source it came from.
    EXPECT_EQ(again, bytes);
}

TEST(EventFile, BadSourcesAreRefusedWithTheLine)
{
    // Both lengths end up one past the limit of 60: 61 directly, and 57 once the four bytes of "
    // inc" are joined on.
    const std::string a61(61, 'A'), a57(57, 'A');
    const std::string bad[] = {
        "trigger 1 0 0 0 0\n",                        // no slot
        "slot 100 trigger 1 0 0 0 0\n",               // slot out of range
        "slot 1\nslot 1\n",                           // twice
        "slot 1\ntrigger 1 0 0\n",                    // parameters missing
        "slot 1\ntrigger x 0 0 0 0\n",                // not a number
        "slot 1\ntrigger 99999999999 0 0 0 0\n",      // not 32-bit
        "slot 1\nfire 1\n",                           // unknown clause
        "slot 1\nif \"unterminated 0\n",              // quote
        "slot 1\nif " + a61 + " 0\n",                // 61 bytes
        "slot 1\nresult " + a57 + " inc 1\n",        // 57 + 4 bytes
        "slot 1\nscript \xff\xfe\n",                  // not UTF-8
    };
    for (const std::string& src : bad) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(BuildScenarioEventFile(src, bytes, error)) << src;
        // rfind with position 0 matches at the very start only, so the message has to begin with
        // "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << src << " -> " << error;
    }
}

TEST(EventFile, DumpNamesRecordsTheGameLeavesOut)
{
    std::vector<uint8_t> bytes(evrec::FILE_SIZE, 0);
    ScenarioEventRecord r;
    r.trigger = 2;
    WriteScenarioEventRecord(r, bytes.data() + 3 * evrec::RECORD_SIZE);
    // Filling the whole script field removes its terminator, which makes the record unreadable
    // although its trigger is valid.
    std::memset(bytes.data() + 3 * evrec::RECORD_SIZE + evrec::SCRIPT, 'A', evrec::SCRIPT_SIZE);
    std::vector<std::string> refusals;
    const std::string dump = DumpScenarioEventFile(bytes, &refusals);
    // The record is missing from the text and appears in the refusals alone. A file rebuilt from
    // this dump would lose it, so a caller has to look at both.
    EXPECT_EQ(dump, "");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("slot 3"), std::string::npos);
}

} // namespace
