// Small services of the console port that the 3D battle view uses: a counter
// kept within a range, 64 object records, 64 loaded-file slots, and the
// runtime library's square root and arc tangent.
#pragma once

#include <cstdint>

namespace ov::platform {

// Adds 1; a result outside low..high becomes low.
int NextCounterInRange(int low, int high);

struct ObjectRecord
{
    uint8_t active;
    uint8_t visible;
    float scale[3];
    int32_t words[8];
};
ObjectRecord* GetObjectRecord(int n);
// Zeroed, then active, scales 1.0 and visible.
void ResetObjectRecord(int n);
// As reset, but not visible.
void InitObjectRecord(int n);

constexpr int FILE_SLOT_COUNT = 64;
// The slots, for the battle view to fill with loaded file data.
void** FileSlots();
// Frees every slot's data and clears it.
void FreeFileSlots();
void ReleaseFileSlotItems();
void ResetFileSlots();

float p_sqrtf(float x);
float p_sqrtf2(float x);
float p_atan2f(float y, float x);

}  // namespace ov::platform
