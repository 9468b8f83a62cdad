/*
 * Passes the tactical map's rule questions on to the rules and the weather model, adding the
 * document that those calls need. The troop questions first look the troop up through
 * tacdoc::Troop, and a missing document or troop ends them with false before the rules are asked.
 */
#include "tactics/tac_standins.h"

#include "model/troop_record.h"
#include "model/weather_holder.h"
#include "rules/commands/command_rules.h"
#include "rules/map/troop_queries.h"
#include "tactics/tac_document.h"

namespace ov::tactics {

namespace tac_standin {

bool isCommandAvailable(int side, int troop, int col, int row, int code, bool multiStep, int flag)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc && tacdoc::Troop(side, troop) &&
           ov::rules::isCommandAvailable(*doc, side, troop, col, row, code, multiStep, flag != 0);
}
bool canAttackAlongRoute(int side, int troop, int targetSide, int targetTroop, int slot, bool multiStep)
{
    // The attack is judged from the troop's own hex.
    ov::model::KVORDocument* doc = tacdoc::Doc();
    const ov::model::TroopRecord* t = tacdoc::Troop(side, troop);
    // Both troops must exist before the rules are called, and t is read for its hex just below, so
    // this test has to stay ahead of that call.
    if (!doc || !t || !tacdoc::Troop(targetSide, targetTroop))
        return false;
    return ov::rules::canAttackTroopFromWithSlot(*doc, side, troop, ov::model::HexPos{t->col, t->row},
                                                 targetSide, targetTroop, multiStep, slot);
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
    // The tests run left to right, so the document is dereferenced only after it and the troop
    // have been found.
    return doc && tacdoc::Troop(side, troop) && ov::rules::canTroopEnterBaseAt(*doc, side, troop, col, row);
}

} // namespace tac_standin

}  // namespace ov::tactics
