// The draw-layer manager as the program's start-up, frame loop and exit use
// it, in plain functions the platform registers with its frame loop:
//   start-up: UIFrameCreateManager (sound-cue callback of the platform)
//   each frame, after the deferred mesh lists 2 and 0 and the device's quad
//   queue: UIFrameUpdate (1.0f), then UIFrameDraw ()
//   exit: UIFrameReleaseManager ()
#pragma once

namespace ov::ui {

// The platform's sound-cue callback: event 6 or 7 and the sound id.
using UIFrameEventCallback = void (*)(int event, int value);

void UIFrameCreateManager(UIFrameEventCallback callback);
void UIFrameUpdate(float step);
void UIFrameDraw();
void UIFrameReleaseManager();

}  // namespace ov::ui
