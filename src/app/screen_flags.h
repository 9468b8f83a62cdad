// The story position and the flags the screens share (ScreenFlags), the story
// kind switch and the story script names.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace ov::app {

struct ScreenFlags
{
    std::mutex lock;
    int32_t storyValue = 0;
    int32_t storyIndex = 0;
    int32_t previousStoryKind = 0;
    int32_t currentStoryKind = 0;
    int32_t appValue = 0;
    bool once = false;
    // Set by a system data load: resume (a game or a campaign to go on with).
    uint8_t resume = 0;
    uint8_t second = 0;
    uint8_t third = 0;
    // Set by a new game: the main menu's next screen is the story.
    bool toStory = false;
    // The single-map resume value: -1 none, 2 after a load that resumes a
    // single-map game (one played without the story).
    int32_t singleMapResume = -1;
};
ScreenFlags& GetScreenFlags();

// Story kinds: 0 campaign, 1 tutorial, 2 survival, 3 a further table.
void SetTutorialMode(int kind);
int GetStoryKind();
int GetPreviousTutorialMode();
void SetStoryValue(int value);
int GetStoryValue();
void SetStoryIndex(int index);
// The loaded-game flag: set by the main menu once it has loaded a game, read
// by the story screen, cleared by the battle screen's load window on closing.
void SetStoryLoadFlag(bool on);
bool GetStoryLoadFlag();
void SetSingleMapResume(int value);
int GetSingleMapResume();
int GetStoryIndex();
// The script file of a story position ("main\maintk" for the campaign's first).
std::string GetStoryScriptName(int kind, int index);

}  // namespace ov::app
