/*
 * Shows one spoken message at a time in the operator panel and closes the panel by itself when its
 * time is up. ShowMessage and PlayVoice only store a request under handLock_; FrameWork collects
 * it on the next frame, passes the text to Present and starts the voice. Present opens the panel
 * if needed and restarts the countdown that FrameWork runs down.
 */
#include "info_windows/operator_window.h"

#include "app/layout_link.h"
#include "engine/ui/text_object.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "platform/p_sound_front.h"
#include "script/voice_play.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;

namespace ov::info_windows {

namespace {

constexpr const char* OPERATOR_LAYOUT = "UI/501_SLG_WIN_OPERATOR.MNU";
constexpr int OPERATOR_LAYER = 4;
constexpr int OPERATOR_TEXT_LINES = 16;

} // namespace

SLGOperatorInfo::SLGOperatorInfo() : GWindow(0, 0, 0, 0)
{
    layout_ = CreateLayoutOnLayer(OPERATOR_LAYOUT, OPERATOR_LAYER);
    // Only the first cell of the operator list shows.
    UIBaseObject* cells[16] = {};
    const int n = hud::Cells(tacdlg::RootNamed(layout_, "LIST_SLG_OPERATOR"), cells, 16);
    for (int i = 1; i < n; ++i)
        tacdlg::Show(cells[i], false);
}

SLGOperatorInfo::~SLGOperatorInfo()
{
    DeleteLayout(layout_);
}

void SLGOperatorInfo::Open(int arg)
{
    GWindow::Open(arg);
    // closed_ still holds the state from before this call here, so it must be cleared only
    // afterwards.
    hud::WakePanel(layout_, closed_);
    lastArg_ = arg;
    closed_ = false;
    p_se_play(se::OPERATOR, 0);
}

void SLGOperatorInfo::Close(int arg)
{
    GWindow::Close(arg);
    tacdlg::CloseLayout(layout_);
    closed_ = true;
}

void SLGOperatorInfo::SetOperator(const char* name, int portrait)
{
    SetOperatorName(name);
    SetOperatorPicture(portrait);
    pending_ = false;
}

void SLGOperatorInfo::SetOperatorName(const char* name)
{
    tacdlg::SetText(tacdlg::RootNamed(layout_, "SLG_OPERA_NAME_TXT"), name);
}

void SLGOperatorInfo::SetOperatorPicture(int n)
{
    char path[64];
    std::snprintf(path, sizeof path, "/UI/CHARA_OFFICER/OFFICER_%03d.QVA", n);
    hud::SetPicture(tacdlg::RootNamed(layout_, "CHARA_OPERA"), path);
}

void SLGOperatorInfo::ShowMessage(const char* text)
{
    // One slot, not a queue: a second message before the next frame replaces the first. The text
    // is copied, and null becomes an empty message that still opens the panel.
    std::lock_guard<std::mutex> hold(handLock_);
    handed_ = true;
    handedText_ = text ? text : "";
}

void SLGOperatorInfo::PlayVoice(int officer, int line)
{
    std::lock_guard<std::mutex> hold(handLock_);
    handedOfficer_ = officer;
    handedLine_ = line;
}

void SLGOperatorInfo::Present(const std::string& text)
{
    // A message that arrives while the panel is open replaces the text and restarts the countdown
    // without playing the opening sound again.
    if (closed_)
        Open(0);
    // The speech box holds sixteen lines; what runs over is not shown.
    const std::string shown = text.substr(0, FirstTextLinesLength(text.c_str(), OPERATOR_TEXT_LINES));
    tacdlg::SetText(tacdlg::RootNamed(layout_, "SLG_OPERA_TXT"), shown.c_str());
    countdown_ = MESSAGE_FRAMES;
    ticking_ = true;
}

void SLGOperatorInfo::FrameWork(uint32_t)
{
    std::string text;
    bool handed = false;
    int officer = -1, line = 0;
    {
        // The lock covers only the hand-over; layout work and the voice run after it is released,
        // so a posting thread does not wait for them.
        std::lock_guard<std::mutex> hold(handLock_);
        if (handed_) {
            handed = true;
            handed_ = false;
            text.swap(handedText_);
        }
        officer = handedOfficer_;
        line = handedLine_;
        // -1 marks the voice as taken, otherwise it would start again every frame.
        handedOfficer_ = -1;
    }
    // The frame that takes a message is its first.
    if (handed)
        Present(text);
    if (officer >= 0)
        ov::script::PlayOfficerVoice(officer, line);
    if (!ticking_)
        return;
    // A message stays 151 frames: the panel closes on the frame the count
    // was already below 1.
    if (countdown_-- < 1) {
        ticking_ = false;
        Close(0);
    }
}

}  // namespace ov::info_windows
