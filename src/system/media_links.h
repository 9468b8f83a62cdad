// The media side as the game core reaches it. The document, the rules and the
// computer player link no drawing, sound or window library; where they hand
// something to the screens beyond the message emulation, they go through the
// links here. Each is registered by the media side's object that takes it,
// when that object is made:
// - map textures: the draw device (platform/draw, CreateDrawDevice);
// - achievements: the achievement control (platform/p_achievement.h), which
//   the program's entry makes at start;
// - the system texts: the text-data manager (engine/ui/text_table.h), which
//   withdraws its sink again when it goes.
// A link nobody registered answers as a program without that side: no
// texture, no achievement unlocked or recorded, the system texts not taken.
// Links may be set and read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::gfx { class CDrawSurface; }

namespace ov::system {

// A texture from width x height pixels in B, G, R, A byte order, rows
// top-down; null when it cannot be made.
using MapTextureMaker = ov::gfx::CDrawSurface* (*)(int width, int height, const void* bgra);
using MapTextureReleaser = void (*)(ov::gfx::CDrawSurface* texture);
// Each call starts a new generation of textures: the device that set the
// link before has gone (its textures went with it), and a device ending
// withdraws its link with (nullptr, nullptr).
void SetMapTextureLink(MapTextureMaker make, MapTextureReleaser release);
ov::gfx::CDrawSurface* MakeMapTexture(int width, int height, const void* bgra);
// The generation MakeMapTexture makes textures of now. A texture made under
// another generation belongs to a device that has gone and freed it: the
// holder forgets it and never releases it.
uint64_t MapTextureGeneration();
// Null is ignored.
void ReleaseMapTexture(ov::gfx::CDrawSurface* texture);

using AchievementQuery = bool (*)(int number);
using AchievementUnlock = void (*)(int number, int value);
void SetAchievementLink(AchievementQuery isUnlocked, AchievementUnlock unlock);
bool IsAchievementUnlocked(int number);
void UnlockAchievement(int number, int value);

// Takes a text table file (the "MESG" form) the document read; false when it
// was not taken.
using SystemTextSink = bool (*)(const uint8_t* data, size_t size, const char* name);
void SetSystemTextSink(SystemTextSink sink);
// Null when none is registered.
SystemTextSink GetSystemTextSink();

} // namespace ov::system
