// Stand-in for the loading screen object until the tactical windows' task lands:
// made by the game start, stepped each frame; shows nothing yet.
#pragma once

class LoadingScreen
{
public:
    virtual ~LoadingScreen() = default;
    void Begin(int mode) { (void)mode, active_ = true, finished_ = false; }
    void End() { active_ = false, finished_ = true; }
    bool IsFinished() const { return finished_; }
    // The start-up sequence's per-frame step; with mode 0 it does nothing.
    int PollKey() { return 0; }
    void ReleaseLayout() {}

private:
    bool active_ = false;
    bool finished_ = false;
};
