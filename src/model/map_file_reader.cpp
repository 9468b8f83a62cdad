// MapFileReader (see map_file_reader.h).
#include "model/map_file_reader.h"

#include "engine/core/data_file.h"
#include "model/data_access.h"

#include <cstring>

using namespace ov::core;

namespace ov::model {

void MapFileReader::Close()
{
    data_.clear();
    position_ = 0;
    open_ = false;
}

bool MapFileReader::Exists(const char* path)
{
    Close();
    return path && GetDataFileSize(path) > 0;
}

bool MapFileReader::Open(const char* path)
{
    Close();
    open_ = path && LoadDataFile(path, data_);
    if (!open_)
        data_.clear();
    return open_;
}

int64_t MapFileReader::Read(void* buffer, int64_t n)
{
    if (!open_ || !buffer || n <= 0 || position_ >= data_.size())
        return 0;
    // The check above keeps position_ below the size, so left is at least 1 and cannot wrap. With
    // 10 bytes, position 8 and n 5, count becomes 2.
    const uint64_t left = data_.size() - position_;
    const uint64_t count = uint64_t(n) < left ? uint64_t(n) : left;
    std::memcpy(buffer, data_.data() + position_, size_t(count));
    position_ += count;
    return int64_t(count);
}

int MapFileReader::Seek(int64_t offset, int mode)
{
    // No bounds are checked here: a negative offset steps back by unsigned wrap-around, and a
    // position past the end makes Read return 0.
    position_ = mode == 0 ? uint64_t(offset) : position_ + uint64_t(offset);
    return 0;
}

} // namespace ov::model
