// The game as a sequence of modes: each mode shows one screen (a root window of
// a window kind). AModeControl holds up to 64 modes, performs requested changes
// at the start of a frame, and can suspend the current mode on a stack and come
// back to it. GMode creates its screen through the window factory on entry,
// runs and draws it, and turns the screen's request fields into requests.
#pragma once

#include <cstdint>

namespace ov::app {

class GMainWindowBase;

constexpr int MODE_SLOTS = 64;

class AModeBase
{
public:
    virtual ~AModeBase() = default;
    virtual bool Init() = 0;
    virtual void Draw(uint32_t time) = 0;
    virtual void DrawSecondPass(uint32_t time) = 0;
    virtual bool Update(uint32_t time, uint32_t framePeriod) = 0;
    virtual bool Enter() = 0;
    virtual void Resume() = 0;
    virtual void Exit() = 0;
    virtual int OnMessage(int window, uint32_t message, uintptr_t first, intptr_t second) = 0;
    virtual void Hook9() {}
    // Copies the text into a caption buffer that nothing reads.
    virtual void SetCaption(const char* text);
    // The window kind of the mode's screen (-1 when the mode makes none).
    virtual int GetWindowKind() const { return -1; }
};

class AModeControl
{
public:
    AModeControl();
    virtual ~AModeControl();
    AModeControl(const AModeControl&) = delete;
    AModeControl& operator=(const AModeControl&) = delete;

    virtual bool ChangeMode(int index);
    virtual bool RequestModeReset(int index);
    virtual bool RequestMode(int index);
    virtual bool RequestPopMode();
    virtual bool Update(uint32_t time, uint32_t framePeriod);
    virtual void Draw(uint32_t time);
    virtual void DrawSecondPass(uint32_t time);
    virtual int OnMessage(int window, uint32_t message, uintptr_t first, intptr_t second);
    virtual bool RegisterMode(int index, AModeBase* mode);
    virtual AModeBase* GetCurrentMode();

    int GetCurrentIndex() const { return current_; }
    int GetPreviousIndex() const { return previous_; }
    int GetStackCount() const { return stackCount_; }
    AModeBase* GetMode(int index) const;

private:
    bool Valid(int index) const { return index >= 0 && index < MODE_SLOTS && modes_[index]; }

    AModeBase* modes_[MODE_SLOTS] = {};
    int current_ = -1;
    int requested_ = -1;
    int previous_ = -1;
    int stack_[MODE_SLOTS];
    int stackCount_ = 0;
    bool resetPending_ = false;
    bool popPending_ = false;
};

// The process-wide mode control (published by the application object).
AModeControl* GetModeControl();
void SetModeControl(AModeControl* control);

class GMode : public AModeBase
{
public:
    explicit GMode(int windowKind) : kind_(windowKind) {}
    ~GMode() override;

    bool Init() override { return true; }
    void Draw(uint32_t time) override;
    void DrawSecondPass(uint32_t time) override;
    bool Update(uint32_t time, uint32_t framePeriod) override;
    bool Enter() override;
    void Resume() override;
    void Exit() override;
    int OnMessage(int window, uint32_t message, uintptr_t first, intptr_t second) override;
    int GetWindowKind() const override { return kind_; }
    virtual int Hook11(int, int, int) { return 0; }

    GMainWindowBase* GetScreen() const { return screen_; }

private:
    int kind_;
    GMainWindowBase* screen_ = nullptr;
};

}  // namespace ov::app
