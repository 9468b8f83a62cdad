// Levels of characters and hangar units: a level is the number of
// experience thresholds reached (n^2 times 1500 for a character, 500 for a
// unit, n = 1..9), and the progress inside a level is the share of the way
// from its floor to the next threshold.
#include "model/corps_record.h"

namespace ov::model {

namespace {

constexpr int kTopLevel = 9;

int LevelOf(uint32_t x, uint32_t step)
{
    int level = 0;
    for (uint32_t n = 1; n <= uint32_t(kTopLevel); ++n)
        if (x >= step * n * n)
            level = int(n);
    return level;
}

uint32_t ThresholdOf(int level, uint32_t step)
{
    if (level < 1)
        return 0;
    if (level > kTopLevel)
        level = kTopLevel;
    return step * uint32_t(level) * uint32_t(level);
}

float ProgressOf(uint32_t x, int level, uint32_t floor, uint32_t next)
{
    if (level >= kTopLevel || next <= floor)
        return 1.0f;
    return float(x - floor) / float(next - floor);
}

constexpr uint32_t kCharacterStep = 1500;
constexpr uint32_t kUnitStep = 500;

} // namespace

int CharacterRecord::LevelFromExperience(uint32_t x)
{
    return LevelOf(x, kCharacterStep);
}

uint32_t CharacterRecord::NextLevelThreshold(int level)
{
    return ThresholdOf(level + 1, kCharacterStep);
}

uint32_t CharacterRecord::LevelFloor(int level)
{
    return ThresholdOf(level, kCharacterStep);
}

uint32_t CharacterRecord::GetExperienceInLevel() const
{
    return experience - LevelFloor(GetLevel());
}

uint32_t CharacterRecord::GetLevelSpan() const
{
    const int level = GetLevel();
    return level >= kTopLevel ? 0 : NextLevelThreshold(level) - LevelFloor(level);
}

float CharacterRecord::GetLevelProgress() const
{
    const int level = GetLevel();
    return ProgressOf(experience, level, LevelFloor(level), NextLevelThreshold(level));
}

int CorpsUnitRecord::LevelFromExperience(uint32_t x)
{
    return LevelOf(x, kUnitStep);
}

uint32_t CorpsUnitRecord::NextLevelThreshold(int level)
{
    return ThresholdOf(level + 1, kUnitStep);
}

uint32_t CorpsUnitRecord::LevelFloor(int level)
{
    return ThresholdOf(level, kUnitStep);
}

float CorpsUnitRecord::GetLevelProgress() const
{
    const int level = GetLevel();
    return ProgressOf(experience, level, LevelFloor(level), NextLevelThreshold(level));
}

int CorpsUnitRecord::GetTotalStrength() const
{
    int sum = 0;
    for (uint8_t m : members)
        sum += m;
    return sum;
}

} // namespace ov::model
