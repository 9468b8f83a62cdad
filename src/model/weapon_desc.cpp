/*
 * Cuts a raw byte block into weapon description records and finds one by its weapon number.
 */
#include "model/weapon_desc.h"

#include <cstring>

namespace ov::model {

namespace {

// The length limit matters for a text that fills its field and so has no zero byte.
std::string DescField(const uint8_t* at, size_t size)
{
    const char* s = reinterpret_cast<const char*>(at);
    return std::string(s, strnlen(s, size));
}

} // namespace

std::vector<WeaponDescRecord> ReadWeaponDescRecords(const uint8_t* data, size_t size)
{
    std::vector<WeaponDescRecord> out;
    if (!data)
        return out;
    for (size_t i = 0; i + WeaponDescRecord::kSize <= size; i += WeaponDescRecord::kSize) {
        // Field offsets add up: 2 + 64 = 66, 66 + 3 * 8 = 90, 90 + 1024 = 1114, the record size.
        const uint8_t* r = data + i;
        WeaponDescRecord d;
        d.weapon = uint16_t(r[0] | (r[1] << 8));
        d.name = DescField(r + 2, 64);
        for (int k = 0; k < 3; ++k)
            d.shortTexts[k] = DescField(r + 66 + 8 * k, 8);
        d.description = DescField(r + 90, 1024);
        out.push_back(std::move(d));
    }
    return out;
}

const WeaponDescRecord* FindWeaponDesc(const std::vector<WeaponDescRecord>& records, int weapon)
{
    for (const WeaponDescRecord& r : records)
        if (r.weapon == weapon)
            return &r;
    return nullptr;
}

} // namespace ov::model
