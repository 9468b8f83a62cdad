// The hangar's unit list and unit detail panel, shared by the pages that
// work on hangar units (sale, maintenance, and the catalogue and research
// pages): the class tabs, the list of a tab's units (optionally only those
// that need maintenance), the row names, the armament-set buttons, the level
// badge, the detail panel, and the weapon values research raises.
//
// Landed names kept: the corps' "needs supply" count (`CountUnitsNeedingSupply`)
// is the home screen's per-slot and per-member test; the list filter here
// compares sums (total strength, total ammunition), as the list always has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }
namespace ov::ui { class UIListObject; }

namespace ov::model {
class KVORDocument;
struct MyCorpsInfo_t;
struct CorpsUnitRecord;
struct WeaponInfo_t;
struct CharacterRecord;
struct ArmamentRecord;
} // namespace ov::model

namespace ov::home {

using HangarUnitList = std::vector<ov::model::CorpsUnitRecord*>;

// --- Classes and tabs ---
enum HangarClass
{
    HANGAR_CLASS_AIR = 2,
    HANGAR_CLASS_GROUND = 3,
    HANGAR_CLASS_SEA = 4,
};
inline constexpr int kHangarTabCount = 4; // 0 all, 1 air, 2 ground, 3 sea
// 2 for altitude layers 0-2, 3 for layer 3, 4 for layers 4-5; another
// layer value is answered unchanged.
int GetHangarClass(const ov::model::WeaponInfo_t& weapon);
// The class a tab shows: -1 (all), 2, 3, 4.
int TabHangarClass(int tab);
// The hangar facility's rule option of a class (63-65), 0 for another class.
int HangarOptionOfClass(int hangarClass);
// Room left in the class's hangar: the capacity's integer part less the
// units with a real weapon of that class (may be 0 or less).
int HangarRoom(ov::model::KVORDocument& doc, int hangarClass);

// --- Weapon values ---
// A set is usable when any of its ammunition, its movement, its bytes 6 and
// 8 or its fuel is nonzero.
bool IsArmamentSetUsable(const ov::model::WeaponInfo_t& weapon, int set);
// The values research raises (kinds 0 ammunition, 1 movement, 2 fuel in
// percent, 3 layer value, 4 set byte 8) at the corps' research level of the
// weapon; a base of 0 stays 0.
enum ResearchValueKind
{
    RESEARCH_AMMO = 0,
    RESEARCH_MOVE = 1,
    RESEARCH_FUEL = 2,
    RESEARCH_LAYER_VALUE = 3,
    RESEARCH_SET_VALUE = 4,
};
int ResearchedValue(const ov::model::KVORDocument& doc, int weaponNumber, ResearchValueKind kind, int base);
int ResearchedSetAmmo(const ov::model::KVORDocument& doc, const ov::model::WeaponInfo_t& w, int set, int slot);
int ResearchedMovement(const ov::model::KVORDocument& doc, const ov::model::WeaponInfo_t& w, int set);
int ResearchedFuel(const ov::model::KVORDocument& doc, const ov::model::WeaponInfo_t& w, int set);
// Value array entry i; -1: the entry of the weapon's own layer.
int ResearchedLayerValue(const ov::model::KVORDocument& doc, const ov::model::WeaponInfo_t& w, int entry);
int ResearchedSetValue(const ov::model::KVORDocument& doc, const ov::model::WeaponInfo_t& w, int set);

// --- Units ---
// Against the unit's weapon with research: total strength below strength per
// member x members, fuel below the set's capacity, or total ammunition below
// the set's full ammunition.
bool UnitNeedsMaintenance(ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit);
// Every unit in use of the tab's class, in hangar order (placeholders
// included); with maintenanceOnly only those that need maintenance.
void BuildHangarUnitList(ov::model::KVORDocument& doc, HangarUnitList& list, int tab, bool maintenanceOnly);
// Without the filter the corps' count of units with a real weapon of the
// tab's class; with it the units of the class that need maintenance.
int CountHangarUnits(ov::model::KVORDocument& doc, int tab, bool maintenanceOnly);

// The gauges of the detail panel, each 0-1; a full value of 0 shows 0. The
// weapon is the plain record (the fuel capacity is researched here).
struct UnitGauges
{
    float experience = 0;
    float durability = 0;
    float fuel = 0;
    int strength = 0, strengthFull = 0;
    int fuelNow = 0, fuelFull = 0;
};
UnitGauges ComputeUnitGauges(ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit,
                             const ov::model::WeaponInfo_t& weapon);
// part / whole as a gauge value, 0-1: 0 when whole is 0 or less, 1 when
// part is more than whole (a bar never runs past its frame).
float GaugeShare(double part, double whole);

// The text of a text id of the message tables, or "".
const char* HangarText(uint32_t id);

// --- The panel's objects ---
// Four tab markers: all hidden, then the tab's.
void ShowClassTab(ov::ui::UIPlayer* layout, int tab);
// Per armament set 0-3 one button per state (0 current, 1 pending, 2
// available): all hidden, then one per usable set.
void ShowSetButtons(ov::ui::UIPlayer* layout, ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit,
                    int pendingSet);
// Ten pictures under the object, one per level: the level's shown.
void ShowLevelBadge(ov::ui::UIBaseObject* badge, int level);
// The name a unit shows: its own, or its weapon type's when it has none (a
// unit back from a battle is named after its troop, which may have none);
// "" for a weapon number the tables do not know.
const char* UnitShownName(const ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit);
// The visible rows of the list: unit and crew names.
void FillUnitRowNames(ov::ui::UIListObject* list, ov::model::KVORDocument& doc, const HangarUnitList& units);
// The crew panel's skill texts: the name and description of the crew's
// first skill (both "" without one), the description cut into lines of
// kCrewSkillLineChars characters of which at most kCrewSkillLines show.
inline constexpr int kCrewSkillLines = 17;
inline constexpr int kCrewSkillLineChars = 10;
struct CrewSkillTexts
{
    std::string name, description;
};
CrewSkillTexts CrewSkill(ov::model::KVORDocument& doc, const ov::model::CharacterRecord& crew);

// The detail panel of a unit; showTransformed shows the weapon it
// transforms into, when it has one.
void ShowUnitDetail(ov::ui::UIPlayer* layout, ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit,
                    bool showTransformed);
// An armament row's texts beside its icon and name, into the row's objects
// named prefix + "_VALUES", "_PROP_A", "_PROP_B", "_FLAG" and "_ATTACK"
// (missing ones skipped): ArmamentValuesText, the two property texts of its
// flags, the text of its flag 0x80 and its attack value or the dash.
void ShowArmamentRowTexts(ov::ui::UIBaseObject* row, const char* prefix, const ov::model::ArmamentRecord& arms);
// An armament's values as a row shows them: its bytes 8 and 9, its attacks
// on layers 1-5, its byte 20 and its price.
std::string ArmamentValuesText(const ov::model::ArmamentRecord& arms);
// The attack value's text: the number, or the dash for kinds 2 and 3 and
// attacks below 1.
std::string ArmamentAttackText(const ov::model::ArmamentRecord& arms);

// Loads a picture into a picture object (released again when refused);
// false when the object or the file is missing.
bool LoadPicture(ov::ui::UIBaseObject* picture, const char* path);

// Object names of the panel.
inline constexpr const char* kTabMarkers[kHangarTabCount] = {"KYO_UL_TAB_ALL", "KYO_UL_TAB_AIR", "KYO_UL_TAB_LAND",
                                                             "KYO_UL_TAB_SEA"};
inline constexpr const char* kRowUnitName = "KYO_UL_ROW_NAME";
inline constexpr const char* kRowCrewName = "KYO_UL_ROW_CREW";
inline constexpr const char* kRowMark = "KYO_UL_ROW_MARK";
inline constexpr const char* kRowMarkB = "KYO_UL_ROW_MARK2";

} // namespace ov::home
