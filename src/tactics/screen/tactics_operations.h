// The tactical screen's calculations that need no window: turn milestones,
// the calendar of a scenario, map numbers of scenario names, the weather
// display, the display-mode cycle, the battle list of the campaign state,
// the extra-map bits and the hex distance on column-shifted grids.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::tactics {

// The tactics panel message for turn t of a map with turn limit L: the last
// five turns, ten turns left, every tenth turn up to 80, else 19.
int TurnMilestoneMessage(int turn, int limit);

// A day of 6 time steps: the day and step k steps after (day, step). The
// sum is taken in 64 bits; false when the day leaves the int range.
bool AdvanceCalendar(int day, int step, int64_t k, int* outDay, int* outStep);

// The map number of a scenario name, in any case: 0 for names holding
// "DLCMAP"; N for "MAPN.JQM" at its start; the story's maps, whose files are
// not numbered, in 901-999: "CAMPn.JQM" is 900 + n and "TRAINn.JQM" 950 + n
// for n 1-49; 0 for any other name. The number picks the painted map's
// tiles and is kept in the battle list and the resume snapshot.
inline constexpr int CAMPAIGN_MAP_BASE = 900;
inline constexpr int TRAINING_MAP_BASE = 950;
inline constexpr int STORY_MAPS_PER_KIND = 49;
int MapNumberOfScenario(const char* name);

// Weather display from the weather model's two byte values (signed): 1 when
// the second is 10 or more, else 0 when the first is, else -1.
int WeatherDisplayValue(int first, int second);

// The display byte after the start button: the low two bits step 0, 1, 2
// (and 3 when allowed) and wrap; the other bits stay.
uint8_t NextDisplayMode(uint8_t display, bool allowMode3);

// The campaign state's battle list: a count and up to 299 entries of five
// int32 (map number, count of side 1, count of side 0, 0, turn).
constexpr int BATTLE_LIST_MAX = 299;
constexpr size_t CAMPAIGN_STATE_BYTES = 347124;
constexpr size_t BATTLE_LIST_OFFSET = 337680;
// Appends an entry; false when the list is full or the block is too small.
bool AppendBattleEntry(std::vector<uint8_t>& block, const std::array<int32_t, 5>& entry);
// A little-endian int32 of a block; 0 past its end.
int32_t ReadBlockI32(const std::vector<uint8_t>& block, size_t at);
int BattleListCount(const std::vector<uint8_t>& block);

// The extra maps (800-899) the player has played, one bit each.
std::array<uint8_t, 13>& ExtraMapBits();
void SetExtraMapBit(int index);

// The campaign's count of scenarios played through in a story game; the
// home base and the stage selection read it. It stops at 128.
constexpr int SCENARIO_COUNTER_MAX = 128;
int& CampaignScenarioCounter();
void RaiseScenarioCounter();

// Hex distance where odd columns sit half a hex lower.
int HexDistanceByColumns(int col1, int row1, int col2, int row2);

}  // namespace ov::tactics
