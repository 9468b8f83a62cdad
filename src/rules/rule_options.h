// Rule options as the rules read them: the option numbers by name, and the
// few options whose values mean more than on and off.
#pragma once

#include "rules/doc_adapter.h"

namespace ov::rules {

enum RuleOptionNo
{
    OPT_PRODUCTION = 1,
    OPT_CAPITAL_DISTANCE = 2, // read raw: 1 restricts production to 8 rings of a capital
    OPT_PRODUCTION_COUNT = 4,
    OPT_SUPPLY_LINES = 8, // always reads off
    OPT_STOWING = 17,
    OPT_MISSILE_PHASE = 26, // always reads off
    OPT_STACKING = 28,
    OPT_ZOC = 29,
    OPT_ZOC_NEEDS_WEAPON = 30,
    OPT_SCOUTING = 31,
    OPT_LAYERED_SCOUTING = 32,
    OPT_CONCEALMENT = 33,
    OPT_MINIMUM_FUEL = 39, // read raw
    OPT_INTERCEPTION = 41,
    OPT_DISPERSAL = 48, // always reads off
};

inline constexpr int kRuleOptionKeyCount = 52;

// The option's key in the rule class files (Shift-JIS), or null for 52-76.
const char* RuleOptionKey(int n);
// Byte 0 of the option block: the rule class the block was filled from.
void setRuleClassNumber(KVORDocument& doc, int n);
// The least fuel an aircraft burns when it ends away from a refuelling place:
// option 39 at 0 half its normal move range, 1 a quarter, 2 none, any other value the full range.
int MinimumFuelBurn(const KVORDocument& doc, int normalRange);
// Option 2 at exactly 1: placement for production needs a capital or an HQ within 8 rings.
bool ProductionNeedsCapitalNearby(const KVORDocument& doc);

} // namespace ov::rules
