// The game's spoken lines: every screen plays voices through these functions,
// which apply the player's voice options (on/off and twenty group switches,
// kept by the sound object) and hand the file to the platform voice front.
#pragma once

#include <string>

namespace ov::script {

// Where voices go: the platform front by default; tests record the calls.
struct VoiceSink
{
    void (*play)(const char* path) = nullptr;
    void (*stop)() = nullptr;
};
void SetVoiceSink(const VoiceSink& sink);
void ResetVoiceSink();

void PlayVoiceChecked(const char* path, int voiceIndex);
void PlayOfficerVoice(int officer, int line);
void PlayUnitVoice(int kind, const void* voiceSet);
void SetVoicesOn(bool on);
void StopVoice();

// The file of an officer's line ("VOICE/OFFICER/A/A04.ogg" for officer 1, line 4).
std::string OfficerVoicePath(int officer, int line);

} // namespace ov::script
