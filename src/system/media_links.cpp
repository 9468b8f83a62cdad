/*
 * Keeps the registered callbacks in atomics shared by the whole process. Callers load a pointer
 * into a local, then test and call that copy, so a link withdrawn by another thread in between
 * cannot turn the call into a null one.
 */
#include "system/media_links.h"

#include <atomic>

using namespace ov::gfx;

namespace ov::system {

namespace {
std::atomic<MapTextureMaker> g_makeTexture{nullptr};
std::atomic<MapTextureReleaser> g_releaseTexture{nullptr};
std::atomic<uint64_t> g_textureGeneration{1};
std::atomic<AchievementQuery> g_achievementQuery{nullptr};
std::atomic<AchievementUnlock> g_achievementUnlock{nullptr};
std::atomic<SystemTextSink> g_systemTexts{nullptr};
} // namespace

void SetMapTextureLink(MapTextureMaker make, MapTextureReleaser release)
{
    g_makeTexture = make;
    g_releaseTexture = release;
    // Raised after both pointers are stored, so a thread that sees the new number also sees these
    // pointers or later ones. Counting starts at 1; the first link makes it 2.
    ++g_textureGeneration;
}

uint64_t MapTextureGeneration()
{
    return g_textureGeneration.load();
}

CDrawSurface* MakeMapTexture(int width, int height, const void* bgra)
{
    MapTextureMaker make = g_makeTexture.load();
    return make ? make(width, height, bgra) : nullptr;
}

void ReleaseMapTexture(CDrawSurface* texture)
{
    MapTextureReleaser release = g_releaseTexture.load();
    // With no releaser registered the texture is left alone.
    if (texture && release)
        release(texture);
}

void SetAchievementLink(AchievementQuery isUnlocked, AchievementUnlock unlock)
{
    g_achievementQuery = isUnlocked;
    g_achievementUnlock = unlock;
}

bool IsAchievementUnlocked(int number)
{
    AchievementQuery query = g_achievementQuery.load();
    return query && query(number);
}

void UnlockAchievement(int number, int value)
{
    if (AchievementUnlock unlock = g_achievementUnlock.load())
        unlock(number, value);
}

void SetSystemTextSink(SystemTextSink sink)
{
    g_systemTexts = sink;
}

SystemTextSink GetSystemTextSink()
{
    return g_systemTexts.load();
}

} // namespace ov::system
