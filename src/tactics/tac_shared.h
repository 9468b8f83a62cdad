// Shared state of the tactical screen: the process-wide pointers and
// switches the screen sets when a battle starts, and the few map-screen
// values the tactical map reads that the game document does not keep yet
// (one field, one name). The readers of document fields are in
// tac_document.h.
#pragma once

#include "tactics/hex_geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace ov::tactics {

class GMap;
class GPlayerBase;
class GOActionUnit;
struct TacObjectPools;
class TacticsScreenLink;

// The map view that map objects ask for pixel positions.
void SetMapViewGlobal(GMap* view);
GMap* GetMapViewGlobal();
// The tactical screen (GMainWinTactics::GetInstance once the screen lands).
void SetTacticsScreenGlobal(TacticsScreenLink* screen);
TacticsScreenLink* GetTacticsScreen();
// The screen's pools of pieces, shadows, plates and effects.
void SetTacPoolsGlobal(TacObjectPools* pools);
TacObjectPools* GetTacPools();
// Switches the screen sets from its options.
void SetMapAnimationSwitch(bool on);
bool GetMapAnimationSwitch();
void SetCutInSwitch(bool on);
bool GetCutInSwitch();
void SetMotionSwitch(bool on);
bool GetMotionSwitch();

// What the tactical screen does for the command manager and the side
// controllers; the screen implements it, tests record it.
class TacticsScreenLink
{
public:
    virtual ~TacticsScreenLink() = default;
    virtual void SelectUnitOfSide(GOActionUnit* piece) = 0;
    virtual void ReleaseUnitOfSide(GOActionUnit* piece, int value) = 0;
    virtual void SetSideMarkFlag(int side) = 0;
    virtual void PostUnitCommand(GOActionUnit* piece, const HexPos* point, int id) = 0;
    virtual void SetPendingValue(int time) = 0;
    virtual void Hook122(int value) = 0;
    virtual void ScrollMapTo(int col, int row, int mode) = 0;
    virtual void DeclareVictory(int low, int high) = 0;
    virtual void DeclareDefeat(int low, int high) = 0;
    virtual GOActionUnit* GetSelectedPiece() = 0;
    virtual void CloseForecastChain() = 0;
    // A scenario event check for a lost unit (unit id).
    virtual void OnUnitLost(int unitId) = 0;
};

// Map-screen values the document does not keep yet.
struct TacDisplayState
{
    std::atomic<uint8_t> showMines{1};                // known mines drawn when 1
    std::atomic<uint8_t> layerShowMask{0xFF};         // layers whose troops show on the map
    std::atomic<int> actingSide{-1}, actingTroop{-1}; // troop whose command runs
    std::atomic<int> hiddenSide{-1}, hiddenTroop{-1}; // troop hidden while it is moved
    std::atomic<uint8_t> plateOwnSide{0};             // game option byte 230: show the own side's plates
    std::atomic<uint8_t> troopCountHidden{0};         // option "Troopnum"
    std::atomic<uint8_t> showNames{1};                // option "WinLanel"
};
TacDisplayState& GetTacDisplayState();

// Milliseconds since start (GetTickCount) for the blinking marks; tests pin it.
uint32_t TacTickCount();
void SetTacTickSource(std::function<uint32_t()> source);
// Sound effects by number go to the sound front (p_se_play) unless a sink
// takes them (tests and tools). Voices go to the player the tactical screen
// installs, which applies the player's voice options; without one no voice
// plays.
void TacPlaySound(int number);
void SetTacSoundSink(void (*sink)(int number));
void TacPlayVoice(const char* name);
void SetTacVoicePlayer(void (*player)(const char* name));

// The 15-bit per-thread random numbers (the C library's rand).
int TacRand();

}  // namespace ov::tactics
