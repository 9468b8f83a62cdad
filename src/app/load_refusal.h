// What the player is told when the data of the game's next step cannot be
// loaded (a scenario's map, a story script), and the way back to the story
// from a stage that does not start.
#pragma once

#include <string>

namespace ov::app {

// The game's error dialog titled "ロードエラー", naming what could not be
// loaded ("マップ MAP2.JQM"), then the cancel sound; one warning line in the
// log. Main thread: the box waits for the player's OK.
void ShowLoadRefusal(const std::string& what);

// A stage left before its battle (backed out of at its briefing, or its map
// refused): no next scenario, no campaign game, neither rank nor stage chosen,
// and the story resumes where it stored its state before the stage. The
// caller switches to the story screen.
void AbandonStageForStory();

}  // namespace ov::app
