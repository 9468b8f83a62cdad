// Scenario reset and scenario set-up: empty the previous game before a map or
// a save is read, and derive from a freshly read hex grid what it implies
// (bases, pillboxes, makeshift bridges, map-record marks, troops on hexes).
#pragma once

#include "model/game_document.h"

namespace ov::model {

// Sizes the hex arrays to the map header's width and height (at most 128 each), zeroed.
void AllocateHexArrays(KVORDocument& doc);
// Empties the map, troops, map records and turn state of the previous game.
void ResetScenario(KVORDocument& doc);
// Makes the side's main and second troop arrays of `capacity` empty troops.
void PrepareTroopArrays(KVORDocument& doc, int side, int capacity);
// Base list, pillboxes and makeshift bridges from the hex grid.
void BuildBaseList(KVORDocument& doc);
// Link tile numbers of plain hexes and ports (the shore picture a port
// faces), and the edge mask of sea and shallows hexes towards the land.
void ComputeShorePictures(KVORDocument& doc);
// Enters the map records' numbers on their hexes.
void MarkPointHexes(KVORDocument& doc);
// Enters every standing troop on its hex; with keepOccupants off, troops in
// bases join their base and member counts are recounted.
void PlaceTroopsOnMap(KVORDocument& doc, bool keepOccupants);
// The phase record's per-side counts of marked troops and members (turn engine).
void CountTroopKinds(KVORDocument& doc);
// Adds to the phase record the sides with a special unit (byte 35) and the
// owners of capitals (byte 34).
void FindSpecialSides(KVORDocument& doc);
// Runs the whole set-up after a map load; always true.
bool SetupScenario(KVORDocument& doc);

} // namespace ov::model
