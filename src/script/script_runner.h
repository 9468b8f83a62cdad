// Runs a story script headless, frame by frame, with scripted input: the
// engine of the `sdrun` tool and of the script tests.
//
// Frame f runs at f x 1000 / 30 ms. A script waiting for a choice, a result
// or a mini game at the start of a frame gets the next value of the choice
// list (1 when the list is used up); messages advance and chained loads
// complete on the next frame. With answerHome set, the home base is played
// by the answer list: each home command takes the next answer ("COMMAND_ID"
// and, when given, "Select_Stage_ID") and the script goes on; with none left
// the run ends as a return to the title.
#pragma once

#include "script/game_script_controller.h"
#include "script/script_trace_output.h"

#include <string>
#include <vector>

namespace ov::script {

// What the player does in the home base: the command the script reads in
// "COMMAND_ID" and, unless -1, the stage chosen ("Select_Stage_ID").
struct HomeAnswer
{
    int command = 0;
    int stage = -1;
};
// "C[:V],..." into answers; false for a malformed list.
bool ParseHomeAnswers(const std::string& text, std::vector<HomeAnswer>& out);

struct ScriptRunOptions
{
    std::string name;
    int startValue = 0;
    int entry = -1;           // an entry point to start at, -1 the code's start
    std::vector<int> choices; // taken in order, then 1
    int frames = 3000;
    const std::vector<uint8_t>* restore = nullptr; // a saved table to resume instead of starting
    bool answerHome = false;
    std::vector<HomeAnswer> homeAnswers;
};

enum class ScriptRunEnd
{
    Ended,
    ReturnToTitle, // the home base went back to the title
    Error,
    Timeout,
};

struct ScriptRunResult
{
    ScriptRunEnd end = ScriptRunEnd::Timeout;
    int result = 0;
    int frames = 0;
    std::string error;
};

// `controller` must have `output` attached as output and owner.
ScriptRunResult RunScript(GScriptController& controller, ScriptTraceOutput& output,
                          const ScriptRunOptions& options);

} // namespace ov::script
