// GWinScriptInter (window kind 140): the interlude between story parts. A
// background and a menu of four items, two by two, from which the player
// opens one of the preparation windows before the story goes on; the choice
// to leave goes to the parent. Nothing in the game opens it yet.
//
// Children: 0 and 1 the unit formation window (kind 110), 2 kind 141, 3 kind
// 142, 4 kind 40; kinds the factory does not make stay empty, and choosing
// an item without its window brings the menu back.
#pragma once

#include "app/anim_counter.h"
#include "app/small_windows.h"
#include "tactics/screen/tactics_screen_base.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov::tactics {

constexpr int KIND_INTERLUDE = 140;

class GWinScriptInter : public GMainWinTacticsBase
{
public:
    enum State : uint8_t
    {
        OPENING = 1,
        MENU = 2,
        CHOSEN = 3,
        LEAVE_QUESTION = 4,
        LEAVING = 5,
        LEFT_STORY = 6, // the leave choice was 2 or 3
        LEFT = 7,       // the leave choice was 0 or 1
        CHILD_OPEN = 8,
    };
    // Children by menu item: the formation window twice (opened in modes 1
    // and 5), the world map (kind 141), the investment window (kind 142).
    enum Child
    {
        FORM_CHILD = 0,
        FORM_CHILD_ALT = 1,
        WORLD_MAP_CHILD = 2,
        INVEST_CHILD = 3,
    };
    static constexpr int HANGAR_LIMIT = 251; // from this many units on, the formation window opens at once
    static constexpr int TWEEN_FRAMES = 10;
    static constexpr int LEAVE_FRAMES = 15;

    GWinScriptInter(int width, int height);
    ~GWinScriptInter() override;

    void _InitSlg() override {}
    void OnCreate() override;
    void Open(int mode) override;
    // Shows the screen, asks for screen status 9 and plays music 2.
    void Start(const char* dataName = "INTER/dmy.dat");
    int ProcessPad() override;
    void OnChildNotify(int id, int code) override;
    void FrameWork(uint32_t time) override;

    int GetState() const { return state_; }
    int GetCursor() const { return cursor_; }
    int GetLeaveChoice() const { return leaveChoice_; }
    float GetPhase() const { return bg_.GetPhase(); }
    const std::vector<int>& SoundsPlayed() const { return sounds_; }
    const std::string& DataName() const { return dataName_; }
    // The hangar's unit count the screen decides by (tests give their own).
    void SetHangarCountSource(int (*source)()) { hangarCount_ = source; }

private:
    void PlaySound(int effect);
    void MenuIn();
    void MenuOut();
    bool TweensRunning() const { return tweens_[0].IsRunning() || tweens_[1].IsRunning(); }
    // Opens the chosen item's window; false when it has none.
    bool OpenItem(int item);
    void BringMenuBack();

    ov::app::GWinBg bg_;
    std::array<ov::app::PairTween, 2> tweens_{};
    uint8_t state_ = 0;
    int cursor_ = 0;
    bool cursorMoved_ = false;
    int leaveChoice_ = 0;
    int countdown_ = 0;
    bool imagesLoaded_ = false;
    std::vector<int> sounds_;
    std::string dataName_;
    int (*hangarCount_)() = nullptr;
};

// Registers kind 140 with the window factory.
void RegisterInterludeWindowKind();

}  // namespace ov::tactics
