// KVORDocument: the whole game state in one object — the data tables read at
// start-up, the scenario map, the eight sides with their troops, the bases,
// the turn and phase state, the rule options, the player's corps and the
// hand-over state between the turn thread and the screens.
//
// Accessors return references into the document's arrays. Bad troop, base and
// hex indexes give a zero-filled record private to the calling thread (zeroed
// again on every such call), so a stray write never reaches shared state.
#pragma once

#include "model/base_record.h"
#include "model/corps_record.h"
#include "model/document_event.h"
#include "model/hex_record.h"
#include "model/land_table.h"
#include "model/model_log.h"
#include "model/rule_tables.h"
#include "model/side_record.h"
#include "model/side_weapon_table.h"
#include "model/skill_bonus.h"
#include "model/skilled_weapon.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov::model {

// What the document asks of subsystems built later (rules, screens, options).
// Each hook has a safe default; those subsystems install their own.
struct DocumentServices
{
    // Game-option factor table (codes 52-62): factor for (level, code); 1.0 when absent.
    std::function<float(int level, int code)> optionFactor;
    // Low-funds warning settings of the game options.
    std::function<bool()> lowFundsWarningEnabled;
    std::function<int()> lowFundsThreshold;
    std::function<void(int effect)> playSoundEffect;
    std::function<void(int achievement)> unlockAchievement;
    // Posts a think-progress percentage to the engine main window.
    std::function<void(int percent)> reportThinkProgress;
    // Fog of war for a troop standing on the map (default: everything is seen).
    std::function<bool(int viewer, int sideCode, int index)> isTroopVisibleToSide;
    // May the carried troop (side, index) still act at its carrier's hex?
    // Default: no, until the rules decide.
    std::function<bool(int side, int index)> canCarriedTroopAct;
    // Layers in which the side may place a unit at the hex (phase 6 base cycling);
    // unset: the document's own getPlaceableLayerMask.
    std::function<int(int col, int row, int side)> placeableLayerMask;
    // The map screen centres the main window's map on the hex.
    std::function<void(int col, int row)> centreMapOn;
    // The engine main window's sub-window exists and reports itself busy.
    std::function<bool()> isMainSubWindowBusy;
};

// The random source of the rules: the runtime generator, or a stored pool.
struct RandomPool
{
    std::array<uint8_t, 16384> pool{};
    uint8_t poolOn = 0;
    uint64_t position = 0;    // next 4-byte group, 0-4095
    uint64_t permutation = 0; // byte-order row, 0-23
    std::array<uint8_t, 16> extraState{};
};

// The lists object: per-side troop vectors, situation records, troop order
// lists and two further vectors (the map keeps the bridges and pillboxes).
struct DocumentLists
{
    std::array<std::vector<TroopRecord>, 8> sideTroops;
    std::vector<SituationRecord> situations;
    std::array<std::vector<uint32_t>, 9> orderLists;
    std::vector<uint32_t> extraA, extraB;
};

// Officer records are kept as their 6,803 stored bytes (words converted).
struct OfficerRecord
{
    std::array<uint8_t, kOfficerRecordSize> bytes{};
    int Number() const { return bytes[0] | (bytes[1] << 8); }
    const char* Name() const { return reinterpret_cast<const char*>(&bytes[2]); }
    int ScenarioToClear() const { return bytes[6736] | (bytes[6737] << 8); }
};
struct ScenarioInfoRecord
{
    std::array<uint8_t, kScenarioInfoSize> bytes{};
    int Number() const { return bytes[0] | (bytes[1] << 8); }
    const char* Title() const { return reinterpret_cast<const char*>(&bytes[2]); }
};
struct TrainingInfoRecord
{
    std::array<uint8_t, kTrainingInfoSize> bytes{};
    int Number() const { return bytes[0] | (bytes[1] << 8); }
    const char* Title() const { return reinterpret_cast<const char*>(&bytes[2]); }
};
struct InvestRecord
{
    std::array<uint8_t, kInvestRecordSize> bytes{};
    float Factor(int level) const; // float at 81 + 4 x level, levels 0-9
};

// Hand-over state between the turn thread and the screens; each byte is
// written by one thread and read by others.
struct HandOver
{
    std::atomic<uint8_t> running{0}, waitingForUi{0}, answerPending{0}, endRequest{0}, endRequest2{0};
    std::atomic<uint8_t> mapCommandBusy{0}, listMode{0}, battleRecord{0}, firstCommand{0};
    std::atomic<int> listState{0};
    void clear()
    {
        for (auto* b : {&running, &waitingForUi, &answerPending, &endRequest, &endRequest2, &mapCommandBusy,
                        &listMode, &battleRecord, &firstCommand})
            b->store(0);
        listState.store(0);
    }
};

// Map screen settings that the document keeps (initial values set by initialize).
struct DisplaySettings
{
    uint8_t displayValue = 1, viewToggle = 0, displayByteA = 255, displayByteB = 255;
    uint8_t overlayMaskA = 7, overlayMaskB = 7, ownerColours = 1, displayByteC = 1;
    uint8_t commandByte = 0, catalogSetting = 1;
};

class KVORDocument
{
public:
    KVORDocument();
    ~KVORDocument();
    KVORDocument(const KVORDocument&) = delete;
    KVORDocument& operator=(const KVORDocument&) = delete;

    // Loads every table in order; returns the weapon table's result.
    bool initialize();
    // Problems met while loading (each also logged once).
    const LoadProblems& loadProblems() const { return problems_; }
    // Table files that were missing at the last initialize (data path form).
    const std::vector<std::string>& missingFiles() const { return missing_; }
    DocumentServices& services() { return services_; }

    // --- Land and armament tables ---
    void loadLandTable();
    void loadArmamentTable(bool skip);
    const LandRecord& getLandInfo(int number) const;
    int getLandCount() const { return lands_.count; }
    const SpecialLands& getSpecialLands() const { return lands_.special; }
    // The armament of number 1..count; null otherwise.
    const ArmamentRecord* getArmament(int number) const;
    int getArmamentCount() const { return arms_.count; }
    int getArmamentIndexEntry(int n) const { return (n >= 0 && n < kArmamentIndexSize) ? arms_.index[n] : 0; }
    void setArmamentIndexEntry(int n, int v);
    int findArmament(const char* name, const char* secondName, int excluded) const
    {
        return FindArmament(arms_, name, secondName, excluded);
    }

    // --- Weapon table ---
    bool loadWeaponTable(bool skip);
    // 9999 reads as 3873; an unknown number gives the first record.
    const WeaponInfo_t& getWeaponInfo(int number) const;
    const WeaponInfo_t& getWeaponInfoUnadjusted(int number) const { return getWeaponInfo(number); }
    bool isWeaponKnown(int number) const;
    int getWeaponIndexEntry(int number) const;
    void setWeaponIndexEntry(int number, int value);
    int getWeaponCount() const { return weapons_.count; }
    const WeaponInfo_t& getWeaponAt(int position) const { return weapons_.records[position]; }
    const char* findWeaponName(const char* text) const { return weapons_.names.Find(text); }
    static const char* getUnitTypeName(int unitType);
    // Every valid troop of sides 0-7 names a known, defined weapon.
    bool checkTroopWeapons() const;
    float weaponCostFactor(const WeaponInfo_t& w) const;
    bool isCampaign() const { return campaignFlag_ != 0; }
    void setCampaign(bool on) { campaignFlag_ = on; }
    bool isStory() const { return storyFlag_ != 0; }
    void setStory(bool on) { storyFlag_ = on; }

    // --- Research and development ---
    void loadResearchTable();
    const ResearchRecord& getResearchRecord(int weaponNumber) const;
    int sumResearchBonus(int weaponNumber, int column, int levels) const;
    void loadDevelopTable();
    const DevelopRecord* findDevelopRecord(int weaponNumber) const;
    int getDevelopLevel(int weaponNumber, int64_t points) const;
    int64_t getNextDevelopThreshold(int weaponNumber, int64_t points) const;
    int64_t getPrevDevelopThreshold(int weaponNumber, int64_t points) const;
    uint32_t getDevelopPoints(int weaponNumber) const;
    void setDevelopPoints(int weaponNumber, uint32_t v);
    void addDevelopPoints(int weaponNumber, int64_t v);
    // The research-adjusted skilled record of a weapon (with its alternate when chain).
    void buildSkilledWeapon(WeaponInfoAddSkill_t& result, int number, bool chain) const;
    int skilledSetAmmo(int number, int set, int slot) const;
    void markWeaponSeen(int position, bool alsoOwned);
    uint8_t getWeaponSeenFlags(int position) const
    {
        return (position >= 0 && position < 800) ? seen_[position] : 0;
    }

    // --- Rule classes, options and production ---
    void loadRuleClasses();
    const RuleClassRecord& getRuleClass(int c) const { return ruleClasses_[c & 3]; }
    // Options 8, 26 and 48 always read 0 here; getRuleOptionRaw gives the stored byte.
    int getRuleOption(int n) const;
    int getRuleOptionRaw(int n) const;
    void setRuleOption(int n, int value);
    std::array<uint8_t, kRuleOptionBlockSize>& ruleOptions() { return ruleOptions_; }
    void loadProductionDefs();
    const ProductionDefRecord& getProductionDef(int i) const { return productionDefs_[i]; }
    const ProductionDefRecord* findProductDef(int key) const;

    // --- Skills, characters, officers, home-base tables ---
    void loadSkillTable();
    // The first skill with the number, else a zeroed stand-by record.
    const SkillRecord& findSkill(int number) const;
    const SkillRecord& getSkillAt(int i) const { return skills_[i]; }
    void loadCharacters();
    void loadOfficers();
    const CharacterRecord& getCharacterTemplate(int n) const { return characterTemplates_[n]; }
    void setCharacterTemplate(int n, const CharacterRecord& r);
    const OfficerRecord& getOfficer(int n) const { return officers_[n]; }
    int getOfficerCount() const;
    void setOfficer(int n, const OfficerRecord& r);
    static int getFixedValue501(const WeaponInfo_t*) { return 501; }
    void loadScenarioInfo();
    void loadTrainingInfo();
    void loadInvestTable();
    // Hands "/MES/SYS.DAT" to the text-data manager; false (one log line) when it cannot.
    bool loadSystemMessages();
    const ScenarioInfoRecord& getScenarioInfo(int i) const { return scenarioInfo_[i]; }
    int getScenarioInfoCount() const { return scenarioInfoCount_; }
    const TrainingInfoRecord& getTrainingInfo(int i) const { return trainingInfo_[i]; }
    int getTrainingInfoCount() const { return trainingInfoCount_; }
    const InvestRecord& getInvestRecord(int i) const { return invest_[i]; }
    int getDevelopCount() const { return developCount_; }
    const DevelopRecord& getDevelopAt(int i) const { return develop_[i]; }
    int getResearchCount() const { return researchCount_; }
    float getInvestFactor(int optionCode) const;

    // --- Map ---
    // Allocates width x height zeroed hexes (the map loader and tests call it).
    void createMap(int width, int height);
    int mapWidth() const { return mapWidth_; }
    int mapHeight() const { return mapHeight_; }
    bool isInsideMap(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < mapWidth_ && row < mapHeight_;
    }
    MapHeader& mapHeader() { return mapHeader_; }
    const MapHeader& mapHeader() const { return mapHeader_; }
    PhaseRecord& phase() { return phase_; }
    const PhaseRecord& phase() const { return phase_; }
    HexRecord& getHex(int col, int row);
    const HexRecord& getHex(int col, int row) const
    {
        return const_cast<KVORDocument*>(this)->getHex(col, row);
    }
    // Purges stale occupants of the hex first.
    HexOccupancy& getHexOccupancy(int col, int row);
    uint16_t& getHexMark(int col, int row);
    bool hasHexExtraState(int col, int row) const { return getHex(col, row).GetExtraKind() != 0; }
    int getHexExtraState(int col, int row) const { return getHex(col, row).GetExtraState(); }
    int getHexLandId(int col, int row) const;
    int getHexBaseNo(int col, int row) const;
    int getHexWord50(int col, int row) const;
    bool hasRoad(int col, int row) const { return getHex(col, row).road > 0; }
    static bool landHasFlagA(int land);
    static bool landHasFlagB(int land);
    bool hexLandHasFlagA(int col, int row) const { return landHasFlagA(getHexLandId(col, row)); }
    bool hexLandHasFlagB(int col, int row) const { return landHasFlagB(getHexLandId(col, row)); }
    bool hasFlagBNeighbour(int col, int row) const;
    bool hexHasLandFlag8(int col, int row, int side) const;
    bool hexHasLandFlag4(int col, int row, int side) const;
    bool hexLandOwnFlag4(int col, int row, int side) const;
    bool hexHasLandFlag10(int col, int row) const;
    int getHexLandValue(int col, int row, int bytePosition) const;
    bool hasTreatyWithHexOwner(int side, int col, int row) const;
    bool isEnemyHexOwner(int side, int col, int row) const;
    bool isFriendlyHexOwner(int side, int col, int row) const;
    bool isSideHexOwner(int side, int col, int row) const { return getHex(col, row).owner1 == side + 1; }
    bool getHexTroop(int col, int row, int layer, TroopRef& out);
    bool getHexTroopAlt(int col, int row, int layer, TroopRef& out);
    void setHexTroop(int col, int row, int layer, int code, int index);
    void setHexTroopAlt(int col, int row, int layer, int code, int index);
    bool hasHexTroop(int col, int row, int layer)
    {
        TroopRef r;
        return getHexTroop(col, row, layer, r);
    }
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
    bool hasHexTroopAlt(int col, int row, int layer)
    {
        TroopRef r;
        return getHexTroopAlt(col, row, layer, r);
    }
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
    // Pillbox and makeshift bridge record n; null outside the list.
    const PillboxRecord* getPillbox(int n) const;
    const PillboxRecord* getPillbox2(int n) const { return getPillbox(n); }
    const MakeshiftBridgeRecord* getBridge(int n) const;
    const MakeshiftBridgeRecord* getBridge2(int n) const { return getBridge(n); }
    // Clears the bits in every hex's mark word; changed hexes become dirty.
    void clearHexMarks(uint16_t bits);
    // Hexes changed since the map was last drawn.
    bool isHexDirty(int col, int row) const;
    void markHexDirty(int col, int row);
    void clearDirtyHexes();
    int findPillboxAt(int col, int row) const;
    int findBridgeAt(int col, int row) const;
    void removePillboxAt(int col, int row);
    void removeBridgeAt(int col, int row);
    void addBridge(const MakeshiftBridgeRecord& r) { bridges_.push_back(r); }
    void addPillbox(const PillboxRecord& r) { pillboxes_.push_back(r); }
    // Makeshift bridges and pillboxes on the map (emptied with the lists object).
    std::vector<MakeshiftBridgeRecord>& bridges() { return bridges_; }
    std::vector<PillboxRecord>& pillboxes() { return pillboxes_; }
    int getBaseLinkMask(int base) const;
    int getHexLinkMask(int col, int row) const;
    int getLinkMaskAt(int col, int row, int side) const;
    bool isLinkedAcrossEdge(int col, int row, int direction, int side) const;
    bool canCrossHexEdge(int col, int row, int direction) const;
    bool crossesTreatyBorder(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    // May a troop of weapon w stand at the hex?
    bool canWeaponEnterHex(const WeaponInfo_t& w, int col, int row, int side) const;
    void computeHexBorderMask(int col, int row);
    void rebuildHexBorderMasks();
    HexPos neighbour(int col, int row, int direction) const
    {
        return HexNeighbour(col, row, direction, mapWidth_, mapHeight_);
    }
    bool isNightTurn() const;

    // --- Sides ---
    SideRecord& getSide(int side);
    SideRecord& getSideAt(int side) { return getSide(side); }
    bool isSideInPlay(int side) const { return side >= 0 && side < 8 && sides_[side].inPlay == 1; }
    bool isSideInPlayChecked(int side) const { return isSideInPlay(side); }
    int getFriendMask(int side) const { return (side >= 0 && side < 8) ? sides_[side].friendMask : 0; }
    bool isFriendlySide(int a, int b) const;
    bool hasTreaty(int a, int b) const;
    bool isEnemySide(int a, int b) const { return !isFriendlySide(a, b) && !hasTreaty(a, b); }
    int paySideFunds(int side, int amount);
    int addSideFunds(int side, int amount);
    SideWeaponTable& getSideWeaponTable(int side) { return sideWeaponTables_[side & 7]; }
    void setSideWeaponTable(int side, const SideWeaponTable& t) { sideWeaponTables_[side & 7] = t; }
    std::vector<SideWeaponTable>& sideWeaponTableCopies() { return sideWeaponTableCopies_; }
    // Copy n of the further production tables; null outside them.
    SideWeaponTable* getSideWeaponTableCopy(int n);
    int getTroopCapacity(int side) const { return (side >= 0 && side < 8) ? sides_[side].unitCapacity : 200; }
    void addSideLogEntry(int side, int index, int kind);
    int countSideLogEntries(int side) const;
    const SideLogEntry& getSideLogEntry(int side, int n) const { return sideLogs_[side & 7][n]; }
    SideLogEntry& sideLogEntry(int side, int n) { return sideLogs_[side & 7][n]; }

    // --- Troops ---
    // Allocates the side's troop array (code 0-7 main, 100-107 second) of count zeroed troops.
    void setTroopArray(int code, int count);
    TroopRecord& getTroop(int code, int index);
    TroopRecord& getTroopChecked(int code, int index);
    bool isTroopIndexValid(int code, int index) const;
    int getTroopCount(int side) const { return (side >= 0 && side < 8) ? troopCount_[side] : 0; }
    int countActiveTroops(int side);
    int countReserveTroops(int side);
    int countValidTroops(int side);
    int countTroopsOnMap(int side);
    int sumLiveMembers(int side);
    int sumTroopValue(int side);
    bool isNoTroopInBase();
    bool findTroopIndex(const TroopRecord* troop, int side, int& index);
    bool findTroopSide(const TroopRecord* troop, int& side, int& index);
    int getTroopLevelAt(int side, int index) { return getTroop(side, index).GetLevel(); }
    // The troop that carries the character (the last side in play with one wins); null when none.
    TroopRecord* findTroopByCharacter(int characterIndex);
    // May the troop still take a command this turn?
    bool canTroopAct(int side, int index, bool allowActed);
    // Map command window: the next troop of the current side with a character
    // that may act, after the last one chosen and wrapping; centres the map on
    // it. Its index, or -1.
    int selectNextActableTroop();
    // Kept by the home base and the tactics screen.
    int getSelectionIndex() const { return selectionIndex_; }
    void setSelectionIndex(int n) { selectionIndex_ = n; }
    WeaponInfoAddSkill_t* getTroopWeaponRecord(int side, int troop);
    void setSideWeaponCapacity(int side, int a, int b);
    int getMaxSideWeaponCapacity() const;
    // Rebuilds the troop's skilled record (research, and with bonuses the
    // character skill, equipment and officer set), its skill list and side.
    void buildTroopWeaponState(int side, int index, bool withBonuses);
    void rebuildAllTroopWeapons();
    // The character-skill and equipment passes for a hangar unit (no troop slots to mark).
    void applyCharacterAndEquipment(int weaponNumber, int characterIndex, const uint16_t equipment[8],
                                    WeaponInfoAddSkill_t& record);
    void applyDevelopBonuses(int weaponNumber, TroopRecord& troop);
    static void addCharacterBonus(WeaponInfoAddSkill_t& record);
    // Equipment parts 0-254 (filled by the equipment loader of the home base).
    const EquipmentRecord& getEquipment(int n) const { return equipment_[n < 0 || n > 254 ? 0 : n]; }
    void setEquipment(int n, const EquipmentRecord& e);

    // --- Bases ---
    // Out of 0-511: a zeroed record private to the calling thread.
    BaseRecord& getBase(int n);
    // Null (and one log line) unless 0 <= n < the base count.
    BaseRecord* getBaseChecked(int n);
    int getBaseCount() const { return int(baseCount_ & 0xFFFF); }
    void setBaseCount(int n) { baseCount_ = n < 0 ? 0 : (n > kBaseCapacity ? kBaseCapacity : n); }
    int sumBaseLandValue(int side);
    int countBasesOfSide(int side);
    bool baseCanEnterLayer(int base, int side, int layer);
    bool baseCanSupplyLayer(int base, int side, int layer);
    bool baseCanProduceLayer(int base, int side, int layer);
    bool baseCanSupplyWeapon(int base, int side, const WeaponInfo_t& w);
    bool baseCanServeLayer4(int base, int side, int layer);
    // The next base of the current side (in phase 6 one where it may place a
    // unit), after the last one chosen and wrapping; centres the map on it.
    // Its number, or -1.
    int selectNextOwnBase();

    // --- Lists, ordering and the weapon catalogue ---
    DocumentLists& lists() { return *lists_; }
    std::vector<uint32_t>& getTroopOrderList(int n) { return lists_->orderLists[n < 0 || n > 8 ? 8 : n]; }
    void buildSortedTroopList(int side, int order, bool reverseLeadingRun);
    void buildWeaponCatalog(int table, bool keepReserved);
    void sortCatalogList(int order, bool reverse);
    const std::vector<uint32_t>& getCatalogList() const { return catalog_; }
    bool decodeTroopKey(uint32_t key, int& side, int& index);

    // --- Random numbers, night, turn ---
    int randomRange(int low, int high);
    RandomPool& randomPool() { return random_; }

    // The turn thread object while a game runs (the thread owns it).
    void setTurnThread(TurnThreadFlags* thread) { turnThread_ = thread; }
    TurnThreadFlags* getTurnThread() const { return turnThread_; }
    // Releases a waiting turn thread: stop request, answers 0, 0 and 1, hand-over
    // bytes cleared. The thread's finished byte, or true without a thread.
    bool stopTurnThread();
    bool isTurnThreadDone() const;
    // The three events on which the turn thread waits for the screens (0-2).
    zqCEvent* getAnswerEvent(int n) const;
    // Makes answer event n unless it exists; returns it (null for a bad n).
    zqCEvent* makeAnswerEvent(int n);
    // The map command thread's busy byte while that thread exists.
    void setMapCommandBusyFlag(const std::atomic<uint8_t>* busy) { mapCommandBusyFlag_ = busy; }
    // A screen or the map command thread is in the middle of an operation.
    bool isUiBusy() const;
    // While running, keeps the event and posts the percentage; else answers the event at once.
    void reportThinkProgress(int percent, zqCEvent* event);
    zqCEvent* thinkProgressEvent() const { return progressEvent_; }
    // A fresh lists object for a game on the map; first-command byte cleared.
    void createHelperObjects();
    void reserveTroopLists();
    // Empties the lists object and the dirty-hex map.
    void destroyHelperObjects();
    void markBattleStateA() { battleStateFlags_ |= 0x01; }
    void markBattleStateB() { battleStateFlags_ |= 0x02; }
    uint8_t battleStateFlags() const { return battleStateFlags_; }
    DisplaySettings& displaySettings() { return display_; }
    // The map screen's two point lists; emptied and freed at the end of initialize.
    std::vector<HexPos>& pointList(int n) { return pointLists_[n & 1]; }
    void releasePointLists();
    // One value per side from the map's character table entry; 65,535 after initialize.
    std::array<uint16_t, 8>& characterTableValues() { return charTableValues_; }

    // --- Corps and the rest ---
    MyCorpsInfo_t& getCorpsInfo() { return *corps_; }
    const MyCorpsInfo_t& getCorpsInfo() const { return *corps_; }
    // Corps services (corps_support.cpp): hangar units, characters, resets.
    int getCorpsSlot() const { return corpsSlot_; }
    void setCorpsSlot(int n) { corpsSlot_ = n; }
    static int getHangarCapacity() { return kCorpsUnitCapacity; }
    // Unit i of the corps' hangar; null outside 0-299.
    CorpsUnitRecord* getHangarUnit(int i) { return corps_->GetHangarUnit(i); }
    const CorpsUnitRecord* getHangarUnit(int i) const { return corps_->GetHangarUnit(i); }
    int findFreeHangarSlot() const { return corps_->FindFreeHangarSlot(); }
    CorpsUnitRecord* findHangarUnitByKey(uint32_t key) { return corps_->FindUnitByKey(key); }
    int addHangarUnit(CorpsUnitRecord unit) { return corps_->AddHangarUnit(unit); }
    void clearHangarUnit(int i) { corps_->ClearHangarUnit(i); }
    static int getCharacterCapacity() { return kCharacterCapacity; }
    // Corps character n; null outside 0-799.
    CharacterRecord* getCharacter(int n) { return corps_->GetCharacter(n); }
    // Corps character n clamped to 0-799.
    CharacterRecord& getCharacterClamped(int n);
    CharacterRecord& getCharacterRecord(int n) { return getCharacterClamped(n); }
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

    // Deployment of hangar units during a battle (corps_deploy.cpp); the
    // deploying side is the phase record's current side.
    int getSideFreeTroopCapacity(int side);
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
    // Placement queries of the rules, in the form deployment needs them.
    int getPlaceableLayerMask(int col, int row, int side, bool production);
    int findFreeTroopNumber(int side);
    int findReusableTroopSlot(int side);

private:
    int corpsSlot_ = 0;

public:
    int getWeather() const { return weather_; }
    void setWeather(int w, int next)
    {
        weather_ = w;
        nextWeather_ = next;
    }
    int getViewSide() const { return phase_.GetViewSide(); }
    HandOver& handOver() { return handOver_; }
    bool isInterrupted() const { return phase_.IsInterrupted(); }
    bool isInputIdle() const;
    bool isTurnStepIdle() const;
    static bool alwaysFalse() { return false; }
    static int getFixedValue216() { return 216; }
    void setMapChangedFlag(uint8_t v) { mapChanged_ = v; }
    uint8_t mapChangedFlag() const { return mapChanged_; }
    MapRecord* mapRecords() { return mapRecords_.get(); }
    int countMapRecords() const;
    int addMapRecord(const MapRecord& r);
    void clearMapRecords();
    bool isMapRecordUsed(int n) const { return n >= 0 && n < 100 && mapRecords_[n].bytes[0] != 0; }

    // --- Game events and battle-view texts ---
    // (game_events.cpp, map_block_table.cpp)
    // The event state: queue, switch, subject, per-base entries and the hooks.
    struct GameEventState& eventState();
    const struct GameEventState& eventState() const;
    // Delivers one event at once while the switch is on.
    void applyListIfEnabled(const struct MessageArgs& event);
    // Appends the event while the switch is on; the new count (0 when off).
    int queueEvent(const struct MessageArgs& event);
    // Delivers the queue as one batch and empties it (switch on, queue not empty).
    void flushEvents();
    // The delivery point: passes the batch to the installed listener, if any.
    void deliverEvents(const struct MessageArgs* batch, int count);
    void resetEvents();
    // Side 8 gives (8, -1); byIndex keeps the index, else the troop's character.
    void setEventSubject(int side, int index, bool byIndex);
    struct EventSubject getEventSubject() const;
    void clearEventSubject();
    void reportTroopMoved(int side, int index);
    void reportTroopHit(int side, int index, int targetSide, int targetIndex);
    void reportTroopHitByCode(int side, int index, int targetSide, int targetIndex);
    void reportPair(int a, int b, int c, int d, bool alternative);
    void reportTroopLost(int side, int index);
    void reportSide(int side);
    void reportBaseTaken(int troopIndex, int side, int base);
    void reportStrength(int side, int index);
    void reportValues(int a, int b, int c, int d);
    void reportInterrupt(bool flag);
    void reportTrigger8(int value);
    void notifyTacticsPanel64(int n);
    // Battle-view texts of character a: kind 0 uses lines 1-2, kind 1 lines 7-8.
    int countCutInLines(int character, int kind) const;
    const char* getCutInLine(int character, int kind, int n) const;
    const char* getCharacterMediaName(int character, int type) const;
    void setCharacterLine(int character, int line, const char* text);
    void setCharacterMediaName(int character, int type, const char* text);
    std::string getProductTableName() const;
    // Byte 16,060 of the scenario block.
    int getScenarioFlag() const;
    static int passValue(int, int, int c) { return c; }
    static void onTroopActed(const TroopRecord&) {}
    // The typed slots through which a map load writes the document.
    struct MapBlockTable& mapBlockTable();
    int getStageNumber() const;
    void setStageNumber(int n);
    // The first flag byte: while 1 the stage set-up resets the rule options to the defaults.
    uint8_t getFirstFlagByte() const { return firstByte_; }
    void setFirstFlagByte(uint8_t v) { firstByte_ = v; }
    uint8_t getFourthFlagByte() const { return fourthByte_; }
    void setFourthFlagByte(uint8_t v) { fourthByte_ = v; }
    // The option block of class rule record 0, which the stage set-up writes.
    std::array<uint8_t, kRuleOptionBlockSize>& defaultRuleOptions() { return ruleClasses_[0].options; }
    int getSideCapacityWord(int side) const
    {
        return (side >= 0 && side < 8) ? sideWeaponCapacity_[side] : 0;
    }
    // The chosen side's swap: exchanges the main troop arrays of two sides.
    void swapMainTroopArrays(int a, int b);

private:
    struct EventStateDeleter
    {
        void operator()(struct GameEventState* state) const;
    };
    static struct GameEventState* makeEventState(KVORDocument& doc);
    std::unique_ptr<struct GameEventState, EventStateDeleter> eventState_{makeEventState(*this)};

public:
    // --- Troop and hex helpers of the rules (document_helpers.cpp) ---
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
    bool situationChanged() const { return situationChanged_ != 0; }
    void beginThinkProgress(int side);
    void stepThinkProgress();
    void clearCommandList();
    void setListMode() { handOver_.listState = 1; }
    void resetCommandLists();
    std::vector<uint32_t>& commandList() { return commandList_; }
    // Resupply of troop (request.side, request.index) by the base, its
    // carrier or a service troop: withdraws what that supplier cannot give,
    // then applies the rest (troop_document.cpp).
    void supplyFromBase(int base, SupplyRequest& request);
    void supplyFromCarrier(SupplyRequest& request);
    void supplyFromServiceTroop(SupplyRequest& request, int serviceIndex);
    // Set when a side's member total changed through lost members.
    bool membersChanged() const { return troopMembersChanged_ != 0; }
    void setMembersChanged(bool on) { troopMembersChanged_ = on; }
    // Bit 0x04 of the battle state: a troop with second-flag bit 1 had its strengths set.
    bool troopStrengthMarked() const { return (battleStateFlags_ & 0x04) != 0; }
    void setTroopStrengthMarked(bool on)
    {
        battleStateFlags_ = on ? (battleStateFlags_ | 0x04) : (battleStateFlags_ & ~0x04);
    }

private:
    uint8_t troopMembersChanged_ = 0;

public:
    // --- end of the troop and hex helpers ---

private:
    void loadTableFile(const char* path, const std::function<void(TextTableFile&)>& parse);
    bool loadBinary(const char* path, std::vector<uint8_t>& out);
    const TroopRecord* troopAtHexSlot(int code, int index);

    DocumentServices services_;
    LoadProblems problems_;
    std::vector<std::string> missing_;

    uint8_t firstByte_ = 0, storyFlag_ = 0, campaignFlag_ = 0, fourthByte_ = 0;
    LandTable lands_;
    ArmamentTable arms_;
    WeaponTable weapons_;
    std::array<ResearchRecord, kResearchCapacity> research_{};
    int researchCount_ = 0;
    std::array<uint8_t, 800> seen_{};
    std::vector<SideWeaponTable> sideWeaponTableCopies_;
    std::array<RuleClassRecord, 4> ruleClasses_{};
    std::array<ProductionDefRecord, 24> productionDefs_{};
    std::array<uint8_t, kRuleOptionBlockSize> ruleOptions_{};
    std::array<SkillRecord, kSkillCount> skills_{};
    mutable SkillRecord skillStandBy_{};
    std::unique_ptr<std::array<CharacterRecord, kCharacterCapacity>> characterTemplatesOwner_;
    std::array<CharacterRecord, kCharacterCapacity>& characterTemplates_;
    std::array<OfficerRecord, kOfficerCapacity> officers_{};
    std::vector<DevelopRecord> develop_;
    int developCount_ = 0;
    std::vector<ScenarioInfoRecord> scenarioInfo_;
    int scenarioInfoCount_ = 0;
    std::vector<TrainingInfoRecord> trainingInfo_;
    int trainingInfoCount_ = 0;
    std::array<InvestRecord, kInvestRows> invest_{};

    MapHeader mapHeader_;
    PhaseRecord phase_;
    int mapWidth_ = 0, mapHeight_ = 0;
    std::vector<HexRecord> hexes_;
    std::vector<HexOccupancy> occupancy_;
    std::vector<uint16_t> hexMarks_;
    std::vector<MakeshiftBridgeRecord> bridges_;
    std::vector<PillboxRecord> pillboxes_;

    std::array<SideRecord, kSideCount> sides_{};
    std::array<int, 8> troopCount_{}, troopCount2_{};
    std::array<std::unique_ptr<TroopRecord[]>, 8> troops_, troops2_;
    std::array<SideWeaponTable, 8> sideWeaponTables_{};
    std::array<std::array<SideLogEntry, kSideLogEntries>, 8> sideLogs_{};
    std::unique_ptr<WeaponInfoAddSkill_t[]> troopWeapons_;
    std::array<int16_t, 8> sideWeaponCapacity_{};
    std::vector<EquipmentRecord> equipment_ = std::vector<EquipmentRecord>(255);
    std::array<BaseRecord, kBaseCapacity> bases_{};
    int64_t baseCount_ = 0;
    std::unique_ptr<MapRecord[]> mapRecords_;
    std::unique_ptr<DocumentLists> lists_;
    std::vector<uint32_t> catalog_;
    int catalogOrder_ = 0, catalogSide_ = 0;
    RandomPool random_;
    HandOver handOver_;
    TurnThreadFlags* turnThread_ = nullptr;
    std::array<std::unique_ptr<zqCEvent>, 3> answerEvents_;
    const std::atomic<uint8_t>* mapCommandBusyFlag_ = nullptr;
    zqCEvent* progressEvent_ = nullptr;
    uint8_t battleStateFlags_ = 0;
    DisplaySettings display_;
    std::array<uint16_t, 8> charTableValues_{};
    std::vector<uint8_t> dirtyHexes_;
    int selectionIndex_ = 0;
    int lastSelectedTroop_ = -1, lastSelectedBase_ = -1;
    std::array<std::vector<HexPos>, 2> pointLists_;
    uint8_t mapChanged_ = 0;
    uint8_t situationChanged_ = 0;
    int thinkTotal_ = 0, thinkDone_ = 0, thinkLast_ = 0;
    std::vector<uint32_t> commandList_;
    std::unique_ptr<MyCorpsInfo_t> corps_;
    int weather_ = 0, nextWeather_ = 0;
    int mapLoaderValue_ = -1;
    uint8_t ready_ = 0;
};

// The game's document for the screens that reach it by name. Nothing sets it
// implicitly: whoever creates the game's document registers it here (and a
// registered document clears it when destroyed). The model's own records never
// read it; they are given the document they work on.
KVORDocument* GetGameDocument();
void SetGameDocument(KVORDocument* doc);

// A 15-bit generator per thread, as the C library's rand.
int ModelRand();
void ModelSrand(unsigned seed);

} // namespace ov::model
