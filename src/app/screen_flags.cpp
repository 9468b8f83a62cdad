/*
 * Holds the state the screens share and picks the story script for a kind and index. The story
 * kind, value and index are read and written without the lock, the single-map resume value goes
 * through it, and the story load flag is a separate atomic.
 */
#include "app/screen_flags.h"

#include <algorithm>
#include <atomic>

namespace ov::app {

ScreenFlags& GetScreenFlags()
{
    // Created on the first call and kept until the program ends.
    static ScreenFlags flags;
    return flags;
}

void SetTutorialMode(int kind)
{
    ScreenFlags& f = GetScreenFlags();
    // Must come before the new kind is stored. After calls with 1 and then 3, previous is 1 and
    // current is 3; repeating 3 makes both 3.
    f.previousStoryKind = f.currentStoryKind;
    f.currentStoryKind = kind;
}

int GetStoryKind()
{
    return GetScreenFlags().currentStoryKind;
}

int GetPreviousTutorialMode()
{
    return GetScreenFlags().previousStoryKind;
}

void SetStoryValue(int value)
{
    GetScreenFlags().storyValue = value;
}

int GetStoryValue()
{
    return GetScreenFlags().storyValue;
}

void SetStoryIndex(int index)
{
    GetScreenFlags().storyIndex = index;
}

int GetStoryIndex()
{
    return GetScreenFlags().storyIndex;
}

void SetSingleMapResume(int value)
{
    ScreenFlags& f = GetScreenFlags();
    std::lock_guard<std::mutex> hold(f.lock);
    f.singleMapResume = value;
}

int GetSingleMapResume()
{
    ScreenFlags& f = GetScreenFlags();
    std::lock_guard<std::mutex> hold(f.lock);
    return f.singleMapResume;
}

std::string GetStoryScriptName(int kind, int index)
{
    static const char* const extras[] = {"main\\main_mg01", "main\\main_mg02", "main\\main_mg04",
                                         "main\\main_mg03", "main\\main_omake05"};
    static const char* const main[] = {"main\\maintk", "main\\main_p", "main\\main_e",
                                       "main\\main_u", "main\\main_y", "main\\main_survival"};
    if (kind == 1)
        return "Tutorial\\tutorial0" + std::to_string(std::clamp(index, 0, 7));
    if (kind == 2)
        return "main\\main_survival";
    // Counts from 1: index 0 and 1 both give main_mg01, 3 gives main_mg04, and 9 is held at 5.
    if (kind == 3)
        return extras[std::clamp(std::max(index, 1), 1, 5) - 1];
    if (index >= 0 && index <= 5)
        return main[index];
    // For other kinds the extras follow the six main scripts, so 7 gives main_mg02. A negative
    // index ends at the first extra.
    return extras[std::clamp(index, 6, 10) - 6];
}

namespace {
std::atomic<bool> g_storyLoadFlag{false};
}

void SetStoryLoadFlag(bool on)
{
    g_storyLoadFlag = on;
}

bool GetStoryLoadFlag()
{
    return g_storyLoadFlag;
}

}  // namespace ov::app
