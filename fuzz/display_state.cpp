// Fuzz target: a saved display state restored by the story output, then run.
#include "script/game_script_output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Restores the input as a saved display state, then runs updates, a page copy and a fade before
// saving and resetting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ov::script;
    std::vector<uint8_t> state(DISPLAY_STATE_SIZE, 0);
    std::copy(data, data + std::min(size, state.size()), state.begin());
    GScriptOutput out;
    GScriptOutput::Services s;
    s.findTexture = [](const std::string&) { return 0; };
    s.releaseTexture = [](int) {};
    out.SetServices(s);
    // A short input is tried at its true length first; if refused, the zero-padded block is tried
    // at full size.
    if (!out.RestoreDisplayState(state.data(), size >= state.size() ? state.size() : size))
        out.RestoreDisplayState(state.data(), state.size());
    for (uint32_t t = 0; t < 8; ++t)
        out.Update(t * 50);
    out.CopyPageToBack();
    out.FadePage(2);
    // The clock starts again at 0 after reaching 350 above.
    for (uint32_t t = 0; t < 3; ++t)
        out.Update(t);
    out.SaveDisplayState();
    out.Reset();
    return 0;
}
