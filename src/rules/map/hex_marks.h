// The hex mark word (the rules' display state of each hex: move range, fire,
// route and target marks) and the dirty-hex flags through which every change
// reaches the map view.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// Sets the bits when none of them is set yet (and flags the hex); otherwise nothing.
void setHexMarks(KVORDocument& doc, int col, int row, uint16_t bits);
// Clears the bits when any is set (and flags the hex); otherwise nothing.
void clearHexMarksAt(KVORDocument& doc, int col, int row, uint16_t bits);
// Clears the bits on every hex that has any of them, flagging those hexes.
void clearHexMarks(KVORDocument& doc, uint16_t bits);

} // namespace ov::rules
