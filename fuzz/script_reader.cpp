// Fuzz target: the story script reader, and the dumper and assembler behind
// it. Whatever the reader accepts must dump to a source that builds back to
// the very same bytes.
#include "harness/script/script_asm.h"
#include "script/script_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace ov::script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ScriptFileImage image;
    if (!ParseScriptFile(bytes, image))
        return 0;
    std::vector<uint8_t> again;
    std::string error;
    if (!AssembleScript(DumpScript(image), again, error) || again != bytes)
        std::abort();
    return 0;
}
