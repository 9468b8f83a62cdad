/*
 * Spreads one message record over the child parts and passes a copy to the linked back log.
 * OnCreate looks up the text and cursor parts once and keeps their pointers, while the name,
 * picture and icon parts are looked up at each use. FrameWork turns pages from the waiting flag,
 * the advance mode and one-time requests. Cursor input is reported under this window's own id, so
 * the parent deals with one window.
 */
#include "app/cfg_message.h"

#include <algorithm>
#include <string_view>

namespace ov::app {

GWinMessagePart* GWinCfgMessage::Part(int id)
{
    // Null when the child is absent or isn't a message part, so callers test the result.
    return dynamic_cast<GWinMessagePart*>(FindChild(id));
}

void GWinCfgMessage::OnCreate()
{
    text_ = Part(TEXT_CHILD);
    if (text_) {
        text_->Begin(-1);
        text_->SetFont(FONT_SIZE, FONT_SIZE, Face());
        text_->SetLineLayout(0, 0, FONT_SIZE);
    }
    cursor_ = Part(CURSOR_CHILD);
    if (cursor_)
        cursor_->AWindow::SetVisible(false);
    if (GWinMessagePart* name = Part(NAME_CHILD)) {
        name->SetSize(256, FONT_SIZE);
        name->Begin(-1);
        name->SetFont(FONT_SIZE, FONT_SIZE, Face());
    }
    if (GWinMessagePart* picture = Part(PICTURE_CHILD))
        picture->AWindow::SetVisible(false);
}

void GWinCfgMessage::SetVisible(bool on)
{
    // Only showing can be refused; hiding works while disabled as well.
    if (on && !enabled_)
        return;
    AWindow::SetVisible(on);
    if (cursor_)
        cursor_->AWindow::SetVisible(on);
}

void GWinCfgMessage::ClearName()
{
    if (GWinMessagePart* name = Part(NAME_CHILD))
        name->ClearRecord();
}

void GWinCfgMessage::ShowName(const MessageRecord& record)
{
    if (GWinMessagePart* name = Part(NAME_CHILD)) {
        name->ClearRecord();
        name->ShowRecord(record, 0, 0, -1, -1);
    }
}

void GWinCfgMessage::ResetText()
{
    if (text_)
        text_->ResetText();
    ClearName();
}

void GWinCfgMessage::ShowMessage(const MessageRecord& record, int value)
{
    // A disabled window stays hidden here, but the message is still stored, laid out and logged.
    if (!IsVisible())
        SetVisible(true);
    value_ = value;
    record_ = record;
    ResetText();
    // A text left in the text part names the face both parts use next.
    if (text_ && text_->GetText() && *text_->GetText()) {
        if (GWinMessagePart* name = Part(NAME_CHILD))
            name->SetFont(FONT_SIZE, FONT_SIZE, text_->GetText());
        text_->SetFont(FONT_SIZE, FONT_SIZE, text_->GetText());
        text_->SetText("");
    }
    ShowName(record_);
    if (text_) {
        // Limits the count to the ten line slots: -1 gives 0 lines and 12 gives 10, so Line and
        // lineWords stay in range.
        const int lines = record_.lineCount < 0 ? 0 : std::min(record_.lineCount, MESSAGE_LINES);
        for (int i = 0; i < lines; ++i)
            text_->AddLine(record_.Line(i), record_.lineWords[size_t(i)]);
    }
    if (backLog_) {
        // AddMessage changes the record it is given, so it gets a copy and record_ keeps the full
        // message.
        MessageRecord copy = record_;
        backLog_->AddMessage(copy);
    }
}

void GWinCfgMessage::SetWaiting(bool on)
{
    waiting_ = on;
    if (cursor_)
        cursor_->SetWaiting(on);
}

void GWinCfgMessage::ClearBackLog()
{
    if (backLog_)
        backLog_->Clear();
}

void GWinCfgMessage::HideIcon()
{
    if (GWinMessagePart* icon = Part(ICON_CHILD))
        icon->AWindow::SetVisible(false);
}

void GWinCfgMessage::ShowIcon(const char* name)
{
    if (!name || !*name || std::string_view(name) == "__NULL") {
        HideIcon();
        return;
    }
    if (GWinMessagePart* icon = Part(ICON_CHILD)) {
        icon->SetIcon(name);
        icon->AWindow::SetVisible(true);
    }
}

void GWinCfgMessage::SetPicture(int value)
{
    if (GWinMessagePart* picture = Part(PICTURE_CHILD))
        picture->SetPictureValue(value);
}

void GWinCfgMessage::SetFontFace(const char* face)
{
    // Only the pointer is kept, so the string must outlive its use here; null brings back the
    // default face.
    face_ = face;
    if (text_)
        text_->SetFont(FONT_SIZE, FONT_SIZE, Face());
}

void GWinCfgMessage::SetOffset(int x, int y)
{
    // Takes the old offset back first, so offsets replace each other: going from 10 to 4 moves the
    // window by -10, then +4.
    OffsetPos(-offsetX_, -offsetY_);
    offsetX_ = x;
    offsetY_ = y;
    OffsetPos(x, y);
}

void GWinCfgMessage::FrameWork(uint32_t time)
{
    // A request turns the page whether or not the window is waiting. Otherwise it must be waiting,
    // with mode 1, or with mode 0 and a nonzero message value.
    const bool advance =
        advanceRequest_ || (waiting_ && ((advanceMode_ == 0 && value_ != 0) || advanceMode_ == 1));
    if (advance && text_) {
        text_->NextPage();
        advanceRequest_ = 0;
        if (cursor_)
            cursor_->SetPageState(text_->GetPageState());
    }
    // In mode 0 a message with value 0 doesn't wait: the flag is dropped each frame, after the
    // page test above has used it.
    if (advanceMode_ == 0 && value_ == 0) {
        waiting_ = 0;
        if (cursor_)
            cursor_->SetWaiting(false);
    }
    GWindow::FrameWork(time);
}

int GWinCfgMessage::ProcessPointer()
{
    return GetFocusChildPointerId() == CURSOR_CHILD ? GetId() : -1;
}

int GWinCfgMessage::ProcessPad()
{
    return GetFocusChildPadId() == CURSOR_CHILD ? GetId() : -1;
}

void GWinCfgMessage::OnChildNotify(int id, int value)
{
    if (id != CURSOR_CHILD)
        return;
    // The parent is told before the cursor reacts, and gets this window's id in place of the
    // child's.
    if (AWindow* parent = GetParent())
        parent->OnChildNotify(GetId(), value);
    if (cursor_)
        cursor_->OnNotified(value);
}

}  // namespace ov::app
