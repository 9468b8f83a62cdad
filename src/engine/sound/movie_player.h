// Movie playback for the story scripts: one call plays a movie from the data
// root to its end, a left click or the no-movie flag, keeping the main
// thread busy meanwhile (the frame loop does not run). Pictures go to the
// frame sink the draw device registers; sound goes into the mixer.
#pragma once

#include <string>

#include "host/dshow/dshow.h"

namespace ov::sound {

// What the movie loop needs of the platform layer, set at start-up. Any
// function left null is skipped (headless runs).
struct MovieHostHooks
{
    // Takes and dispatches one pending window message of the thread.
    void (*pumpMessage)() = nullptr;
    // Per-frame pad and mouse update (p_pad_update).
    void (*padUpdate)() = nullptr;
    // True when the left button was pressed since the previous update.
    bool (*mouseLeftPressed)() = nullptr;
    // Asks the main window to be drawn again.
    void (*invalidateWindow)() = nullptr;
    // The main window and its client rectangle.
    HWND (*mainWindow)() = nullptr;
    RECT (*clientRect)() = nullptr;
};
void SetMovieHostHooks(const MovieHostHooks& hooks);

// The draw device's sink for the movie's pictures (null: not shown).
void SetMovieFrameSink(ov::host::IMovieFrameSink* sink);

// The no-movie flag: false while a movie plays (and before the first), true
// after one has ended; a confirmed close of the main window sets it, which
// also ends a movie that is playing.
bool IsMovieIdle();
void SetMovieIdle(bool idle);

// The movie file played for a request: the three characters after the last
// '.' become "MPG" (".MPG" is appended when there is no '.').
std::string MovieFileName(const char* path);

class CMoviePlayer
{
public:
    CMoviePlayer();
    ~CMoviePlayer();
    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

    // Plays the movie to its end; 0 (also when the file is missing or cannot
    // be played: then at once), -1 when the player is not ready.
    int Play(const char* path, int ignored, int level);

private:
    bool m_ready = false;
};

}  // namespace ov::sound
