// The message back log: entries, line cutting, scrolling and the saved block.
#include "app/back_log.h"

#include "engine/core/byte_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MessageRecord Message(int lines, const std::string& prefix = "line")
{
    MessageRecord r;
    r.lineCount = lines;
    for (int i = 0; i < lines && i < MESSAGE_LINES; ++i) {
        r.SetLine(i, (prefix + std::to_string(i)).c_str());
        r.lineWords[static_cast<size_t>(i)] = 100 + i;
    }
    return r;
}

TEST(BackLog, RingWrapsAtFiftyAndLongMessagesSplitInThrees)
{
    GWinBackLog log(0, 0, 0, 0);
    for (int i = 0; i < 51; ++i) {
        MessageRecord m = Message(1, "m" + std::to_string(i) + "-");
        log.AddMessage(m);
    }
    EXPECT_EQ(log.GetCount(), 50);
    EXPECT_EQ(log.GetNextIndex(), 1);
    EXPECT_STREQ(log.GetEntry(0).Line(0), "m50-0");

    log.Clear();
    MessageRecord seven = Message(7);
    log.AddMessage(seven);
    ASSERT_EQ(log.GetCount(), 3);
    EXPECT_EQ(log.GetEntry(0).lineCount, 3);
    EXPECT_EQ(log.GetEntry(1).lineCount, 3);
    EXPECT_EQ(log.GetEntry(2).lineCount, 1);
    EXPECT_STREQ(log.GetEntry(1).Line(0), "line3");
    EXPECT_STREQ(log.GetEntry(2).Line(0), "line6");
    EXPECT_EQ(seven.lineCount, 1);
    EXPECT_EQ(seven.lineWords[0], 106);
}

TEST(BackLog, LinesLoseTheirCodesAndStopAtFiftyFourBytes)
{
    struct Case
    {
        std::string in, out;
    };
    const std::string sixty(60, 'a');
    const std::string kanjiAt53 = std::string(53, 'b') + "\x88\x9f" + "c";
    const Case cases[] = {
        {sixty, std::string(54, 'a')},
        {kanjiAt53, std::string(53, 'b')},
        {"a\\c0123456789AZb", "aZb"},
        {"x\\z123y", "xy"},
        {"p\\qr", "pqr"},
    };
    for (const Case& c : cases) {
        char out[MESSAGE_LINE_BYTES] = {};
        CopyBackLogLine(c.in.c_str(), out);
        EXPECT_EQ(std::string(out), c.out) << c.in;
    }
}

TEST(BackLog, ScrollLimits)
{
    GWinBackLog log(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        MessageRecord m = Message(1);
        log.AddMessage(m);
    }
    log.PageDown();
    EXPECT_EQ(log.GetScrollTop(), 0);
    EXPECT_EQ(log.RowEntry(0), nullptr) << "two entries leave the top row empty";
    for (int i = 0; i < 6; ++i) {
        MessageRecord m = Message(1, "n" + std::to_string(i));
        log.AddMessage(m);
    }
    log.PageDown();
    log.LineDown();
    log.LineDown();
    EXPECT_EQ(log.GetScrollTop(), 5) << "count 8 less the three rows";
    ASSERT_NE(log.RowEntry(2), nullptr);
    EXPECT_STREQ(log.RowEntry(2)->Line(0), "n00") << "the bottom row shows the fifth entry back";
    EXPECT_STREQ(log.RowEntry(0)->Line(0), "line0");
    log.PageUp();
    log.LineUp();
    log.LineUp();
    log.LineUp();
    EXPECT_EQ(log.GetScrollTop(), 0);
    EXPECT_STREQ(log.RowEntry(2)->Line(0), "n50");
}

TEST(BackLog, TheSavedBlockRestoresEveryEntryTheNewestIncluded)
{
    std::vector<uint8_t> block(BACK_LOG_BLOCK_SIZE, 0);
    {
        GWinBackLog empty(0, 0, 0, 0);
        empty.LoadLog(block.data());
        EXPECT_EQ(empty.GetCount(), 0) << "a cleared block loads empty";
        EXPECT_EQ(empty.GetNextIndex(), 0);
    }
    for (int n : {1, 5, 50, 53}) {
        SCOPED_TRACE(n);
        GWinBackLog log(0, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            MessageRecord m = Message(1, "s" + std::to_string(i) + "-");
            log.AddMessage(m);
        }
        log.SaveLog(block.data());
        EXPECT_EQ(ov::LoadLE<int32_t>(block.data() + 4), std::min(n, 50) - 1);
        GWinBackLog back(0, 0, 0, 0);
        back.LoadLog(block.data());
        EXPECT_EQ(back.GetCount(), log.GetCount());
        EXPECT_EQ(back.GetNextIndex(), log.GetNextIndex());
        ASSERT_NE(back.RowEntry(2), nullptr);
        EXPECT_STREQ(back.RowEntry(2)->Line(0), ("s" + std::to_string(n - 1) + "-0").c_str());
    }

    // Out-of-range words and line counts are limited.
    ov::StoreLE<int32_t>(block.data(), 99);
    ov::StoreLE<int32_t>(block.data() + 4, 1000);
    ov::StoreLE<int32_t>(block.data() + 8 + 49 * MESSAGE_RECORD_SIZE + 1032, 77);
    GWinBackLog clamped(0, 0, 0, 0);
    clamped.LoadLog(block.data());
    EXPECT_EQ(clamped.GetCount(), 50);
    EXPECT_EQ(clamped.GetNextIndex(), 0);
    EXPECT_EQ(clamped.GetEntry(49).lineCount, 10);
}

} // namespace
