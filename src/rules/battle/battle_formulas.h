// The battle's pure formulas: attack power scaling by aptitude, level
// modifiers, chance reduction, day and night, damage rolls, critical chance
// and experience after a fight. They read no document, so the forecast, the
// executor, the computer player and the rulecheck tool share them.
#pragma once

#include <functional>

namespace ov::rules {

// A draw in low..high (both included), in the order the caller asks.
using RandomDraw = std::function<int(int low, int high)>;

// Scales a positive power by the aptitude (0.5 % per point, less 20 %), in
// single-precision float as the game computes it; a result below 2 becomes 1.
int ScaleByAptitude(int power, int aptitude);
// The level modifier of a value: v x (level - 10) x 3 / 100 (0 or negative).
int LevelModifier(int level, int value);
// A chance reduced by a percentage: 99 at most, at least 1 when the chance was positive.
int ReducePercentChance(int chance, int percent);
// Night by the turn number: day length a (1 when 0 or less), starting at night when nightStart is 1.
bool IsNightTurnOf(int dayLength, int nightStart, int turn);
// One hit's damage for a damage value a: 1 or less as it is; otherwise a
// draw in b..2a-b-1 (b = (a+1)/2) that counts when below a, else a.
int RollDamagePerHit(int damage, const RandomDraw& draw);
// The critical chance of a half (percent) from the troop's skills and level;
// the lead-skill terms count only when the other half holds a troop.
int CriticalChance(int level, int add, int rate, bool otherIsTroop, int leadAdd, int leadRate);
// Experience earned in a fight: (max(0, other level - own level) + 1) per
// member the other lost, 50 for wiping it out, and 5 for taking part.
int FightExperience(int ownLevel, int otherLevel, int otherLost, bool otherWiped);
// Stray-shot odds (one in n) by the attacker's level 0-9.
int StrayShotOdds(int level);

} // namespace ov::rules
