// The engine's LZ77 variant used for pack entries.
//
// Stream: byte 0 carries the window code in bits 7-6 (00: 1024, 01: 2048,
// 10: 4096; 11 is invalid) and is also the first flag byte, governing 6 items
// with bits 5..0; each later flag byte governs 8 items, highest bit first.
// A 1 bit is a literal byte; a 0 bit is a 16-bit little-endian token T:
// 0xFFFF ends the stream, otherwise offset = T & (W - 1), length =
// (T >> log2 W) + 2 and the match starts W - offset bytes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::core {

constexpr int32_t LZ_ERROR = -1;

// Decodes `src` (srcSize bytes) into `dst`, which holds dstCapacity bytes.
// Returns the number of bytes written, or LZ_ERROR when the stream is not
// sound: window code 11, a match reaching before the first output byte, a
// read past the input, a write past dstCapacity, or no end token. The output
// limit is hard: nothing is written past dstCapacity.
int32_t LzDecode(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstCapacity);

// Window choices of the encoder.
enum class LzWindow : uint8_t
{
    W1024 = 0,  // matches of 2..65 bytes
    W2048 = 1,  // 2..33 bytes
    W4096 = 2,  // 2..17 bytes
    Best = 255, // try all three, keep the smallest stream
};

// Encodes `size` bytes into a complete stream (ending with the end token).
std::vector<uint8_t> LzEncode(const uint8_t* data, size_t size, LzWindow window = LzWindow::Best);

} // namespace ov::core
