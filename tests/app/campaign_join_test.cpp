// The story's campaign check: officers join by their required stage (by the
// stage's clear flag or by the count of cleared stages), the walk ends at the
// first unnamed officer, brokers join by their table, and the request clears.
#include "app/campaign_join.h"

#include "engine/core/data_file.h"
#include "host/base/text_code.h"
#include "model/document_parts.h"
#include "model/game_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace ov::app;
using namespace ov::core;


namespace {

using ov::model::OfficerRecord;

struct MapVariables : CampaignVariables
{
    std::map<std::string, int> v;
    bool Get(const char* name, int* value) const override
    {
        auto it = v.find(name);
        if (it == v.end())
            return false;
        *value = it->second;
        return true;
    }
    void Set(const char* name, int value) override
    {
        if (v.count(name))
            v[name] = value;
    }
};

OfficerRecord Officer(const char* name, int stage, bool byCount)
{
    OfficerRecord r;
    std::strcpy(reinterpret_cast<char*>(&r.bytes[2]), name);
    r.bytes[6736] = uint8_t(stage);
    r.bytes[6738] = byCount;
    return r;
}

TEST(CampaignJoin, OfficersAndBrokersJoinByTheirStages)
{
    ov::model::KVORDocument doc;
    auto& t = doc.tables();
    t.setOfficer(0, Officer("A", 0, false)); // no stage: joins
    t.setOfficer(1, Officer("B", 4, false)); // stage 4 cleared
    t.setOfficer(2, Officer("C", 5, false)); // stage 5 not cleared
    t.setOfficer(3, Officer("D", 2, true));  // two stages cleared, 2 needed
    t.setOfficer(4, Officer("E", 3, true));  // 3 needed
    t.setOfficer(5, Officer("", 0, false));  // officer06: the list ends here
    t.setOfficer(6, Officer("G", 0, false));
    MapVariables vars;
    vars.v = {{"checkcharactor", 1},  {"scenario_clear_count", 2},
              {"m004_clear_flag", 1}, {"m007_clear_flag", 1},
              {"officer01", 0},       {"officer02", 0},
              {"officer03", 0},       {"officer04", 0},
              {"officer05", 0},       {"officer06", 0},
              {"officer07", 0},       {"bloker_join01", 0},
              {"bloker_join02", 0},   {"bloker_join03", 0},
              {"bloker_join04", 1}};
    std::vector<BrokerRecord> brokers(4);
    brokers[0].number = 1;
    brokers[0].entries = {{3854, 999}}; // at once
    brokers[1].number = 2;
    brokers[1].entries = {{3894, 5}, {3801, 7}}; // the second entry's stage is cleared
    brokers[2].number = 3;
    brokers[2].entries = {{3854, 0}}; // never
    brokers[3].number = 4;
    brokers[3].entries = {{3854, 999}}; // joined already

    ASSERT_TRUE(RunCampaignJoinCheck(vars, t, brokers));
    const std::map<std::string, int> want = {{"officer01", 1},     {"officer02", 1},     {"officer03", 0},
                                             {"officer04", 1},     {"officer05", 0},     {"officer07", 0},
                                             {"bloker_join01", 1}, {"bloker_join02", 1}, {"bloker_join03", 0},
                                             {"bloker_join04", 1}, {"checkcharactor", 0}};
    for (const auto& [name, value] : want)
        EXPECT_EQ(value, vars.v[name]) << name;
    EXPECT_FALSE(RunCampaignJoinCheck(vars, t, brokers)) << "no request, no check";
}

TEST(CampaignJoin, TheDemoBrokerTable)
{
    const std::string old = GetDataRoot();
    SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    const std::vector<BrokerRecord> brokers = LoadBrokerTable();
    SetDataRoot(old.c_str());
    ASSERT_EQ(4u, brokers.size());
    EXPECT_EQ(2, brokers[1].number);
    EXPECT_EQ((std::vector<std::pair<uint16_t, uint16_t>>{{3894, 2}, {3801, 3}}), brokers[1].entries);
    EXPECT_EQ(ov::ConvertTextLossy(ov::TextCode::Cp932, ov::TextCode::Utf8, "北方重工"), brokers[1].name);
    EXPECT_EQ(4, brokers[3].number);
}

} // namespace
