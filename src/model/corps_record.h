// The player's corps that lives on between scenarios: funds, 300 hangar
// units, 800 characters, weapon stock, owned weapons and stage numbers.
// Its 668,728-byte stored layout is part of every saved game.
#pragma once

#include "model/side_weapon_table.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::model {

struct TroopRecord;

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
    uint8_t byte158 = 0;
    uint8_t layerMask = 0;
    uint8_t byte160 = 0;
    uint8_t flags = 0;
    uint16_t number2 = 0;
    uint8_t joined = 0;
    uint8_t byte165 = 0;
    std::array<uint8_t, 4> bytes166{};
    uint8_t byte170 = 0;
    uint8_t byte171 = 0;
    int32_t cost = 0;
    std::array<uint8_t, 408> bytes176{};
    // Skill entry 0: target index (0xFFFF any), skill number (0 none), nine values.
    std::array<int16_t, 11> skillEntry{};
    uint8_t byte606 = 0;
    std::array<uint8_t, 9> bytes607{};
    uint16_t specialNumber = 0; // 500-504: the five special officers
    uint8_t byte618 = 0;
    uint8_t specialFlag = 0;
    uint8_t byte620 = 0;
    std::array<uint8_t, 4> bytes621{};
    uint16_t word625 = 0;
    uint8_t byte627 = 0;
    uint8_t byte628 = 0;
    uint16_t word629 = 0;
    uint8_t useByte = 0;
    uint16_t conditionValue = 0;
    uint8_t treatment = 0;
    uint8_t byte635 = 0;

    int SkillTarget() const { return uint16_t(skillEntry[0]); }
    int SkillNumber() const { return uint16_t(skillEntry[1]); }
    // Stores min(x, 121500); reports whether the cap was reached (achievement 8).
    bool SetExperience(int64_t x);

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
    uint8_t byte307 = 0;
    uint16_t hangarSlot1 = 0;

    void Clear() { *this = CorpsUnitRecord(); }
    // The troop a hangar unit becomes for a battle (condition from the character).
    void MakeTroop(TroopRecord& troop, const CharacterRecord* character) const;
    const char* GetName() const;
    int CountMembers() const;
    bool operator==(const CorpsUnitRecord&) const = default;
};

// One research entry of the corps per weapon (10 bytes): development points and a second value.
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

    // Funds are capped at 99,999,999; the answer tells whether achievement 16 is due.
    bool AddFunds(int a);
    bool SetFunds(int a);

    int CountUnits() const;
    int CountCrewedUnits() const;
    int CountUnitsOfWeapon(int number) const;
    bool HasUnitKey(uint32_t key) const;
    uint32_t NewUnitKey(uint32_t start) const;
    CorpsUnitRecord* FindUnitOfCharacter(int characterIndex);
    CharacterRecord* FindCharacter(int number);
    int CountCharacters() const;
    int CountTreatedCharacters() const;
    int CountConditionedCharacters() const;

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
};

void ReadCharacterRecord(const uint8_t* bytes, CharacterRecord& c);
void WriteCharacterRecord(const CharacterRecord& c, uint8_t* bytes);
void ReadCorpsUnitRecord(const uint8_t* bytes, CorpsUnitRecord& u);
void WriteCorpsUnitRecord(const CorpsUnitRecord& u, uint8_t* bytes);
// The whole corps: kCorpsRecordSize bytes. The table reference at +0 is written 0.
void ReadCorpsRecord(const uint8_t* bytes, MyCorpsInfo_t& c);
void WriteCorpsRecord(const MyCorpsInfo_t& c, uint8_t* bytes);

} // namespace ov::model
