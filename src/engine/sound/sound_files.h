// Disk access of the sound and movie code. Sound, music, voice and movie
// files are always read from the data root on disk (engine/core's
// GetDataRoot), never from the packs. Names come from code, data and saves:
// they are kept inside the data root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::sound {

// Longest disk path the sound code builds (the game's buffers hold 256).
constexpr size_t SOUND_PATH_MAX = 256;

// The data root, then the name with '\' folded to '/' and its leading
// separators dropped. False (and one log line) for a name that is empty,
// names a drive, climbs out with "..", or makes a path longer than
// SOUND_PATH_MAX - 1 characters.
bool MakeSoundDiskPath(const char* name, std::string* out);

// Replaces the last three characters of a path (the sound front's names end
// in an extension of three letters); a shorter path is left as it is.
void ReplaceLastThree(std::string* path, const char* with);

// Finds the file on disk, matching each component below the data root
// case-insensitively. The path unchanged when nothing matches.
std::string ResolveSoundPath(const std::string& path);

// Reads a whole file (resolved as above). False when it cannot be read.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>* out);

}  // namespace ov::sound
