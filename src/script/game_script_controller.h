// The game's script controller: the interpreter plus the commands through
// which story scripts change the game itself (the player's corps, the
// campaign records, achievements, the next scenario, mini games and the
// home base). The script window creates exactly this class.
#pragma once

#include "script/script_controller.h"

#include <memory>
#include <string>

namespace ov::model {
struct MyCorpsInfo_t;
}

namespace ov::script {

class GScriptController : public AScriptController
{
public:
    GScriptController();

    void SetOwner(AScriptOwner* owner) { owner_ = owner; }
    void SetStageValue(int v) { stageValue_ = v; }

    bool RestoreState(const model::ScriptVariableTable& saved) override;
    using AScriptController::RestoreState;
    int Step(uint32_t now) override;
    bool LoadScript(const char* name) override;
    bool ExecCommand(uint8_t op, uint32_t now) override;
    bool ExportVariables() override;
    bool ImportVariables() override;
    void RequestNextScript(const char* name, const char* label, int value) override;
    void SetRunning() { state_ = SCRIPT_RUNNING; }
    void SetMiniGameResult(bool won) { SetVariable("MiniGameResult", won ? 1 : 0); }

    // Route 0 or 1 into "routeABC" of the campaign table and the document;
    // any other route is refused.
    bool SetRoute(int route);
    const std::string& GetNextScenarioName() const;
    void SetNextScenarioName(const char* name);
    // Completes a pending chained-script request (run by the next Step).
    bool LoadChainedScript();
    bool HasChainRequest() const { return request_ != nullptr; }

private:
    struct ChainRequest
    {
        std::string name;  // at most 256 characters
        std::string label; // at most 64 characters
        int value = 0;
    };
    // The game commands by a table of handlers (game_script_controller.cpp).
    bool GameCommand(uint8_t op);
    struct GameCommands;
    // Stores the corps into its slot unless a saved corps is being resumed.
    void StoreCorps();
    bool CheckCharacter(int n, const char* command);
    model::MyCorpsInfo_t* Corps();

    int32_t lastCommand_ = -1;
    int stageValue_ = 0;
    AScriptOwner* owner_ = nullptr;
    std::unique_ptr<ChainRequest> request_;
};

} // namespace ov::script
