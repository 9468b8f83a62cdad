// The registrations of the frame loop's neighbours and the defaults kept without them.
#include "platform/frame_hooks.h"

#include "platform/main_window.h"

#include <map>
#include <vector>

namespace ov::platform {

namespace {

// Holds what other areas register and hands it to the frame loop. Registering replaces the whole
// set, so a hook left null in the new one is gone even if the old one had it. The Shell functions
// test their hook on each call and otherwise do nothing, use the window size kept here, or use the
// save blocks kept here.
ShellDrawDeviceFactory g_drawFactory = nullptr;
ShellGraphicsHooks g_graphics;
ShellUiHooks g_ui;
ShellSoundManagerFactory g_soundFactory = nullptr;
ShellMovieHooks g_movie;
ShellAppHooks g_app;
ShellSaveHooks g_save;
int g_windowWidth = 1920;
int g_windowHeight = 1080;

struct OwnSaveBlocks
{
    // Round brackets make a vector of that many zero bytes; in braces the number would be taken as
    // a single element.
    std::vector<uint8_t> system = std::vector<uint8_t>(SYSTEM_SAVE_DATA_SIZE);
    std::vector<uint8_t> options = std::vector<uint8_t>(GAME_OPTIONS_SIZE);
    std::vector<uint8_t> current = std::vector<uint8_t>(SLOT_DESCRIPTION_SIZE);
    std::map<int, std::vector<uint8_t>> slots;
};

OwnSaveBlocks& Own()
{
    // Built at the first call, so the roughly 400 KB of blocks are not allocated while all four
    // data hooks are registered.
    static OwnSaveBlocks blocks;
    return blocks;
}

} // namespace

void RegisterDrawDeviceFactory(ShellDrawDeviceFactory factory)
{
    g_drawFactory = factory;
}
ShellDrawDeviceFactory DrawDeviceFactoryForInit()
{
    return g_drawFactory;
}

void RegisterGraphicsHooks(const ShellGraphicsHooks& hooks)
{
    g_graphics = hooks;
}
const ShellGraphicsHooks& GraphicsHooks()
{
    return g_graphics;
}

void ShellClearDeferredPrimitives()
{
    if (g_graphics.clearDeferredPrimitives)
        g_graphics.clearDeferredPrimitives();
}

void ShellDrawDeferredPrimitives(int kind)
{
    if (g_graphics.drawDeferredPrimitives)
        g_graphics.drawDeferredPrimitives(kind);
}

void ShellSetWindowSize(int width, int height)
{
    // Falling back to the default size keeps the conversions below from dividing by zero. The hook
    // still receives the values as they were passed.
    g_windowWidth = width > 0 ? width : 1920;
    g_windowHeight = height > 0 ? height : 1080;
    if (g_graphics.setWindowSize)
        g_graphics.setWindowSize(width, height);
}

int ShellWindowToVirtualX(int x)
{
    if (g_graphics.windowToVirtualX)
        return g_graphics.windowToVirtualX(x);
    // Multiplied before dividing to keep the integer result exact: x 640 in a window 1280 wide
    // gives 960. In full screen the factor is 1 and x comes back unchanged.
    return x * 1920 / (IsFullScreen() ? 1920 : g_windowWidth);
}

int ShellWindowToVirtualY(int y)
{
    if (g_graphics.windowToVirtualY)
        return g_graphics.windowToVirtualY(y);
    return y * 1080 / (IsFullScreen() ? 1080 : g_windowHeight);
}

int ShellWindowWidth()
{
    return g_windowWidth;
}
int ShellWindowHeight()
{
    return g_windowHeight;
}

void RegisterUiHooks(const ShellUiHooks& hooks)
{
    g_ui = hooks;
}
const ShellUiHooks& UiHooks()
{
    return g_ui;
}

void RegisterSoundManagerFactory(ShellSoundManagerFactory factory)
{
    g_soundFactory = factory;
}
ShellSoundManagerFactory SoundManagerFactory()
{
    return g_soundFactory;
}

void RegisterMovieHooks(const ShellMovieHooks& hooks)
{
    g_movie = hooks;
}
const ShellMovieHooks& MovieHooks()
{
    return g_movie;
}

void RegisterAppHooks(const ShellAppHooks& hooks)
{
    g_app = hooks;
}
const ShellAppHooks& AppHooks()
{
    return g_app;
}

void RegisterSaveHooks(const ShellSaveHooks& hooks)
{
    g_save = hooks;
}

uint8_t* ShellSystemSaveData()
{
    // Each block is chosen on its own, so a set with only some hooks filled mixes the
    // application's blocks with the ones kept here.
    return g_save.systemSaveData ? g_save.systemSaveData() : Own().system.data();
}
uint8_t* ShellGameOptions()
{
    return g_save.gameOptions ? g_save.gameOptions() : Own().options.data();
}

uint8_t* ShellCurrentDescription()
{
    return g_save.currentDescription ? g_save.currentDescription() : Own().current.data();
}

uint8_t* ShellSlotDescription(int slot)
{
    if (g_save.slotDescription)
        return g_save.slotDescription(slot);
    // Indexing creates the slot on first use, and it is then sized and zero-filled once. A
    // std::map does not move its entries, so pointers returned earlier stay valid when further
    // slots are added.
    auto& entry = Own().slots[slot];
    if (entry.empty())
        entry.resize(SLOT_DESCRIPTION_SIZE);
    return entry.data();
}

bool ShellIntermissionUnsuitable(const uint8_t* data, long size)
{
    // Without a hook no buffer is reported as unsuitable.
    return g_save.intermissionUnsuitable && g_save.intermissionUnsuitable(data, size);
}

void ResetShellHooks()
{
    // The save blocks behind Own() are not part of this reset and keep their contents.
    g_drawFactory = nullptr;
    g_graphics = {};
    g_ui = {};
    g_soundFactory = nullptr;
    g_movie = {};
    g_app = {};
    g_save = {};
    g_windowWidth = 1920;
    g_windowHeight = 1080;
}

}  // namespace ov::platform
