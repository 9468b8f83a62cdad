// DocumentTables: the data tables read by initialize: lands, armaments, weapons, research and
// development, rule classes, production definitions, skills, character templates,
// officers, scenario and training information and the invest table. Nothing in a
// game writes them except the loaders (and the stage set-up's default rule options).
#pragma once

#include "model/corps_record.h"
#include "model/land_table.h"
#include "model/rule_tables.h"
#include "model/skill_bonus.h"
#include "model/weapon_info.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ov::model {

// Officer records are kept as their 6,803 stored bytes (words converted).
struct OfficerRecord
{
    std::array<uint8_t, kOfficerRecordSize> bytes{};
    int Number() const { return bytes[0] | (bytes[1] << 8); }
    const char* Name() const { return reinterpret_cast<const char*>(&bytes[2]); }
    int ScenarioToClear() const { return bytes[6736] | (bytes[6737] << 8); }
    // The operator's shape: portrait number and 54 messages of 124 bytes.
    static constexpr int kMessageCount = 54;
    static constexpr size_t kMessageOffset = 36, kMessageSize = 124;
    int Portrait() const { return bytes[34] | (bytes[35] << 8); }
};

struct ScenarioInfoRecord
{
    std::array<uint8_t, kScenarioInfoSize> bytes{};
    int Number() const { return bytes[0] | (bytes[1] << 8); }
    const char* Title() const { return reinterpret_cast<const char*>(&bytes[2]); }
};

struct TrainingInfoRecord
{
    std::array<uint8_t, kTrainingInfoSize> bytes{};
    int Number() const { return bytes[0] | (bytes[1] << 8); }
    const char* Title() const { return reinterpret_cast<const char*>(&bytes[2]); }
};

struct InvestRecord
{
    std::array<uint8_t, kInvestRecordSize> bytes{};
    float Factor(int level) const; // float at 81 + 4 x level, levels 0-9
};

class DocumentTables
{
public:
    DocumentTables()
        : characterTemplatesOwner_(std::make_unique<std::array<CharacterRecord, kCharacterCapacity>>()),
          characterTemplates_(*characterTemplatesOwner_)
    {
    }
    DocumentTables(const DocumentTables&) = delete;
    DocumentTables& operator=(const DocumentTables&) = delete;

    const LandRecord& getLandInfo(int number) const;
    int getLandCount() const { return lands_.count; }
    const SpecialLands& getSpecialLands() const { return lands_.special; }
    // The armament of number 1..count; null otherwise.
    const ArmamentRecord* getArmament(int number) const;
    int getArmamentCount() const { return arms_.count; }
    int getArmamentIndexEntry(int n) const { return (n >= 0 && n < kArmamentIndexSize) ? arms_.index[n] : 0; }
    void setArmamentIndexEntry(int n, int v);
    int findArmament(const char* name, const char* secondName, int excluded) const
    {
        return FindArmament(arms_, name, secondName, excluded);
    }
    // 9999 reads as 3873; an unknown number gives the first record.
    const WeaponInfo_t& getWeaponInfo(int number) const;
    const WeaponInfo_t& getWeaponInfoUnadjusted(int number) const { return getWeaponInfo(number); }
    bool isWeaponKnown(int number) const;
    int getWeaponIndexEntry(int number) const;
    void setWeaponIndexEntry(int number, int value);
    int getWeaponCount() const { return weapons_.count; }
    const WeaponInfo_t& getWeaponAt(int position) const { return weapons_.records[position]; }
    const char* findWeaponName(const char* text) const { return weapons_.names.Find(text); }
    static const char* getUnitTypeName(int unitType);
    const ResearchRecord& getResearchRecord(int weaponNumber) const;
    const DevelopRecord* findDevelopRecord(int weaponNumber) const;
    int getDevelopLevel(int weaponNumber, int64_t points) const;
    int64_t getNextDevelopThreshold(int weaponNumber, int64_t points) const;
    int64_t getPrevDevelopThreshold(int weaponNumber, int64_t points) const;
    const RuleClassRecord& getRuleClass(int c) const { return ruleClasses_[c & 3]; }
    const ProductionDefRecord& getProductionDef(int i) const { return productionDefs_[i]; }
    const ProductionDefRecord* findProductDef(int key) const;
    // The first skill with the number, else a zeroed stand-by record.
    const SkillRecord& findSkill(int number) const;
    const SkillRecord& getSkillAt(int i) const { return skills_[i]; }
    const CharacterRecord& getCharacterTemplate(int n) const { return characterTemplates_[n]; }
    void setCharacterTemplate(int n, const CharacterRecord& r);
    const OfficerRecord& getOfficer(int n) const { return officers_[n]; }
    int getOfficerCount() const;
    void setOfficer(int n, const OfficerRecord& r);
    static int getFixedValue501(const WeaponInfo_t*) { return 501; }
    const ScenarioInfoRecord& getScenarioInfo(int i) const { return scenarioInfo_[i]; }
    int getScenarioInfoCount() const { return scenarioInfoCount_; }
    const TrainingInfoRecord& getTrainingInfo(int i) const { return trainingInfo_[i]; }
    int getTrainingInfoCount() const { return trainingInfoCount_; }
    const InvestRecord& getInvestRecord(int i) const { return invest_[i]; }
    // Row i (0-8) of the investment table; other rows do nothing.
    void setInvestRecord(int i, const InvestRecord& r)
    {
        if (i >= 0 && i < kInvestRows)
            invest_[size_t(i)] = r;
    }
    // The mission records as a whole (at most kScenarioInfoCapacity are kept).
    void setScenarioInfo(std::vector<ScenarioInfoRecord> records)
    {
        if (records.size() > size_t(kScenarioInfoCapacity))
            records.resize(size_t(kScenarioInfoCapacity));
        scenarioInfo_ = std::move(records);
        scenarioInfoCount_ = int(scenarioInfo_.size());
    }
    int getDevelopCount() const { return developCount_; }
    const DevelopRecord& getDevelopAt(int i) const { return develop_[i]; }
    int getResearchCount() const { return researchCount_; }
    static bool landHasFlagA(int land);
    static bool landHasFlagB(int land);
    // The option block of class rule record 0, which the stage set-up writes.
    std::array<uint8_t, kRuleOptionBlockSize>& defaultRuleOptions() { return ruleClasses_[0].options; }

private:
    friend class KVORDocument;

    LandTable lands_;
    ArmamentTable arms_;
    WeaponTable weapons_;
    std::array<ResearchRecord, kResearchCapacity> research_{};
    int researchCount_ = 0;
    std::array<RuleClassRecord, 4> ruleClasses_{};
    std::array<ProductionDefRecord, 24> productionDefs_{};
    std::array<SkillRecord, kSkillCount> skills_{};
    mutable SkillRecord skillStandBy_{};
    std::unique_ptr<std::array<CharacterRecord, kCharacterCapacity>> characterTemplatesOwner_;
    std::array<CharacterRecord, kCharacterCapacity>& characterTemplates_;
    std::array<OfficerRecord, kOfficerCapacity> officers_{};
    std::vector<DevelopRecord> develop_;
    int developCount_ = 0;
    std::vector<ScenarioInfoRecord> scenarioInfo_;
    int scenarioInfoCount_ = 0;
    std::vector<TrainingInfoRecord> trainingInfo_;
    int trainingInfoCount_ = 0;
    std::array<InvestRecord, kInvestRows> invest_{};
};

} // namespace ov::model
