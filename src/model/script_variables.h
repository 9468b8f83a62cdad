// The resumable state of a story script and the campaign's named variables.
//
// A ScriptVariableTable is copied byte for byte into save data, so it is kept
// as its stored bytes (141,596, little-endian) and read and written through
// named offsets. Besides 2,048 named 32-bit variables it holds what a script
// needs to resume: its name, the resume offset, the call stack, the looping
// music and sounds, and a pending chained script.
//
// Names exist only where a script file declared them or a whole table was
// copied in: setting a name that no entry holds fails and changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ov::model {

inline constexpr size_t kScriptTableSize = 141596;
inline constexpr int kScriptVariableCount = 2048;
inline constexpr size_t kScriptVariableEntrySize = 68;
inline constexpr size_t kScriptVariableNameSize = 64;
inline constexpr size_t kScriptVariablesSize = kScriptVariableCount * kScriptVariableEntrySize; // 139,264
inline constexpr int kScriptCallStackDepth = 16;
inline constexpr int kScriptSoundChannels = 5;
inline constexpr size_t kScriptTitleChars = 32;

// Byte positions of the stored table.
namespace script_table {
inline constexpr size_t NAME = 0;               // char[256]
inline constexpr size_t START_VALUE = 260;      // i32
inline constexpr size_t RESUME_OFFSET = 328;    // u32
inline constexpr size_t TITLE = 332;            // char[36]
inline constexpr size_t VARIABLES = 368;        // 2,048 x {char[64], i32}
inline constexpr size_t CALL_DEPTH = 139632;    // i32
inline constexpr size_t CALL_STACK = 139636;    // u32[16]
inline constexpr size_t WINDOW_STYLE = 139700;  // i32
inline constexpr size_t LOOP_MUSIC = 139768;    // char[260]
inline constexpr size_t LOOP_SOUNDS = 140028;   // 5 x char[260]
inline constexpr size_t CHAINED_NAME = 141328;  // char[260]
inline constexpr size_t CHAINED_VALUE = 141588; // i32
inline constexpr size_t TIMED_CHANNEL = 141592; // i32
inline constexpr size_t NAME_SIZE = 256;
inline constexpr size_t TITLE_SIZE = 36;
inline constexpr size_t PATH_SIZE = 260;
} // namespace script_table

// The variables field alone (2,048 entries), as the hand-over arrays hold it.
using ScriptVariableBlock = std::array<uint8_t, kScriptVariablesSize>;

class ScriptVariableTable
{
public:
    ScriptVariableTable() { Clear(); }

    void Clear() { bytes_.fill(0); }
    uint8_t* Bytes() { return bytes_.data(); }
    const uint8_t* Bytes() const { return bytes_.data(); }
    // The whole stored form; false when `size` is not the table's size.
    bool Read(const uint8_t* data, size_t size);
    void Write(uint8_t* out) const;

    // --- Named variables (linear scans, the first match wins) ---
    bool SetByName(const char* name, int32_t value);
    bool GetByName(const char* name, int32_t* out) const;
    bool SetAt(int index, int32_t value);
    bool GetAt(int index, int32_t* out) const;
    // Entry index of the first entry named `name` (an empty name finds the
    // first free entry), -1 when none.
    int Find(const char* name) const;
    // Entry `index`'s name (zero-terminated within its 64 bytes); "" outside the table.
    std::string NameAt(int index) const;
    // Writes both name (cut to 63 bytes) and value of an entry; false outside the table.
    bool Declare(int index, const char* name, int32_t value);
    void ClearVariables();
    uint8_t* Variables() { return bytes_.data() + script_table::VARIABLES; }
    const uint8_t* Variables() const { return bytes_.data() + script_table::VARIABLES; }
    void CopyVariablesFrom(const uint8_t* block);
    void CopyVariablesTo(uint8_t* block) const;

    // --- Resume state ---
    std::string GetScriptName() const { return Text(script_table::NAME, script_table::NAME_SIZE); }
    void SetScriptName(const char* name) { SetText(script_table::NAME, script_table::NAME_SIZE, name); }
    int32_t GetStartValue() const { return I32(script_table::START_VALUE); }
    void SetStartValue(int32_t v) { SetI32(script_table::START_VALUE, v); }
    uint32_t GetResumeOffset() const { return uint32_t(I32(script_table::RESUME_OFFSET)); }
    void SetResumeOffset(uint32_t v) { SetI32(script_table::RESUME_OFFSET, int32_t(v)); }
    bool IsAtStart() const { return GetResumeOffset() == 0; }
    std::string GetTitle() const { return Text(script_table::TITLE, script_table::TITLE_SIZE); }
    // At most 32 bytes of the text, cut at a character boundary, zero-filled after.
    void SetTitle(const char* text);
    int32_t GetCallDepth() const { return I32(script_table::CALL_DEPTH); }
    void SetCallDepth(int32_t v) { SetI32(script_table::CALL_DEPTH, v); }
    // Return offsets 0..15; 0 outside.
    uint32_t GetCallEntry(int i) const;
    void SetCallEntry(int i, uint32_t offset);
    int32_t GetWindowStyle() const { return I32(script_table::WINDOW_STYLE); }
    void SetWindowStyle(int32_t v) { SetI32(script_table::WINDOW_STYLE, v); }
    std::string GetLoopMusic() const { return Text(script_table::LOOP_MUSIC, script_table::PATH_SIZE); }
    void SetLoopMusic(const char* name) { SetText(script_table::LOOP_MUSIC, script_table::PATH_SIZE, name); }
    std::string GetLoopSound(int channel) const;
    void SetLoopSound(int channel, const char* name);
    std::string GetChainedName() const { return Text(script_table::CHAINED_NAME, script_table::PATH_SIZE); }
    void SetChainedName(const char* name)
    {
        SetText(script_table::CHAINED_NAME, script_table::PATH_SIZE, name);
    }
    int32_t GetChainedValue() const { return I32(script_table::CHAINED_VALUE); }
    void SetChainedValue(int32_t v) { SetI32(script_table::CHAINED_VALUE, v); }
    int32_t GetTimedChannel() const { return I32(script_table::TIMED_CHANNEL); }
    void SetTimedChannel(int32_t v) { SetI32(script_table::TIMED_CHANNEL, v); }

    // True when every text field (script name, title, the 2,048 names, the
    // music, sound and chained names) ends with a zero inside its field.
    bool TextsTerminated() const;

private:
    int32_t I32(size_t at) const;
    void SetI32(size_t at, int32_t v);
    std::string Text(size_t at, size_t size) const;
    // Copies at most size - 1 bytes (at a character boundary), zero-fills the rest.
    void SetText(size_t at, size_t size, const char* text);

    std::array<uint8_t, kScriptTableSize> bytes_;
};

// The campaign's table between scripts (kept by the save-data service).
ScriptVariableTable& GetGlobalScriptState();
// The hand-over copy between the story screen and the battle screen (also
// kept in the system save data) and the copy taken when a battle is set up.
ScriptVariableBlock& ExportedScriptVariables();
ScriptVariableBlock& BattleScriptVariables();

// The table the campaign's values live in: the running script controller
// registers a provider (its own campaign table); without one, the global
// script state. GetGameVariable reads through it.
using CampaignTableProvider = ScriptVariableTable* (*)(void* context);
void SetCampaignTableProvider(CampaignTableProvider provider, void* context);
// Clears the provider only when `context` is the one registered.
void ClearCampaignTableProvider(void* context);
ScriptVariableTable& GetCampaignVariables();

} // namespace ov::model
