// The story's campaign check: when a script sets "checkcharactor" to 1, the
// story screen decides which officers and arms brokers join the corps, from
// the officers' required stages, the brokers' table and the script's
// per-stage clear flags, and clears the request.
#pragma once

#include "app/broker_table.h"

#include <vector>

namespace ov::model {
class DocumentTables;
}

namespace ov::app {

// The script variables the check reads and writes. Get answers false for a
// name the running script does not declare.
class CampaignVariables
{
public:
    virtual ~CampaignVariables() = default;
    virtual bool Get(const char* name, int* value) const = 0;
    virtual void Set(const char* name, int value) = 0;
};

constexpr int CAMPAIGN_OFFICERS = 50;

// Runs the check when "checkcharactor" is 1; true when it ran.
bool RunCampaignJoinCheck(CampaignVariables& vars, const ov::model::DocumentTables& tables,
                          const std::vector<BrokerRecord>& brokers);
// The brokers' table from the data root; empty (one log line) when it is
// missing or holds no whole record.
std::vector<BrokerRecord> LoadBrokerTable();

}  // namespace ov::app
