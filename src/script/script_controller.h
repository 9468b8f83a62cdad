// The story script interpreter. AScriptController runs one compiled script
// (script_file.h) frame by frame: each Step executes commands until one hands
// control back to the frame, leaving all presentation to its AScriptOutput.
// Its resumable state lives in a ScriptVariableTable, so a running script can
// be saved and resumed at its last message.
//
// Scripts are outside input: every operand, jump, list and index is checked,
// and a script that breaks a bound stops with an error that names the script
// and the code offset (GetError), instead of running on.
#pragma once

#include "model/script_variables.h"
#include "script/script_file.h"
#include "script/script_output.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::script {

// Interpreter states.
enum ScriptState
{
    SCRIPT_STOPPED = 0,
    SCRIPT_RUNNING = 1,
    SCRIPT_WAIT_CHOICE = 2,
    SCRIPT_WAIT_SKIPPABLE = 3,
    SCRIPT_WAIT_RESULT = 4,
    SCRIPT_WAIT_MINI_GAME = 5,
    SCRIPT_WAIT_CHAIN = 6,
    SCRIPT_WAIT_MUSIC_START = 7,
    SCRIPT_WAIT_MUSIC_STOP = 8,
};

inline constexpr int kScriptMaxTokens = 256;
inline constexpr int kScriptMaxChoices = 10;
inline constexpr int kScriptMaxSwitchLabels = 32;
inline constexpr int kScriptMaxCommandsPerRun = 1000000;
inline constexpr size_t kScriptMaxString = 255;
inline constexpr int kScriptLoadAttempts = 3;

// Reads "/DATA/SCRIPT/<name>.SD" (the name already checked to stay inside the
// data root); false when the file is missing or empty.
using ScriptFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& out)>;
// Replaces the reader of every controller (null: the platform's file layer).
void SetScriptFileReader(ScriptFileReader reader);

class AScriptController
{
public:
    AScriptController();
    virtual ~AScriptController();
    AScriptController(const AScriptController&) = delete;
    AScriptController& operator=(const AScriptController&) = delete;

    // The controller constructed last and still alive (the sound front's end
    // callbacks reach the output through it).
    static AScriptController* Current();

    void SetOutput(AScriptOutput* output) { output_ = output; }
    // The game document whose corps the commands change (by default the
    // process-wide one at construction); null: corps commands do nothing.
    void SetDocument(model::KVORDocument* doc) { document_ = doc; }
    model::KVORDocument* Document() const { return document_; }
    AScriptOutput* GetOutput() const { return output_; }

    virtual bool Start(const char* name, int value);
    // Resumes a saved table (141,596 bytes). Refused, with nothing changed,
    // when its texts are not terminated, its call depth lies outside 0-16 or
    // its resume or return offsets lie outside the script's code.
    virtual bool RestoreState(const model::ScriptVariableTable& saved);
    bool RestoreState(const uint8_t* bytes, size_t size);
    virtual int Step(uint32_t now);
    virtual int Execute(uint32_t now);
    virtual void JumpToLabel(int index);
    virtual bool LoadScript(const char* name);
    virtual bool ReloadScript(const char* name);
    virtual bool ParseScript(std::vector<uint8_t> bytes);
    int GetStartValue() const { return live_.GetStartValue(); }
    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }
    int GetResult() const { return result_; }
    bool IsRunning() const { return state_ != SCRIPT_STOPPED; }
    virtual bool ExecCommand(uint8_t op, uint32_t now);
    bool EvalExpression();
    static bool CompareValues(int32_t a, int32_t op, int32_t b);
    virtual bool ExportVariables() { return false; }
    virtual bool ImportVariables() { return false; }
    void SavePosition();
    void RestorePosition();
    virtual void Resume() { state_ = SCRIPT_RUNNING; }
    virtual void RequestNextScript(const char* name, const char* label, int value)
    {
        (void)name, (void)label, (void)value;
    }

    // Label and offset jumps (the script file's tables).
    void GotoLabel(int index);
    void GotoLabelByName(const char* name);
    bool GotoNamedLabel(const char* name);
    void JumpToOffset(uint32_t offset);
    void UnloadScript();

    // Variables (the live table unless said).
    bool SetVariable(const char* name, int value, bool toSnapshot = false);
    bool GetVariable(const char* name, int* out) const;
    int GetValueAt(int index) const;
    bool SetValueAt(int index, int value) { return live_.SetAt(index, value); }
    model::ScriptVariableTable& GetCampaignTable();
    void ImportCampaignVariables();
    void CopyVariablesForBattle();
    void TakeSnapshot() { snapshot_ = live_; }
    void CopySnapshot(uint8_t* out) const { snapshot_.Write(out); }
    model::ScriptVariableTable& Live() { return live_; }
    const model::ScriptVariableTable& Snapshot() const { return snapshot_; }

    // The window's input of the frame: skip request and choice result (item + 1).
    void SetInput(int skipRequest, int choiceResult)
    {
        skipRequest_ = skipRequest;
        choiceResult_ = choiceResult;
    }

    bool HasError() const { return !error_.empty(); }
    const std::string& GetError() const { return error_; }
    // The current code offset (for reports).
    uint32_t Offset() const { return uint32_t(pc_); }
    size_t CodeSize() const { return image_.bytes.empty() ? 0 : image_.CodeSize(); }
    const ScriptFileImage& Image() const { return image_; }
    // The system save data the commands mark (9,072 bytes).
    static uint8_t* SystemData();
    // The controller's signature (zero-filled; the game controller names
    // itself there). Nothing reads it back.
    const char* Signature() const { return signature_; }
    // The commands one frame may run before the script is stopped with an
    // error (kScriptMaxCommandsPerRun; the fuzzer lowers it to stay quick).
    void SetCommandLimit(int limit) { commandLimit_ = limit > 0 ? limit : kScriptMaxCommandsPerRun; }

protected:
    // Operand readers: past the end of the code they stop the script.
    uint8_t ReadByte();
    int32_t ReadInt32();
    std::string ReadString();
    int32_t ReadValue(int* type = nullptr);
    void Skip(size_t n);
    // Stops the script with an error naming it and the offset; answers false.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Failed() const { return !error_.empty(); }
    // The page a "flag" operand selects: 0 is the shown page.
    static bool ShownPage(int flag) { return flag == 0; }
    void Wait(uint32_t now, int frames);
    bool ReadFile(const char* name, std::vector<uint8_t>& out);
    // Checks a saved table against a script image before anything is changed.
    bool CheckSavedTable(const model::ScriptVariableTable& saved, const ScriptFileImage& image) const;
    void SetChoiceTarget(int item, int label);
    bool ReadChoiceList(int& count, std::vector<std::string>& texts);

    AScriptOutput* output_ = nullptr;
    model::KVORDocument* document_ = nullptr;
    AScriptOutput nullOutput_;
    AScriptOutput& Out() { return output_ ? *output_ : nullOutput_; }

    int state_ = SCRIPT_STOPPED;
    int result_ = 0;
    uint32_t timeMark_ = 0;
    uint32_t waitEnd_ = 0;
    ScriptFileImage image_;
    size_t pc_ = 0; // offset into the code
    int chainLoaded_ = 0;
    model::ScriptVariableTable live_;
    int skipRequest_ = 0;
    int choiceResult_ = 0;
    int choiceTargets_[kScriptMaxChoices] = {};
    int choiceCount_ = 0;
    model::ScriptVariableTable snapshot_;
    bool movieFlag_ = false;
    int32_t savedPosition_ = 0;
    size_t opStart_ = 0;
    std::string error_;
    char signature_[256] = {};
    int commandLimit_ = kScriptMaxCommandsPerRun;

private:
    // The handlers of ExecCommand, one a command (script_commands.cpp).
    struct Commands;
};

// The two whole-array copies between a controller and the hand-over array.
void ExportScriptVariables(AScriptController& controller);
void ImportScriptVariables(AScriptController& controller);

} // namespace ov::script
