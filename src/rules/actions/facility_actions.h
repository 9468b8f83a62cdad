// The special troop actions that change the map or a facility rather than
// fight a troop: building a makeshift bridge (110), destroying or bombing a
// facility, road or base (103), repairing (105) and strengthening (106) a
// facility, and jamming (114). An action is made on the caller's stack for
// one troop, asked whether its command is possible at a hex, used to list
// the hexes it can reach, and told to carry the command out.
#pragma once

#include "rules/battle/action_executor.h"

#include <functional>
#include <memory>
#include <vector>

namespace ov::rules {

// What an execution reports through and records into.
struct SpecialActionEnv
{
    ActionState& state;
    ScreenLink& link;
    const ActionSettings& settings;
    int command = 0; // the screen's current command code (for the hex command dialog)
};

class KVORTroopAction
{
public:
    KVORTroopAction(KVORDocument& doc, int code, int troop)
        : doc_(doc), code_(code), troop_(troop), side_(code >= 100 ? code - 100 : code)
    {
    }
    virtual ~KVORTroopAction() = default;
    KVORTroopAction(const KVORTroopAction&) = delete;
    KVORTroopAction& operator=(const KVORTroopAction&) = delete;

    // Is the command possible for the troop standing at the hex?
    virtual bool check(int /*col*/, int /*row*/, bool /*moved*/) { return false; }
    // Carries the command out; a and b are the member's parameters.
    virtual void execute(int /*a*/, int /*b*/, SpecialActionEnv& /*env*/) {}

    // The hex command dialog is wanted (the "ShowBuildDlg" user option).
    static bool isDisplayOn(const ActionSettings& settings) { return settings.showBuildDialog; }

protected:
    TroopRecord& troop() { return Troop(doc_, code_, troop_); }
    const WeaponInfo_t* weapon() { return TroopWeapon(doc_, code_, troop_); }
    // Another troop that the side can see stands on the hex in the weapon's layer.
    bool otherTroopOnHex(int col, int row);
    // Action experience (members + 1) / 2 x 10 with the level note.
    void giveActionExperience(SpecialActionEnv& env);
    // The hex command dialog of a human acting side.
    void showHexCommand(SpecialActionEnv& env, int col, int row);
    // No other troop the side sees on the hex, and `listTargets` finds one.
    bool freeHexWithTarget(int col, int row, const std::function<void(std::vector<HexPos>&)>& listTargets);
    // What the troop's work adds: `engineers` for an engineer unit, else its
    // strength in tenths.
    int workAmount(int engineers);

    KVORDocument& doc_;
    int code_, troop_, side_;
};

// Command 110. execute(a, b): a the bridge hex, b the far-side hex, both
// packed column | row << 16.
class KVORTroopBuildBridgeAction : public KVORTroopAction
{
public:
    using KVORTroopAction::KVORTroopAction;
    bool check(int col, int row, bool moved) override;
    void execute(int a, int b, SpecialActionEnv& env) override;
    // Bridgeable terrain (flag 0x20) whose every troop could stand on the bridge.
    bool canBridgeHex(int col, int row);
    // Neighbours of (col, row) free of hostile ground troops that can be bridged.
    void listStartHexes(std::vector<HexPos>& list, int col, int row);
    // The three hexes across the bridge hex (col, row) from (fromCol, fromRow).
    void listEndHexes(std::vector<HexPos>& list, int fromCol, int fromRow, int col, int row);
};

// Command 103. execute(a, b): a the target hex (column | row << 16), b the
// weapon slot (-1 none).
class KVORTroopDestroyAction : public KVORTroopAction
{
public:
    using KVORTroopAction::KVORTroopAction;
    bool check(int col, int row, bool moved) override;
    void execute(int a, int b, SpecialActionEnv& env) override;
    bool isBombTarget(int col, int row);
    void listDemolitionTargets(std::vector<HexPos>& list, int col, int row);
    // A pillbox becomes ground again; a road is taken off the hex.
    void demolishAt(int col, int row, SpecialActionEnv& env);

private:
    void executeOnTerrain(int col, int row, int slot, int damage, SpecialActionEnv& env);
    void executeOnBase(int col, int row, int base, int slot, int damage, SpecialActionEnv& env);
    void spend(int slot);
    void impactNotice(SpecialActionEnv& env, int col, int row, int flag);
    // The ground troop of the hex (a ground weapon) is lost with its facility.
    void loseGroundTroop(int col, int row, int gCode, int gTroop, SpecialActionEnv& env);
};

// Command 105. execute(a, b): the facility's column and row.
class KVORTroopRepairAction : public KVORTroopAction
{
public:
    using KVORTroopAction::KVORTroopAction;
    void execute(int col, int row, SpecialActionEnv& env) override;
    virtual bool checkTarget(int code, int troop, int col, int row, bool moved);
    void listTargets(std::vector<HexPos>& list, int col, int row);
};

// Command 106. execute(a, b): the facility's column and row.
class KVORTroopStrengthenAction : public KVORTroopAction
{
public:
    using KVORTroopAction::KVORTroopAction;
    bool check(int col, int row, bool moved) override;
    void execute(int col, int row, SpecialActionEnv& env) override;
    void listTargets(std::vector<HexPos>& list, int col, int row);
};

// Command 114: every enemy troop within the jamming slot's range is jammed.
class KVORTroopJammingAction : public KVORTroopAction
{
public:
    using KVORTroopAction::KVORTroopAction;
    bool check(int col, int row, bool moved) override;
    void execute(int a, int b, SpecialActionEnv& env) override;
};

// The action of a special command (103, 105, 106, 110, 114); null for another.
std::unique_ptr<KVORTroopAction> MakeSpecialAction(KVORDocument& doc, int command, int code, int troop);
// The command rules' check for codes 103, 105, 106, 110 and 114.
bool CheckSpecialAction(KVORDocument& doc, int command, int code, int troop, int col, int row, bool moved);
// Runs the special action of the command (103, 105, 106, 110, 114) with
// (param1, param2). False for another command.
bool ExecuteSpecialAction(KVORDocument& doc, SpecialActionEnv& env, int command, int code, int troop,
                          int param1, int param2);

} // namespace ov::rules
