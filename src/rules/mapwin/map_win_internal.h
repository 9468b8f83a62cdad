// Values shared by the map command thread's source files.
#pragma once

#include "host/win32_types.h"

#include <cstdint>

namespace ov::rules::mapwin {

// Hex marks the thread clears: every target mark, and the movement marks.
inline constexpr uint16_t TARGET_MARKS = 0x1C04;
inline constexpr uint16_t MOVE_MARKS = 0x020B;
// Message box answers.
inline constexpr int BOX_YES = 6;
inline constexpr int BOX_NO = 7;
// The thread's slice.
inline constexpr int SLICE_MS = 34;

// An address as a message word.
inline WPARAM PtrWord(const void* p)
{
    return WPARAM(reinterpret_cast<uintptr_t>(p));
}

} // namespace ov::rules::mapwin
