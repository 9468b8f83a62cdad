#include "app/standin_sound.h"

#include "platform/p_sound_front.h"

using namespace ov::platform;

namespace ov::app {

namespace {
bool g_voices = true;
int g_switches[20] = {};
} // namespace

GSound::GSound()
{
    for (int& s : g_switches)
        s = 0;
    g_voices = true;
}

bool GetVoiceEnabled()
{
    return g_voices;
}

// Switching voices off also silences the line that is playing (the options
// screen applies the setting while a voice may still run).
void SetVoiceEnabled(bool on)
{
    g_voices = on;
    if (!on)
        p_voice_stop();
}

int GetVoiceSwitch(int group)
{
    return group >= 0 && group < 20 ? g_switches[group] : 0;
}

void SetVoiceSwitch(int group, int value)
{
    if (group >= 0 && group < 20)
        g_switches[group] = value;
}

}  // namespace ov::app
