// Where the script commands find their fields in the 9,072-byte system save
// data, and the log area of the script engine: one place for every file of
// the interpreter.
#pragma once

#include <cstddef>

namespace ov::script {

inline constexpr const char* kLog = "script";

inline constexpr size_t SYS_FLAG_COUNT = 6;
inline constexpr size_t SYS_PICTURE_BITS = 6;
inline constexpr size_t SYS_MUSIC_BITS = 70;
inline constexpr size_t SYS_GAME_FLAGS = 134;
// The game flags end where the read marks begin.
inline constexpr size_t SYS_MESSAGE_BITS = 1304;
// Costume bit sets (u16 per set 1-5).
inline constexpr size_t SYS_COSTUME_BITS = 8804;
inline constexpr int SYS_COSTUME_SETS = 5;

} // namespace ov::script
