#include "script/message_window.h"

#include "platform/p_pad.h"
#include "script/voice_play.h"

#include <cstring>

namespace ov::script {

namespace {

bool MessageIsLeadByte(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

std::string JoinMessageLines(const ScriptMessageRecord& record, size_t limit)
{
    std::string out;
    int count = record.lineCount < 0 ? 0 : record.lineCount;
    if (count > ScriptMessageRecord::MAX_LINES)
        count = ScriptMessageRecord::MAX_LINES;
    for (int i = 0; i < count; ++i)
        out.append(record.lines[i], strnlen(record.lines[i], ScriptMessageRecord::LINE_SIZE));
    if (out.size() <= limit)
        return out;
    // Walk whole characters so a two-byte character is never split.
    size_t at = 0;
    while (at < limit) {
        size_t width = MessageIsLeadByte(static_cast<uint8_t>(out[at])) ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    out.resize(at);
    return out;
}

bool GWinMessage::ButtonDown() const
{
    if (buttonSource_)
        return buttonSource_();
    const PadRecord* pad = p_pad_get_state(0);
    return pad && (pad->held & PAD_LEFT) != 0;
}

void GWinMessage::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!shown_)
        return;
    bool down = ButtonDown();
    if (lock_ > 0) {
        if (!down)
            --lock_;
        return;
    }
    if (down) {
        StopVoice();
        advanceRequested_ = true;
        lock_ = ADVANCE_LOCK_FRAMES;
    }
}

void GWinMessage::SetMessage(const ScriptMessageRecord& record, bool)
{
    advanceRequested_ = false;
    name_.assign(record.name, strnlen(record.name, sizeof record.name));
    nameSet_ = true;
    text_ = JoinMessageLines(record);
}

void GWinMessage::ShowFace(const char* name)
{
    if (!name || !*name || std::strcmp(name, "__NULL") == 0) {
        faceShown_ = false;
        return;
    }
    faceName_ = name;
    faceShown_ = true;
}

void GWinMessage::SetEnabled(int value)
{
    enabled_ = value;
    if (value != 0)
        Show(true);
    else
        Show(false);
}

void GWinMessage::Show(bool on)
{
    if (on && enabled_ == 0)
        return;
    shown_ = on;
}

void GWinMessage::SetOffset(int x, int y)
{
    offsetX_ = x;
    offsetY_ = y;
}

} // namespace ov::script
