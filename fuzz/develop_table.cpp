// Fuzz target: the development table reader and the tree lookup over arbitrary bytes.
#include "info_windows/unit_info_detail.h"

#include <cstddef>
#include <cstdint>

using namespace ov::ui;
using namespace ov::info_windows;

// Reads the input twice, as development records whose nodes are looked up in the tree, and as
// description text to wrap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto records = ReadDevelopRecords(data, size);
    // The division drops a trailing partial record, so only whole ones may be returned.
    if (records.size() != size / DevelopRecord::kSize)
        __builtin_trap();
    size_t found = 0;
    for (const DevelopRecord& r : records)
        for (const DevelopNode& n : r.nodes)
            found += FindDevelopTree(records, {}, n.weapon).size();
    StringList lines;
    WrapWeaponDescription(reinterpret_cast<const char*>(data), size, &lines);
    if (lines.size() > size_t(GWinUnitInfoDetail::kDescriptionLines))
        __builtin_trap();
    return found > 0 ? 0 : 0;
}
