/*
 * Fills a detail page for one troop out of a list and runs the window that owns the page. ShowHex
 * or ShowTroops collects troop pointers and Show copies them to shownTroops_; RefreshList writes
 * the visible list rows and ends in BuildPage, which fills the page for the troop under the
 * cursor. Events come back through UdListEvent and UdLayoutEvent: list events refresh, a paging
 * key flips transformView_ and rebuilds, and layout event 9 closes the window. The window makes a
 * new page on Open and drops it in the first FrameWork after Close.
 */
#include "info_windows/unit_detail.h"

#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "home/armament_property_texts.h"
#include "home/weapon_catalogue.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/skilled_weapon.h"
#include "model/troop_record.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;
using namespace ov::tactics;

using tacdlg::Below;
using tacdlg::Root;

namespace ov::info_windows {

namespace {

constexpr const char* UD_LAYOUT = "UI/510_SLG_UNIT_DETAIL.MNU";
// Looked up from the layout's root with Root or inside a part with Below. Keys such as
// UD_GAUGE_BAR, UD_MAX and UD_NUMBER are used under several parents, so they name a part only
// together with the parent searched.
constexpr uint32_t UD_SKILL_LIST = 0xD299221Fu, UD_SKILL_TEXT = 0xDBCD29E9u;
constexpr uint32_t UD_CELL_NAME = 0x2B6B528Fu;
constexpr uint32_t UD_TROOP_NAME = 0xFFCB8FBBu, UD_WEAPON_NAME = 0x66E7D4C3u, UD_WEAPON_PICTURE = 0x2809C1C3u,
                   UD_BOARDING = 0x0A540813u, UD_MOVE_ICON = 0x38F16B8Du;
constexpr uint32_t UD_DURA_ICON = 0xA3646335u, UD_DURA_TEXT = 0x5D42DC12u;
constexpr uint32_t UD_GAUGE = 0x95FAE851u, UD_GAUGE_BAR = 0x1A878E7Du, UD_STRENGTH = 0xFF793740u,
                   UD_FUEL = 0x6E41FC27u, UD_MAX = 0x27F8E2FCu, UD_FUEL_GAUGE = 0x2F508C23u,
                   UD_FUEL_BAR = 0xCD0B5267u, UD_EXP_GAUGE = 0x7BF4897Du, UD_NUMBER = 0x70DA7273u;
constexpr uint32_t UD_EXP_NUMBER = 0x3E2B6C11u, UD_EXP_LEVELS = 0x3034FAB0u, UD_TROOP_LEVELS = 0xEC179284u,
                   UD_LEVEL_BASE = 0xF5EBCB76u;
constexpr uint32_t UD_JAM_OFF = 0xDF65E563u, UD_JAM_ON = 0x860C6DC5u, UD_CHARA_NAME = 0x2A8EAD4Eu,
                   UD_PORTRAIT = 0xA165D498u, UD_PERCENT = 0x6CDEDC9Bu, UD_CHARA_EXP = 0x0CF3B9EBu,
                   UD_CHARA_EXP_NUMBER = 0xD481B6A7u, UD_CHARA_LEVELS = 0x87A4CA2Eu, UD_SKILL_NAME = 0xB7A967D9u;
constexpr uint32_t UD_MOVE_BLOCK = 0x9049BEE2u, UD_SIGHT_ROW = 0x188F5122u, UD_ATTACK_ROW = 0x9B5FF8C9u;
// The parts of the movement block (its first four) and of the range rows (layers 1-5).
constexpr uint32_t UD_LAYER_PARTS[5] = {0x9D450BB2u, 0xA503F43Cu, 0xBD374187u, 0x3E98C255u, 0x683B4DAEu};
constexpr uint32_t UD_PROPERTY_SLOTS[12] = {0xC5D29D34u, 0x5CDBCC8Eu, 0x2BDCFC18u, 0xB5B869BBu,
                                            0xC2BF592Du, 0x5BB60897u, 0x2CB13801u, 0xBC0E2590u,
                                            0xCB091506u, 0xABCE9CE3u, 0xDCC9AC75u, 0x45C0FDCFu};
// Indexed by compartment: row c8 - 1 goes with the same entry of W.cargoMask and W.cargoCapacity,
// so the order here must follow the weapon record's.
constexpr uint32_t UD_CARGO_ROWS[8] = {0x1D4BD3B0u, 0x8442820Au, 0xF345B29Cu, 0x6D21273Fu,
                                       0x1A2617A9u, 0x832F4613u, 0xF4287685u, 0x64976B14u};
constexpr uint32_t UD_PACK = 0x5FDD8435u, UD_SLOTS = 0x8E6FBD41u;
constexpr uint32_t UD_SLOT_ICON = 0xFAB7EDB6u, UD_SLOT_NAME = 0xB9670ED3u, UD_SLOT_ATTACKS = 0xABEDEB4Fu,
                   UD_SLOT_COUNT = 0xD798811Au, UD_SLOT_RANGE = 0x1D4FC534u, UD_SLOT_AMMO = 0xDE71EFF7u,
                   UD_SLOT_TARGETS = 0xFC63CA9Eu, UD_SLOT_FIRE = 0xD85DE8A7u, UD_SLOT_MARK = 0x0EC68035u,
                   UD_SLOT_EXTRA = 0x97BCA885u, UD_SLOT_SECOND = 0x28D5B80Bu, UD_SLOT_VALUE = 0xE7F83805u;
constexpr uint32_t UD_SLOT_POWER[5] = {0x15ECAEE4u, 0x10ED7E65u, 0x40B652B0u, 0x02187E0Au, 0x54BBF1F1u};
constexpr uint32_t UD_CARGO_NAME = 0x950BD246u, UD_CARGO_COUNT = 0x8E7F3A27u;
constexpr uint32_t UD_PAGING = 16u | 32u;

// The page's own weapon: a copy that never gives back the alternate-weapon
// record the troop's weapon (or a built weapon) still holds.
struct DetailPageWeapon
{
    ov::model::WeaponInfoAddSkill_t w;
    // Copying the weapon also copies its alternate pointer, which would leave two holders of one
    // record, so the copy's pointer is set to null at once.
    explicit DetailPageWeapon(const ov::model::WeaponInfoAddSkill_t& from) : w(from) { w.alternate = nullptr; }
    void Take(const ov::model::WeaponInfoAddSkill_t& from)
    {
        w = from;
        w.alternate = nullptr;
    }
    ~DetailPageWeapon() { w.alternate = nullptr; }
    DetailPageWeapon(const DetailPageWeapon&) = delete;
    DetailPageWeapon& operator=(const DetailPageWeapon&) = delete;
};

UIListObject* UdList(UIPlayer* layout, uint32_t key)
{
    return dynamic_cast<UIListObject*>(Root(layout, key));
}

// The troop list: the layout's first list.
UIListObject* UdTroopList(UIPlayer* layout)
{
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(0)) : nullptr;
}

void UdPicture(UIBaseObject* o, const char* format, int n)
{
    char path[80];
    std::snprintf(path, sizeof path, format, n);
    hud::SetPicture(o, path);
}

// A level group: its part "ICN_LV_nn" for level 0-9 (01-10) is shown.
void UdShowLevel(UIBaseObject* group, int level)
{
    char name[24];
    // Level 0 gives ICN_LV_01; level 12 is clamped to 9 and gives ICN_LV_10. The part shown for an
    // earlier level is not hidden here, so BuildPage hides the group or its UD_LEVEL_BASE part
    // before it calls.
    std::snprintf(name, sizeof name, "ICN_LV_%02d", std::clamp(level, 0, 9) + 1);
    tacdlg::Show(tacdlg::BelowNamed(group, name), true);
}

// One present weapon slot: the effective armament E (its fields as the
// armament table keeps them: maximum range armsValue1, attack count
// armsValue2, secondary count armsValue3, extra value armsValue4, the 16-bit
// value armsValue5), the slot's count and the troop's ammunition.
void UdFillSlot(UIBaseObject* cell, const ov::model::ArmamentRecord& E, int slotCount, int ammo)
{
    UdPicture(Below(cell, UD_SLOT_ICON), "/UI/ICN/ARM/ICN_ARM_%03d.QVA", E.kind + 1);
    tacdlg::SetText(Below(cell, UD_SLOT_NAME), E.name ? E.name : "");
    tacdlg::SetNumber(Below(cell, UD_SLOT_ATTACKS), E.armsValue2);
    tacdlg::SetNumber(Below(cell, UD_SLOT_COUNT), slotCount);
    tacdlg::SetNumber(Below(cell, UD_SLOT_RANGE), E.armsValue1);
    // E.attack is read from index 1 to 5 while the keys start at 0, so attack[1] goes to
    // UD_SLOT_POWER[0].
    for (int k = 1; k <= 5; ++k)
        tacdlg::SetNumber(Below(cell, UD_SLOT_POWER[k - 1]), E.attack[k]);
    tacdlg::SetNumber(Below(cell, UD_SLOT_AMMO), ammo);
    tacdlg::SetText(Below(cell, UD_SLOT_TARGETS), hud::Text(ov::home::ArmamentPropertyTextA(E.flags)));
    tacdlg::SetText(Below(cell, UD_SLOT_FIRE), hud::Text(ov::home::ArmamentPropertyTextB(E.flags)));
    tacdlg::SetText(Below(cell, UD_SLOT_MARK), hud::Text(ov::home::ArmamentFlag80Text(E.flags)));
    tacdlg::SetNumber(Below(cell, UD_SLOT_EXTRA), E.armsValue4);
    if (ov::home::ArmamentAttackDashed(E.kind, E.armsValue3))
        tacdlg::SetText(Below(cell, UD_SLOT_SECOND), hud::Text(ov::home::kArmamentDashText));
    else
        tacdlg::SetNumber(Below(cell, UD_SLOT_SECOND), E.armsValue3);
    tacdlg::SetNumber(Below(cell, UD_SLOT_VALUE), E.armsValue5);
}

void UdLayoutEvent(int event, UIPlayer*, uint32_t, void* data)
{
    // data is the page that Create registered with the layout. The cast holds just as long as that
    // page lives, so the page's destructor has to delete the layout.
    static_cast<SLGUnitDetail*>(data)->OnLayoutEvent(event);
}

void UdListEvent(int event, int, int, void* data)
{
    static_cast<SLGUnitDetail*>(data)->OnListEvent(event);
}

} // namespace

// Scrolls the troop to the top row, but no further than the last full screen. With n = 10 and rows
// = 4, j = 2 gives scroll 2 and cursor 0, while j = 8 gives scroll 6 and cursor 2. With n = 3 and
// rows = 4 the difference is negative, so the scroll becomes 0 and j = 2 gives cursor 2. BuildPage
// adds the two again to find the troop.
DetailListPos DetailListPosFor(int j, int n, int rows)
{
    DetailListPos p;
    p.scroll = j < n - rows ? j : n - rows;
    if (p.scroll <= 0)
        p.scroll = 0;
    // The cursor is the troop's row below the scroll. (Reckoned from the end
    // of the list it would land on another troop when the list is shorter
    // than its rows.)
    p.cursor = std::clamp(j - p.scroll, 0, std::max(0, n - 1));
    return p;
}

// Numbers the bits from the highest down: 0x100 gives 1 and 0x02 gives 8. The first match wins, so
// 0x180 gives 1, and a value with none of these bits gives 0. BuildPage takes 0 as no boarding
// icon and, for a cargo mask, as no compartment.
int BoardingIconOf(uint32_t classFlags)
{
    static constexpr uint32_t BITS[8] = {0x100, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};
    for (int i = 0; i < 8; ++i)
        if (classFlags & BITS[i])
            return i + 1;
    return 0;
}

SLGUnitDetail::~SLGUnitDetail()
{
    DeleteLayout(layout_);
    released_ = true;
}

void SLGUnitDetail::Create()
{
    if (!layout_)
        layout_ = CreateLayoutOnLayer(UD_LAYOUT, LAYER);
    // BuildPage writes the skill text into cell 0 alone, so the text of the other rows is hidden.
    if (UIListObject* skills = UdList(layout_, UD_SKILL_LIST))
        for (int i = 0; i < skills->GetRowCount(); ++i)
            if (UIBaseObject* cell = skills->GetCell(i))
                if (UIBaseObject* t = cell->FindById(UD_SKILL_TEXT, false))
                    SetUITreeVisible(t, i == 0, true);
    shownTroops_.clear();
    if (UIListObject* list = UdTroopList(layout_)) {
        list->SetListEventFn(UdListEvent, this);
        list->SetPointerInput(1);
    }
    if (layout_)
        layout_->SetCallback(UdLayoutEvent, this);
    created_ = true;
}

void SLGUnitDetail::Show()
{
    if (gathered_.empty())
        return;
    shownTroops_ = gathered_;
    RefreshList();
    if (layout_) {
        layout_->SetInputBlocked(false);
        layout_->Resume();
        layout_->SetShown(true);
        layout_->SetAnimState(0);
    }
    shown_ = true;
}

// Tries the troops found on the hex first. When there are none, it looks in the list already shown
// for a troop that records this hex and moves the cursor to it, keeping the list. False means that
// neither was found or that there is no document, and the page has not changed.
bool SLGUnitDetail::ShowHex(int col, int row)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return false;
    const std::vector<ov::model::TroopRecord*> found = DetailTroopsAt(*doc, col, row);
    if (!found.empty()) {
        SetTroops(found);
        Show();
        return true;
    }
    for (size_t j = 0; j < shownTroops_.size(); ++j) {
        const ov::model::TroopRecord* t = shownTroops_[j];
        if (!t || t->col != col || t->row != row)
            continue;
        UIListObject* list = UdTroopList(layout_);
        const int rows = list ? list->GetRowCount() : 0;
        const DetailListPos p = DetailListPosFor(int(j), int(shownTroops_.size()), rows);
        if (list)
            list->SetCursor(0, 0, p.scroll, p.cursor, true);
        RefreshList();
        return true;
    }
    return false;
}

// pairs is flat: code, index, code, index. Testing i + 1 drops a last value without a partner and
// also holds for an empty vector, where size() - 1 would wrap.
bool SLGUnitDetail::ShowTroops(const std::vector<uint32_t>& pairs)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return false;
    std::vector<ov::model::TroopRecord*> found;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const int code = int(pairs[i]), index = int(pairs[i + 1]);
        if (!doc->sides().isTroopIndexValid(code, index))
            continue;
        ov::model::TroopRecord& t = doc->sides().getTroopChecked(code, index);
        // The list keeps pointers to the document's own records, not copies, so a rebuilt page
        // shows a troop's current state; the records have to outlive the list.
        if (IsDetailTroop(*doc, code, t))
            found.push_back(&t);
    }
    if (found.empty())
        return false;
    SetTroops(found);
    Show();
    return true;
}

void SLGUnitDetail::RefreshList()
{
    UIListObject* list = UdTroopList(layout_);
    if (list) {
        list->SetItemCount(0, int(shownTroops_.size()), 0, true);
        // A negative scroll would turn into a huge size_t in k below, so it is raised to 0. With
        // scroll 3, row 1 shows troop 4.
        const int scroll = std::max(0, list->GetScrollRow());
        for (int i = 0; i < list->GetRowCount(); ++i) {
            UIBaseObject* cell = list->GetCell(i);
            const size_t k = size_t(scroll + i);
            if (!cell || k >= shownTroops_.size() || !shownTroops_[k] || !shownTroops_[k]->GetWeaponInfo())
                break;
            const ov::model::WeaponInfoAddSkill_t* w = shownTroops_[k]->GetWeaponInfo();
            char name[64];
            std::snprintf(name, sizeof name, "%s", w->name ? w->name : "");
            tacdlg::SetText(Below(cell, UD_CELL_NAME), name);
        }
    }
    BuildPage();
}

// Fills the page for the troop at cursor plus scroll: cursor 2 with scroll 6 is entry 8 of
// shownTroops_. Without a document, a troop or its weapon it returns early and the previous
// contents stay. Fields read from W follow the transform view, while those read from troop keep
// the troop's current state.
void SLGUnitDetail::BuildPage()
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    UIListObject* list = UdTroopList(layout_);
    const int index = (list ? std::max(0, list->GetCursorRow()) + std::max(0, list->GetScrollRow()) : 0);
    if (!doc || index >= int(shownTroops_.size()) || !shownTroops_[size_t(index)])
        return;
    ov::model::TroopRecord& troop = *shownTroops_[size_t(index)];
    if (!troop.GetWeaponInfo())
        return;
    DetailPageWeapon page(*troop.GetWeaponInfo());
    // upgradeTarget counts from 1, with 0 for none, so a target of 13 builds weapon 12. The built
    // weapon replaces just the page's copy; the troop keeps its own.
    if (transformView_ && page.w.upgradeTarget != 0) {
        ov::model::WeaponInfoAddSkill_t built;
        doc->buildSkilledWeapon(built, int(page.w.upgradeTarget) - 1, true);
        page.Take(built); // the built weapon gives back its own record when it goes
    }
    const ov::model::WeaponInfoAddSkill_t& W = page.w;
    pageWeapon_ = W.number;
    UIPlayer* L = layout_;

    tacdlg::SetText(Root(L, UD_TROOP_NAME), hud::TroopName(troop));
    tacdlg::SetText(Root(L, UD_WEAPON_NAME), W.name ? W.name : "");
    UdPicture(Root(L, UD_WEAPON_PICTURE), "/UI/WEAPON/WEAPON_%05d.QVA", W.number);
    UIBaseObject* boarding = Root(L, UD_BOARDING);
    tacdlg::Show(boarding, false);
    pageBoarding_ = BoardingIconOf(W.carrierClass);
    if (pageBoarding_ && boarding) {
        SetUITreeVisible(boarding, true, true);
        UdPicture(boarding, "/UI/ICN/TYPE/ICN_TYPE_BOARD_%02d.QVA", pageBoarding_);
    }
    UdPicture(Root(L, UD_MOVE_ICON), "/UI/ICN/TYPE/ICN_TYPE_MOVE_%02d.QVA", W.moveType);

    int side = 0, troopIndex = 0;
    doc->sides().findTroopSide(&troop, side, troopIndex);
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        // Row names count from 1 and members from 0, so WEAPON_DURA_03 shows members[2]. A row
        // whose strength is 0 is hidden.
        std::snprintf(name, sizeof name, "WEAPON_DURA_%02d", i);
        UIBaseObject* row = tacdlg::RootNamed(L, name);
        if (!row)
            continue;
        const int strength = troop.members[size_t(i - 1)];
        hud::SetTroopIcon(row->FindById(UD_DURA_ICON, false), side, troopIndex);
        tacdlg::SetNumber(Below(row, UD_DURA_TEXT), strength);
        SetUITreeVisible(row, strength != 0, true);
    }
    // full can be 0, and the test below then avoids the division. A sum of 60 against 10 members
    // of strength 10 fills 0.6 of the gauge. In the transform view full is the built weapon's,
    // while the sum is still the troop's.
    const int sum = troop.SumMembers(), full = int(W.strengthPerMember) * int(W.members);
    UIBaseObject* strength = Root(L, UD_STRENGTH);
    tacdlg::SetFill(Root(L, UD_GAUGE), full > 0 ? float(sum) / float(full) : 0.0f);
    tacdlg::SetNumber(strength, sum);
    tacdlg::SetNumber(Below(strength, UD_MAX), full);
    UIBaseObject* fuel = Root(L, UD_FUEL);
    tacdlg::SetFill(Below(Root(L, UD_FUEL_GAUGE), UD_FUEL_BAR), float(troop.GetFuelPercent(*doc)) / 100.0f);
    tacdlg::SetNumber(fuel, troop.fuel);
    tacdlg::SetNumber(Below(fuel, UD_MAX), W.GetArmsFuel(troop.armamentSet));
    const float progress = troop.GetLevelProgress();
    tacdlg::SetFill(Below(Root(L, UD_EXP_GAUGE), UD_GAUGE_BAR), progress);
    UIBaseObject* levels = Root(L, UD_EXP_LEVELS);
    tacdlg::Show(levels, false);
    UdShowLevel(levels, troop.GetLevel());
    tacdlg::Show(Root(L, UD_JAM_OFF), troop.blinded == 0);
    tacdlg::Show(Root(L, UD_JAM_ON), troop.blinded != 0);

    // The character block.
    const ov::model::CharacterRecord* c =
        troop.HasCharacter() ? doc->corps().getCharacter(troop.GetCharacterIndex()) : nullptr;
    if (c) {
        // The name is a fixed array that may be full without a terminator; strnlen stops at its
        // size, and the std::string supplies the ending zero that c_str() hands on.
        const std::string name(c->name.data(), strnlen(c->name.data(), c->name.size()));
        tacdlg::SetText(Root(L, UD_CHARA_NAME), name.c_str());
    } else {
        tacdlg::SetText(Root(L, UD_CHARA_NAME), "");
    }
    tacdlg::SetFill(Below(Root(L, UD_GAUGE), UD_GAUGE_BAR), float(troop.condition) / 100.0f);
    tacdlg::SetNumber(Below(Root(L, UD_PERCENT), UD_NUMBER), troop.condition);
    const float charaProgress = c ? c->GetLevelProgress() : 0.0f;
    tacdlg::SetFill(Below(Root(L, UD_CHARA_EXP), UD_GAUGE_BAR), charaProgress);
    tacdlg::SetNumber(Below(Root(L, UD_CHARA_EXP_NUMBER), UD_NUMBER), int(charaProgress * 100.0f));
    UIBaseObject* charaLevels = Root(L, UD_CHARA_LEVELS);
    tacdlg::Show(Below(charaLevels, UD_LEVEL_BASE), false);
    // Without a character the level counts as 0, so the group shows ICN_LV_01 beside an empty
    // experience bar.
    UdShowLevel(charaLevels, c ? c->GetLevel() : 0);
    UIBaseObject* skillText = nullptr;
    if (UIListObject* skills = UdList(L, UD_SKILL_LIST))
        if (UIBaseObject* cell = skills->GetCell(0))
            skillText = tacdlg::Below(cell, UD_SKILL_TEXT);
    // Skill number 0 stands for no skill. Because c is tested here, the branch below can use it
    // without another check.
    const bool skill = c && c->SkillNumber() != 0;
    tacdlg::Show(skillText, skill);
    if (skill) {
        const ov::model::SkillRecord& s = doc->tables().findSkill(c->SkillNumber());
        const std::string name(s.name.data(), strnlen(s.name.data(), s.name.size()));
        const std::string text(s.description.data(), strnlen(s.description.data(), s.description.size()));
        tacdlg::SetText(Root(L, UD_SKILL_NAME), name.c_str());
        tacdlg::SetText(skillText, text.c_str());
    } else {
        tacdlg::SetText(Root(L, UD_SKILL_NAME), "");
        tacdlg::SetText(skillText, "");
    }
    const int portrait = c ? c->GetPortraitNumber() : 0;
    if (portrait != 0)
        UdPicture(Root(L, UD_PORTRAIT), "UI/CHARA/CHARA_%03d.QVA", portrait);
    tacdlg::Show(Root(L, UD_PORTRAIT), portrait != 0);

    // The troop's experience again: its percent and the level beside its name.
    tacdlg::SetNumber(Below(Root(L, UD_EXP_NUMBER), UD_NUMBER), int(progress * 100.0f));
    UIBaseObject* troopLevels = Root(L, UD_TROOP_LEVELS);
    tacdlg::Show(Below(troopLevels, UD_LEVEL_BASE), false);
    UdShowLevel(troopLevels, troop.GetLevel());

    // Movement block and ranges: blocks the layout does not hold are absent.
    if (UIBaseObject* move = Root(L, UD_MOVE_BLOCK)) {
        tacdlg::SetNumber(Below(move, UD_LAYER_PARTS[0]), W.GetWord72(6));
        tacdlg::SetNumber(Below(move, UD_LAYER_PARTS[1]), W.weaponValue1);
        tacdlg::SetNumber(Below(move, UD_LAYER_PARTS[2]), W.GetArmsParam0(troop.armamentSet));
        tacdlg::SetNumber(Below(move, UD_LAYER_PARTS[3]), W.GetArmsParam3(troop.armamentSet));
    }
    UIBaseObject* sight = Root(L, UD_SIGHT_ROW);
    UIBaseObject* attack = Root(L, UD_ATTACK_ROW);
    // Parts are matched by layer, with k = 1 using UD_LAYER_PARTS[0]. Sight comes from the troop
    // and attack range from W, so flipping the view can change the attack row but not the sight
    // row.
    for (int k = 1; k <= 5; ++k) {
        tacdlg::SetNumber(Below(sight, UD_LAYER_PARTS[k - 1]), troop.GetSightRange(*doc, k));
        tacdlg::SetNumber(Below(attack, UD_LAYER_PARTS[k - 1]), W.attackRange[k]);
    }

    // Property icons: the first twelve the weapon has, by property number.
    for (uint32_t key : UD_PROPERTY_SLOTS)
        tacdlg::Show(Root(L, key), false);
    // pageProperties_ keeps the whole result, yet the loop stops at the twelfth slot: with 15
    // properties the last three get no icon.
    pageProperties_ = ov::home::ShownPropertyIcons(ov::home::GDatabase::BuildPropertyFlags(*doc, W));
    for (size_t k = 0; k < pageProperties_.size() && k < std::size(UD_PROPERTY_SLOTS); ++k) {
        UIBaseObject* slot = Root(L, UD_PROPERTY_SLOTS[k]);
        tacdlg::Show(slot, true);
        UdPicture(slot, ov::home::kPropertyIconPath, pageProperties_[k]);
    }

    // Cargo compartments.
    for (int c8 = 1; c8 <= 8; ++c8) {
        UIBaseObject* row = Root(L, UD_CARGO_ROWS[c8 - 1]);
        if (!row)
            continue;
        SetUITreeVisible(row, false, true);
        if (BoardingIconOf(W.cargoMask[c8 - 1]) == 0)
            continue;
        int cargoSide = side;
        // An entry is a troop index plus 1, with 0 for an empty compartment: entry 5 is troop 4 of
        // cargoSide. The index is tested before getTroopChecked is called with it.
        const int entry = troop.GetCargoEntry(c8 - 1, cargoSide);
        if (entry != 0 && doc->sides().isTroopIndexValid(cargoSide, entry - 1)) {
            const ov::model::TroopRecord& carried = doc->sides().getTroopChecked(cargoSide, entry - 1);
            SetUITreeVisible(row, true, true);
            tacdlg::SetText(Below(row, UD_CARGO_NAME), hud::TroopName(carried));
            tacdlg::SetNumber(Below(row, UD_CARGO_COUNT), carried.CountMembers());
        } else {
            tacdlg::Show(Below(row, UD_CARGO_NAME), false);
            tacdlg::SetNumber(Below(row, UD_CARGO_COUNT), W.cargoCapacity[c8 - 1]);
        }
    }
    UdPicture(Root(L, UD_PACK), "/UI/ICN/ICN_PACK%d_CSR.QVA", troop.armamentSet + 1);

    // Weapon slots.
    if (UIListObject* slots = UdList(L, UD_SLOTS)) {
        // Cells follow slot numbers, so an empty slot between two filled ones hides its cell and
        // the later slots keep their places. The slot count comes from W, the ammunition from the
        // troop.
        for (int i = 0; i < ov::model::kWeaponSlots; ++i) {
            UIBaseObject* cell = slots->GetCell(i);
            if (!cell)
                break;
            const bool present = W.slots[i].armsNumber > 0;
            SetUITreeVisible(cell, present, true);
            if (!present)
                continue;
            UdFillSlot(cell, W.GetEntryConst(i), W.slots[i].slotCount, troop.GetSlotAmmo(i));
        }
    }
}

// Event 9 closes the child that the tactics screen holds as UNIT_DETAIL; event 11 passes the newly
// pressed keys to OnPadBits. When the screen, the child or the pad record is null, nothing
// happens.
void SLGUnitDetail::OnLayoutEvent(int event)
{
    if (event == 9) {
        if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
            if (AWindow* w = screen->FindChild(tacchild::UNIT_DETAIL))
                w->Close(0);
        return;
    }
    if (event == 11)
        if (const PadRecord* pad = p_pad_get_state(0))
            OnPadBits(pad->triggered);
}

// Flips between the troop's weapon and the one built from its upgradeTarget. The flag stays set
// when the cursor moves, so the next troop appears in the same view; a troop without a target
// looks alike in both.
void SLGUnitDetail::OnPadBits(uint32_t triggered)
{
    if (triggered & UD_PAGING) {
        transformView_ = !transformView_;
        BuildPage();
    }
}

// Events 1 and 2 refill the names and the page from the list's scroll and cursor. Event 4 just
// starts animation state 4 and leaves the closing to OnLayoutEvent.
void SLGUnitDetail::OnListEvent(int event)
{
    if (event == 1 || event == 2) {
        RefreshList();
    } else if (event == 4 && layout_) {
        layout_->SetAnimState(4, true);
    }
}

SLGUnitDetailWindow::~SLGUnitDetailWindow() = default;

// The page starts without troops; ShowHex or ShowTroops fills it afterwards. Assigning the new
// page destroys one still waiting for release, so the old layout is deleted before Create makes
// another.
void SLGUnitDetailWindow::Open(int arg)
{
    GWindow::Open(arg);
    SetVisible(true);
    detail_ = std::make_unique<SLGUnitDetail>();
    detail_->Create();
    // If the window reopens before FrameWork has run after a Close, a flag left set would make
    // FrameWork delete the new page.
    releasePending_ = false;
    tacdlg::TakeFocus(this);
    tacdlg::SuspendScreenFooter(this);
    p_se_play(se::OPEN, 0);
}

void SLGUnitDetailWindow::Close(int arg)
{
    GWindow::Close(arg);
    SetVisible(false);
    tacdlg::GiveFocusBack(this);
    tacdlg::ResumeScreenFooter(this);
    p_se_play(se::CANCEL, 0);
    // Close can be reached from the page's own layout callback, and destroying the page here would
    // delete the object and layout that are still running. FrameWork drops it later.
    releasePending_ = true;
}

void SLGUnitDetailWindow::FrameWork(uint32_t)
{
    if (releasePending_) {
        detail_.reset();
        releasePending_ = false;
    }
}

}  // namespace ov::info_windows
