/*
 * Keeps the tactical screen's process-wide pointers, switches and replaceable hooks in file-local
 * variables behind setters and getters. The tick, sound and voice functions look up their hook at
 * each call, so a new one takes effect from the next call.
 */
#include "tactics/tac_shared.h"

#include "engine/core/c_rand.h"
#include "host/kernel/kernel.h"
#include "platform/p_sound_front.h"

using namespace ov::platform;
using namespace ov::core;

namespace ov::tactics {

namespace {

// These pointers are borrowed: a setter only overwrites them and deletes nothing. They are not
// atomic, so they must not be set while another thread reads them.
GMap* g_view = nullptr;
TacticsScreenLink* g_screen = nullptr;
TacObjectPools* g_pools = nullptr;
std::atomic<bool> g_mapAnimation{true}, g_cutIn{false}, g_motion{false};
std::function<uint32_t()> g_tick;

} // namespace

void SetMapViewGlobal(GMap* view)
{
    g_view = view;
}
GMap* GetMapViewGlobal()
{
    return g_view;
}
void SetTacticsScreenGlobal(TacticsScreenLink* screen)
{
    g_screen = screen;
}
TacticsScreenLink* GetTacticsScreen()
{
    return g_screen;
}
void SetTacPoolsGlobal(TacObjectPools* pools)
{
    g_pools = pools;
}
TacObjectPools* GetTacPools()
{
    return g_pools;
}
void SetMapAnimationSwitch(bool on)
{
    g_mapAnimation = on;
}
bool GetMapAnimationSwitch()
{
    return g_mapAnimation;
}
void SetCutInSwitch(bool on)
{
    g_cutIn = on;
}
bool GetCutInSwitch()
{
    return g_cutIn;
}
void SetMotionSwitch(bool on)
{
    g_motion = on;
}
bool GetMotionSwitch()
{
    return g_motion;
}

TacDisplayState& GetTacDisplayState()
{
    static TacDisplayState state;
    return state;
}

uint32_t TacTickCount()
{
    if (g_tick)
        return g_tick();
    return uint32_t(GetTickCount());
}

void SetTacTickSource(std::function<uint32_t()> source)
{
    g_tick = std::move(source);
}

namespace {
// Plain function pointers fit in an atomic, which std::function does not, so these hooks can be
// swapped while another thread plays a sound.
std::atomic<void (*)(int)> g_soundSink{nullptr};
std::atomic<void (*)(const char*)> g_voicePlayer{nullptr};
} // namespace

void TacPlaySound(int number)
{
    if (number == 0)
        return;
    if (auto sink = g_soundSink.load())
        sink(number);
    else
        p_se_play(number, 0);
}

void SetTacSoundSink(void (*sink)(int))
{
    g_soundSink = sink;
}

void TacPlayVoice(const char* name)
{
    // One load serves both the test and the call, so clearing the player in between cannot lead to
    // a null call.
    auto player = g_voicePlayer.load();
    if (player && name && *name)
        player(name);
}

void SetTacVoicePlayer(void (*player)(const char*))
{
    g_voicePlayer = player;
}

int TacRand()
{
    return ov::core::CRand();
}

}  // namespace ov::tactics
