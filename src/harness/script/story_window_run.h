// Runs a story script in a real story window, frame by frame, with the
// player's input injected: the advance button a number of frames after each
// message shows, and the given choice items. Used by sdrun --window.
#pragma once

#include "script/script_runner.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ov::script {

class GWinScript;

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
    // Frames drawn on the draw device (offscreen GL): frame number -> PNG
    // file of the whole 1920 x 1080 screen after that frame. With any shot
    // the run makes the device, the layout manager, the fonts and the system
    // texts of the data root `dataRoot`.
    std::map<int, std::string> shots;
    std::string dataRoot;
    // Called after each frame is drawn (tests take their own pictures).
    std::function<void(int frame, GWinScript& window)> afterFrame;
    bool draw = false;
    // The home base as played by a list of answers (see ScriptRunOptions);
    // with none left the home goes back to the title and the run ends.
    bool answerHome = false;
    std::vector<HomeAnswer> homeAnswers;
};

// The story window's screen for a headless run: the draw device (offscreen
// OpenGL), the layout manager, the fonts and the system texts; torn down
// again by its destructor. ok is false without an OpenGL 3.3 device.
struct StoryScreenScope
{
    explicit StoryScreenScope(const std::string& dataRoot);
    ~StoryScreenScope();
    StoryScreenScope(const StoryScreenScope&) = delete;
    StoryScreenScope& operator=(const StoryScreenScope&) = delete;
    // One frame: layouts updated and everything drawn into the back buffer.
    void DrawFrame();
    bool ok = false;
};

// Writes the back buffer as a PNG file; false when it cannot be written.
bool WriteScreenShot(const std::string& path);

// A whole host file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

// 0 ended, 2 error, 3 out of frames.
int RunStoryWindow(const StoryWindowRunOptions& options);
// The same on a screen the caller made (null: nothing drawn).
int RunStoryFrames(const StoryWindowRunOptions& options, StoryScreenScope* screen);

} // namespace ov::script
