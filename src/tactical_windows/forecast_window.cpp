/*
 * Shows the forecast of a battle, lets the player change weapon slot or doubling skill, and shows
 * the members' strength again once the battle is over. TakeRequest sets mode and record and opens
 * the window; pad and footer input meet in HandlePad, which recalculates or closes, and Close
 * answers the waiting event. The shared shown record keeps the figures between forecast and
 * re-show, which ShowResult opens in mode -1. Outside mode 1, a slotIndex_ of -1 at Close means
 * cancel. SetForecastUp tells the rules thread whether the window still counts as up.
 */
#include "tactical_windows/forecast_window.h"

#include "app/dialog_sound.h"
#include "app/footer_util.h"
#include "app/game_options.h"
#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/gfx/draw_device.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "host/kernel/kernel.h"
#include "model/rule_options.h"
#include "model/game_messages.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/rule_options.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "system/p_message.h"
#include "platform/p_pad.h"
#include "rules/battle/action_executor.h"
#include "rules/battle/battle_calc.h"
#include "rules/framework/screen_waits.h"
#include "rules/map/troop_queries.h"
#include "rules/mapwin/map_orders.h"
#include "tactical_windows/dialog_rules.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactics/screen/tac_requests.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_document.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;
using namespace ov::tactics;

using ov::rules::BattleForecastRecord;
using ov::rules::ForecastHalf;

namespace ov::tactical_windows {

namespace {

constexpr uint32_t FC_DECIDE = 0x4, FC_CANCEL = 0x2, FC_SUB = 0x1, FC_PREVIOUS = 0x800, FC_NEXT = 0x200;
// HandlePad counts the pause down before testing it, so after a wheel step the next 14 calls
// ignore the wheel and the 15th may step again.
constexpr int FC_WHEEL_FRAMES = 15;
constexpr int FC_LEVEL_EFFECT_CHILD = 74;

// Index 0 is the forecast, 1 and 2 are the weapon lists of halves 0 and 1, and 3 loads the
// forecast's file a second time for the re-show. FC_LAYERS uses the same index.
constexpr const char* FC_LAYOUTS[4] = {"UI/532_SLG_BATTLE_RESULT.MNU", "UI/530_SLG_ARMSMENU.MNU",
                                       "UI/530_SLG_ARMSMENU_R.MNU", "UI/532_SLG_BATTLE_RESULT.MNU"};
constexpr int FC_LAYERS[4] = {7, 8, 8, 7};

// Keys of layout objects. The pairs are indexed by half, with 0 the attacker, except
// FC_RESHOW_HIDDEN, which is a plain list the constructor walks.
constexpr uint32_t FC_HALF_ROOT[2] = {0xAF75DB8Cu, 0x367C8A36u};
constexpr uint32_t FC_WEAPON_NAME = 0x6EBAFDFEu, FC_COMMANDER = 0xAFA823F3u;
constexpr uint32_t FC_SKILL_NAME = 0x36A17249u, FC_SKILL_TEXT = 0x41A642DFu, FC_HIDDEN = 0xDFC2D77Cu;
constexpr uint32_t FC_PICTURE = 0x2809C1C3u, FC_PORTRAIT = 0xB9FDFB6Cu;
constexpr uint32_t FC_WEAPON_BLOCK[2] = {0xE3AF812Fu, 0x30E51937u};
constexpr uint32_t FC_VALUES[2] = {0x3E1F743Fu, 0xA7162585u};
constexpr uint32_t FC_TROOP_NAME[2] = {0x826AD8F3u, 0xAB985280u};
constexpr uint32_t FC_LOST_SHARE[2] = {0x81552B4Du, 0x6048232Au};
constexpr uint32_t FC_RESHOW_HIDDEN[2] = {0xB2A03D9Du, 0x3CCE7DF8u};
constexpr uint32_t FC_GAUGE_ICON = 0xA3646335u, FC_GAUGE_BAR = 0x6D80BEEBu;
constexpr uint32_t FC_GAUGE_STRENGTH = 0xFDD36CC8u, FC_GAUGE_FULL = 0xFCD34A35u;
constexpr uint32_t FC_LIST = 0x5E130AE9u;
constexpr uint32_t FC_TEXT_NAME = 0xC70EDF40u, FC_TEXT_POWER = 0x6D821D9Du, FC_TEXT_BYTE9 = 0x15F0CAF7u;
constexpr uint32_t FC_TEXT_SHOTS = 0x31C817F7u, FC_TEXT_AMMO = 0xB5BD5A2Eu;
// The ten panel values, in order.
constexpr uint32_t FC_VALUE_KEYS[10] = {0x192B9378u, 0xA469718Eu, 0x75C3AA47u, 0x0998429Bu, 0x90430C46u,
                                        0xCBF330C7u, 0x59B49BB5u, 0xCAD0EB5Du, 0xD034D304u, 0x8891B098u};

GMainWinTactics* ScreenOf(AWindow* w)
{
    return dynamic_cast<GMainWinTactics*>(w->GetParent());
}

// Codes from 100 up stand for the side 100 lower, so 103 is tested as side 3. A side outside 0-7
// or a missing document gives false.
bool IsHumanCode(int sideCode)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    const int side = sideCode >= 100 ? sideCode - 100 : sideCode;
    return doc && side >= 0 && side < 8 && doc->sides().isSideInPlayChecked(side);
}

const ov::model::WeaponInfo_t* HalfWeapon(const ForecastHalf& h)
{
    ov::model::TroopRecord* t = tacdoc::Troop(h.sideCode, h.troop);
    return t ? tacdoc::TroopWeapon(*t) : nullptr;
}

void SetPicture(UIBaseObject* o, const char* path)
{
    if (!o || !g_pDrawDevice)
        return;
    CDrawSurface* t = nullptr;
    g_pDrawDevice->LoadTexture(path, &t, 1, 0, 0);
    // A texture the object refuses is still held here and must be released; an accepted one is
    // left to the object.
    if (t && !o->SetTexture(t, true))
        g_pDrawDevice->ReleaseTexture(t);
}

} // namespace

ov::rules::BattleForecastRecord& ShownBattleRecord()
{
    // One record for the whole process. It outlives record_, which the Finish methods clear, so
    // the re-show still has figures to draw.
    static BattleForecastRecord record;
    return record;
}

bool GWinTacForecast::IsActiveNow()
{
    return ov::rules::IsForecastUp();
}

GWinTacForecast::GWinTacForecast(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    for (int i = 0; i < 4; ++i)
        players_[size_t(i)] = CreateLayoutOnLayer(FC_LAYOUTS[i], FC_LAYERS[i]);
    // The re-show shares the forecast's layout file, so the parts it does not use are hidden once
    // here.
    for (uint32_t key : FC_RESHOW_HIDDEN)
        tacdlg::Show(tacdlg::Root(players_[3], key), false);
    tacdlg::Show(tacdlg::RootNamed(players_[3], "ICN_KEY_RF_TXT"), false);
    footer_ = std::make_unique<CFooterUtil>();
    const int ids[] = {3, 2, 1};
    footer_->Init(3, ids, this, 3, FOOTER_OWNER_WINDOW, nullptr);
    const FooterEntry menu0[] = {tacdlg::Entry(1, "決定"), tacdlg::Entry(4, "リアルファイト"),
                                 tacdlg::Entry(2, "キャンセル")};
    const FooterEntry menu1[] = {tacdlg::Entry(1, "決定"), tacdlg::Entry(4, "リアルファイト")};
    const FooterEntry menu2[] = {tacdlg::Entry(1, "決定")};
    // Menu 0 has decide, real fight and cancel, menu 1 drops cancel, and menu 2 has decide alone.
    // Open selects 0 when half 0 is on view, 2 for the re-show and 1 otherwise.
    footer_->SetMenuEntries(0, 3, 3, menu0);
    footer_->SetMenuEntries(1, 2, 2, menu1);
    footer_->SetMenuEntries(2, 1, 1, menu2);
}

GWinTacForecast::~GWinTacForecast()
{
    for (UIPlayer*& p : players_)
        DeleteLayout(p);
    // A window destroyed while up, or while a result is still owed, must drop the flag itself, or
    // the rules thread would go on waiting for it.
    if (IsVisible() || resultOwed_)
        ov::rules::SetForecastUp(false);
}

void GWinTacForecast::OnCreate()
{
    skillLeft_ = std::make_unique<GWinActiveSkill>(130, 350);
    skillRight_ = std::make_unique<GWinActiveSkill>(1006, 376);
    opening_ = true;
    panelsPending_ = false;
}

void GWinTacForecast::SetMode(int mode)
{
    if (mode != mode_) {
        resultMode_ = mode == 1;
        mode_ = mode;
    }
    wheelDelay_ = 0;
}

void GWinTacForecast::SignalEvent()
{
    if (event_)
        event_->signal();
}

void GWinTacForecast::SetAnswer(int answer)
{
    if (event_)
        event_->setAnswer(answer);
}

int GWinTacForecast::GetAnswer() const
{
    return event_ ? event_->answer() : 0;
}

// The half must be 0 or 1, as it indexes the record directly. Without a record the answer is
// false.
bool GWinTacForecast::HalfIsHuman(int half) const
{
    return record_ && IsHumanCode(record_->half[size_t(half)].sideCode);
}

bool GWinTacForecast::CurrentSideHuman() const
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc && doc->sides().isSideInPlayChecked(doc->turn().phase().GetCurrentSide());
}

void GWinTacForecast::TargetHex(int* col, int* row) const
{
    *col = targetCol_;
    *row = targetRow_;
}

void GWinTacForecast::TargetTroop(int* sideCode, int* index) const
{
    *sideCode = targetCode_;
    *index = targetTroop_;
}

// Settles a waiting request without closing the window: 1 confirms, any other value cancels.
void GWinTacForecast::Reset(int result)
{
    if (result == 1)
        FinishConfirmed();
    else
        FinishCancelled();
}

// Doubles the attacker's hit (skill 23) or damage (skill 24) in the record itself, so 60 becomes
// 120 and 20000 is held at 32767. Because the value changes in place, a second call on the same
// figures doubles them again. It acts only in a human side's turn with the skill armed and
// switched on.
void GWinTacForecast::ApplySkillDoubling()
{
    if (!record_ || !skillLeft_ || !CurrentSideHuman() || !skillLeft_->IsArmed() || !skillLeft_->IsOn())
        return;
    ForecastHalf& a = record_->half[0];
    if (skillLeft_->GetSkillNumber() == 23)
        a.hit = tacdlg::DoubleSaturated(a.hit);
    else if (skillLeft_->GetSkillNumber() == 24)
        a.damage = tacdlg::DoubleSaturated(a.damage);
}

void GWinTacForecast::SetForecast(BattleForecastRecord* record, int viewHalf)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    BattleForecastRecord& shown = ShownBattleRecord();
    record_ = record ? record : &shown;
    const ForecastHalf& a = record_->half[0];
    const ForecastHalf& d = record_->half[1];
    if (a.sideCode != 0)
        if (AWindow* parent = GetParent())
            if (AWindow* panel = parent->FindChild(tacchild::COMMAND_MENU))
                panel->Close(0);
    if (mode_ != 1) {
        // The doubling runs before Arm, so a skill armed by this call first counts at the next
        // one.
        ApplySkillDoubling();
        if (skillLeft_) {
            ov::model::TroopRecord* t = tacdoc::Troop(a.sideCode, a.troop);
            const int c = t && t->HasCharacter() ? t->GetCharacterIndex() : -1;
            if (doc && c >= 0 && c < ov::model::CorpsState::getCharacterCapacity()) {
                const int skill = GWinActiveSkill::SkillNumberOf(doc->corps().getCharacterRecord(c));
                if (skill == 23 || skill == 24)
                    skillLeft_->Arm(c, 0, skill);
            }
        }
        targetCol_ = d.column;
        targetRow_ = d.row;
        targetSide_ = d.side;
        targetTroop_ = d.troop;
        targetCode_ = d.sideCode;
        // No slot chosen yet means a fresh forecast: the half on view and its slot list are set,
        // and the starting slot is kept for RestoreSlot. When ChangeSlot comes back through here
        // with a slot already chosen, the list and the saved slot stay as they were.
        if (slotIndex_ == -1) {
            viewHalf_ = viewHalf;
            BuildSlotList(viewHalf);
            savedSlotIndex_ = slotIndex_;
        }
    } else if (doc) {
        // Mode 1 calculates the figures here, and leaves target, skill and slot list alone.
        ov::rules::Calculate(*doc, *record_);
    }
    openTick_ = GetTickCount();
    // Copied after the doubling, because RefreshPanels draws from the shown record and not from
    // record_.
    if (record_ != &shown)
        shown = *record_;
    RefreshPanels(0);
    int v = viewHalf;
    // A half that is not human gets no weapon list, and viewHalf_ becomes -1 below, after which
    // HandlePad accepts nothing but decide.
    if (v < 0 || v > 1 || !IsHumanCode(record_->half[size_t(v)].sideCode))
        v = -1;
    // This must follow RefreshPanels, which shows both blocks by slot. The half on view has its
    // weapon in the list, so only the opponent's block stays: with v 0 that is block 1, with v -1
    // neither.
    tacdlg::Show(tacdlg::Root(players_[0], FC_WEAPON_BLOCK[0]), v == 1 && a.slot != -1);
    tacdlg::Show(tacdlg::Root(players_[0], FC_WEAPON_BLOCK[1]), v == 0 && d.slot != -1);
    if (v == 0 && HalfIsHuman(0))
        FillWeaponList(0);
    else if (v == 1 && HalfIsHuman(1))
        FillWeaponList(1);
    else
        viewHalf_ = -1;
    // Set after RefreshPanels, which clears it; ShowResult shows the battle again only while it is
    // set.
    panelsPending_ = true;
}

// Fills slotList_ so that entry n holds n when slot n can be used on the target and -1 otherwise;
// slots 0 and 2 usable give 0, -1, 2, -1, -1. slotIndex_ moves only when the half's present slot
// is among the usable ones. A half without a slot gets an empty list.
void GWinTacForecast::BuildSlotList(int h)
{
    slotList_.fill(-1);
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (!record_ || !doc || h < 0 || h > 1 || record_->half[size_t(h)].slot == -1)
        return;
    const ForecastHalf& me = record_->half[size_t(h)];
    const ForecastHalf& other = record_->half[size_t(1 - h)];
    const ov::model::WeaponInfo_t* w = HalfWeapon(me);
    if (!w)
        return;
    const int distance = tacdoc::HexDistance(me.column, me.row, other.column, other.row);
    for (int n = 0; n < 5; ++n) {
        if (!w->IsSlotUsed(n))
            continue;
        bool ok = false;
        // With no troop as target only ranged slots count: a range of 3 accepts distances 2 and 3,
        // never 1, and the hex must pass the open test for the side.
        if (!record_->HasTroop(1)) {
            const int range = ov::rules::ArmsRange(*doc, *w, n);
            ok = range > 1 && ov::rules::isHexOpenToSide(*doc, me.side, me.column, me.row, true) &&
                 distance > 1 && distance <= range;
        } else {
            const bool friendly = tacdoc::IsFriendly(me.side, other.side);
            // The same side is never a target. A hostile troop must be visible to this side; a
            // friendly one needs the rule option instead, and side 8 is excluded from that.
            const bool may =
                me.side != other.side &&
                ((!friendly && tacdoc::IsTroopVisibleToSide(me.side, other.sideCode, other.troop)) ||
                 (friendly && tacdoc::RuleOption(ov::model::kOption15AttackAllies) != 0 && other.side != 8));
            if (may) {
                ov::rules::SlotChoice c;
                c.fromCol = me.column;
                c.fromRow = me.row;
                c.targetSide = other.sideCode;
                c.targetTroop = other.troop;
                c.col = other.column;
                c.row = other.row;
                ok = ov::rules::CheckAttackSlot(*doc, me.sideCode, me.troop, n, c) != -1;
            }
        }
        if (!ok)
            continue;
        slotList_[size_t(n)] = n;
        if (n == me.slot)
            slotIndex_ = n;
    }
}

void GWinTacForecast::ChangeSlot(int entry)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (!record_ || !doc || viewHalf_ < 0)
        return;
    ForecastHalf& h = record_->half[size_t(viewHalf_)];
    // Choosing the slot already in use must not recalculate, since SetForecast would apply the
    // skill doubling once more.
    if (entry == h.slot)
        return;
    // The old slot's figures are cleared so that none of them is left standing beside the new
    // slot.
    h.hit = h.rawHit = h.damage = h.shots = h.display = h.strikeOrder = 0;
    h.slot = int16_t(entry);
    ov::rules::Calculate(*doc, *record_);
    SetForecast(record_, viewHalf_);
    // Set last, because SetForecast rebuilds the list and sets slotIndex_ itself when it finds -1;
    // the chosen entry has the final word.
    slotIndex_ = entry;
}

void GWinTacForecast::SelectSlot(int n)
{
    if (viewHalf_ < 0 || !record_)
        return;
    // Position -1 means fighting without a weapon: the record is recalculated for it, and
    // slotIndex_ stays -1, which Close reads as cancel. Other positions must lie in 0-4 and hold a
    // usable slot, or the call does nothing.
    if (n == -1) {
        if (record_->half[size_t(viewHalf_)].slot != -1)
            ChangeSlot(-1);
        slotIndex_ = -1;
        return;
    }
    if (n < 0 || n > 4 || slotList_[size_t(n)] == -1)
        return;
    if (record_->half[size_t(viewHalf_)].slot != slotList_[size_t(n)])
        ChangeSlot(slotList_[size_t(n)]);
    slotIndex_ = n;
}

void GWinTacForecast::RestoreSlot()
{
    SelectSlot(savedSlotIndex_);
}

void GWinTacForecast::HandlePad(uint32_t pressed, int wheel)
{
    if (wheelDelay_ > 0)
        --wheelDelay_;
    // Decide is tested before the guard below, so it also closes the re-show and forecasts without
    // a human half. The skills are committed before Close, which resets them.
    if (pressed & FC_DECIDE) {
        skillLeft_->Commit();
        skillRight_->Commit();
        Close(0);
        PlayDialogSound(2);
        return;
    }
    // From here on a record and a human half on view are needed; the re-show's mode -1 stops here
    // too.
    if (mode_ < 0 || !record_ || viewHalf_ < 0)
        return;
    if (pressed & FC_CANCEL) {
        if (GMainWinTactics* screen = ScreenOf(this)) {
            screen->ShowHudWindows(true);
            screen->ShowKeyAssignFrame(true);
        }
        // Must be set before Close, which picks between cancelling and confirming by this value.
        slotIndex_ = -1;
        Close(0);
        PlayDialogSound(4);
        return;
    }
    // One button does two things: it steps the battle display mode and, in a human side's turn,
    // switches an armed skill.
    if (pressed & FC_SUB) {
        NextBattleDisplayMode();
        RefreshDisplayText();
        if (CurrentSideHuman() && skillLeft_->IsArmed()) {
            skillLeft_->Toggle();
            // Switching on lets SetForecast double the present figures. Switching off calculates
            // afresh, because halving cannot undo the limit: 20000 held at 32767 would come back
            // as 16383.
            if (skillLeft_->IsOn()) {
                PlayDialogSound(2);
                SetForecast(record_, viewHalf_);
            } else {
                record_->half[0].hit = 0;
                record_->half[0].damage = 0;
                if (ov::model::KVORDocument* doc = tacdoc::Doc())
                    ov::rules::Calculate(*doc, *record_);
                SetForecast(record_, viewHalf_);
                PlayDialogSound(4);
            }
        }
    }
    // If both directions arrive together, previous wins. Buttons step at every press; only the
    // wheel has the pause.
    bool previous = pressed & FC_PREVIOUS, next = pressed & FC_NEXT;
    if (wheel < 0 && wheelDelay_ <= 0) {
        previous = true;
        wheelDelay_ = FC_WHEEL_FRAMES;
    } else if (wheel > 0 && wheelDelay_ <= 0) {
        next = true;
        wheelDelay_ = FC_WHEEL_FRAMES;
    }
    if ((previous || next) && viewHalf_ >= 0 && record_) {
        // From slot 2 with slots 0 and 2 usable, next passes 3 and 4 and wraps to 0. With one
        // usable slot the step can return to the slot in use, which the test below ignores.
        const int entry = tacdlg::StepSlot(slotList_, slotIndex_, previous ? -1 : 1);
        if (entry != -1 && entry != record_->half[size_t(viewHalf_)].slot)
            ChangeSlot(entry);
    }
    RefreshDisplayText();
}

int GWinTacForecast::ProcessPad()
{
    if (!IsActive())
        return -1;
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return GetId();
    // The keyboard's or pad's decide never confirms a forecast: the footer's does.
    HandlePad(pad->triggered & ~FC_DECIDE, pad->wheel);
    return GetId();
}

void GWinTacForecast::OnPCFooterCallback(void*, int, int button, int, int)
{
    OutputDebugStringA("\n GWinTacForecast::OnPCFooterCallback");
    const PadRecord* r = FooterButtonToPadInput(button);
    // Footer input is passed on unfiltered, so decide gets through here. A button without a pad
    // record counts as nothing pressed, though the call still shortens the wheel pause.
    HandlePad(r ? r->triggered : 0, 0);
}

const char* GWinTacForecast::DisplayText() const
{
    return displayText_.c_str();
}

void GWinTacForecast::RefreshDisplayText()
{
    // The converted text is kept in the member because DisplayText hands out a pointer into it,
    // good until the next refresh.
    displayText_ = tacdlg::Sjis(tacdlg::DisplayModeText(GetBattleDisplayMode()));
    tacdlg::SetText(tacdlg::RootNamed(players_[0], "ICN_KEY_RF_TXT"), displayText_.c_str());
}

void GWinTacForecast::FillWeaponTexts(const BattleForecastRecord& rec, UIBaseObject* block, int half,
                                      int slot)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    const ForecastHalf& h = rec.half[size_t(half)];
    const ForecastHalf& o = rec.half[size_t(1 - half)];
    const ov::model::WeaponInfo_t* w = HalfWeapon(h);
    ov::model::TroopRecord* t = tacdoc::Troop(h.sideCode, h.troop);
    // On an unused slot or missing data the block keeps the texts it had, so callers hide or blank
    // it themselves.
    if (!block || !doc || !w || !t || slot < 0 || slot > 4 || !w->IsSlotUsed(slot))
        return;
    const ov::model::WeaponInfo_t* ow = rec.HasTroop(1 - half) ? HalfWeapon(o) : nullptr;
    // Power is taken against the opponent's effective layer, or against layer 3 when the other
    // half has no troop or weapon.
    const int layer = ow ? ow->GetEffectiveLayer() : 3;
    tacdlg::SetText(tacdlg::Below(block, FC_TEXT_NAME), w->GetSlotName(slot));
    tacdlg::SetNumber(tacdlg::Below(block, FC_TEXT_POWER),
                      ov::rules::GetSlotPower(*doc, h.sideCode, h.troop, slot, layer));
    tacdlg::SetNumber(tacdlg::Below(block, FC_TEXT_BYTE9), w->GetSlotArmsValue1(*doc, slot));
    tacdlg::SetNumber(tacdlg::Below(block, FC_TEXT_SHOTS), ov::rules::SlotShots(*w, slot));
    tacdlg::SetNumber(tacdlg::Below(block, FC_TEXT_AMMO), t->GetSlotAmmo(slot));
}

// Fills the list layout of the given half and needs record_ set. Rows follow the slots the weapon
// has, not slotList_, so a slot that cannot be used on this target still shows its row.
void GWinTacForecast::FillWeaponList(int half)
{
    UIPlayer* layout = players_[size_t(1 + half)];
    UIBaseObject* list = tacdlg::Root(layout, FC_LIST);
    const ForecastHalf& h = record_->half[size_t(half)];
    const ov::model::WeaponInfo_t* w = HalfWeapon(h);
    for (int r = 0; r < 5; ++r) {
        char name[16];
        std::snprintf(name, sizeof name, "ROW_%d", r);
        UIBaseObject* row = tacdlg::BelowNamed(list, name);
        const bool used = w && w->IsSlotUsed(r);
        tacdlg::Show(row, used);
        if (!used) {
            for (uint32_t key : {FC_TEXT_NAME, FC_TEXT_POWER, FC_TEXT_BYTE9, FC_TEXT_SHOTS, FC_TEXT_AMMO})
                tacdlg::SetText(tacdlg::Below(row, key), "");
            continue;
        }
        FillWeaponTexts(*record_, row, half, r);
        // The row of the half's chosen slot is marked (each list marks its own half's slot).
        tacdlg::Show(tacdlg::BelowNamed(row, "CURSOR"), r == h.slot);
    }
}

// Draws both halves from the shown record into one layout: instance 0 is the forecast, 3 the
// re-show. It works without record_, which is already null when the result is shown.
void GWinTacForecast::RefreshPanels(int instance)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    UIPlayer* layout = players_[size_t(instance)];
    const BattleForecastRecord& rec = ShownBattleRecord();
    for (int half = 0; half < 2 && doc && layout; ++half) {
        const ForecastHalf& h = rec.half[size_t(half)];
        if (half == 0) {
            // Remembered so that Close can put the map cursor back on the attacker.
            attackerCol_ = h.column;
            attackerRow_ = h.row;
        }
        UIBaseObject* root = tacdlg::Root(layout, FC_HALF_ROOT[half]);
        // A target that is no troop shows no troop: its fields are skipped.
        const bool troop = rec.HasTroop(half);
        // Without a troop, t, w and ch all stay null, and the fields below fall to empty texts,
        // zeros or hidden objects.
        ov::model::TroopRecord* t = troop ? tacdoc::Troop(h.sideCode, h.troop) : nullptr;
        const ov::model::WeaponInfo_t* w = t ? tacdoc::TroopWeapon(*t) : nullptr;
        const int c = t && t->HasCharacter() ? t->GetCharacterIndex() : -1;
        const ov::model::CharacterRecord* ch = c >= 0 && c < ov::model::CorpsState::getCharacterCapacity()
                                                   ? &doc->corps().getCharacterRecord(c)
                                                   : nullptr;
        tacdlg::SetText(tacdlg::Below(root, FC_WEAPON_NAME), w ? w->name : "");
        tacdlg::SetText(tacdlg::Below(root, FC_COMMANDER), ch ? ch->name.data() : "");
        const int skill = ch ? GWinActiveSkill::SkillNumberOf(*ch) : 0;
        tacdlg::Show(tacdlg::Below(root, FC_SKILL_NAME), skill > 0);
        tacdlg::Show(tacdlg::Below(root, FC_SKILL_TEXT), skill > 0);
        if (skill > 0) {
            const ov::model::SkillRecord& s = doc->tables().findSkill(skill);
            tacdlg::SetText(tacdlg::Below(root, FC_SKILL_NAME), s.name.data());
            tacdlg::SetText(tacdlg::Below(root, FC_SKILL_TEXT), s.description.data());
        }
        tacdlg::Show(tacdlg::Below(root, FC_HIDDEN), false);
        if (w) {
            char path[64];
            std::snprintf(path, sizeof path, "/UI/WEAPON/WEAPON_%05d.QVA", int(w->number));
            SetPicture(tacdlg::Below(root, FC_PICTURE), path);
        }
        // The commander's face, when he has one.
        const int face = ch ? ch->GetPortraitNumber() : 0;
        tacdlg::Show(tacdlg::Below(root, FC_PORTRAIT), face != 0);
        if (face != 0) {
            char path[48];
            std::snprintf(path, sizeof path, "/UI/CHARA/CHARA_%03d.QVA", face);
            SetPicture(tacdlg::Below(root, FC_PORTRAIT), path);
        }
        UIBaseObject* block = tacdlg::Root(layout, FC_WEAPON_BLOCK[half]);
        tacdlg::Show(block, h.slot != -1);
        if (h.slot != -1 && troop)
            FillWeaponTexts(rec, block, half, h.slot);
        UIBaseObject* values = tacdlg::Root(layout, FC_VALUES[half]);
        // The order must match FC_VALUE_KEYS entry by entry; index 8 is always written as 0.
        const int shownValues[10] = {h.evasion,      h.modifiers[1], h.modifiers[5],
                                     h.modifiers[7], h.modifiers[2], h.damage,
                                     h.modifiers[3], h.modifiers[6], 0,
                                     h.modifiers[4]};
        for (int k = 0; k < 10; ++k)
            tacdlg::SetNumber(tacdlg::Below(values, FC_VALUE_KEYS[k]), troop ? shownValues[k] : 0);
        tacdlg::SetText(tacdlg::Root(layout, FC_TROOP_NAME[half]),
                        t ? (t->displayName ? t->displayName : t->name.data()) : "");
        const int level = t ? t->GetLevel() : 0;
        // Levels count from 0 but the icons from 01, so level 3 shows ICN_C_LV_04 and hides the
        // others.
        for (int n = 1; n <= 10; ++n) {
            char name[24];
            std::snprintf(name, sizeof name, "ICN_C_LV_%02d", n);
            tacdlg::Show(tacdlg::BelowNamed(root, name), troop && n == level + 1);
        }
        const int per = w ? w->strengthPerMember : 0;
        int sum = 0;
        for (int m = 0; m < 10; ++m) {
            char name[32];
            std::snprintf(name, sizeof name, "CMN_GAUGE_RD_L_%02d", m + 1);
            UIBaseObject* g = tacdlg::BelowNamed(root, name);
            // The re-show after a battle shows what the members kept.
            const int strength = !troop ? 0 : instance == 3 ? h.after[size_t(m)] : h.before[size_t(m)];
            sum += strength;
            tacdlg::Show(g, strength != 0);
            if (strength == 0)
                continue;
            // A member with 30 of 40 fills the gauge to 0.75; without a full strength it stays
            // empty.
            tacdlg::SetFill(tacdlg::Below(g, FC_GAUGE_BAR), per > 0 ? float(strength) / float(per) : 0.0f);
            tacdlg::SetNumber(tacdlg::Below(g, FC_GAUGE_STRENGTH), strength);
            tacdlg::SetNumber(tacdlg::Below(g, FC_GAUGE_FULL), per);
            hud::SetTroopIcon(tacdlg::Below(g, FC_GAUGE_ICON), h.sideCode, h.troop);
        }
        // The share of strength already lost (no share without a full strength).
        const int full = per * (w ? w->GetMemberCount() : 0);
        // With 10 members of 40 the full strength is 400, and a sum of 300 gives 100 - 75 = 25.
        // The kept share is truncated, so the loss rounds up: 399 of 400 already shows 1.
        tacdlg::SetNumber(tacdlg::Root(layout, FC_LOST_SHARE[half]), full > 0 ? 100 - sum * 100 / full : 0);
    }
    // Cleared by the re-show's own refresh as well, so one battle is shown again only once.
    panelsPending_ = false;
}

// Copies both sides into ownRecord_, reducing codes from 100 up to their side. The shown record
// that RefreshPanels draws is not touched.
void GWinTacForecast::SetZezoZovevResult(const ov::rules::ZezoZovevRecord& rec)
{
    for (int s = 0; s < 2; ++s) {
        const ov::rules::ZezoZovevSideRecord& z = rec.side[size_t(s)];
        ForecastHalf& h = ownRecord_.half[size_t(s)];
        h.sideCode = int16_t(z.sideCode);
        h.troop = int16_t(z.troop);
        h.side = int16_t(z.sideCode >= 100 ? z.sideCode - 100 : z.sideCode);
        h.slot = int16_t(z.slot);
        h.members = int16_t(z.membersAfter);
        for (int m = 0; m < 10; ++m) {
            h.before[size_t(m)] = int16_t(z.before[size_t(m)]);
            h.after[size_t(m)] = int16_t(z.after[size_t(m)]);
        }
        realFightFlags_[size_t(s)] = z.fullDamage != 0;
    }
}

int GWinTacForecast::TakeBattleRecord(const ov::rules::ZezoZovevRecord& record)
{
    SetZezoZovevResult(record);
    return 1;
}

void GWinTacForecast::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    if (request.message == ov::REQ_FORECAST) {
        const auto* r = reinterpret_cast<const TacForecastRequest*>(request.a);
        // The order matters: SetForecast branches on the mode, and Open picks the footer menu by
        // the viewHalf_ that SetForecast has set.
        SetMode(r->displayKind);
        // The sender's record is edited in place by slot changes and doubling, so it must stay
        // alive until a Finish method lets go of record_.
        SetForecast(const_cast<BattleForecastRecord*>(r->forecast), r->side);
        SetEvent(ev);
        Open(0);
        return;
    }
    if (request.message == ov::REQ_BATTLE_RESULT) {
        SetMode(1);
        if (const auto* z = reinterpret_cast<const ov::rules::ZezoZovevRecord*>(request.a))
            SetZezoZovevResult(*z);
        // The window opens and closes within this one call. The event is set before Close so that
        // Close signals it and the sender goes on.
        Open(0);
        SetForecast(nullptr, 0);
        SetEvent(ev);
        Close(0);
        SetVisible(false);
        return;
    }
    // A message not handled here is signalled at once, or its sender would wait without end.
    if (ev)
        ev->signal();
}

bool GWinTacForecast::ShowResult()
{
    // The finished battle becomes the record on show (the forecast's copy
    // still holds the members before the fight).
    BattleForecastRecord finished;
    const bool fought = ov::rules::TakeFinishedBattle(&finished);
    resultOwed_ = false;
    if (!panelsPending_) {
        // Nothing to show again: the rules thread waits for no window.
        if (!IsVisible())
            ov::rules::SetForecastUp(false);
        return false;
    }
    if (fought)
        ShownBattleRecord() = finished;
    // Mode -1 must be set before Open, which selects the footer menu by it; FrameWork then opens
    // layout 3 instead of the forecast. If no finished battle was taken, the last shown record is
    // drawn.
    SetMode(-1);
    Open(0);
    RefreshPanels(3);
    return true;
}

void GWinTacForecast::FinishCancelled()
{
    // Read before the event and record are cleared below; it keeps a call with nothing pending
    // from posting a map order.
    const bool asked = event_ != nullptr || record_ != nullptr;
    // The answer is stored before the signal so that the waiter finds it on waking.
    SetAnswer(-1);
    SignalEvent();
    ClearEvent();
    targetCol_ = targetRow_ = -1;
    targetCode_ = -1;
    record_ = nullptr;
    // Back to -1, so the next SetForecast starts with a new slot list.
    slotIndex_ = savedSlotIndex_ = -1;
    viewHalf_ = 0;
    pointerFlag_ = false;
    // The map command thread's pending command input is reset.
    if (asked && MapCommandValue() != 0)
        ov::rules::PostMapOrder(MapCommandValue(), ov::rules::OrderStateOrder{ov::rules::OrderStateNotice::STARTED});
}

// Clears the same state as FinishCancelled, but answers 1 and posts no map order. The shown record
// is kept for the re-show.
void GWinTacForecast::FinishConfirmed()
{
    SetAnswer(1);
    SignalEvent();
    ClearEvent();
    targetCol_ = targetRow_ = -1;
    targetCode_ = -1;
    record_ = nullptr;
    slotIndex_ = savedSlotIndex_ = -1;
    viewHalf_ = 0;
    pointerFlag_ = false;
}

void GWinTacForecast::Open(int mode)
{
    openTick_ = GetTickCount();
    GWindow::Open(mode);
    if (AWindow* parent = GetParent()) {
        // If this window already has the focus, saving it again would make the window its own
        // return point.
        if (parent->GetFocusChild() != this) {
            parent->SaveFocus();
            parent->SetFocusChild(this);
        }
        if (auto* map = dynamic_cast<TacMapWindowPort*>(parent->FindChild(tacchild::MAP)))
            map->GetCursorHex(&cursorCol_, &cursorRow_);
    }
    GMainWinTactics* screen = ScreenOf(this);
    if (screen) {
        screen->SuspendFooter();
        screen->ShowHudWindows(false);
        screen->ShowKeyAssignFrame(true);
    }
    // The layouts are not opened here but by FrameWork, once no closing animation is running on
    // them.
    opening_ = true;
    footer_->Select(mode_ < 0 ? 2 : viewHalf_ == 0 ? 0 : 1);
    footer_->ResumeCurrent();
    footer_->EnableCurrentInput();
    PlayDialogSound(3);
    ov::rules::SetForecastUp(true);
}

void GWinTacForecast::FrameWork(uint32_t time)
{
    if (!IsActive())
        return;
    GWindow::FrameWork(time);
    if (opening_) {
        for (UIPlayer* p : players_)
            if (p && !p->IsPaused() && p->GetAnimState() == 4) // a closing animation still runs
                return;
        if (mode_ < 0) {
            tacdlg::OpenLayout(players_[3]);
        } else {
            // Both weapon lists are put to sleep first; then only the list of the half on view
            // opens, and only if that half is human and has at least one usable slot.
            tacdlg::OpenLayout(players_[0]);
            for (int i = 1; i <= 2; ++i)
                SetLayoutAsleep(players_[size_t(i)], true);
            bool any = false;
            for (int e : slotList_)
                any = any || e != -1;
            if (viewHalf_ >= 0 && HalfIsHuman(viewHalf_) && any)
                tacdlg::OpenLayout(players_[size_t(1 + viewHalf_)]);
        }
        RefreshDisplayText();
        opening_ = false;
    }
    // The skill display advances by a fixed 33 per frame, whatever time is passed in.
    if (skillLeft_)
        skillLeft_->Update(33);
}

void GWinTacForecast::Close(int mode)
{
    // A confirmed forecast owes the player the battle's result: the window
    // counts as up for the rules thread until the re-show has opened and
    // closed, so the thread never goes on between the battle's end notice
    // and the re-show (which the next steps of the turn would hide again).
    // (A defender's forecast, form 2 seen from half 1, has no cancel: its
    // battle follows with or without a counter weapon.)
    if (mode_ < 0)
        resultOwed_ = false;
    else if (mode_ != 1)
        resultOwed_ = slotIndex_ != -1 || (mode_ == 2 && viewHalf_ == 1);
    GWindow::SetMapUpdateFlag(true);
    GWindow::Close(mode);
    if (mode_ != 1) {
        // resultOwed_ is worked out before this point because both calls reset slotIndex_ and
        // viewHalf_. After a confirmed forecast the re-show closes with slotIndex_ already -1 and
        // goes through FinishCancelled, which posts nothing as event and record are gone.
        if (slotIndex_ == -1)
            FinishCancelled();
        else
            FinishConfirmed();
    } else {
        // Mode 1 wakes the sender without storing an answer.
        SignalEvent();
        ClearEvent();
    }
    // Reset after the figures are settled, so that no armed skill carries over into the next
    // forecast.
    if (skillLeft_)
        skillLeft_->Reset();
    if (skillRight_)
        skillRight_->Reset();
    // The forecast's bar leaves with it: a bar only paused still draws, and
    // would show its 決定 again under the next footer to be paused (the
    // results' leave question). Opening selects it again.
    footer_->Withdraw();
    GMainWinTactics* screen = ScreenOf(this);
    if (AWindow* parent = GetParent()) {
        // Focus goes straight to the map, not to the child that Open saved.
        parent->SetFocusChild(parent->FindChild(tacchild::MAP));
        if (auto* map = dynamic_cast<TacMapWindowPort*>(parent->FindChild(tacchild::MAP)))
            if (attackerCol_ >= 0)
                map->SetCursorHex(attackerCol_, attackerRow_, 1);
    }
    if (screen)
        screen->ResumeFooter();
    for (UIPlayer* p : players_)
        if (p && !p->IsPaused())
            tacdlg::CloseLayout(p);
    opening_ = true;
    // Only the re-show brings the HUD back here. After a confirmed forecast it stays hidden until
    // the result has been seen, and cancelling restores it in HandlePad.
    if (mode_ < 0) {
        if (screen) {
            screen->ShowHudWindows(true);
            screen->ShowKeyAssignFrame(true);
        }
        // A level change waiting behind the result plays now.
        AWindow* parent = GetParent();
        auto* effect = dynamic_cast<LevelUpEffectPort*>(parent ? parent->FindChild(FC_LEVEL_EFFECT_CHILD) : nullptr);
        if (!effect)
            OutputDebugStringA("********** NULL Error in GWinTacForecats.cpp Leave()\n");
        else if (effect->Pending())
            effect->Play();
    }
    // Done last, when event, focus and footer are settled: the flag falls and the rules thread may
    // go on, unless a battle result is still owed.
    ov::rules::SetForecastUp(resultOwed_);
}

}  // namespace ov::tactical_windows
