// The system object and its mode switch.
#include "platform/p_system.h"

#include "host/base/le_bytes.h"
#include "platform/frame_hooks.h"
#include "platform/shell_services.h"

#include <algorithm>
#include <cstring>

namespace ov::platform {

namespace {
// Null until SetPSystem is called, which is why the functions below test it before use. The
// pointer is only stored here, never deleted.
PSystem* g_system = nullptr;

} // namespace

PSystem* GetPSystem()
{
    return g_system;
}
void SetPSystem(PSystem* system)
{
    g_system = system;
}

PSystem::PSystem() : slotIndex(0)
{
    // FrameSlot has no default values of its own, so the slots must be cleared before the first
    // pass reads their flags.
    for (FrameSlot& s : slots)
        s = {0, nullptr};
}

void PSystem::RunFrameCallbacks()
{
    // The index lives in the object: a slot registered above the running one runs
    // in this same pass.
    for (slotIndex = 0; slotIndex < FRAME_SLOT_COUNT; ++slotIndex) {
        const FrameSlot& s = slots[slotIndex];
        // The flags decide, not the pointer alone: a cleared slot still holds its old callback.
        // The callback's return value is ignored.
        if ((s.flags & FRAME_SLOT_ACTIVE) && !(s.flags & FRAME_SLOT_SUSPENDED) && s.callback)
            s.callback();
    }
}

void PSystem::RegisterFrameCallback(int slot, FrameCallback callback)
{
    if (slot < 0 || slot >= FRAME_SLOT_COUNT)
        return;
    slots[slot].callback = callback;
    // Overwrites the flags as a whole, so registering again also drops SUSPENDED and KEEP; a slot
    // that must survive ClearFrameCallbacks needs KEEP set afterwards.
    slots[slot].flags = FRAME_SLOT_ACTIVE;
}

void PSystem::ClearFrameCallback(int slot)
{
    // Acts on a KEEP slot too; only the clearing of all slots respects that flag.
    if (slot >= 0 && slot < FRAME_SLOT_COUNT)
        slots[slot].flags = 0;
}

void PSystem::ClearFrameCallbacks()
{
    for (FrameSlot& s : slots)
        if (!(s.flags & FRAME_SLOT_KEEP))
            s.flags = 0;
}

long PSystem::LoadFile(const char* path, void** out)
{
    void* data = nullptr;
    long size = ShellLoadDataFile(path, &data);
    if (size <= 0 || !data)
        return 0;
    *out = data;
    return size;
}

long PSystem::LoadFileInto(const char* path, void* buffer, long capacity)
{
    void* data = nullptr;
    long size = LoadFile(path, &data);
    if (size <= 0)
        return 0;
    // Copies no more than fits but still answers the full size, so a caller can detect a cut: a
    // 300-byte file into 256 bytes copies 256 and returns 300. A null buffer just asks for the
    // size.
    if (buffer && capacity > 0)
        std::memcpy(buffer, data, static_cast<size_t>(std::min(size, capacity)));
    ShellFree(data);
    return size;
}

int PSystem::ResolveOffsetTable(const uint8_t* table, size_t size, const uint8_t** parts, int capacity)
{
    if (!table || size < 4)
        return -1;
    uint32_t first = ov::LoadU32(table);
    if (first < 4 || first > size) {
        ShellDebugOut("ResolveOffsetTable: table length %u outside %zu bytes", first, size);
        return -1;
    }
    // The last entry only marks the end of the last part. Offsets 16, 40, 40, 64 give n = 3: a
    // part at 16, an empty one (null) and a part at 40. Since the table length was checked against
    // size, reading entry k + 1 stays inside the data.
    int n = static_cast<int>(first / 4) - 1;
    int count = 0;
    for (int k = 0; k < n; ++k) {
        uint32_t off = ov::LoadU32(table + 4 * k);
        uint32_t next = ov::LoadU32(table + 4 * (k + 1));
        if (next == 0)
            break;
        if (off > size || next > size) {
            ShellDebugOut("ResolveOffsetTable: offset outside %zu bytes", size);
            return -1;
        }
        if (count < capacity && parts)
            parts[count] = off == next ? nullptr : table + off;
        // Counts parts beyond capacity as well, so the result can exceed the number of pointers
        // written; null parts merely counts.
        ++count;
    }
    return count;
}

uint64_t* PSystem::ResolveOffsetTable64(const uint8_t* table, size_t size, int* count)
{
    if (!table || size < 4)
        return nullptr;
    uint32_t first = ov::LoadU32(table);
    if (first < 4 || first > size) {
        ShellDebugOut("ResolveOffsetTable64: table length %u outside %zu bytes", first, size);
        return nullptr;
    }
    // Sized from the first offset (the table's own length): the walk below is bounded
    // by it, so every entry it produces has its place.
    size_t capacity = first / 4;
    // Zero-filled, so places after an early end of the table read as 0.
    uint64_t* entries = new uint64_t[capacity]();
    size_t n = 0;
    for (size_t k = 0; k < capacity; ++k) {
        uint32_t off = ov::LoadU32(table + 4 * k);
        if (off == 0 || n * 4 >= first)
            break;
        if (off > size) {
            ShellDebugOut("ResolveOffsetTable64: offset %u outside %zu bytes", off, size);
            delete[] entries;
            return nullptr;
        }
        // Unlike ResolveOffsetTable, the closing offset becomes an entry too: 16, 40, 40, 64
        // yields four entries, the last being table + 64. Past the last entry next counts as 0.
        uint32_t next = k + 1 < capacity ? ov::LoadU32(table + 4 * (k + 1)) : 0;
        entries[n++] = off == next ? 0 : reinterpret_cast<uint64_t>(table + off);
    }
    // Adds to the caller's value, so count must be initialised, and one counter can total several
    // tables.
    if (count)
        *count += static_cast<int>(n);
    return entries;
}

void p_set_frame_rate(int fps)
{
    PSystem* s = GetPSystem();
    if (!s || fps <= 0)
        return;
    s->frameRate = fps;
    // Whole division: 30 gives 2, and 25 also gives 2.
    s->ticksPerFrame = 60 / fps;
}

void p_update_mode()
{
    PSystem* s = GetPSystem();
    if (!s)
        return;
    // Phase 0 waits for a request that differs from the current mode; asking for the current mode
    // again does not repeat its action. From mode 0, a request for 1 changes the mode in one frame
    // and starts the game in the next. A request made during phase 1 waits until the phase is 0
    // again.
    if (s->switchPhase == 0) {
        s->dialogStarted = 0;
        if (s->requestedMode == s->currentMode)
            return;
        s->previousMode = s->currentMode;
        s->currentMode = s->requestedMode;
        s->switchPhase = 1;
        return; // the entering action runs on the next frame
    }
    switch (s->currentMode) {
    case 1: {
        const ShellAppHooks& app = AppHooks();
        if (app.startGame)
            app.startGame();
        else
            DefaultStartGame();
        s->switchPhase = 0;
        break;
    }
    case 2:
        if (AppHooks().startBattleViewTest)
            AppHooks().startBattleViewTest();
        s->switchPhase = 0;
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        // The console's system dialogs: started once, polled each frame; the poll
        // never reports done on this platform, so the switch stays here.
        s->dialogStarted = 1;
        break;
    default:
        s->switchPhase = 0;
        break;
    }
}

int DefaultStartGame()
{
    if (PSystem* s = GetPSystem())
        s->RegisterFrameCallback(FRAME_SLOT_LOADER, DefaultWatchGameLoading);
    return 0;
}

int DefaultWatchGameLoading()
{
    const ShellAppHooks& app = AppHooks();
    // Without a loaderDone hook, loading counts as finished on the first call.
    if (app.loaderDone && !app.loaderDone())
        return 0;
    if (app.finishGameStart)
        app.finishGameStart();
    if (PSystem* s = GetPSystem()) {
        // Clearing its own slot keeps finishGameStart from running again. As slot 31 lies above
        // slot 10, DefaultRunGameFrame already gets its first call in this same pass.
        s->ClearFrameCallback(FRAME_SLOT_LOADER);
        s->RegisterFrameCallback(FRAME_SLOT_APP, DefaultRunGameFrame);
    }
    return 0;
}

int DefaultRunGameFrame()
{
    const ShellAppHooks& app = AppHooks();
    return app.appStep ? app.appStep() : 0;
}

}  // namespace ov::platform
