// Unlimited waits that end when the game stops.
#include "rules/framework/screen_waits.h"

#include "model/document_lock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace ov::rules {

namespace {
std::atomic<bool> g_forecastUp{false};

// The real link as seen by the ordinary wait, with the sub-window always
// there: only an answer or a stopping game ends the wait.
class ScreenWaitsAlwaysThere : public ScreenLink
{
public:
    explicit ScreenWaitsAlwaysThere(ScreenLink& inner) : inner_(inner) {}
    bool hasSubWindow() const override { return true; }
    void sendRequest(int number, intptr_t param, zqCEvent& answer) override
    {
        inner_.sendRequest(number, param, answer);
    }
    void notify(int number, int p1, int p2) override { inner_.notify(number, p1, p2); }
    void trigger(int occurrence, int a, int b, int c, int d) override
    {
        inner_.trigger(occurrence, a, b, c, d);
    }

private:
    ScreenLink& inner_;
};
} // namespace

int SendRequestAndWaitNoLimit(KVORDocument& doc, ScreenLink& link, int number, intptr_t param)
{
    ScreenWaitsAlwaysThere always(link);
    return SendRequestAndWait(doc, always, number, param);
}

void SetForecastUp(bool up)
{
    g_forecastUp.store(up);
}

bool IsForecastUp()
{
    return g_forecastUp.load();
}

bool YieldWhileBusy(KVORDocument& doc, const std::function<bool()>& busy)
{
    // What keeps it busy is another thread's, which may need the document.
    ov::model::DocumentUnheld unheld;
    while (busy()) {
        if (IsGameStopping(doc))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ov::rules
