// Command codes and the rule that opens a command to a troop at a hex, with
// the per-command predicates behind it. Nothing here changes the document.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

enum CommandCode
{
    CMD_MOVE = 100,
    CMD_ATTACK = 101,
    CMD_CHANGE_ARMAMENT = 102,
    CMD_DESTROY = 103,
    CMD_SELF_DESTRUCT = 104,
    CMD_REPAIR = 105,
    CMD_STRENGTHEN = 106,
    CMD_OCCUPY = 107,
    CMD_STOW = 108,
    CMD_MERGE = 109,
    CMD_BUILD_BRIDGE = 110,
    CMD_TRANSFORM = 111,
    CMD_BUILD_PILLBOX = 112,
    CMD_BUILD_ROAD = 113,
    CMD_JAMMING = 114,
    CMD_BOARD = 115,
    CMD_AIR_DROP = 116,
    CMD_REMOVE_MINES = 117,
    CMD_DISBAND = 118,
    CMD_STAND = 119,
    CMD_CANCEL = 120, // no command of its own: the order steps back
    CMD_LAUNCH_MISSILE = 121,
    CMD_BUILD_AIRFIELD = 122,
    CMD_RESUPPLY = 123,
    CMD_REMOVE_SEA_MINES = 124,
};

// Weapon abilities (the weapon's flag word).
enum WeaponAbility
{
    ABILITY_CLEARS_MINES = 0x0001,
    ABILITY_TRANSFORMS_IN_BASE = 0x0004,
    ABILITY_OCCUPIES = 0x0080,
    ABILITY_AIR_DROP = 0x0400,
    ABILITY_ENGINEERING = 0x1000,
};

// The check of the special actions (codes 103, 105, 106, 110, 114); the
// special actions' own check unless replaced (null: those commands stay closed).
using SpecialActionCheck = bool (*)(KVORDocument& doc, int code, int side, int troop, int col, int row,
                                    bool afterMove);
void SetSpecialActionCheck(SpecialActionCheck check);

bool isCommandAvailable(KVORDocument& doc, int side, int troop, int col, int row, int code, bool afterMove,
                        bool standCheck);
bool isHexInMoveArea(KVORDocument& doc, int col, int row);
bool canTroopAct(KVORDocument& doc, int side, int troop, bool allowActed);
class KVOROptimizeProc;
// May the troop, firing from the hex, attack the target? (slot -1: any slot;
// map: a prepared reach map for path-bound armaments, or null.)
bool canAttackTroopFromWithSlot(KVORDocument& doc, int side, int troop, HexPos from, int targetSide,
                                int targetTroop, bool afterMove, int slot,
                                const KVOROptimizeProc* map = nullptr);
bool canAttackTroopFrom(KVORDocument& doc, int side, int troop, HexPos from, int targetSide, int targetTroop,
                        bool afterMove, const KVOROptimizeProc* map = nullptr);
bool canTroopAttackFrom(KVORDocument& doc, int side, int troop, int col, int row, bool afterMove, int slot);
bool canTroopSelfDestructAttack(KVORDocument& doc, int side, int troop, int col, int row);
bool canTroopOccupyAt(KVORDocument& doc, int side, int troop, int col, int row, bool strict);
bool canTroopMergeAt(KVORDocument& doc, int side, int troop, int col, int row);
bool canTroopTransform(KVORDocument& doc, int side, int troop, bool afterMove);
bool canTroopBuildPillbox(KVORDocument& doc, int side, int troop, int col, int row);
// An engineering troop with supplies whose planned route to the hex holds a
// step along which a road can be laid.
bool canTroopBuildRoad(KVORDocument& doc, int side, int troop, int col, int row);
bool canTroopRemoveMines(KVORDocument& doc, int side, int troop, int col, int row, bool knownOnly);
bool canTroopDisband(KVORDocument& doc, int side, int troop, bool afterMove);
// May the resupply order (123) be given to the troop standing at the hex?
// isCommandAvailable never opens it; the command strip asks this for its
// resupply item. The troop has not acted, the hex is in its movement area, it
// lacks fuel or ammunition, and a supplier reaches it there: its carrier
// holding supplies, the base on the hex supplying its weapon, or a troop of
// its side on the hex or a neighbour that can serve it there.
bool canTroopBeResupplied(KVORDocument& doc, int side, int troop, int col, int row);

} // namespace ov::rules
