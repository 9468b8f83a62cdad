// What the battle screen's unit dialogs (the merge and the weapon pack
// dialog) share: a window that takes the screen's requests, with one layout
// and a footer of its own ("OK" and "CANCEL"), both made by the dialog.
#pragma once

#include "app/gwindow.h"
#include "tactics/standin/tac_child_windows.h"

#include <memory>

namespace ov::ui { class UIPlayer; }
namespace ov::app { class CFooterUtil; }
namespace ov::model {
class zqCEvent;
struct TroopRecord;
} // namespace ov::model

namespace ov::tactical_windows {

class TacUnitDialog : public ov::app::GWindow, public ov::tactics::TacRequestTarget
{
public:
    TacUnitDialog(int width, int height, int x, int y);
    ~TacUnitDialog() override;
    TacUnitDialog(const TacUnitDialog&) = delete;
    TacUnitDialog& operator=(const TacUnitDialog&) = delete;

    void DrawContents(uint32_t) override {}
    void OnChildNotify(int, int) override {}
    bool IsShownState() const override { return IsVisible(); }

    ov::ui::UIPlayer* GetLayout() const { return layout_; }
    ov::app::CFooterUtil* GetFooter() const { return footer_.get(); }

protected:
    ov::ui::UIPlayer* layout_ = nullptr;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
};

}  // namespace ov::tactical_windows
