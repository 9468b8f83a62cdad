// The resume snapshot of a running battle: the 695,324-byte block of the
// system data record from which a resumed tactical screen restores its
// turn, scenario, weather, campaign state and event flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::tactics {

constexpr size_t SNAPSHOT_BYTES = 695324;
constexpr size_t SNAPSHOT_CAMPAIGN_BYTES = 347124;
namespace snapoff {
constexpr size_t ROUTE = 0, TURN = 2, SCENARIO = 4, SCENARIO_BYTES = 260;
constexpr size_t WEATHER = 264, NEXT_WEATHER = 268, WEATHER_VALUE0 = 272, WEATHER_VALUE1 = 273;
constexpr size_t CURRENT_CAMPAIGN = 276, START_CAMPAIGN = 347400;
// Inside the scenario-start copy: the map number (its bytes 280-283) and
// the carry value (its bytes 284-287).
constexpr size_t MAP_NUMBER = START_CAMPAIGN + 280, CARRY = START_CAMPAIGN + 284;
constexpr size_t EVENT_STATE = 694524, EVENT_STATE_BYTES = 800;
} // namespace snapoff
static_assert(snapoff::EVENT_STATE + snapoff::EVENT_STATE_BYTES == SNAPSHOT_BYTES);
static_assert(snapoff::START_CAMPAIGN + SNAPSHOT_CAMPAIGN_BYTES == snapoff::EVENT_STATE);

struct TacSnapshot
{
    int route = 0;
    int turn = 0;
    std::string scenario;
    int weather = 0, nextWeather = -1;
    int8_t weatherValue0 = 0, weatherValue1 = 0;
    std::vector<uint8_t> currentCampaign = std::vector<uint8_t>(SNAPSHOT_CAMPAIGN_BYTES, 0);
    std::vector<uint8_t> startCampaign = std::vector<uint8_t>(SNAPSHOT_CAMPAIGN_BYTES, 0);
    int mapNumber = 0;
    std::array<uint8_t, snapoff::EVENT_STATE_BYTES> eventState{};

    bool operator==(const TacSnapshot&) const = default;
};

// Clears the block and writes the snapshot (the map number overwrites
// bytes 280-283 of the scenario-start copy).
bool WriteTacSnapshot(const TacSnapshot& s, uint8_t* block, size_t size);
// Reads a snapshot; false with a reason for a block of the wrong size, a
// turn outside 1-9999, a scenario name that is empty, not ended or not a
// plain file name, or weathers outside -1..6.
bool ReadTacSnapshot(const uint8_t* block, size_t size, TacSnapshot& out, std::string* why = nullptr);

}  // namespace ov::tactics
