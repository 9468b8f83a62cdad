// Registration points through which the draw device, the 3D layer, the UI layer,
// the sound manager and the application fill the program's frame loop. Each area
// registers its part at start-up (before WinMain runs the loop); whatever is not
// registered runs as a null implementation, so the program links and loops with
// any subset of the areas present.
#pragma once

#include <cstdint>

namespace ov::platform {

// One vertex of the draw device's 2D strips: position and depth as 16-bit values,
// texture coordinates, colour bytes red, green, blue, alpha.
struct ShellVertex2D
{
    int16_t x, y, z, spare;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(ShellVertex2D) == 20, "2D vertex is 20 bytes here: 8 + 8 + 4");

// The draw device as the frame loop, the fade and the capture use it. The draw
// area derives its device from this (or adapts it) and registers a factory.
class ShellDrawDevice
{
public:
    virtual ~ShellDrawDevice() = default;
    virtual void StubH() {}
    virtual void BeginFrame(uint32_t clearColour) { (void)clearColour; }
    virtual void FlushQueue() {}
    virtual void SetRenderMode(int mode, int value) { (void)mode, (void)value; }
    virtual void EndScene(int flags) { (void)flags; }
    virtual void Present() {}
    // Releases the textures given up during the frame.
    virtual void ReleaseDeferredTextures() {}
    // A render target of width x height; the handle is the device's.
    virtual void* CreateRenderTarget(int width, int height, int formatOrder, int depth)
    {
        (void)width, (void)height, (void)formatOrder, (void)depth;
        return nullptr;
    }
    virtual void SetTexture(void* texture) { (void)texture; }
    virtual void DrawStrip2D(int kind, const ShellVertex2D* vertices, int count)
    {
        (void)kind, (void)vertices, (void)count;
    }
    // Read-only lock of render target 0 for the capture: its pixels (4 bytes each,
    // blue, green, red, alpha), its pitch in bytes and its size. False when it cannot
    // be locked.
    virtual bool LockRenderTarget0(const uint8_t** bits, int* pitch, int* width, int* height)
    {
        (void)bits, (void)pitch, (void)width, (void)height;
        return false;
    }
    virtual void UnlockRenderTarget0() {}
};

// Makes the device and, through the window services, the main window (the
// window procedure is MainWindowProc; see main_window.h). Null leaves the null device.
using ShellDrawDeviceFactory = ShellDrawDevice* (*)(int windowWidth, int windowHeight);
void RegisterDrawDeviceFactory(ShellDrawDeviceFactory factory);
ShellDrawDeviceFactory DrawDeviceFactoryForInit();
// Registers the Direct3D 9 draw device and the 3D layer's calls when they are part
// of the build and nothing else was registered (the entry calls it first).
void RegisterDefaultDrawLink();
// The device of this run (never null: the null device until one is made).
ShellDrawDevice* GetShellDrawDevice();
// Puts a device in place (p_psp_init does; tests drive the fade and the capture
// with a device of their own). Null puts the null device back. Not owned.
void SetShellDrawDevice(ShellDrawDevice* device);

// The 3D layer's calls of the frame loop and the pointer conversion.
struct ShellGraphicsHooks
{
    void (*clearDeferredPrimitives)() = nullptr;
    void (*drawDeferredPrimitives)(int kind) = nullptr;
    void (*setWindowSize)(int width, int height) = nullptr;
    int (*windowToVirtualX)(int x) = nullptr;
    int (*windowToVirtualY)(int y) = nullptr;
    // The main window's full-screen flag, which the conversions read.
    void (*setFullScreen)(bool on) = nullptr;
    // The client size of the full-screen window (the display's), which they read then.
    void (*setFullScreenSize)(int width, int height) = nullptr;
};
void RegisterGraphicsHooks(const ShellGraphicsHooks& hooks);
const ShellGraphicsHooks& GraphicsHooks();
// The 3D layer's calls with the defaults the shell keeps when none is registered
// (the window size and the 1920x1080 virtual-screen conversion).
void ShellClearDeferredPrimitives();
void ShellDrawDeferredPrimitives(int kind);
void ShellSetWindowSize(int width, int height);
int ShellWindowToVirtualX(int x);
int ShellWindowToVirtualY(int y);
// The window size handed over at start-up (1920x1080 before).
int ShellWindowWidth();
int ShellWindowHeight();

// The UI layout manager and the message-text list as start-up, the loop and the exit
// use them.
using ShellUiEventCallback = void (*)(int event, int value);
struct ShellUiHooks
{
    // Creates the manager when none exists and installs the manager-wide event callback.
    void (*createManager)(ShellUiEventCallback callback) = nullptr;
    void (*update)(float step) = nullptr;
    void (*draw)() = nullptr;
    void (*releaseManager)() = nullptr;
    void (*createMessageTextList)() = nullptr;
    void (*clearMessageTextList)() = nullptr; // clears and deletes it
};
void RegisterUiHooks(const ShellUiHooks& hooks);
const ShellUiHooks& UiHooks();

// The sound manager as the sound front drives it.
class ShellSoundManager
{
public:
    virtual ~ShellSoundManager() = default;
    virtual bool IsInitialised() const { return true; }
    virtual void LoadEffects(const char* setName) { (void)setName; }
    virtual void PlayEffect(int channel, int effect, int key, int volume, int pan)
    {
        (void)channel, (void)effect, (void)key, (void)volume, (void)pan;
    }
    virtual void StopEffect(int channel, int flag) { (void)channel, (void)flag; }
    virtual int PlayMusic(const char* name, int loop, int volume)
    {
        return (void)name, (void)loop, (void)volume, 0;
    }
    virtual int StopMusic() { return 0; }
    virtual void SetMusicVolume(int volume) { (void)volume; }
    virtual void PlayVoice(const char* name, int volume) { (void)name, (void)volume; }
    virtual int StopVoice() { return 0; }
    virtual void Update() {}
    virtual void* DirectSound() { return nullptr; }
};
using ShellSoundManagerFactory = ShellSoundManager* (*)();
void RegisterSoundManagerFactory(ShellSoundManagerFactory factory);
ShellSoundManagerFactory SoundManagerFactory();
// Registers the sound manager and the movie player's hooks when they are part of
// the build and nothing else was registered (the entry calls it first).
void RegisterDefaultSoundLink();
// Registers the UI layer manager for start-up, each frame and exit, with the main
// window's mouse queries, unless something else was registered.
void RegisterDefaultUiLink();
// Sends movie pictures to the draw device as one textured quad each.
void RegisterDefaultMovieDrawLink();

// The movie player's view of the close request: while a movie plays the window is
// not closed; a confirmed close ends a movie loop that waits on it.
struct ShellMovieHooks
{
    bool (*isMoviePlaying)() = nullptr;
    void (*endMovieWait)() = nullptr;
};
void RegisterMovieHooks(const ShellMovieHooks& hooks);
const ShellMovieHooks& MovieHooks();

// The game as the mode switch and the exit start and end it. startGame runs on
// entering mode 1; when none is registered the shell's default start watches the
// loader in per-frame slot 10 and hands the frame to appStep in slot 31.
struct ShellAppHooks
{
    int (*startGame)() = nullptr;
    void (*shutdownGame)() = nullptr;
    // Polled by the default slot-10 watcher: true once the start-up loading is done.
    bool (*loaderDone)() = nullptr;
    // Run by the default watcher when loading is done, before slot 31 is registered.
    void (*finishGameStart)() = nullptr;
    // The application's per-frame step (slot 31).
    int (*appStep)() = nullptr;
    // Mode 2: the stand-alone battle-view test.
    void (*startBattleViewTest)() = nullptr;
};
void RegisterAppHooks(const ShellAppHooks& hooks);
const ShellAppHooks& AppHooks();

// The system save blocks and the save screens' descriptions, which the save-data
// service copies as bytes. Without registration the service keeps its own.
constexpr int SYSTEM_SAVE_DATA_SIZE = 9072;
constexpr int GAME_OPTIONS_SIZE = 240;
constexpr int SLOT_DESCRIPTION_SIZE = 393560;
struct ShellSaveHooks
{
    uint8_t* (*systemSaveData)() = nullptr;     // 9,072 bytes
    uint8_t* (*gameOptions)() = nullptr;        // 240 bytes
    uint8_t* (*currentDescription)() = nullptr; // 393,560 bytes
    uint8_t* (*slotDescription)(int slot) = nullptr;
    // True when a game-save buffer loaded for an intermission-only request is unsuitable.
    bool (*intermissionUnsuitable)(const uint8_t* data, long size) = nullptr;
};
void RegisterSaveHooks(const ShellSaveHooks& hooks);
uint8_t* ShellSystemSaveData();
uint8_t* ShellGameOptions();
uint8_t* ShellCurrentDescription();
uint8_t* ShellSlotDescription(int slot);
bool ShellIntermissionUnsuitable(const uint8_t* data, long size);

// Restores every registration to none (tests).
void ResetShellHooks();

}  // namespace ov::platform
