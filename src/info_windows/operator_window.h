// SLGOperatorInfo (the tactical screen's child 64): the operator panel: the
// stage's operator (an officer) with portrait and name, and a speech text
// shown for 151 frames when the game reports an event. A message may come
// from any thread; it is handed to the main thread, which opens and fills
// the panel on its next frame and plays the officer's spoken line with it.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_hud_ports.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace ov::ui { class UIPlayer; }

namespace ov::info_windows {

class SLGOperatorInfo : public ov::app::GWindow, public ov::tactics::TacOperatorPort
{
public:
    static constexpr int MESSAGE_FRAMES = 150;

    SLGOperatorInfo();
    ~SLGOperatorInfo() override;
    SLGOperatorInfo(const SLGOperatorInfo&) = delete;
    SLGOperatorInfo& operator=(const SLGOperatorInfo&) = delete;

    int ProcessPad() override { return -1; }
    // Takes a handed message and counts the shown one down (main thread).
    void FrameWork(uint32_t time) override;
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override { SetVisible(false); }

    bool IsOperatorPending() const override { return pending_; }
    void SetOperator(const char* name, int portrait) override;
    void SetOperatorName(const char* name);
    void SetOperatorPicture(int n);
    void ShowMessage(const char* text) override;
    // Kept with the handed text and spoken when the panel shows it.
    void PlayVoice(int officer, int line) override;

    bool IsClosed() const { return closed_; }
    int Countdown() const { return countdown_; }
    ov::ui::UIPlayer* Layout() const { return layout_; }

private:
    void Present(const std::string& text);

    int lastArg_ = 0;
    ov::ui::UIPlayer* layout_ = nullptr;
    bool closed_ = true;
    bool pending_ = true;
    int countdown_ = 0;
    bool ticking_ = false;
    std::mutex handLock_;
    bool handed_ = false;
    std::string handedText_;
    int handedOfficer_ = -1, handedLine_ = 0;
};

}  // namespace ov::info_windows
