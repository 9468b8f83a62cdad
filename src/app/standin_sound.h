// Stand-in for the game's sound front until the sound task lands: its voice
// state (voices on, twenty voice-group switches off) and nothing else.
#pragma once

namespace ov::app {

class GSound
{
public:
    GSound();
    virtual ~GSound() = default;
};

bool GetVoiceEnabled();
void SetVoiceEnabled(bool on);
int GetVoiceSwitch(int group);
void SetVoiceSwitch(int group, int value);

}  // namespace ov::app
