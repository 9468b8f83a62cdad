/*
 * Turns a text table held in memory into lines, cells, numbers and shared names. A loader opens a
 * TextTableFile, calls NextTableLine until it returns false, and converts the cells with the Cell
 * functions. Cells are pointers into the caller's line buffer, so they hold only until the next
 * line is read; text that must last goes through a NamePool.
 */
#include "model/table_file.h"

#include "model/data_access.h"
#include "model/model_log.h"
#include "model/sjis_strings.h"
#include "model/sjis_text.h"

#include <climits>
#include <cstring>

using namespace ov::core;

namespace ov::model {

bool TextTableFile::Open(const char* path)
{
    Close();
    open_ = LoadDataFile(path, data_);
    return open_;
}

void TextTableFile::OpenMemory(const uint8_t* data, size_t size)
{
    Close();
    data_.assign(data, data + size);
    open_ = true;
}

void TextTableFile::Close()
{
    data_.clear();
    pos_ = 0;
    open_ = false;
}

TextTableFile::Line TextTableFile::ReadLine(char* buf, size_t cap)
{
    // Testing before reading means a final line break yields no extra empty line; a blank line in
    // between still comes back as Ok with empty text.
    if (AtEnd())
        return Line::End;
    size_t n = 0;
    const size_t size = data_.size();
    while (pos_ < size) {
        uint8_t b = data_[pos_];
        if (b == 0 || b == '\n') {
            ++pos_;
            break;
        }
        if (b == '\r' && pos_ + 1 < size && data_[pos_ + 1] == '\n') {
            pos_ += 2;
            break;
        }
        size_t take = (IsSjisLeadByte(b) && pos_ + 1 < size) ? 2 : 1;
        if (n + take > cap - 1) {
            buf[n] = 0;
            pos_ = size; // the table stops here
            return Line::TooLong;
        }
        std::memcpy(buf + n, &data_[pos_], take);
        n += take;
        pos_ += take;
    }
    buf[n] = 0;
    return Line::Ok;
}

size_t Cells::Split(char* line)
{
    count_ = 0;
    cells_[count_++] = line;
    for (char* p = line; *p;) {
        // The p[1] test keeps a lone lead byte at the end of the line from carrying p past the
        // closing NUL.
        if (IsSjisLeadByte(uint8_t(*p)) && p[1]) {
            p += 2;
            continue;
        }
        if (*p == ',') {
            *p = 0;
            if (count_ == kMaxCells)
                break; // cannot happen with a bounded line; kept for safety
            cells_[count_++] = p + 1;
        }
        ++p;
    }
    return count_;
}

bool NextTableLine(TextTableFile& file, char (&line)[kLineBufferSize], Cells& cells, const char* table,
                   int count, LoadProblems& problems, bool& stopped)
{
    stopped = false;
    auto r = file.ReadLine(line, sizeof line);
    if (r == TextTableFile::Line::End)
        return false;
    if (r == TextTableFile::Line::TooLong) {
        problems.add("%s: line longer than %zu bytes; table stops at %d records", table, kLineBufferSize - 1,
                     count);
        stopped = true;
        return false;
    }
    cells.Split(line);
    return true;
}

int CellInt(const char* cell)
{
    if (!cell)
        return 0;
    const char* p = cell;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = (*p++ == '-');
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Holding v at INT_MAX + 1 stops overflow on long digit strings yet leaves room for the
        // lowest int: "-2147483648" comes out exact, while the same digits without the sign are
        // cut to 2147483647.
        if (v > (long long)INT_MAX + 1)
            v = (long long)INT_MAX + 1;
    }
    if (neg)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    return int(v);
}

bool CellIsMark(const char* cell)
{
    return cell && std::strcmp(cell, kMarkCircle) == 0;
}

int CellKeyword(const char* cell, const char* const* keywords, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (StrCompareAll(cell, keywords[i]) == 0)
            return int(i);
    // No match gives the same result as a match on keyword 0, so the first entry of a keyword
    // table doubles as the default.
    return 0;
}

const char* NamePool::Find(const char* text) const
{
    if (!buffer_ || !text)
        return nullptr;
    size_t len = std::strlen(text);
    for (size_t at = 0; at < used_;) {
        const char* name = buffer_.get() + at;
        size_t l = std::strlen(name);
        if (l == len && std::memcmp(name, text, len) == 0)
            return name;
        at += l + 1;
    }
    return nullptr;
}

const char* NamePool::Intern(const char* text)
{
    if (!text)
        text = "";
    if (!buffer_) {
        buffer_ = std::make_unique<char[]>(capacity_);
        std::memset(buffer_.get(), 0, capacity_);
    }
    if (const char* found = Find(text))
        return found;
    // With a capacity of 8, "abc" takes 4 bytes and "de" 3 more (4 + 2 + 2 = 8 just passes); after
    // that even an empty text gets null.
    size_t len = std::strlen(text);
    // Keep one byte for the closing empty name.
    if (used_ + len + 2 > capacity_)
        return nullptr;
    char* copy = buffer_.get() + used_;
    std::memcpy(copy, text, len + 1);
    used_ += len + 1;
    return copy;
}

// The block is kept and zeroed, so pointers handed out earlier lose their text and may later show
// another name.
void NamePool::Clear()
{
    if (buffer_)
        std::memset(buffer_.get(), 0, capacity_);
    used_ = 0;
}

} // namespace ov::model
