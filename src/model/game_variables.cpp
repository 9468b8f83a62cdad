#include "model/game_variables.h"

#include "model/game_document.h"
#include "model/script_variables.h"
#include "model/turn_state.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace ov::model {

namespace {

constexpr size_t kSavedOptionCount = 62;

// The script thread writes, the main thread reads: one lock for both tables.
struct CampaignState
{
    std::mutex lock;
    std::vector<uint8_t> slotOptions;
    std::array<PreGameSideSetting, 8> sideSettings{};
};

CampaignState& State()
{
    static CampaignState state;
    return state;
}

} // namespace

// The campaign's named values live in the script variable table of the
// campaign (the running controller's campaign table, else the global state).
bool GetGameVariable(const char* name, int& out)
{
    if (!name)
        return false;
    int32_t v = 0;
    if (!GetCampaignVariables().GetByName(name, &v))
        return false;
    out = v;
    return true;
}

// A name the table does not hold yet is declared in its first free entry
// (the screens' and tests' way of seeding a campaign value).
void SetGameVariable(const char* name, int value)
{
    if (!name || !*name)
        return;
    ScriptVariableTable& table = GetCampaignVariables();
    if (table.SetByName(name, value))
        return;
    table.Declare(table.Find(""), name, value);
}

void ClearGameVariables()
{
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    GetCampaignVariables().ClearVariables();
    st.slotOptions.clear();
    st.sideSettings = {};
}

void SetSavedSlotOptions(const std::vector<uint8_t>& values)
{
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    st.slotOptions.assign(values.begin(),
                          values.begin() + std::ptrdiff_t(std::min(values.size(), kSavedOptionCount)));
}

std::vector<uint8_t> GetSavedSlotOptions()
{
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    return st.slotOptions;
}

void ApplySavedOptionsToDocument(KVORDocument& doc)
{
    std::vector<uint8_t> values = GetSavedSlotOptions();
    auto& options = doc.turn().ruleOptions();
    // Option n is byte n + 1 of the block.
    for (size_t i = 0; i < values.size(); ++i)
        options[i + 2] = values[i];
}

PreGameSideSetting GetPreGameSideSetting(int side)
{
    if (side < 0 || side > 7)
        return {};
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    return st.sideSettings[size_t(side)];
}

void SetPreGameSideSetting(int side, const PreGameSideSetting& setting)
{
    if (side < 0 || side > 7)
        return;
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    st.sideSettings[size_t(side)] = setting;
}

} // namespace ov::model
