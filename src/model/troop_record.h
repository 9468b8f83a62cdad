// One troop: a stack of up to ten members of one weapon type, owned by a side.
// The 208-byte stored layout (save games) is read and written by
// ReadTroopRecord / WriteTroopRecord.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ov::model {

class KVORDocument;
struct WeaponInfoAddSkill_t;
struct WeaponInfo_t;
struct SupplyRequest;

inline constexpr std::size_t kTroopRecordSize = 208;
inline constexpr int kTroopNameSize = 35;

// Troop flags (stored at +54).
enum TroopFlag : uint16_t
{
    TROOP_ACTED = 0x0001,
    TROOP_CARRIED = 0x0002,
    TROOP_CARRIES = 0x0004,
    TROOP_IN_BASE = 0x0008,
    TROOP_UPKEEP_20 = 0x0020,
    TROOP_RESERVE = 0x0040,
    TROOP_UPKEEP_100 = 0x0100,
    TROOP_AI_DONE = 0x2000,
    TROOP_OFF_MAP = 0x4000,
    TROOP_NEW = 0x8000,
};

// Passenger load classes (carrierClass bits) that board without a boarding
// test: ship-borne aircraft, VTOL, helicopters and hovercraft.
inline constexpr uint16_t kFreeBoardingClasses = 0x1C2;
inline constexpr uint16_t kInfantryLoadClass = 0x4;
// A carrier tree holds at most this many troops (the carrier not counted).
inline constexpr int kMaxCarriedTroops = 35;
// Cargo trees are walked at most this deep: a corrupt save cannot loop.
inline constexpr int kMaxCargoDepth = 36;

// A cargo entry: troop index + 1 in bits 0-14 (0 = empty); bit 15 names side
// code 8, else the passenger is of the carrier's side.
inline int CargoSide(uint16_t entry, int carrierSide)
{
    return (entry & 0x8000) ? 8 : carrierSide;
}

inline int CargoIndex(uint16_t entry)
{
    return (entry & 0x7FFF) - 1;
}

// Experience levels: thresholds 500 x n^2 for n = 1..9.
inline constexpr int kMaxTroopExperience = 40500;
int ExperienceLevel(int experience);
int ExperienceNextThreshold(int experience);
int ExperienceLevelStart(int experience);
// A character's level 0-9: the thresholds 1,500 x n^2 (n = 1-9) it reaches.
int CharacterLevelFromExperience(uint32_t experience);

struct TroopRecord
{
    // In memory only: the name shown (own name, else the weapon's).
    const char* displayName = nullptr;
    uint16_t presence = 0; // stored split: low byte at +4, high byte at +98
    std::array<char, kTroopNameSize> name{};
    uint16_t weaponNo = 0;
    uint8_t defByte42 = 0;
    uint8_t col = 0, row = 0;
    uint8_t armamentSet = 0;
    std::array<uint8_t, 5> ammo{};
    uint16_t fuel = 0;
    uint16_t flags = 0;
    uint16_t characterNo1 = 0;       // character number + 1; 0 = none
    uint16_t condition = 0;          // gauge 0-100
    std::array<uint16_t, 8> cargo{}; // index + 1 in bits 0-14, bit 15 = side code 8
    uint16_t carrierIndex = 0;
    std::array<uint8_t, 2> defBytes78{};
    uint16_t orderLink = 0;
    uint16_t carrierStrength = 0;
    std::array<uint16_t, 2> defWords84{};
    uint16_t originNo = 0;
    int16_t originKind = 0; // 1 left a carrier, 2 left a base
    uint8_t defByte92 = 0;
    uint8_t blinded = 0;
    uint8_t flags2 = 0;
    std::array<uint8_t, 3> defBytes95{};
    std::array<uint8_t, 10> members{}; // member strengths; 0 = no member
    uint8_t orderKind = 0;
    uint8_t orderByte = 0;
    std::array<uint16_t, 5> orderValues{};
    // Bytes 122-123: the group link of the automatic order (16-bit; its low
    // byte is the one a map unit carries). The turn rules also keep a troop's
    // production counter in the low byte (see TroopProductionCounter).
    uint8_t defByte122 = 0;
    uint8_t groupLinkHigh = 0;
    // The automatic movement order, stored at +124..+147: order byte (1 while
    // the troop has one), eight via points (column, row) still ahead with
    // entries beyond the count (0, 0), their count 0-8, the follow flag, and
    // the target: a hex, or with the follow flag the followed troop's side
    // code and index.
    uint8_t autoOrder = 0;
    std::array<uint8_t, 16> autoVia{};
    uint8_t autoViaCount = 0;
    uint8_t autoFollow = 0;
    uint8_t autoSpare143 = 0;
    uint16_t autoTargetA = 0; // column, or the followed troop's side code
    uint16_t autoTargetB = 0; // row, or the followed troop's index
    uint8_t memberSlots = 0;  // 0 means 10
    std::array<uint8_t, 5> slotWait{};
    uint8_t defByte154 = 0;
    uint16_t unitDefNo1 = 0;
    uint32_t hangarKey = 0;
    uint8_t side = 0;
    std::array<uint8_t, 3> bytes163{};
    std::array<uint16_t, 9> skillList{};
    uint32_t experience = 0;
    // In memory only: the troop's skilled weapon record.
    WeaponInfoAddSkill_t* weapon = nullptr;
    std::array<uint16_t, 8> equipment{};

    bool IsValid() const;
    bool IsActive() const;
    bool HasCharacter() const { return characterNo1 != 0; }
    int GetCharacterIndex() const { return int(characterNo1) - 1; }
    bool HasActed() const { return flags & TROOP_ACTED; }
    bool IsCarried() const { return flags & TROOP_CARRIED; }
    bool IsInBase() const { return flags & TROOP_IN_BASE; }
    bool HasFlag40() const { return flags & TROOP_RESERVE; }
    bool HasFlagBit2() const { return flags & TROOP_CARRIES; }
    bool IsStandingOnMap() const { return !(flags & (TROOP_CARRIED | TROOP_IN_BASE | TROOP_OFF_MAP)); }
    bool HasFlagByteBit1() const { return flags2 & 0x2; }
    bool HasFlagByteBits0Or2() const { return flags2 & 0x5; }
    void SetPresenceCount(uint16_t v) { presence = v; }
    void ClearPresence() { presence = 0; }
    // Equipment item slots 0-7 (corps_member.cpp).
    int GetItem(int slot) const;
    bool HasItem(int slot) const { return GetItem(slot) != 0; }
    bool HasAnyItem() const;
    void ClearItem(int slot);
    void SetItem(int slot, int item);
    void MarkPresent() { presence = 1; }
    void SetMemberIndex(int characterIndex) { characterNo1 = uint16_t(characterIndex + 1); }
    WeaponInfoAddSkill_t* GetWeaponInfo() const { return weapon; }
    int GetSlotAmmo(int n) const { return (n >= 0 && n < 5) ? ammo[n] : 0; }
    int CountMembers() const;
    int SumMembers() const;
    int MemberSlotCount() const { return memberSlots ? memberSlots : 10; }

    // Cargo entries: index + 1 (0 = empty); side becomes 8 when bit 15 is set.
    int GetCargoEntry(int entry, int& side) const;
    void SetCargoEntry(int entry, int index) { cargo[entry] = uint16_t((index + 1) & 0x7FFF); }
    void SetCargoEntrySide8(int entry, int index)
    {
        cargo[entry] = uint16_t(((index + 1) & 0x7FFF) | 0x8000);
    }
    void ClearCargoEntry(int entry) { cargo[entry] = 0; }
    bool HasCargoOfSide8() const;

    void SetOriginCarrier(int n) { originKind = 1, originNo = uint16_t(n); }
    void SetOriginBase(int n) { originKind = 2, originNo = uint16_t(n); }
    int GetOriginCarrier() const { return originKind == 1 ? originNo : -1; }
    int GetOriginBase() const { return originKind == 2 ? originNo : -1; }
    void LeaveBase(int baseNo1);
    void LeaveCarrier();
    void ClearStandingOrder();
    // The automatic movement order.
    bool HasAutoOrder() const { return autoOrder == 1; }
    int GetGroupLink() const { return defByte122 | (groupLinkHigh << 8); }
    // Clears the order byte, the via points, their count, the follow flag,
    // the target and the group link together.
    void ClearRoute();

    int GetExperience() const { return int(experience); }
    // Stores min(x, 40500); reports whether the cap was reached (achievement 9).
    bool SetExperience(int x);
    int GetLevel() const { return ExperienceLevel(int(experience)); }
    float GetLevelProgress() const;
    bool CheckNeverA() const { return false; }
    bool CheckNeverB() const { return false; }

    // --- Rules on the troop (troop_rules.cpp); they read the game document. ---
    // The troop's weapon: its skilled record, else the plain record of its number.
    const WeaponInfo_t* Weapon(const KVORDocument& doc) const;
    bool IsValue58NotAtHundred(KVORDocument& doc) const;
    bool IsSlotLoaded(KVORDocument& doc, int slot) const;
    bool CanAttackLayer(KVORDocument& doc, int layer) const;
    int BestSlotValue(KVORDocument& doc, int layer, bool indirect, int required, int excluded) const;
    // The four usual forms: direct fire (no 0x80), indirect fire (0x80), area
    // weapons (flag 4) and the others.
    int BestDirectSlotValue(KVORDocument& doc, int layer) const
    {
        return BestSlotValue(doc, layer, false, 0, 0x80);
    }
    int BestIndirectSlotValue(KVORDocument& doc, int layer) const
    {
        return BestSlotValue(doc, layer, false, 0x80, 0);
    }
    int BestAreaSlotValue(KVORDocument& doc, int layer, bool indirect) const
    {
        return BestSlotValue(doc, layer, indirect, 4, 0);
    }
    int BestNonAreaSlotValue(KVORDocument& doc, int layer, bool indirect) const
    {
        return BestSlotValue(doc, layer, indirect, 0, 4);
    }
    int SlotValueIf(KVORDocument& doc, int layer, int slot, bool indirect, int required, int excluded) const;
    int FindSlotAtLeast(KVORDocument& doc, int layer, int minimum, bool indirect, int required,
                        int excluded) const;
    int FindAreaSlotAtLeast(KVORDocument& doc, int layer, int minimum, bool indirect) const
    {
        return FindSlotAtLeast(doc, layer, minimum, indirect, 4, 0);
    }
    int FindNonAreaSlotAtLeast(KVORDocument& doc, int layer, int minimum, bool indirect) const
    {
        return FindSlotAtLeast(doc, layer, minimum, indirect, 0, 4);
    }
    int SlotValueOfKind(KVORDocument& doc, int kind, bool indirectOnly, int slot) const;
    bool ListFireableSlots(KVORDocument& doc, bool readyOnly, std::vector<int>& list,
                           bool indirectOnly) const;
    int MinSlotWait(KVORDocument& doc) const;
    int ListSlotsOfKind(KVORDocument& doc, std::vector<int>& list) const;
    int FindKind10Slot(KVORDocument& doc) const;
    int AttackStrength(KVORDocument& doc, int slot) const;
    int GetCharacterLayerSkill(KVORDocument& doc, int layer) const;
    int GetCharacterLevel(KVORDocument& doc) const;
    int GetSlotPower(KVORDocument& doc, int slot, int layer) const;
    int GetWeaponValueScaled(KVORDocument& doc, int n) const;
    int GetSightRange(KVORDocument& doc, int layer) const;
    int GetMoveRange(KVORDocument& doc) const;
    int GetMoveRangeHalfFuel(KVORDocument& doc) const;
    int GetFuelPercent(KVORDocument& doc) const;
    int GetStrengthPercent(KVORDocument& doc) const;
    int FreeMemberSlots(KVORDocument& doc) const;
    bool HasWeakMember(KVORDocument& doc) const;
    int GetSetAmmo(KVORDocument& doc, int slot) const;
    int GetAmmo(KVORDocument& doc, int slot) const;
    int GetSlotPrice(KVORDocument& doc, int slot) const;
    bool NeedsFuel(KVORDocument& doc) const;
    // An available slot holds less than its full load (fuel not counted).
    bool NeedsResupply(KVORDocument& doc) const;
    // An engineering (kind 11) or service-ammunition (kind 6) slot with a full
    // load above 0 stands empty.
    bool NeedsRefill(KVORDocument& doc) const;
    // An available slot whose armament kind (of this or the upgrade weapon) is
    // `kind` holds less than its full load.
    bool NeedsSupplyOfKind(KVORDocument& doc, int kind) const;
    int SumAmmoOfKind6(KVORDocument& doc) const;
    void UseAmmoOfKind6(KVORDocument& doc, int n);
    int SumEngineeringSupplies(KVORDocument& doc) const;
    void UseEngineeringSupplies(KVORDocument& doc, int n);
    void SelectArmamentSet(KVORDocument& doc, int set);
    // What a full resupply needs and costs; grants what the side's funds allow.
    void BuildSupplyRequest(KVORDocument& doc, SupplyRequest& request, int side, int index) const;
    // Applies the granted parts (paying with rule option 7).
    void ApplySupply(KVORDocument& doc, SupplyRequest& request);
    // Resupplies troop (side, index), this troop: from its carrier, the base at
    // its hex, then a neighbouring service troop. When its side cannot pay for
    // anything, a side in play is told so in phase 5 (the supply notice).
    void RequestSupply(KVORDocument& doc, int side, int index);
    // Resupply by a neighbouring service troop only.
    void RequestSupplyFree(KVORDocument& doc, int side, int index);
    // Resupply by the given troop of the same side (its index), when it can
    // service this one; the supply notice as RequestSupply when the side
    // cannot pay. False when the service troop cannot serve.
    bool RequestSupplyFrom(KVORDocument& doc, int side, int index, int service);
    // May this troop (a supply truck, tanker or supply ship) service troop (side, index)?
    bool CanServiceTroop(KVORDocument& doc, int side, int index, int col, int row) const;
    // A neighbouring troop of the same side that can service this one, or -1.
    int FindServiceTroop(KVORDocument& doc, int side, int index, int col, int row) const;
    // A troop of side standing on hex (hexCol, hexRow), other than index, that
    // can service troop (side, index) at (col, row) (-1: where it stands), or -1.
    static int FindServiceTroopOn(KVORDocument& doc, int side, int index, int hexCol, int hexRow, int col,
                                  int row);
    // Experience: adds a (capped), the character too; true when the level rose.
    bool AddExperience(KVORDocument& doc, int a);
    // Fixed awards of the rules engine's actions.
    bool AddActionExperience(KVORDocument& doc) { return AddExperience(doc, (CountMembers() + 1) / 2 * 10); }
    bool AddSupplyExperience(KVORDocument& doc) { return AddExperience(doc, 10); }
    // Replaces the member strengths of this troop (side code `side`; null
    // strengths: all zero), books the members lost against the side and, for
    // cause side 0-7, credits them to it; scales the troops it carries. A
    // non-zero cause kind reports a character's loss in its alternative form.
    void SetMemberStrengths(KVORDocument& doc, int side, const uint8_t* strengths, int causeSide,
                            int causeKind);
    // May this troop stand at the hex (col -1: its own hex)?
    bool CanStandAt(KVORDocument& doc, int col, int row, int side) const;
    const WeaponInfoAddSkill_t* GetAlternateWeaponInfo() const;
    // Marks the troop as having acted; ground and sea troops on the map let
    // the phase's side know the mines of their kind next to them.
    void SetActed(KVORDocument& doc);
    // Skill values of the troop's character skill (entry 0 of the skill list).
    int GetSkillValueA(KVORDocument& doc) const;
    int GetSkillValueAProportional(KVORDocument& doc) const;
    int GetSkillValueB(KVORDocument& doc) const;
    int GetSkillValueBProportional(KVORDocument& doc) const;
    int GetSkillValueC() const { return 0; }
    int GetSkillValueCProportional() const { return 0; }
    int GetSkillValueD() const { return 0; }
    int GetSkillValueDProportional() const { return 0; }
    bool HasAreaSkillA() const { return false; }
    bool HasAreaSkillB() const { return false; }
    bool HasAreaSkillC() const { return false; }
    bool HasAreaSkillD() const { return false; }
    bool HasAnyAreaSkill() const { return false; }
    bool HasSpecialEquipmentEffect() const { return false; }

    // Cargo (this troop is the carrier; sides are side codes 0-7 or 8).
    bool HasCargoRoom(KVORDocument& doc, uint16_t carrierClass, int members, int carrierSide) const;
    int CountFreeCompartments(KVORDocument& doc, uint16_t carrierClass, int carrierSide) const;
    bool FitsIntoCargo(KVORDocument& doc, int side, int index) const;
    bool CanCarryTroop(KVORDocument& doc, int side, int index) const;
    int CountCarriedDeep(KVORDocument& doc, int carrierSide) const;
    bool IsCarrying(KVORDocument& doc, int side, int index, bool directOnly, int carrierSide) const;
    bool CanFitLoad(KVORDocument& doc, int passengerSide, int passengerIndex, int carrierSide) const;
    bool LoadTroop(KVORDocument& doc, int side, int index, int carrierSide);
    int FindCargoOfUnitType(KVORDocument& doc, int carrierSide, int unitType) const;
    // Loading tests; this troop (carrierSide, carrierIndex) is the carrier.
    // Sides are side codes 0-7, or 8 for the passengers of side code 8.
    bool CanLoadTroop(KVORDocument& doc, int passengerSide, int passengerIndex, int carrierSide,
                      int carrierIndex, int col, int row, bool weaponOnly) const;
    bool CanLoadDirect(KVORDocument& doc, int passengerSide, int passengerIndex, int carrierSide,
                       int carrierIndex) const;
    bool CanLoadAnywhere(KVORDocument& doc, int passengerSide, int passengerIndex, int carrierSide,
                         int carrierIndex, int excludeSide, int excludeIndex) const;
    // Appends MakeTroopKey(side, index) of this troop and of every troop of
    // its cargo tree that could take the passenger directly; the count added.
    int ListLoadTargets(KVORDocument& doc, std::vector<uint32_t>& list, int passengerSide, int passengerIndex,
                        int carrierSide, int carrierIndex) const;
    // This troop (of side `side`) is carried by an active carrier or
    // helicopter carrier holding service ammunition, and flies (layers 0-2).
    bool HasSupplyCarrier(KVORDocument& doc, int side) const;
    // This troop's carrier holds service ammunition.
    bool CanRefuelFromCarrier(KVORDocument& doc, int side) const;
    // A carried troop: has its carrier's member sum fallen since boarding?
    // Stores the current sum when none was stored.
    bool CheckCarrierLoss(KVORDocument& doc, int side);
    void RemoveCargo(int side, int index, int carrierSide);
    void MoveCargoWithCarrier(KVORDocument& doc, int side);
    void SetPresenceWithCargo(KVORDocument& doc, int side, uint16_t value);
};

// The stored form: exactly kTroopRecordSize bytes. Pointers are written as 0
// and ignored on reading.
void ReadTroopRecord(const uint8_t* bytes, TroopRecord& t);
void WriteTroopRecord(const TroopRecord& t, uint8_t* bytes);

// A resupply request (memory only): fuel and three ammunition parts (kind 11
// engineering supplies, kind 6 service ammunition, every other kind).
struct SupplyPart
{
    uint8_t needed = 0, granted = 0, applied = 0;
    int cost = 0;
};
struct SupplyRequest
{
    int side = 0, index = 0;
    SupplyPart fuel;
    SupplyPart ammo[3]; // 0 kind 11, 1 kind 6, 2 any other kind
    int FuelCost() const { return fuel.cost; }
    int AmmoCost() const { return ammo[0].cost + ammo[1].cost + ammo[2].cost; }
    bool AnyNeeded() const { return fuel.needed || ammo[0].needed || ammo[1].needed || ammo[2].needed; }
    bool AnyGranted() const { return fuel.granted || ammo[0].granted || ammo[1].granted || ammo[2].granted; }
};

// The question put to a person before a resupply is applied (set per
// thread: the turn thread sets it for its phase steps); it may withdraw
// granted entries. Without one everything granted is applied.
using ResupplyAsk = std::function<void(SupplyRequest&)>;
void SetResupplyAsk(ResupplyAsk ask);

// The boarding test of passenger (passengerSide, passengerIndex) onto
// carrier (carrierSide, carrierIndex) at (col, row); col -1: where the
// carrier's outermost carrier stands. With weaponOnly only the outermost
// carrier's weapon must be able to enter the hex.
bool CanBoardAt(KVORDocument& doc, int carrierSide, int carrierIndex, int passengerSide, int passengerIndex,
                int col, int row, bool weaponOnly);

// What the troop rules report to other parts of the game (events, screens,
// sounds). Every hook may be empty; the parts that own the effect install
// theirs when they start. Left empty, sideLoss, characterLoss and strength go
// to the document's game events (reportSide, reportPair, reportStrength).
struct TroopNotices
{
    // A troop of the side was destroyed (the side's loss report).
    std::function<void(int side)> sideLoss;
    // The character of a destroyed troop of the side is lost; the alternative
    // form is asked by a non-zero cause kind.
    std::function<void(int side, int character, bool alternative)> characterLoss;
    // The strength of troop (side, index) changed and something remains.
    std::function<void(int side, int index)> strength;
    // A troop was resupplied (the supply notice of the map).
    std::function<void(int side, int index)> supplied;
    // A service troop's experience changed by a supply award.
    std::function<void(int side, int index, int before, int after)> experience;
    // A troop of side 0 rose a level at (col, row): the tactics screen's mark.
    std::function<void(int col, int row)> levelUpMark;
};
TroopNotices& GetTroopNotices();

// Troop keys of the order lists: index in the high 16 bits, side in the low.
inline uint32_t MakeTroopKey(int side, int index)
{
    return (uint32_t(index) << 16) | uint32_t(side & 0xFFFF);
}

} // namespace ov::model
