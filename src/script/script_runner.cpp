/*
 * Parses home answers and drives a controller through a limited number of frames. Each pass reads
 * the state left by the previous step, picks an input for it and steps once, so the input counts
 * in that same frame. The output is also read back: its count of home openings tells the loop when
 * an answer is due.
 */
#include "script/script_runner.h"

#include <cstdlib>

namespace ov::script {

// "3:12,5" gives {3, 12} and {5, -1}. Empty text gives an empty list and true, and one trailing
// comma is accepted, but an empty item before a comma fails. On failure `out` keeps the items read
// before the bad one.
bool ParseHomeAnswers(const std::string& text, std::vector<HomeAnswer>& out)
{
    out.clear();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(at, end - at);
        HomeAnswer a;
        char* stop = nullptr;
        a.command = int(std::strtol(item.c_str(), &stop, 10));
        if (stop == item.c_str())
            return false;
        if (*stop == ':') {
            const char* v = stop + 1;
            a.stage = int(std::strtol(v, &stop, 10));
            if (stop == v)
                return false;
        }
        if (*stop != '\0')
            return false;
        out.push_back(a);
        at = end + 1;
    }
    return true;
}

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
    size_t nextHome = 0;
    // The count is never reset here, so openings made before the loop are taken as answered.
    int homesAnswered = output.HomeOpens();
    for (int f = 0; f < options.frames; ++f) {
        output.SetFrame(f);
        const int state = controller.GetState();
        int choice = 0;
        // Other commands may wait for a result too; only a risen count marks this wait as the home
        // base's. Such an answer uses nothing from the choice list.
        if (options.answerHome && state == SCRIPT_WAIT_RESULT && output.HomeOpens() > homesAnswered) {
            homesAnswered = output.HomeOpens();
            if (nextHome >= options.homeAnswers.size()) {
                output.Note("home.Title", {});
                r.end = ScriptRunEnd::ReturnToTitle;
                r.result = controller.GetResult();
                r.frames = f;
                return r;
            }
            const HomeAnswer& a = options.homeAnswers[nextHome++];
            controller.SetVariable("COMMAND_ID", a.command);
            if (a.stage != -1)
                controller.SetVariable("Select_Stage_ID", a.stage);
            output.Note("home.Answer", {a.command, a.stage});
            choice = 1;
        } else if (state == SCRIPT_WAIT_CHOICE || state == SCRIPT_WAIT_RESULT || state == SCRIPT_WAIT_MINI_GAME)
            choice = nextChoice < options.choices.size() ? options.choices[nextChoice++] : 1;
        controller.SetInput(0, choice);
        // Widened first, since f * 1000 overflows an int after frame 2,147,483. Frames 1, 2 and 3
        // run at 33, 66 and 100 ms.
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
