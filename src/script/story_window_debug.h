// The story window's debug panel: the script command being run and the video
// memory in use, as two 256 x 32 text panels at the top left in the default
// gothic font. They draw through the platform's debug print, which shows
// nothing on this platform; the texts are kept for whoever asks.
#pragma once

#include "app/gwindow.h"

#include <string>

namespace ov::script {

class GWinScriptDebugText : public ov::app::GWindow
{
public:
    GWinScriptDebugText(int width, int height, int x, int y, const char* font)
        : ov::app::GWindow(width, height, x, y), font_(font)
    {
    }
    void DrawContents(uint32_t time) override;
    void SetText(const std::string& text) { text_ = text; }
    const std::string& Text() const { return text_; }
    const std::string& Font() const { return font_; }

private:
    std::string font_, text_;
};

class GWinScriptDebug : public ov::app::GWindow
{
public:
    static constexpr int COMMAND_CHILD = 0;
    static constexpr int VRAM_CHILD = 1;
    // "ＭＳ　ゴシック" in Shift-JIS.
    static constexpr const char* FONT = "\x82\x6c\x82\x72\x81\x40\x83\x53\x83\x56\x83\x62\x83\x4e";

    GWinScriptDebug(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}

    void OnCreate() override;
    // "コマンド: %s" into the command panel.
    void ShowCommand(const char* name);
    // "使用VRAM: %3d M" into the memory panel.
    void ShowVideoMemory(int megabytes);

    GWinScriptDebugText* Panel(int child);
};

} // namespace ov::script
