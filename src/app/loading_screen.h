// LoadingScreen: the loading layout ("UI/600_LOADING.MNU" on draw layer 8)
// shown while a screen prepares its data. One instance, made by the game
// start (GetLoadingScreen) and shared by the tactical screen and the stage
// preparation: Begin, the caller's loading, End, and the caller goes on once
// IsFinished.
#pragma once

namespace ov::ui { class UIPlayer; }

namespace ov::app {

class LoadingScreen
{
public:
    static constexpr int LAYER = 8;

    LoadingScreen() = default;
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // Shows the layout (loaded the first time): "now loading" on, the key
    // prompt off. The callers pass mode 0.
    void Begin(int mode);
    // Ends the display (the layout paused, deaf and put away) and marks it finished.
    void End();
    bool IsFinished() const { return finished_; }
    bool IsActive() const { return active_; }
    // The start-up sequence's per-frame step; with mode 0 it does nothing.
    int PollKey() { return 0; }
    // Forgets the layout without deleting it (its layer's instances were
    // deleted by the caller); the next Begin loads it again.
    void ReleaseLayout() { layout_ = nullptr; }
    ov::ui::UIPlayer* Layout() const { return layout_; }

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    bool active_ = false;
    bool finished_ = false;
};

// The game's one loading screen (null before the first screen exists).
LoadingScreen* GetLoadingScreen();

}  // namespace ov::app
