// How far a character is inside its experience level (the levels themselves:
// CharacterLevelFromExperience, troop_record.h).
#pragma once

#include <cstdint>

namespace ov::model {

// (experience - the level's threshold) / (the next threshold - the level's),
// 0-1, with the thresholds 1,500 x n^2; 1 at level 9, which has no next
// threshold.
float CharacterLevelProgress(uint32_t experience);

} // namespace ov::model
