// Text reader of parameter documents over arbitrary bytes (no terminator).
#include "engine/core/cv_script.h"

#include <cstddef>
#include <cstdint>

using namespace ov::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVScript doc;
    doc.Parse(reinterpret_cast<const char*>(data), size);
    for (CVScriptElement* e = doc.GetFirstElement(); e != nullptr; e = CVScript::NextElement(e)) {
        doc.GetFloat(e->GetName(), 0, 0.0f);
        doc.GetString(e->GetName(), 0);
    }
    return 0;
}
