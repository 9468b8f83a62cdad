// Waits of the moving thread that have no time limit of their own: a
// request the screens must answer even without the engine window's
// sub-window (base evictions, a fight confirmation after a move), and the
// yield loop while the battle forecast window is up. Both also end when the
// game is stopping, so a closing game never leaves the thread waiting.
#pragma once

#include "rules/framework/screen_link.h"

#include <functional>

namespace ov::rules {

// Sends the request and waits for its answer without asking for the
// sub-window; gives up (answering 1) only when the game is stopping.
int SendRequestAndWaitNoLimit(KVORDocument& doc, ScreenLink& link, int number, intptr_t param);

// Yields the thread while `busy` holds; false when the game began stopping first.
bool YieldWhileBusy(KVORDocument& doc, const std::function<bool()>& busy);

// Raised while the battle forecast window is up (the screens set it); the
// action executor waits on it after a battle, while the result shows again.
void SetForecastUp(bool up);
bool IsForecastUp();

} // namespace ov::rules
