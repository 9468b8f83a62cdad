// Links the application into the program's frame loop: the game start on entering
// system mode 1 (window-node pool cleared, AGMain made, the start-up loader
// started), the first screen and InitInstance once loading has ended, AGMain's
// frame every frame after that, and its deletion at exit.
#pragma once

namespace ov::app {

class AGMain;
class GDrawBackend;

// Registers the application's start, frame and exit with the frame loop.
void RegisterAppLink();
// The application object of this run (null before the game starts and after exit).
AGMain* GetAGMain();
// Where the draw context of the next AGMain sends its batches (tests); null: the platform.
void SetAppDrawBackend(GDrawBackend* backend);

}  // namespace ov::app
