/*
 * Lets the player step through the armament packs of one troop and sends the chosen pack number
 * back through an event. TakeRequest finds the troop, SetTroop and Open prepare the page, and
 * ShowPack redraws it for each pack looked at. cursorPack_ is the pack on display, while
 * chosenPack_ is the answer and takes over the cursor on a confirm. Input handlers merely raise
 * closeRequest_; FrameWork then calls Close, which sends the answer and gives focus and footer
 * back to the screen.
 */
#include "tactical_windows/weapon_change_window.h"

#include "app/dialog_sound.h"
#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/rule_options.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/rule_options.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "rules/battle/battle_calc.h"
#include "tactical_windows/dialog_rules.h"
#include "tactical_windows/dialog_support.h"
#include "tactics/tac_document.h"

#include "tactical_windows/hud_support.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

constexpr uint32_t PACK_ROW_ICON = 0xDD4A54B8u;

constexpr const char* PACK_LAYOUT = "UI/551_SLG_WIN_ARMSCHANGE.MNU";
constexpr int PACK_LAYER = 6;
// These are single bits of the pressed mask, so several may be set at once. HandlePackPad tests
// decide first, then cancel, then the arrows.
constexpr uint32_t PACK_DECIDE = 0x4, PACK_CANCEL = 0x2, PACK_LEFT = 0x100, PACK_RIGHT = 0x400;
constexpr uint32_t PACK_WEAPON_NAME = 0xFA5644C5u, PACK_ROWS = 0x9F6A4776u;
constexpr uint32_t PACK_ROW_NAME = 0x7BB74D6Du, PACK_ROW_AMMO = 0x7459BB71u;
constexpr uint32_t PACK_FUEL = 0x66170BD3u, PACK_RANGE = 0x7081C641u, PACK_PARAM3 = 0x2035CBB7u;
constexpr uint32_t PACK_COST = 0xAFBB2314u, PACK_COLUMNS = 0xE440DF7Du;
constexpr uint32_t PACK_KEY_TEXT = 0x4A6A7470u;

} // namespace

GWinWeaponChange::GWinWeaponChange(int width, int height, int x, int y) : TacUnitDialog(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(PACK_LAYOUT, PACK_LAYER);
    footer_ = std::make_unique<CFooterUtil>();
    const int ids[] = {2};
    const int layers[] = {3};
    footer_->Init(1, ids, this, 1, FOOTER_OWNER_WINDOW, layers);
    const FooterEntry entries[] = {tacdlg::Entry(1, "OK"), tacdlg::Entry(2, "CANCEL")};
    footer_->SetMenuEntries(0, 2, 2, entries);
}

void GWinWeaponChange::OnCreate()
{
    SetPos(0, 0);
    SetBasePos(110, 34);
    cursorPack_ = 0;
}

std::array<bool, 4> GWinWeaponChange::Usable() const
{
    std::array<bool, 4> u{};
    // Without a troop or its weapon all four entries stay false, so no column can be picked.
    const ov::model::WeaponInfo_t* w = troop_ ? tacdoc::TroopWeapon(*troop_) : nullptr;
    for (int p = 0; p < 4; ++p)
        u[size_t(p)] = w && w->HasLoadoutSet(p);
    return u;
}

int GWinWeaponChange::ChangeCost(int pack) const
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    const ov::model::WeaponInfo_t* w = troop_ ? tacdoc::TroopWeapon(*troop_) : nullptr;
    // The cost is also 0 when there is no document, troop or weapon, so a 0 does not prove that
    // the change is free under the rules.
    if (!doc || !w || doc->turn().getRuleOption(ov::model::kOption7SupplyCostsFunds) == 0)
        return 0;
    int cost = 0;
    // The sum runs over the used slots and takes the pack's full ammunition per slot, not the
    // difference from what the troop carries now. The troop's member count and the weapon's full
    // count go in as well.
    for (int s = 0; s < 5; ++s)
        if (w->IsSlotUsed(s))
            cost += tacdlg::SlotChangeCost(ov::rules::ArmsCost(*doc, *w, s), w->GetSetAmmo(pack, s),
                                           troop_->CountMembers(), w->GetMemberCount());
    return cost;
}

void GWinWeaponChange::ShowPack(int pack)
{
    const ov::model::WeaponInfo_t* w = troop_ ? tacdoc::TroopWeapon(*troop_) : nullptr;
    if (!w || !layout_)
        return;
    UIBaseObject* rows = tacdlg::Root(layout_, PACK_ROWS);
    for (int r = 0; r < 5; ++r) {
        char name[16];
        std::snprintf(name, sizeof name, "ROW_%d", r);
        UIBaseObject* row = tacdlg::BelowNamed(rows, name);
        // Rows of unused slots are hidden and keep their old texts, which are written again once a
        // weapon uses the slot.
        tacdlg::Show(row, w->IsSlotUsed(r));
        if (w->IsSlotUsed(r)) {
            tacdlg::SetText(tacdlg::Below(row, PACK_ROW_NAME), w->GetSlotName(r));
            tacdlg::SetNumber(tacdlg::Below(row, PACK_ROW_AMMO), w->GetSetAmmo(pack, r));
            hud::SetArmamentIcon(tacdlg::Below(row, PACK_ROW_ICON), w->number, r);
        }
    }
    tacdlg::SetNumber(tacdlg::Root(layout_, PACK_FUEL), w->GetArmsFuel(pack), "%3d");
    tacdlg::SetNumber(tacdlg::Root(layout_, PACK_RANGE), w->GetArmsParam0(pack), "%2d");
    tacdlg::SetNumber(tacdlg::Root(layout_, PACK_PARAM3), w->GetArmsParam3(pack), "%2d");
    tacdlg::SetNumber(tacdlg::Root(layout_, PACK_COST), ChangeCost(pack));
    UIBaseObject* columns = tacdlg::Root(layout_, PACK_COLUMNS);
    const std::array<bool, 4> usable = Usable();
    for (int c = 0; c < 4; ++c) {
        char anim[32], cursor[32];
        std::snprintf(anim, sizeof anim, "ICN_PACK%d_CSR_ANIM", c + 1);
        std::snprintf(cursor, sizeof cursor, "ICN_PACK%d_CSR", c + 1);
        // The animation marks each usable pack, while the cursor mark below needs the pack to be
        // usable and on display. A troop whose own pack is not usable therefore shows no cursor at
        // first.
        tacdlg::Show(tacdlg::BelowNamed(columns, anim), usable[size_t(c)]);
        tacdlg::Show(tacdlg::BelowNamed(columns, cursor), usable[size_t(c)] && c == pack);
    }
}

void GWinWeaponChange::SetTroop(ov::model::TroopRecord* troop)
{
    troop_ = troop;
    // This draws the troop's present pack but does not move the cursor. Open sets cursor and
    // choice to that pack, so it has to follow.
    if (troop_)
        ShowPack(troop_->armamentSet);
    chosenPack_ = cursorPack_;
}

void GWinWeaponChange::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    // The first word packs both numbers: 0x00050002 means side 2 and troop index 5.
    const int side = int(request.a & 0xFFFF), index = int((request.a >> 16) & 0xFFFF);
    ov::model::TroopRecord* t = tacdoc::Troop(side, index);
    SetEvent(ev);
    if (!t || !tacdoc::TroopWeapon(*t)) {
        tacdlg::Release(event_); // no troop to show: the sender keeps its start answer
        return;
    }
    SetTroop(t);
    Open(0);
}

void GWinWeaponChange::Open(int mode)
{
    closeRequest_ = false;
    // The choice starts as the troop's present pack, and a cancel leaves it untouched, so a cancel
    // answers with that pack.
    cursorPack_ = chosenPack_ = troop_ ? troop_->armamentSet : 0;
    isOpen_ = true;
    packCount_ = 0;
    for (bool u : Usable())
        packCount_ += u ? 1 : 0;
    tacdlg::OpenLayout(layout_);
    if (troop_)
        if (const ov::model::WeaponInfo_t* w = tacdoc::TroopWeapon(*troop_))
            tacdlg::SetText(tacdlg::Root(layout_, PACK_WEAPON_NAME), w->name);
    ShowPack(cursorPack_);
    GWindow::Open(mode);
    footer_->Select(0);
    footer_->EnableCurrentInput();
    footer_->ResumeCurrent();
    tacdlg::TakeFocus(this);
    tacdlg::SuspendScreenFooter(this);
    tacdlg::SetScreenKeyText(this, PACK_KEY_TEXT);
}

void GWinWeaponChange::Close(int mode)
{
    isOpen_ = false;
    GWindow::Close(mode);
    if (event_) {
        // The answer has to be set before the event is released, or the sender could go on with
        // its start answer.
        event_->setAnswer(chosenPack_);
        tacdlg::Release(event_);
    }
    footer_->Withdraw(); // leaves with the window: a paused bar still draws
    tacdlg::ResumeScreenFooter(this);
    tacdlg::GiveFocusBack(this);
    closeRequest_ = false;
    tacdlg::CloseLayout(layout_);
}

int GWinWeaponChange::HandlePackPad(uint32_t pressed)
{
    if (!IsVisible())
        return -1;
    if (pressed & PACK_DECIDE) {
        // The cursor becomes the answer here and nowhere else while the dialog is open. The window
        // stays up until FrameWork sees closeRequest_.
        chosenPack_ = cursorPack_;
        closeRequest_ = true;
        PlayDialogSound(307);
    } else if (pressed & PACK_CANCEL) {
        closeRequest_ = true;
        PlayDialogSound(4);
    } else if (pressed & (PACK_RIGHT | PACK_LEFT)) {
        // If both arrow bits are set, right wins. StepPack gets the usable packs so that the step
        // can pass over the others.
        cursorPack_ = tacdlg::StepPack(Usable(), cursorPack_, (pressed & PACK_RIGHT) ? 1 : -1);
        ShowPack(cursorPack_);
        PlayDialogSound(309);
    }
    return 0;
}

int GWinWeaponChange::ProcessPad()
{
    if (!IsVisible())
        return -1;
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return 0;
    return ProcessPressed(pad->triggered, pad->pointerX, pad->pointerY);
}

int GWinWeaponChange::ProcessPressed(uint32_t pressed, int pointerX, int pointerY)
{
    if (!IsVisible())
        return -1;
    // Presses without the decide bit go straight to HandlePackPad. A decide press is kept from it,
    // since there it would confirm and close the dialog instead of moving the cursor.
    if (!(pressed & PACK_DECIDE))
        return HandlePackPad(pressed);
    // A decide press (a click or the key) picks the usable pack column under the pointer.
    UIBaseObject* columns = tacdlg::Root(layout_, PACK_COLUMNS);
    const std::array<bool, 4> usable = Usable();
    for (int c = 0; c < 4; ++c) {
        // Skipping unusable columns before the hit test means that a click on one changes nothing
        // and makes no sound.
        if (!usable[size_t(c)])
            continue;
        char name[32];
        // The layout numbers its columns from 1, so pack 0 is looked up as COLUMN_ICN_PACK_01.
        std::snprintf(name, sizeof name, "COLUMN_ICN_PACK_0%d", c + 1);
        bool area = false;
        UIBaseObject* column = tacdlg::BelowNamed(columns, name);
        if (column && column->HitTest(float(pointerX), float(pointerY), true, &area)) {
            cursorPack_ = c;
            ShowPack(cursorPack_);
            PlayDialogSound(309);
            break;
        }
    }
    return 0;
}

void GWinWeaponChange::OnPCFooterCallback(void*, int, int button, int, int)
{
    // The footer's buttons 7 and 8 are the steps; 1 and 2 decide and cancel.
    const PadRecord* r = FooterButtonToPadInput(button);
    // A button without a pad record becomes an empty mask, which HandlePackPad ignores. This path
    // does pass the decide bit on, so it is the one that can confirm.
    HandlePackPad(r ? r->triggered : 0);
}

int GWinWeaponChange::ProcessPointer()
{
    if (!IsVisible())
        return -1;
    if (IsPointerOver())
        GetFocusChildPointerId();
    return GetId();
}

void GWinWeaponChange::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    // Close clears closeRequest_, so one request closes the window once.
    if (IsActive() && closeRequest_)
        Close(0);
}

}  // namespace ov::tactical_windows
