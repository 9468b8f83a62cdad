// KVORDocument: the whole game state and its one entry point. The state lives
// in parts with headers of their own, reached through the accessors below:
// the data tables (document_tables.h), the hex map (hex_map.h), the sides and
// their troops (sides_troops.h), the bases (base_table.h), the turn state
// (turn_state.h) and the player's corps (corps_state.h); the game events keep
// their state in game_events.h, and the scenario state that travels with map
// loads and save games is in scenario_state.h. What stays declared here are the operations
// that span parts (hex queries about troops, deployment, supply, events).
//
// Accessors return references into the parts' arrays. Bad troop, base and
// hex indexes give a zero-filled record private to the calling thread (zeroed
// again on every such call), so a stray write never reaches shared state.
//
// This header is included widely: it names its types only by declaration.
// Include "model/document_parts.h" (or the part headers) to use the parts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::model {

class zqCEvent;
struct DocumentServices;
struct EventSubject;
struct GameEventState;
struct HexOccupancy;
class LoadProblems;
struct MapBlockTable;
struct MessageArgs;
struct SupplyRequest;
class TextTableFile;
struct TroopRecord;
struct TroopRef;
struct WeaponInfoAddSkill_t;
struct WeaponInfo_t;

class DocumentTables;
class HexMap;
class SidesAndTroops;
class BaseTable;
class TurnState;
class CorpsState;
struct ScenarioState;
class DocumentEvents;
class Deployment;
struct DocumentCore;

class KVORDocument
{
public:
    KVORDocument();
    ~KVORDocument();
    KVORDocument(const KVORDocument&) = delete;
    KVORDocument& operator=(const KVORDocument&) = delete;

    // The parts of the state.
    DocumentTables& tables() { return *partTables_; }
    const DocumentTables& tables() const { return *partTables_; }
    HexMap& map() { return *partMap_; }
    const HexMap& map() const { return *partMap_; }
    SidesAndTroops& sides() { return *partSides_; }
    const SidesAndTroops& sides() const { return *partSides_; }
    BaseTable& bases() { return *partBases_; }
    const BaseTable& bases() const { return *partBases_; }
    TurnState& turn() { return *partTurn_; }
    const TurnState& turn() const { return *partTurn_; }
    CorpsState& corps() { return *partCorps_; }
    const CorpsState& corps() const { return *partCorps_; }
    DocumentEvents& events() { return *partEvents_; }
    const DocumentEvents& events() const { return *partEvents_; }
    ScenarioState& scenario() { return *partScenario_; }
    const ScenarioState& scenario() const { return *partScenario_; }
    Deployment& deployment() { return *partDeployment_; }
    const Deployment& deployment() const { return *partDeployment_; }

    // The scenario-event byte: the scenario's own event file was found. The
    // event loader clears and sets it; the turn thread's start requests wait
    // for the events only while it is set.
    bool HasScenarioEvents() const { return scenarioEvents_.load(); }
    void SetScenarioEventsLoaded(bool on) { scenarioEvents_.store(on); }

    // Loads every table in order; returns the weapon table's result.
    bool initialize();
    // Problems met while loading (each also logged once).
    const LoadProblems& loadProblems() const;
    // Table files that were missing at the last initialize (data path form).
    const std::vector<std::string>& missingFiles() const;
    DocumentServices& services();

    // Loading the data tables (initialize runs them in order).
    void loadLandTable();
    void loadArmamentTable(bool skip);
    bool loadWeaponTable(bool skip);
    void loadResearchTable();
    void loadRuleClasses();
    void loadProductionDefs();
    void loadSkillTable();
    void loadCharacters();
    void loadOfficers();
    void loadDevelopTable();
    void loadScenarioInfo();
    void loadTrainingInfo();
    void loadInvestTable();
    // Hands "/MES/SYS.DAT" to the text-data manager; false (one log line) when it cannot.
    bool loadSystemMessages();

    // Weapons as researched, developed and priced (tables, corps and options).
    // Every valid troop of sides 0-7 names a known, defined weapon.
    bool checkTroopWeapons() const;
    float weaponCostFactor(const WeaponInfo_t& w) const;
    int sumResearchBonus(int weaponNumber, int column, int levels) const;
    uint32_t getDevelopPoints(int weaponNumber) const;
    void setDevelopPoints(int weaponNumber, uint32_t v);
    void addDevelopPoints(int weaponNumber, int64_t v);
    // The research-adjusted skilled record of a weapon (with its alternate when chain).
    void buildSkilledWeapon(WeaponInfoAddSkill_t& result, int number, bool chain) const;
    int skilledSetAmmo(int number, int set, int slot) const;
    float getInvestFactor(int optionCode) const;

    // Hex queries that need the land table, the troops or the sides.
    // Purges stale occupants of the hex first.
    HexOccupancy& getHexOccupancy(int col, int row);
    int getHexLandId(int col, int row) const;
    bool hexLandHasFlagA(int col, int row) const;
    bool hexLandHasFlagB(int col, int row) const;
    bool hasFlagBNeighbour(int col, int row) const;
    bool hexHasLandFlag8(int col, int row, int side) const;
    bool hexHasLandFlag4(int col, int row, int side) const;
    bool hexLandOwnFlag4(int col, int row, int side) const;
    bool hexHasLandFlag10(int col, int row) const;
    int getHexLandValue(int col, int row, int bytePosition) const;
    bool hasTreatyWithHexOwner(int side, int col, int row) const;
    bool isEnemyHexOwner(int side, int col, int row) const;
    bool isFriendlyHexOwner(int side, int col, int row) const;
    bool getHexTroop(int col, int row, int layer, TroopRef& out);
    bool getHexTroopAlt(int col, int row, int layer, TroopRef& out);
    void setHexTroop(int col, int row, int layer, int code, int index);
    void setHexTroopAlt(int col, int row, int layer, int code, int index);
    bool hasHexTroop(int col, int row, int layer);
    int listHexTroops(int col, int row, std::vector<TroopRef>& list);
    int listBaseOccupants(int col, int row, std::vector<TroopRef>& list);
    int countBaseOccupants(int col, int row);
    bool isHostileTroopOnHex(int col, int row, int layer, int side);
    bool isHostileTroopOnAnyLayer(int col, int row, int side);
    bool isTroopAt(int col, int row, int layer, int sideCode, int index);
    bool isOtherTroopOnHex(int col, int row, int layer, int sideCode, int index);
    bool isFriendlyTroopOnLayers(int col, int row, int layer, int side);
    bool hasFriendlyTroopAdjacent(int col, int row, int side);
    bool hasUnitType34OnHex(int col, int row, int side);
    void purgeHexOccupants(int col, int row);
    bool hasHexTroopAlt(int col, int row, int layer);
    // The troops of the hex written one after another into out (room for six); the count.
    int countHexTroops(int col, int row, TroopRef* out);
    // Is a troop other than (side code, index) on the layer that the side code can see?
    bool isVisibleTroopOnHex(int col, int row, int layer, int sideCode, int index);
    // Without rule option 28 the troop of slot 0 must also fly or sail on that layer.
    bool isFriendlyTroopOnHexLayer(int col, int row, int layer, int side);
    // Can troop (side, index) service another troop of its side next to (col, row)?
    bool canServiceAdjacentTroop(int col, int row, int side, int index);
    // Can another troop of the side next to (col, row) service troop (side, index)?
    bool isServiceableFromAdjacent(int col, int row, int side, int index);
    // Neighbours holding a friendly troop whose weapon is on the layer.
    int countFriendlyAdjacentOnLayer(int col, int row, int side, int layer);
    // Would an aircraft troop at the hex be cut off from supply there?
    bool isTroopOutOfSupportAt(int side, int index, int col, int row);
    // Fog of war: on the map the screens' rule; carried or stationed troops
    // are seen only by their own and allied sides.
    bool isTroopVisibleToSide(int viewer, int sideCode, int index);
    int getBaseLinkMask(int base) const;
    int getLinkMaskAt(int col, int row, int side) const;
    bool isLinkedAcrossEdge(int col, int row, int direction, int side) const;
    bool crossesTreatyBorder(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    // May a troop of weapon w stand at the hex?
    bool canWeaponEnterHex(const WeaponInfo_t& w, int col, int row, int side) const;

    // Sides and troops under the rules and the turn.
    bool isNightTurn() const;
    int paySideFunds(int side, int amount);
    void addSideLogEntry(int side, int index, int kind);
    int sumTroopValue(int side);
    // May the troop still take a command this turn?
    bool canTroopAct(int side, int index, bool allowActed);
    // Map command window: the next troop of the current side with a character
    // that may act, after the last one chosen and wrapping; centres the map on
    // it. Its index, or -1.
    int selectNextActableTroop();
    // Rebuilds the troop's skilled record (research, and with bonuses the
    // character skill, equipment and officer set), its skill list and side.
    void buildTroopWeaponState(int side, int index, bool withBonuses);
    void rebuildAllTroopWeapons();
    // The character-skill and equipment passes for a hangar unit (no troop slots to mark).
    void applyCharacterAndEquipment(int weaponNumber, int characterIndex, const uint16_t equipment[8],
                                    WeaponInfoAddSkill_t& record);
    void applyDevelopBonuses(int weaponNumber, TroopRecord& troop);

    // Bases with their lands and the sides.
    int sumBaseLandValue(int side);
    bool baseCanEnterLayer(int base, int side, int layer);
    bool baseCanSupplyLayer(int base, int side, int layer);
    bool baseCanProduceLayer(int base, int side, int layer);
    bool baseCanSupplyWeapon(int base, int side, const WeaponInfo_t& w);
    bool baseCanServeLayer4(int base, int side, int layer);
    // The next base of the current side (in phase 6 one where it may place a
    // unit), after the last one chosen and wrapping; centres the map on it.
    // Its number, or -1.
    int selectNextOwnBase();

    // Troop order lists and the weapon catalogue.
    void buildSortedTroopList(int side, int order, bool reverseLeadingRun);
    void buildWeaponCatalog(int table, bool keepReserved);
    void sortCatalogList(int order, bool reverse);

    // Hand-over with the screens, the helper objects of a game and the corps set-up.
    // A screen or the map command thread is in the middle of an operation.
    bool isUiBusy() const;
    // While running, keeps the event and posts the percentage; else answers the event at once.
    void reportThinkProgress(int percent, zqCEvent* event);
    // A fresh lists object for a game on the map; first-command byte cleared.
    void createHelperObjects();
    void reserveTroopLists();
    // Empties the lists object and the dirty-hex map.
    void destroyHelperObjects();
    void initCorps();
    // False (nothing done) for a negative a.
    bool resetCorpsForNewGame(int a);
    void resetCorpsCharacters();
    // The corps' second research value of a weapon (entry bytes 4-7).
    uint32_t getDevelopValue2(int weaponNumber) const;
    void setDevelopValue2(int weaponNumber, uint32_t v);
    void addDevelopValue2(int weaponNumber, int64_t v);
    // The skilled record of hangar unit i (character skill and equipment applied).
    void buildHangarUnitWeapon(int i, WeaponInfoAddSkill_t& record);
    // Placement queries of the rules, in the form deployment needs them.
    int getPlaceableLayerMask(int col, int row, int side, bool production);
    static bool alwaysFalse();
    static int getFixedValue216();

    static int passValue(int, int, int c);
    static void onTroopActed(const TroopRecord&);
    // The typed slots through which a map load writes the document.
    MapBlockTable& mapBlockTable();

    // Helpers of the rules engine on troops, hexes, situations and supply.
    // Carried troops of a carrier tree, deepest first, as (side, index, side).
    int collectCargoTree(const TroopRecord& troop, int side, std::vector<TroopRef>& list);
    int countHexTroopsDeep(int col, int row, std::vector<TroopRef>& list);
    // The troop's slot position among the slots with ammunition in its set, or -1.
    int getWeaponSlotIndex(int side, int index, int slot);
    void restoreMemberStrengths();
    void clampTroopsToWeapons();
    bool hexIsUsable(int col, int row) const;
    bool hexIsOpenWithoutRoad(int col, int row) const;
    // Draws r in 1..count mines; all of them clears the marks. Returns r (0 with none).
    int clearSomeMines(int col, int row);
    // Situation records (one per turn): add to the newest, nothing for sides above 7.
    void addSituationMembers(int side, int members);
    void addSituationLoss(int side, int weaponNumber, int membersLost, int tenthsLost, int troopIndex);
    void beginThinkProgress(int side);
    void stepThinkProgress();
    void resetCommandLists();
    // Resupply of troop (request.side, request.index) by the base, its
    // carrier or a service troop: withdraws what that supplier cannot give,
    // then applies the rest (troop_document.cpp).
    void supplyFromBase(int base, SupplyRequest& request);
    void supplyFromCarrier(SupplyRequest& request);
    void supplyFromServiceTroop(SupplyRequest& request, int serviceIndex);

    // Per-side map layers (map_layers.h): made for the map's size by the
    // scenario set-up and by save loading (the old ones go first);
    // mapLayers() makes them for the current size when none exist yet.
    void createMapLayers();
    struct MapLayers& mapLayers();

private:
    struct MapLayersDeleter
    {
        void operator()(struct MapLayers* layers) const;
    };
    std::unique_ptr<struct MapLayers, MapLayersDeleter> mapLayers_;

    // Points the event state's block table into the parts.
    static void fillMapBlockTable(KVORDocument& doc);
    bool loadBinary(const char* path, std::vector<uint8_t>& out);
    template <class Parse> void loadTableFile(const char* path, Parse&& parse);

    DocumentTables* partTables_;
    HexMap* partMap_;
    SidesAndTroops* partSides_;
    BaseTable* partBases_;
    TurnState* partTurn_;
    CorpsState* partCorps_;
    ScenarioState* partScenario_;
    DocumentEvents* partEvents_;
    Deployment* partDeployment_;
    DocumentCore* core_;
    std::atomic<bool> scenarioEvents_{false};
};

// The game's document for the screens that reach it by name. Nothing sets it
// implicitly: whoever creates the game's document registers it here (and a
// registered document clears it when destroyed). The model's own records never
// read it; they are given the document they work on.
KVORDocument* GetGameDocument();
void SetGameDocument(KVORDocument* doc);

} // namespace ov::model
