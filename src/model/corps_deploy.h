// Deployment of the corps' hangar units during a battle: the document's
// deployment part and what the deployment tells the screens. The deploying
// side is the phase record's current side.
#pragma once

#include <cstdint>
#include <functional>

#include "model/game_messages.h"

namespace ov::model {

// The record sent with app command MSG_TROOPS_CHANGED (model/game_messages.h):
// side, value, side again.
struct TroopChangeNotice
{
    int32_t side = 0;
    int32_t value = 0;
    int32_t side2 = 0;
};

// Sends an app command to the main window and waits until it has run (so a
// pointer to a record on the caller's stack may go along). The application
// installs the sender; until then the commands go nowhere.
using AppCommandSender = std::function<void(int command, uintptr_t first, uintptr_t second)>;
void SetCorpsAppCommandSender(AppCommandSender sender);
void SendCorpsAppCommand(int command, uintptr_t first, uintptr_t second);

class KVORDocument;

// The document's deployment part: placing the corps' hangar units on the map
// as troops of the current side, paying their sortie and taking them back.
// It works on the document it belongs to (corps, map, sides, turn).
class Deployment
{
public:
    explicit Deployment(KVORDocument& doc) : doc_(doc) {}
    Deployment(const Deployment&) = delete;
    Deployment& operator=(const Deployment&) = delete;

    bool canSideDeployMore(int side, bool ownTurn);
    bool isNextToOwnCapital(int side, int col, int row);
    int getFreeGroundMask(int col, int row);
    bool canDeployUnitAt(int unit, int col, int row, int placeableMask, int capitalMask);
    bool canDeployUnitByClass(int unit, int col, int row, int placeableMask);
    bool canDeployAt(int col, int row, int side);
    // The new troop's index; -1 unknown unit or weapon, -2 no troop number or slot.
    int deployHangarUnit(uint32_t key, int col, int row);
    // Pays the unit's sortie from the current side's funds and frees the unit.
    void payHangarUnitDeployment(uint32_t key, int value);
    void cancelDeployment(int troopIndex);

private:
    KVORDocument& doc_;
};

} // namespace ov::model
