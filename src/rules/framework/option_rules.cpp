// Rule options.
#include "rules/framework/option_rules.h"

#include "model/sjis_text.h"

namespace ov::rules {

const char* RuleOptionKey(int n)
{
    // The bounds are tested before the table is read, so a negative number or one past the last
    // key gives null.
    return (n >= 0 && n < kRuleOptionKeyCount) ? ov::model::kRuleOptionKeys[n] : nullptr;
}

void setRuleClassNumber(KVORDocument& doc, int n)
{
    SetRuleClassByte(doc, n);
}

// The divisions round down: a normal range of 7 gives 3 at setting 0 and 1 at setting 1.
int MinimumFuelBurn(const KVORDocument& doc, int normalRange)
{
    switch (RuleOptionRaw(doc, kOption39MinimumMoveCost)) {
    case 0:
        return normalRange / 2;
    case 1:
        return normalRange / 4;
    case 2:
        return 0;
    default:
        return normalRange;
    }
}

bool ProductionNeedsCapitalNearby(const KVORDocument& doc)
{
    return RuleOptionRaw(doc, kOption2ProductionDistance) == 1;
}

} // namespace ov::rules
