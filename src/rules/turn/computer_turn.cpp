/*
 * Keeps one program-wide set of computer player callbacks and runs them for the turn phases,
 * skipping an analyse or think entry that is unset.
 */
#include "rules/turn/computer_turn.h"

#include "model/game_document.h"

namespace ov::rules {

namespace {
ComputerTurnHook& Hook()
{
    static ComputerTurnHook hook;
    return hook;
}
} // namespace

void SetComputerTurnHook(const ComputerTurnHook& hook)
{
    Hook() = hook;
}

const ComputerTurnHook& GetComputerTurnHook()
{
    return Hook();
}

void RunStrategicAnalysis(KVORDocument& doc, int side)
{
    if (side >= 0 && side < 8 && Hook().analyse)
        Hook().analyse(doc, side);
}

int RunComputerTurn(KVORDocument& doc, int side, bool alive, const std::atomic<uint8_t>& stop,
                    TurnScreens& screens)
{
    const ComputerTurnHook& h = Hook();
    if (side < 0 || side > 7)
        return 0;
    // Runs even for a dead side or a human still playing; only the think call is gated by the
    // checks below.
    RunStrategicAnalysis(doc, side);
    if (!alive || !h.think)
        return 0;
    if (IsHumanSide(doc, side) && doc.turn().handOver().endRequest.load() == 0)
        return 0;
    return h.think(doc, side, stop, screens);
}

} // namespace ov::rules
