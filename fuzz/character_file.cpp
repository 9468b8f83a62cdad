// Fuzz target: a character file as the story output loads and shows it.
#include "script/game_script_output.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Serves the input as the file behind a shown character, then steps through ten expressions and
// saves the display state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ov::script::GScriptOutput;
    GScriptOutput out;
    GScriptOutput::Services s;
    // Gives -1 to 5 by name length: 8 characters give 0, 7 or 14 give -1.
    s.findTexture = [](const std::string& name) { return static_cast<int>(name.size() % 7) - 1; };
    s.releaseTexture = [](int) {};
    s.readFile = [&](const std::string&, std::vector<uint8_t>& bytes) {
        bytes.assign(data, data + size);
        return true;
    };
    out.SetServices(s);
    out.Init();
    out.ShowCharacter(true, 1, "FUZZ.chr", static_cast<int>(size % 10));
    out.Update(0);
    for (int e = 0; e < 10; ++e)
    {
        out.SetExpression(true, 1, e);
        // Time restarts at 0 for each expression and runs to 120.
        for (uint32_t t = 0; t < 4; ++t)
            out.Update(t * 40);
    }
    out.CopyPageToBack();
    out.SaveDisplayState();
    return 0;
}
