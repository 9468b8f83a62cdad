#include "script/script_runner.h"

namespace ov::script {

ScriptRunResult RunScript(GScriptController& controller, ScriptTraceOutput& output,
                          const ScriptRunOptions& options)
{
    ScriptRunResult r;
    output.SetFrame(0);
    bool started = options.restore ? controller.RestoreState(options.restore->data(), options.restore->size())
                                   : controller.Start(options.name.c_str(), options.startValue);
    if (!started) {
        r.end = ScriptRunEnd::Error;
        r.error = controller.HasError() ? controller.GetError() : "cannot start " + options.name;
        return r;
    }
    if (!options.restore && options.entry >= 0)
        controller.JumpToLabel(options.entry);
    size_t nextChoice = 0;
    for (int f = 0; f < options.frames; ++f) {
        output.SetFrame(f);
        const int state = controller.GetState();
        int choice = 0;
        if (state == SCRIPT_WAIT_CHOICE || state == SCRIPT_WAIT_RESULT || state == SCRIPT_WAIT_MINI_GAME)
            choice = nextChoice < options.choices.size() ? options.choices[nextChoice++] : 1;
        controller.SetInput(0, choice);
        const int ended = controller.Step(uint32_t(int64_t(f) * 1000 / 30));
        r.frames = f + 1;
        if (controller.HasError()) {
            r.end = ScriptRunEnd::Error;
            r.error = controller.GetError();
            return r;
        }
        // A script stopped by a command (the preview end) has ended too.
        if (ended || !controller.IsRunning()) {
            r.end = ScriptRunEnd::Ended;
            r.result = controller.GetResult();
            return r;
        }
    }
    r.end = ScriptRunEnd::Timeout;
    return r;
}

} // namespace ov::script
