// Rules tests' world with a gun that fights: ten strength per member,
// damage 5 per hit, two shots, computer sides that ask no confirmation.
#pragma once

#include "rules/battle/battle_calc.h"
#include "rules_fixtures.h"

namespace ov::rules::test {

class BattleWorld : public RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        gun.strengthPerMember = 10;
        gun.entries[0].attack[6] = 10;
        gun.entries[0].armsValue3 = 5; // damage per hit
        gun.entries[0].flags = 0x01 | 0x02 | 0x08 | 0x10;
        gun.slots[0].slotCount = 2;
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).inPlay = 2; // computer sides: no confirmation asked
        doc().turn().handOver().endRequest = 0;
    }
    ov::model::TroopRecord& Full(int side, int index, int col, int row, int members = 10, int strength = 10)
    {
        ov::model::TroopRecord& t = Put(side, index, col, row);
        t.members.fill(0);
        for (int i = 0; i < members; ++i)
            t.members[size_t(i)] = uint8_t(strength);
        return t;
    }
    BattleForecastRecord Prepared(int hit)
    {
        BattleForecastRecord r;
        SetAttackerTroop(doc(), r, 0, 0);
        SetDefender(doc(), r, 1, 0);
        r.half[0].slot = 0;
        r.half[0].hit = int16_t(hit);
        Calculate(doc(), r);
        return r;
    }
    static int Dealt(const BattleForecastRecord& r)
    {
        int d = 0;
        for (size_t i = 0; i < 10; ++i)
            d += r.half[1].before[i] - r.half[1].after[i];
        return d;
    }
};

} // namespace ov::rules::test
