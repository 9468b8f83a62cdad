/*
 * Reads and writes a script's saved state directly in its stored bytes, so saving and loading are
 * plain copies. Lookups by name go through Find to an index, and the index methods check the range
 * and turn it into a byte position. Besides the tables themselves, three shared objects live for
 * the whole program, and a registered provider can put its own table in place of the global one
 * for campaign values.
 */
#include "model/script_variables.h"

#include "host/base/le_bytes.h"
#include "model/sjis_strings.h"

#include <cstring>

namespace ov::model {

using namespace script_table;

namespace {

// Entry 1 starts at 368 + 68 = 436. The index is not checked here, so callers must do it first.
size_t EntryAt(int index)
{
    return VARIABLES + size_t(index) * kScriptVariableEntrySize;
}

bool Terminated(const uint8_t* p, size_t size)
{
    return std::memchr(p, 0, size) != nullptr;
}

} // namespace

// A rejected block leaves the table as it was. The contents are not examined; TextsTerminated is
// the separate test for the text fields.
bool ScriptVariableTable::Read(const uint8_t* data, size_t size)
{
    if (!data || size != kScriptTableSize)
        return false;
    std::memcpy(bytes_.data(), data, kScriptTableSize);
    return true;
}

// out must have room for the full 141,596 bytes.
void ScriptVariableTable::Write(uint8_t* out) const
{
    std::memcpy(out, bytes_.data(), kScriptTableSize);
}

int32_t ScriptVariableTable::I32(size_t at) const
{
    return LoadI32(bytes_.data() + at);
}

void ScriptVariableTable::SetI32(size_t at, int32_t v)
{
    StoreI32(bytes_.data() + at, v);
}

// Stops at the first zero or at the field's end, so a field without a zero yields all its bytes
// and never runs into the next one.
std::string ScriptVariableTable::Text(size_t at, size_t size) const
{
    const char* p = reinterpret_cast<const char*>(bytes_.data() + at);
    return std::string(p, strnlen(p, size));
}

void ScriptVariableTable::SetText(size_t at, size_t size, const char* text)
{
    char* p = reinterpret_cast<char*>(bytes_.data() + at);
    // Clearing the whole field first keeps the tail of a longer old text out of the saved bytes. A
    // null text leaves the field empty.
    std::memset(p, 0, size);
    CopySjisTruncated(p, size, text ? text : "");
}

int ScriptVariableTable::Find(const char* name) const
{
    if (!name)
        return -1;
    const size_t len = strnlen(name, kScriptVariableNameSize);
    if (len >= kScriptVariableNameSize)
        return -1; // no stored name is that long
    for (int i = 0; i < kScriptVariableCount; ++i) {
        const char* entry = reinterpret_cast<const char*>(bytes_.data() + EntryAt(i));
        // The comparison includes the ending zero, so a name that is only the beginning of a
        // stored one does not match.
        if (std::strncmp(entry, name, kScriptVariableNameSize) == 0)
            return i;
    }
    return -1;
}

bool ScriptVariableTable::SetByName(const char* name, int32_t value)
{
    // A name that is not found arrives as index -1, which SetAt refuses.
    return SetAt(Find(name), value);
}

bool ScriptVariableTable::GetByName(const char* name, int32_t* out) const
{
    int i = Find(name);
    return i >= 0 && GetAt(i, out);
}

bool ScriptVariableTable::SetAt(int index, int32_t value)
{
    if (index < 0 || index >= kScriptVariableCount)
        return false;
    // The value follows the 64 name bytes: for entry 1 it is at 436 + 64 = 500.
    SetI32(EntryAt(index) + kScriptVariableNameSize, value);
    return true;
}

bool ScriptVariableTable::GetAt(int index, int32_t* out) const
{
    if (!out || index < 0 || index >= kScriptVariableCount)
        return false;
    *out = I32(EntryAt(index) + kScriptVariableNameSize);
    return true;
}

std::string ScriptVariableTable::NameAt(int index) const
{
    if (index < 0 || index >= kScriptVariableCount)
        return {};
    return Text(EntryAt(index), kScriptVariableNameSize);
}

bool ScriptVariableTable::Declare(int index, const char* name, int32_t value)
{
    if (index < 0 || index >= kScriptVariableCount)
        return false;
    // Other entries are not searched for the same name. If a lower index already holds it, Find
    // keeps returning that one.
    SetText(EntryAt(index), kScriptVariableNameSize, name);
    return SetAt(index, value);
}

void ScriptVariableTable::ClearVariables()
{
    std::memset(Variables(), 0, kScriptVariablesSize);
}

void ScriptVariableTable::CopyVariablesFrom(const uint8_t* block)
{
    // block must hold all 139,264 bytes; names are replaced together with values.
    std::memcpy(Variables(), block, kScriptVariablesSize);
}

void ScriptVariableTable::CopyVariablesTo(uint8_t* block) const
{
    std::memcpy(block, Variables(), kScriptVariablesSize);
}

void ScriptVariableTable::SetTitle(const char* text)
{
    char* p = reinterpret_cast<char*>(bytes_.data() + TITLE);
    std::memset(p, 0, TITLE_SIZE);
    // The size passed includes the ending zero: 32 + 1 = 33 of the field's 36 bytes.
    CopySjisTruncated(p, kScriptTitleChars + 1, text ? text : "");
}

uint32_t ScriptVariableTable::GetCallEntry(int i) const
{
    if (i < 0 || i >= kScriptCallStackDepth)
        return 0;
    // Entry 2 is at 139636 + 2 * 4 = 139644.
    return uint32_t(I32(CALL_STACK + size_t(i) * 4));
}

void ScriptVariableTable::SetCallEntry(int i, uint32_t offset)
{
    if (i >= 0 && i < kScriptCallStackDepth)
        SetI32(CALL_STACK + size_t(i) * 4, int32_t(offset));
}

std::string ScriptVariableTable::GetLoopSound(int channel) const
{
    if (channel < 0 || channel >= kScriptSoundChannels)
        return {};
    return Text(LOOP_SOUNDS + size_t(channel) * PATH_SIZE, PATH_SIZE);
}

void ScriptVariableTable::SetLoopSound(int channel, const char* name)
{
    if (channel >= 0 && channel < kScriptSoundChannels)
        SetText(LOOP_SOUNDS + size_t(channel) * PATH_SIZE, PATH_SIZE, name);
}

bool ScriptVariableTable::TextsTerminated() const
{
    const uint8_t* b = bytes_.data();
    if (!Terminated(b + NAME, NAME_SIZE) || !Terminated(b + TITLE, TITLE_SIZE) ||
        !Terminated(b + LOOP_MUSIC, PATH_SIZE) || !Terminated(b + CHAINED_NAME, PATH_SIZE))
        return false;
    for (int c = 0; c < kScriptSoundChannels; ++c)
        if (!Terminated(b + LOOP_SOUNDS + size_t(c) * PATH_SIZE, PATH_SIZE))
            return false;
    for (int i = 0; i < kScriptVariableCount; ++i)
        if (!Terminated(b + EntryAt(i), kScriptVariableNameSize))
            return false;
    return true;
}

ScriptVariableTable& GetGlobalScriptState()
{
    // Created on the first call and not destroyed at exit, so the reference stays usable even in
    // destructors of other static objects.
    static ScriptVariableTable* table = new ScriptVariableTable();
    return *table;
}

ScriptVariableBlock& ExportedScriptVariables()
{
    static ScriptVariableBlock* block = new ScriptVariableBlock{};
    return *block;
}

ScriptVariableBlock& BattleScriptVariables()
{
    static ScriptVariableBlock* block = new ScriptVariableBlock{};
    return *block;
}

namespace {
CampaignTableProvider g_provider = nullptr;
void* g_providerContext = nullptr;
} // namespace

void SetCampaignTableProvider(CampaignTableProvider provider, void* context)
{
    g_provider = provider;
    g_providerContext = context;
}

void ClearCampaignTableProvider(void* context)
{
    // An owner that goes away after another has registered must not remove the newer provider,
    // hence the comparison.
    if (g_providerContext == context) {
        g_provider = nullptr;
        g_providerContext = nullptr;
    }
}

ScriptVariableTable& GetCampaignVariables()
{
    if (g_provider) {
        // The provider is asked on each call and may return null, in which case the global table
        // is used.
        if (ScriptVariableTable* t = g_provider(g_providerContext))
            return *t;
    }
    return GetGlobalScriptState();
}

} // namespace ov::model
