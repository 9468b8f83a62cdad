// The fight record file.
#include "harness/battle3d/record_file.h"

namespace ov::battle3d {

// Decodes a buffer into a fight record after checking its size; null data fails with the same
// message.
bool ParseZezoZovevRecord(const uint8_t* data, size_t size, ov::rules::ZezoZovevRecord& out, std::string& error)
{
    if (!data || size != ov::rules::kZezoRecordBytes) {
        error = "a fight record is " + std::to_string(ov::rules::kZezoRecordBytes) + " bytes, not " +
                std::to_string(size);
        return false;
    }
    // Reset after the check, so a failed call leaves `out` untouched.
    out = ov::rules::ZezoZovevRecord{};
    out.Decode(data);
    return true;
}

}  // namespace ov::battle3d
