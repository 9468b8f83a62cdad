// The derived map state that the rules bring up to date at the start of
// every side's phase: which hexes each side has scouted (fog of war), the
// interception and countermeasure zones of every troop, the per-turn hex
// marks, the detection bits of the troops and the supply state of the bases;
// and the visibility tests that decide whether a side sees a troop.
#pragma once

#include "model/map_layers.h"
#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// Fog of war.
void rebuildScoutedLayers(KVORDocument& doc);
void rebuildScoutingForSide(KVORDocument& doc);
void refreshFogOfWar(KVORDocument& doc);
void scoutBases(KVORDocument& doc);
void refreshBase(KVORDocument& doc, int base);
void scoutSide(KVORDocument& doc, int side);
void scoutAround(KVORDocument& doc, int col, int row, int code, int index);

// Visibility (code 0-7 or 100-107; viewer 0-7).
bool isTroopVisibleToSide(KVORDocument& doc, int viewer, int code, int index);
bool isTroopVisibleAt(KVORDocument& doc, int viewer, int code, int index, int col, int row);
// While one lives, the visibility tests on this thread read the document's
// scouted layer under the read lock it holds, instead of taking the lock for
// every troop: for a sweep over many troops that writes no scouted hex.
// Holds nest.
class ScoutedReadHold
{
public:
    explicit ScoutedReadHold(KVORDocument& doc);
    ~ScoutedReadHold();
    ScoutedReadHold(const ScoutedReadHold&) = delete;
    ScoutedReadHold& operator=(const ScoutedReadHold&) = delete;

private:
    ov::model::ScoutedLayer& layer_;
    bool locked_;
    const ov::model::ScoutedLayer* outer_;
};

// Interception and countermeasure zones.
void refreshTroopLayers(KVORDocument& doc);
void enterTroopLayers(KVORDocument& doc, int code, int index);

// Phase-start clean-up.
void clearDetectionBit(KVORDocument& doc, int side);
void clearTurnMarks(KVORDocument& doc);
void updateSupplyState(KVORDocument& doc);
// Flags every hex for redrawing.
void markAllHexesDirty(KVORDocument& doc);

// Installs the rules' answers into the document's service hooks (visibility).
void InstallRulesServices(KVORDocument& doc);

} // namespace ov::rules
