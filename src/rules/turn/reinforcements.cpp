// Arrival of reinforcements and their cargo.
#include "rules/turn/reinforcements.h"

#include "model/game_document.h"
#include "model/game_messages.h"
#include "rules/map/map_state.h"
#include "rules/search/deploy_search.h"

#include <algorithm>

namespace ov::rules {

namespace {

// Brings troops onto the map: those stored with an arrival turn, with their cargo, and newly
// deployed corps units. ArriveReinforcements takes each due troop, asks findPlace for a spot,
// enters it in a base or a hex layer, reports it and then brings in its cargo. DeployCorpsUnit
// writes a new record instead, and when no hex is free it stores the next turn as the arrival,
// which hands the troop to the first path. A side's memberTotal grows only when troops become
// present, so both paths add the members at that point.
constexpr uint16_t kReinforceInBase = 0x08;
constexpr uint16_t kReinforceCarries = 0x04;

void ReinforceCargoAt(KVORDocument& doc, int code, int index, bool announce, const ReinforcementHooks& hooks,
                      int depth)
{
    // A corrupt cargo tree may loop: it is walked no deeper than a carrier tree can be.
    if (depth >= ov::model::kMaxCargoDepth)
        return;
    const TroopRecord& carrier = Troop(doc, code, index);
    int col = carrier.col, row = carrier.row;
    for (int e = 0; e < 8; ++e) {
        // The entry names the carrier's own side code unless it is marked for side code 8.
        int cargoCode = code;
        int n = Troop(doc, code, index).GetCargoEntry(e, cargoCode);
        // An entry past that side code's troop count names nobody.
        if (n <= 0 || n > TroopCount(doc, cargoCode))
            continue;
        TroopRecord& t = Troop(doc, cargoCode, n - 1);
        t.MarkPresent();
        t.col = uint8_t(col), t.row = uint8_t(row);
        if (cargoCode >= 0 && cargoCode < 8)
            doc.sides().getSide(cargoCode).memberTotal += uint32_t(t.CountMembers());
        if (hooks.cargoArrived)
            hooks.cargoArrived(cargoCode, n - 1, announce);
        // Cargo can itself carry troops. They all land on the outermost carrier's hex, since each
        // level passes on the position it was just given.
        if (t.flags & kReinforceCarries)
            ReinforceCargoAt(doc, cargoCode, n - 1, announce, hooks, depth + 1);
    }
}

} // namespace

bool IsDueReinforcement(const TroopRecord& t, int turn)
{
    // Presence holds 1 for a present troop and otherwise its arrival turn: a 5 is not due on turn
    // 4, is due on turn 5, and stays due later if no place was found.
    return t.IsValid() && t.presence != 1 && int(t.presence) <= turn && !t.IsCarried();
}

void PlaceCargo(KVORDocument& doc, int code, int index, bool announce, const ReinforcementHooks& hooks)
{
    if (index < 0 || index >= TroopCount(doc, code))
        return;
    ReinforceCargoAt(doc, code, index, announce, hooks, 0);
}

int ArriveReinforcements(KVORDocument& doc, int side, const ReinforcementHooks& hooks)
{
    int turn = doc.turn().phase().GetTurn();
    int arrived = 0;
    for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
        TroopRecord& t = doc.sides().getTroop(side, i);
        ReinforcementPlace at;
        // A refused troop is left unchanged and so is tried again on the next call; an unset
        // findPlace lets nobody arrive.
        if (!IsDueReinforcement(t, turn) || !hooks.findPlace || !hooks.findPlace(side, i, at))
            continue;
        t.MarkPresent();
        t.col = uint8_t(at.col), t.row = uint8_t(at.row);
        doc.sides().getSide(side).memberTotal += uint32_t(t.CountMembers());
        // A troop entering a base is listed among its occupants and not in the hex layer. A number
        // outside the base list counts as no base.
        if (at.base > 0 && at.base <= BaseCount(doc)) {
            t.flags |= kReinforceInBase;
            auto& b = Base(doc, at.base - 1);
            b.AddOccupant(doc.tables().getLandInfo(b.land), side, i);
        } else {
            t.flags &= uint16_t(~kReinforceInBase);
            if (const WeaponInfo_t* w = t.Weapon(doc); w && t.IsStandingOnMap())
                doc.setHexTroop(at.col, at.row, w->GetLayer(), side + 1, i);
        }
        // Arrivals of a human side are always announced, others only when the viewing side can see
        // the troop. This is asked after the troop has its new position.
        bool announce = IsHumanSide(doc, side);
        int view = ViewSide(doc);
        if (!announce && view >= 0 && view < 8)
            announce = IsTroopVisibleToSide(doc, view, side, i);
        if (hooks.arrived)
            hooks.arrived(side, i, announce);
        if (t.flags & kReinforceCarries)
            PlaceCargo(doc, side, i, announce, hooks);
        ++arrived;
    }
    return arrived;
}

bool FindDeployPlace(KVORDocument& doc, int side, int index, ReinforcementPlace& out)
{
    const TroopRecord& t = doc.sides().getTroop(side, index);
    if (!t.Weapon(doc))
        return false;
    KVORHexRangeReinforceDeploy search(doc, side, index);
    search.setBaseMode(t.IsInBase());
    search.run(t.col, t.row, kDeployRadius);
    if (search.getPositionList().IsEmpty())
        return false;
    const HexPositionEntry& e = search.getPositionList().At(0);
    out.col = e.col, out.row = e.row, out.base = int(e.key);
    return true;
}

int DeployCorpsUnit(KVORDocument& doc, int character, int col, int row, int side, int weapon, int armamentSet,
                    int members, bool inBase, const DeployNotice& notify)
{
    const auto tell = [&](const ScreenNote& note) {
        if (notify)
            notify(note);
    };
    // After turn 1 the screens hear that the deployment is over, whether or not it placed anything.
    const auto finished = [&](int index) {
        if (doc.turn().phase().GetTurn() > 1)
            tell(DeploymentOverNote{});
        if (index >= 0)
            tell(TroopAddedNote{side, index});
        return index;
    };
    if (side < 0 || side > 7 || !doc.map().isInsideMap(col, row) || !doc.tables().isWeaponKnown(weapon))
        return finished(-1);
    const WeaponInfo_t& w = doc.tables().getWeaponInfo(weapon);
    KVORHexRangeReinforceDeploy search(doc, side, w, col, row);
    // This search looks for a hex even when inBase is set. The flag only goes into the record,
    // where FindDeployPlace reads it if the troop has to wait for a later turn.
    search.setBaseMode(false);
    search.run(col, row, kDeployRadius);
    const bool placed = !search.getPositionList().IsEmpty();
    if (placed) {
        const HexPositionEntry& e = search.getPositionList().At(0);
        // Without a place the requested hex stays in col and row and becomes the centre of the
        // later search.
        col = e.col, row = e.row;
    }
    // The troop arrays hold the side's capacity and its reserve: without a
    // free slot there is no room, and nothing is written past them.
    const int index = doc.sides().findReusableTroopSlot(side);
    int number = index < 0 ? -1 : doc.sides().findFreeTroopNumber(side);
    bool grown = false;
    if (index >= 0 && number < 0) {
        // Every troop number is taken: the reserve gives one more, though a
        // reserve of a single number is never drawn on.
        int8_t& reserve = doc.scenario().extraSlots[size_t(side)];
        ov::model::SideRecord& record = doc.sides().getSide(side);
        // With a capacity of 40 and a reserve of 3 the new number is 41 and the reserve falls to
        // 2. The free slot was found before this, so no number is drawn for a troop that cannot be
        // stored.
        if (reserve >= 2) {
            reserve = int8_t(reserve - 1);
            record.unitCapacity = uint16_t(record.unitCapacity + 1);
            number = record.unitCapacity;
            grown = true;
        }
    }
    if (number < 0 || index < 0)
        return finished(-1);

    TroopRecord t;
    if (placed)
        t.MarkPresent();
    else
        t.presence = uint16_t(doc.turn().phase().GetTurn() + 1);
    t.weaponNo = uint16_t(weapon);
    ov::model::CharacterRecord* named = nullptr;
    if (character >= 0) {
        t.SetMemberIndex(character);
        if (ov::model::CharacterRecord* c = doc.corps().getCharacter(character); c && !c->HasIdFrom500()) {
            c->SetAboard();
            named = c;
        }
    }
    t.col = uint8_t(col), t.row = uint8_t(row);
    t.flags = uint16_t(ov::model::TROOP_ACTED | (inBase ? ov::model::TROOP_IN_BASE : 0));
    t.unitDefNo1 = uint16_t(number);
    t.side = uint8_t(side);
    t.condition = 100;
    tell(TroopDeployedNote{side, index});
    doc.sides().getTroop(side, index) = t;
    // The weapon state is built by side and index, so the record has to be in its slot first;
    // armament set and members are then set on the stored record.
    doc.buildTroopWeaponState(side, index, true);
    TroopRecord& stored = doc.sides().getTroop(side, index);
    const int set = armamentSet != 0 ? armamentSet : w.defaultSet;
    stored.SelectArmamentSet(doc, set < ov::model::kArmamentSets ? set : 0);
    // The clamp keeps the loop within ten members and gives at least one: 14 asked for gives 10,
    // and 0 takes the weapon's count.
    const int m = std::clamp(members != 0 ? members : int(w.members), 1, 10);
    for (int i = 0; i < m; ++i)
        stored.members[size_t(i)] = w.strengthPerMember;
    stored.memberSlots = uint8_t(m);
    // An absent troop is left out of the total and the hex layer, since ArriveReinforcements sees
    // to both when it comes; doing it here too would count its members twice.
    if (placed) {
        doc.sides().getSide(side).memberTotal += uint32_t(m);
        doc.setHexTroop(col, row, w.GetLayer(), side + 1, index);
        if (grown)
            doc.buildSortedTroopList(side, 0, false);
        scoutAround(doc, col, row, side, index);
        if (named)
            doc.sides().getSideWeaponTable(side).SetCharacterUsed(character);
    }
    return finished(index);
}

} // namespace ov::rules
