/*
 * Small helpers the battle screen's dialogs use to convert and set texts, find layout objects, and
 * pass focus, footer and events between dialog and screen. The lookups turn the UI's null object
 * into a plain null and the setters accept null, so a chain such as SetText over Below over Root
 * does nothing when a link is missing. The screen helpers act through the dialog's parent, and
 * what one takes or suspends its counterpart must give back.
 */
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/unit_dialog.h"

#include "app/awindow.h"
#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "host/base/text_code.h"
#include "model/document_event.h"
#include "tactics/screen/tactics_screen.h"

#include <cstdio>
#include <cstring>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace tacdlg {

std::string Sjis(const char* utf8)
{
    return ov::ConvertTextLossy(ov::TextCode::Cp932, ov::TextCode::Utf8, utf8 ? utf8 : "");
}

FooterEntry Entry(int button, const char* utf8)
{
    FooterEntry e;
    e.command = button;
    const std::string t = Sjis(utf8);
    // A label longer than the buffer is cut to its size less one byte.
    std::strncpy(e.text, t.c_str(), sizeof(e.text) - 1);
    return e;
}

namespace {
UIBaseObject* Real(UIBaseObject* o)
{
    // The null object counts as missing, so callers test for null only.
    return o && o != GetNullUIObject() ? o : nullptr;
}
} // namespace

UIBaseObject* Root(UIPlayer* layout, uint32_t key)
{
    return layout ? Real(layout->FindObject(key)) : nullptr;
}

UIBaseObject* Below(UIBaseObject* root, uint32_t key)
{
    return root ? Real(root->FindById(key, true)) : nullptr;
}

UIBaseObject* RootNamed(UIPlayer* layout, const char* name)
{
    return Root(layout, CalcNameHash(name));
}

UIBaseObject* BelowNamed(UIBaseObject* root, const char* name)
{
    return Below(root, CalcNameHash(name));
}

void SetText(UIBaseObject* o, const char* sjis)
{
    if (o)
        o->SetText(sjis ? sjis : "");
}

void SetNumber(UIBaseObject* o, int value, const char* format)
{
    if (!o)
        return;
    // Output is cut at 31 characters; the format must take exactly one int.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    o->SetText(text);
}

void Show(UIBaseObject* o, bool shown)
{
    if (o)
        SetUITreeVisible(o, shown, true);
}

void SetFill(UIBaseObject* o, float rate)
{
    if (o)
        o->SetFillRate(rate < 0.0f ? 0.0f : rate > 1.0f ? 1.0f : rate, false);
}

void OpenLayout(UIPlayer* layout)
{
    if (!layout)
        return;
    SetLayoutAsleep(layout, false);
    layout->SetAnimState(0);
}

void CloseLayout(UIPlayer* layout)
{
    if (layout)
        layout->SetAnimState(4, true);
}

void TakeFocus(AWindow* dialog)
{
    if (AWindow* parent = dialog->GetParent()) {
        // Saving comes first: after SetFocusChild the saved child would be the dialog itself.
        parent->SaveFocus();
        parent->SetFocusChild(dialog);
        parent->MoveChildToFront(dialog);
    }
}

void GiveFocusBack(AWindow* dialog)
{
    if (AWindow* parent = dialog->GetParent())
        parent->RestoreFocus();
}

void SuspendScreenFooter(AWindow* dialog)
{
    if (auto* screen = dynamic_cast<GMainWinTactics*>(dialog->GetParent()))
        screen->SuspendFooter();
}

void ResumeScreenFooter(AWindow* dialog)
{
    if (auto* screen = dynamic_cast<GMainWinTactics*>(dialog->GetParent()))
        screen->ResumeFooter();
}

void SetScreenKeyText(AWindow* dialog, uint32_t textId)
{
    if (auto* screen = dynamic_cast<GMainWinTactics*>(dialog->GetParent()))
        screen->SetKeyAssignText(textId);
}

void Release(ov::model::zqCEvent*& ev)
{
    if (ov::model::zqCEvent* e = ev) {
        // The caller's pointer is null before the waiter can wake, so a second Release does
        // nothing.
        ev = nullptr;
        e->signal();
    }
}

void Answer(ov::model::zqCEvent*& ev, int answer)
{
    if (ev)
        ev->setAnswer(answer);
    Release(ev);
}

} // namespace tacdlg

TacUnitDialog::TacUnitDialog(int width, int height, int x, int y) : GWindow(width, height, x, y) {}

TacUnitDialog::~TacUnitDialog()
{
    DeleteLayout(layout_);
}

}  // namespace ov::tactical_windows
