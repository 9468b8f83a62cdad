// The UI's draw device pointer.
#include "engine/ui/ui_draw_device.h"

#include <atomic>

namespace {
std::atomic<UIDrawDevice*> g_device{nullptr};
}

UIDrawDevice* GetUIDrawDevice()
{
    return g_device.load(std::memory_order_acquire);
}
void SetUIDrawDevice(UIDrawDevice* device)
{
    g_device.store(device, std::memory_order_release);
}
