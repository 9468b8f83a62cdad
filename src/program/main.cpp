// Process entry: links the application into the frame loop and hands over to
// the game's own entry point. The game reads no command line.
#include "ai/computer_player.h"
#include "app/app_link.h"
#include "battle3d/halvek_window.h"
#include "home/home_screen.h"
#include "info_windows/info_windows.h"
#include "platform/winmain.h"
#include "script/story_window.h"
#include "tactical_windows/start_menu.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/screen/tactics_screen.h"

using namespace ov::platform;
using namespace ov::app;
using namespace ov::battle3d;
using namespace ov::info_windows;
using namespace ov::tactical_windows;
using namespace ov::tactics;

int main()
{
    // The story windows first: the kit only offers stand-ins for kinds nobody registered.
    ov::script::RegisterScriptWindowKinds();
    ov::home::RegisterHomeWindowKinds();
    RegisterTacticsWindowKinds();
    RegisterTacticalWindowKinds();
    RegisterCommandMenuKinds();
    RegisterInfoWindowKinds();
    RegisterAppLink();
    RegisterBattleView();
    ov::ai::RegisterComputerPlayer();
    return WinMain(nullptr, nullptr, nullptr, 1);
}
