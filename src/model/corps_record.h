// The player's corps that lives on between scenarios: funds, 300 hangar
// units, 800 characters, weapon stock, owned weapons and stage numbers.
// Its 668,728-byte stored layout is part of every saved game.
#pragma once

#include "model/side_weapon_table.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::model {

class KVORDocument;
struct TroopRecord;
struct WeaponInfo_t;
struct WeaponInfoAddSkill_t;

inline constexpr std::size_t kCharacterRecordSize = 636;
inline constexpr std::size_t kCorpsUnitRecordSize = 310;
inline constexpr std::size_t kCorpsRecordSize = 668728;
inline constexpr int kCorpsUnitCapacity = 300;
inline constexpr int kCharacterCapacity = 800;
inline constexpr int kCorpsMaxFunds = 99999999;
inline constexpr int kMaxCharacterExperience = 121500;

// Character flags (+161).
enum CharacterFlag : uint8_t
{
    CHARACTER_ABOARD = 0x01,
    CHARACTER_DEAD = 0x02,
    CHARACTER_KEPT_OUT = 0x04,
    CHARACTER_FALLEN = 0x04, // the same bit: a fallen member is kept out of the corps set-up
    CHARACTER_IN_SORTIE = 0x10,
    CHARACTER_FLAG_20 = 0x20,
};

// One officer or soldier (636 bytes stored).
struct CharacterRecord
{
    uint16_t number = 0; // 500-799 generic soldiers, below 500 named characters
    std::array<char, 64> name{};
    std::array<char, 64> secondName{};
    uint32_t experience = 0;
    std::array<int16_t, 6> layerValueA{};
    std::array<int16_t, 6> layerValueB{};
    uint8_t unused158 = 0; // +158, nothing reads or writes it
    uint8_t layerMask = 0;
    uint8_t unused160 = 0; // +160, nothing reads or writes it
    uint8_t flags = 0;
    uint16_t number2 = 0;
    uint8_t joined = 0;
    // +165: not 0 keeps the member: it cannot be released, does not fall with
    // its troop and keeps a troop entry (the character table gives 255).
    uint8_t protectedFlag = 0;
    std::array<uint8_t, 4> bytes166{}; // +166: the last sortie turn (i32)
    uint8_t unitTypeRestriction = 0;   // +170: 0 any, else the unit type + 1 it must use
    // +171: 'c' never offered for hiring; 0 offered once enough stages are
    // cleared; other: once the required stage is cleared.
    uint8_t recruitKind = 0;
    int32_t cost = 0;
    std::array<uint8_t, 408> bytes176{};
    // Skill entry 0: target index (0xFFFF any), skill number (0 none), nine values.
    std::array<int16_t, 11> skillEntry{};
    // +606: skill entry 0's use flag (0: the active skill is still available);
    // cleared by a supply and by the results.
    uint8_t skillUsed = 0;
    std::array<uint8_t, 9> bytes607{};
    uint16_t specialNumber = 0;    // 500-504: the five special officers
    uint8_t soldierTableValue = 0; // +618: the soldier table's value byte; nothing reads it
    uint8_t specialFlag = 0;
    uint8_t sixfoldLevel = 0; // +620: a soldier template's level x 6
    std::array<uint8_t, 4> bytes621{};
    uint16_t requiredStage = 0;  // +625: the stage number the recruit kind refers to
    uint8_t charaTableValue = 0; // +627: the character table's byte at +2; nothing reads it
    // +628: the character table's byte at +88, 99 for every soldier template;
    // nothing reads it.
    uint8_t charaTableCode = 0;
    // +629: the hiring price; it also orders the characters a new game's
    // troops are given (the smallest first).
    uint16_t hiringCost = 0;
    uint8_t useByte = 0;
    uint16_t conditionValue = 0;
    uint8_t treatment = 0;
    uint8_t unused635 = 0; // +635, nothing reads or writes it

    void SetUseByte(uint8_t v) { useByte = v; }
    // Member state and the fields the army organisation reads (corps_member.cpp).
    bool HasName() const { return name[0] != 0; }
    bool HasIdFrom500() const { return number >= 500; }
    bool IsEnlisted() const { return joined != 0; }
    bool IsAboard() const { return flags & CHARACTER_ABOARD; }
    bool IsDead() const { return flags & CHARACTER_DEAD; }
    bool IsFallen() const { return flags & CHARACTER_FALLEN; }
    bool IsSortied() const { return flags & CHARACTER_IN_SORTIE; }
    void SetAboard() { flags |= CHARACTER_ABOARD; }
    void SetSortied() { flags |= CHARACTER_IN_SORTIE; }
    bool CanUseLayer(int layer) const;
    bool IsProtected() const;
    int GetTypeRestriction() const;
    int32_t GetLastSortieTurn() const;
    void SetLastSortieTurn(int32_t turn);
    int GetRecruitKind() const;
    int GetRequiredStage() const;
    int SkillTarget() const { return uint16_t(skillEntry[0]); }
    int SkillNumber() const { return uint16_t(skillEntry[1]); }
    // Stores min(x, 121500); reports whether the cap was reached (achievement 8).
    bool SetExperience(int64_t x);

    // Levels 0-9 by experience (1500 x n^2 reaches level n; corps_levels.cpp).
    // The portrait number is the landed `specialNumber` (+616).
    uint32_t GetExperience() const { return experience; }
    int GetLevel() const { return LevelFromExperience(experience); }
    static int LevelFromExperience(uint32_t x);
    // The threshold of level + 1 (levels 0-8; level 9 answers its own).
    static uint32_t NextLevelThreshold(int level);
    // 0 at level 0, else the threshold of the level.
    static uint32_t LevelFloor(int level);
    uint32_t GetExperienceInLevel() const;
    uint32_t GetLevelSpan() const;
    // Progress inside the level, 0-1; 1 at level 9.
    float GetLevelProgress() const;
    bool IsInUse() const { return useByte != 0; }
    bool IsUnderTreatment() const { return treatment != 0; }
    int GetPortraitNumber() const { return specialNumber; }

    bool operator==(const CharacterRecord&) const = default;
};

// One hangar unit (310 bytes stored).
struct CorpsUnitRecord
{
    uint32_t key = 0;
    uint8_t inUse = 0;
    uint8_t byte5 = 0;
    int16_t nameKind = 0; // 0 none, 1 own name, 4/5 weapon name
    std::array<char, 128> weaponName{};
    std::array<char, 128> ownName{};
    uint16_t weaponNo = 0; // 9999: placeholder without a real weapon
    uint8_t armamentSet = 0;
    std::array<uint8_t, 5> ammo{};
    uint16_t fuel = 0;
    uint16_t characterIndex1 = 0;
    uint32_t experience = 0;
    std::array<uint16_t, 8> equipment{};
    std::array<uint8_t, 10> members{};
    uint8_t memberSlots = 0;
    uint8_t unused307 = 0; // +307, nothing reads or writes it
    uint16_t hangarSlot1 = 0;

    void Clear() { *this = CorpsUnitRecord(); }
    // The troop a hangar unit becomes for a battle (condition from the character).
    void MakeTroop(TroopRecord& troop, const CharacterRecord* character) const;
    const char* GetName() const;
    int CountMembers() const;
    bool IsPlaceholder() const { return weaponNo == kPlaceholderWeapon; }
    bool HasMember() const { return characterIndex1 != 0; }
    void ClearMember() { characterIndex1 = 0; }
    int GetCharacterIndex() const { return int(characterIndex1) - 1; }
    // Equipment item slots 0-7 (corps_member.cpp).
    int GetItem(int slot) const;
    bool HasItem(int slot) const { return GetItem(slot) != 0; }
    bool HasAnyItem() const;
    void ClearItem(int slot);
    void SetItem(int slot, int item);

    // Takes weapon w: its name (name kind 4), the given set (or the default
    // set for -1), that set's ammunition and fuel, every member at full strength.
    void TakeWeapon(const KVORDocument& doc, const WeaponInfo_t& w, int set);
    // Ties character index n to the unit; a placeholder unit first takes the
    // first owned weapon of the stand-in list (3801 when none is owned).
    void AssignCharacter(KVORDocument& doc, int n);
    // The unit's skilled record: the plain record of weaponNumber with the
    // bonuses of its named character's skill and of its equipment.
    void ApplyBonuses(KVORDocument& doc, int weaponNumber, WeaponInfoAddSkill_t& record) const;

    static constexpr uint16_t kPlaceholderWeapon = 9999;

    // Levels 0-9 by experience (500 x n^2 reaches level n; corps_levels.cpp).
    uint32_t GetExperience() const { return experience; }
    int GetLevel() const { return LevelFromExperience(experience); }
    static int LevelFromExperience(uint32_t x);
    static uint32_t NextLevelThreshold(int level);
    static uint32_t LevelFloor(int level);
    // Progress inside the level, 0-1; 1 at level 9.
    float GetLevelProgress() const;
    // The sum of the ten member strengths.
    int GetTotalStrength() const;
    bool IsInUse() const { return inUse != 0; }

    bool operator==(const CorpsUnitRecord&) const = default;
};

// The first weapon of the placeholder's stand-in list (3801, 3840, ... 3969)
// that the table holds; 3801 when it holds none.
int FirstStandInWeapon(const SideWeaponTable& table);

// One research entry of the corps per weapon (10 bytes): development points
// (+0), the laboratory's second value (+4) and a word (+8).
struct CorpsDevelopEntry
{
    uint32_t points = 0;
    uint32_t value2 = 0;
    uint16_t word8 = 0;
    bool operator==(const CorpsDevelopEntry&) const = default;
};

struct MyCorpsInfo_t
{
    int32_t value4 = 0;
    std::array<uint8_t, 37> block8{};
    int32_t funds = 0;
    std::array<CorpsUnitRecord, kCorpsUnitCapacity> units{};
    std::array<uint8_t, 3> bytes93049{};
    std::array<CharacterRecord, kCharacterCapacity> characters{};
    std::array<uint16_t, 255> weaponStock{};
    SideWeaponTable ownedWeapons;
    std::array<uint16_t, 8> counters{};
    std::array<CorpsDevelopEntry, 6000> develop{};
    int32_t value668678 = 0;
    std::array<uint16_t, 2> stageNumbers{};
    std::array<uint16_t, 9> investLevels{};
    std::array<uint16_t, 10> selections{};
    int32_t value668724 = 0;

    MyCorpsInfo_t() { Init(); }
    void Init();
    void Reset();

    // Funds are capped at 99,999,999; reaching a million unlocks achievement
    // 16 (once). The answer tells whether the funds are at that mark.
    bool AddFunds(int a);
    bool SetFunds(int a);

    // --- Hangar units (corps_units.cpp) ---
    static int GetUnitCapacity() { return kCorpsUnitCapacity; }
    // Unit n; null outside 0-299.
    CorpsUnitRecord* GetHangarUnit(int n);
    const CorpsUnitRecord* GetHangarUnit(int n) const;
    // Unit n in its 310-byte stored form; false (nothing written) outside 0-299.
    bool GetHangarUnitBytes(int n, uint8_t* out) const;
    // The first unit not in use, or -1.
    int FindFreeHangarSlot() const;
    // The first unit (in use or not) with the key, or null.
    CorpsUnitRecord* FindUnitByKey(uint32_t key);
    // Copies the unit into the first free slot; the slot, or -1 when all are used.
    int AddHangarUnit(const CorpsUnitRecord& unit);
    void ClearHangarUnit(int n);

    int CountUnits() const;
    int CountCrewedUnits() const;
    int CountUnitsOfWeapon(int number) const;
    // Units in use with a real weapon: class -1 all, 2 layers 0-2, 3 layer 3, 4 layers 4-5.
    int CountUnitsByClass(const KVORDocument& doc, int unitClass) const;
    // Units in use short of ammunition, member strength or fuel for their set.
    int CountUnitsNeedingSupply(const KVORDocument& doc) const;
    bool HasUnitKey(uint32_t key) const;
    // The first key from start on that no unit (in use or not) holds.
    uint32_t NewUnitKey(uint32_t start) const;
    // The same, starting from the local time of day (hhmmss).
    uint32_t NewUnitKey() const;
    // A new unit of weapon w with set s (-1: the default set) and character c
    // (-1: the generic soldier 501 for a real weapon). Its slot, or -1 when
    // 300 units are in use.
    int AddUnit(KVORDocument& doc, int w, int s, int c);
    // A new unit from the plain weapon record with the eight equipment numbers
    // (none when null); character c when c >= 0. Its slot, or -1.
    int AddUnitWithValues(KVORDocument& doc, int w, int c, const uint16_t* equipment);
    // Full ammunition, member strength and fuel for the unit with the key.
    void RefillUnit(const KVORDocument& doc, uint32_t key);
    // Frees the unit with the key and takes its character off board.
    void ResetUnitByKey(uint32_t key);
    // Wears one random unit down (ammunition, a member, fuel); true when one changed.
    bool WearRandomUnit(const KVORDocument& doc);
    int VisitUnitsA() const { return 0; }
    int VisitUnitsB() const { return 0; }

    CorpsUnitRecord* FindUnitOfCharacter(int characterIndex);
    static int GetCharacterCapacity() { return kCharacterCapacity; }
    // Character n; null outside 0-799.
    CharacterRecord* GetCharacter(int n);
    CharacterRecord* GetCharacterRecord(int n) { return GetCharacter(n); }
    CharacterRecord* FindCharacter(int number);
    int CountCharacters() const;
    int CountTreatedCharacters() const;
    int CountConditionedCharacters() const;
    // The first rostered character without a condition gets 1-99 at random.
    void GiveConditionValue();

    void ClearUnits();
    void CopyTo(MyCorpsInfo_t& target) const { target = *this; }
    // Character roster operations by character index (0-799); bad indexes do nothing.
    void SetCharacterFlag(int n);
    void ReleaseCharacter(int n);
    void SetCharacterTreatment(int n, uint8_t value);
    void JoinCharacter(int n);
    void DeleteCharacter(int n);
    void UntieUnitsOf(int n);

    void AddWeaponStock(int index);
    bool TakeWeaponStock(int index);
    void SetWeaponStock(int index, int n);
    int GetWeaponStock(int index) const;
    void BumpCounter(int n);

    // Owned-weapon categories by layer group (0 air, 1 ground, 2 sea).
    void AddOwnedWeapon(int w, int category);
    void RemoveOwnedWeapon(int w, int category);
    bool HasOwnedWeapon(int w, int category) const;
    bool CanGrowCategory(int c, float factor57) const;
    void GrowCategory(int c);
    // The same, with the category taken from the weapon's layer group.
    void AddOwnedWeapon(const KVORDocument& doc, int w);
    void RemoveOwnedWeapon(const KVORDocument& doc, int w);
    bool HasOwnedWeapon(const KVORDocument& doc, int w) const;
    bool CanGrowCategory(const KVORDocument& doc, int c) const;
    void MarkOwned(int w);
    void UnmarkOwned(int w);
    bool TestWeaponBit(int w) const { return ownedWeapons.HasWeapon(w); }
    bool IsWeaponOffered(int w) const { return ownedWeapons.IsOffered(w); }

    // --- Corps slots of the campaign progress record (corps_slots.cpp) ---
    // Copies the whole corps into slot n (0-3); false for another n.
    bool StoreSlot(int n) const;
    // The same, only when n is not the document's current corps slot.
    bool StoreSlotIfOther(const KVORDocument& doc, int n) const;
    // Takes slot n into this corps and makes n the current slot.
    bool LoadSlot(KVORDocument& doc, int n);
    // Copies character index c into slot n (not the current one), off board there.
    bool StoreCharacterToSlot(const KVORDocument& doc, int n, int c) const;
};

// The campaign progress record's corps: one working corps, four corps slots
// and the current slot number. Made on first use, lives to the end.
struct CampaignProgress
{
    MyCorpsInfo_t working;
    std::array<MyCorpsInfo_t, 4> slots;
    int currentSlot = 0;
};
CampaignProgress& GetCampaignProgress();

void ReadCharacterRecord(const uint8_t* bytes, CharacterRecord& c);
void WriteCharacterRecord(const CharacterRecord& c, uint8_t* bytes);
void ReadCorpsUnitRecord(const uint8_t* bytes, CorpsUnitRecord& u);
void WriteCorpsUnitRecord(const CorpsUnitRecord& u, uint8_t* bytes);
// The whole corps: kCorpsRecordSize bytes. The table reference at +0 is written 0.
void ReadCorpsRecord(const uint8_t* bytes, MyCorpsInfo_t& c);
void WriteCorpsRecord(const MyCorpsInfo_t& c, uint8_t* bytes);

} // namespace ov::model
