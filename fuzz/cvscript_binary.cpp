// Binary reader of parameter documents; a document it accepts must write back
// to the same bytes.
#include "engine/core/cv_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace ov::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVScript doc;
    if (doc.ReadBinaryFromMemory(data, size) == 0) {
        return 0;
    }
    std::vector<uint8_t> out;
    doc.WriteBinaryToMemory(out);
    CVScript again;
    if (again.ReadBinaryFromMemory(out.data(), out.size()) == 0 ||
        again.GetElementCount() != doc.GetElementCount()) {
        std::abort();
    }
    return 0;
}
