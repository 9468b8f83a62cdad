// The window that runs a story script (kind 31): it owns the controller and
// the output, feeds the controller the player's input once per frame, keeps
// the speech and choice windows as its children and stores the script's
// state in the save game.
#pragma once

#include "app/script_window.h"
#include "script/game_script_controller.h"
#include "script/game_script_output.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ov::app { class GWinWarning; }

namespace ov::script {

class GWinMessage;
class GWinSCSelect;

// The script's part of a save game. The window writes only these fields;
// every other byte of the record is the save game's own and stays as it is.
namespace script_record {
inline constexpr size_t SIZE = 343876;
inline constexpr size_t START_VALUE = 260;
inline constexpr size_t STAGE_VALUE = 264;
inline constexpr size_t POSITION_1 = 268;
inline constexpr size_t POSITION_2 = 272;
inline constexpr size_t CONTROLLER_MARK = 280;
inline constexpr size_t GLOBAL_VALUE = 284;
inline constexpr size_t SNAPSHOT = 288;
inline constexpr size_t SNAPSHOT_SIZE = 141596;
inline constexpr size_t BACK_LOG = 141884;
inline constexpr size_t BACK_LOG_SIZE = 65208;
inline constexpr size_t DISPLAY = 207092;
inline constexpr size_t FURTHER_VALUE = 337808;
inline constexpr size_t SAVE_BYTES = 343812;
inline constexpr size_t SAVE_BYTES_SIZE = 64;
} // namespace script_record

class GWinScript : public ov::app::GWinScriptBase, public AScriptOwner
{
public:
    static constexpr int MESSAGE_CHILD = 0;
    static constexpr int CHOICE_CHILD = 1;
    static constexpr int BACK_LOG_CHILD = 3;
    static constexpr int WARNING_CHILD = 6;
    static constexpr int WARNING_WIDTH = 400, WARNING_HEIGHT = 148;
    static constexpr int WARNING_MESSAGE = 1;
    static constexpr int HOME_CHILD = 8;

    GWinScript(int width, int height, int x, int y);
    ~GWinScript() override;

    void OnCreate() override;
    void FrameWork(uint32_t time) override;
    // Unless the output is busy or a shown child takes the pointer: a wheel
    // step back asks to skip a skippable wait, and over the shown speech
    // window it also holds the message for the frame; a right click hides
    // the speech window and the next one shows it again. (Left clicks reach
    // the speech window as the pad's decide bit, and the choice window
    // through its list.)
    int ProcessPointer() override;
    // The pointer's input of one frame, as ProcessPointer reads it from pad 0.
    void HandlePointer(int wheel, bool rightClick, int x, int y);
    bool MessageHiddenByClick() const { return messageHiddenByClick_; }

    // A script that cannot be read or is refused is not started (false, one
    // log line, the refusal kept for GetRefusal).
    bool StartScript(const char* name, int value, int entry);
    // Refuses a record whose script state or display state is out of range
    // (false, one log line, nothing changed, the refusal kept). An empty
    // script name in the record's table starts the first story script anew.
    bool RestoreFromSave(const uint8_t* record, size_t size);
    void FillSaveRecord(uint8_t* record, bool snapshotNow);
    // The story screen's save and resume: the save record in the campaign
    // state of the system data. A record that cannot be restored leaves the
    // script stopped with its refusal (the screen tells the player).
    void StoreStateToCampaign() override;
    // Goes on from the campaign's script variables as they stand now (the
    // battle between may have changed them: its events write the stage's
    // clear flag there), at the place the state was stored.
    void RestoreStateFromCampaign() override;
    // The scenario the script's last 'J' named, "" when none is pending.
    std::string GetNextScriptName() const override;
    std::string GetRefusal() const override;

    // The screens' side.
    bool RunScript(const char* name, int first, int second) override
    {
        return StartScript(name, first, second);
    }
    bool IsStopped() const override { return !controller_ || !controller_->IsRunning(); }
    void StopScript() override;
    void StopVoice() override;

    int GetVariableValue(const char* name) const override;
    void ExportVariables() override { controller_->ExportVariables(); }
    void ImportVariables() override { controller_->ImportVariables(); }
    void CopyVariablesForBattle() override { controller_->CopyVariablesForBattle(); }
    // Handed on to the speech window (which shows no difference for it).
    void SetMessageOpacity(int value) override;
    bool GetScriptVariable(const char* name, int* value) const override
    {
        return controller_ && controller_->GetVariable(name, value);
    }
    void SetScriptVariable(const char* name, int value) override
    {
        if (controller_)
            controller_->SetVariable(name, value);
    }
    void SetStageValue(int v);
    void SetPositionValues(int a, int b)
    {
        position1_ = a;
        position2_ = b;
    }
    void SetSkipping(bool on) { output_->SetSkipping(on); }
    void SetAutoWait(int v);
    void SetTextSpeed(int v);
    // The input of the next frame (the pad and pointer handlers and tools).
    void RequestSkip() { skipRequest_ = 1; }
    void SetHeld(bool on) { held_ = on; }
    void SetFirstStoryScript(const std::string& name) { firstStory_ = name; }

    // The script's home command: the home base (child 8, made on first use)
    // is entered; the script waits for its notice.
    void OpenHome(int mode) override;
    // From the home base: 1 resumes the script, 2 goes to the parent (back
    // to the title), 3 resumes it when "Select_Stage_ID" names a stage.
    void OnChildNotify(int child, int code) override;
    ov::app::AWindow* Home() const { return home_; }
    void SetAchievementNotice() override { output_->SetMessageFlag(true); }
    // Called with the home's code before the window acts on it (tools).
    void SetHomeNoticeHook(std::function<void(int code)> hook) { homeHook_ = std::move(hook); }

    GScriptController& Controller() { return *controller_; }
    // Called when a script ends, before the controller unloads it (tools
    // read the variables as the script left them).
    void SetScriptEndHook(std::function<void(GScriptController&)> hook) { endHook_ = std::move(hook); }
    GScriptOutput& Output() { return *output_; }
    GWinMessage* Message() const { return message_; }
    // The warning dialog (child 6), hidden until an owner opens it.
    ov::app::GWinWarning* Warning() const { return warning_; }
    GWinSCSelect* Choice() const { return choice_; }
    // How many times the end of a script was cleaned up.
    int EndCount() const { return endCount_; }
    int AutoWait() const { return autoWait_; }
    int TextSpeed() const { return textSpeed_; }
    // The output's drawing, as the layer callback runs it on the main thread.
    void DrawOutput();

private:
    void OnScriptEnd();
    // Installs the output's drawing as the layer callback (see the .cpp).
    void TakeDrawLayer();
    bool BackLogOpen() const;

    int stage_ = 0, position1_ = 0, position2_ = 0, startValue_ = 0, further_ = 0;
    uint8_t saveBytes_[script_record::SAVE_BYTES_SIZE] = {};
    int skipRequest_ = 0, choiceResult_ = 0;
    GWinMessage* message_ = nullptr;
    GWinSCSelect* choice_ = nullptr;
    ov::app::AWindow* backLog_ = nullptr;
    ov::app::GWinWarning* warning_ = nullptr;
    ov::app::AWindow* home_ = nullptr;
    bool endAtHome_ = false;
    std::function<void(int)> homeHook_;
    std::unique_ptr<GScriptController> controller_;
    std::unique_ptr<GScriptOutput> output_;
    bool held_ = false;
    bool messageHiddenByClick_ = false;
    int endCount_ = 0;
    std::function<void(GScriptController&)> endHook_;
    int autoWait_ = 0, textSpeed_ = 0;
    std::string firstStory_ = "main\\maintk";
    // Held while a script is started or restored (the story screen does
    // that on its loader thread) so the layer callback never draws midway.
    mutable std::recursive_mutex loadLock_;
    std::string refusal_; // what refused the last start or restore (under loadLock_)
};

// Registers kinds 25, 28 and 31 with the window factory.
void RegisterScriptWindowKinds();

} // namespace ov::script
