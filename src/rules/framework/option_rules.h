// Rule options as the rules read them: the keys of the rule class files, and
// the few options whose values mean more than on and off. The options by name
// are in model/rule_options.h.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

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
