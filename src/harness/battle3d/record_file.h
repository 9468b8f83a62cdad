// A fight record kept in a file (the tools' form of what the rules hand to
// the 3D battle window): exactly the 524-byte little-endian record.
#pragma once

#include "rules/battle/battle_record.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov::battle3d {

// False, with the reason, for any size but 524 bytes; names always end
// within their fields.
bool ParseZezoZovevRecord(const uint8_t* data, size_t size, ov::rules::ZezoZovevRecord& out, std::string& error);

}  // namespace ov::battle3d
