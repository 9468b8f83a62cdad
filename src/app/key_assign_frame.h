// GWinLBFrame: a window that owns the one-line key-assignment footer
// ("UI/000_CMN_FOOT.MNU"). Several frames may exist at once but only one
// footer shows: every frame sits in one process-wide registry ordered by
// priority, and the first shown, taking-part frame of the registry is the one
// whose footer is on screen.
#pragma once

#include "app/gwindow.h"

#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::app {

class GWinLBFrame : public GWindow
{
public:
    GWinLBFrame(int width, int height, int x, int y);
    ~GWinLBFrame() override;

    void FrameWork(uint32_t time) override { FrameWorkChildren(time); }
    void DrawContents(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override { SetVisible(true); }

    void SetFlagAt148() { takesPart_ = true; }
    void SetLevel(uint8_t level) { level_ = level; }
    void SetKeyAssignTextId(uint32_t textId);
    void SetKeyAssignText(const char* text) { (void)text; }
    void SetPriority(float priority);
    bool IsFooterOwner() const;
    bool IsFooterShown() const { return !footerHidden_; }
    float GetPriority() const { return priority_; }

    // The footer step of DrawContents, callable without a draw context.
    void UpdateFooter();

    static bool IsShownInTree(const AWindow* window);
    static const std::vector<GWinLBFrame*>& Registry();

private:
    void Register();
    void Unregister();

    bool takesPart_ = false;
    uint8_t level_ = 255;
    float priority_ = 0.0f;
    ov::ui::UIPlayer* layout_ = nullptr;
    bool footerHidden_ = true;
    uint32_t pendingTextId_ = 0;
};

}  // namespace ov::app
