// The script window as the screens use it: the story, the opening and the
// intermission run a named script in it and watch for its end. The script
// interpreter's window registers itself for window kind 31; until then a
// stand-in stops a few frames after each start.
#pragma once

#include "app/gwindow.h"

#include <string>

namespace ov::app {

constexpr int KIND_SCRIPT_WINDOW = 31;

class GWinScriptBase : public GWindow
{
public:
    GWinScriptBase(int width, int height, int x, int y) : GWindow(width, height, x, y) {}
    virtual void SetDisplayMode(int mode) { (void)mode; }
    // Starts the script file (Shift-JIS name, "\" separated).
    virtual bool RunScript(const char* name, int first, int second) = 0;
    virtual bool IsStopped() const = 0;
    virtual void StopScript() {}
    virtual void StopVoice() {}
    // The script state into (and out of) the campaign state of the system data.
    virtual void StoreStateToCampaign() {}
    virtual void RestoreStateFromCampaign() {}
    virtual void StartController() {}
    // 1 when the script ended the campaign; the next script's name, or "".
    virtual int GetEndKind() const { return 0; }
    // What refused the script last started, restored or run, named for the
    // player ("" when nothing did): a script file missing or damaged, a saved
    // script state out of range, a fault while the script ran.
    virtual std::string GetRefusal() const { return std::string(); }
    virtual std::string GetNextScriptName() const { return std::string(); }
    // The running script's variables by name; false for a name it does not declare.
    virtual bool GetScriptVariable(const char* name, int* value) const
    {
        (void)name, (void)value;
        return false;
    }
    virtual void SetScriptVariable(const char* name, int value) { (void)name, (void)value; }

    // What the tactical screen's scenario events use. A script of an event
    // starts with RunScript (path, 4, -1) and runs while !IsStopped().
    // A variable's value, 0 for a name the script does not declare.
    virtual int GetVariableValue(const char* name) const
    {
        int v = 0;
        return GetScriptVariable(name, &v) ? v : 0;
    }
    // Stores a value; a name ending in " inc" or " dec" adds it to or takes
    // it from the current value (the name is cut at its first blank). False
    // when the script declares no such name.
    bool SetVariableText(const char* name, int value);
    // The live variables into the exported copy and back.
    virtual void ExportVariables() {}
    virtual void ImportVariables() {}
    // The live variables into the battle's copy (when a battle is set up).
    virtual void CopyVariablesForBattle() {}
    virtual void SetMessageOpacity(int value) { (void)value; }
    // An achievement was unlocked on a page over the script: the message
    // window's next key press goes to the achievement notice.
    virtual void SetAchievementNotice() {}
};

// The child as a script window, or null.
GWinScriptBase* AsScriptWindow(AWindow* window);

// The stand-in made for kind 31 while no interpreter is registered.
class StandinScriptWindow : public GWinScriptBase
{
public:
    static constexpr int RUN_FRAMES = 3;
    StandinScriptWindow(int width, int height, int x, int y) : GWinScriptBase(width, height, x, y) {}
    bool RunScript(const char* name, int, int) override;
    bool IsStopped() const override { return framesLeft_ <= 0; }
    void StopScript() override { framesLeft_ = 0; }
    void FrameWork(uint32_t time) override;
    const std::string& LastScript() const { return script_; }

private:
    int framesLeft_ = 0;
    std::string script_;
};

}  // namespace ov::app
