// The voices of the named characters on the battle screen: a character's
// line number picks a name from the character's voice table, and the file
// "voice/<name>.voi" plays under the player's voice options for the
// character's voice group.
//
// The characters of this game's data bring no voice tables, so no character
// speaks yet; the lookup is where tables come in (tests give some), and the
// player is where the file goes (the voice front by default).
#pragma once

#include "tactics/map_unit.h"

#include <functional>
#include <string>

namespace ov::tactics {

struct CharacterVoiceSet
{
    int voiceGroup = 0; // the voice switch (0-19) that silences this character
    VoiceTable lines;
};

using CharacterVoiceLookup = std::function<const CharacterVoiceSet*(int character)>;
using CharacterVoicePlayer = std::function<void(const char* path, int voiceGroup)>;

// Null lookup: no character has a voice table. Null player: the voice front
// when voices are on and the group is not switched off.
void SetCharacterVoiceLookup(CharacterVoiceLookup lookup);
void SetCharacterVoicePlayer(CharacterVoicePlayer player);

// The file of a line name ("voice/<name>.voi").
std::string CharacterVoicePath(const char* name);

// Plays line `line` of the character's table when it has one; false when
// nothing was handed to the player.
bool PlayCharacterVoice(int character, int line);

}  // namespace ov::tactics
