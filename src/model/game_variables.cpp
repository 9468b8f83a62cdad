#include "model/game_variables.h"

#include "model/game_document.h"
#include "model/turn_state.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace ov::model {

namespace {

constexpr size_t kSavedOptionCount = 62;

// The script thread writes, the main thread reads: one lock for both tables.
struct CampaignState
{
    std::mutex lock;
    std::map<std::string, int> variables;
    std::vector<uint8_t> slotOptions;
    std::array<PreGameSideSetting, 8> sideSettings{};
};

CampaignState& State()
{
    static CampaignState state;
    return state;
}

} // namespace

bool GetGameVariable(const char* name, int& out)
{
    if (!name)
        return false;
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    auto it = st.variables.find(name);
    if (it == st.variables.end())
        return false;
    out = it->second;
    return true;
}

void SetGameVariable(const char* name, int value)
{
    if (!name)
        return;
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    st.variables[name] = value;
}

void ClearGameVariables()
{
    CampaignState& st = State();
    std::lock_guard<std::mutex> hold(st.lock);
    st.variables.clear();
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
