// The investment table read from "/DATA/INTER/INVEST.DAT": the file begins
// with the nine base facilities' rows (the document reads those by position);
// the investment rows, up to 16, are found by their names in InvestKindTable.
// Each investment kind is raised through up to 10 levels or switched on
// once, with a factor and a price per level. The levels, paid marks and the unlock flag of the switch rows live in
// the 9,072-byte system block of SYSTEM.SAV at the offsets below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {
class TurnState;
}

namespace ov::app {

// One row as the file stores it (the document's reader takes the same rows):
// a name of 81 bytes, the factor of level 0, factors and costs of levels 1-9.
constexpr size_t INVEST_ROW_BYTES = 157;
constexpr size_t INVEST_NAME_BYTES = 81;
constexpr int INVEST_MAX_ROWS = 16;
constexpr int INVEST_LEVELS = 10;
constexpr int INVEST_KINDS = 16;

// Where the investments are kept in the system block: 16 levels (32-bit),
// then 16 paid marks, then the unlock flag of the switch rows.
constexpr size_t SYSTEM_BLOCK_INVEST_LEVELS = 0;
constexpr size_t SYSTEM_BLOCK_INVEST_PAID = 64;
constexpr size_t SYSTEM_BLOCK_INVEST_UNLOCK = 80;

struct InvestWorkRow
{
    int kindId = 0;
    std::string name;
    int stepKind = 0; // 0 levelled, 1 switch
    int baseLevel = 0;
    int current = 0;
    int levelCount = 1;
    std::array<float, INVEST_LEVELS> factors{};
    std::array<int32_t, INVEST_LEVELS> costs{};
    bool unlocked = false;
    bool paid = false;
};

// The kind id of a name of InvestKindTable, or -1.
int InvestKindId(const std::string& name);
const char* InvestKindName(int id);
// The document rule option a kind sets.
int InvestOptionOfKind(int id);
bool IsSwitchKind(int id);

// Reads the rows of a table: rows whose name is no kind of the table are
// skipped, and so are rows with a factor or a cost that is not finite (one
// log line each). False (with the reason) when the data holds no whole row.
bool ParseInvestTable(const uint8_t* data, size_t size, std::vector<InvestWorkRow>& rows, std::string* why);

// The process-wide table.
bool LoadInvestTable();
void FreeInvestTable();
std::vector<InvestWorkRow>& InvestRows();
// Rows from the system block's levels (limited to each row's levels), paid
// marks and unlock flag.
void SyncInvestFromSystemBlock(const uint8_t* block);
// The rows' levels and paid marks into the system block.
void StoreInvestToSystemBlock(uint8_t* block);
// The factor of the first row of the option's kind at the level; 1.0 without one.
float GetInvestKindFactor(int level, int option);
// The rule options of the kinds from the rows (levels, negated switches),
// written by option number through the turn's option setter.
void ApplyInvestments(ov::model::TurnState& turn);
// New game: options of all kinds 0, the switch kinds' options 1; the rows'
// levels back to their base, their switches off and their paid marks cleared.
void ResetInvestOptions(ov::model::TurnState& turn);

}  // namespace ov::app
