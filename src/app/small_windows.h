// Small windows of the kit: a picture window (GWinImage), a value bar the
// pointer drags (GWinBar), a number input driven by the pad (GWinInputNum), a
// window with a hit rectangle of its own that draws nothing (GWinClipping),
// and GWinBg, a phase counter for pulsing effects.
#pragma once

#include "app/gwindow.h"

#include <cstdint>

namespace ov::app {

class GImage;

class GWinImage : public GWindow
{
public:
    GWinImage(int width, int height, int x, int y) : GWindow(width, height, x, y) {}
    ~GWinImage() override;

    int ProcessPointer() override { return -1; }
    void DrawContents(uint32_t time) override;

    virtual bool LoadImage(const char* path, int width, int height);
    virtual bool ReloadImage(const char* path) { return LoadImage(path, GetWidth(), GetHeight()); }
    // Takes the image over (deleted with the window).
    virtual void SetImage(GImage* image);
    virtual void FreeImage();

    void SetCell(int cell) { cell_ = cell; }
    void SetStretch(bool on) { stretch_ = on; }
    GImage* GetImage() const { return image_; }

private:
    int cell_ = 0;
    bool stretch_ = true;
    GImage* image_ = nullptr;
};

class GWinBar : public GWindow
{
public:
    GWinBar(int width, int height, int x, int y) : GWindow(width, height, x, y) {}
    ~GWinBar() override;

    int ProcessPointer() override;
    void DrawContents(uint32_t time) override { (void)time; }

    virtual void SetMax(int max) { max_ = max; }
    virtual void SetMin(int min) { min_ = min; }
    virtual void SetValue(int value);
    virtual void SetValueAndMax(int value, int max);
    virtual int GetValue() const { return value_; }
    virtual void AddValue(int delta) { SetValue(value_ + delta); }
    virtual void SetPointerEnabled(bool on) { pointerEnabled_ = on; }
    virtual bool IsPointerEnabled() const { return pointerEnabled_; }
    virtual void SetFlag(uint8_t flag) { flag_ = flag; }
    virtual uint8_t GetFlag() const { return flag_; }
    virtual void SetStep(int step) { step_ = step; }
    virtual void SetDecadeMode(int mode) { decadeMode_ = mode; }

    // Owned parts the owner attaches (deleted with the bar).
    void SetPart(int i, GWindow* part);
    int GetLastRawValue() const { return lastRaw_; }
    float GetRatio() const { return ratio_; }
    bool IsCaptured() const { return captured_; }
    // The value for a pointer at screen x px (steps 4-6 of the drag).
    void DragTo(int px);

private:
    GWindow* parts_[3] = {};
    int max_ = 0, min_ = 0, value_ = 0, lastRaw_ = 0;
    bool pointerEnabled_ = false;
    uint8_t flag_ = 0;
    int step_ = 0;
    int ratioSource_ = 0;
    float ratio_ = 0.0f;
    int decadeMode_ = 0;
    bool pointerOver_ = false, captured_ = false;
};

class GWinInputNum : public GWindow
{
public:
    GWinInputNum(int width, int height, int x, int y) : GWindow(width, height, x, y) {}
    ~GWinInputNum() override = default;

    int ProcessPointer() override { return -1; }
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override { (void)time; }
    void Open(int mode) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override;

    virtual void Finish();
    virtual void SetValue(int v) { value_ = v; }
    virtual int GetValue() const { return value_; }
    virtual void SetMax(int v) { max_ = v; }
    virtual int GetMax() const { return max_; }
    virtual void SetMin(int v) { min_ = v; }
    virtual int GetMin() const { return min_; }
    virtual void SetRange(int a, int b);
    virtual void SetStepMode(int mode);

    void SetResultTarget(int* target) { result_ = target; }
    int GetStep() const { return steps_[stepIndex_]; }
    int GetStepIndex() const { return stepIndex_; }
    bool IsFinished() const { return finished_; }

private:
    int value_ = 0;
    int max_ = 999900;
    int min_ = 0;
    bool finished_ = false;
    bool accepted_ = false;
    int stepIndex_ = 0;
    int* result_ = nullptr;
    int steps_[3] = {100, 1000, 10000};
};

class GWinClipping : public GWindow
{
public:
    GWinClipping(int width, int height, int x, int y)
        : GWindow(width, height, x, y), hitWidth_(width), hitHeight_(height)
    {
    }
    bool HitTest(int x, int y) override;
    void Draw(uint32_t time) override { (void)time; }
    bool IsPointerOver() override;
    void SetHitRect(int x, int y, int width, int height);

private:
    int hitX_ = 0, hitY_ = 0, hitWidth_, hitHeight_;
};

class GWinBg
{
public:
    virtual ~GWinBg() = default;
    virtual void Reset() { phase_ = 0.0f; }
    // Half a turn a second at the given frame rate.
    virtual void Step(int frameRate);
    float GetPhase() const { return phase_; }

private:
    float phase_ = 0.0f;
};

}  // namespace ov::app
