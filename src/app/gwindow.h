// GWindow: the base of the game's concrete windows and screens. Adds to the
// tree node an alpha that fades while the window slides, a slide-with-fade way
// to open and close, a frame drawn from nine cells of an image, the creation
// hook the window factory calls, a status code and an integer value.
#pragma once

#include "app/awindow.h"

#include <cstdint>

namespace ov::app {

class GImage;

class GWindow : public AWindow
{
public:
    GWindow(int width, int height, int x, int y) : AWindow(width, height, x, y) {}
    ~GWindow() override = default;

    void Update(uint32_t time) override;
    void Draw(uint32_t time) override;
    void DrawFrame(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override;

    virtual bool QueryTrue(int) { return true; }
    virtual bool QueryFalse(int) { return false; }
    virtual void Hook77(int) {}
    virtual void Hook78(int) {}
    virtual void OnCreate() {}
    virtual void DrawOverlay(uint32_t time) { (void)time; }
    virtual void Hook81() {}
    virtual void MoveToAlpha(int x, int y, int alphaFrom, int alphaTo, int steps);
    virtual void SetStatus(uint16_t code) { status_ = code; }
    virtual uint16_t GetStatus() const { return status_; }
    virtual void SetIntValue(int value) { intValue_ = value; }
    virtual void OnPCFooterCallback(void* menu, int result, int action, int first, int second)
    {
        (void)menu, (void)result, (void)action, (void)first, (void)second;
    }

    int GetIntValue() const { return intValue_; }
    uint8_t GetAlpha() const { return alpha_; }
    // The image whose cells 0-8 make the frame; null draws none. Not owned.
    void SetFrameImage(GImage* image) { frameImage_ = image; }
    GImage* GetFrameImage() const { return frameImage_; }

    // The map window's update switch, shared with the tactical screen's windows.
    static void SetMapUpdateFlag(bool on);
    static bool IsMapUpdateEnabled();

private:
    uint16_t status_ = 0;
    int intValue_ = -1;
    GImage* frameImage_ = nullptr;
    uint8_t alphaStep_ = 0;
    uint8_t alpha_ = 255;
    uint16_t targetAlpha_ = 0;
};

}  // namespace ov::app
