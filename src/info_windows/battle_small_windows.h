// Small children of the tactical screen opened by its menus and windows: the
// load window (child 70) that hosts the save/load window over the battle,
// the settings host (child 69), the one-text notice dialog (child 68) and
// the level-up text that follows a troop's hex (child 74).
//
// Names: the save/load window's done function is GWinSaveLoad::SetCallback,
// the settings window's finished flag GWinConfig::IsClosed.
#pragma once

#include "app/gwindow.h"
#include "tactical_windows/hud_support.h"

#include <atomic>
#include <cstdint>

namespace ov::app { class GWinConfig; }
namespace ov::app { class GWinSaveLoad; }
namespace ov::ui { class UIPlayer; }

namespace ov::info_windows {

class SLGLoadWindow : public ov::app::GWindow
{
public:
    SLGLoadWindow(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~SLGLoadWindow() override;
    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnCreate() override { SetVisible(false); }

    ov::app::GWinSaveLoad* SaveLoad() const { return saveLoad_; }
    bool ReleasePending() const { return releasePending_ != 0; }
    // The save/load window's result at the last close (0 when nothing was
    // loaded); a loaded save's becomes the screen's switch request.
    int LastResult() const { return lastResult_; }

private:
    ov::app::GWinSaveLoad* saveLoad_ = nullptr;
    uint8_t releasePending_ = 0;
    int lastResult_ = 0;
    std::atomic<int> answer_{-1}; // the save/load window's answer, from its worker
};

class SLGConfig : public ov::app::GWindow
{
public:
    SLGConfig(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~SLGConfig() override;
    int ProcessPad() override { return 0; }
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnCreate() override { SetVisible(false); }
    ov::app::GWinConfig* Config() const { return config_; }
    int ConfigsMade() const { return made_; }

private:
    ov::app::GWinConfig* config_ = nullptr;
    int made_ = 0;
};

class SLGDialog : public ov::app::GWindow
{
public:
    SLGDialog(int width, int height, int x, int y);
    ~SLGDialog() override;
    int ProcessPad() override;
    void FrameWork(uint32_t) override {}
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnCreate() override { SetVisible(false); }
    ov::ui::UIPlayer* Layout() const { return layout_; }

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    uint8_t flag_ = 1;
};

class SLGLevelUpEffect : public ov::app::GWindow, public ov::tactical_windows::LevelUpEffectPort
{
public:
    static constexpr int kCountdown = 30;

    SLGLevelUpEffect(int width, int height, int x, int y);
    ~SLGLevelUpEffect() override;
    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void OnCreate() override { SetVisible(false); }
    void Play() override;
    virtual void Stop() { Close(0); }
    // From the rules' thread: the hex and the pending flag are taken whole
    // by the next frame on the main thread.
    void SetHex(int col, int row);
    bool Pending() const override { return (packed_.load() >> 63) != 0; }
    void GetHex(int* col, int* row) const;
    int Countdown() const { return countdown_; }
    // The layout's offset for a hex at screen point (x, y) at zoom scales (sx, sy).
    static void OffsetFor(int x, int y, float sx, float sy, int* ox, int* oy);
    ov::ui::UIPlayer* Layout() const { return layout_; }

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    // Bit 63 pending, bits 32-62 the column, bits 0-31 the row.
    std::atomic<uint64_t> packed_{0};
    int countdown_ = 0;
};

// The load, settings, notice and level-up children (70, 69, 68, 74).
void RegisterBattleInfoKinds();

}  // namespace ov::info_windows
