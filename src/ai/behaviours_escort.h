// Behaviours that keep one troop with another: a transporter pairs with an
// occupying infantry troop and carries it to its base (codes 4 and 5), and
// escorts stay by a carrier, transport ship or transport aircraft (codes 15
// and 16).
#pragma once

#include "ai/think_pattern.h"

namespace ov::ai {

// Code 4.
class KVORThinkTroop_SupportInf : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // The get-off hex near the nearest base to take (one the transporter
    // cannot enter itself) from which the transporter still has fuel for
    // half its tank and reaches a supply base; (-1, -1) none. The passenger
    // is given the ride to that base.
    HexPos findLandingPoint(int passenger);

private:
    // The first set-down hex around the goal that is a stop hex of this troop.
    HexPos setDownHex(int passenger, int goalCol, int goalRow);
};

// Code 5: keeps the pairing but does not move.
class KVORThinkTroop_SupportInfNoMove : public KVORThinkTroop_SupportInf
{
public:
    using KVORThinkTroop_SupportInf::KVORThinkTroop_SupportInf;
    void carryOut() override {}
};

// Code 15: escorts a carrier, or a landing or transport ship that carries troops.
class KVORThinkTroop_GuradShip : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;

protected:
    virtual int escortTask() const { return 14; }
    virtual bool isEscortTarget(int index);
    // An own troop of this troop's unit type escorts the troop already.
    bool isEscorted(int index);
};

// Code 16: escorts an aircraft that carries troops; a helicopter only another
// helicopter.
class KVORThinkTroop_GuradAir : public KVORThinkTroop_GuradShip
{
public:
    using KVORThinkTroop_GuradShip::KVORThinkTroop_GuradShip;

protected:
    int escortTask() const override { return 15; }
    bool isEscortTarget(int index) override;
};

} // namespace ov::ai
