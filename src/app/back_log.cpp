/*
 * Keeps the latest messages in a ring of records and lets the player scroll through them and
 * replay their voices. Messages enter through AddMessage, which splits long ones, and AddEntry,
 * which strips inline codes and stores the result at next_. RowEntry turns a screen row and
 * scrollTop_ back into a ring slot; a larger scrollTop_ shows older entries. Open and Close save
 * and restore the parent's focus around the log, and the save block holds the whole ring.
 */
#include "app/back_log.h"

#include "app/app_log.h"
#include "engine/core/byte_io.h"
#include "engine/core/sjis.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"

#include <algorithm>
#include <cstring>

using namespace ov::platform;
using namespace ov::core;

namespace ov::app {

namespace {

constexpr uint32_t CANCEL_MASK = 0x2, DECIDE_MASK = 0x4, DOWN_MASK = 0x800, UP_MASK = 0x200;
// Inline codes of message lines: "\c" takes 13 bytes, "\z" 5, both counted
// from the backslash.
constexpr int COLOUR_CODE_BYTES = 13, PAUSE_CODE_BYTES = 5;

// One field list serves both reading and writing, so the two directions cannot drift apart.
template <class IO, class R> void MessageRecordFields(IO& io, R& r)
{
    io.bytes(0, r.header);
    io.bytes(32, r.text);
    io.num(992, r.lineWords);
    io.num(1032, r.lineCount);
    io.num(1036, r.spare);
    io.num(1040, r.speaker);
    io.bytes(1044, r.voice);
}

} // namespace

void MessageRecord::SetLine(int i, const char* s)
{
    char* line = Line(i);
    std::memset(line, 0, MESSAGE_LINE_BYTES);
    // One byte less than the line, so the cleared last byte always ends the string.
    std::memcpy(line, s, std::min<size_t>(std::strlen(s), MESSAGE_LINE_BYTES - 1));
}

// Tests the written form, so padding inside the struct cannot affect the answer.
bool MessageRecord::IsZero() const
{
    uint8_t bytes[MESSAGE_RECORD_SIZE];
    WriteMessageRecord(*this, bytes);
    return std::all_of(bytes, bytes + MESSAGE_RECORD_SIZE, [](uint8_t b) { return b == 0; });
}

void ReadMessageRecord(const uint8_t* bytes, MessageRecord& record)
{
    ov::core::LayoutReader in{bytes};
    MessageRecordFields(in, record);
}

void WriteMessageRecord(const MessageRecord& record, uint8_t* bytes)
{
    ov::core::LayoutWriter out{bytes};
    MessageRecordFields(out, record);
}

// The target needs room for BACK_LOG_LINE_LIMIT bytes and the closing zero. For example
// "ab\z123cd" becomes "abcd", as the code covers five bytes.
void CopyBackLogLine(const char* from, char* to)
{
    const auto* s = reinterpret_cast<const uint8_t*>(from);
    size_t i = 0, o = 0;
    while (i < MESSAGE_LINE_BYTES && s[i]) {
        if (s[i] == '\\') {
            const uint8_t code = i + 1 < MESSAGE_LINE_BYTES ? s[i + 1] : 0;
            if (code == 'c')
                i += COLOUR_CODE_BYTES;
            else if (code == 'z')
                i += PAUSE_CODE_BYTES;
            else
                ++i; // a lone backslash is dropped, the next character kept
            continue;
        }
        // The second byte of a Shift-JIS character can equal a backslash. Taking the pair as one
        // unit keeps it from being read as a code, and keeps the length limit from cutting a
        // character in half.
        const bool pair = ov::core::IsSjisLeadByte(s[i]) && i + 1 < MESSAGE_LINE_BYTES &&
                          ov::core::IsSjisTrailByte(s[i + 1]);
        const size_t n = pair ? 2 : 1;
        if (o + n > BACK_LOG_LINE_LIMIT)
            break;
        std::memcpy(to + o, s + i, n);
        o += n, i += n;
    }
    to[o] = 0;
}

// Writes over the slot at next_, which holds the oldest entry once the ring is full.
void GWinBackLog::AddEntry(const MessageRecord& record)
{
    MessageRecord& e = entries_[static_cast<size_t>(next_)];
    e = record;
    e.lineCount = std::clamp(e.lineCount, 0, MESSAGE_LINES);
    for (int line = 0; line < BACK_LOG_ROWS; ++line) {
        char cut[MESSAGE_LINE_BYTES] = {};
        CopyBackLogLine(record.Line(line), cut);
        e.SetLine(line, cut);
    }
    next_ = (next_ + 1) % BACK_LOG_ENTRIES;
    count_ = std::min(count_ + 1, BACK_LOG_ENTRIES);
    if (IsVisible())
        Refresh();
}

// Cuts the message into entries of at most BACK_LOG_ROWS lines, each with the same speaker and
// voice. One line more than that gives two entries, the second with a single line. The caller's
// record is used as working space and ends up holding the last part.
void GWinBackLog::AddMessage(MessageRecord& record)
{
    record.lineCount = std::clamp(record.lineCount, 0, MESSAGE_LINES);
    while (record.lineCount > BACK_LOG_ROWS) {
        MessageRecord head = record;
        head.lineCount = BACK_LOG_ROWS;
        AddEntry(head);
        const int rest = record.lineCount - BACK_LOG_ROWS;
        for (int i = 0; i < rest; ++i) {
            std::memcpy(record.Line(i), record.Line(i + BACK_LOG_ROWS), MESSAGE_LINE_BYTES);
            record.lineWords[static_cast<size_t>(i)] =
                record.lineWords[static_cast<size_t>(i + BACK_LOG_ROWS)];
        }
        record.lineCount = rest;
    }
    AddEntry(record);
}

void GWinBackLog::Clear()
{
    entries_.fill(MessageRecord{});
    next_ = count_ = scrollTop_ = 0;
}

void GWinBackLog::SaveLog(uint8_t* block) const
{
    if (count_ > 0) {
        // The newest entry is just before next_. If next_ is 0 with entries present, the ring has
        // wrapped and the newest is in the last slot.
        ov::StoreLE<int32_t>(block, next_ ? next_ - 1 : count_ - 1);
        ov::StoreLE<int32_t>(block + 4, count_ - 1);
    }
    for (int i = 0; i < BACK_LOG_ENTRIES; ++i)
        WriteMessageRecord(entries_[static_cast<size_t>(i)], block + 8 + i * MESSAGE_RECORD_SIZE);
}

void GWinBackLog::LoadLog(const uint8_t* block)
{
    for (int i = 0; i < BACK_LOG_ENTRIES; ++i) {
        MessageRecord& e = entries_[static_cast<size_t>(i)];
        ReadMessageRecord(block + 8 + i * MESSAGE_RECORD_SIZE, e);
        e.lineCount = std::clamp(e.lineCount, 0, MESSAGE_LINES);
    }
    // The block holds the index of the newest entry and the count less one;
    // a cleared block (or one saved from an empty log) has no entry there.
    const int last = std::clamp(ov::LoadLE<int32_t>(block), 0, BACK_LOG_ENTRIES - 1);
    // Widened first, because adding one to the largest int32_t would overflow.
    const int64_t counted = static_cast<int64_t>(ov::LoadLE<int32_t>(block + 4)) + 1;
    scrollTop_ = 0;
    if (entries_[static_cast<size_t>(last)].IsZero() || counted <= 0) {
        count_ = next_ = 0;
        return;
    }
    count_ = static_cast<int>(std::min<int64_t>(counted, BACK_LOG_ENTRIES));
    next_ = (last + 1) % BACK_LOG_ENTRIES;
}

const MessageRecord* GWinBackLog::RowEntry(int row) const
{
    // The bottom row has the newest entry when scrollTop_ is 0; each row above it is one entry
    // older.
    const int back = (BACK_LOG_ROWS - 1 - row) + scrollTop_; // entries before the newest
    if (row < 0 || row >= BACK_LOG_ROWS || back >= count_)
        return nullptr;
    // The remainder can be negative, so the size is added and taken off again: next_ 0 and back 0
    // give -1, which becomes the last slot.
    const int index = ((next_ - 1 - back) % BACK_LOG_ENTRIES + BACK_LOG_ENTRIES) % BACK_LOG_ENTRIES;
    return &entries_[static_cast<size_t>(index)];
}

void GWinBackLog::Scroll(int delta)
{
    // With fewer entries than rows the upper limit is negative, so the bound of 0 is applied last.
    scrollTop_ = std::max(0, std::min(scrollTop_ + delta, count_ - BACK_LOG_ROWS));
    Refresh();
}

void GWinBackLog::ResetScroll()
{
    scrollTop_ = 0;
}

void GWinBackLog::PageDown()
{
    Scroll(BACK_LOG_ROWS);
}

void GWinBackLog::LineDown()
{
    Scroll(1);
}

void GWinBackLog::PageUp()
{
    scrollTop_ = std::max(0, scrollTop_ - BACK_LOG_ROWS);
    Refresh();
}

void GWinBackLog::LineUp()
{
    scrollTop_ = std::max(0, scrollTop_ - 1);
    Refresh();
}

void GWinBackLog::Open(int mode)
{
    (void)mode;
    cursorRow_ = cursorPos_ = 0;
    closed_ = false;
    if (AWindow* parent = GetParent()) {
        // Must come before the focus changes, or Close would hand the focus back to the log
        // itself.
        parent->SaveFocus();
        parent->SetFocusChild(this);
    }
    SetVisible(true);
    p_voice_stop();
    BringToFront();
    // The log takes keys from the frame it is opened in.
    ready_ = true;
}

void GWinBackLog::Close(int mode)
{
    GWindow::Close(mode);
    // If the base class leaves the window visible, the log is still open and keeps its focus and
    // voice.
    if (IsVisible())
        return;
    p_voice_stop();
    closed_ = true;
    ready_ = false;
    if (AWindow* parent = GetParent())
        parent->RestoreFocus();
}

// An active log returns its id even when the pointer is elsewhere, which keeps it in the focus
// chain. Wheeling up until scrollTop_ is 0 closes it.
int GWinBackLog::ProcessPointer()
{
    if (!IsActive())
        return -1;
    if (!IsPointerOver())
        return GetId();
    const PadRecord* pad = p_pad_get_state(0);
    const int wheel = pad ? pad->wheel : 0;
    if (wheel < 0) {
        LineUp();
        if (scrollTop_ == 0) {
            p_voice_stop();
            Close(0);
        }
    } else if (wheel > 0) {
        LineDown();
    }
    return GetId();
}

// Cancel closes the log, and so does Up when cursorPos_ is already 0. cursorRow_ stays within the
// rows on screen and the list scrolls at its edges, while cursorPos_ counts each step and stops at
// the number of entries.
int GWinBackLog::ProcessPad()
{
    if (!IsActive())
        return -1;
    if (!ready_)
        return GetId();
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return GetId();
    if ((pad->triggered & CANCEL_MASK) || (cursorPos_ == 0 && (pad->repeat & UP_MASK))) {
        Close(0);
        return GetId();
    }
    if (pad->triggered & DECIDE_MASK) {
        const MessageRecord* e = RowEntry(cursorRow_);
        if (e && e->voice[0]) {
            // The voice field may fill all its bytes without a closing zero; the extra byte
            // supplies one.
            char name[sizeof(e->voice) + 1] = {};
            std::memcpy(name, e->voice.data(), sizeof(e->voice));
            p_voice_stop();
            p_voice_play(name);
        }
    }
    if ((pad->repeat & DOWN_MASK) && cursorPos_ < BACK_LOG_ENTRIES - 1 && cursorPos_ < count_ - 1) {
        if (cursorRow_ == BACK_LOG_ROWS - 1)
            LineDown();
        else
            ++cursorRow_;
        ++cursorPos_;
    } else if ((pad->repeat & UP_MASK) && cursorPos_ > 0) {
        if (cursorRow_ == 0)
            LineUp();
        else
            --cursorRow_;
        --cursorPos_;
    }
    return GetId();
}

}  // namespace ov::app
