// Fuzz target: the weapon description reader, the lookup by number and the
// description's wrap into the catalogue's 38-character lines.
#include "engine/ui/text_wrap.h"
#include "model/weapon_desc.h"

#include <cstddef>
#include <cstdint>

using namespace ov::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto records = ov::model::ReadWeaponDescRecords(data, size);
    if (records.size() != size / ov::model::WeaponDescRecord::kSize)
        __builtin_trap();
    StringList lines;
    for (const ov::model::WeaponDescRecord& r : records) {
        if (r.name.size() > 64 || r.description.size() > 1024)
            __builtin_trap();
        for (const std::string& s : r.shortTexts)
            if (s.size() > 8)
                __builtin_trap();
        if (ov::model::FindWeaponDesc(records, r.weapon) == nullptr)
            __builtin_trap();
        WrapTextToLines(&lines, r.description.c_str(), 38);
    }
    return 0;
}
