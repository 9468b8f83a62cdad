/*
 * Gathers the corps' units for the hangar lists and draws one unit's figures, crew and armament
 * into a page layout. BuildHangarUnitList picks the units of a tab, FillUnitRowNames writes them
 * into the visible list rows, and ShowUnitDetail fills the panel through the helpers for crew, set
 * buttons and slots. Two kinds of weapon record run through the code: the plain one from the
 * tables and the skilled one from buildSkilledWeapon, which already holds the research bonuses.
 * The Researched functions add those bonuses themselves, so they must be given the plain record or
 * the bonus counts twice. Nothing is kept here between calls: each draw reads the document again.
 */
#include "home/hangar_units.h"

#include "home/armament_property_texts.h"

#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_page.h"
#include "home/page_objects.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/land_table.h"
#include "model/skilled_weapon.h"
#include "rules/corps/corps_funds.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::ui;
using namespace ov::gfx;

namespace ov::home {

using ov::model::CharacterRecord;
using ov::model::CorpsUnitRecord;
using ov::model::KVORDocument;
using ov::model::WeaponInfo_t;
using ov::model::WeaponInfoAddSkill_t;

namespace {

// The panel's slot rows are KYO_UL_SLOT_0 to KYO_UL_SLOT_4; slots from 5 up would not be drawn.
constexpr int kSlotRows = 5;
// A badge holds one icon per level, ICN_LV_00 to ICN_LV_09.
constexpr int kBadgeLevels = 10;

// The detail panel's objects.
constexpr const char* kDetailPicture = "KYO_UL_WEAPON_PIC";
constexpr const char* kDetailType = "KYO_UL_ICN_TYPE";
constexpr const char* kDetailBoard = "KYO_UL_ICN_BOARD";
constexpr const char* kDetailMove = "KYO_UL_ICN_MOVE";
constexpr const char* kDetailLevel = "KYO_UL_LV";
constexpr const char* kDetailExpGauge = "KYO_UL_EXP_GAUGE";
constexpr const char* kDetailDurableGauge = "KYO_UL_DURABLE_GAUGE";
constexpr const char* kDetailDurableNumbers = "KYO_UL_DURABLE_GAUGE_NUM";
constexpr const char* kDetailFuelGauge = "KYO_UL_FUEL_GAUGE";
constexpr const char* kDetailFuelNumbers = "KYO_UL_FUEL_GAUGE_NUM";
constexpr const char* kNumber = "KYOTEN_UL_NUM";
constexpr const char* kNumberMax = "KYOTEN_UL_NUM_MAX";
constexpr const char* kDetailName = "KYO_UL_WEAPON_NAME";
constexpr const char* kDetailMembers = "KYO_UL_MEMBERS";
constexpr const char* kDetailMove2 = "KYO_UL_MOVE";
constexpr const char* kDetailLayerValue = "KYO_UL_LAYER_VALUE";
constexpr const char* kDetailWeaponByte = "KYO_UL_WEAPON_VALUE";
constexpr const char* kDetailSetValue = "KYO_UL_SET_VALUE";
constexpr const char* kCrewPanels[2] = {"KYO_UL_CREW", "KYO_UL_CREW_SUB"};
constexpr const char* kCrewPortrait = "KYO_UL_CREW_PIC";
constexpr const char* kNoPortrait = "/UI/KYOTEN/HANGAR/NOCHARA.QVA";
constexpr const char* kCrewName = "KYO_UL_CREW_NAME";
constexpr const char* kCrewLevel = "KYO_UL_CREW_LV";
constexpr const char* kCrewExpGauge = "KYO_UL_CREW_EXP_GAUGE";
constexpr const char* kCrewInjuryGauge = "KYO_UL_CREW_INJURY_GAUGE";
constexpr const char* kCrewInjuryDays = "KYO_UL_CREW_INJURY";
constexpr const char* kCrewUnitName = "KYO_UL_CREW_UNIT";
constexpr const char* kCrewAptitude[3] = {"KYO_UL_CREW_APT_AIR", "KYO_UL_CREW_APT_LAND", "KYO_UL_CREW_APT_SEA"};
constexpr const char* kCrewSkill = "KYO_UL_CREW_SKILL";
constexpr const char* kCrewSkillText = "KYO_UL_CREW_SKILL_DESC";
// Indexes into a character's layerValueB, in the same order as kCrewAptitude: the air gauge reads
// entry 1, land entry 3 and sea entry 4. Keep both arrays in step.
constexpr int kCrewAptitudeLayers[3] = {1, 3, 4};

UIBaseObject* Child(UIBaseObject* parent, const char* name)
{
    return FindRowObject(parent, name);
}

// Accepts null, so callers can pass a lookup result straight in when a layout lacks the object.
void SetShown(UIBaseObject* o, bool shown)
{
    if (o)
        SetUITreeVisible(o, shown, true);
}

void SetNamedText(UIPlayer* layout, const char* name, const char* text)
{
    if (UIBaseObject* o = FindPageObject(layout, name))
        o->SetText(text ? text : "");
}

void SetNamedNumber(UIPlayer* layout, const char* name, long long v)
{
    SetNamedText(layout, name, std::to_string(v).c_str());
}

// The share is a fill rate from 0 to 1; GaugeShare yields values in that range.
void SetGauge(UIPlayer* layout, const char* name, float share)
{
    if (UIBaseObject* o = FindPageObject(layout, name))
        o->SetFillRate(share, false);
}

void SetGaugeNumbers(UIPlayer* layout, const char* group, int now, int full)
{
    UIBaseObject* g = FindPageObject(layout, group);
    if (UIBaseObject* o = Child(g, kNumber))
        o->SetText(std::to_string(now).c_str());
    if (UIBaseObject* o = Child(g, kNumberMax))
        o->SetText(std::to_string(full).c_str());
}

bool LoadNamedPicture(UIPlayer* layout, const char* name, const char* path)
{
    return LoadPicture(FindPageObject(layout, name), path);
}

// The pattern must hold exactly one int conversion, as it goes to snprintf unchecked. A result
// longer than 127 characters is cut.
std::string Format(const char* pattern, int v)
{
    char s[128];
    std::snprintf(s, sizeof s, pattern, v);
    return s;
}

// Fills the crew panels, or hides them when the unit has no member or the corps has no character
// at its index. The early return then leaves old texts in place, which is harmless as the panels
// holding them are hidden.
void ShowCrew(UIPlayer* layout, KVORDocument& doc, const CorpsUnitRecord& unit)
{
    ov::model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    const CharacterRecord* crew = unit.HasMember() ? corps.GetCharacter(unit.GetCharacterIndex()) : nullptr;
    // Visibility is set before the null check below, so changing from a crewed unit to an empty
    // one hides the panels.
    for (const char* panel : kCrewPanels)
        SetShown(FindPageObject(layout, panel), crew != nullptr);
    if (!crew)
        return;
    // A crew without a portrait (a generic soldier) shows the empty picture,
    // not the face of the unit shown before.
    if (crew->GetPortraitNumber() != 0)
        LoadNamedPicture(layout, kCrewPortrait, Format("/UI/CHARA/CHARA_%03d.QVA", crew->GetPortraitNumber()).c_str());
    else
        LoadNamedPicture(layout, kCrewPortrait, kNoPortrait);
    SetNamedText(layout, kCrewName, crew->name.data());
    const CrewSkillTexts skill = CrewSkill(doc, *crew);
    SetNamedText(layout, kCrewSkill, skill.name.c_str());
    SetNamedText(layout, kCrewSkillText, skill.description.c_str());
    SetGauge(layout, kCrewExpGauge, crew->GetLevelProgress());
    ShowLevelBadge(FindPageObject(layout, kCrewLevel), crew->GetLevel());
    // The condition value is measured against 100: a value of 60 fills the gauge to 0.6.
    SetGauge(layout, kCrewInjuryGauge, GaugeShare(crew->conditionValue, 100));
    // The aptitudes are the layer values the barracks show as well.
    for (int i = 0; i < 3; ++i)
        SetGauge(layout, kCrewAptitude[i],
                 GaugeShare(crew->layerValueB[size_t(kCrewAptitudeLayers[i])], 100));
    SetNamedNumber(layout, kCrewInjuryDays, crew->conditionValue);
    SetNamedText(layout, kCrewUnitName, UnitShownName(doc, unit));
}

// Expects the skilled weapon that the panel shows, which may be the transformed one, while the
// armament set comes from the unit.
void ShowSlotRows(UIPlayer* layout, KVORDocument& doc, const CorpsUnitRecord& unit, const WeaponInfo_t& w)
{
    for (int slot = 0; slot < kSlotRows; ++slot) {
        char name[40];
        std::snprintf(name, sizeof name, "KYO_UL_SLOT_%d", slot);
        UIBaseObject* row = FindPageObject(layout, name);
        // A null armament stands both for an unused slot and for a used slot without a record; the
        // row is hidden in either case, so no earlier unit's text stays visible.
        const ov::model::ArmamentRecord* arms = w.IsSlotUsed(slot) ? w.GetSlotArmament(doc, slot) : nullptr;
        SetShown(row, arms != nullptr);
        if (!row || !arms)
            continue;
        // Icon files count from 1 while kinds count from 0: kind 0 loads ICN_ARM_001.
        LoadPicture(Child(row, "KYO_UL_SLOT_ICN"), Format("/UI/ICN/ARM/ICN_ARM_%03d.QVA", arms->kind + 1).c_str());
        if (UIBaseObject* o = Child(row, "KYO_UL_SLOT_NAME"))
            o->SetText(arms->name ? arms->name : "");
        // Goes back to the plain record by weapon number, because w already carries the research
        // bonus that ResearchedSetAmmo adds.
        if (UIBaseObject* o = Child(row, "KYO_UL_SLOT_AMMO"))
            o->SetText(std::to_string(
                           ResearchedSetAmmo(doc, doc.tables().getWeaponInfo(w.number), unit.armamentSet, slot))
                           .c_str());
        // The slot entry's own byte 8 beside the armament's values (which end with its price).
        if (UIBaseObject* o = Child(row, "KYO_UL_SLOT_COUNT"))
            o->SetText(std::to_string(w.slots[size_t(slot)].slotCount).c_str());
        ShowArmamentRowTexts(row, "KYO_UL_SLOT", *arms);
    }
}

} // namespace

// The order of the numbers is fixed by the format: two values, attack entries 1 to 5, then two
// more values. Entry 0 of attack is not shown.
std::string ArmamentValuesText(const ov::model::ArmamentRecord& arms)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d  %d  %d  %d  %d  %d  %d  %d  %d", arms.armsValue1, arms.armsValue2,
                  arms.attack[1], arms.attack[2], arms.attack[3], arms.attack[4], arms.attack[5], arms.armsValue4,
                  arms.armsValue5);
    return text;
}

// Some combinations of kind and value show the dash text instead of a number; ArmamentAttackDashed
// decides which.
std::string ArmamentAttackText(const ov::model::ArmamentRecord& arms)
{
    if (ArmamentAttackDashed(arms.kind, arms.armsValue3))
        return HangarText(kArmamentDashText);
    return std::to_string(arms.armsValue3);
}

// Object names are prefix plus suffix, so "KYO_UL_SLOT" writes to KYO_UL_SLOT_VALUES,
// KYO_UL_SLOT_PROP_A and so on. A row without one of these objects just skips that text.
void ShowArmamentRowTexts(UIBaseObject* row, const char* prefix, const ov::model::ArmamentRecord& arms)
{
    auto set = [&](const char* suffix, const std::string& text) {
        const std::string name = std::string(prefix) + suffix;
        if (UIBaseObject* o = Child(row, name.c_str()))
            o->SetText(text.c_str());
    };
    set("_VALUES", ArmamentValuesText(arms));
    set("_PROP_A", HangarText(ArmamentPropertyTextA(arms.flags)));
    set("_PROP_B", HangarText(ArmamentPropertyTextB(arms.flags)));
    set("_FLAG", HangarText(ArmamentFlag80Text(arms.flags)));
    set("_ATTACK", ArmamentAttackText(arms));
}

// Skill number 0 means no skill and returns two empty texts, which clears the labels of the crew
// shown before.
CrewSkillTexts CrewSkill(KVORDocument& doc, const CharacterRecord& crew)
{
    CrewSkillTexts t;
    if (crew.SkillNumber() == 0)
        return t;
    const ov::model::SkillRecord& s = doc.tables().findSkill(crew.SkillNumber());
    // The name and description are fixed arrays that may be filled to the last byte without a
    // terminator, so the length is bounded by the array size.
    t.name.assign(s.name.data(), strnlen(s.name.data(), s.name.size()));
    const std::string text(s.description.data(), strnlen(s.description.data(), s.description.size()));
    t.description = ClipTextLines(text.c_str(), kCrewSkillLineChars, kCrewSkillLines);
    return t;
}

int GetHangarClass(const WeaponInfo_t& weapon)
{
    return ov::rules::HangarClassOf(weapon);
}

// Tabs 1, 2 and 3 map to classes 2, 3 and 4. Any other tab gives -1, which BuildHangarUnitList
// takes as no class filter.
int TabHangarClass(int tab)
{
    return tab >= 1 && tab <= 3 ? tab + 1 : -1;
}

int HangarOptionOfClass(int hangarClass)
{
    return ov::rules::HangarOptionOfClass(hangarClass);
}

int HangarRoom(KVORDocument& doc, int hangarClass)
{
    return ov::rules::HangarRoom(doc, hangarClass);
}

// A set counts as usable when at least one of its ammunition, movement, set value or fuel entries
// is nonzero. An entirely zero entry is an empty set, and an invalid index is rejected before the
// array is read.
bool IsArmamentSetUsable(const WeaponInfo_t& weapon, int set)
{
    if (!WeaponInfo_t::ValidSet(set))
        return false;
    const ov::model::ArmamentSetEntry& e = weapon.sets[set];
    for (uint8_t a : e.ammo)
        if (a != 0)
            return true;
    return e.moveRange != 0 || e.moveRange2 != 0 || e.setValue != 0 || e.fuel != 0;
}

// Fuel takes its bonus as a percentage, the other kinds as a plain addition. Fuel 55 with bonus 10
// gives 60.5, cut to 60; movement 4 with bonus 2 gives 6.
int ResearchedValue(const KVORDocument& doc, int weaponNumber, ResearchValueKind kind, int base)
{
    // A weapon that lacks the value keeps 0; research never gives it one.
    if (base == 0)
        return 0;
    const int bonus = doc.sumResearchBonus(weaponNumber, int(kind), -1);
    if (kind == RESEARCH_FUEL)
        return int(base + double(base) * bonus * 0.01);
    return base + bonus;
}

int ResearchedSetAmmo(const KVORDocument& doc, const WeaponInfo_t& w, int set, int slot)
{
    return ResearchedValue(doc, w.number, RESEARCH_AMMO, w.GetSetAmmo(set, slot));
}

int ResearchedMovement(const KVORDocument& doc, const WeaponInfo_t& w, int set)
{
    return ResearchedValue(doc, w.number, RESEARCH_MOVE, w.GetArmsParam0(set));
}

int ResearchedFuel(const KVORDocument& doc, const WeaponInfo_t& w, int set)
{
    return ResearchedValue(doc, w.number, RESEARCH_FUEL, w.GetArmsFuel(set));
}

// A negative entry selects the weapon's own layer; ShowUnitDetail passes -1 for that.
int ResearchedLayerValue(const KVORDocument& doc, const WeaponInfo_t& w, int entry)
{
    if (entry < 0)
        entry = w.GetLayerNo();
    return ResearchedValue(doc, w.number, RESEARCH_LAYER_VALUE, w.GetWord72(entry));
}

int ResearchedSetValue(const KVORDocument& doc, const WeaponInfo_t& w, int set)
{
    return ResearchedValue(doc, w.number, RESEARCH_SET_VALUE, w.GetArmsParam3(set));
}

// True as soon as strength, fuel or ammunition falls short. The full values come from the skilled
// weapon, so research that raises fuel can make a unit filled to the old limit need maintenance.
bool UnitNeedsMaintenance(KVORDocument& doc, const CorpsUnitRecord& unit)
{
    WeaponInfoAddSkill_t w;
    doc.buildSkilledWeapon(w, unit.weaponNo, true);
    if (unit.GetTotalStrength() < int(w.strengthPerMember) * int(w.members))
        return true;
    if (unit.fuel < w.GetArmsFuel(unit.armamentSet))
        return true;
    // Ammunition is compared as one sum over the slots: 10 of 12 and 4 of 4 rounds make 14 against
    // 16, so the unit needs resupply.
    int have = 0, full = 0;
    for (int s = 0; s < ov::model::kWeaponSlots; ++s) {
        have += unit.ammo[size_t(s)];
        if (w.IsSlotAvailable(doc, s))
            full += w.GetSlotAmmoAny(doc, unit.armamentSet, s);
    }
    return have < full;
}

// Refills the list in the corps' own unit order. The entries point at the corps' records and are
// not copies, so a list must not be used after those records are removed or moved.
void BuildHangarUnitList(KVORDocument& doc, HangarUnitList& list, int tab, bool maintenanceOnly)
{
    list.clear();
    const int wanted = TabHangarClass(tab);
    for (CorpsUnitRecord& u : doc.corps().getCorpsInfo().units) {
        if (!u.IsInUse())
            continue;
        if (wanted != -1 && GetHangarClass(doc.tables().getWeaponInfo(u.weaponNo)) != wanted)
            continue;
        if (maintenanceOnly && !UnitNeedsMaintenance(doc, u))
            continue;
        list.push_back(&u);
    }
}

// The maintenance count builds a real list, so it agrees with what the page would show for the
// same tab.
int CountHangarUnits(KVORDocument& doc, int tab, bool maintenanceOnly)
{
    if (!maintenanceOnly)
        return doc.corps().getCorpsInfo().CountUnitsByClass(doc, TabHangarClass(tab));
    HangarUnitList list;
    BuildHangarUnitList(doc, list, tab, true);
    return int(list.size());
}

// Returns a share between 0 and 1. The negated comparisons also turn NaN into 0, and a whole of 0
// gives 0 instead of a division by zero. A part above the whole, such as 120 of 100, gives 1.
float GaugeShare(double part, double whole)
{
    if (!(whole > 0) || !(part > 0))
        return 0.0f;
    return part >= whole ? 1.0f : float(part / whole);
}

// Prefers the unit's own name, then its weapon's name, and returns an empty string rather than
// null. The pointer belongs to the unit or the tables, so it is for immediate use.
const char* UnitShownName(const KVORDocument& doc, const CorpsUnitRecord& unit)
{
    const char* own = unit.GetName();
    if (own && *own)
        return own;
    // An index entry of 0 or less means the weapon is not listed, so its record is not asked for a
    // name.
    if (doc.tables().getWeaponIndexEntry(unit.weaponNo) <= 0)
        return "";
    const char* type = doc.tables().getWeaponInfo(unit.weaponNo).name;
    return type ? type : "";
}

// Needs the plain weapon record, since fuelFull gets its research bonus here. Strength is measured
// against strength per member times members: 4 members of 10 make 40, so a total of 30 gives a
// durability of 0.75.
UnitGauges ComputeUnitGauges(KVORDocument& doc, const CorpsUnitRecord& unit, const WeaponInfo_t& weapon)
{
    UnitGauges g;
    g.experience = unit.GetLevelProgress();
    g.strength = unit.GetTotalStrength();
    g.strengthFull = int(weapon.strengthPerMember) * int(weapon.members);
    g.durability = GaugeShare(g.strength, g.strengthFull);
    g.fuelNow = unit.fuel;
    g.fuelFull = ResearchedFuel(doc, weapon, unit.armamentSet);
    g.fuel = GaugeShare(g.fuelNow, g.fuelFull);
    return g;
}

// Returns an empty string for id 0, for a missing text table or for an unknown text, so the result
// can go straight into SetText or a std::string.
const char* HangarText(uint32_t id)
{
    const TextDataMgr* texts = id ? GetTextDataMgr() : nullptr;
    const char* text = texts ? texts->GetText(id) : nullptr;
    return text ? text : "";
}

// Returns false when the picture object, the device or the texture is missing. The object is not
// touched in those cases and keeps the image it had.
bool LoadPicture(UIBaseObject* picture, const char* path)
{
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!picture || !dev)
        return false;
    CDrawSurface* texture = nullptr;
    if (!dev->LoadTexture(path, &texture, 1, 0, 0) || !texture)
        return false;
    // A refused texture must be released here, or it would leak. After success it is left with the
    // picture and must not be released here.
    if (!picture->ReplaceTexture(texture, true)) {
        dev->ReleaseTexture(texture);
        return false;
    }
    return true;
}

// Hides every marker first, so exactly one tab can be lit; a tab outside the range leaves none
// lit.
void ShowClassTab(UIPlayer* layout, int tab)
{
    for (const char* name : kTabMarkers)
        SetShown(FindPageObject(layout, name), false);
    if (tab >= 0 && tab < kHangarTabCount)
        SetShown(FindPageObject(layout, kTabMarkers[tab]), true);
}

// Each set has three button objects, one per state, and at most one is shown. Set index 0 uses
// KYO_UL_SET1_0 to KYO_UL_SET1_2, as names count sets from 1. A pendingSet of -1 matches no set.
void ShowSetButtons(UIPlayer* layout, KVORDocument& doc, const CorpsUnitRecord& unit, int pendingSet)
{
    WeaponInfoAddSkill_t w;
    doc.buildSkilledWeapon(w, unit.weaponNo, true);
    for (int set = 0; set < ov::model::kArmamentSets; ++set) {
        UIBaseObject* button[3];
        for (int state = 0; state < 3; ++state) {
            char name[40];
            std::snprintf(name, sizeof name, "KYO_UL_SET%d_%d", set + 1, state);
            button[state] = FindPageObject(layout, name);
            SetShown(button[state], false);
        }
        // The three buttons are already hidden at this point, so an unusable set shows none.
        if (!IsArmamentSetUsable(w, set))
            continue;
        // State 0 is the unit's current set, 1 the pending one and 2 any other. The current set is
        // tested first, so it wins when both are the same.
        SetShown(button[set == unit.armamentSet ? 0 : set == pendingSet ? 1 : 2], true);
    }
}

// Only the icon of the exact level is shown; a level outside 0 to 9 leaves the badge without one.
void ShowLevelBadge(UIBaseObject* badge, int level)
{
    if (!badge)
        return;
    for (int l = 0; l < kBadgeLevels; ++l) {
        char name[16];
        std::snprintf(name, sizeof name, "ICN_LV_%02d", l);
        SetShown(Child(badge, name), l == level);
    }
}

// Writes only the rows in view, so it has to run again after the list scrolls or its units change.
// It also hides both row marks, so marks must be drawn after this call.
void FillUnitRowNames(UIListObject* list, KVORDocument& doc, const HangarUnitList& units)
{
    if (!list)
        return;
    ov::model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    const int scroll = list->GetScrollRow();
    for (int row = 0; row < list->GetRowCount(); ++row) {
        const int at = scroll + row;
        UIBaseObject* cell = list->GetRowCell(row);
        // Stops at the first row past the last unit. With 8 units and a scroll of 6, rows 0 and 1
        // are filled and row 2 ends the loop; the remaining cells are left as they are.
        if (at >= int(units.size()))
            break;
        SetShown(Child(cell, kRowMark), false);
        SetShown(Child(cell, kRowMarkB), false);
        // Cleared before the member check, because the cell is reused and a unit without crew
        // would otherwise show the name from the unit drawn there before.
        UIBaseObject* crewText = Child(cell, kRowCrewName);
        if (crewText)
            crewText->SetText("");
        const CorpsUnitRecord& u = *units[size_t(at)];
        if (UIBaseObject* name = Child(cell, kRowUnitName))
            name->SetText(UnitShownName(doc, u));
        if (u.HasMember() && crewText)
            if (const CharacterRecord* c = corps.GetCharacter(u.GetCharacterIndex()))
                crewText->SetText(c->name.data());
    }
}

// With showTransformed the panel describes the weapon this one turns into, while strength, fuel,
// level and crew still come from the unit itself. Without an upgrade target the unit's own weapon
// is shown.
void ShowUnitDetail(UIPlayer* layout, KVORDocument& doc, const CorpsUnitRecord& unit, bool showTransformed)
{
    WeaponInfoAddSkill_t own;
    doc.buildSkilledWeapon(own, unit.weaponNo, true);
    WeaponInfoAddSkill_t shown;
    const WeaponInfo_t* e = &own;
    // The target is stored as weapon number plus one, with 0 for none: 12 means weapon 11. Both
    // skilled records live in this function, so the pointer to the chosen one stays valid to its
    // end.
    if (showTransformed && own.upgradeTarget != 0) {
        doc.buildSkilledWeapon(shown, own.upgradeTarget - 1, true);
        e = &shown;
    }
    const WeaponInfo_t& w = *e;
    LoadNamedPicture(layout, kDetailPicture, Format("/UI/WEAPON/WEAPON_%05d.QVA", w.number).c_str());
    LoadNamedPicture(layout, kDetailType, Format("/UI/ICN/TYPE/ICN_TYPE_ARM_%02d.QVA", w.unitType).c_str());
    const int board = WeaponBoardIconIndex(w.flags);
    // An index of -1 means no board icon; the object is hidden so that the previous unit's icon
    // does not remain.
    SetShown(FindPageObject(layout, kDetailBoard), board != -1);
    if (board != -1)
        LoadNamedPicture(layout, kDetailBoard, Format("/UI/ICN/TYPE/ICN_TYPE_BOARD_%02d.QVA", board).c_str());
    LoadNamedPicture(layout, kDetailMove, Format("/UI/ICN/TYPE/ICN_TYPE_MOVE_%02d.QVA", w.moveType).c_str());

    // The researched values start from the plain record (the skilled one has them already).
    const WeaponInfo_t& base = doc.tables().getWeaponInfo(w.number);
    const UnitGauges g = ComputeUnitGauges(doc, unit, base);
    ShowLevelBadge(FindPageObject(layout, kDetailLevel), unit.GetLevel());
    SetGauge(layout, kDetailExpGauge, g.experience);
    SetGauge(layout, kDetailDurableGauge, g.durability);
    SetGaugeNumbers(layout, kDetailDurableNumbers, g.strength, g.strengthFull);
    SetGauge(layout, kDetailFuelGauge, g.fuel);
    SetGaugeNumbers(layout, kDetailFuelNumbers, g.fuelNow, g.fuelFull);

    SetNamedText(layout, kDetailName, w.name ? w.name : "");
    SetNamedNumber(layout, kDetailMembers, unit.CountMembers());
    SetNamedNumber(layout, kDetailMove2, ResearchedMovement(doc, base, unit.armamentSet));
    SetNamedNumber(layout, kDetailLayerValue, ResearchedLayerValue(doc, base, -1));
    SetNamedNumber(layout, kDetailWeaponByte, w.weaponValue1);
    SetNamedNumber(layout, kDetailSetValue, ResearchedSetValue(doc, base, unit.armamentSet));

    ShowCrew(layout, doc, unit);
    // Draws the buttons without a pending set. A caller that has one must call ShowSetButtons
    // again after this function.
    ShowSetButtons(layout, doc, unit, -1);
    ShowSlotRows(layout, doc, unit, w);
    // Showing a weapon also records it as seen in the corps, so this draw changes the document.
    // Index entries count from 1, and an unlisted weapon ends below 0 and is skipped. With
    // showTransformed it is the transformed weapon that gets marked.
    const int position = doc.tables().getWeaponIndexEntry(w.number) - 1;
    if (position >= 0)
        doc.corps().markWeaponSeen(position, false);
}

} // namespace ov::home
