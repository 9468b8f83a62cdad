// The window kit's few uses of the layout layer, kept in one place: load a
// layout file onto a draw layer, delete it, set the text of a named object and
// look a text up by its key name.
#pragma once

#include <cstdint>

namespace ov::ui { class UIPlayer; }

namespace ov::app {

// Reads "/" + file through the platform's file loader and creates the layout
// on the draw layer, paused and deaf. Null when no layout manager exists or the
// file is missing (one log line then).
ov::ui::UIPlayer* CreateLayoutOnLayer(const char* file, int layer);
// Deletes the layout through the manager and clears the pointer.
void DeleteLayout(ov::ui::UIPlayer*& player);
// Pauses it and turns its input off (true) or resumes it, shown, with input on
// (false).
void SetLayoutAsleep(ov::ui::UIPlayer* player, bool asleep);
// Sets the text of the layout's root object with the name key; false when the
// layout has no such object.
bool SetLayoutTextByKey(ov::ui::UIPlayer* player, uint32_t key, const char* text);
// Whether a point of the virtual screen lies in the box (dx, dy, width, height)
// placed from the named object's position (its own and its parents' places);
// false when the layout has no such object or it is hidden.
bool LayoutObjectHit(ov::ui::UIPlayer* player, uint32_t key, float x, float y, float dx, float dy, float width,
                     float height);
// The text of the interface text tables whose id is the name key of the given
// key text ("ID_QDIALOG_01"), or "" when there is none.
const char* TextForKeyName(const char* keyName);

}  // namespace ov::app
