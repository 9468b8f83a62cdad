// The per-turn situation history kept with the sides.
#include "rules/map/situation_history.h"

#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"

namespace ov::rules {

namespace {

// The side's values on the newest record, null for no side or no record.
int32_t* SituationValues(KVORDocument& doc, int side1)
{
    // The list is appended in time order, so the back entry is the current record. The returned
    // pointer aims into it and is good only until the list changes.
    auto& list = doc.sides().lists().situations;
    if (side1 < 1 || side1 > 8 || list.empty())
        return nullptr;
    return list.back().values[size_t(side1 - 1)].data();
}

int LandIncome(KVORDocument& doc, int land)
{
    // A negative land stands for no land and earns nothing, which keeps the table lookup in range.
    return land < 0 ? 0 : Land(doc, land).landValue5;
}

void AddIncome(KVORDocument& doc, int side1, int amount)
{
    // Without a record the change is dropped and the changed flag stays as it was.
    if (int32_t* v = SituationValues(doc, side1)) {
        v[SIT_INCOME] += amount;
        doc.turn().setSituationChanged(true);
    }
}

} // namespace

void transferBase(KVORDocument& doc, int to1, int land, int from1, bool withIncome, int oldLand)
{
    if (int32_t* v = from1 > 0 ? SituationValues(doc, from1) : nullptr) {
        v[SIT_BASES] -= 1;
        // With oldLand worth 20 and land worth 30, the loser gives up 20 and the winner gains 30.
        if (withIncome)
            v[SIT_INCOME] -= LandIncome(doc, oldLand != -1 ? oldLand : land);
    }
    if (int32_t* v = to1 > 0 ? SituationValues(doc, to1) : nullptr) {
        v[SIT_BASES] += 1;
        if (withIncome)
            v[SIT_INCOME] += LandIncome(doc, land);
    }
    doc.turn().setSituationChanged(true);
}

void loseBaseIncome(KVORDocument& doc, int side1, int land)
{
    AddIncome(doc, side1, -LandIncome(doc, land));
}

void gainBaseIncome(KVORDocument& doc, int side1, int land)
{
    AddIncome(doc, side1, LandIncome(doc, land));
}

} // namespace ov::rules
