/*
 * Appends copy 16-byte entries into one heap block that realloc enlarges eight slots at a time, so
 * a pointer obtained from At can dangle after the next Add.
 */
#include "engine/core/array16.h"

#include <cstdlib>
#include <cstring>

namespace ov::core {

Array16::Array16()
{
    Grow();
}

Array16::~Array16()
{
    Free();
}

bool Array16::Grow()
{
    const size_t want = size_t(capacity_) + kGrowthStep;
    void* grown = std::realloc(static_cast<void*>(data_), want * sizeof(Array16Entry));
    // A failed realloc leaves the old block valid, so data_ and capacity_ change only after
    // success.
    if (!grown)
        return false;
    data_ = static_cast<Array16Entry*>(grown);
    capacity_ = int(want);
    return true;
}

int Array16::Add(const Array16Entry& entry)
{
    if (count_ >= capacity_ && !Grow())
        return 0;
    std::memcpy(static_cast<void*>(&data_[count_]), &entry, sizeof entry);
    ++count_;
    return 1;
}

void Array16::Free()
{
    std::free(static_cast<void*>(data_));
    data_ = nullptr;
    count_ = capacity_ = 0;
}

} // namespace ov::core
