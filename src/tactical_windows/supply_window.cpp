/*
 * Runs one question window with two faces: supply offers fuel and ammunition for a troop, repair
 * offers mending and refilling its members. TakeRequest stores the caller's record and the reply
 * event, and Open works out which options are allowed and draws the page. Pad, footer buttons and
 * list clicks change option_, a two-bit choice: bit 0 is fuel or repair, bit 1 is ammunition or
 * replenishment, so 3 is both. Each change is written straight into the caller's record, so that
 * record must stay alive until Close drops it. Close then releases the event.
 */
#include "tactical_windows/supply_window.h"

#include "model/game_messages.h"

#include "app/dialog_sound.h"
#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "host/kernel/kernel.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "rules/battle/battle_calc.h"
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

constexpr const char* SUPPLY_LAYOUT = "UI/554_SLG_WIN_SUPPLYDIALOG.MNU";
constexpr const char* REPAIR_LAYOUT = "UI/555_SLG_WIN_REPAIRDIALOG.MNU";
constexpr int SUPPLY_LAYER = 6;
// Bits of a pad record's triggered field. Footer buttons are turned into the same records, so both
// input paths share these masks.
constexpr uint32_t SUPPLY_DECIDE = 0x4, SUPPLY_CANCEL = 0x2, SUPPLY_LEFT = 0x100, SUPPLY_RIGHT = 0x400;

constexpr uint32_t SUPPLY_MENU = 0xD83FA48Eu, SUPPLY_NAME = 0x6C7A4562u;
constexpr uint32_t SUPPLY_NOW = 0xEC0670ADu, SUPPLY_AFTER = 0x16094DCEu;
constexpr uint32_t SUPPLY_COST = 0x98E5AB77u, SUPPLY_FUNDS_AFTER = 0xCFED9673u;
constexpr uint32_t ROW_AMMO = 0x7459BB71u, ROW_NAME = 0x7BB74D6Du, ROW_ICON = 0xDD4A54B8u;
constexpr uint32_t CELL_UNIT = 0x8ACA7A3Cu, CELL_OUTLINE = 0x3458A7DEu;
// Looked up below an already found panel or cell, never from the root, so one id serves both the
// now and after sides. GAUGE_BAR is also the strength bar of the repair cells.
constexpr uint32_t GAUGE_BAR = 0xCD0B5267u, GAUGE_MAX = 0x27E72920u, GAUGE_CURRENT = 0xDC9436F1u;
constexpr uint32_t REPAIR_MENU = 0xAF389418u, REPAIR_NAME = 0xD9FB4E62u;
constexpr uint32_t REPAIR_COST = 0x887DAE04u, REPAIR_FUNDS_AFTER = 0xAD0A1904u;
constexpr uint32_t REPAIR_BEFORE = 0xE068D311u, REPAIR_AFTER = 0x0D6245E5u;
constexpr uint32_t CELL_STRENGTH = 0x84B8A23Eu, CELL_FULL = 0x0B8B62F4u;

// Option cursor marks: "CURSOR_%d" (1-3) below a menu.
void MarkOption(UIBaseObject* menu, int option)
{
    // Option 0 matches no mark, so passing it hides all three.
    for (int o = 1; o <= 3; ++o) {
        char name[16];
        std::snprintf(name, sizeof name, "CURSOR_%d", o);
        tacdlg::Show(tacdlg::BelowNamed(menu, name), o == option);
    }
}

ov::model::TroopRecord* TroopOf(int side, int index)
{
    return tacdoc::Troop(side, index);
}

UIListObject* OptionListOf(UIPlayer* layout)
{
    // Null when there is no layout or when its object 0 is not a list. Callers test the result and
    // then do nothing.
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(0)) : nullptr;
}

// The option menus: a click on an option (its column) decides it.
void SupplyMenuEvent(int event, int item, int, void* data)
{
    OutputDebugStringA("\ncallback GWinSupply::CallbackMenu");
    if (event == UI_LIST_EVENT_DECIDE)
        static_cast<GWinSupply*>(data)->OnMenuDecided(false, item);
    // The supply list's callback passes false and the repair list's passes true, so OnMenuDecided
    // can tell which menu was clicked.
    OutputDebugStringA("-");
}

void RepairMenuEvent(int event, int item, int, void* data)
{
    OutputDebugStringA("\ncallback GWinSupply::CallbackRepairMenu");
    if (event == UI_LIST_EVENT_DECIDE)
        static_cast<GWinSupply*>(data)->OnMenuDecided(true, item);
    OutputDebugStringA("-");
}

void HookOptionList(UIPlayer* layout, UIListEventFn fn, void* data)
{
    if (UIListObject* list = OptionListOf(layout)) {
        // The callbacks cast data straight back to GWinSupply*, so it must be passed as exactly
        // that type; a base class pointer sent through void* could come back wrong.
        list->SetListEventFn(fn, data);
        list->SetPointerInput(1);
    }
}

// The option list's cursor stands on the chosen option (none: the first).
void FollowOption(UIPlayer* layout, int option)
{
    if (UIListObject* list = OptionListOf(layout))
        list->SetCursor(0, option >= 1 && option <= 3 ? option - 1 : 0, 0, 0, true);
}

} // namespace

// The panel owns the repair layout from here to its destructor. It also holds the member counts
// that BuildRepairPage fills in.
RepairDialogPanel::RepairDialogPanel()
{
    layout_ = CreateLayoutOnLayer(REPAIR_LAYOUT, SUPPLY_LAYER);
    tacdlg::Show(tacdlg::RootNamed(layout_, "ICN_KEY_CANCELL_TXT"), false);
    tacdlg::Show(tacdlg::RootNamed(layout_, "ICN_KEY_DECISION_TXT"), false);
}

RepairDialogPanel::~RepairDialogPanel()
{
    DeleteLayout(layout_);
}

GWinSupply::GWinSupply(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(SUPPLY_LAYOUT, SUPPLY_LAYER);
    tacdlg::Show(tacdlg::RootNamed(layout_, "ICN_KEY_CANCELL_TXT"), false);
    tacdlg::Show(tacdlg::RootNamed(layout_, "ICN_KEY_DECISION_TXT"), false);
    footer_ = std::make_unique<CFooterUtil>();
    const int ids[] = {2};
    footer_->Init(1, ids, this, 1, FOOTER_OWNER_WINDOW, nullptr);
    const FooterEntry entries[] = {tacdlg::Entry(1, "OK"), tacdlg::Entry(2, "CANCEL")};
    footer_->SetMenuEntries(0, 2, 2, entries);
    // The panel must exist before the hooks below, because the second one asks it for its layout.
    panel_ = std::make_unique<RepairDialogPanel>();
    HookOptionList(layout_, SupplyMenuEvent, this);
    HookOptionList(panel_->Layout(), RepairMenuEvent, this);
}

GWinSupply::~GWinSupply()
{
    // Only the supply layout is deleted here; the repair layout goes with panel_.
    DeleteLayout(layout_);
}

// Sets one mode and clears the other, as SetSupplyRequest does in reverse. The rest of the class
// tells its mode by which pointer is set, so both must never be set together. The record is only
// borrowed.
void GWinSupply::SetRepairRequest(ov::rules::SupplyRecord* request)
{
    repair_ = request;
    supply_ = nullptr;
}

void GWinSupply::SetSupplyRequest(ov::rules::SupplyDialogRecord* request)
{
    supply_ = request;
    repair_ = nullptr;
}

void GWinSupply::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    if (request.message == ov::MSG_SUPPLY_DIALOG)
        SetRepairRequest(reinterpret_cast<ov::rules::SupplyRecord*>(request.a));
    else
        SetSupplyRequest(reinterpret_cast<ov::rules::SupplyDialogRecord*>(request.a));
    // Stored before the empty test, because that path releases the event without opening the
    // window.
    SetReplyEvent(ev);
    if (!repair_ && !supply_) {
        tacdlg::Release(event_); // nothing to ask about
        return;
    }
    Open(0);
}

int GWinSupply::Funds() const
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    // Without a request the side is -1 and the result is 0. Only sides 0 to 7 are looked up.
    const int side = supply_ ? supply_->side : repair_ ? repair_->side : -1;
    return doc && side >= 0 && side < 8 ? doc->sides().getSide(side).funds : 0;
}

tacdlg::ServiceEntry GWinSupply::FuelEntry() const
{
    if (!supply_)
        return {};
    // Entry 0 of the supply record is fuel; entries 1 to 3 are the ammunition that AmmoEntries
    // reads.
    return {supply_->entries[0].available != 0, supply_->entries[0].cost};
}

std::array<tacdlg::ServiceEntry, 3> GWinSupply::AmmoEntries() const
{
    std::array<tacdlg::ServiceEntry, 3> a{};
    for (int k = 0; supply_ && k < 3; ++k)
        a[size_t(k)] = {supply_->entries[size_t(k + 1)].available != 0, supply_->entries[size_t(k + 1)].cost};
    return a;
}

// Prices any option, not just the chosen one, so BuildRepairPage can compare all four. Without a
// request, document, troop or weapon it returns an empty result.
tacdlg::RepairCost GWinSupply::RepairOf(int option) const
{
    if (!repair_)
        return {};
    ov::model::KVORDocument* doc = tacdoc::Doc();
    ov::model::TroopRecord* t = TroopOf(repair_->side, repair_->index);
    const ov::model::WeaponInfo_t* w = t ? tacdoc::TroopWeapon(*t) : nullptr;
    if (!doc || !w)
        return {};
    const int members = w->GetMemberCount();
    // A weapon that reports no members is priced as having one, so CalcCost is never given zero or
    // less here.
    const int unit = w->CalcCost(*doc, 100, 1, members > 0 ? members : 1);
    return tacdlg::RepairCostOf(option, unit, repair_->repair, w->strengthPerMember, repair_->replenish,
                                Funds());
}

int GWinSupply::CurrentCost() const
{
    if (repair_)
        return RepairOf(option_).cost;
    return tacdlg::SupplyCostOf(option_, FuelEntry(), AmmoEntries());
}

// Relies on memberCount from the last BuildRepairPage. With 6 members and 2 added by the current
// option it gives 8.
int GWinSupply::MembersAfter() const
{
    return panel_->memberCount + (repair_ ? RepairOf(option_).added : 0);
}

void GWinSupply::Open(int mode)
{
    GWindow::Open(mode);
    // Each mode shows its own page: the supply layout stays closed in repair mode.
    if (supply_)
        tacdlg::OpenLayout(layout_);
    enabled_.fill(false);
    option_ = 0;
    tacdlg::SupplyOptions o;
    if (repair_) {
        // Funds play no part in which repair options are offered; RepairOf passes them in when it
        // works out cost and added members. Supply options are checked against the funds right
        // here.
        o = tacdlg::RepairOptionsOf(repair_->repair, repair_->replenish);
        repair_->repairAnswer = o.enabled[1] ? 1 : 0;
        repair_->replenishAnswer = o.enabled[2] ? 1 : 0;
    } else if (supply_) {
        o = tacdlg::SupplyOptionsOf(FuelEntry(), AmmoEntries(), Funds());
    }
    enabled_ = o.enabled;
    option_ = o.option;
    // The chosen flags follow the option offered, so a decide never takes
    // more than the funds cover together.
    if (supply_)
        WriteSupplyChoice();
    // Must follow the setting of option_, because the pages take their costs and after values from
    // it.
    Refresh();
    footer_->Select(0);
    footer_->ResumeCurrent();
    footer_->EnableCurrentInput();
    tacdlg::SuspendScreenFooter(this);
    tacdlg::TakeFocus(this);
}

void GWinSupply::Close(int mode)
{
    GWindow::Close(mode);
    DrawContents(0);
    // The request pointer still picks the layout here, which is why both pointers are cleared only
    // at the end.
    tacdlg::CloseLayout(repair_ ? panel_->Layout() : layout_);
    if (event_) {
        tacdlg::Release(event_);
        tacdlg::GiveFocusBack(this);
    }
    tacdlg::ResumeScreenFooter(this);
    footer_->Withdraw(); // leaves with the window: a paused bar still draws
    supply_ = nullptr;
    repair_ = nullptr;
}

void GWinSupply::Refresh()
{
    if (repair_) {
        tacdlg::OpenLayout(panel_->Layout());
        BuildRepairPage();
    } else if (supply_) {
        BuildSupplyPage();
    }
}

int GWinSupply::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    // The decide bit is removed from pad input, so a decide gets through by way of
    // OnPCFooterCallback. Cancel, left and right work from the pad directly.
    return HandleInput((pad ? pad->triggered : 0) & ~SUPPLY_DECIDE);
}

// Handles one action per call: decide wins over cancel, and cancel over a step. Returns -1 while
// the window is hidden, otherwise 0, even when nothing was pressed.
int GWinSupply::HandleInput(uint32_t pressed)
{
    if (!IsVisible())
        return -1;
    if (pressed & SUPPLY_DECIDE) {
        const int option = option_;
        // No answer is written here, since the record already holds the current option. Deciding
        // on option 0 plays the same sound as a cancel.
        Close(0);
        PlayDialogSound(option != 0 ? 2 : 4);
    } else if (pressed & SUPPLY_CANCEL) {
        // The answers must be zeroed before Close, which drops the record pointers.
        // FollowMenuCursor needs those pointers too.
        option_ = 0;
        if (repair_) {
            repair_->repairAnswer = 0;
            repair_->replenishAnswer = 0;
        } else if (supply_) {
            for (auto& e : supply_->entries)
                e.chosen = 0;
        }
        FollowMenuCursor();
        Close(0);
        PlayDialogSound(4);
    } else if (pressed & (SUPPLY_RIGHT | SUPPLY_LEFT)) {
        // Right wins if both directions are pressed. A negative result means there is no option to
        // step to, so neither the choice nor the sound changes.
        const int next = tacdlg::StepOption(enabled_, option_, (pressed & SUPPLY_RIGHT) ? 1 : -1);
        if (next >= 0) {
            option_ = next;
            ApplyOption();
        }
    }
    return 0;
}

void GWinSupply::OnPCFooterCallback(void*, int, int button, int, int)
{
    const PadRecord* r = FooterButtonToPadInput(button);
    // A button with no pad record counts as no press.
    HandleInput(r ? r->triggered : 0);
}

void GWinSupply::OnMenuDecided(bool repairMenu, int item)
{
    const int option = item + 1;
    // The range test must come first, as it guards the index into enabled_. A click on the option
    // already chosen does nothing and plays no sound.
    if (option < 1 || option > 3 || !enabled_[size_t(option)] || option == option_)
        return;
    if (repairMenu != (repair_ != nullptr))
        return; // a menu of the other mode
    option_ = option;
    ApplyOption();
}

void GWinSupply::ApplyOption()
{
    if (repair_) {
        // Splits the option into its two bits: option 2 gives repair 0 and replenish 1, option 3
        // sets both.
        repair_->repairAnswer = uint8_t(option_ & 1);
        repair_->replenishAnswer = uint8_t((option_ >> 1) & 1);
        BuildRepairPage();
    } else if (supply_) {
        WriteSupplyChoice();
        BuildSupplyPage();
    }
    PlayDialogSound(307);
}

// Needs a supply request. Copies the available value instead of writing 1, so an entry that is not
// available stays unchosen: with available 1, 0, 1, 0, option 2 writes 0, 0, 1, 0 and option 3
// writes 1, 0, 1, 0.
void GWinSupply::WriteSupplyChoice()
{
    supply_->entries[0].chosen = (option_ & 1) ? supply_->entries[0].available : 0;
    for (int k = 1; k < 4; ++k)
        supply_->entries[size_t(k)].chosen = (option_ & 2) ? supply_->entries[size_t(k)].available : 0;
}

void GWinSupply::FollowMenuCursor()
{
    // The menu of the inactive mode is given option 0, which clears its marks and rests its list
    // cursor on the first column.
    MarkOption(tacdlg::Root(layout_, SUPPLY_MENU), supply_ ? option_ : 0);
    MarkOption(tacdlg::Root(panel_->Layout(), REPAIR_MENU), repair_ ? option_ : 0);
    FollowOption(layout_, supply_ ? option_ : 0);
    FollowOption(panel_->Layout(), repair_ ? option_ : 0);
}

void GWinSupply::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    // Repeated each visible frame, so the list cursor returns to option_ even after a click that
    // OnMenuDecided turned down.
    if (IsVisible())
        FollowMenuCursor();
}

// Draws nothing itself: it lets only the layout of the active mode take input, and blocks both
// when there is no request.
void GWinSupply::DrawContents(uint32_t)
{
    if (layout_)
        layout_->SetInputBlocked(!supply_);
    if (panel_->Layout())
        panel_->Layout()->SetInputBlocked(!repair_);
}

void GWinSupply::BuildSupplyPage()
{
    ov::model::TroopRecord* t = supply_ ? TroopOf(supply_->side, supply_->index) : nullptr;
    const ov::model::WeaponInfo_t* w = t ? tacdoc::TroopWeapon(*t) : nullptr;
    ov::model::KVORDocument* doc = tacdoc::Doc();
    // Leaves the page as it was if the troop, its weapon or the document cannot be found.
    if (!t || !w || !doc)
        return;
    fuelCapacity_ = w->GetArmsFuel(t->armamentSet);
    fuel_ = t->fuel;
    // Odd options include fuel. With 30 in the tank and a capacity of 80 the four values are 30,
    // 80, 30, 80.
    for (int o = 0; o < 4; ++o)
        fuelShown_[size_t(o)] = (o & 1) ? fuelCapacity_ : fuel_;
    tacdlg::SetText(tacdlg::Root(layout_, SUPPLY_NAME), t->displayName ? t->displayName : t->name.data());
    UIBaseObject* panels[2] = {tacdlg::Root(layout_, SUPPLY_NOW), tacdlg::Root(layout_, SUPPLY_AFTER)};
    for (int p = 0; p < 2; ++p) {
        const int fuel = p == 0 ? fuel_ : fuelShown_[size_t(option_)];
        tacdlg::SetNumber(tacdlg::Below(panels[p], GAUGE_CURRENT), fuel);
        tacdlg::SetNumber(tacdlg::Below(panels[p], GAUGE_MAX), fuelCapacity_);
        // The bar takes a share from 0 to 1, so 30 of 80 gives 0.375. A weapon without fuel
        // capacity gets an empty bar instead of a division by zero.
        tacdlg::SetFill(tacdlg::Below(panels[p], GAUGE_BAR),
                        fuelCapacity_ > 0 ? float(fuel) / float(fuelCapacity_) : 0.0f);
        for (int s = 0; s < 5; ++s) {
            char name[16];
            std::snprintf(name, sizeof name, "ROW_%d", s);
            UIBaseObject* row = tacdlg::BelowNamed(panels[p], name);
            const bool used = w->IsSlotUsed(s);
            tacdlg::Show(row, used);
            if (!used)
                continue;
            const int now = t->GetSlotAmmo(s);
            const int full = w->GetSetAmmo(t->armamentSet, s);
            // Only the after panel, and only with the ammunition bit set, shows the full load;
            // otherwise the row shows what the slot holds now.
            tacdlg::SetNumber(tacdlg::Below(row, ROW_AMMO), p == 1 && (option_ & 2) ? full : now);
            tacdlg::SetText(tacdlg::Below(row, ROW_NAME), w->GetSlotName(s));
            hud::SetArmamentIcon(tacdlg::Below(row, ROW_ICON), w->number, s);
        }
    }
    const int cost = CurrentCost();
    tacdlg::SetNumber(tacdlg::Root(layout_, SUPPLY_COST), cost);
    tacdlg::SetNumber(tacdlg::Root(layout_, SUPPLY_FUNDS_AFTER), Funds() - cost);
    FollowMenuCursor();
}

void GWinSupply::BuildRepairPage()
{
    ov::model::TroopRecord* t = repair_ ? TroopOf(repair_->side, repair_->index) : nullptr;
    const ov::model::WeaponInfo_t* w = t ? tacdoc::TroopWeapon(*t) : nullptr;
    UIPlayer* layout = panel_->Layout();
    // The document needs no test here, because RepairOf and Funds each check it themselves.
    if (!t || !w)
        return;
    const int F = w->strengthPerMember;
    panel_->slotCount = t->MemberSlotCount();
    // Must be set before the loop below and before MembersAfter is used, as both add to it.
    panel_->memberCount = t->CountMembers();
    for (int o = 0; o < 4; ++o)
        panel_->membersAfter[size_t(o)] = panel_->memberCount + RepairOf(o).added;
    const int after = panel_->membersAfter[size_t(option_)];
    tacdlg::SetText(tacdlg::Root(layout, REPAIR_NAME), t->displayName ? t->displayName : t->name.data());
    const int cost = CurrentCost();
    tacdlg::SetNumber(tacdlg::Root(layout, REPAIR_COST), cost);
    tacdlg::SetNumber(tacdlg::Root(layout, REPAIR_FUNDS_AFTER), Funds() - cost);
    UIBaseObject* before = tacdlg::Root(layout, REPAIR_BEFORE);
    UIBaseObject* afterList = tacdlg::Root(layout, REPAIR_AFTER);
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "CELL_%d", i);
        UIBaseObject* b = tacdlg::BelowNamed(before, name);
        UIBaseObject* a = tacdlg::BelowNamed(afterList, name);
        // With 6 members and 2 added, the before list shows cells 0 to 5 and the after list cells
        // 0 to 7.
        tacdlg::Show(b, i < panel_->memberCount);
        tacdlg::Show(a, i < after);
        const int strength = i < 10 ? t->members[size_t(i)] : 0;
        tacdlg::SetNumber(tacdlg::Below(b, CELL_STRENGTH), strength);
        tacdlg::SetNumber(tacdlg::Below(b, CELL_FULL), F);
        tacdlg::SetFill(tacdlg::Below(b, GAUGE_BAR), F > 0 ? float(strength) / float(F) : 0.0f);
        // Replenishing alone does not mend anyone: members already there keep their strength and
        // only the added ones are full. With F at 100 and a member at 40, option 2 shows 40 and a
        // bar of 0.4, while options 1 and 3 show 100.
        const bool keepsOwn = option_ == 2 && i < panel_->memberCount;
        const int shown = keepsOwn ? strength : F;
        tacdlg::SetNumber(tacdlg::Below(a, CELL_STRENGTH), shown);
        tacdlg::SetNumber(tacdlg::Below(a, CELL_FULL), F);
        tacdlg::SetFill(tacdlg::Below(a, GAUGE_BAR), F > 0 ? float(shown) / float(F) : 0.0f);
        hud::SetUnitPictures(tacdlg::Below(b, CELL_UNIT), tacdlg::Below(b, CELL_OUTLINE), w->pictureNumber);
        hud::SetUnitPictures(tacdlg::Below(a, CELL_UNIT), tacdlg::Below(a, CELL_OUTLINE), w->pictureNumber);
    }
    FollowMenuCursor();
}

}  // namespace ov::tactical_windows
