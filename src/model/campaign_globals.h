// Process-wide records of the campaign that the story scripts change and the
// application's screens read: the campaign record, the mini-game record, the
// next scenario's name, the home mode, the named picture and music tables,
// and the campaign screen's counters.
// They are plain records; their owners (the screens) read them as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {

inline constexpr size_t kCampaignNameSize = 64;
inline constexpr int kCampaignByteTableSize = 256;

struct CampaignRecord
{
    std::array<char, kCampaignNameSize> chapter{};         // first name
    std::array<char, kCampaignNameSize> place{};           // second name
    std::array<char, kCampaignNameSize + 2> markedPlace{}; // "*%s" of the place
    std::array<uint8_t, kCampaignByteTableSize> bytes{};   // read by index from scripts
    int32_t restoreMarker = 0;
    int32_t valueA = 0, valueB = 0;
};
CampaignRecord& GetCampaignRecord();

struct MiniGameRecord
{
    std::array<int32_t, 4> candidates{};
    int32_t chosenIndex = 0; // 0-3
    std::array<int32_t, 4> chosenValues{};
    // The value at the chosen index (0 for an index outside 0-3).
    int32_t ChosenValue() const
    {
        return chosenIndex >= 0 && chosenIndex < 4 ? chosenValues[size_t(chosenIndex)] : 0;
    }
};
MiniGameRecord& GetMiniGameRecord();

// Empty when no scenario is to start.
std::string& NextScenarioName();
// Cleared when a script requests a new scenario.
uint8_t& ScenarioLoadedFlag();
int& HomeMode();
// Process-wide tutorial mode; answers the previous value.
int SetTutorialMode(int value);
int GetTutorialMode();

// Names of the pictures and music whose "seen" bits the system data keeps.
std::vector<std::string>& NamedPictureTable();
std::vector<std::string>& NamedMusicTable();

// The campaign screen's counters, zeroed when a script starts afresh.
struct CampaignCounters
{
    int32_t one = 0;
    std::array<int32_t, 4> four{};
    std::array<int32_t, 300> many{};
};
CampaignCounters& GetCampaignCounters();

} // namespace ov::model
