// Small writers of layout objects that the personnel and facility pages
// share: texts by object name, numbers, gauges, pictures, the level marks,
// the message-table texts by id (and, through page_services.h, the
// achievement notice in the story's message window). A missing layout or
// object is simply skipped.
#pragma once

#include "home/page_services.h"

#include <cstdint>
#include <string>

namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }

namespace ov::home {

class GMainWinHome;

// The keys of a page dialog's key event (layout event 11).
inline constexpr uint32_t kPageKeyDecide = 0x4, kPageKeyCancel = 0x2;

// The bits of a layout's key event that went down this frame: a held button
// or key (and its auto-repeat pulses) acts once per press. The wheel bits
// pass as they are (each notch is its own event).
uint32_t PressedKeys(uint32_t bits);

// The named object below `root` (itself included), or null.
ov::ui::UIBaseObject* FindBelow(ov::ui::UIBaseObject* root, const char* name);
void SetObjectText(ov::ui::UIBaseObject* o, const char* sjisText);
void SetObjectNumber(ov::ui::UIBaseObject* o, long long value);
void ShowObject(ov::ui::UIBaseObject* o, bool shown);
// A gauge filled to rate (kept within 0-1).
void SetObjectFill(ov::ui::UIBaseObject* o, float rate);
// Loads the picture into the object; false when it cannot be loaded.
bool SetObjectPicture(ov::ui::UIBaseObject* o, const std::string& path);
// Of the ten level marks "ICN_LV_01".."ICN_LV_10" below root (the whole
// layout when root is null) only the one of level + 1 shows.
void ShowLevelMark(ov::ui::UIPlayer* layout, ov::ui::UIBaseObject* root, int level);

// The hangar's check dialog ("UI/132_KYOTEN_CHEACKDIALOG.MNU") holds one form
// for each page that opens it: sale, maintenance, troop organisation and the
// medical facility. Each page shows its own form and hides the others (form
// null: all hidden).
inline constexpr const char* kCheckDialogForms[] = {"CHK_SELL", "CHK_MAINTE", "CHK_OTHER", "CHK_MEDICAL"};
void ShowCheckDialogForm(ov::ui::UIPlayer* dialog, const char* form);

// A long text as a panel shows it: cut into lines of at most maxChars
// characters (at its own breaks too, a two-byte character counting once),
// of which the first maxLines are kept, joined by newlines.
std::string ClipTextLines(const char* text, int maxChars, int maxLines);

// A text of the message table by its id, "" when the table has none.
const char* MessageTextById(uint32_t id);

// "/UI/CHARA/CHARA_%03d.QVA" of a portrait number.
std::string CharacterPortraitPath(int portrait);

} // namespace ov::home
