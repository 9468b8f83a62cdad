// Game start, reset and the turn thread's hand-shakes with the screens.
#include "rules/turn/game_start.h"

#include "model/game_document.h"
#include "model/scenario_setup.h"
#include "model/troop_create.h"
#include "rules/map/capital_maps.h"
#include "rules/map/map_state.h"
#include "rules/turn/capital_hex.h"

namespace ov::rules {

using namespace ov::model;

namespace {

constexpr int kHumanTurnEvent = 0;
constexpr int kProductionEvent = 1;
constexpr int kLandRuin = 32; // what a capital of a side that does not take part becomes

// A side is present when it takes part; code 8 (no side) always is.
bool StartPresent(KVORDocument& doc, int side)
{
    return side == 8 || (side >= 0 && side < 8 && IsSideTakingPart(doc, side));
}

// Side of an occupant code (1-8 main arrays, 100-107 second arrays), -1 none.
int StartOccupantSide(int code)
{
    if (code >= 1 && code <= 8)
        return code - 1;
    if (code >= 100 && code <= 107)
        return code - 100;
    return -1;
}

void StartDropAbsentSides(KVORDocument& doc)
{
    for (int s = 0; s < 8; ++s) {
        if (StartPresent(doc, s)) {
            UpdateCapitalHex(doc, s);
            continue;
        }
        doc.sides().getSide(s).unitCapacity = 0;
        doc.sides().setTroopArray(s, 0);
        doc.sides().setTroopArray(s + 100, 0);
    }
    for (int r = 0; r < MapHeight(doc); ++r)
        for (int c = 0; c < MapWidth(doc); ++c) {
            HexOccupancy& o = doc.getHexOccupancy(c, r);
            for (int l = 0; l < 6; ++l) {
                int s = StartOccupantSide(o.troopCode[l]);
                if (s >= 0 && !StartPresent(doc, s))
                    o.troopCode[l] = o.troopIndex[l] = 0;
                s = StartOccupantSide(o.troopCode2[l]);
                if (s >= 0 && !StartPresent(doc, s))
                    o.troopCode2[l] = o.troopIndex2[l] = 0;
            }
            HexRecord& h = doc.map().getHex(c, r);
            if (h.owner1 >= 1 && h.owner1 <= 8 && !StartPresent(doc, h.owner1 - 1))
                h.owner1 = 0;
        }
    for (int n = 0; n < BaseCount(doc); ++n) {
        BaseRecord& b = Base(doc, n);
        if (b.owner1 == 0)
            continue;
        int owner = b.owner1 - 1;
        if (!StartPresent(doc, owner)) {
            b.owner1 = 0;
            if (LandKind(doc, b.land) == kCapitalLandKind) {
                b.land = uint8_t(kLandRuin);
                if (IsInsideMap(doc, b.col, b.row)) {
                    doc.map().getHex(b.col, b.row).land = uint8_t(kLandRuin);
                    doc.map().noteTerrainChanged();
                }
            }
            for (auto& o : b.occupants)
                o = BaseOccupant();
            continue;
        }
        for (auto& o : b.occupants) {
            int s = o.side1 - 1;
            if (o.side1 != 0 && (!StartPresent(doc, s) || !IsFriendly(doc, owner, s)))
                o = BaseOccupant();
        }
    }
}

// The victory conditions the sides taking part use: objectives and key
// troops for the whole game, the escort per side. A condition nobody uses
// leaves no trace: objective marks are cleared, and key-troop flags go (the
// escort flag only from sides without an escort share).
void StartVictoryConditions(KVORDocument& doc)
{
    bool objective = false, keyTroops = false;
    std::array<bool, 8> escort{};
    for (int s = 0; s < 8; ++s) {
        if (!IsSideTakingPart(doc, s))
            continue;
        objective |= GetSideByte(doc, s, SideByte::ObjectiveCondition) != 0;
        keyTroops |= GetSideByte(doc, s, SideByte::KeyTroopCondition) != 0;
        escort[size_t(s)] = GetSideByte(doc, s, SideByte::EscortPercentage) > 0;
    }
    if (!objective)
        for (int n = 0; n < 100; ++n)
            doc.map().mapRecords()[n].bytes[36] = 0;
    for (int s = 0; s < 8 && !keyTroops; ++s) {
        if (!IsSideTakingPart(doc, s))
            continue;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            TroopRecord& t = doc.sides().getTroop(s, i);
            t.flags2 = uint8_t(t.flags2 & ~(escort[size_t(s)] ? 0x05 : 0x07));
        }
    }
    // The start counts the victory check compares with: key troops and
    // escort members per side, the capital and special-unit masks.
    auto& ph = doc.turn().phase();
    for (int s = 0; s < 8; ++s) {
        int key = 0, escorted = 0;
        for (int i = 0; IsSideTakingPart(doc, s) && i < doc.sides().getTroopCount(s); ++i) {
            const TroopRecord& t = doc.sides().getTroop(s, i);
            if (!t.IsValid())
                continue;
            key += t.HasFlagByteBits0Or2() ? 1 : 0;
            escorted += t.HasFlagByteBit1() ? t.CountMembers() : 0;
        }
        SetPhaseSideCount(doc, 0, s, key);
        SetPhaseSideCount(doc, 1, s, escorted);
    }
    ph.bytes[34] = ph.bytes[35] = 0;
    FindSpecialSides(doc);
}

// Every troop of a side in play that has no character gets one. A named
// character chosen so is aboard: it leads this troop and no other.
void StartCharacters(KVORDocument& doc)
{
    for (int s = 0; s < 8; ++s) {
        if (!doc.sides().getSide(s).IsInPlay())
            continue;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            TroopRecord& t = doc.sides().getTroop(s, i);
            if (!t.IsValid() || t.HasCharacter())
                continue;
            const int c = ChooseCharacter(doc, t.weaponNo, s);
            if (c < 0)
                continue;
            t.SetMemberIndex(c);
            if (CharacterRecord* r = doc.corps().getCharacter(c); r && !r->HasIdFrom500())
                r->SetAboard();
        }
    }
}

// Starting funds: a human side of the story plays with the corps' funds.
// Its funds limit is raised to them where the map's limit is lower, as the
// map loader does for a map's own starting funds: the income step caps the
// funds at the limit, and the results hand the side's funds back to the
// corps, so a lower limit would take the difference from the corps.
void StartFunds(KVORDocument& doc)
{
    for (int s = 0; s < 8; ++s) {
        SideRecord& side = doc.sides().getSide(s);
        if (!side.IsInPlay())
            continue;
        if (doc.turn().isStory() && IsHumanSide(doc, s)) {
            side.funds = doc.corps().getCorpsInfo().funds;
            if (side.funds > 0 && side.maxFunds < uint32_t(side.funds))
                side.maxFunds = uint32_t(side.funds);
        }
        side.startingFunds = side.funds;
    }
}

// A fresh wait: an answer given while no wait was open is dropped.
bool StartWait(KVORDocument& doc, int n, const std::function<bool()>& stopping)
{
    zqCEvent* ev = doc.turn().makeAnswerEvent(n);
    if (!ev)
        return false;
    while (ev->wait(0) != 258) {
    }
    ev->setAnswer(0);
    auto& hand = doc.turn().handOver();
    hand.waitSerial.fetch_add(1);
    const auto& ph = doc.turn().phase();
    hand.waitPhase.store((ph.GetCurrentSide() << 8) | (ph.GetPhase() & 0xFF));
    hand.waitingForUi.store(1);
    bool answered = false;
    while (!answered) {
        if (stopping && stopping())
            break;
        answered = ev->wait(34) != 258;
    }
    hand.waitingForUi.store(0);
    return answered && ev->answer() == 1;
}

void StartAnswer(KVORDocument& doc, int n, int flag)
{
    if (zqCEvent* ev = doc.turn().getAnswerEvent(n)) {
        ev->setAnswer(flag == 1 ? 1 : 0);
        ev->signal();
    }
}

} // namespace

void StartGameDocument(KVORDocument& doc)
{
    for (int s = 0; s < 8; ++s)
        invalidateDistanceMaps(doc, s);
    markAllHexesDirty(doc);
    doc.turn().resetCycleCursors();
    auto& ph = doc.turn().phase();
    if (ph.GetTurn() > 0) {
        int view = ph.bytes[8];
        if (view > 7 || !IsHumanSide(doc, view)) {
            for (int k = 1; k <= 8; ++k) {
                int s = ((view > 7 ? 0 : view) + k) % 8;
                if (IsSideAlive(doc, s) && IsHumanSide(doc, s)) {
                    ph.bytes[8] = uint8_t(s);
                    break;
                }
            }
        }
        updateSupplyState(doc);
    } else {
        StartDropAbsentSides(doc);
        StartVictoryConditions(doc);
        StartCharacters(doc);
        StartFunds(doc);
    }
    freeInvalidDistanceMaps(doc);
    for (int s = 0; s < 8; ++s)
        doc.buildSortedTroopList(s, 0, false);
    auto& hand = doc.turn().handOver();
    hand.endRequest.store(0);
    hand.endRequest2.store(0);
    hand.mapCommandBusy.store(0);
    hand.running.store(1);
}

void ResetGameDocument(KVORDocument& doc)
{
    doc.turn().stopTurnThread();
    AnswerHumanTurn(doc, 0);
    AnswerProduction(doc, 0);
    doc.turn().handOver().clear();
    doc.turn().releaseScrollEvent();
    for (int s = 0; s < 8; ++s) {
        doc.sides().setTroopArray(s, 0);
        doc.sides().setTroopArray(s + 100, 0);
        doc.turn().sideTotals()[size_t(s)] = SideGameTotals();
    }
    doc.sides().lists().situations.clear();
    freeAllDistanceMaps(doc);
}

bool WaitHumanTurn(KVORDocument& doc, const std::function<bool()>& stopping)
{
    return StartWait(doc, kHumanTurnEvent, stopping);
}

bool WaitProduction(KVORDocument& doc, const std::function<bool()>& stopping)
{
    return StartWait(doc, kProductionEvent, stopping);
}

void AnswerHumanTurn(KVORDocument& doc, int flag)
{
    StartAnswer(doc, kHumanTurnEvent, flag);
}

void AnswerProduction(KVORDocument& doc, int flag)
{
    StartAnswer(doc, kProductionEvent, flag);
}

} // namespace ov::rules
