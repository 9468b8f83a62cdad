// zqCEvent over the platform's unnamed auto-reset events.
#include "model/document_event.h"

#include "model/document_lock.h"
#include "system/p_sync.h"

using namespace ov::system;

namespace ov::model {

zqCEvent::zqCEvent() : event_(p_create_event(nullptr, 0, 0, nullptr)) {}

zqCEvent::~zqCEvent()
{
    if (event_)
        p_close_event(event_);
}

namespace {
std::atomic<zqCEvent::SignalObserver> g_signalObserver{nullptr};
} // namespace

void zqCEvent::SetSignalObserver(SignalObserver observer)
{
    g_signalObserver = observer;
}

void zqCEvent::signal()
{
    if (SignalObserver o = g_signalObserver.load())
        o(this);
    signals_.fetch_add(1);
    if (event_)
        p_set_event(event_);
}

int zqCEvent::wait(int milliseconds)
{
    // Without an event nothing could ever signal it: a time-out.
    if (!event_)
        return 258;
    if (milliseconds == 0)
        return p_wait_event(event_, 0);
    // The signal comes from another thread, which may need the document.
    DocumentUnheld unheld;
    return p_wait_event(event_, milliseconds);
}

void zqCEvent::reset()
{
    if (event_)
        p_reset_event(event_);
}

} // namespace ov::model
