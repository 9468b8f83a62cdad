// The program's screens for the turn thread.
#include "tactics/screen/app_turn_screens.h"

#include "app/win_app.h"
#include "system/p_message.h"

#include <chrono>
#include <thread>

using namespace ov::system;
using namespace ov::app;

namespace ov::tactics {

void AppTurnScreens::post(uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    p_post_message(GetAppWindow(), msg, WPARAM(wparam), LPARAM(lparam));
}

void AppTurnScreens::send(uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    p_send_message(GetAppWindow(), msg, WPARAM(wparam), LPARAM(lparam));
}

void PumpAppMessages(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        PMessage m{};
        bool any = false;
        // Only the game's own messages: a quit request stays for the frame loop.
        while (p_peek_message(&m, GetAppWindow(), 1100, 1300, 1)) {
            p_dispatch_message(&m);
            any = true;
        }
        if (any || std::chrono::steady_clock::now() >= until)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace ov::tactics
