/*
 * Keeps the speech window's name, text, face and advance request, and carries them into two
 * layouts. Setting a text only marks the texts as changed; FrameWork pushes them into the layout
 * on its next call, even while the window is hidden. On a shown window FrameWork also turns a
 * button press into an advance request, which stands until SetMessage clears it for the next
 * message. OnCreate has to run first, as the layouts and the face picture are null until then.
 */
#include "script/message_window.h"

#include "app/layout_link.h"
#include "app/small_windows.h"
#include "app/window_maker.h"
#include "engine/core/name_hash.h"
#include "engine/ui/text_object.h"
#include "engine/ui/ui_player.h"
#include "platform/p_pad.h"
#include "script/game_script_output.h"
#include "script/voice_play.h"

#include <cstring>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace ov::script {

namespace {

// Tells the first byte of a two-byte Shift-JIS character. The gap between the ranges holds
// one-byte characters: 0x83 starts a pair, 0xB1 stands alone.
bool MessageIsLeadByte(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Name keys of the layouts' text objects (the name plate's object is spelled
// so in the layout).
const uint32_t NAME_TEXT = CalcNameHash("EVNET_WIN_NAME_TXT");
const uint32_t MESSAGE_TEXT = CalcNameHash("EVENT_WIN_MESS_TXT");
const uint32_t KEY_HELP_TEXT = CalcNameHash("CMN_TXT_KEY_ASSIGN");

} // namespace

std::string JoinMessageLines(const ScriptMessageRecord& record, size_t limit)
{
    std::string out;
    int count = record.lineCount < 0 ? 0 : record.lineCount;
    if (count > ScriptMessageRecord::MAX_LINES)
        count = ScriptMessageRecord::MAX_LINES;
    // The lines are joined with nothing between them; strnlen keeps the read inside a line that
    // fills its whole field.
    for (int i = 0; i < count; ++i)
        out.append(record.lines[i], strnlen(record.lines[i], ScriptMessageRecord::LINE_SIZE));
    if (out.size() <= limit)
        return out;
    // Walk whole characters so a two-byte character is never split.
    size_t at = 0;
    while (at < limit) {
        // With a limit of 1023, a two-byte character starting at 1022 would end at 1024, so the
        // text is cut to 1022 bytes.
        size_t width = MessageIsLeadByte(static_cast<uint8_t>(out[at])) ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    out.resize(at);
    return out;
}

std::string LimitDrawnLines(const std::string& text, int maxLines)
{
    if (CountTextLines(text.c_str()) <= maxLines)
        return text;
    // The first prefix, in whole characters, whose breaks start one line
    // more: the text is cut there, so the line beyond the limit stays empty.
    size_t at = 0;
    while (at < text.size()) {
        // A lead byte at the very end counts as one byte, which keeps the position within the
        // text.
        at += MessageIsLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
        if (CountTextLines(text.substr(0, at).c_str()) > maxLines)
            break;
    }
    return text.substr(0, at);
}

GWinMessage::~GWinMessage()
{
    DeleteLayout(layout_);
    DeleteLayout(footer_);
}

void GWinMessage::OnCreate()
{
    GWindow::OnCreate();
    layout_ = CreateLayoutOnLayer(LAYOUT, LAYER);
    footer_ = CreateLayoutOnLayer(FOOTER_LAYOUT, LAYER);
    for (UIPlayer* p : {layout_, footer_})
        if (p)
            p->SetShown(false);
    SetLayoutTextByKey(footer_, KEY_HELP_TEXT, TextForKeyName("ID_KEYASSIGN_ADV_DEF"));
    // The texts start out marked as changed, so this first push replaces whatever the layout was
    // loaded with.
    PushTexts();
    face_ = GWindowMaker::Create(FACE_KIND, FACE_X, FACE_Y, FACE_SIZE, FACE_SIZE, this, FACE_CHILD);
    if (face_) {
        SetChild(face_, FACE_CHILD);
        face_->SetVisible(false);
    }
}

void GWinMessage::ShowTexts()
{
    textsDirty_ = true;
}

void GWinMessage::PushTexts()
{
    if (!textsDirty_)
        return;
    textsDirty_ = false;
    SetLayoutTextByKey(layout_, NAME_TEXT, name_.c_str());
    // Only the drawn copy is limited; text_ keeps the whole message.
    SetLayoutTextByKey(layout_, MESSAGE_TEXT, LimitDrawnLines(text_, MAX_DRAWN_LINES).c_str());
}

void GWinMessage::SetName(const char* text)
{
    name_ = text ? text : "";
    ShowTexts();
}

void GWinMessage::ClearName()
{
    nameSet_ = false;
    name_.clear();
    ShowTexts();
}

// The name and the advance request are left alone.
void GWinMessage::Prepare()
{
    text_.clear();
    voiceMark_ = false;
    ShowTexts();
}

bool GWinMessage::ContainsPoint(int x, int y) const
{
    // The right and bottom edges are outside: without an offset x runs from 160 to 1759 and y from
    // 680 to 989.
    const int left = PANEL_X + offsetX_, top = PANEL_Y + offsetY_;
    return x >= left && x < left + PANEL_W && y >= top && y < top + PANEL_H;
}

bool GWinMessage::ButtonDown() const
{
    if (buttonSource_)
        return buttonSource_();
    // The advance button is the pad's decide bit (a left click sets it too).
    const PadRecord* pad = p_pad_get_state(0);
    return pad && (pad->held & PAD_LEFT) != 0;
}

void GWinMessage::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    // Pushed before the shown test, so a hidden window already holds its new texts when it
    // appears.
    PushTexts();
    if (!shown_)
        return;
    bool down = ButtonDown();
    // The lock counts down only in frames with the button up, so holding it gives a single
    // request. After a press, five released frames must pass before another press counts.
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
    ShowTexts();
}

void GWinMessage::HideFace()
{
    faceShown_ = false;
    if (face_)
        face_->SetVisible(false);
}

void GWinMessage::ShowFace(const char* name)
{
    if (!name || !*name || std::strcmp(name, "__NULL") == 0) {
        HideFace();
        return;
    }
    faceName_ = name;
    faceShown_ = true;
    // The name is a picture name as the scripts give them ("IMAGE/%s.PNG").
    if (auto* image = dynamic_cast<GWinImage*>(face_)) {
        image->LoadImage(ScriptPicturePath(name).c_str(), FACE_SIZE, FACE_SIZE);
        image->SetVisible(true);
    }
}

void GWinMessage::SetEnabled(int value)
{
    // Stored before Show, which refuses to show while this is 0.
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
    const bool was = shown_;
    shown_ = on;
    for (UIPlayer* p : {layout_, footer_}) {
        // The layouts are touched only on a real change, so a repeated Show(true) does not set the
        // animation state again.
        if (!p || was == on)
            continue;
        if (on) {
            SetLayoutAsleep(p, false);
            p->SetAnimState(0);
        } else {
            p->SetAnimState(4, true);
        }
    }
}

void GWinMessage::SetOffset(int x, int y)
{
    // The window moves back by the stored offset and on by the new one (a
    // shaken first layer shakes the speech window with it).
    OffsetPos(x - offsetX_, y - offsetY_);
    // Only the difference is added, which keeps the layout's own offset: going from 10 to 4 moves
    // it by -6.
    if (layout_)
        layout_->SetOffset(layout_->GetOffsetX() + x - offsetX_, layout_->GetOffsetY() + y - offsetY_);
    // Stored last, because the differences above need the old values.
    offsetX_ = x;
    offsetY_ = y;
}

} // namespace ov::script
