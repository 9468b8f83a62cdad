/*
 * Fills the unit panel for a map hex, a given troop or a hangar unit. ShowForHex prefers the
 * highlighted troop, then looks at the troops side 0 has scouted on the hex: one gets the detailed
 * page, several get a list of icons and names. ShowTroop and ShowCorpsUnit each gather their data
 * into a UnitView, and SI_Fill writes that to the page, so both kinds of unit share one drawing
 * path. closed_ tracks whether the layout is up and keeps the open sound from repeating.
 */
#include "info_windows/selecting_window.h"

#include "app/layout_link.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/character_level.h"
#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_layers.h"
#include "model/skilled_weapon.h"
#include "model/troop_record.h"
#include "platform/p_sound_front.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactics/screen/tactics_screen.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace ov::info_windows {

namespace {

constexpr const char* SI_ONBOARD_LAYOUT = "UI/501_SLG_WIN_ONBOARD.MNU";
constexpr int SI_ONBOARD_LAYER = 4;
// Keys for finding an object below a given parent. Some are used under more than one parent, such
// as SI_GAUGE_A in the character's experience and in the percent group, so look them up from their
// own group and not from the page.
constexpr uint32_t SI_CHARA_NAME = 0x0821FA20u;
constexpr uint32_t SI_SKILL_NAME = 0xC2BC8AF1u, SI_SKILL_TEXT = 0x5BB5DB4Bu;
constexpr uint32_t SI_UNIT_NAME = 0xFFCB8FBBu;
constexpr uint32_t SI_UNIT_LEVEL = 0xBD1EA3C9u, SI_LEVEL_PART = 0xF5EBCB76u;
constexpr uint32_t SI_PORTRAIT = 0xB9FDFB6Cu;
constexpr uint32_t SI_CHARA_LEVEL = 0xA970F16Cu;
constexpr uint32_t SI_CHARA_MARK = 0xD3C74E50u;
constexpr uint32_t SI_MEMBER_LIST = 0x07D0B9D6u, SI_MEMBER_TEXT = 0x3C0D1B7Eu, SI_CELL_ICON = 0xA3646335u;
constexpr uint32_t SI_CHARA_EXP = 0x3B622E7Du, SI_PERCENT = 0x76CB1B25u;
constexpr uint32_t SI_GAUGE_A = 0x1A878E7Du, SI_NUMBER_A = 0x6A5B89C1u;
constexpr uint32_t SI_UNIT_EXP = 0x5DFEEB84u, SI_FUEL = 0x0C2C43C0u;
constexpr uint32_t SI_GAUGE_B = 0x6D80BEEBu, SI_NUMBER_NOW = 0xFDD36CC8u, SI_NUMBER_SIZE = 0xFCD34A35u;
constexpr uint32_t SI_NOT_JAMMED = 0x050AA0E0u, SI_JAMMED = 0xB8E716BCu;
constexpr uint32_t SI_SLOT_LIST = 0x2325DBF7u, SI_SLOT_AMMO = 0x8F452BE2u, SI_SLOT_ICON = 0x781A2552u;

// What the single-unit page shows of a troop or of a hangar unit.
struct UnitView
{
    // The pointers in this struct are borrowed: whatever they point to must live until SI_Fill
    // returns.
    const char* name = "";
    int level = 0;
    const ov::model::CharacterRecord* character = nullptr;
    const uint8_t* members = nullptr; // ten strengths
    // A troop index of 0 or more selects the troop icon; at -1 the icon is made from iconWeapon
    // instead.
    int iconSide = 0, iconTroop = -1, iconWeapon = -1;
    int percentValue = 0;
    float progress = 0.0f;
    // Experience gained since the current level began, and the length of that level.
    int expGained = 0, expSize = 0;
    float fuelFill = 0.0f;
    int fuel = 0, fuelCapacity = 0;
    bool jammed = false;
    const uint8_t* ammo = nullptr; // five bytes
    const ov::model::WeaponInfo_t* weapon = nullptr;
};


// Levels count from 0 but the icon names from 1, so level 0 shows ICN_LV_01.
void SI_ShowLevel(UIBaseObject* group, int level)
{
    if (!group)
        return;
    tacdlg::Show(tacdlg::Below(group, SI_LEVEL_PART), false);
    char name[24];
    std::snprintf(name, sizeof name, "ICN_LV_%02d", level + 1);
    tacdlg::Show(tacdlg::BelowNamed(group, name), true);
}

int SI_CharacterLevel(uint32_t experience)
{
    return ov::model::CharacterLevelFromExperience(experience);
}

float SI_CharacterProgress(uint32_t experience)
{
    return ov::model::CharacterLevelProgress(experience);
}

// Returns 0 both for no character and for a character without a picture number. A result other
// than 0 thus proves that c is not null, which SI_Fill relies on when it reads the experience for
// the level.
int SI_Portrait(const ov::model::CharacterRecord* c)
{
    return c ? int(c->number2) : 0;
}

// Writes one unit to the single-unit page. The page is made visible before the document is
// checked, so without a document it shows with its contents unchanged.
void SI_Fill(UIPlayer* layout, const UnitView& v)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    UIBaseObject* page = tacdlg::Root(layout, SLGSelectingInfo::PAGE_SINGLE);
    tacdlg::Show(page, true);
    if (!page || !doc)
        return;
    const ov::model::CharacterRecord* c = v.character;
    tacdlg::SetText(tacdlg::Below(page, SI_CHARA_NAME), c ? c->name.data() : "");
    // Skill number 0 means no skill; both texts are then hidden and the skill table is not
    // searched.
    const bool skill = c && c->SkillNumber() != 0;
    tacdlg::Show(tacdlg::Below(page, SI_SKILL_NAME), skill);
    tacdlg::Show(tacdlg::Below(page, SI_SKILL_TEXT), skill);
    if (skill) {
        const ov::model::SkillRecord& s = doc->tables().findSkill(c->SkillNumber());
        tacdlg::SetText(tacdlg::Below(page, SI_SKILL_NAME), s.name.data());
        tacdlg::SetText(tacdlg::Below(page, SI_SKILL_TEXT), s.description.data());
    }
    tacdlg::SetText(tacdlg::Below(page, SI_UNIT_NAME), v.name);
    SI_ShowLevel(tacdlg::Below(page, SI_UNIT_LEVEL), v.level);
    const int portrait = SI_Portrait(c);
    if (portrait != 0) {
        char path[48];
        std::snprintf(path, sizeof path, "UI/CHARA/CHARA_%03d.QVA", portrait);
        hud::SetPicture(tacdlg::Below(page, SI_PORTRAIT), path);
    }
    tacdlg::Show(tacdlg::Below(page, SI_CHARA_LEVEL), portrait != 0);
    tacdlg::Show(tacdlg::Below(page, SI_CHARA_MARK), portrait != 0);
    if (portrait != 0)
        SI_ShowLevel(tacdlg::Below(page, SI_CHARA_LEVEL), SI_CharacterLevel(c->experience));

    UIBaseObject* cells[10] = {};
    const int n = hud::Cells(tacdlg::Below(page, SI_MEMBER_LIST), cells, 10);
    for (int i = 0; i < n; ++i) {
        // Without a strength array every member counts as 0, which hides all the cells below.
        const int strength = v.members ? v.members[i] : 0;
        tacdlg::SetNumber(tacdlg::Below(cells[i], SI_MEMBER_TEXT), strength);
        if (v.iconTroop >= 0)
            hud::SetTroopIcon(tacdlg::Below(cells[i], SI_CELL_ICON), v.iconSide, v.iconTroop);
        else
            hud::SetWeaponIcon(tacdlg::Below(cells[i], SI_CELL_ICON), v.iconSide, v.iconWeapon);
        tacdlg::Show(cells[i], strength != 0);
    }
    if (UIBaseObject* exp = tacdlg::Below(page, SI_CHARA_EXP)) {
        const float p = c ? SI_CharacterProgress(c->experience) : 0.0f;
        tacdlg::SetFill(tacdlg::Below(exp, SI_GAUGE_A), p);
        // The progress is a fraction and the number a whole percent with the rest cut off: 0.375
        // fills the gauge to 0.375 and shows 37.
        tacdlg::SetNumber(tacdlg::Below(exp, SI_NUMBER_A), int(p * 100.0f));
    }
    if (UIBaseObject* pc = tacdlg::Below(page, SI_PERCENT)) {
        tacdlg::SetFill(tacdlg::Below(pc, SI_GAUGE_A), float(v.percentValue) / 100.0f);
        tacdlg::SetNumber(tacdlg::Below(pc, SI_NUMBER_A), v.percentValue);
    }
    if (UIBaseObject* exp = tacdlg::Below(page, SI_UNIT_EXP)) {
        tacdlg::SetFill(tacdlg::Below(exp, SI_GAUGE_B), v.progress);
        tacdlg::SetNumber(tacdlg::Below(exp, SI_NUMBER_NOW), v.expGained);
        tacdlg::SetNumber(tacdlg::Below(exp, SI_NUMBER_SIZE), v.expSize);
    }
    if (UIBaseObject* fuel = tacdlg::Below(page, SI_FUEL)) {
        tacdlg::SetFill(tacdlg::Below(fuel, SI_GAUGE_B), v.fuelFill);
        tacdlg::SetNumber(tacdlg::Below(fuel, SI_NUMBER_NOW), v.fuel);
        tacdlg::SetNumber(tacdlg::Below(fuel, SI_NUMBER_SIZE), v.fuelCapacity);
    }
    tacdlg::Show(tacdlg::Below(page, SI_NOT_JAMMED), !v.jammed);
    tacdlg::Show(tacdlg::Below(page, SI_JAMMED), v.jammed);
    if (UIBaseObject* slots = tacdlg::Below(page, SI_SLOT_LIST)) {
        UIBaseObject* slotCells[5] = {};
        const int m = hud::Cells(slots, slotCells, 5);
        for (int i = 0; i < m; ++i) {
            const ov::model::ArmamentRecord* arm = v.weapon ? v.weapon->GetSlotArmament(*doc, i) : nullptr;
            // A slot counts as used by its arms number, not by whether an armament record was
            // found. A used slot without a record still shows its ammunition, but its icon is left
            // as it was.
            const bool used = v.weapon && v.weapon->slots[i].armsNumber != 0;
            tacdlg::Show(slotCells[i], used);
            if (!used)
                continue;
            tacdlg::SetNumber(tacdlg::Below(slotCells[i], SI_SLOT_AMMO), v.ammo ? v.ammo[i] : 0);
            if (arm) {
                char path[48];
                // The kind counts from 0 and the picture files from 1, so kind 0 loads
                // ICN_ARM_001.
                std::snprintf(path, sizeof path, "/UI/ICN/ARM/ICN_ARM_%03d.QVA", int(arm->kind) + 1);
                hud::SetPicture(tacdlg::Below(slotCells[i], SI_SLOT_ICON), path);
            }
        }
    }
}

} // namespace

SLGSelectingInfo::SLGSelectingInfo() : GWindow(0, 0, 0, 0)
{
    layout_ = CreateLayoutOnLayer(SI_ONBOARD_LAYOUT, SI_ONBOARD_LAYER);
}

SLGSelectingInfo::~SLGSelectingInfo()
{
    DeleteLayout(layout_);
}

void SLGSelectingInfo::OpenLayout()
{
    // ShowForHex calls this and then ShowTroop, which calls it again; the test makes the second
    // call do nothing, so the panel wakes and sounds once.
    if (!closed_)
        return;
    AWindow::Open(0);
    hud::WakePanel(layout_, true);
    closed_ = false;
    p_se_play(se::OPEN, 0);
}

// Has no test of closed_ and plays the cancel sound on each call, so the caller must check that
// the panel is open, as ShowForHex does.
void SLGSelectingInfo::CloseLayout()
{
    closed_ = true;
    AWindow::Close(0);
    tacdlg::CloseLayout(layout_);
    p_se_play(se::CANCEL, 0);
}

void SLGSelectingInfo::Close(int how)
{
    GWindow::Close(how);
    // Closes the layout without the cancel sound, and only if it is up. Setting closed_ lets a
    // later OpenLayout wake it again.
    if (!closed_) {
        tacdlg::CloseLayout(layout_);
        closed_ = true;
    }
}

// Returns whether there was something to show. When there was not, an open panel is closed.
bool SLGSelectingInfo::ShowForHex(int col, int row)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return false;
    bool shown = false, lookAtHex = true;
    // Both stay -1 when there is no tactics screen, which sends the search on to the hex.
    int hs = -1, hi = -1;
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
        screen->GetHighlightedTroop(&hs, &hi);
    if (hs >= 0 && hi >= 0 && doc->sides().getTroopChecked(hs, hi).IsValid()) {
        // A valid highlighted troop wins over the hex, and col and row are then not looked at.
        lookAtHex = false;
        shown = true;
        OpenLayout();
        ShowTroop(hs, hi);
    }
    // Hidden up front because the highlighted troop and a single find use the other page; it is
    // shown again only for several troops.
    tacdlg::Show(tacdlg::Root(layout_, PAGE_LIST), false);
    const ov::model::ScoutedLayer& scouted = doc->mapLayers().scouted;
    // The map bounds are tested before the scouted layer is read with the same coordinates. The 0
    // is the side whose scouting counts.
    if (lookAtHex && doc->map().isInsideMap(col, row) && scouted.isHexScouted(0, col, row)) {
        // Six entries let layers 1 to 5 serve as indexes directly; entry 0 stays unused.
        ov::model::TroopRef found[6];
        bool onLayer[6] = {};
        int count = 0;
        for (int layer = 1; layer <= 5; ++layer) {
            ov::model::TroopRef r;
            // A troop counts only if side 0 has scouted that very layer. A scouted hex alone is
            // not enough, so a troop on an unscouted layer is neither listed nor counted.
            if (scouted.isScoutedOnLayer(0, col, row, layer) && doc->getHexTroop(col, row, layer, r)) {
                found[layer] = r;
                onLayer[layer] = true;
                ++count;
            }
        }
        if (count > 0) {
            shown = true;
            OpenLayout();
            // Exactly one troop shows the single page and any other count the list, so the two
            // pages do not show together.
            tacdlg::Show(tacdlg::Root(layout_, PAGE_SINGLE), count == 1);
            UIBaseObject* list = tacdlg::Root(layout_, UNIT_LIST);
            tacdlg::Show(tacdlg::Root(layout_, PAGE_LIST), count != 1);
            UIBaseObject* cells[8] = {};
            const int n = hud::Cells(list, cells, 8);
            // Clears the cells of the previous hex; only layers holding a scouted troop are shown
            // again below.
            for (int i = 0; i < n; ++i)
                tacdlg::Show(cells[i], false);
            for (int layer = 1; layer <= 5; ++layer) {
                if (!onLayer[layer])
                    continue;
                const ov::model::TroopRef& r = found[layer];
                if (count == 1) {
                    ShowTroop(r.side, r.index);
                    break;
                }
                // The cell follows the layer, not the order of finding: troops on layers 2 and 4
                // use cells 1 and 3, and the others stay hidden. A layer beyond the cells the list
                // has is skipped.
                if (layer - 1 >= n)
                    continue;
                UIBaseObject* cell = cells[layer - 1];
                tacdlg::Show(cell, true);
                hud::SetTroopIcon(tacdlg::Below(cell, SI_CELL_ICON), r.side, r.index);
                tacdlg::SetText(tacdlg::Below(cell, SI_UNIT_NAME),
                                hud::TroopName(doc->sides().getTroopChecked(r.side, r.index)));
            }
        }
    }
    // The test of closed_ keeps the cancel sound from playing for each empty hex while the panel
    // is already closed.
    if (!shown && !closed_)
        CloseLayout();
    return shown;
}

// Does not test whether the troop is valid; ShowForHex does that for the highlighted troop before
// calling. The result is true in every case, even without a document.
bool SLGSelectingInfo::ShowTroop(int sideCode, int troop)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    OpenLayout();
    lastSide_ = sideCode;
    lastTroop_ = troop;
    if (!doc)
        return true;
    ov::model::TroopRecord& t = doc->sides().getTroopChecked(sideCode, troop);
    const ov::model::WeaponInfo_t& w = doc->tables().getWeaponInfo(t.weaponNo);
    UnitView v;
    v.name = hud::TroopName(t);
    v.level = t.GetLevel();
    v.character = t.HasCharacter() ? doc->corps().getCharacter(t.GetCharacterIndex()) : nullptr;
    v.members = t.members.data();
    v.iconSide = sideCode;
    v.iconTroop = troop;
    v.percentValue = t.condition;
    v.progress = t.GetLevelProgress();
    const int exp = t.GetExperience();
    // If a level ran from 300 to 500, a troop with 350 would show 50 gained of 200.
    v.expGained = exp - ov::model::ExperienceLevelStart(exp);
    v.expSize = ov::model::ExperienceNextThreshold(exp) - ov::model::ExperienceLevelStart(exp);
    // The percentage is turned into the fraction from 0 to 1 that the gauge takes.
    v.fuelFill = float(t.GetFuelPercent(*doc)) / 100.0f;
    v.fuel = t.fuel;
    v.fuelCapacity = w.GetArmsFuel(t.armamentSet);
    v.jammed = t.blinded != 0;
    v.ammo = t.ammo.data();
    v.weapon = &w;
    SI_Fill(layout_, v);
    return true;
}

// Opens the panel even when the unit is not found, and then leaves the page's contents as they
// are. The result is true in every case.
bool SLGSelectingInfo::ShowCorpsUnit(int sideCode, int hangarUnit)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    OpenLayout();
    // A hangar unit is no troop on the map, so the remembered side and troop are cleared.
    lastSide_ = lastTroop_ = -1;
    const ov::model::CorpsUnitRecord* u = doc ? doc->corps().getCorpsInfo().GetHangarUnit(hangarUnit) : nullptr;
    if (!u)
        return true;
    // The hangar unit's weapon as the corps has researched it.
    ov::model::WeaponInfoAddSkill_t w;
    doc->buildSkilledWeapon(w, int(u->weaponNo), true);
    UnitView v;
    v.name = u->GetName() ? u->GetName() : "";
    const int exp = int(u->experience);
    v.level = ov::model::ExperienceLevel(exp);
    v.character = u->HasMember() ? doc->corps().getCharacter(u->GetCharacterIndex()) : nullptr;
    v.members = u->members.data();
    v.iconSide = sideCode;
    // iconTroop keeps its default of -1, which makes SI_Fill draw the member icons from this
    // weapon number.
    v.iconWeapon = u->weaponNo;
    // The percentage comes from the character here, while ShowTroop takes it from the troop; a
    // unit without a member shows 0.
    v.percentValue = v.character ? v.character->conditionValue : 0;
    const int start = ov::model::ExperienceLevelStart(exp), next = ov::model::ExperienceNextThreshold(exp);
    v.expGained = exp - start;
    v.expSize = next - start;
    // A level with no length to its next threshold shows a full gauge, and the test also avoids a
    // division by zero.
    v.progress = v.expSize > 0 ? float(v.expGained) / float(v.expSize) : 1.0f;
    v.fuelCapacity = w.GetArmsFuel(u->armamentSet);
    v.fuel = u->fuel;
    // A capacity of 0 gives an empty gauge instead of a division by zero; 30 of 120 gives 0.25.
    v.fuelFill = v.fuelCapacity > 0 ? float(u->fuel) / float(v.fuelCapacity) : 0.0f;
    v.jammed = false;
    v.ammo = u->ammo.data();
    // Points to the local w, which is valid only because SI_Fill finishes before this method
    // returns. Do not keep the view any longer.
    v.weapon = &w;
    SI_Fill(layout_, v);
    return true;
}

}  // namespace ov::info_windows
