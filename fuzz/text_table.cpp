// Text-table reader on arbitrary bytes: every lookup stays inside the copy.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/ui/text_table.h"

using namespace ov::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextData t;
    t.Read(data, size, "fuzz");
    size_t total = 0;
    for (int i = 0; i < t.GetCount(); ++i) {
        for (int j = 0; j < t.GetColumns(); ++j)
            total += std::strlen(t.GetCell(i, j));
        if (const char* s = t.GetText(t.GetKey(i)))
            total += std::strlen(s);
    }
    return total == static_cast<size_t>(-1);
}
