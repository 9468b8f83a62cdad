// Process entry: hands over to the game's own entry point. The game reads no
// command line.
#include "platform/winmain.h"

int main()
{
    return WinMain(nullptr, nullptr, nullptr, 1);
}
