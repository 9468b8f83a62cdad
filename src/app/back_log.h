// GWinBackLog: the last 50 messages the story showed, each kept as a copy of
// its message record (lines cut to three a entry and stripped of their inline
// codes), so the player can scroll back through them. The log is stored in
// the story save data as one fixed 65,208-byte block.
#pragma once

#include "app/gwindow.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::app {

constexpr int MESSAGE_LINES = 10;
constexpr int MESSAGE_LINE_BYTES = 96;
constexpr size_t MESSAGE_RECORD_SIZE = 1304;
constexpr int BACK_LOG_ENTRIES = 50;
constexpr int BACK_LOG_ROWS = 3;
constexpr int BACK_LOG_LINE_LIMIT = 54;
constexpr size_t BACK_LOG_BLOCK_SIZE = 8 + BACK_LOG_ENTRIES * MESSAGE_RECORD_SIZE;
static_assert(BACK_LOG_BLOCK_SIZE == 65208);

// The record of the script message windows, as the back log stores it.
struct MessageRecord
{
    std::array<uint8_t, 32> header{};
    std::array<uint8_t, MESSAGE_LINES * MESSAGE_LINE_BYTES> text{};
    std::array<int32_t, MESSAGE_LINES> lineWords{};
    int32_t lineCount = 0;
    int32_t spare = 0;
    int32_t speaker = 0;
    std::array<uint8_t, 260> voice{};

    char* Line(int i) { return reinterpret_cast<char*>(text.data()) + i * MESSAGE_LINE_BYTES; }
    const char* Line(int i) const
    {
        return reinterpret_cast<const char*>(text.data()) + i * MESSAGE_LINE_BYTES;
    }
    void SetLine(int i, const char* s);
    bool IsZero() const;
};

void ReadMessageRecord(const uint8_t* bytes, MessageRecord& record);
void WriteMessageRecord(const MessageRecord& record, uint8_t* bytes);

class GWinBackLog : public GWindow
{
public:
    GWinBackLog(int width, int height, int x, int y) : GWindow(width, height, x, y) {}
    ~GWinBackLog() override = default;

    int ProcessPointer() override;
    int ProcessPad() override;
    void DrawContents(uint32_t time) override { (void)time; }
    void Open(int mode) override;
    void Close(int mode) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override {}

    // Adds the record, three lines an entry; the caller's record keeps the
    // last (up to three) lines.
    virtual void AddMessage(MessageRecord& record);
    virtual void Clear();
    virtual void Refresh() { redraw_ ^= 1; }
    // Stores the log into a block of BACK_LOG_BLOCK_SIZE bytes.
    virtual void SaveLog(uint8_t* block) const;
    // Restores the log from such a block; the newest saved entry stays the
    // newest. Line counts are limited to the ten line slots.
    virtual void LoadLog(const uint8_t* block);
    virtual void ResetScroll();
    virtual void SetOption(int value) { option_ = value; }
    virtual void AddEntry(const MessageRecord& record);
    virtual void PageDown();
    virtual void PageUp();
    virtual void LineDown();
    virtual void LineUp();

    int GetCount() const { return count_; }
    int GetNextIndex() const { return next_; }
    int GetScrollTop() const { return scrollTop_; }
    const MessageRecord& GetEntry(int i) const { return entries_[static_cast<size_t>(i)]; }
    // The entry shown on view row 0-2 (2 the bottom), or null for an empty row.
    const MessageRecord* RowEntry(int row) const;
    bool IsClosed() const { return closed_; }

private:
    void Scroll(int delta);

    int scrollTop_ = 0;
    std::array<MessageRecord, BACK_LOG_ENTRIES> entries_{};
    int next_ = 0;
    int count_ = 0;
    int option_ = 0;
    int redraw_ = 0;
    int cursorRow_ = 0;
    int cursorPos_ = 0;
    bool ready_ = false;
    bool closed_ = false;
};

// The text of a message line as the log keeps it: inline codes dropped, at
// most 54 bytes, never half a double-byte character.
void CopyBackLogLine(const char* from, char* to);

}  // namespace ov::app
