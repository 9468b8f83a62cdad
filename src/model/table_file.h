// Reading the game's Shift-JIS text tables: lines of comma-separated cells,
// no quoting; numbers read like atoi, keyword cells matched whole against
// fixed keyword tables, flag cells hold the circle mark.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::model {

inline constexpr size_t kLineBufferSize = 1024;
inline constexpr size_t kMaxCells = 1024;

// A whole table file in memory with a read position.
class TextTableFile
{
public:
    enum class Line
    {
        Ok,
        End,
        TooLong
    };

    // Opens the named data file; false (and closed) when it cannot be read.
    bool Open(const char* path);
    // Uses a buffer in memory (tests, fuzzing).
    void OpenMemory(const uint8_t* data, size_t size);
    bool IsOpen() const { return open_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    // Copies the next line into buf (NUL-terminated, at most cap - 1 bytes).
    // A lead byte takes the byte after it along, so a trail byte never ends a
    // line. Lines end at CR LF, LF, NUL or the end of the data. A line that
    // does not fit gives TooLong and the read position is left at the end.
    Line ReadLine(char* buf, size_t cap);
    void Close();

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    bool open_ = false;
};

// The cells of one line, cut in place. A cell past the last reads as empty.
class Cells
{
public:
    // Cuts the line at ASCII commas outside double-byte characters.
    size_t Split(char* line);
    size_t count() const { return count_; }
    const char* operator[](size_t i) const { return i < count_ ? cells_[i] : ""; }
    bool Has(size_t i) const { return i < count_; }

private:
    std::array<const char*, kMaxCells> cells_{};
    size_t count_ = 0;
};

class LoadProblems;
// Reads and splits the next line of a table. False at the end of the file, or
// (with one logged problem naming the table and the records read) at a line
// that does not fit the line buffer; stopped then tells the two apart.
bool NextTableLine(TextTableFile& file, char (&line)[kLineBufferSize], Cells& cells, const char* table,
                   int count, LoadProblems& problems, bool& stopped);

// atoi-like: blanks, a sign, digits to the first other character; 0 for text.
// Values beyond the int range saturate.
int CellInt(const char* cell);
// True when the cell is exactly the circle mark "○".
bool CellIsMark(const char* cell);
// Index of the first keyword equal to the cell (wide-character comparison), 0 when none.
int CellKeyword(const char* cell, const char* const* keywords, size_t count);

// An interned text pool with a hard capacity: equal names share one copy.
class NamePool
{
public:
    explicit NamePool(size_t capacity) : capacity_(capacity) {}
    // The pool's copy of text; null when the pool is full.
    const char* Intern(const char* text);
    // The pool's copy of an equal text, or null.
    const char* Find(const char* text) const;
    void Clear();
    size_t used() const { return used_; }

private:
    size_t capacity_;
    size_t used_ = 0;
    std::unique_ptr<char[]> buffer_;
};

} // namespace ov::model
