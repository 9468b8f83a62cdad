/*
 * Keeps process-wide tables and a counter for the battle view, beside thin math wrappers. Callers
 * get pointers into the tables, not copies. Record numbers wrap at 64: 64 reaches record 0 and -1
 * record 63.
 */
#include "platform/p_battle_view_calls.h"

#include "platform/shell_services.h"

#include <cmath>
#include <cstring>

namespace ov::platform {

namespace {

int g_counter = 0;
ObjectRecord g_objects[64];
void* g_fileSlots[FILE_SLOT_COUNT];

} // namespace

// With low 5 and high 7 a fresh counter gives 5, 6, 7, 5. All callers share it, whatever their
// range.
int NextCounterInRange(int low, int high)
{
    ++g_counter;
    if (g_counter < low || g_counter > high)
        g_counter = low;
    return g_counter;
}

ObjectRecord* GetObjectRecord(int n)
{
    return &g_objects[n & 63];
}

void ResetObjectRecord(int n)
{
    ObjectRecord& r = g_objects[n & 63];
    std::memset(&r, 0, sizeof r);
    r.active = 1;
    r.scale[0] = r.scale[1] = r.scale[2] = 1.0f;
    r.visible = 1;
}

void InitObjectRecord(int n)
{
    ResetObjectRecord(n);
    g_objects[n & 63].visible = 0;
}

void** FileSlots()
{
    return g_fileSlots;
}

void FreeFileSlots()
{
    for (void*& slot : g_fileSlots) {
        ShellFree(slot);
        // Cleared so that a second call does not free the same data again.
        slot = nullptr;
    }
}

void ReleaseFileSlotItems() {}
void ResetFileSlots() {}

float p_sqrtf(float x)
{
    return std::sqrt(x);
}
float p_sqrtf2(float x)
{
    return p_sqrtf(x);
}
float p_atan2f(float y, float x)
{
    return std::atan2(y, x);
}

}  // namespace ov::platform
