// The system object: frame counters, frame rate, the system mode with its switch,
// the 64 per-frame callback slots through which the game's per-frame work reaches
// the frame loop, and the whole-file and offset-table helpers of the data readers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ov::platform {

using FrameCallback = int (*)();

constexpr uint32_t FRAME_SLOT_ACTIVE = 0x0001;
constexpr uint32_t FRAME_SLOT_SUSPENDED = 0x0002;
constexpr uint32_t FRAME_SLOT_KEEP = 0x8000;
constexpr int FRAME_SLOT_COUNT = 64;
constexpr int FRAME_SLOT_LOADER = 10;
constexpr int FRAME_SLOT_APP = 31;

struct FrameSlot
{
    uint32_t flags;
    FrameCallback callback;
};

class PSystem
{
public:
    PSystem();

    int32_t frameCounter = 0;
    uint32_t oddFrame = 0;
    int32_t frameRate = 0;
    int32_t ticksPerFrame = 0;
    int8_t currentMode = 0;
    int8_t requestedMode = 0;
    int8_t previousMode = 0;
    uint8_t switchPhase = 0;
    uint8_t dialogStarted = 0;
    // Words shared by the scenario events, the battle view and the tactical screens.
    int32_t sharedWord = 0;
    void* sharedBlock = nullptr;
    uint32_t flagWords[3] = {};

    FrameSlot slots[FRAME_SLOT_COUNT];
    int32_t slotIndex;

    void RunFrameCallbacks();
    void RegisterFrameCallback(int slot, FrameCallback callback);
    void ClearFrameCallback(int slot);
    void ClearFrameCallbacks();

    // Whole data files: size and a block (freed with ShellFree), or 0 for a missing
    // or empty file with out untouched.
    static long LoadFile(const char* path, void** out);
    static long LoadFileEx(const char* path, void** out) { return LoadFile(path, out); }
    // Copies at most capacity bytes; answers the file size.
    static long LoadFileInto(const char* path, void* buffer, long capacity);

    static uint32_t ToHostU32(uint32_t v) { return v; }
    static uint16_t ToHostU16(uint16_t v) { return v; }
    static uint64_t MakeU64(uint32_t low, uint32_t high) { return (static_cast<uint64_t>(high) << 32) | low; }

    // Offset tables: 32-bit offsets from the table's start; the first is the table's
    // length; part k runs from offset k to offset k+1; a zero offset ends the table.
    // Writes the start of each part (null for an empty part) to parts (at most
    // capacity) and answers the number of parts; -1 when an offset lies outside
    // the size bytes of the table.
    static int ResolveOffsetTable(const uint8_t* table, size_t size, const uint8_t** parts, int capacity);
    // The same into a new[] array of 64-bit part addresses (delete[] by the caller),
    // sized from the first offset; count gains the number of entries. Null for a
    // table too short or with offsets outside its size.
    static uint64_t* ResolveOffsetTable64(const uint8_t* table, size_t size, int* count);
};

PSystem* GetPSystem();
void SetPSystem(PSystem* system);

// The system mode switch, once per frame.
void p_update_mode();
void p_set_frame_rate(int fps);

// The game's start on entering mode 1 when no application registered its own:
// watches the loader in slot 10 and hands the frame to the application in slot 31.
int DefaultStartGame();
int DefaultWatchGameLoading();
int DefaultRunGameFrame();

}  // namespace ov::platform
