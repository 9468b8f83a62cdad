// The sound front: the console-style sound calls (effects by number, music by
// number, voices by name, volumes in 20 steps, effect-set banks) over the single
// sound manager.
#pragma once

#include <cstdint>

namespace ov::platform {

class ShellSoundManager;

int p_sound_init();
void p_sound_shutdown();
void p_sound_update();
ShellSoundManager* GetSoundManager();

void p_se_play(int effect, int unused);
// The effects the screens play by their use (the UI layout manager's cues
// play the first five as well).
namespace se {
inline constexpr int CURSOR = 1;      // a list cursor moved
inline constexpr int DECIDE = 2;      // decided, accepted
inline constexpr int OPEN = 3;        // a window or a layout opens
inline constexpr int CANCEL = 4;      // cancelled, closed, refused
inline constexpr int SWITCH = 5;      // a tab, page, mark or value switched
inline constexpr int OPERATOR = 6;    // the operator panel opens
inline constexpr int MENU_OPEN = 305; // the investment and interlude menus open
inline constexpr int MENU_CURSOR = 309; // their cursor moved
// The battle screen's own effects.
inline constexpr int TURN_START = 9;    // a side's turn starts
inline constexpr int HEX_HIT = 12;      // a troop destroyed or a stray impact on a hex
inline constexpr int PHASE_END = 306;   // the player's phase ends; a warning dialog closes
inline constexpr int WEATHER_2 = 913;   // the weather sounds of a turn start, by weather
inline constexpr int WEATHER_3 = 914;
inline constexpr int WEATHER_3_SECOND = 915;
inline constexpr int WEATHER_6 = 916;
} // namespace se
void p_se_set_volume(int step);
void p_bgm_set_volume(int step);
void p_voice_set_volume(int step);
int p_se_volume();
int p_bgm_volume();
int p_voice_volume();
// step 0-19 to 0-127.
int SoundVolumeFromStep(int step);

void p_bgm_play(int unused, int number);
void p_voice_play(const char* name);
void p_voice_stop();
void p_voice_set_keep(uint8_t keep);

// Effect-set slots 0-7.
int p_se_set_load(int slot, int setNumber, const void* data, long size, int loadFlag);
int p_se_set_alloc(int slot, long size, int clear);
void p_se_set_free(int slot);
using SeSetCallback = void (*)(int slot);
int p_se_set_request(int slot, int setNumber, SeSetCallback done);
int p_se_set_effect_count(int slot);
void* p_get_direct_sound();
void SoundStopEffectCallback(int channel);

// Console calls with nothing behind them on this platform.
int p_sound_noop();
int p_sound_noop_arg(int);
int p_se_bank_release(int);
int p_se_bank_load(int bank, const int* ids, int count);
int p_bgm_get_status();
int p_voice_is_playing();
int p_voice_get_status();
int p_sound_get_status2();

}  // namespace ov::platform
