// Name keys: the 32-bit CRC that keys pack entries, fonts, threads, UI objects
// and cached files. Reflected polynomial 0xEDB88320, start value 0 and no final
// inversion, over the bytes exactly as passed (callers that want a
// case-insensitive key upper-case the name first, as the pack lookup does).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::core {

// Key of `length` bytes at `text`. "abc" gives 0xCA6598D0; no bytes give 0.
uint32_t CalcNameHash(const void* text, size_t length);

// Key of a zero-terminated name (its length without the terminator).
uint32_t CalcNameHash(const char* text);

} // namespace ov::core
