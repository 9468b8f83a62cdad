// Standing movement orders: a troop follows via points to a destination hex,
// or follows a troop, one turn at a time without further input (the order is
// kept in the troop record, TroopRecord::HasAutoOrder). The computer player's
// automatic behaviour (code 8) carries out one turn of the order as an
// ordinary move along the route prepared here.
#pragma once

#include "ai/think_pattern.h"
#include "rules/search/hex_range_proc.h"

#include <array>
#include <vector>

namespace ov::ai {

// The automatic order of a troop as a working copy of its record's order
// fields (TroopRecord::HasAutoOrder): order byte, eight via points (column,
// row), their count, the follow flag, and the target hex (or followed side
// code and index).
struct AutoOrder
{
    static constexpr int kViaPoints = 8;
    uint8_t active = 0;
    std::array<HexPos, kViaPoints> via{};
    int count = 0;
    uint8_t follow = 0;
    int targetA = 0, targetB = 0; // column and row, or side code and index

    static AutoOrder Read(const TroopRecord& t);
    void write(TroopRecord& t) const;
    // Drops the first via point; the last entry becomes (0, 0).
    void dropFirstVia();
};

// Nearest hex to the centre by the first map among the stop hexes of the
// second map; equal costs go to the cheaper hex on the second map.
class KVORHexRangeOptimizeNear_RefMoveFlag : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeOptimizeNear_RefMoveFlag(KVORDocument& doc, const KVOROptimizeProc& first,
                                         const KVOROptimizeProc& second)
        : ov::rules::KVORHexRangeProc(doc), first_(first), second_(second)
    {
    }
    HexPos getBestHex() const { return {bestCol_, bestRow_}; }

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& first_;
    const KVOROptimizeProc& second_;
    int bestCol_ = -1, bestRow_ = -1, bestRing_ = 1000;
    int64_t bestFirst_ = 1000, bestSecond_ = 1000;
};

// One turn of the command troop's automatic order; the command has been
// begun for (side, troop), which may still act.
void runAutoMove(KVORDocument& doc, int side, int troop);

// Code 8: a troop under an automatic order carries out this turn of it.
class KVORThinkTroop_Auto : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool tryInPlace() override { return troop().HasAutoOrder(); }
    void carryOut() override;
};

} // namespace ov::ai
