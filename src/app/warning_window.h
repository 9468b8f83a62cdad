// GWinWarning (window kind 79): the small message dialog. It shows the text
// "ID_DIALOG_%02d" of message number n (n + 1 formatted), slides in from the
// right, waits for the decide button and closes itself; its close signals the
// done event its owner may have set.
#pragma once

#include "app/gwindow.h"
#include "app/notice_slide.h"

#include <cstdint>

namespace ov::ui { class UIPlayer; }
namespace ov::model {
class zqCEvent;
}

namespace ov::app {

constexpr int KIND_WARNING = 79;

class GWinWarning : public GWindow
{
public:
    enum State
    {
        Opening = 0,
        Waiting = 1,
        Decided = 2,
        Closing = 3,
    };

    GWinWarning(int width, int height, int x, int y);
    ~GWinWarning() override;

    int ProcessPad() override;
    void Update(uint32_t time) override { (void)time; }
    void DrawContents(uint32_t time) override;
    void Open(int mode) override { Show(mode, 0, 0); }
    void Close(int mode) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override;

    virtual void SetMessageNumber(int number, int ignored);
    virtual void Show(int openMode, int number, int ignored);
    // The event signalled at the next close. The dialog holds one: an event
    // it already holds is signalled when another replaces it (a warning
    // raised while another shows takes its place on the screen).
    void SetDoneEvent(ov::model::zqCEvent* event);

    // The pad pass on a given newly-pressed mask (ProcessPad reads pad 0).
    int HandlePressed(uint32_t pressed);
    // One drawn frame of the animation and the state (DrawContents runs it).
    void Animate();

    int GetMessageNumber() const { return number_; }
    int GetState() const { return state_; }
    const NoticeSlide& Slide() const { return slide_; }
    ov::ui::UIPlayer* GetLayout() const { return layout_; }
    // The text id shown for a message number: CalcNameHash("ID_DIALOG_%02d", n + 1).
    static uint32_t TextIdOf(int number);

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    int number_ = 0;
    ov::model::zqCEvent* event_ = nullptr;
    int state_ = Opening;
    int countdown_ = 0;
    NoticeSlide slide_;
};

// Registers kind 79 unless another area did.
void RegisterWarningWindowKind();

}  // namespace ov::app
