/*
 * Builds voice file paths and hands them to a sink, a pair of function pointers that can be
 * replaced as a whole. Playing and stopping both go through the current sink, so a replacement
 * must fill in both pointers: they are called without a null test.
 */
#include "script/voice_play.h"

#include "app/standin_sound.h"
#include "platform/p_sound_front.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ov::platform;
using namespace ov::app;

namespace ov::script {

namespace {

VoiceSink VoicePlayDefaultSink()
{
    VoiceSink s;
    s.play = [](const char* path) { p_voice_play(path); };
    s.stop = [] { p_voice_stop(); };
    return s;
}

VoiceSink g_voiceSink = VoicePlayDefaultSink();

constexpr const char* kVoiceKindCodes[12] = {"atk", "cnt", "skl", "ci1", "sp1", "avd",
                                             "dmg", "rtn", "dth", "ts",  "cca", "csp"};

} // namespace

void SetVoiceSink(const VoiceSink& sink)
{
    g_voiceSink = sink;
}

void ResetVoiceSink()
{
    g_voiceSink = VoicePlayDefaultSink();
}

void PlayVoiceChecked(const char* path, int voiceIndex)
{
    // A group switch of 1 mutes that group.
    if (!path || !GetVoiceEnabled() || GetVoiceSwitch(voiceIndex) == 1)
        return;
    g_voiceSink.play(path);
}

std::string OfficerVoicePath(int officer, int line)
{
    // Officer 1 gives 'A' and 26 gives 'Z'; 0 passes the range check in PlayOfficerVoice and gives
    // '@'.
    char letter[2] = {static_cast<char>(64 + officer), 0};
    char path[64];
    std::snprintf(path, sizeof path, "VOICE/OFFICER/%s/%s%02d.ogg", letter, letter, line);
    return path;
}

void PlayOfficerVoice(int officer, int line)
{
    if (officer < 0 || officer > 26 || !GetVoiceEnabled())
        return;
    // Cuts off the line being spoken before the new one starts.
    g_voiceSink.stop();
    g_voiceSink.play(OfficerVoicePath(officer, line).c_str());
}

void PlayUnitVoice(int kind, const void* voiceSet)
{
    if (!voiceSet || kind < 0 || kind >= 12)
        return;
    const auto* bytes = static_cast<const uint8_t*>(voiceSet);
    char name[21] = {};
    std::memcpy(name, bytes, 20);
    int32_t number = 0;
    // After the 20-byte name come three 32-bit numbers per kind, one picked at random. Kind 2 with
    // pick 1 is entry 7, at byte 48. A picked 0 plays nothing.
    std::memcpy(&number, bytes + 20 + 4 * (kind * 3 + std::rand() % 3), 4);
    if (number == 0)
        return;
    char path[128];
    std::snprintf(path, sizeof path, "slg_voice/%s/%s_%s_%03d.voi", name, name, kVoiceKindCodes[kind],
                  number);
    g_voiceSink.play(path);
}

void SetVoicesOn(bool on)
{
    SetVoiceEnabled(on);
    if (!on)
        g_voiceSink.stop();
}

void StopVoice()
{
    g_voiceSink.stop();
}

} // namespace ov::script
