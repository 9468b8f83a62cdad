// Research bonuses, rule classes (named sets of the 52 rule options),
// production definitions, skills and the binary tables of the home base.
#pragma once

#include "model/model_log.h"
#include "model/table_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::model {

// Research record (64 bytes): value 0, then five bonuses (ammunition, movement,
// fuel percent, layer rating, set value) for each of the three levels.
inline constexpr std::size_t kResearchRecordSize = 64;
inline constexpr int kResearchCapacity = 800;
struct ResearchRecord
{
    std::array<int32_t, 16> values{};
    int Bonus(int level, int kind) const { return values[1 + 5 * level + kind]; }
};
// Reads whole 64-byte records (at most kResearchCapacity); a short tail is reported.
int ParseResearchTable(const uint8_t* data, std::size_t size,
                       std::array<ResearchRecord, kResearchCapacity>& out, LoadProblems& problems);

inline constexpr int kRuleOptionCount = 52;
inline constexpr std::size_t kRuleOptionBlockSize = 78;
struct RuleClassRecord
{
    std::array<char, 32> name{}, date{}, time{};
    std::array<uint8_t, kRuleOptionBlockSize> options{}; // byte 0 class, byte n + 1 option n
    // Option n of the class (0 outside the block).
    int option(int n) const { return n >= 0 && std::size_t(n) + 1 < options.size() ? options[std::size_t(n) + 1] : 0; }
};
// Reads key=value lines into the record; false when a line matched no key
// (which ends the reading of the rule classes).
bool ParseRuleClass(TextTableFile& file, RuleClassRecord& rec, int classNo, LoadProblems& problems);

struct ProductionDefRecord
{
    std::array<char, 64> name{}, date{}, time{};
    uint8_t key = 0;
    uint8_t airShare = 0, landShare = 0, seaShare = 0;
};
void ParseProductionDef(TextTableFile& file, ProductionDefRecord& rec, LoadProblems& problems);
// Shares below 100 in sum give the rest to land; above 100 are scaled down to sum 100.
void NormaliseShares(ProductionDefRecord& rec);

// Skill record (183 bytes in the file and in memory).
inline constexpr std::size_t kSkillRecordSize = 183;
inline constexpr int kSkillCount = 25;
struct SkillRecord
{
    uint16_t number = 0;
    std::array<char, 33> name{};
    int8_t moveBonus = 0, move2Bonus = 0;
    std::array<int8_t, 5> sightBonus{};
    int8_t armsValue2Bonus = 0;
    std::array<int8_t, 5> attackBonus{};
    int8_t ratingBonus = 0;
    int8_t skillValueA = 0;
    int8_t spare50 = 0;
    int8_t slotCountBonus = 0;
    int8_t percentBonus = 0;
    int8_t skillValueB = 0;
    uint8_t proportional = 0;
    std::array<char, 125> description{};
    std::array<uint8_t, 3> tail{};

    bool IsAdditive() const { return proportional == 0; }
    bool IsBlockedA() const { return false; }
    bool IsBlockedB() const { return false; }
};
void ReadSkillRecord(const uint8_t* bytes, SkillRecord& s);
void WriteSkillRecord(const SkillRecord& s, uint8_t* bytes);

// Fixed-size binary tables of the home base.
inline constexpr std::size_t kDevelopRecordSize = 14;
inline constexpr int kDevelopCapacity = 6000;
struct DevelopRecord
{
    uint16_t weaponNo = 0;
    std::array<uint32_t, 3> thresholds{};
};
inline constexpr std::size_t kScenarioInfoSize = 1158;
inline constexpr std::size_t kTrainingInfoSize = 1186;
inline constexpr int kScenarioInfoCapacity = 300;
inline constexpr std::size_t kInvestRecordSize = 157;
inline constexpr int kInvestRows = 9;
inline constexpr std::size_t kOfficerRecordSize = 6803;
inline constexpr int kOfficerCapacity = 50;
inline constexpr std::size_t kCharaFileRecordSize = 91;
inline constexpr std::size_t kSoldierFileRecordSize = 10;
inline constexpr int kSoldierCount = 300;

} // namespace ov::model
