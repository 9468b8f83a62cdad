// The document's map block table and the few document members a map load
// writes besides it (stage number, the chosen side's troop array swap).
#include "model/map_block_table.h"

#include "model/document_parts.h"
#include "model/game_events.h"
#include "model/scenario_state.h"

#include <utility>

namespace ov::model {

// Runs while the document is being made: only the addresses of its members
// are taken here, none is read.
void KVORDocument::fillMapBlockTable(KVORDocument& doc)
{
    GameEventState* st = &doc.events().eventState();
    MapBlockTable& t = st->blocks;
    t.scenarioBlock = &doc.scenario().scenarioBlock;
    t.mapHeader = &doc.partMap_->mapHeader_;
    t.sides = &doc.partSides_->sides_;
    t.ruleOptions = &doc.partTurn_->ruleOptions_;
    t.hexes = &doc.partMap_->hexes_;
    t.occupancy = &doc.partMap_->occupancy_;
    for (int s = 0; s < 8; ++s)
        t.troops[size_t(s)] = {&doc.partSides_->troops_[size_t(s)], &doc.partSides_->troopCount_[size_t(s)]};
    t.sideWeaponTables = &doc.partSides_->sideWeaponTables_;
    t.baseEntries = &st->baseEntries;
}

MapBlockTable& KVORDocument::mapBlockTable()
{
    MapBlockTable& t = partEvents_->eventState().blocks;
    // The map record table is made by the constructor after the event state.
    t.mapRecords = partMap_->mapRecords_.get();
    return t;
}

int DocumentEvents::getStageNumber() const
{
    return state_->stageNumber;
}

void DocumentEvents::setStageNumber(int n)
{
    state_->stageNumber = n;
}

void SidesAndTroops::swapMainTroopArrays(int a, int b)
{
    if (a < 0 || a > 7 || b < 0 || b > 7 || a == b)
        return;
    std::swap(troops_[size_t(a)], troops_[size_t(b)]);
    std::swap(troopCount_[size_t(a)], troopCount_[size_t(b)]);
}

} // namespace ov::model
