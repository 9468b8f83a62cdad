#include "info_windows/unit_detail.h"

#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using tacdlg::Below;
using tacdlg::Root;

namespace {

constexpr const char* UD_LAYOUT = "UI/510_SLG_UNIT_DETAIL.MNU";
constexpr uint32_t UD_SKILL_LIST = 0xD299221Fu, UD_SKILL_TEXT = 0xDBCD29E9u;
constexpr uint32_t UD_CELL_NAME = 0xFFCB8FBBu;
constexpr uint32_t UD_TROOP_NAME = 0xFFCB8FBBu, UD_WEAPON_NAME = 0x66E7D4C3u, UD_WEAPON_PICTURE = 0x2809C1C3u,
                   UD_BOARDING = 0x0A540813u, UD_MOVE_ICON = 0x38F16B8Du;
constexpr uint32_t UD_GAUGE = 0x95FAE851u, UD_GAUGE_BAR = 0x1A878E7Du, UD_STRENGTH = 0xFF793740u,
                   UD_FUEL = 0x6E41FC27u, UD_MAX = 0x27F8E2FCu, UD_FUEL_GAUGE = 0x2F508C23u,
                   UD_FUEL_BAR = 0xCD0B5267u, UD_EXP_GAUGE = 0x7BF4897Du;
constexpr uint32_t UD_JAM_OFF = 0xDF65E563u, UD_JAM_ON = 0x860C6DC5u, UD_CHARA_NAME = 0x2A8EAD4Eu,
                   UD_PORTRAIT = 0xA165D498u;
constexpr uint32_t UD_MOVE_BLOCK = 0x9049BEE2u, UD_SIGHT_ROW = 0x188F5122u, UD_ATTACK_ROW = 0x9B5FF8C9u;
constexpr uint32_t UD_PACK = 0x5FDD8435u, UD_SLOTS = 0x8E6FBD41u;
constexpr uint32_t UD_SLOT_ICON = 0xFAB7EDB6u, UD_SLOT_NAME = 0xB9670ED3u, UD_SLOT_COUNT = 0xD798811Au,
                   UD_SLOT_AMMO = 0xDE71EFF7u;
constexpr uint32_t UD_CARGO_NAME = 0x950BD246u, UD_CARGO_COUNT = 0x8E7F3A27u;
constexpr uint32_t UD_PAGING = 16u | 32u;

// The page's own weapon: a copy that never gives back the alternate-weapon
// record the troop's weapon (or a built weapon) still holds.
struct DetailPageWeapon
{
    ov::model::WeaponInfoAddSkill_t w;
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

void UdLayoutEvent(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<SLGUnitDetail*>(data)->OnLayoutEvent(event);
}

void UdListEvent(int event, int, int, void* data)
{
    static_cast<SLGUnitDetail*>(data)->OnListEvent(event);
}

} // namespace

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
        const int scroll = std::max(0, list->GetScrollRow());
        for (int i = 0; i < list->GetRowCount(); ++i) {
            UIBaseObject* cell = list->GetCell(i);
            const size_t k = size_t(scroll + i);
            if (!cell || k >= shownTroops_.size() || !shownTroops_[k] || !shownTroops_[k]->GetWeaponInfo())
                break;
            const ov::model::WeaponInfoAddSkill_t* w = shownTroops_[k]->GetWeaponInfo();
            char name[64];
            std::snprintf(name, sizeof name, "%s", w->name ? w->name : "");
            tacdlg::SetText(cell->FindById(UD_CELL_NAME, false), name);
        }
    }
    BuildPage();
}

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
        std::snprintf(name, sizeof name, "WEAPON_DURA_%02d", i);
        UIBaseObject* row = tacdlg::RootNamed(L, name);
        if (!row)
            continue;
        const int strength = troop.members[size_t(i - 1)];
        hud::SetTroopIcon(row->FindById(0xA3646335u, false), side, troopIndex);
        tacdlg::SetNumber(row->FindById(0x70DA7273u, false), strength);
        SetUITreeVisible(row, strength != 0, true);
    }
    const int sum = troop.SumMembers(), full = int(W.strengthPerMember) * int(W.members);
    UIBaseObject* strength = Root(L, UD_STRENGTH);
    tacdlg::SetFill(Below(Root(L, UD_GAUGE), UD_GAUGE_BAR), full > 0 ? float(sum) / float(full) : 0.0f);
    tacdlg::SetNumber(strength, sum);
    tacdlg::SetNumber(Below(strength, UD_MAX), full);
    UIBaseObject* fuel = Root(L, UD_FUEL);
    tacdlg::SetFill(Below(Root(L, UD_FUEL_GAUGE), UD_FUEL_BAR), float(troop.GetFuelPercent(*doc)) / 100.0f);
    tacdlg::SetNumber(fuel, troop.fuel);
    tacdlg::SetNumber(Below(fuel, UD_MAX), W.GetArmsFuel(troop.armamentSet));
    tacdlg::SetFill(Below(Root(L, UD_EXP_GAUGE), UD_GAUGE_BAR), troop.GetLevelProgress());
    tacdlg::Show(Root(L, UD_JAM_OFF), troop.blinded == 0);
    tacdlg::Show(Root(L, UD_JAM_ON), troop.blinded != 0);

    // The character block.
    if (troop.HasCharacter()) {
        const ov::model::CharacterRecord& c = doc->corps().getCharacterRecord(troop.GetCharacterIndex());
        const std::string name(c.name.data(), strnlen(c.name.data(), c.name.size()));
        tacdlg::SetText(Root(L, UD_CHARA_NAME), name.c_str());
    } else {
        tacdlg::SetText(Root(L, UD_CHARA_NAME), "");
    }

    // Movement block and ranges: blocks the layout does not hold are absent.
    if (UIBaseObject* move = Root(L, UD_MOVE_BLOCK)) {
        tacdlg::SetNumber(move->FindById(0xBD374187u, false), W.GetArmsParam0(troop.armamentSet));
        tacdlg::SetNumber(move->FindById(0x3E98C255u, false), W.GetArmsParam3(troop.armamentSet));
    }
    for (int k = 1; k <= 5; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "UD_SIGHT_%d", k);
        tacdlg::SetNumber(tacdlg::BelowNamed(Root(L, UD_SIGHT_ROW), name), troop.GetSightRange(*doc, k));
        std::snprintf(name, sizeof name, "UD_ATTACK_%d", k);
        tacdlg::SetNumber(tacdlg::BelowNamed(Root(L, UD_ATTACK_ROW), name), W.attackRange[k]);
    }

    // Cargo compartments.
    for (int c = 1; c <= 8; ++c) {
        char name[24];
        std::snprintf(name, sizeof name, "UD_CARGO_%d", c);
        UIBaseObject* row = tacdlg::RootNamed(L, name);
        if (!row)
            continue;
        SetUITreeVisible(row, false, true);
        if (BoardingIconOf(W.cargoMask[c - 1]) == 0)
            continue;
        int cargoSide = side;
        const int entry = troop.GetCargoEntry(c - 1, cargoSide);
        if (entry != 0 && doc->sides().isTroopIndexValid(cargoSide, entry - 1)) {
            const ov::model::TroopRecord& carried = doc->sides().getTroopChecked(cargoSide, entry - 1);
            SetUITreeVisible(row, true, true);
            tacdlg::SetText(row->FindById(UD_CARGO_NAME, false), hud::TroopName(carried));
            tacdlg::SetNumber(row->FindById(UD_CARGO_COUNT, false), carried.CountMembers());
        } else {
            tacdlg::Show(row->FindById(UD_CARGO_NAME, false), false);
            tacdlg::SetNumber(row->FindById(UD_CARGO_COUNT, false), W.cargoCapacity[c - 1]);
        }
    }
    UdPicture(Root(L, UD_PACK), "/UI/ICN/ICN_PACK%d_CSR.QVA", troop.armamentSet + 1);

    // Weapon slots.
    if (UIListObject* slots = UdList(L, UD_SLOTS)) {
        for (int i = 0; i < 5; ++i) {
            UIBaseObject* cell = slots->GetCell(i);
            if (!cell)
                break;
            const bool present = W.slots[i].armsNumber > 0;
            SetUITreeVisible(cell, present, true);
            if (!present)
                continue;
            const ov::model::ArmamentRecord& E = W.GetEntryConst(i);
            UdPicture(cell->FindById(UD_SLOT_ICON, false), "/UI/ICN/ARM/ICN_ARM_%03d.QVA", E.kind + 1);
            tacdlg::SetText(cell->FindById(UD_SLOT_NAME, false), E.name ? E.name : "");
            tacdlg::SetNumber(cell->FindById(UD_SLOT_COUNT, false), W.slots[i].slotCount);
            tacdlg::SetNumber(cell->FindById(UD_SLOT_AMMO, false), troop.GetAmmo(*doc, i));
        }
    }
}

void SLGUnitDetail::OnLayoutEvent(int event)
{
    if (event == 9) {
        if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
            if (AWindow* w = screen->FindChild(67))
                w->Close(0);
        return;
    }
    if (event == 11)
        if (const PadRecord* pad = p_pad_get_state(0))
            OnPadBits(pad->triggered);
}

void SLGUnitDetail::OnPadBits(uint32_t triggered)
{
    if (triggered & UD_PAGING) {
        transformView_ = !transformView_;
        BuildPage();
    }
}

void SLGUnitDetail::OnListEvent(int event)
{
    if (event == 1 || event == 2) {
        RefreshList();
    } else if (event == 4 && layout_) {
        layout_->SetAnimState(4, true);
    }
}

SLGUnitDetailWindow::~SLGUnitDetailWindow() = default;

void SLGUnitDetailWindow::Open(int arg)
{
    GWindow::Open(arg);
    SetVisible(true);
    detail_ = std::make_unique<SLGUnitDetail>();
    detail_->Create();
    releasePending_ = false;
    tacdlg::TakeFocus(this);
    tacdlg::SuspendScreenFooter(this);
    p_se_play(3, 0);
}

void SLGUnitDetailWindow::Close(int arg)
{
    GWindow::Close(arg);
    SetVisible(false);
    tacdlg::GiveFocusBack(this);
    tacdlg::ResumeScreenFooter(this);
    p_se_play(4, 0);
    releasePending_ = true;
}

void SLGUnitDetailWindow::FrameWork(uint32_t)
{
    if (releasePending_) {
        detail_.reset();
        releasePending_ = false;
    }
}
