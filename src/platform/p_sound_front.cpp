// The sound front.
#include "platform/p_sound_front.h"

#include "host/base/le_bytes.h"
#include "platform/frame_hooks.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ov::platform {

namespace {

ShellSoundManager* g_manager = nullptr;
std::atomic<int> g_seVolume{127}, g_bgmVolume{127}, g_voiceVolume{127};
std::atomic<bool> g_keepVoice{false};
const char kSoundFolder[] = "/SOUND/";

struct EffectSet
{
    // Marks the slot as taken; p_se_set_load and p_se_set_alloc refuse it until p_se_set_free.
    bool used = false;
    int count = 0;
    int number = 0;
    void* data = nullptr;
    // True only for blocks loaded or allocated here; a caller's buffer is borrowed and never freed
    // by this code.
    bool ownsData = false;
    long size = 0;
    uint16_t params[256] = {};
    uint32_t sizes[256] = {};
};
EffectSet g_sets[8];
struct Pending
{
    int slot = -1;
    int number = 0;
    SeSetCallback done = nullptr;
} g_pending;

// An effect set is an offset table: part 0 the 16-byte headers, part 1 one 16-bit
// parameter per effect, parts 2 on the effects. Checked against its size.
bool ParseSet(EffectSet& set)
{
    const auto* table = static_cast<const uint8_t*>(set.data);
    size_t size = static_cast<size_t>(set.size);
    const uint8_t* parts[260];
    int n = PSystem::ResolveOffsetTable(table, size, parts, 260);
    // Parts 0 and 1 must exist, and the remaining n - 2 effects must fit the 256 entries of params
    // and sizes.
    if (n < 2 || n - 2 > 256) {
        ShellDebugOut("sound: effect set %d is not a valid offset table", set.number);
        return false;
    }
    set.count = n - 2;
    // The first offset is also the byte length of the table, as part 0 follows it directly. Effect
    // i is part i + 2, and its size is the distance to the next offset. With offsets 16, 48, 52
    // and 152 there are 4 entries, so effect 0 gets 152 - 52 = 100 bytes; effect 1 has no
    // following offset and keeps size 0.
    uint32_t entries = ov::LoadU32(table) / 4;
    for (int i = 0; i < set.count && static_cast<uint32_t>(i) + 3 < entries; ++i)
        set.sizes[i] = ov::LoadU32(table + 4 * (i + 3)) - ov::LoadU32(table + 4 * (i + 2));
    uint32_t paramsAt = ov::LoadU32(table + 4);
    for (int i = 0; i < set.count; ++i) {
        size_t at = paramsAt + 2 * static_cast<size_t>(i);
        // A parameter that would reach past the end of the data is not read and stays 0.
        if (at + 2 <= size) {
            uint16_t v;
            std::memcpy(&v, table + at, 2);
            set.params[i] = PSystem::ToHostU16(v);
        }
    }
    return true;
}

} // namespace

int SoundVolumeFromStep(int step)
{
    // Multiplying before dividing keeps the precision: step 19 gives 127 and step 10 gives 1270 /
    // 19 = 66. Nothing is clamped, so a step outside 0 to 19 gives a volume outside 0 to 127.
    return static_cast<int8_t>(step) * 127 / 19;
}

int p_sound_init()
{
    if (!g_manager) {
        ShellSoundManagerFactory factory = SoundManagerFactory();
        // Without a factory, or when it answers null, the base ShellSoundManager is used, so
        // g_manager is set once this block has run. A repeated init keeps the existing manager.
        g_manager = factory ? factory() : nullptr;
        if (!g_manager)
            g_manager = new ShellSoundManager();
    }
    if (g_manager->IsInitialised())
        g_manager->LoadEffects("/SOUND/SESET.bnk");
    return 0;
}

void p_sound_shutdown()
{
    delete g_manager;
    // The other calls test this pointer, so after shutdown they skip the manager instead of using
    // a deleted one.
    g_manager = nullptr;
}

void p_sound_update()
{
    if (g_manager)
        g_manager->Update();
}

ShellSoundManager* GetSoundManager()
{
    return g_manager;
}

void p_se_play(int effect, int)
{
    if (!g_manager)
        return;
    int left = g_seVolume, right = g_seVolume;
    // Both sides carry the same volume, so the last argument normally comes out as 64.
    g_manager->PlayEffect(0, effect, 0, std::max(left, right), right - left + 64);
}

void p_se_set_volume(int step)
{
    g_seVolume = SoundVolumeFromStep(step);
}

void p_bgm_set_volume(int step)
{
    g_bgmVolume = SoundVolumeFromStep(step);
    // Music volume is handed to the manager at once, whereas effect and voice volumes are only
    // stored and read at the next play call.
    if (g_manager)
        g_manager->SetMusicVolume(g_bgmVolume);
}

void p_voice_set_volume(int step)
{
    g_voiceVolume = SoundVolumeFromStep(step);
}
int p_se_volume()
{
    return g_seVolume;
}
int p_bgm_volume()
{
    return g_bgmVolume;
}
int p_voice_volume()
{
    return g_voiceVolume;
}

void p_bgm_play(int, int number)
{
    if (!g_manager)
        return;
    // Stopping comes before the number test, so a negative number means stop only. Number 7 plays
    // "/BGM/BGM007.at9".
    g_manager->StopMusic();
    if (number < 0)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "/BGM/BGM%03d.at9", number);
    g_manager->PlayMusic(name, 1, g_bgmVolume);
}

void p_voice_play(const char* name)
{
    ShellDebugOut("PlayVoice:%s", name ? name : "");
    if (!g_manager || !name)
        return;
    g_manager->StopVoice();
    g_manager->PlayVoice(name, g_voiceVolume);
}

void p_voice_stop()
{
    // The keep flag holds back this call only; p_voice_play still stops the running voice before
    // it starts the next.
    if (g_manager && !g_keepVoice)
        g_manager->StopVoice();
}

void p_voice_set_keep(uint8_t keep)
{
    g_keepVoice = keep != 0;
}

// Given data are used in place without a copy, so they must stay valid until p_se_set_free; with
// null data the set is loaded from its file and owned by the slot. Any failure answers -1, and a
// slot in use is left untouched.
int p_se_set_load(int slot, int setNumber, const void* data, long size, int)
{
    if (slot < 0 || slot >= 8 || g_sets[slot].used)
        return -1;
    EffectSet& set = g_sets[slot];
    set = EffectSet{};
    if (data) {
        set.data = const_cast<void*>(data);
        set.size = size;
    } else {
        char name[64];
        std::snprintf(name, sizeof name, "%sSESET%02d.BIN", kSoundFolder, setNumber);
        void* loaded = nullptr;
        long got = PSystem::LoadFile(name, &loaded);
        if (got <= 0)
            return -1;
        set.data = loaded;
        set.size = got;
        set.ownsData = true;
    }
    set.number = setNumber;
    if (!ParseSet(set)) {
        // A set that fails the check is emptied again, and only a block loaded here is freed, so
        // the caller keeps its own buffer.
        if (set.ownsData)
            ShellFree(set.data);
        set = EffectSet{};
        return -1;
    }
    set.used = true;
    return 0;
}

// The new block is not parsed, so p_se_set_effect_count answers 0 for this slot.
int p_se_set_alloc(int slot, long size, int clear)
{
    if (slot < 0 || slot >= 8 || g_sets[slot].used || size <= 0)
        return -1;
    void* block = ShellAlloc(static_cast<size_t>(size), 128);
    if (!block)
        return -1;
    if (clear)
        std::memset(block, 0, static_cast<size_t>(size));
    g_sets[slot] = EffectSet{};
    g_sets[slot].used = true;
    g_sets[slot].data = block;
    g_sets[slot].size = size;
    g_sets[slot].ownsData = true;
    return 0;
}

void p_se_set_free(int slot)
{
    if (slot < 0 || slot >= 8)
        return;
    if (g_sets[slot].ownsData)
        ShellFree(g_sets[slot].data);
    // The reset also drops ownsData, so freeing the same slot again does nothing.
    g_sets[slot] = EffectSet{};
}

int p_se_set_request(int slot, int setNumber, SeSetCallback done)
{
    if (slot < 0 || slot >= 8 || !g_sets[slot].data)
        return -1;
    g_pending = {slot, setNumber, done};
    return 0;
}

int p_se_set_effect_count(int slot)
{
    return slot >= 0 && slot < 8 ? g_sets[slot].count : 0;
}
void* p_get_direct_sound()
{
    return g_manager ? g_manager->DirectSound() : nullptr;
}

void SoundStopEffectCallback(int channel)
{
    // A channel of -1 is passed over, as is a call that arrives after p_sound_shutdown.
    if (channel != -1 && g_manager)
        g_manager->StopEffect(channel, 0);
}

int p_sound_noop()
{
    return 0;
}
int p_sound_noop_arg(int)
{
    return 0;
}
int p_se_bank_release(int)
{
    return 0;
}
int p_se_bank_load(int, const int*, int)
{
    return 0;
}
int p_bgm_get_status()
{
    return 0;
}
int p_voice_is_playing()
{
    return 0;
}
int p_voice_get_status()
{
    return -1;
}
int p_sound_get_status2()
{
    return -1;
}

}  // namespace ov::platform
