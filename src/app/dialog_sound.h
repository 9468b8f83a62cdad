// The sound effects of the dialogs: played through the sound front and, while
// a test asks for it, noted in order (main thread only).
#pragma once

#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::app {

struct NoticeSlide;

void PlayDialogSound(int effect);
// Starts (clearing it) or stops the note of played effects.
void RecordDialogSounds(bool on);
const std::vector<int>& DialogSounds();

// Moves a layout with a notice's slide: the offset follows the position and
// the layout's root objects take the alpha.
void ApplyNoticeSlide(ov::ui::UIPlayer* layout, const NoticeSlide& slide);

}  // namespace ov::app
