// Bounded copy and append into the engine's fixed text buffers (CVString,
// CVPath). A text that does not fit is cut at the buffer's capacity, never
// written past it; the cut does not split a Shift-JIS double-byte pair.
#pragma once

#include <cstddef>

namespace ov::core {

namespace cvtext {

// Copies src (null = empty) into dst of capacity cap bytes; returns the length.
size_t Copy(char* dst, size_t cap, const char* src);
// Appends src (null = nothing) to the text in dst; returns the new length.
size_t Append(char* dst, size_t cap, const char* src);

} // namespace cvtext

} // namespace ov::core
