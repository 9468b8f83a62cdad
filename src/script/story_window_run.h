// Runs a story script in a real story window, frame by frame, with the
// player's input injected: the advance button a number of frames after each
// message shows, and the given choice items. Used by sdrun --window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::script {

struct StoryWindowRunOptions
{
    std::string name;
    int startValue = 0;
    int entry = -1;
    std::vector<int> choices; // 1-based items, in order
    int wait = 30;            // frames a message shows before the advance press
    int frames = 3000;
    bool printVars = false;        // the named variables as the script left them
    std::string saveRecordPath;    // FillSaveRecord after the run
    std::string restoreRecordPath; // start by RestoreFromSave
    // Reads a file of the data root (character files).
    std::function<bool(const std::string& name, std::vector<uint8_t>& out)> readFile;
    std::function<void(const std::string& line)> print;
};

// A whole host file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

// 0 ended, 2 error, 3 out of frames.
int RunStoryWindow(const StoryWindowRunOptions& options);

} // namespace ov::script
