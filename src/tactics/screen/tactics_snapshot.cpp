// Reading and writing the resume snapshot.
#include "tactics/screen/tactics_snapshot.h"

#include "host/base/le_bytes.h"

#include <algorithm>
#include <cstring>

namespace ov::tactics {

namespace {

// The snapshot's fields by offset.
void PutI16(uint8_t* b, size_t at, int v)
{
    ov::StoreU16(b + at, uint16_t(v));
}

void PutI32(uint8_t* b, size_t at, int32_t v)
{
    ov::StoreI32(b + at, v);
}

int GetI16(const uint8_t* b, size_t at)
{
    return ov::LoadI16(b + at);
}

int32_t GetI32(const uint8_t* b, size_t at)
{
    return ov::LoadI32(b + at);
}

bool Fail(std::string* why, const char* text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

bool WriteTacSnapshot(const TacSnapshot& s, uint8_t* b, size_t size)
{
    if (!b || size != SNAPSHOT_BYTES || s.currentCampaign.size() != SNAPSHOT_CAMPAIGN_BYTES ||
        s.startCampaign.size() != SNAPSHOT_CAMPAIGN_BYTES)
        return false;
    // Clearing first zeroes the gaps between fields and the rest of the name field, so no bytes of
    // an earlier snapshot remain.
    std::memset(b, 0, size);
    PutI16(b, snapoff::ROUTE, s.route);
    PutI16(b, snapoff::TURN, s.turn);
    // At most 259 of the 260 bytes are copied; the last stays zero from the clearing and ends the
    // name. A longer name is cut.
    const size_t n = std::min(s.scenario.size(), snapoff::SCENARIO_BYTES - 1);
    std::memcpy(b + snapoff::SCENARIO, s.scenario.data(), n);
    PutI32(b, snapoff::WEATHER, s.weather);
    PutI32(b, snapoff::NEXT_WEATHER, s.nextWeather);
    b[snapoff::WEATHER_VALUE0] = uint8_t(s.weatherValue0);
    b[snapoff::WEATHER_VALUE1] = uint8_t(s.weatherValue1);
    std::memcpy(b + snapoff::CURRENT_CAMPAIGN, s.currentCampaign.data(), SNAPSHOT_CAMPAIGN_BYTES);
    std::memcpy(b + snapoff::START_CAMPAIGN, s.startCampaign.data(), SNAPSHOT_CAMPAIGN_BYTES);
    // Must follow the copy of the start campaign, because it overwrites four bytes inside it, at
    // 347400 + 280 = 347680. Reversed, the copy would wipe out the map number.
    PutI32(b, snapoff::MAP_NUMBER, s.mapNumber);
    std::memcpy(b + snapoff::EVENT_STATE, s.eventState.data(), s.eventState.size());
    return true;
}

// Runs every check before the first write to s, so a refused block leaves the caller's snapshot
// unchanged.
bool ReadTacSnapshot(const uint8_t* b, size_t size, TacSnapshot& s, std::string* why)
{
    if (!b || size != SNAPSHOT_BYTES)
        return Fail(why, "the snapshot block has the wrong size");
    const int turn = GetI16(b, snapoff::TURN);
    // Turn 0, with which a new scenario starts, is refused as well; the caller counts turn - 1
    // steps from the start date.
    if (turn < 1 || turn > 9999)
        return Fail(why, "the snapshot's turn is out of range");
    const char* name = reinterpret_cast<const char*>(b + snapoff::SCENARIO);
    // The search stops at the field's end, so a length of 260 means that no zero byte was found.
    const size_t len = strnlen(name, snapoff::SCENARIO_BYTES);
    if (len == 0 || len == snapoff::SCENARIO_BYTES)
        return Fail(why, "the snapshot's scenario name is empty or not ended");
    const std::string scenario(name, len);
    // Separators and ".." are refused anywhere in the name, so even "a..b" fails.
    if (scenario.find('/') != std::string::npos || scenario.find('\\') != std::string::npos ||
        scenario.find("..") != std::string::npos)
        return Fail(why, "the snapshot's scenario name is not a file name");
    const int weather = GetI32(b, snapoff::WEATHER), next = GetI32(b, snapoff::NEXT_WEATHER);
    // -1 is accepted because it stands for no weather set.
    if (weather < -1 || weather > 6 || next < -1 || next > 6)
        return Fail(why, "the snapshot's weather is out of range");
    s.route = GetI16(b, snapoff::ROUTE);
    s.turn = turn;
    s.scenario = scenario;
    s.weather = weather;
    s.nextWeather = next;
    s.weatherValue0 = int8_t(b[snapoff::WEATHER_VALUE0]);
    s.weatherValue1 = int8_t(b[snapoff::WEATHER_VALUE1]);
    s.currentCampaign.assign(b + snapoff::CURRENT_CAMPAIGN,
                             b + snapoff::CURRENT_CAMPAIGN + SNAPSHOT_CAMPAIGN_BYTES);
    // Contains the map number written over its bytes 280-283, so the restored start campaign
    // carries that number too.
    s.startCampaign.assign(b + snapoff::START_CAMPAIGN,
                           b + snapoff::START_CAMPAIGN + SNAPSHOT_CAMPAIGN_BYTES);
    s.mapNumber = GetI32(b, snapoff::MAP_NUMBER);
    std::memcpy(s.eventState.data(), b + snapoff::EVENT_STATE, s.eventState.size());
    return true;
}

}  // namespace ov::tactics
