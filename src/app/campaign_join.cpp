/*
 * Decides on a script's request which officers and brokers join, working only through the script's
 * variables. Officers are judged by a required stage or a number of cleared scenarios, brokers by
 * BrokerJoins over their table entries. A join variable is only ever raised from 0 to 1 here, so
 * earlier joins stay. LoadBrokerTable supplies the broker list, and an empty list leaves just the
 * officers to check.
 */
#include "app/campaign_join.h"

#include "app/app_log.h"
#include "model/document_tables.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"

#include <cstdio>
#include <string>

using namespace ov::platform;

namespace ov::app {

namespace {

constexpr size_t OFFICER_MODE_BYTE = 6738;

// An undeclared variable reads as the given default, so an undeclared clear flag means the stage
// isn't cleared.
int Value(const CampaignVariables& vars, const char* name, int missing)
{
    int v = 0;
    return vars.Get(name, &v) ? v : missing;
}

bool StageCleared(const CampaignVariables& vars, int stage)
{
    char name[32];
    std::snprintf(name, sizeof name, "m%03d_clear_flag", stage);
    return Value(vars, name, 0) > 0;
}

} // namespace

bool RunCampaignJoinCheck(CampaignVariables& vars, const ov::model::DocumentTables& tables,
                          const std::vector<BrokerRecord>& brokers)
{
    if (Value(vars, "checkcharactor", 0) != 1)
        return false;
    const int cleared = Value(vars, "scenario_clear_count", 0);
    char name[32];
    // Officer n (1-50) is record n - 1 of the table; the first unnamed record ends the list.
    for (int n = 1; n <= CAMPAIGN_OFFICERS; ++n) {
        std::snprintf(name, sizeof name, "officer%02d", n);
        int joined = 0;
        // Skips names the script doesn't declare and officers whose variable is already nonzero.
        if (!vars.Get(name, &joined) || joined != 0)
            continue;
        const ov::model::OfficerRecord& officer = tables.getOfficer(n - 1);
        if (!officer.Name()[0])
            break;
        const int stage = officer.ScenarioToClear();
        // The mode byte decides what the number means. With 12 stored, zero mode needs
        // m012_clear_flag above 0, while nonzero mode needs scenario_clear_count of at least 12. A
        // stored 0 joins at once in either mode.
        const bool byCount = officer.bytes[OFFICER_MODE_BYTE] != 0;
        if (stage == 0 || (!byCount && StageCleared(vars, stage)) || (byCount && cleared >= stage))
            vars.Set(name, 1);
    }
    for (const BrokerRecord& broker : brokers) {
        std::snprintf(name, sizeof name, "bloker_join%02d", broker.number);
        int joined = 0;
        if (!vars.Get(name, &joined) || joined != 0)
            continue;
        // BrokerJoins takes a plain function pointer, so the lambda captures nothing and gets the
        // variables through the data pointer.
        const auto stageCleared = [](int stage, void* data) {
            return StageCleared(*static_cast<const CampaignVariables*>(data), stage);
        };
        if (BrokerJoins(broker, stageCleared, &vars))
            vars.Set(name, 1);
    }
    vars.Set("checkcharactor", 0);
    return true;
}

std::vector<BrokerRecord> LoadBrokerTable()
{
    std::vector<BrokerRecord> brokers;
    void* data = nullptr;
    const long size = PSystem::LoadFile(BROKER_TABLE_PATH, &data);
    // This reason stands unless the parser runs and replaces it.
    std::string why = "missing";
    if (size <= 0 || !data ||
        !ParseBrokerTable(static_cast<const uint8_t*>(data), size_t(size), brokers, &why))
        AppLog("%s: %s; no broker joins", BROKER_TABLE_PATH, why.c_str());
    // The buffer is freed after a failed parse too; parsed records hold their own copies.
    if (data)
        ShellFree(data);
    return brokers;
}

}  // namespace ov::app
