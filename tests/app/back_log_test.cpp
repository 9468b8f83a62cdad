// The message back log: entries, line cutting, scrolling and the saved block.
#include "app/back_log.h"

#include "engine/core/byte_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ov::app;


namespace {

// Tests the back log on its own, then the message window that feeds it. Message builds a record
// whose line i reads prefix plus i and carries the word 100 + i, so an expected text or word tells
// which line it came from. The back log tests add such records and read back entries, rows and the
// saved block. The window tests put recording parts in place of the real children; these write to
// one shared list, so the order of calls across parts can be compared as a whole.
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
    // The 51st message goes into slot 0 over the oldest one, so the count stays at 50 and the next
    // free slot is 1.
    EXPECT_EQ(log.GetCount(), 50);
    EXPECT_EQ(log.GetNextIndex(), 1);
    EXPECT_STREQ(log.GetEntry(0).Line(0), "m50-0");

    log.Clear();
    // Seven lines become entries of 3, 3 and 1, starting at line0, line3 and line6.
    MessageRecord seven = Message(7);
    log.AddMessage(seven);
    ASSERT_EQ(log.GetCount(), 3);
    EXPECT_EQ(log.GetEntry(0).lineCount, 3);
    EXPECT_EQ(log.GetEntry(1).lineCount, 3);
    EXPECT_EQ(log.GetEntry(2).lineCount, 1);
    EXPECT_STREQ(log.GetEntry(1).Line(0), "line3");
    EXPECT_STREQ(log.GetEntry(2).Line(0), "line6");
    // AddMessage cuts the caller's own record down as it splits. What is left is the last piece,
    // one line with the word 100 + 6, so a caller must not expect its record to be unchanged.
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
    // The two-byte character would take bytes 54 and 55, so it is dropped whole and copying stops
    // there, even though the c would still fit. The c is a separate literal because it is a hex
    // digit and would otherwise be read as part of the escape.
    const std::string kanjiAt53 = std::string(53, 'b') + "\x88\x9f" + "c";
    // The last three cases show how much goes with each code: \c takes the 11 characters after it,
    // \z takes three, and an unknown code loses only its backslash.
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
    // With fewer entries than the three rows there is nothing to scroll. Rows fill from the
    // bottom, with the newest entry in row 2.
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
    // The scroll position counts back from the newest entry. With eight entries, position 5 puts
    // index 7 - 5 = 2 in the bottom row, which is n00, and index 0 in the top row.
    EXPECT_EQ(log.GetScrollTop(), 5) << "count 8 less the three rows";
    ASSERT_NE(log.RowEntry(2), nullptr);
    EXPECT_STREQ(log.RowEntry(2)->Line(0), "n00") << "the bottom row shows the fifth entry back";
    EXPECT_STREQ(log.RowEntry(0)->Line(0), "line0");
    // More steps up than the position allows, so it must stop at 0, where the newest entry is in
    // the bottom row again.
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
    // One entry, a partly filled ring, a ring exactly full, and one that has wrapped: with 53
    // messages the newest is in slot 2.
    for (int n : {1, 5, 50, 53}) {
        SCOPED_TRACE(n);
        GWinBackLog log(0, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            MessageRecord m = Message(1, "s" + std::to_string(i) + "-");
            log.AddMessage(m);
        }
        log.SaveLog(block.data());
        // The second word holds the count less one, not the newest slot: 53 messages give 49. A
        // single entry gives 0, the same as a cleared block, so this word alone cannot tell the
        // two apart.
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
    // Two header words take 8 bytes, then the records follow; the line count is at byte 1032 of
    // each. This sets it in the last slot, 49.
    ov::StoreLE<int32_t>(block.data() + 8 + 49 * MESSAGE_RECORD_SIZE + 1032, 77);
    GWinBackLog clamped(0, 0, 0, 0);
    clamped.LoadLog(block.data());
    EXPECT_EQ(clamped.GetCount(), 50);
    EXPECT_EQ(clamped.GetNextIndex(), 0);
    EXPECT_EQ(clamped.GetEntry(49).lineCount, 10);
}

} // namespace

#include "app/cfg_message.h"
#include "app/kit_kinds.h"
#include "app/window_maker.h"

namespace {

// A message part that writes down every call it gets.
class RecordingPart : public GWinMessagePart
{
public:
    RecordingPart(std::vector<std::string>& log, const char* tag)
        : GWinMessagePart(0, 0, 0, 0), log_(log), tag_(tag)
    {
    }
    void Begin(int v) override { Note("begin " + std::to_string(v)); }
    void SetFont(int w, int h, const char* face) override
    {
        Note("font " + std::to_string(w) + "x" + std::to_string(h) + " " + face);
    }
    void ResetText() override { Note("reset"); }
    // Reading and setting the text are not noted, so the expected lists leave them out; tests look
    // at text_ directly.
    const char* GetText() const override { return text_.c_str(); }
    void SetText(const char* t) override { text_ = t; }
    void AddLine(const char* line, int word) override
    {
        Note(std::string("line ") + line + " " + std::to_string(word));
    }
    void NextPage() override
    {
        Note("next");
        // GetPageState returns this count, and the window passes it on to the cursor part, which
        // is why the cursor notes state 1 after the first page and state 2 after the second.
        ++page_;
    }
    uint8_t GetPageState() const override { return uint8_t(page_); }
    void SetWaiting(bool on) override { Note(on ? "wait" : "nowait"); }
    void SetPageState(uint8_t s) override { Note("state " + std::to_string(s)); }
    void OnNotified(int v) override { Note("notified " + std::to_string(v)); }
    void ClearRecord() override { Note("clear"); }
    void ShowRecord(const MessageRecord& r, int, int, int, int) override
    {
        Note(std::string("show ") + r.Line(0));
    }
    void SetIcon(const char* name) override { Note(std::string("icon ") + name); }

    std::string text_;
    int page_ = 0;

private:
    void Note(const std::string& s) { log_.push_back(tag_ + ": " + s); }
    std::vector<std::string>& log_;
    std::string tag_;
};

class NotifyParent : public GWindow
{
public:
    NotifyParent() : GWindow(0, 0, 0, 0) {}
    void OnChildNotify(int id, int value) override { got = {id, value}; }
    // Starts at a pair the tests never send, so an unchanged value means that no notice came
    // through.
    std::pair<int, int> got{-1, -1};
};

struct CfgMessage : ::testing::Test
{
    CfgMessage()
    {
        parent.SetChild(window, 7);
        const char* tags[] = {"", "icon", "text", "name", "picture", "cursor"};
        for (int id = 1; id <= 5; ++id) {
            parts[id] = new RecordingPart(log, tags[id]);
            window->SetChild(parts[id], id);
        }
        // The parts must be in place first, because OnCreate calls Begin and SetFont on the text
        // and name parts and hides the picture and cursor.
        window->OnCreate();
        window->SetBackLog(&backLog);
    }
    // The parts hold a reference to this list. Being declared first, it is destroyed after the
    // other members.
    std::vector<std::string> log;
    NotifyParent parent;
    GWinCfgMessage* window = new GWinCfgMessage(640, 160, 0, 0);
    RecordingPart* parts[6] = {};
    GWinBackLog backLog{0, 0, 0, 0};
};

TEST_F(CfgMessage, ShowingAMessageFillsThePartsInOrderAndLogsIt)
{
    EXPECT_EQ(log, (std::vector<std::string>{"text: begin -1", "text: font 32x32 IPAGothic", "name: begin -1",
                                             "name: font 32x32 IPAGothic"}));
    EXPECT_FALSE(parts[5]->IsVisible());
    EXPECT_FALSE(parts[4]->IsVisible());
    log.clear();
    // ShowMessage takes the text part's current text as the font face for both the name and the
    // text, then empties it.
    parts[2]->text_ = "Face";
    window->ShowMessage(Message(2), 0);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"text: reset", "name: clear", "name: font 32x32 Face",
                                             "text: font 32x32 Face", "name: clear", "name: show line0",
                                             "text: line line0 100", "text: line line1 101"}));
    EXPECT_EQ(parts[2]->text_, "");
    EXPECT_EQ(backLog.GetCount(), 1);

    window->SetVisible(false);
    window->SetEnabled(0);
    window->SetVisible(true);
    EXPECT_FALSE(window->IsVisible()) << "showing is ignored while disabled";
    window->SetEnabled(1);
    window->SetVisible(true);
    EXPECT_TRUE(parts[5]->IsVisible()) << "the cursor follows";

    // This name hides the icon part instead of naming a picture.
    window->ShowIcon("__NULL");
    EXPECT_FALSE(parts[1]->IsVisible());
    window->ShowIcon("mark");
    EXPECT_TRUE(parts[1]->IsVisible());
    window->ClearBackLog();
    EXPECT_EQ(backLog.GetCount(), 0);
    window->SetOffset(10, 5);
    // Offsets are measured from the window's original place and do not add up: x ends at 4, not
    // 14.
    window->SetOffset(4, 0);
    EXPECT_EQ(window->x(), 4);
    EXPECT_EQ(window->y(), 0);
}

TEST_F(CfgMessage, WaitingAdvancesPagesByModeAndValue)
{
    window->ShowMessage(Message(1), 1);
    window->SetWaiting(true);
    log.clear();
    window->FrameWork(0); // mode 0 with a value: next page
    EXPECT_EQ(log, (std::vector<std::string>{"text: next", "cursor: state 1"}));
    EXPECT_TRUE(window->IsWaiting());

    window->ShowMessage(Message(1), 0);
    log.clear();
    window->FrameWork(0); // mode 0 without a value: waiting ends
    EXPECT_EQ(log, (std::vector<std::string>{"cursor: nowait"}));
    EXPECT_FALSE(window->IsWaiting());

    window->SetAdvanceMode(2);
    window->SetAdvanceRequest(true);
    log.clear();
    // The wait has already ended, yet in mode 2 a pending request still turns the page, and that
    // frame uses the request up.
    window->FrameWork(0);
    EXPECT_EQ(log, (std::vector<std::string>{"text: next", "cursor: state 2"}));
    EXPECT_FALSE(window->GetAdvanceRequest());

    // Only the cursor, child 5, has its notices passed to the parent, under the window's own id 7.
    // The same notice from child 2 stops here.
    window->OnChildNotify(5, 9);
    EXPECT_EQ(parent.got, std::make_pair(7, 9));
    parent.got = {-1, -1};
    window->OnChildNotify(2, 9);
    EXPECT_EQ(parent.got, std::make_pair(-1, -1));
}

TEST(CfgMessageKind, TheFactoryMakesKind26)
{
    // Registrations are shared by the whole program, so they are cleared before the test and again
    // after it.
    GWindowMaker::ResetRegistrations();
    RegisterKitWindowKinds();
    NotifyParent parent;
    GWindow* made = GWindowMaker::Create(KIND_CFG_MESSAGE, 0, 0, 640, 160, &parent, 3);
    EXPECT_NE(nullptr, dynamic_cast<GWinCfgMessage*>(made));
    GWindowMaker::ResetRegistrations();
}

} // namespace
