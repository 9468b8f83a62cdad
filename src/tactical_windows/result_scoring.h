// The rating of a scenario for one side: the result-point table
// (DATA/SLG/RESULT_POINT.DAT), the four categories (basic, destruction,
// defence, occupation) with their scores and maxima, ranks, multiplier and
// bonus, the share charts, and the write-back of the battle into the
// player's corps. The results window (GWinResult) shows what these compute.
//
// Names: a side's result state is SideRecord::result; a hangar unit's
// state is its name kind; the alternate weapon of a weapon is its upgrade
// target; a member's percentage value is CharacterRecord::conditionValue,
// a troop's its condition; a loss log entry names the destroying side in its
// kind byte (side + 1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::tactical_windows {

namespace resultscore {

constexpr size_t kResultPointRecordSize = 38;
constexpr int kBaseKeyOffset = 10000;

struct ResultPointRecord
{
    uint16_t key = 0; // a weapon number, or 10000 + a terrain number
    std::array<uint8_t, 32> reserved{};
    uint16_t points = 0;
    uint16_t extra = 0;
};

// Size / 38 records, a remainder ignored; never reads past size.
std::vector<ResultPointRecord> ParseResultPoints(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteResultPoints(const std::vector<ResultPointRecord>& records);
// The first record of the key, or null.
const ResultPointRecord* FindResultPoint(const std::vector<ResultPointRecord>& table, int key);
// Its points, 0 for a key without a record.
int PointsOf(const std::vector<ResultPointRecord>& table, int key);

// Result states of a side.
constexpr int kStateVictory = 0, kStateDefeat = 1, kStateWithdrawal = 3, kStateUndecided = -1;

enum class Rank
{
    S,
    A,
    B,
    C,
    D,
    F,
    DefLine, // the defence row of a side without allies
};
const char* RankPicture(Rank rank);
char RankLetter(Rank rank);

// Ratios and bounds in single precision: each bound belongs to the higher step.
float RowRatio(int score, int maximum);
float TotalRatio(int scoreSum, int maximumSum);
Rank RankOf(int resultState, float ratio);
float MultiplierOf(int resultState, float ratio);
std::string MultiplierText(float multiplier);
int BonusOf(int scoreSum, float multiplier);
// The grade percentage the corps grade counter is picked by: total ratio x 100, 0-100.
int GradePercentage(float totalRatio);
// The corps grade counter (0-6) a grade percentage raises.
int GradeCounterOf(int gradePercentage);
// Speed points of the basic category at turn t (no lower bound).
int SpeedPoints(int resultState, int turn);

// One listed entry of a details tab: a weapon or terrain number, its name,
// its points, whether it counts as left (the defence tab colours the rest).
struct TabEntry
{
    int number = 0;
    std::string name;
    int points = 0;
    bool left = true;
};

struct TabResult
{
    int score = 0, maximum = 0;
    std::vector<TabEntry> entries;
    // Tab 0: outcome points, outcome mark (0 victory, 1 defeat, 3 withdrawal,
    // -1 none), turn, speed points, units left, units in all, survival points.
    // Tab 1: enemy air, ground and sea units left. Tab 2: units left, in all.
    // Tab 3: bases held by others, neutral bases.
    std::array<int, 8> figures{};
};

TabResult BasicTab(ov::model::KVORDocument& doc, int side);
TabResult DestructionTab(ov::model::KVORDocument& doc, int side, const std::vector<ResultPointRecord>& table);
TabResult DefenceTab(ov::model::KVORDocument& doc, int side, const std::vector<ResultPointRecord>& table);
TabResult OccupationTab(ov::model::KVORDocument& doc, int side, const std::vector<ResultPointRecord>& table);
TabResult BuildTab(ov::model::KVORDocument& doc, int tab, int side, const std::vector<ResultPointRecord>& table);

// The whole evaluation of the four tabs.
struct Evaluation
{
    std::array<int, 4> scores{}, maxima{};
    std::array<float, 4> ratios{};
    std::array<Rank, 5> ranks{};
    std::array<bool, 5> failed{};
    int scoreSum = 0, maximumSum = 0;
    float totalRatio = 0;
    float multiplier = 0;
    int bonus = 0;
};
Evaluation Evaluate(int resultState, int friendMask, const std::array<int, 4>& scores,
                    const std::array<int, 4>& maxima);

// The side that is rated: the phase record's side on the move, or, when that
// side is not person-played (a turn-limit end replays the last side's
// phase), the person-played side.
int ResultSideOf(ov::model::KVORDocument& doc);
// The phase record's training number (0: not a training battle).
int TrainingNumberOf(const ov::model::KVORDocument& doc);

// Per side, per turn record (0-100): the side's share of the kind's counter in percent.
constexpr int kChartRecords = 101;
using ChartValues = std::array<std::array<float, kChartRecords>, 8>;
// Kind 0 bases, 1 valid troops, 2 army value, 3 enemy members destroyed, 4 own members lost.
int ChartCounterOf(int kind);
int ChartRecordCount(const ov::model::KVORDocument& doc);
ChartValues BuildChartValues(ov::model::KVORDocument& doc, int kind);

// The write-back of a finished battle into the corps; what it did.
struct CommitReport
{
    int unitsAdded = 0, capturedAdded = 0, skippedFull = 0, membersLost = 0;
};
CommitReport CommitToCorps(ov::model::KVORDocument& doc, int side, int gradePercentage);

} // namespace resultscore

}  // namespace ov::tactical_windows
