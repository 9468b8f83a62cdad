// Preparing the document for play and freeing it afterwards, and the two
// hand-shakes by which the turn thread waits for the screens: the human
// player's turn (phase 5) and the production step (phase 6).
#pragma once

#include "rules/framework/doc_adapter.h"

#include <functional>

namespace ov::rules {

// Prepares a loaded scenario (turn 0) or saved game for play: a new game
// loses everything of the sides that do not take part and fixes the start
// funds; a saved game only moves the view to a human side. Then the derived
// data is rebuilt and the game-running byte set. The turn thread is the
// caller's to start.
void StartGameDocument(KVORDocument& doc);
// Releases every wait of the turn thread (answers 0) and frees the game's
// troops, history and derived data. The turn thread must have been stopped
// (or be stopping) by the caller, who deletes it.
void ResetGameDocument(KVORDocument& doc);

// The waits run on the turn thread; they also end, answer 0, when stopping
// says so. True when the screens answered 1.
bool WaitHumanTurn(KVORDocument& doc, const std::function<bool()>& stopping);
bool WaitProduction(KVORDocument& doc, const std::function<bool()>& stopping);
// The answers (messages 1140 and 1141): nothing when no wait is open.
void AnswerHumanTurn(KVORDocument& doc, int flag);
void AnswerProduction(KVORDocument& doc, int flag);

} // namespace ov::rules
