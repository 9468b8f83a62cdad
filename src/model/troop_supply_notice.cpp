// The supply notice sent to the application's main window and the wait for
// its answer (see troop_supply_notice.h).
#include "model/troop_supply_notice.h"

#include "host/base/log.h"

#include "model/game_document.h"
#include "model/model_log.h"
#include "model/turn_state.h"
#include "system/p_message.h"

#include <thread>

using namespace ov::system;

namespace ov::model {

namespace {
std::atomic<int> g_noticeWindow{0};
// The thread that named the window: its own sends run at once, and it could
// not answer later while it waits, so it never waits.
std::atomic<std::thread::id> g_windowThread{};

// One event serves every notice: an answer that arrives after a waiter gave
// up then reaches a live object, and the next notice resets it first.
zqCEvent& NoticeEvent()
{
    // Never destroyed: the kernel's handle table may already be gone at exit.
    static zqCEvent& event = *new zqCEvent;
    return event;
}
} // namespace

void SetSupplyNoticeWindow(int window)
{
    g_windowThread.store(std::this_thread::get_id());
    g_noticeWindow.store(window);
}

int GetSupplyNoticeWindow()
{
    return g_noticeWindow.load();
}

bool SendSupplyNotice(KVORDocument& doc)
{
    const int window = GetSupplyNoticeWindow();
    if (window == 0)
        return false;
    zqCEvent& event = NoticeEvent();
    event.reset();
    event.setAnswer(0);
    const bool wasRunning = doc.turn().handOver().running != 0;
    p_send_message(window, MSG_SUPPLY_NOTICE, WPARAM(SYSTEM_MESSAGE_NO_FUNDS_FOR_SUPPLY),
                   LPARAM(reinterpret_cast<intptr_t>(&event)));
    if (g_windowThread.load() == std::this_thread::get_id())
        return event.wait(0) == 0;
    for (;;) {
        if (event.wait(kSupplyNoticeSliceMs) == 0)
            return true;
        if (GetSupplyNoticeWindow() != window) {
            OV_LOG_WARN("model", "supply notice: the main window went away before it answered");
            return false;
        }
        if ((wasRunning && doc.turn().handOver().running == 0) || doc.turn().handOver().endRequest) {
            OV_LOG_WARN("model", "supply notice: the game stopped before the main window answered");
            return false;
        }
    }
}

} // namespace ov::model
