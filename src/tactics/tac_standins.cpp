#include "tactics/tac_standins.h"

#include "rules/troop_queries.h"
#include "tactics/tac_document.h"

namespace tac_standin {

bool isCommandAvailable(int, int, int, int, int, bool, int)
{
    return false;
}
bool canAttackAlongRoute(int, int, int, int, int, bool)
{
    return false;
}
int EstimateAttackDamage(int, int, int, int, int, int, int)
{
    return 0;
}
bool IsFeatureOnForLevel(int, int)
{
    return false;
}
bool canEnterBaseAt(int side, int troop, int col, int row)
{
    // The rules answer this one already; a troop the document lacks may not.
    ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc && tacdoc::Troop(side, troop) && ov::rules::canTroopEnterBaseAt(*doc, side, troop, col, row);
}

} // namespace tac_standin
