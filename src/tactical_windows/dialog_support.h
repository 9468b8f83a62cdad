// What the battle screen's dialogs share: Shift-JIS texts from our UTF-8
// sources, objects of a layout by name key (null where the layout has none),
// footer entries, and the screen's focus and footer around a dialog.
#pragma once

#include "app/footer_util.h"

#include <cstdint>
#include <string>

namespace ov::app { class AWindow; }
namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }
namespace ov::model {
class zqCEvent;
}

namespace ov::tactical_windows {

namespace tacdlg {

std::string Sjis(const char* utf8);
ov::app::FooterEntry Entry(int button, const char* utf8);

// A root object of the layout, or an object below a root; null when missing.
ov::ui::UIBaseObject* Root(ov::ui::UIPlayer* layout, uint32_t key);
ov::ui::UIBaseObject* Below(ov::ui::UIBaseObject* root, uint32_t key);
// The same for names formed at run time.
ov::ui::UIBaseObject* RootNamed(ov::ui::UIPlayer* layout, const char* name);
ov::ui::UIBaseObject* BelowNamed(ov::ui::UIBaseObject* root, const char* name);
void SetText(ov::ui::UIBaseObject* o, const char* sjis);
void SetNumber(ov::ui::UIBaseObject* o, int value, const char* format = "%d");
void Show(ov::ui::UIBaseObject* o, bool shown);
void SetFill(ov::ui::UIBaseObject* o, float rate);
// The layout wakes up with input and its opening animation, or closes with
// its closing animation (input off and paused at its end).
void OpenLayout(ov::ui::UIPlayer* layout);
void CloseLayout(ov::ui::UIPlayer* layout);

// The dialog takes the screen's focus (saving the focused child) and comes to
// the front; giving it back restores the saved child.
void TakeFocus(ov::app::AWindow* dialog);
void GiveFocusBack(ov::app::AWindow* dialog);
// The tactical screen's footer around a dialog (nothing without the screen).
void SuspendScreenFooter(ov::app::AWindow* dialog);
void ResumeScreenFooter(ov::app::AWindow* dialog);
void SetScreenKeyText(ov::app::AWindow* dialog, uint32_t textId);

// Signals and forgets the event (null allowed); with an answer, stores it first.
void Release(ov::model::zqCEvent*& ev);
void Answer(ov::model::zqCEvent*& ev, int answer);

} // namespace tacdlg

}  // namespace ov::tactical_windows
