// A headless script output and owner that record every call as one line of
// text ("<frame> <operation> <arguments>", texts quoted in UTF-8), for the
// script runner tool and the tests. Messages are always ready and nothing
// is ever busy, so a script runs as fast as its waits allow.
#pragma once

#include "script/script_output.h"

#include <functional>
#include <string>
#include <vector>

namespace ov::script {

class ScriptTraceOutput : public AScriptOutput, public AScriptOwner
{
public:
    void SetFrame(int frame) { frame_ = frame; }
    const std::vector<std::string>& Lines() const { return lines_; }
    void ClearLines() { lines_.clear(); }
    // Called with each line as it is recorded (besides keeping it).
    void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    void Note(const char* op, std::initializer_list<ScriptArg> args) override;

    void ExternalChoiceCount(int n) override { Note("owner.ExternalChoiceCount", {n}); }
    void ExternalChoiceText(int i, const char* text) override { Note("owner.ExternalChoiceText", {i, text}); }
    void ExternalChoiceOpen() override { Note("owner.ExternalChoiceOpen", {}); }
    void OpenHome(int mode) override
    {
        ++homeOpens_;
        Note("owner.OpenHome", {mode});
    }
    // How many times the script went to the home base.
    int HomeOpens() const { return homeOpens_; }
    void StartMiniGame() override { Note("owner.StartMiniGame", {}); }

    // A Shift-JIS text as a quoted UTF-8 string with escapes.
    static std::string Quote(const std::string& sjis);

private:
    int frame_ = 0;
    int homeOpens_ = 0;
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> sink_;
};

} // namespace ov::script
