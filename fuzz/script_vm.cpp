// Fuzz target: the script interpreter with the game commands. The input is
// a script file (or, when it is not one, the code of a script with empty
// tables), run for 200 frames with choices and skips drawn from its bytes.
#include "model/campaign_globals.h"
#include "model/game_document.h"
#include "script/script_file.h"
#include "script/script_runner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace ov;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static model::KVORDocument* doc = new model::KVORDocument();
    std::vector<uint8_t> file(data, data + size);
    script::ScriptFileImage probe;
    if (!script::ParseScriptFile(file, probe)) {
        file.assign(404, 0); // header and four empty tables
        file.insert(file.end(), data, data + size);
    }
    script::SetScriptFileReader([&file](const std::string&, std::vector<uint8_t>& out) {
        out = file;
        return true;
    });
    model::NextScenarioName().clear();

    script::GScriptController controller;
    controller.SetDocument(doc);
    script::ScriptTraceOutput output;
    controller.SetOutput(&output);
    controller.SetOwner(&output);
    // Endless loops stop at the same check, sooner: a million commands of a
    // sanitised build outlast the fuzzer's time limit.
    controller.SetCommandLimit(20000);
    if (controller.Start("FUZZ", size > 0 ? data[0] % 3 : 0)) {
        for (int f = 0; f < 200; ++f) {
            const uint8_t r = size > 0 ? data[size_t(f) % size] : 0;
            controller.SetInput(r & 1, (r >> 1) % 12);
            if (controller.Step(uint32_t(f * 1000 / 30)) || controller.HasError())
                break;
            if (output.Lines().size() > 10000)
                output.ClearLines();
        }
    }
    script::SetScriptFileReader(nullptr);
    return 0;
}
