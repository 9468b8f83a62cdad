// CSV reader of parameter documents over arbitrary bytes (no terminator).
#include "engine/core/cv_script.h"

#include <cstddef>
#include <cstdint>

using namespace ov::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVScript doc;
    doc.ParseCSV(reinterpret_cast<const char*>(data), size);
    int row = 0, column = 0;
    doc.GetCellFloat(0, 0, -1.0f);
    doc.FindCellByText("a", &row, &column);
    return 0;
}
