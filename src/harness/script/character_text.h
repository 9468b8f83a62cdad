// A character file (10,984 bytes) from a readable text, and back:
//   base NAME WIDTH HEIGHT
//   part P X Y SOURCE_X SOURCE_Y SPARE COLUMNS ROWS FRAME_TIME RANDOM_TIME LOOP   (P 1-4)
//   expr E P NAME WIDTH HEIGHT                                                    (E 0-9)
// Lines starting with ';' are comments. Names are at most 255 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::script {

bool BuildCharacterFile(const std::string& text, std::vector<uint8_t>& out, std::string& error);
bool DumpCharacterFile(const std::vector<uint8_t>& bytes, std::string& text, std::string& error);

} // namespace ov::script
