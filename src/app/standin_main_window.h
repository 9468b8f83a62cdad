// Stand-in for the engine main window until the rules engine's window lands:
// it routes no message (answers 0) and holds no sub-window.
#pragma once

#include <cstdint>

namespace ov::app {

class KVORMainWindow
{
public:
    virtual ~KVORMainWindow() = default;
    // The engine window's own handling of an application message; 0 passes it on.
    virtual intptr_t routeMessage(int window, uint32_t message, uintptr_t first, intptr_t second)
    {
        (void)window, (void)message, (void)first, (void)second;
        return 0;
    }
    void* getSubWindow() const { return nullptr; }
};

KVORMainWindow* GetAppMainWin();
void SetAppMainWin(KVORMainWindow* window);

}  // namespace ov::app
