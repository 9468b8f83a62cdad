// What the tactical screen asks of its command menu (child 59) and of the
// windows of a scenario's end: the victory and defeat banner (child 13) and
// the results window (child 49). The windows live in the area above the
// tactical map and implement these; without them the screen answers the
// turn thread's end request itself.
#pragma once

namespace ov::app { class GWindow; }
namespace ov::model {
class zqCEvent;
}

namespace ov::tactics {

// The results window's kind (the window factory builds it at the end).
constexpr int KIND_RESULT = 130;
// The game-over screen's kind (a screen of its own after the game-over question).
constexpr int KIND_TACTICS_RESULT = 19;

// The game-over flag: set when the game-over question ends the game on the
// way to the game-over screen, which reads it when it is made and clears it
// once it has handed over to the next screen.
void SetGameOverFlag(bool on);
bool IsGameOverFlagSet();

class TacStartMenuPort
{
public:
    virtual ~TacStartMenuPort() = default;
    // 0 the command face, 1 the system face; set just before the menu opens.
    virtual void SetMenuMode(int mode) = 0;
    // The quit question answered yes: the system data is read again and the
    // screen fades out to the main menu.
    virtual void BeginReturnToMainMenu() = 0;
};

class TacResultPort
{
public:
    virtual ~TacResultPort() = default;
    // The turn thread's end request: signalled once, when the results close.
    virtual void SetReplyEvent(ov::model::zqCEvent* ev) = 0;
    // A notification the screen forwards from its formation window (28).
    virtual void OnScreenRequest(int value) = 0;
};

class TacBannerPort
{
public:
    virtual ~TacBannerPort() = default;
    // The game's outcome (0/1 victory, 2/3 defeat, 4/-1 withdrawal).
    virtual void SetOutcome(int code) = 0;
    // The results window it opens once the player has gone through it.
    virtual void SetResultWindow(ov::app::GWindow* results) = 0;
};

}  // namespace ov::tactics
