// Transports and their passengers between islands: choosing the island and
// landing hex (26), waiting for the riders and sailing or flying there (28),
// picking a transport and boarding it (27), holding a landed transport while
// its island needs it (29), moving into another friendly base (20), and
// fetching own troops from islands where nothing is left to do (44-46).
#pragma once

#include "ai/think_pattern.h"

namespace ov::ai {

// Code 26: the island and landing hex a transport heads for (task 22), or
// the drop target of an airborne transport (task 26).
class KVORThinkTroop_TransportTarget : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // A port or beach on another island with bases to take, near the
    // cheapest one; false when there is none.
    bool findSeaLandingTarget();

private:
    uint8_t arrived_ = 0;
};

// Code 28: waits until every rider is aboard (and a little longer for
// infantry when there is room), then moves to the landing hex.
class KVORThinkTroop_TransportMove : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    void carryOut() override;
};

// Code 20: moves the troop into another friendly base (task 17).
class KVORThinkTroop_MoveContain : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
};

// Code 29: a landed transport (task 32) stays while its island has work.
class KVORThinkTroop_TransportArrivedLanding : public KVORThinkTroop_MoveContain
{
public:
    using KVORThinkTroop_MoveContain::KVORThinkTroop_MoveContain;
    bool tryInPlace() override;
    void carryOut() override;

private:
    uint8_t notLanding_ = 0;
};

// Code 27: a troop picks a transport (task 23), walks to it and boards.
class KVORThinkTroop_TransportRide : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;

private:
    uint8_t riding_ = 0;
};

// Codes 44-46: a transport fetches an own troop from an island without work
// (task 35); the access bit is that of the transport's kind.
class KVORThinkTroop_IslandLoading : public KVORThinkTroopPattern
{
public:
    KVORThinkTroop_IslandLoading(KVORDocument& doc, int side, int troop, int param, int access)
        : KVORThinkTroopPattern(doc, side, troop, param), access_(access)
    {
    }
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // An own troop on the island to fetch, or false.
    bool checkIsland(int island, int& found);
    // Stores the meeting hex with the troop as task 35; false (nothing
    // stored) when the two cannot meet.
    bool planPickup(int index);

private:
    int access_;
};

class KVORThinkTroop_IslandLoadingFord : public KVORThinkTroop_IslandLoading
{
public:
    KVORThinkTroop_IslandLoadingFord(KVORDocument& doc, int side, int troop, int param)
        : KVORThinkTroop_IslandLoading(doc, side, troop, param, 4)
    {
    }
};
class KVORThinkTroop_IslandLoadingShip : public KVORThinkTroop_IslandLoading
{
public:
    KVORThinkTroop_IslandLoadingShip(KVORDocument& doc, int side, int troop, int param)
        : KVORThinkTroop_IslandLoading(doc, side, troop, param, 8)
    {
    }
};
class KVORThinkTroop_IslandLoadingAir : public KVORThinkTroop_IslandLoading
{
public:
    KVORThinkTroop_IslandLoadingAir(KVORDocument& doc, int side, int troop, int param)
        : KVORThinkTroop_IslandLoading(doc, side, troop, param, 16)
    {
    }
};

} // namespace ov::ai
