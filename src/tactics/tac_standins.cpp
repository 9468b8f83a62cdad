#include "tactics/tac_standins.h"

#include "model/weather_holder.h"
#include "rules/command_rules.h"
#include "rules/troop_queries.h"
#include "tactics/tac_document.h"

namespace tac_standin {

bool isCommandAvailable(int side, int troop, int col, int row, int code, bool multiStep, int flag)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc && tacdoc::Troop(side, troop) &&
           ov::rules::isCommandAvailable(*doc, side, troop, col, row, code, multiStep, flag != 0);
}
bool canAttackAlongRoute(int, int, int, int, int, bool)
{
    return false;
}
int EstimateAttackDamage(int, int, int, int, int, int, int)
{
    return 0;
}
bool IsFeatureOnForLevel(int mask, int weather)
{
    return ov::model::IsFeatureOnForLevel(mask, weather);
}
bool canEnterBaseAt(int side, int troop, int col, int row)
{
    // The rules answer this one already; a troop the document lacks may not.
    ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc && tacdoc::Troop(side, troop) && ov::rules::canTroopEnterBaseAt(*doc, side, troop, col, row);
}

} // namespace tac_standin
