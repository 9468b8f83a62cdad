// "KOVAPACK" container splitter of the resource manager.
#include "engine/core/res_mgr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace ov::core;

// Splits the input as a container held in memory, then walks the resources that come out of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVResMgr mgr;
    // The extra byte holds a closing zero, which the size passed on leaves out.
    auto* buffer = static_cast<uint8_t*>(CVMemory::GetInstance().Alloc(0, size + 1, 64));
    if (size > 0) {
        std::memcpy(buffer, data, size);
    }
    buffer[size] = 0;
    mgr.AddFromMemory(0, buffer, static_cast<uint32_t>(size), 1, CVPath("fuzz"), 64);
    for (CVRes* res = mgr.GetAt(0, -1); res != nullptr; res = static_cast<CVRes*>(res->GetNext())) {
        // Touching the last byte exposes a size running past the buffer.
        volatile uint8_t sink =
            res->GetSize() > 0 ? static_cast<const uint8_t*>(res->GetData())[res->GetSize() - 1] : 0;
        (void)sink;
    }
    mgr.RemoveAll();
    return 0;
}
