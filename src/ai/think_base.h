// The computer turn frame: opens the computer-turn display, prepares the
// side's plan (target side, target order, resupply, capital defenders), runs
// the think-pattern driver and closes the display.
#pragma once

#include "model/game_document.h"
#include "rules/turn/turn_screens.h"

#include <atomic>
#include <cstdint>

namespace ov::ai {

using ov::model::KVORDocument;

// Picks the side's target side and stores it in the side record.
void ChooseTargetSide(KVORDocument& doc, int side);

class KVORThinkBase
{
public:
    // screens may be null (no engine window: nothing is shown or waited for).
    KVORThinkBase(KVORDocument& doc, int side, const std::atomic<uint8_t>* stop,
                  ov::rules::TurnScreens* screens);
    ~KVORThinkBase();
    KVORThinkBase(const KVORThinkBase&) = delete;
    KVORThinkBase& operator=(const KVORThinkBase&) = delete;

    int startThink();
    void chooseTargetSide();
    void assignCapitalDefence(int side);

private:
    // Shows the percentage on the command panel and waits until the screens
    // took it, the game stops or there is no screen to take it.
    void showPanel(int percent);
    // Posts the order-ended message and waits (up to limitMs, -1 without limit).
    void orderEnded(int limitMs);
    bool stopped() const;

    KVORDocument& doc_;
    int side_, param_;
    const std::atomic<uint8_t>* stop_;
    ov::rules::TurnScreens* screens_;
};

} // namespace ov::ai
