// The pad script (tacrun --pad, the tests of the windows over the map):
// input for the running tactical screen,
// given the way a player gives it (the pointer and its buttons through the
// window's events, the footer's buttons through the footer), one step after
// the other, with waits for what the screen does.
//
// One step a line; '#' starts a comment line. Points are on the 1920 x 1080
// virtual screen.
//   move X Y                 the pointer to (X, Y)
//   hex C R                  the pointer to the middle of hex (C, R) as the
//                            map window shows it now
//   click left|right|middle [X Y]   (moves first) press, then release on the
//                            next frame
//   hold left | release left the left button down or up
//   wheel N                  N wheel steps, N > 0 away from the user
//   footer N                 button N (0-8) of the footer menu the player can
//                            click now
//   row N                    row N of the active list (the list of the
//                            topmost shown layout that takes input): its
//                            cursor goes there and it is decided
//   pad BITS [F]             (tests only) the pad bits held for F frames (1)
//   frames N                 lets N frames pass
//   wait phase SIDE PHASE    until the turn engine waits for the screens in
//                            that side's phase
//   wait open C | wait closed C   until screen child C is shown or hidden
//   wait message N           until the screen has handled a message N that
//                            no earlier wait took
//   wait answer N            until a request of message N was answered that
//                            no earlier wait took (answers at once count too)
//   wait left                until the screen has been left: the run then ends
//                            at the screen after the battle
//   dump FILE                the --ui-dump view at this step
//   quit                     ends the run: exit 0 when nothing is left open
// A wait that lasts more than 60 s fails naming its line (exit 3).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ov::tactics {

class GMainWinTactics;

struct PadStep
{
    int line = 0;
    std::string verb, word;
    long long a = 0, b = 0;
    bool hasPoint = false;
    std::string file;
};

class PadScript
{
public:
    // Reads the script; false with a message naming the line.
    bool Load(const std::string& path, std::string* error);
    // One frame of the running screen; true when the run should end.
    bool Frame(GMainWinTactics& screen);
    bool Failed() const { return failed_; }
    bool Quit() const { return quit_; }

private:
    bool Step(GMainWinTactics& screen, const PadStep& s);
    void Fail(const PadStep& s, const std::string& why);

    std::vector<PadStep> steps_;
    size_t next_ = 0;
    int waitFrames_ = 0; // frames still to let pass
    bool releasePending_ = false;
    int releaseButton_ = 0;
    long long waitStartMs_ = -1;
    // How many of each message, and of its answers, earlier waits took.
    std::map<uint32_t, int> messagesWaited_, answersWaited_;
    bool failed_ = false, quit_ = false;
};

// The pointer to a point of the 1920 x 1080 virtual screen, and a mouse
// button (1 left, 2 middle, 3 right) down or up where it is, through the
// window's events as a player's mouse gives them (the pad script's own steps;
// other tools' scripts too).
void PadPointerTo(int vx, int vy);
void PadPointerButton(int button, bool down);

// Writes the shown layouts' visible objects (layer, name key, text, fill
// rate, picture) to the file, one a line; false when it cannot be written.
bool WriteUiDump(const std::string& path);

}  // namespace ov::tactics
