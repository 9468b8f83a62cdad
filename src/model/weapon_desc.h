// The weapon descriptions (DATA/SYS/WEAPONDESC.DAT): fixed 1,114-byte records
// with no header, as many as the file holds whole (a remainder is ignored):
// weapon number (16-bit), name (64), three short texts (8 each) and the
// description (1,024), each text ending at its zero byte or at its field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {

struct WeaponDescRecord
{
    static constexpr size_t kSize = 1114;
    uint16_t weapon = 0;
    std::string name;
    std::string shortTexts[3];
    std::string description;
};

std::vector<WeaponDescRecord> ReadWeaponDescRecords(const uint8_t* data, size_t size);
// The record of the weapon, null when none.
const WeaponDescRecord* FindWeaponDesc(const std::vector<WeaponDescRecord>& records, int weapon);

} // namespace ov::model
