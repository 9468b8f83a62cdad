// Sound levels: every volume and pan the game passes is a level 0-127, mapped
// to DirectSound's hundredths of a decibel through one 128-entry table.
#pragma once

#include "host/win32_types.h"

namespace ov::sound {

// Volume of a level: 0 is silence (-10000); 1..127 give 2000 x log10(v / 127)
// truncated toward zero. Levels outside 0-127 act as the nearest end.
LONG SoundLevelToVolume(int level);

// Pan of a level: 64 is the centre, 0 full left (-10000), 127 full right
// (+10000); 64-126 give -V[2 x (127 - p) + 1] and 0-63 give V[2 x p].
LONG SoundLevelToPan(int level);

}  // namespace ov::sound
