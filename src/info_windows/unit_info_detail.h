// GWinUnitInfoDetail: a weapon's detail sheet (its figures marked in colour
// against a comparison weapon, its development tree and its description).
// No screen opens it; it is kept with its readers: the development tables
// (DATA/INTER/DEVELOP00.DAT and DEVELOP01.DAT, fixed 42-byte records) and
// the description lines of a weapon, cut as the sheet shows them.
//
// The weapon descriptions are read from DATA/SYS/WEAPONDESC.DAT through the
// model's one reader (fixed records: weapon number and description field);
// the sheet looks a weapon up by its number and wraps the field's text.
#pragma once

#include "app/gwindow.h"
#include "engine/ui/text_wrap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {
class KVORDocument;
struct WeaponInfo_t;
struct WeaponDescRecord;
struct TroopRecord;
} // namespace ov::model

namespace ov::info_windows {

// One record of a development table: a tree number and ten nodes (weapon
// number, 0 an empty node, -1 the end of a branch; the research value the
// node needs).
struct DevelopNode
{
    int16_t weapon = 0;
    uint16_t required = 0;
};
struct DevelopRecord
{
    static constexpr size_t kSize = 42;
    uint16_t tree = 0;
    std::array<DevelopNode, 10> nodes{};
};
// Whole records only: a remainder shorter than a record is ignored.
std::vector<DevelopRecord> ReadDevelopRecords(const uint8_t* data, size_t size);
// The records of the tree that holds the weapon, first in the first table
// that has it; empty when neither has it.
std::vector<DevelopRecord> FindDevelopTree(const std::vector<DevelopRecord>& first,
                                           const std::vector<DevelopRecord>& second, int weapon);

// A development tree laid out on a grid of 24 rows of 16 characters: each
// record is a row and its node k sits in column k. A node shows its index
// ('0'-'9', then 'A'-'N'); a branch that starts after empty nodes hangs from
// the row above by an "L" in the column before its first node, with "|" in
// that column on the rows in between; a -1 node ends the row. At most 24
// nodes are kept, each with its weapon, the research value it needs, the
// corps' current value and their ratio (1 when nothing is needed).
struct DevelopTreeNode
{
    int weapon = 0;
    int required = 0;
    int current = 0;
    float ratio = 0.0f;
};
struct DevelopTreeLayout
{
    static constexpr int kRows = 24, kColumns = 16, kNodes = 24;
    std::array<std::array<char, kColumns>, kRows> grid{};
    std::vector<DevelopTreeNode> nodes;
};
// currentOf gives the corps' research value of a weapon (null: 0 for all).
DevelopTreeLayout LayoutDevelopTree(const std::vector<DevelopRecord>& tree, int (*currentOf)(int weapon) = nullptr);

// A description cut into at most five lines of at most 64 bytes: CR and LF
// (and the two characters backslash and "n") end a line, a two-byte character
// stays whole, and a line takes one more "、" or "。" that follows its 64th byte.
void WrapWeaponDescription(const char* text, size_t length, ov::ui::StringList* lines);

// The sheet's words (UTF-8, "" outside their ranges): the weapon's unit type
// (0-47), its layer (0-5) and its boarding class, named by the first of the
// bits 0x100 down to 0x01 that is set.
const char* SheetUnitTypeWord(int unitType);
const char* SheetLayerWord(int layer);
const char* SheetBoardingClassWord(int carrierClass);
// The text key of an effect code's name ("ID_SHEET_EFFECT_nn"; "" outside
// 0-99).
std::string SheetEffectNameKey(int code);
// The character line of a unit without a character.
inline constexpr const char* kSheetNoCharacter = "－－－－";

// A special-effect code of the sheet: kind 1 for what the weapon carries,
// kind 0 for the rest.
struct SheetEffectCode
{
    int code = 0;
    int kind = 0;
    bool operator==(const SheetEffectCode&) const = default;
};
// At most twelve, in this order: for each cargo compartment with a capacity
// the first of 0x100/0x80/0x40 (70-72), the first of 0x20/0x10/0x08/0x04
// (73-76), 0x02 (77) and 0x01 (78); then the percentage value's code; then
// the special byte's code; then the abilities (SheetAbilityCodes). The
// abilities that read the armament table and the rule options need the
// document; without one only the weapon's own flags count.
std::vector<SheetEffectCode> CollectSheetEffectCodes(const ov::model::WeaponInfo_t& weapon,
                                                     const ov::model::KVORDocument* doc = nullptr);
// The special byte is the weapon's `weaponValue3` (the byte the rules test as
// a flag): values 1-27 give codes 10-36; 0 and values past 27 (which would
// land on the ability codes) give none (-1).
int SheetSpecialEffectCode(int specialByte);
// The ability codes, lowest first: 37 for a weapon that transforms in a base
// (flag 0x4); 40-43 for the flags 0x40, 0x80, 0x400 and 0x1; 54-69 for the
// catalogue's property flags 50-65 (code = flag + 4: every layer under rule
// option 41, cargo, the three service flags, engineering, landing, ECM,
// self-destruct and supply slots, a transform target, demolition, ranged
// fire under rule option 21). Codes 44-53 stay unused: the percentage value
// they would repeat has its own code.
std::vector<int> SheetAbilityCodes(const ov::model::WeaponInfo_t& weapon, const ov::model::KVORDocument* doc);
// The percentage value's code: -1 for 0 (no code); 0 below 30; 1-9 from
// 30, 40, 50, 60, 70, 75, 80, 90 and 100 on.
int SheetPercentEffectCode(int percent);

// What decides the sheet's help line.
struct SheetHelpState
{
    bool locked = false;
    bool descriptionPage = false;
    bool hasCharacter = false; // the unit has a character (index 0-499)
    bool fromMapUnit = false;  // opened for a unit on the map
    int packs = 1;             // armament sets the weapon has
    bool transformAllowed = false;
    bool hasTransformTarget = false;
    bool viewedSide = false; // the unit is of the side whose view the map shows
};
// The help line (UTF-8) with this platform's key names: 決定 (decide),
// 取消 (cancel), サブ (sub), 機能 (the fourth button), 前/次 (the paging
// buttons), 切替 (the display switch).
std::string SheetHelpLine(const SheetHelpState& state);

// What the sheet's pack items show: per used slot the ammunition, the moves
// and the fuel. For the unit's own pack (-1) with a unit: the unit's
// ammunition and fuel and the moves of its armament set; for a pack 0-3 (or
// -1 without a unit: the pack a new unit starts with) the pack's full load. The fuel
// percentage is fuel x 100 / the pack's capacity, 0 without a capacity.
struct SheetPackValues
{
    std::array<bool, 5> used{};
    std::array<int, 5> ammo{};
    int moves = 0, fuel = 0, capacity = 0, fuelPercent = 0;
};
SheetPackValues SheetPackOf(const ov::model::WeaponInfo_t& weapon, int pack, const ov::model::TroopRecord* unit);

// The previous and next entry around current for the up and down keys,
// wrapping at the ends; -1 for both when the list holds fewer than two
// entries or not current.
void FindSheetNeighbours(const std::vector<int>& list, int current, int* previous, int* next);

class GWinUnitInfoDetail : public ov::app::GWindow
{
public:
    static constexpr int kDescriptionLines = 5;

    GWinUnitInfoDetail(int width = 0, int height = 0, int x = 0, int y = 0) : ov::app::GWindow(width, height, x, y)
    {
        marks_.fill(-1);
    }

    int ProcessPointer() override { return -1; }
    int ProcessPad() override { return -1; }
    void DrawContents(uint32_t) override {}
    void Close(int) override {}
    void OnCreate() override;
    void Open(int arg) override;

    // 0xFF0000FF when a < b, 0xFFFF0000 when b < a, else 0xFF000000.
    static uint32_t CompareColour(int a, int b);
    // A figure's mark against the comparison weapon: -1 when equal,
    // 0xFFFF0000 when smaller, 0xFF0000FF when larger.
    static int64_t ColourMark(int shown, int compare);

    // The sheet's texts of a weapon (Shift-JIS): item 0 the weapon's name,
    // 1 its unit type, 2 its layer, 3 its boarding class, 4 the character's
    // name (the no-character line without one), 180-184 the description
    // lines ("兵器情報はありません" and empty lines without a description).
    // Items 170-174 the ammunition of slots 0-4 ("" for an empty slot), 175
    // the moves, 176 the fuel, 177 the fuel capacity (BuildPackTexts).
    //
    // The figures, each marked against the comparison weapon (Mark):
    // 5 the movement class (the weapon table's keyword of its movement type),
    // 6 the members, 7 the strength of a member, 8 the strength of a full
    // unit; 10-14 the sight range and 15-19 the attack range against layers
    // 1-5, 20-24 the strongest slot's attack against them. Twelve items a
    // slot from 30 (slot s at 30 + 12 s): its armament's name, the slot's
    // count, the range, the attacks, "直" for direct and "間" for indirect
    // fire ("" when it has not that fire), the attack against layers 1-5; an
    // empty slot shows nothing. 90-144 the movement cost of terrains 1-55 for
    // the weapon's movement type ("-" where it cannot enter, "" past the
    // terrain table). 145-156 the names of the effect codes (their text
    // "ID_SHEET_EFFECT_nn"). 160 the header "兵器名タイプ", 161-165 the slot
    // headers "兵器名 1" to "兵器名 5".
    static constexpr int kItemName = 0, kItemUnitType = 1, kItemLayer = 2, kItemBoarding = 3, kItemCharacter = 4,
                         kItemMoveClass = 5, kItemMembers = 6, kItemMemberStrength = 7, kItemStrength = 8,
                         kItemSight = 10, kItemAttackRange = 15, kItemPower = 20, kItemSlots = 30, kSlotItems = 12,
                         kSlotName = 0, kSlotCount = 1, kSlotRange = 2, kSlotAttacks = 3, kSlotDirect = 4,
                         kSlotIndirect = 5, kSlotPower = 6, kItemLand = 90, kLandItems = 55, kItemEffects = 145,
                         kItemTypeHeader = 160, kItemSlotHeaders = 161, kItemPackAmmo = 170, kItemPackMoves = 175,
                         kItemPackFuel = 176, kItemPackCapacity = 177, kItemDescription = 180, kItems = 191;
    // compare null: the weapon is its own comparison (every mark -1).
    void BuildTexts(const ov::model::WeaponInfo_t& weapon, const char* character,
                    const ov::model::WeaponDescRecord* description,
                    const ov::model::WeaponInfo_t* compare = nullptr);
    // The colour mark of an item (ColourMark of its figure against the
    // comparison weapon's); -1 for an item without a figure.
    int64_t Mark(int n) const;
    // The pack items of the sheet's pack (SetPack; -1 the unit's own) and
    // the fuel percentage.
    void BuildPackTexts(const ov::model::WeaponInfo_t& weapon, const ov::model::TroopRecord* unit);
    int FuelPercent() const { return fuelPercent_; }
    void SetPack(int pack) { pack_ = pack; }
    const std::string& Item(int n) const;
    const std::vector<SheetEffectCode>& EffectCodes() const { return effects_; }

    int Pack() const { return pack_; }
    const char* Title() const { return title_.c_str(); }

private:
    int pack_ = -1;
    int fuelPercent_ = 0;
    std::string title_;
    std::array<std::string, kItems> items_{};
    std::array<int64_t, kItems> marks_{};
    std::vector<SheetEffectCode> effects_;
};

}  // namespace ov::info_windows
