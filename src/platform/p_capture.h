// The back-buffer capture for the save thumbnails (requested, taken at the end of a
// later frame, copied out scaled with a box filter) and the small display services.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::platform {

constexpr int CAPTURE_MAX_WIDTH = 1920;
constexpr int CAPTURE_MAX_HEIGHT = 1080;

// The end-of-frame step: takes a requested capture once its countdown has run out.
void p_end_frame();
void p_request_screen_capture(int frames);
void p_set_capture_mark();
// Writes a width x height copy (4 bytes a pixel) of the last capture and its byte
// size; nothing without a capture or for a size above 1920x1080.
void p_get_screen_capture(void* destination, uint32_t* outSize, int width, int height);
// The capture as taken: its pixels (rows packed at width x 4) and its size; null
// before the first capture.
const uint8_t* CaptureBuffer(int* width, int* height);
// The capture as opaque RGBA bytes (for PNG files and golden images); an empty
// vector and sizes of 0 before the first capture.
std::vector<uint8_t> CaptureRgba(int* width, int* height);
void ResetCapture();

int p_set_display_scale(float scale);
void p_reset_viewport();
void* p_offscreen_create(int width, int height);
void p_offscreen_release(void* target, int flag);
void p_offscreen_bind(void* target);
// The UI layout manager's sound cue: plays system effects on UI events.
void p_ui_sound_cue(int event, int value);

}  // namespace ov::platform
