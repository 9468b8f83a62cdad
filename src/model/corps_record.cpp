/*
 * Moves the corps and its characters, hangar units and weapon table between memory and their
 * packed stored bytes, and keeps the corps' books during play. Each layout template lists byte
 * offsets once and runs with either a reader or a writer, so loading and saving share the same
 * offsets. The whole-corps functions run the scalar layout, then convert the large arrays record
 * by record. The bookkeeping methods work on the same arrays. A unit points to its character by
 * index plus one, 0 meaning none, so methods that release, treat, join or delete a character also
 * clear that link.
 */
#include "model/corps_record.h"

#include "engine/core/byte_io.h"
#include "model/sjis_strings.h"
#include "model/troop_record.h"
#include "system/media_links.h"

#include <algorithm>

using namespace ov::core;

namespace ov::model {

namespace {
// C is a mutable record for reading and a const one for writing. The offsets are those of the
// stored bytes, not of the struct, whose members the compiler may pad; the fields follow each
// other without gaps up to byte 635.
template <class IO, class C> void CharacterLayout(IO& io, C& c)
{
    io.num(0, c.number);
    io.num(2, c.name);
    io.num(66, c.secondName);
    io.num(130, c.experience);
    io.num(134, c.layerValueA);
    io.num(146, c.layerValueB);
    io.num(158, c.unused158);
    io.num(159, c.layerMask);
    io.num(160, c.unused160);
    io.num(161, c.flags);
    io.num(162, c.number2);
    io.num(164, c.joined);
    io.num(165, c.protectedFlag);
    io.num(166, c.bytes166);
    io.num(170, c.unitTypeRestriction);
    io.num(171, c.recruitKind);
    io.num(172, c.cost);
    io.num(176, c.bytes176);
    io.num(584, c.skillEntry);
    io.num(606, c.skillUsed);
    io.num(607, c.bytes607);
    io.num(616, c.specialNumber);
    io.num(618, c.soldierTableValue);
    io.num(619, c.specialFlag);
    io.num(620, c.sixfoldLevel);
    io.num(621, c.bytes621);
    io.num(625, c.requiredStage);
    io.num(627, c.charaTableValue);
    io.num(628, c.charaTableCode);
    io.num(629, c.hiringCost);
    io.num(631, c.useByte);
    io.num(632, c.conditionValue);
    io.num(634, c.treatment);
    io.num(635, c.unused635);
}

template <class IO, class U> void UnitLayout(IO& io, U& u)
{
    io.num(0, u.key);
    io.num(4, u.inUse);
    io.num(5, u.byte5);
    io.num(6, u.nameKind);
    io.num(8, u.weaponName);
    io.num(136, u.ownName);
    io.num(264, u.weaponNo);
    io.num(266, u.armamentSet);
    io.num(267, u.ammo);
    io.num(272, u.fuel);
    io.num(274, u.characterIndex1);
    io.num(276, u.experience);
    io.num(280, u.equipment);
    io.num(296, u.members);
    io.num(306, u.memberSlots);
    io.num(307, u.unused307);
    io.num(308, u.hangarSlot1);
}

// The three category lists lie 400 bytes apart, at 5034, 5434 and 5834, and end at 6234, where the
// counts begin.
template <class IO, class T> void WeaponTableLayout(IO& io, T& t)
{
    io.num(0, t.name);
    io.num(34, t.offered);
    io.num(2534, t.owned);
    for (int c = 0; c < 3; ++c)
        io.num(5034 + 400 * c, t.categoryList[c]);
    io.num(6234, t.categoryCount);
    io.num(6237, t.tail);
}

// The blocks adjoin: 49 + 300 x 310 = 93049, three loose bytes lead to 93052, and 800 x 636 more
// reach the weapon stock at 601852. Changing a capacity or a record size therefore moves
// everything behind it and breaks existing saves.
constexpr size_t kUnitsAt = 49, kCharactersAt = 93052, kDevelopAt = 608678;

template <class IO, class C> void CorpsScalarLayout(IO& io, C& c)
{
    io.pointer(0); // virtual table reference
    io.num(4, c.value4);
    io.num(8, c.block8);
    io.num(45, c.funds);
    io.num(93049, c.bytes93049);
    io.num(601852, c.weaponStock);
    io.num(608662, c.counters);
    io.num(668678, c.value668678);
    io.num(668682, c.stageNumbers);
    io.num(668686, c.investLevels);
    io.num(668704, c.selections);
    io.num(668724, c.value668724);
}
} // namespace

void ReadSideWeaponTable(const uint8_t* bytes, SideWeaponTable& t)
{
    LayoutReader r{bytes};
    WeaponTableLayout(r, t);
}
void WriteSideWeaponTable(const SideWeaponTable& t, uint8_t* bytes)
{
    LayoutWriter w{bytes};
    WeaponTableLayout(w, t);
}

void ReadCharacterRecord(const uint8_t* bytes, CharacterRecord& c)
{
    LayoutReader r{bytes};
    CharacterLayout(r, c);
    // A stored name may fill all 64 bytes, so the last one is forced to NUL to keep the text a
    // terminated string.
    c.name[63] = 0;
    c.secondName[63] = 0;
}
void WriteCharacterRecord(const CharacterRecord& c, uint8_t* bytes)
{
    LayoutWriter w{bytes};
    CharacterLayout(w, c);
}
void ReadCorpsUnitRecord(const uint8_t* bytes, CorpsUnitRecord& u)
{
    LayoutReader r{bytes};
    UnitLayout(r, u);
    u.weaponName[127] = 0;
    u.ownName[127] = 0;
}
void WriteCorpsUnitRecord(const CorpsUnitRecord& u, uint8_t* bytes)
{
    LayoutWriter w{bytes};
    UnitLayout(w, u);
}

// No length is passed: the caller must supply kCorpsRecordSize readable bytes.
void ReadCorpsRecord(const uint8_t* bytes, MyCorpsInfo_t& c)
{
    LayoutReader r{bytes};
    CorpsScalarLayout(r, c);
    for (int i = 0; i < kCorpsUnitCapacity; ++i)
        ReadCorpsUnitRecord(bytes + kUnitsAt + i * kCorpsUnitRecordSize, c.units[i]);
    for (int i = 0; i < kCharacterCapacity; ++i)
        ReadCharacterRecord(bytes + kCharactersAt + i * kCharacterRecordSize, c.characters[i]);
    ReadSideWeaponTable(bytes + 602362, c.ownedWeapons);
    for (int i = 0; i < 6000; ++i) {
        // An entry takes 10 bytes in storage but may be padded in memory, so it is converted field
        // by field instead of copied; entry 2 starts at 608678 + 20.
        const uint8_t* p = bytes + kDevelopAt + 10 * i;
        c.develop[i] = {LoadU32(p), LoadU32(p + 4), LoadU16(p + 8)};
    }
}

void WriteCorpsRecord(const MyCorpsInfo_t& c, uint8_t* bytes)
{
    // Clearing first makes bytes that no layout writes come out as 0 instead of whatever the
    // caller's buffer held.
    std::fill(bytes, bytes + kCorpsRecordSize, uint8_t(0));
    LayoutWriter w{bytes};
    CorpsScalarLayout(w, c);
    for (int i = 0; i < kCorpsUnitCapacity; ++i)
        WriteCorpsUnitRecord(c.units[i], bytes + kUnitsAt + i * kCorpsUnitRecordSize);
    for (int i = 0; i < kCharacterCapacity; ++i)
        WriteCharacterRecord(c.characters[i], bytes + kCharactersAt + i * kCharacterRecordSize);
    WriteSideWeaponTable(c.ownedWeapons, bytes + 602362);
    for (int i = 0; i < 6000; ++i) {
        uint8_t* p = bytes + kDevelopAt + 10 * i;
        StoreU32(p, c.develop[i].points);
        StoreU32(p + 4, c.develop[i].value2);
        StoreU16(p + 8, c.develop[i].word8);
    }
}

bool CharacterRecord::SetExperience(int64_t x)
{
    if (x < 0)
        x = 0;
    // The cap, 1500 x 81 = 121500, is the threshold of level 9. Reaching it exactly counts as
    // capped, while 121499 is stored and answers false.
    bool capped = x > kMaxCharacterExperience - 1;
    experience = uint32_t(capped ? kMaxCharacterExperience : x);
    return capped;
}

// Kind 0 answers null, not an empty text. Otherwise the pointer leads into this record and changes
// with it.
const char* CorpsUnitRecord::GetName() const
{
    if (nameKind == 1)
        return ownName.data();
    if (nameKind != 0)
        return weaponName.data();
    return nullptr;
}

int CorpsUnitRecord::CountMembers() const
{
    int n = 0;
    for (uint8_t m : members)
        n += m != 0;
    return n;
}

// Run by the constructor. Unlike Reset it leaves units, owned weapons, counters and research
// alone, and fills stage numbers and selections with 0xFFFF instead of 0.
void MyCorpsInfo_t::Init()
{
    for (CharacterRecord& ch : characters)
        ch = CharacterRecord();
    funds = 0;
    weaponStock = {};
    block8 = {};
    selections.fill(0xFFFF);
    // Only the low eight bits go; 0x12345678 would become 0x12345600.
    value668724 &= ~0xFF; // the byte after the selections
    stageNumbers.fill(0xFFFF);
}

void MyCorpsInfo_t::Reset()
{
    value4 = 0;
    block8 = {};
    funds = 0;
    for (CorpsUnitRecord& u : units)
        u.Clear();
    for (CharacterRecord& ch : characters)
        ch = CharacterRecord();
    weaponStock = {};
    ownedWeapons = SideWeaponTable();
    counters = {};
    for (CorpsDevelopEntry& e : develop)
        e = CorpsDevelopEntry();
    value668678 = 0;
    stageNumbers = {};
    investLevels = {};
    selections = {};
    value668724 = 0;
}

namespace {
// Achievement 16: the corps holds a million or more.
constexpr int kMillionaireAchievement = 16;

// The answer means the funds are at the mark now, not that the achievement was just unlocked; it
// stays true on later calls.
bool NoteMillionaire(int32_t funds)
{
    if (funds < 1000000)
        return false;
    if (!ov::system::IsAchievementUnlocked(kMillionaireAchievement))
        ov::system::UnlockAchievement(kMillionaireAchievement, 0);
    return true;
}
} // namespace

bool MyCorpsInfo_t::AddFunds(int a)
{
    // The sum is made in 64 bits because funds near the cap plus a large amount would overflow an
    // int. A negative amount pays, and the funds may drop below zero.
    long long v = (long long)funds + a;
    funds = int32_t(std::clamp<long long>(v, INT32_MIN, kCorpsMaxFunds));
    return NoteMillionaire(funds);
}

bool MyCorpsInfo_t::SetFunds(int a)
{
    funds = std::min(a, kCorpsMaxFunds);
    return NoteMillionaire(funds);
}

// Placeholder units are left out although they occupy a slot, so 300 minus this count is not the
// number of free slots.
int MyCorpsInfo_t::CountUnits() const
{
    int n = 0;
    for (const CorpsUnitRecord& u : units)
        n += u.inUse && u.weaponNo != 9999;
    return n;
}

int MyCorpsInfo_t::CountCrewedUnits() const
{
    int n = 0;
    for (const CorpsUnitRecord& u : units)
        n += u.inUse && u.weaponNo != 9999 && u.characterIndex1 != 0;
    return n;
}

int MyCorpsInfo_t::CountUnitsOfWeapon(int number) const
{
    int n = 0;
    for (const CorpsUnitRecord& u : units)
        n += u.inUse && u.weaponNo == number;
    return n;
}

// Units not in use are compared too. A cleared unit has key 0, so 0 counts as taken while such a
// unit exists.
bool MyCorpsInfo_t::HasUnitKey(uint32_t key) const
{
    for (const CorpsUnitRecord& u : units)
        if (u.key == key)
            return true;
    return false;
}

uint32_t MyCorpsInfo_t::NewUnitKey(uint32_t start) const
{
    // Ends after at most 300 steps, since the units hold no more than 300 different keys. With 5
    // and 6 taken, a start of 5 gives 7.
    while (HasUnitKey(start))
        ++start;
    return start;
}

CorpsUnitRecord* MyCorpsInfo_t::FindUnitOfCharacter(int characterIndex)
{
    for (CorpsUnitRecord& u : units)
        if (u.inUse && u.characterIndex1 == characterIndex + 1)
            return &u;
    return nullptr;
}

// Searches by the character's number, not by its index, and ignores whether it is rostered.
// Default records carry number 0, so asking for 0 can return an empty one.
CharacterRecord* MyCorpsInfo_t::FindCharacter(int number)
{
    for (CharacterRecord& c : characters)
        if (c.number == number)
            return &c;
    return nullptr;
}

int MyCorpsInfo_t::CountCharacters() const
{
    int n = 0;
    for (const CharacterRecord& c : characters)
        n += c.useByte != 0;
    return n;
}

int MyCorpsInfo_t::CountTreatedCharacters() const
{
    int n = 0;
    for (const CharacterRecord& c : characters)
        n += c.useByte != 0 && c.treatment != 0;
    return n;
}

int MyCorpsInfo_t::CountConditionedCharacters() const
{
    int n = 0;
    for (const CharacterRecord& c : characters)
        n += c.useByte != 0 && c.conditionValue != 0;
    return n;
}

void MyCorpsInfo_t::AddWeaponStock(int i)
{
    // Stops at 65535, where one more would wrap the 16-bit count to 0.
    if (i >= 0 && i < 255 && weaponStock[i] != 65535)
        ++weaponStock[i];
}

bool MyCorpsInfo_t::TakeWeaponStock(int i)
{
    // Testing for 0 before the decrement keeps an empty stock from wrapping to 65535. A bad index
    // and an empty stock both answer false.
    if (i < 0 || i >= 255 || weaponStock[i] == 0)
        return false;
    --weaponStock[i];
    return true;
}

void MyCorpsInfo_t::SetWeaponStock(int i, int n)
{
    // A set amount is held to 0-255, so 300 becomes 255 and -5 becomes 0; AddWeaponStock can still
    // count past that.
    if (i >= 0 && i < 255)
        weaponStock[i] = uint16_t(n >= 256 ? 255 : (n < 0 ? 0 : n));
}

int MyCorpsInfo_t::GetWeaponStock(int i) const
{
    return (i >= 0 && i < 255) ? weaponStock[i] : 0;
}

void MyCorpsInfo_t::BumpCounter(int n)
{
    if (n >= 0 && n < 8)
        ++counters[n];
}

namespace {
int NormaliseOwned(int w)
{
    return w == 5907 ? 5906 : w;
}
bool ValidCategory(int c)
{
    return c >= 0 && c < 3;
}
} // namespace

// A weapon is offered only if it has a place in its category list, where 0 marks a free place.
// With three places holding 101, 0, 205, weapon 300 takes the middle one. When the list is full
// the weapon is still marked as owned, but its offered mark is cleared.
void MyCorpsInfo_t::AddOwnedWeapon(int w, int c)
{
    w = NormaliseOwned(w);
    if (!ValidCategory(c))
        return;
    auto& list = ownedWeapons.categoryList[c];
    // The count may come from a save, so it is limited to 100 to keep the searches inside the
    // list.
    int count = std::min<int>(ownedWeapons.categoryCount[c], 100);
    bool listed = std::find(list.begin(), list.begin() + count, w) != list.begin() + count;
    if (listed) {
        ownedWeapons.AddOffered(w);
    } else {
        auto free = std::find(list.begin(), list.begin() + count, 0);
        if (free != list.begin() + count) {
            *free = w;
            ownedWeapons.AddOffered(w);
        } else {
            ownedWeapons.ClearOffered(w);
        }
    }
    ownedWeapons.AddWeapon(w);
}

void MyCorpsInfo_t::RemoveOwnedWeapon(int w, int c)
{
    if (!ValidCategory(c))
        return;
    auto& list = ownedWeapons.categoryList[c];
    int count = std::min<int>(ownedWeapons.categoryCount[c], 100);
    auto it = std::find(list.begin(), list.begin() + count, w);
    if (it != list.begin() + count) {
        // Later entries move up to close the gap: 10, 20, 30 without 20 becomes 10, 30, 30, and
        // the line below clears the doubled last place. The count stays, so the category keeps its
        // size.
        std::move(it + 1, list.begin() + count, it);
        list[count - 1] = 0;
    }
    ownedWeapons.ClearOffered(w);
}

bool MyCorpsInfo_t::HasOwnedWeapon(int w, int c) const
{
    if (!ValidCategory(c))
        return false;
    const auto& list = ownedWeapons.categoryList[c];
    int count = std::min<int>(ownedWeapons.categoryCount[c], 100);
    // Asks the list, not the owned mark, so a weapon added while its category was full answers
    // false.
    return std::find(list.begin(), list.begin() + count, w) != list.begin() + count;
}

bool MyCorpsInfo_t::CanGrowCategory(int c, float factor57) const
{
    // The factor is cut to a whole number: with 12.9 a category of 11 may grow, one of 12 may not.
    return ValidCategory(c) && ownedWeapons.categoryCount[c] < 100 &&
           ownedWeapons.categoryCount[c] < int(factor57);
}

void MyCorpsInfo_t::GrowCategory(int c)
{
    if (!ValidCategory(c) || ownedWeapons.categoryCount[c] >= 100)
        return;
    // The new place is emptied before it is counted, so an old number left there cannot appear as
    // a listed weapon.
    ownedWeapons.categoryList[c][ownedWeapons.categoryCount[c]] = 0;
    ++ownedWeapons.categoryCount[c];
}

void CorpsUnitRecord::MakeTroop(TroopRecord& t, const CharacterRecord* character) const
{
    // Starting from a default record drops anything the troop slot held before.
    t = TroopRecord();
    t.presence = 1;
    CopySjisTruncated(t.name.data(), 34, GetName()); // 33 bytes at most, NUL at +38
    t.weaponNo = weaponNo;
    t.members = members;
    t.memberSlots = memberSlots;
    t.armamentSet = armamentSet;
    t.ammo = ammo;
    t.fuel = fuel;
    // The unit stores index plus one while the troop takes the plain index; without a character
    // the troop keeps its default.
    if (characterIndex1)
        t.SetMemberIndex(characterIndex1 - 1);
    t.condition = character ? character->conditionValue : 0;
    // The key ties the troop back to the hangar unit it was made from.
    t.hangarKey = key;
    // Limited to the largest int first, because a greater unsigned value would turn negative in
    // the cast.
    t.SetExperience(int(experience > 0x7FFFFFFF ? 0x7FFFFFFF : experience));
    t.equipment = equipment;
}

void MyCorpsInfo_t::ClearUnits()
{
    for (CorpsUnitRecord& u : units)
        u.Clear();
    value668678 = 0;
}

void MyCorpsInfo_t::UntieUnitsOf(int n)
{
    // Goes through all units, in use or not, instead of stopping at the first match, so no second
    // link to the character survives. The character's own flags are not touched here.
    for (CorpsUnitRecord& u : units)
        if (u.characterIndex1 == n + 1)
            u.characterIndex1 = 0;
}

void MyCorpsInfo_t::SetCharacterFlag(int n)
{
    if (n >= 0 && n < kCharacterCapacity)
        characters[n].useByte = 1;
}

void MyCorpsInfo_t::ReleaseCharacter(int n)
{
    if (n < 0 || n >= kCharacterCapacity)
        return;
    // Only the roster mark is dropped; the rest of the record stays, so SetCharacterFlag can bring
    // the character back.
    characters[n].useByte = 0;
    UntieUnitsOf(n);
}

void MyCorpsInfo_t::SetCharacterTreatment(int n, uint8_t value)
{
    if (n < 0 || n >= kCharacterCapacity)
        return;
    characters[n].treatment = value;
    // The unit is given up for any value, also when 0 ends the treatment.
    UntieUnitsOf(n);
}

void MyCorpsInfo_t::JoinCharacter(int n)
{
    if (n < 0 || n >= kCharacterCapacity)
        return;
    characters[n].joined = 1;
    UntieUnitsOf(n);
    // The dead flag survives: 0x37 becomes 0x02. The cast is needed because ~ works on an int.
    characters[n].flags &=
        uint8_t(~(CHARACTER_ABOARD | CHARACTER_IN_SORTIE | CHARACTER_KEPT_OUT | CHARACTER_FLAG_20));
}

void MyCorpsInfo_t::DeleteCharacter(int n)
{
    if (n < 0 || n >= kCharacterCapacity)
        return;
    UntieUnitsOf(n);
    // Fewer flags go than on joining: kept-out and flag 20 remain, so 0x37 becomes 0x26.
    characters[n].flags &= uint8_t(~(CHARACTER_ABOARD | CHARACTER_IN_SORTIE));
    characters[n].joined = 0;
}

} // namespace ov::model
