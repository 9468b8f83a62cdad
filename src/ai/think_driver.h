// The think-pattern driver: for one computer side and one turn, every troop
// tries the behaviours of every table row it passes, in table order, until
// one of them finishes it; a final pass replays the deferred last moves.
#pragma once

#include "model/game_document.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace ov::ai {

using ov::model::KVORDocument;

class KVORThinkTroopPatternList
{
public:
    KVORThinkTroopPatternList(KVORDocument& doc, int side, int param, const std::atomic<uint8_t>* stop);
    void procTroopThinkList();
    // Does the troop pass the row's filter?
    bool passesFilter(int filter, int troop);
    void assignOccupationBases();

private:
    // Sets the stop code when the side may not go on; true when it did.
    bool abortCheck();
    void computeSupplyAccess(int troop, void* plainSlot);

    KVORDocument& doc_;
    int side_, param_;
    const std::atomic<uint8_t>* stop_;
};

} // namespace ov::ai
