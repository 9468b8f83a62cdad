/*
 * Resolves a character's line to a voice file and plays it. PlayCharacterVoice asks the installed
 * lookup for the voice set, builds the path and hands it to the installed player, or to the voice
 * front when none is set. g_voiceLock guards both installed functions.
 */
#include "tactics/screen/character_voice.h"

#include "app/standin_sound.h"
#include "platform/p_sound_front.h"

#include <mutex>
#include <utility>

namespace ov::tactics {

namespace {

std::mutex g_voiceLock;
CharacterVoiceLookup g_lookup;
CharacterVoicePlayer g_player;

void PlayThroughFront(const char* path, int group)
{
    if (ov::app::GetVoiceEnabled() && ov::app::GetVoiceSwitch(group) != 1)
        ov::platform::p_voice_play(path);
}

} // namespace

void SetCharacterVoiceLookup(CharacterVoiceLookup lookup)
{
    std::lock_guard<std::mutex> hold(g_voiceLock);
    g_lookup = std::move(lookup);
}

void SetCharacterVoicePlayer(CharacterVoicePlayer player)
{
    std::lock_guard<std::mutex> hold(g_voiceLock);
    g_player = std::move(player);
}

std::string CharacterVoicePath(const char* name)
{
    return std::string("voice/") + (name ? name : "") + ".voi";
}

bool PlayCharacterVoice(int character, int line)
{
    CharacterVoiceLookup lookup;
    CharacterVoicePlayer player;
    {
        // Copies are taken so that both functions run without the lock; they may then call the
        // setters themselves without a deadlock.
        std::lock_guard<std::mutex> hold(g_voiceLock);
        lookup = g_lookup;
        player = g_player;
    }
    const CharacterVoiceSet* set = lookup ? lookup(character) : nullptr;
    if (!set || !set->lines.HasEntry(line))
        return false;
    const std::string path = CharacterVoicePath(set->lines.GetName(line));
    if (player)
        player(path.c_str(), set->voiceGroup);
    else
        PlayThroughFront(path.c_str(), set->voiceGroup);
    return true;
}

}  // namespace ov::tactics
