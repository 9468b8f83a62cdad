// Small helpers of the document's callers: byte cursors for copying records
// into and out of memory blocks, and text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov::model {

// A cursor over a memory block with the bytes left; a null pointer only counts.
struct ByteCursor
{
    uint8_t* p = nullptr;
    size_t left = 0;
};
// Copies n bytes to the cursor and advances it; returns n. A null cursor
// copies nothing; a cursor with fewer than n bytes left copies nothing and
// becomes null (the caller sees the shortfall from the final position).
size_t WriteCursor(ByteCursor& cursor, const void* source, size_t n);
size_t ReadCursor(void* target, ByteCursor& cursor, size_t n);

template <class T> T* PassIfBoth(T* p, const void* q)
{
    return (p && q) ? p : nullptr;
}

// Copies text without its trailing run of blanks (half-width and the
// full-width blank "　" alike).
std::string TrimTrailingBlanks(const char* text);
// Formatted printing into a 256-byte buffer, at most count characters.
int FormatText256(char (&buffer)[256], int count, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Nibble n of a table starting at byte 12 of a record (low nibble for even n).
int GetNibbleAt12(const uint8_t* record, int n);

} // namespace ov::model
