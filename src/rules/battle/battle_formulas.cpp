// The battle's pure formulas.
#include "rules/battle/battle_formulas.h"

#include <algorithm>
#include <cstdint>

namespace ov::rules {

int ScaleByAptitude(int power, int aptitude)
{
    // Single precision, operations in the written order: the products round
    // exactly as the game's own arithmetic does (aptitude 40 keeps 100).
    float p = float(power);
    // The factor is zero at aptitude 40, negative below it and positive above, so aptitude 0
    // leaves about 80 % of the power.
    float f = float(uint16_t(aptitude)) * 0.005f - 0.2f;
    float r = p + f * p;
    int v = int(r);
    return v < 2 ? 1 : v;
}

int LevelModifier(int level, int value)
{
    // Division truncates toward zero: level 0 turns 50 into -15, but level 9 turns 30 into 0.
    return value * (level - 10) * 3 / 100;
}

int ReducePercentChance(int chance, int percent)
{
    int r = (100 - percent) * chance / 100;
    if (r > 99)
        return 99;
    if (r == 0 && chance > 0)
        return 1;
    return r;
}

bool IsNightTurnOf(int dayLength, int nightStart, int turn)
{
    int a = dayLength <= 0 ? 1 : dayLength;
    // Turns count from 1, so with a day length of 3, turns 1-3 are day and 4-6 night; nightStart 1
    // swaps them.
    int t = turn - (turn > 0 ? 1 : 0);
    if (nightStart == 1)
        t += a;
    return (t / a) % 2 == 1;
}

int RollDamagePerHit(int damage, const RandomDraw& draw)
{
    int a = damage;
    if (a <= 1)
        return a;
    int b = (a + 1) / 2;
    if (a - b > 0) {
        // Half the range lies below a: for 10 the draw is 5..14, where 5..9 stand and 10..14
        // become 10.
        int r = draw(b, 2 * a - b - 1);
        if (r < a)
            return r;
    }
    return a;
}

int CriticalChance(int level, int add, int rate, bool otherIsTroop, int leadAdd, int leadRate)
{
    int c = 5 + add;
    c = (rate + 100) * c / 100;
    if (otherIsTroop) {
        c += leadAdd;
        c = (leadRate + 100) * c / 100;
    }
    // Level is added last, so neither rate scales it; level 3 adds 7.
    return c + level * 5 / 2;
}

int FightExperience(int ownLevel, int otherLevel, int otherLost, bool otherWiped)
{
    return (std::max(0, otherLevel - ownLevel) + 1) * otherLost + (otherWiped ? 50 : 0) + 5;
}

int StrayShotOdds(int level)
{
    static constexpr int kOdds[10] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 100};
    return kOdds[std::clamp(level, 0, 9)];
}

} // namespace ov::rules
