// What the tactical screen, its side controllers and their ports ask of the
// map window (child 0) and the stack popup (child 5). The windows live in
// the area above the tactical map and implement these; the stand-ins of
// standin/ implement them too, for runs without that area.
//
// Names: the map window's input record is TacInputRecord, its hex position
// HexPos (hex_geometry.h), and a troop's piece is found with
// GUnitGroup::FindByTroop.
#pragma once

#include <cstdint>

namespace ov::model {
class zqCEvent;
}
namespace ov::app { class GDraw; }

namespace ov::tactics {

class GPlayerBase;
class TacticalMapScene;
struct TacChoiceRequest;
struct TacStackChoice;

class TacMapWindowPort
{
public:
    virtual ~TacMapWindowPort() = default;
    // Battle set-up: the scene whose map view, unit group and objects it shows.
    virtual void AttachScene(TacticalMapScene* scene) = 0;
    // The controller of the side on the move (the screen's pointer pass).
    virtual void SetPlayer(GPlayerBase* player) = 0;
    virtual GPlayerBase* GetPlayer() const = 0;
    // Notes whether the controller is busy (each frame, by the screen).
    virtual void UpdatePlayerBusy() = 0;
    // No controller, or it was not busy when last asked.
    virtual bool IsPlayerIdle() const = 0;
    // The map cursor's hex, -1, -1 when none.
    virtual void GetCursorHex(int* col, int* row) const = 0;
    virtual void SetCursorHex(int col, int row, int flag) = 0;
    // Brings a hex into the middle of the view over that many frames (below
    // 1: at once).
    virtual void ScrollToHex(int col, int row, int frames) = 0;
    // The weather shown changed.
    virtual void RefreshWeather() = 0;
    // A right click does not ask for the command menu for 20 frames.
    virtual void SuppressMenuRequests() = 0;
    // Pointer and edge input are ignored for that many frames.
    virtual void IgnorePointerFrames(int frames) = 0;
    // The simple unit list of the side on the move.
    virtual void OpenUnitList() = 0;
    // The point of the 1920 x 1080 screen that shows the hex's middle; false
    // when the window cannot tell.
    virtual bool HexScreenPoint(int col, int row, int* x, int* y) const = 0;
};

class TacStackPopupPort
{
public:
    virtual ~TacStackPopupPort() = default;
    // 1187: fills the popup from the request's keys for the receiver; the
    // popup answers ev once, when it closes. The screen opens it afterwards.
    virtual void TakeChoice(const TacChoiceRequest& request, const TacStackChoice& choice,
                            GPlayerBase* receiver, ov::model::zqCEvent* ev) = 0;
    // 1189: the caller's flag.
    virtual void SetCallerFlag(uint8_t flag) = 0;
};

// Child 8, the formation window: how the screen (a placement request at a
// hex) and the human side's input open it, and how the screen closes it
// after its report (7 accepted, 8 cancelled).
class TacFormPort
{
public:
    virtual ~TacFormPort() = default;
    virtual void SetSortie(int kindFlag, int value) = 0;
    virtual void SetAnswerReceiver(GPlayerBase* receiver) = 0;
    // Mode 0 a sortie at the hex; the other modes come without a hex (-1).
    virtual void Setup(int mode, int col, int row) = 0;
    virtual void SetDoneEvent(ov::model::zqCEvent* ev) = 0;
    virtual void CloseWithResult(int accepted, int closeMode) = 0;
};

// Child 2, the command strip: the screen refreshes it (reset, refresh, reset).
class TacCommandPanelPort
{
public:
    virtual ~TacCommandPanelPort() = default;
    virtual void Reset() = 0;
    virtual void RefreshCommand() = 0;
    // The shown strip lies under the point of the 1920 x 1080 screen: a click
    // or a pointer move there is the strip's, not the map's.
    virtual bool HoldsPointer(int /*x*/, int /*y*/) const { return false; }
};

// Child 71, the painted map under the hex map of a story game.
class TacVisualMapPort
{
public:
    virtual ~TacVisualMapPort() = default;
    // Its tiles are loaded: the map then draws only its top tile layer.
    virtual bool HasTiles() const = 0;
    // Draws the tiles with their top left at (x, y) of the drawing space, each
    // scaled by (scaleX, scaleY).
    virtual void DrawTiles(ov::app::GDraw& draw, int x, int y, float scaleX, float scaleY) = 0;
};

}  // namespace ov::tactics
