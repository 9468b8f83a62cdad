// UIPlayer: one loaded layout instance. Builds the objects of a "UIOJ" file,
// links their tree, updates and draws them as a whole, turns mouse and pad
// input into event bits for the screen's callback and reports the end of the
// opening (event 8) and closing (event 9) animations.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ui/ui_object.h"

namespace ov::ui {

class UIPlayer;

// Events of the instance callback.
constexpr int UI_EVENT_OPENED = 8;
constexpr int UI_EVENT_CLOSED = 9;
constexpr int UI_EVENT_INPUT = 11;

// Input bits of event 11 besides the pad bits passed through.
constexpr uint32_t UI_BIT_MIDDLE = 1, UI_BIT_RIGHT = 2, UI_BIT_LEFT = 4;
constexpr uint32_t UI_BIT_WHEEL_NEG = 0x10000, UI_BIT_WHEEL_POS = 0x20000;

using UIPlayerCallback = void (*)(int event, UIPlayer* player, uint32_t bits, void* data);

class UIPlayer
{
public:
    UIPlayer() = default;
    ~UIPlayer();
    UIPlayer(const UIPlayer&) = delete;
    UIPlayer& operator=(const UIPlayer&) = delete;

    // Parses a layout; false (and not loaded) for data that is not a sound file.
    bool Load(const uint8_t* data, size_t size);
    void Release();
    void Update(float dt, bool flag);
    void Draw();
    void SetAnimState(int n, bool pauseAfterClose = false);
    int GetAnimState() const { return animState; }
    void SetCallback(UIPlayerCallback fn, void* data)
    {
        callback = fn;
        callbackData = data;
    }
    UIBaseObject* FindObject(uint32_t key) const;
    UIBaseObject* FindObjectLast(uint32_t key) const;
    UIBaseObject* GetListObject(int i) const;
    void ActivateList(int i, bool on, bool exclusive);
    void SetOffset(int x, int y);
    void Pause() { paused = true; }
    void Resume() { paused = false; }
    void SetShown(bool v) { shown = v; }
    void SetInputBlocked(bool v) { inputBlocked = v; }
    void SetModal(bool v) { modal = v; }
    void SetActive(bool v) { active = v; }
    void SetUseGlobalOffset(bool v) { useGlobalOffset = v; }
    void ResetInput();
    bool IsPointerOver(uint32_t message) const;
    int GetOffsetX() const { return offsetX; }
    int GetOffsetY() const { return offsetY; }

    bool IsLoaded() const { return loaded; }
    bool IsShown() const { return shown; }
    bool IsPaused() const { return paused; }
    bool IsActive() const { return active; }
    bool IsModal() const { return modal; }
    bool UsesGlobalOffset() const { return useGlobalOffset; }
    int GetObjectCount() const { return static_cast<int>(objects.size()); }
    UIBaseObject* GetObject(int i) const;
    float GetFrameCounter() const { return frameCounter; }
    float GetCounterPeriod() const { return counterPeriod; }
    void SetCounterPeriod(float p) { counterPeriod = p; }
    // Restarts the scroll of the instance's tickers: the frame counter and its
    // 60-frame warm-up start again from 0.
    void ResetFrameCounter() { warmup = frameCounter = 0.0f; }
    bool IsInputBlocked() const { return inputBlocked; }
    int GetDrawHoldFrames() const { return drawHoldFrames; }

private:
    bool AnimationFinished() const;
    void SendInput();

    uint32_t id = 0;
    bool loaded = false;
    bool shown = true;
    // Paused and input-blocked are set by the map command thread too (the
    // screen suspends its footer when a command strip opens there) while the
    // frame reads them.
    std::atomic<bool> paused{false};
    bool active = true;
    bool updatedOnce = false;
    bool useGlobalOffset = false;
    bool openSound = false, closeSound = false;
    bool pauseAfterClose = false;
    int openSoundId = 0, closeSoundId = 0;
    int drawHoldFrames = 0;
    std::vector<UIBaseObject*> objects; // owned, file order
    std::vector<UIBaseObject*> lists;
    std::vector<UIBaseObject*> rolls;
    int offsetX = 0, offsetY = 0;
    float frameCounter = 0.0f;
    float warmup = 0.0f;
    float counterPeriod = 1000.0f;
    bool modal = false;
    std::atomic<bool> inputBlocked{false};
    bool transitionPending = false;
    int animState = -1;
    UIPlayerCallback callback = nullptr;
    void* callbackData = nullptr;
    int prevButton[3] = {0, 0, 0};
    int curButton[3] = {0, 0, 0};
    int inputMute = 0;
    int buttonLatch[3] = {0, 0, 0};
};

}  // namespace ov::ui
