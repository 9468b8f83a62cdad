// GameOptions: the player's settings, edited by the options screen and kept
// as the 240-byte option block of SYSTEM.SAV: the 32-bit values first, then
// the font name, then the one-byte switches (and the money alarm), then bytes
// the ini file does not carry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::app {

constexpr size_t GAME_OPTIONS_BYTES = 240;
constexpr int VOICE_SWITCHES = 20;

struct GameOptions
{
    int32_t windowMode = 1;
    float screenScale = 1.0f; // 0.8-1.0, the screen adjustment
    int32_t skipMode = 0;
    int32_t autoSpeed = 16;
    int32_t msgSpeed = 16;
    int32_t screenEffect = 1;
    int32_t softEmu = 0;
    int32_t btMotion = 0;
    int32_t btCutin = 1;
    int32_t btSp = 1;
    int32_t btLandAnime = 1;
    int32_t btFocus = 0;
    int32_t msgTransparency = 22;
    int32_t bgm = 0;
    int32_t bgmVolume = 16;
    int32_t se = 1;
    int32_t seVolume = 32;
    int32_t voice = 1;
    int32_t voiceVolume = 10;
    std::array<int32_t, VOICE_SWITCHES> voiceSwitches{};
    int32_t winPosX = 0;
    int32_t winPosY = 0;
    std::array<uint8_t, 32> fontName{};
    uint8_t troopNum = 0;
    uint8_t bombAnim = 0;
    uint8_t terrLabel = 1;
    uint8_t winLabel = 2;
    uint8_t movingEffect = 0;
    uint8_t levelEffect = 0;
    uint8_t showIncome = 0;
    uint8_t showBuildDlg = 0;
    uint8_t showSwerve = 1;
    uint8_t showTurnEnd = 0;
    uint8_t askSupply = 0;
    uint8_t showSpoil = 0;
    uint8_t showFight = 0;
    uint8_t showFightCond = 0;
    uint8_t intercept = 0;
    uint8_t playChime = 0;
    uint8_t playMoneyAlarm = 0;
    int32_t moneyAlarm = 1000;
    uint8_t cutin = 0;
    uint8_t troopMoveAnim = 0;
    uint8_t autoSave = 1;
    uint8_t autoSaveCountry = 0;
    uint8_t drawInThinking = 0;
    // Bytes the ini file does not carry: options of the options window.
    uint8_t windowOpt1 = 0;
    uint8_t windowOpt7 = 0;
    std::array<uint8_t, 3> slgOverlayA{};
    std::array<uint8_t, 3> slgOverlayB{};
    uint8_t slgViewToggle = 0;
    uint8_t slgOwnerColours = 0;
    uint8_t battleOpt2 = 0;
    std::array<uint8_t, 4> extra{};

    bool operator==(const GameOptions&) const = default;
};

GameOptions* GetGameOptions();

// How battles are shown: 1 or 2, from the stored "ShowFight" option (a stored 0
// reads as 1).
int GetBattleDisplayMode();
// Steps "ShowFight" 1 -> 2 -> 1 and answers the new mode.
int NextBattleDisplayMode();

void ReadGameOptions(const uint8_t* bytes, GameOptions& options);
// Each setting outside the range the game takes (a damaged or foreign
// SYSTEM.SAV) goes back to its default; one warning names the setting, or the
// number reset and the first of them; answers how many were reset.
int ResetOptionsOutOfRange(GameOptions& options);
void WriteGameOptions(const GameOptions& options, uint8_t* bytes);

}  // namespace ov::app
