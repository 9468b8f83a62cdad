// The application object: the game's own frame on top of the platform's main
// loop. AWinApp is the generic frame (title, frame period, the emulated
// application window, the message pump); AGMain, the game's application,
// owns the 2D draw context, the sound front and the mode control with its 25
// modes, and once per frame reads the pad, updates the current mode, draws it
// between the draw context's scene brackets and then drains the messages sent
// to the application window.
#pragma once

#include <cstdint>

namespace ov::app {

class AModeControl;
class GDraw;
class GDrawBackend;
class GSound;

constexpr uint32_t APP_WM_CLOSE = 16;
constexpr uint32_t APP_WM_QUIT = 18;
constexpr uint32_t APP_WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr uint32_t APP_WS_POPUP = 0x80000000;
constexpr int APP_MODE_COUNT = 25;

class AWinApp
{
public:
    AWinApp();
    virtual ~AWinApp();
    AWinApp(const AWinApp&) = delete;
    AWinApp& operator=(const AWinApp&) = delete;

    virtual bool CreateAppWindow(int a, int b, int c, uint32_t style, int x, int y);
    // One application frame: OnFrame, then the application window's messages
    // until the queue is empty (0) or a WM_QUIT comes (its first parameter).
    virtual int RunFrame();
    virtual intptr_t WindowProc(int window, uint32_t message, uintptr_t first, intptr_t second);
    virtual bool OnFrame(uint32_t time) { return (void)time, false; }
    virtual int Hook33() { return 0; }
    virtual void Hook34() {}

    int GetWindow() const { return window_; }
    const char* GetTitle() const { return title_; }

protected:
    char* title_ = nullptr;
    int32_t framePeriod_ = 34;
    int32_t width_ = 640, height_ = 480;
    int32_t drawEnabled_ = 1;
    int window_ = 0;
};

// The current application (null when none); other threads read only its window.
AWinApp* GetCurrentApp();
// The application window that screens and workers address, 0 when none.
int GetAppWindow();

class AGMain : public AWinApp
{
public:
    // backend: where the draw context sends its batches (null: the platform).
    explicit AGMain(GDrawBackend* drawBackend = nullptr);
    ~AGMain() override;

    intptr_t WindowProc(int window, uint32_t message, uintptr_t first, intptr_t second) override;
    bool OnFrame(uint32_t time) override;

    virtual bool InitInstance(int a, int b, int c);
    virtual void ExitInstance();
    virtual bool UpdateFrame(uint32_t time);
    virtual void DrawSecondPass(uint32_t time);
    virtual void AfterFrame(uint32_t time) { (void)time; }

    bool IsInitialised() const { return initialised_ != 0; }
    bool IsWindowed() const { return windowed_ != 0; }
    bool SoftEmulation() const { return softEmu_; }
    AModeControl* GetModeControl() const { return modes_; }
    GDraw* GetDraw() const { return draw_; }

private:
    uint8_t windowed_ = 0;
    uint8_t initialised_ = 0;
    uint32_t frameCorrection_ = 0;
    int32_t secondPass_ = 0;
    bool softEmu_ = false;
    GDrawBackend* backend_ = nullptr;
    AModeControl* modes_ = nullptr;
    GDraw* draw_ = nullptr;
    GSound* sound_ = nullptr;
};

}  // namespace ov::app
