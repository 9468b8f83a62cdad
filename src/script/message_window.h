// The story's speech window: name plate, message text, face picture and the
// advance request the script output waits on. Kind 25 of the window factory.
#pragma once

#include "app/gwindow.h"
#include "script/script_output.h"

#include <functional>
#include <string>

namespace ov::ui { class UIPlayer; }

namespace ov::script {

class GWinMessage : public ov::app::GWindow
{
public:
    static constexpr int KIND = 25;
    static constexpr int MESSAGE_LIMIT = 1023;
    static constexpr int ADVANCE_LOCK_FRAMES = 5;
    // The message text draws at most this many lines.
    static constexpr int MAX_DRAWN_LINES = 29;

    static constexpr int LAYER = 16;
    static constexpr int FACE_CHILD = 1;
    static constexpr int FACE_KIND = 45;
    // The face picture's place: the right end of the message panel.
    static constexpr int FACE_X = 1540, FACE_Y = 750, FACE_SIZE = 200;
    // The panel and its name plate in the layout, before the window offset.
    static constexpr int PANEL_X = 160, PANEL_Y = 680, PANEL_W = 1600, PANEL_H = 310;
    static constexpr const char* LAYOUT = "UI/700_EVENT_WINDOW.MNU";
    static constexpr const char* FOOTER_LAYOUT = "UI/000_CMN_FOOT.MNU";

    GWinMessage(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinMessage() override;

    // Loads the message and footer layouts (hidden) and sets the key help.
    void OnCreate() override;
    int ProcessPointer() override { return -1; }
    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void OnChildNotify(int, int) override {}

    void SetName(const char* text);
    void ClearName();
    void SetMessage(const ScriptMessageRecord& record, bool flag);
    void SetStoredByteB(uint8_t v) { storedByteB_ = v; }
    void SetOpacity(int) {}
    void HideFace();
    void ShowFace(const char* name);
    void SetEnabled(int value);
    void ClearNameAgain() { ClearName(); }
    bool IsAdvanceRequested() const { return advanceRequested_; }
    void SetOffset(int x, int y);
    int GetStoredIntA() const { return storedIntA_; }
    void SetStoredIntA(int v) { storedIntA_ = v; }
    uint8_t GetStoredByteA() const { return storedByteA_; }
    void SetStoredByteA(uint8_t v) { storedByteA_ = v; }
    int GetStoredIntB() const { return storedIntB_; }
    uint8_t GetStoredByteB() const { return storedByteB_; }

    // Whether the player may hide the window with a click (always).
    bool AllowsHiding() const { return true; }
    // Whether a point of the screen lies on the shown panel and name plate.
    bool ContainsPoint(int x, int y) const;

    // Showing is refused while the window is disabled.
    void Show(bool on);
    bool IsShown() const { return shown_; }

    // Clears the text, the page of text and the voice mark.
    void Prepare();
    void SetVoiceMark(bool on) { voiceMark_ = on; }
    bool VoiceMark() const { return voiceMark_; }
    void SetHold(bool on) { hold_ = on; }
    bool Hold() const { return hold_; }

    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    bool FaceShown() const { return faceShown_; }
    // The picture window of the face (child 1), when the factory made one.
    ov::app::GWindow* Face() const { return face_; }
    const std::string& FaceName() const { return faceName_; }
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }

    // The advance button's state; the pad by default, tests inject it.
    void SetButtonSource(std::function<bool()> source) { buttonSource_ = std::move(source); }
    ov::ui::UIPlayer* Layout() const { return layout_; }
    ov::ui::UIPlayer* FooterLayout() const { return footer_; }

private:
    bool ButtonDown() const;
    // The name and the message go into the layout's text objects on the
    // next frame (the texts may change on the story screen's loader thread).
    void ShowTexts();
    void PushTexts();

    bool advanceRequested_ = true;
    int lock_ = 0;
    int enabled_ = 1;
    int offsetX_ = 0, offsetY_ = 0;
    uint8_t storedByteA_ = 0, storedByteB_ = 0;
    int storedIntA_ = 0, storedIntB_ = 0;
    bool nameSet_ = false;
    bool shown_ = false;
    bool faceShown_ = false;
    bool voiceMark_ = false;
    bool hold_ = false;
    std::string name_, text_, faceName_;
    std::function<bool()> buttonSource_;
    bool textsDirty_ = true;
    ov::ui::UIPlayer* layout_ = nullptr;
    ov::ui::UIPlayer* footer_ = nullptr;
    ov::app::GWindow* face_ = nullptr;
};

// Joins a message record's lines into one text of at most `limit` bytes,
// cut where a Shift-JIS character ends.
std::string JoinMessageLines(const ScriptMessageRecord& record, size_t limit = GWinMessage::MESSAGE_LIMIT);

} // namespace ov::script

namespace ov::script {
// The script window's player settings as the speech window takes them.
constexpr int MessageAutoWait(int v)
{
    return 3960 - 120 * v;
}
constexpr int MessageTextSpeed(int v)
{
    return 352 - 11 * v;
}
// The text cut after the break that would start line maxLines + 1 (line
// breaks as the text objects count them); a text within the limit is kept.
std::string LimitDrawnLines(const std::string& text, int maxLines);

} // namespace ov::script
