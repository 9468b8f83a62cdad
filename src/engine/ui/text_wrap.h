// Cutting a Shift-JIS text into the lines of a list: the briefing pages, the
// training list and the weapon catalogue show their long texts so.
#pragma once

#include <string>
#include <vector>

namespace ov::ui {

using StringList = std::vector<std::string>;

// Empties the list (null: nothing), then appends the lines of `text` (null:
// none). A line ends at a backslash followed by "n" or at a newline (both
// dropped), or once maxChars characters are counted, or at the end. A two-
// byte character counts once; control bytes, spaces and 0x7F stay in the
// line without being counted. A maxChars below 1 counts as 1.
void WrapTextToLines(StringList* list, const char* text, int maxChars);
// Empties the list; a null list is ignored.
void FreeStringList(StringList* list);

}  // namespace ov::ui
