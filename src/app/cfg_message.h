// GWinCfgMessage (window kind 26): a message window variant that shows one
// message record through five child windows made by its creator (icon 1,
// text 2, name 3, picture 4, cursor 5) and hands every message it shows to a
// linked back log. The children are message-window parts: the variant only
// decides which part gets each call and in which order.
#pragma once

#include "app/back_log.h"
#include "app/gwindow.h"

#include <cstdint>

namespace ov::app {

constexpr int KIND_CFG_MESSAGE = 26;

// One part of a message window as GWinCfgMessage drives it. Every operation
// does nothing by default; the script's message parts override what they use.
class GWinMessagePart : public GWindow
{
public:
    using GWindow::GWindow;

    virtual void Begin(int value) { (void)value; }
    virtual void SetFont(int width, int height, const char* face) { (void)width, (void)height, (void)face; }
    virtual void SetLineLayout(int x, int y, int pitch) { (void)x, (void)y, (void)pitch; }
    virtual void SetSize(int width, int height) { (void)width, (void)height; }
    // Text part.
    virtual void ResetText() {}
    virtual const char* GetText() const { return ""; }
    virtual void SetText(const char* text) { (void)text; }
    virtual void AddLine(const char* line, int word) { (void)line, (void)word; }
    virtual void NextPage() {}
    virtual uint8_t GetPageState() const { return 0; }
    // Cursor part.
    virtual void SetWaiting(bool on) { (void)on; }
    virtual void SetPageState(uint8_t state) { (void)state; }
    virtual void OnNotified(int value) { (void)value; }
    // Name part.
    virtual void ClearRecord() {}
    virtual void ShowRecord(const MessageRecord& record, int x, int y, int width, int height)
    {
        (void)record, (void)x, (void)y, (void)width, (void)height;
    }
    // Picture part.
    virtual void SetPictureValue(int value) { (void)value; }
    // Icon part.
    virtual void SetIcon(const char* name) { (void)name; }
};

class GWinCfgMessage : public GWindow
{
public:
    static constexpr int ICON_CHILD = 1, TEXT_CHILD = 2, NAME_CHILD = 3, PICTURE_CHILD = 4, CURSOR_CHILD = 5;
    static constexpr int FONT_SIZE = 32;
    // The face used while none is set: our font's own name.
    static constexpr const char* DEFAULT_FACE = "IPAGothic";

    GWinCfgMessage(int width, int height, int x, int y) : GWindow(width, height, x, y) {}

    int ProcessPointer() override;
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override { (void)time; }
    void OnChildNotify(int id, int value) override;
    void OnCreate() override;
    // Showing is ignored while disabled; visibility also goes to the cursor.
    void SetVisible(bool on);

    void ShowName(const MessageRecord& record);
    void ClearName();
    void ShowMessage(const MessageRecord& record, int value);
    void SetWaiting(bool on);
    bool IsWaiting() const { return waiting_ != 0; }
    void ClearBackLog();
    void HideIcon();
    void ShowIcon(const char* name);
    void SetPicture(int value);
    void SetFontFace(const char* face);
    void SetEnabled(int on) { enabled_ = on; }
    void SetBackLog(GWinBackLog* log) { backLog_ = log; }
    void ResetText();
    void SetOffset(int x, int y);
    int GetAdvanceMode() const { return advanceMode_; }
    void SetAdvanceMode(int mode) { advanceMode_ = mode; }
    bool GetAdvanceRequest() const { return advanceRequest_ != 0; }
    void SetAdvanceRequest(bool on) { advanceRequest_ = on; }
    GWinMessagePart* GetCursorChild() const { return cursor_; }
    const MessageRecord& Record() const { return record_; }

private:
    GWinMessagePart* Part(int id);
    const char* Face() const { return face_ ? face_ : DEFAULT_FACE; }

    int value_ = 0;
    MessageRecord record_;
    GWinMessagePart* text_ = nullptr;
    GWinMessagePart* cursor_ = nullptr;
    GWinBackLog* backLog_ = nullptr;
    int offsetX_ = 0, offsetY_ = 0;
    int enabled_ = 1;
    int advanceMode_ = 0;
    uint8_t advanceRequest_ = 0;
    uint8_t waiting_ = 0;
    const char* face_ = nullptr;
};

}  // namespace ov::app
