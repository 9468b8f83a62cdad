// Process entry: links the application into the frame loop and hands over to
// the game's own entry point. The game reads no command line.
#include "app/app_link.h"
#include "platform/winmain.h"

int main()
{
    RegisterAppLink();
    return WinMain(nullptr, nullptr, nullptr, 1);
}
