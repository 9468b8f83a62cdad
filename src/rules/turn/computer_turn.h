// The computer player's way into the turn thread. The rules do not know the
// computer player: it registers these entries at program or tool start, and
// without them a computer side's command phase ends at once.
#pragma once

#include "rules/framework/doc_adapter.h"
#include "rules/turn/turn_screens.h"

#include <atomic>
#include <cstdint>

namespace ov::rules {

struct ComputerTurnHook
{
    // The side's strategic analysis (phases 5 and 6).
    void (*analyse)(KVORDocument& doc, int side) = nullptr;
    // The side's computer turn: 0 when it ran to its end, 2 (interrupt),
    // 3 (stop request) or 4 (a human side's end request withdrawn) when stopped.
    int (*think)(KVORDocument& doc, int side, const std::atomic<uint8_t>& stop,
                 TurnScreens& screens) = nullptr;
    // The turn thread's body has ended: per-thread state is released.
    void (*threadEnded)(KVORDocument& doc) = nullptr;
};

void SetComputerTurnHook(const ComputerTurnHook& hook);
const ComputerTurnHook& GetComputerTurnHook();

// The side's strategic analysis by the registered computer player (nothing without one).
void RunStrategicAnalysis(KVORDocument& doc, int side);

// The command phase's computer part: the side's analysis, then, for a live
// computer side or a human side whose player asked for the end, the
// computer turn. Returns the turn's stop code (0 when it ran to its end or
// nothing ran).
int RunComputerTurn(KVORDocument& doc, int side, bool alive, const std::atomic<uint8_t>& stop,
                    TurnScreens& screens);

} // namespace ov::rules
