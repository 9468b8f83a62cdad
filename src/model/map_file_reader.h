// MapFileReader: the map loader's file operations on one scenario map file,
// read whole into memory when opened, with a 64-bit read position of its own:
// a map loading on one thread and a preview read on another do not move each
// other's position. (Named apart from MapFile, the parsed map.)
#pragma once

#include <cstdint>
#include <vector>

namespace ov::model {

class MapFileReader
{
public:
    // Closes the reader; true when the data file exists with a size above 0.
    bool Exists(const char* path);
    // Closes, then reads the file whole with the position at 0; false (closed)
    // when it is missing or unreadable.
    bool Open(const char* path);
    bool IsOpen() const { return open_; }
    // Copies up to n bytes from the position and advances it by the count
    // copied; 0 at or past the end (the position stays).
    int64_t Read(void* buffer, int64_t n);
    // Mode 0 sets the position to the offset; any other mode adds it. 0.
    int Seek(int64_t offset, int mode);
    uint64_t Position() const { return position_; }
    int64_t Size() const { return int64_t(data_.size()); }
    // The whole file as read (empty when closed).
    const std::vector<uint8_t>& Bytes() const { return data_; }

private:
    void Close();

    std::vector<uint8_t> data_;
    uint64_t position_ = 0;
    bool open_ = false;
};

} // namespace ov::model
