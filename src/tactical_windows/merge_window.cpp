/*
 * Runs the dialog that previews handing members from one troop to another and reports the
 * receiver's resulting head count. TakeRequest resolves the two troops and opens the window, and
 * Open works out the allowed range and starts at its maximum. Pad presses pass through
 * ProcessPressed to HandleInput, while footer buttons go to HandleInput directly. Each step
 * changes the chosen count and UpdatePreview redraws both panels from the troop records, which are
 * only read here. The answer has to be on the event before Close runs, because Close releases it.
 */
#include "tactical_windows/merge_window.h"

#include "app/dialog_sound.h"
#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "tactical_windows/dialog_support.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/tac_document.h"
#include "tactics/standin/tac_child_ids.h"

#include <algorithm>
#include "tactical_windows/hud_support.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

constexpr const char* MERGE_LAYOUT = "UI/552_SLG_WIN_COMMANDCONF.MNU";
constexpr int MERGE_LAYER = 6;
constexpr uint32_t MERGE_DECIDE = 0x4, MERGE_CANCEL = 0x2, MERGE_LEFT = 0x100, MERGE_RIGHT = 0x400;

constexpr uint32_t PANEL_RECEIVER = 0x7623D087u, PANEL_GIVER = 0x9E7D6286u;
constexpr uint32_t MEMBER_LIST = 0x2CB6F579u, TROOP_NAME = 0x118E226Cu;
constexpr uint32_t EXP_NOW = 0x4CC0D3C5u, EXP_AFTER = 0xD5C9827Fu, EXP_TEXT = 0x9FF7B31Du;
constexpr uint32_t LEVEL_NOW = 0x2EAA0699u, LEVEL_AFTER = 0xB7A35723u;
constexpr uint32_t STRENGTH_NOW = 0x5B031753u, STRENGTH_AFTER = 0xC20A46E9u;
constexpr uint32_t FUEL_NOW = 0x7DBC6810u, FUEL_AFTER = 0xE4B539AAu;
constexpr uint32_t PERCENT_GROUPS[] = {0x8AC4A701u, 0x13CDF6BBu};
constexpr uint32_t GROUP_BAR = 0xCD0B5267u, GROUP_MAX = 0x27E72920u, GROUP_CURRENT = 0xDC9436F1u;
constexpr uint32_t PERCENT_TEXT = 0xA2979AADu;
constexpr uint32_t CHAR_PICTURE = 0xB9FDFB6Cu;
constexpr uint32_t CHAR_NAME = 0xE8CA7970u, CHAR_EXP = 0xB4FBAB09u, CHAR_EXP_TEXT = 0xA953BAC7u;
constexpr uint32_t CHAR_LEVEL = 0x170EF64Du;
constexpr uint32_t APTITUDES[] = {0xD9F18FABu, 0x7B9B030Cu, 0xBDFA7B1Bu};
// Parallel to APTITUDES: entry k picks the layerValueA slot that fills gauge k, so the two arrays
// must keep the same order and length.
constexpr int APTITUDE_LAYERS[] = {4, 3, 1}; // sea surface, ground, high air

// Levels count from 0 but the icons from 01: level 0 shows ICN_LV_01 and level 9 shows ICN_LV_10.
// A level outside 0..9 leaves all ten icons hidden.
void ShowLevel(UIBaseObject* group, int level)
{
    for (int n = 1; n <= 10; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "ICN_LV_%02d", n);
        tacdlg::Show(tacdlg::BelowNamed(group, name), n == level + 1);
    }
}

// A maximum of 0, as for a troop without weapon data, gives an empty bar instead of a division by
// zero.
void FillGauge(UIBaseObject* group, int current, int maximum)
{
    tacdlg::SetFill(tacdlg::Below(group, GROUP_BAR), maximum > 0 ? float(current) / float(maximum) : 0.0f);
    tacdlg::SetNumber(tacdlg::Below(group, GROUP_CURRENT), current);
    tacdlg::SetNumber(tacdlg::Below(group, GROUP_MAX), maximum);
}

// Takes a fraction, not a percentage. The number is truncated, so 0.756 reads 75.
void FillProgress(UIBaseObject* group, uint32_t textKey, float progress)
{
    tacdlg::SetFill(tacdlg::Below(group, GROUP_BAR), progress);
    tacdlg::SetNumber(tacdlg::Below(group, textKey), int(progress * 100.0f));
}

} // namespace

GWinMerge::GWinMerge(int width, int height, int x, int y) : TacUnitDialog(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(MERGE_LAYOUT, MERGE_LAYER);
    footer_ = std::make_unique<CFooterUtil>();
    const int ids[] = {2};
    footer_->Init(1, ids, this, 1, FOOTER_OWNER_WINDOW, nullptr);
    const FooterEntry entries[] = {tacdlg::Entry(1, "OK"), tacdlg::Entry(2, "キャンセル")};
    // The buttons come back to OnPCFooterCallback as 1 for OK and 2 for cancel.
    footer_->SetMenuEntries(0, 2, 2, entries);
    footer_->Select(0);
    // The footer is built with the window but must not take input until Open has a valid pair of
    // troops; Open reverses both calls.
    footer_->DisableCurrentInput();
    footer_->PauseCurrent();
}

// Keeps the pointers, not copies, so both records must outlive the dialog: Close still reads the
// giver's hex. A null pair clears both.
void GWinMerge::SetTroopPair(ov::model::TroopRecord* const* pair)
{
    pair_[0] = pair ? pair[0] : nullptr;
    pair_[1] = pair ? pair[1] : nullptr;
}

void GWinMerge::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    // The request carries an address: {0, 5, 0, 9} means giver 5 and receiver 9, both of side 0.
    const auto* rec = reinterpret_cast<const int16_t*>(request.a);
    ov::model::TroopRecord* pair[2] = {};
    if (rec) {
        pair[0] = tacdoc::Troop(rec[0], rec[1]);
        pair[1] = tacdoc::Troop(rec[2], rec[3]);
    }
    // Without a record the old pair is cleared, so that Open cannot show troops from an earlier
    // request.
    SetTroopPair(rec ? pair : nullptr);
    SetReplyEvent(ev);
    Open(0);
    tacdlg::SuspendScreenFooter(this);
}

void GWinMerge::Open(int mode)
{
    GWindow::Open(mode);
    tacdlg::OpenLayout(layout_);
    tacdlg::TakeFocus(this);
    // 1 is also the cancel result, so the dialog counts as cancelled until a decide press sets 0.
    result_ = 1;
    if (!pair_[0] || !pair_[1])
        return;
    // The upper limit comes from the giver's weapon alone; without weapon data the cap is 0.
    const ov::model::WeaponInfo_t* w = tacdoc::TroopWeapon(*pair_[0]);
    const int cap = w ? w->GetMemberCount() : 0;
    bounds_ = tacdlg::MergeBoundsOf(pair_[0]->CountMembers(), pair_[1]->CountMembers(), cap);
    // Starts at the largest possible merge, so the first useful step is to the left.
    chosen_ = bounds_.maximum;
    footer_->Select(0);
    footer_->ResumeCurrent();
    footer_->EnableCurrentInput();
    UpdatePreview();
}

// Shared end of both decide and cancel. The answer must already be set, since the event is
// released at the bottom.
void GWinMerge::Close(int mode)
{
    GWindow::Close(mode);
    tacdlg::CloseLayout(layout_);
    // Puts the map cursor back on the giver's hex, whichever way the dialog ended.
    if (pair_[0]) {
        if (auto* screen = GetParent())
            if (auto* map = dynamic_cast<TacMapWindowPort*>(screen->FindChild(tacchild::MAP)))
                map->SetCursorHex(pair_[0]->col, pair_[0]->row, 1);
    }
    footer_->Withdraw(); // leaves with the window: a paused bar still draws
    if (event_) {
        tacdlg::Release(event_);
        tacdlg::GiveFocusBack(this);
    }
}

// Returns the window's own id while active, even with the pointer outside it; the child's id is
// looked up but not used.
int GWinMerge::ProcessPointer()
{
    if (!IsActive())
        return -1;
    if (IsPointerOver())
        GetFocusChildPointerId();
    return GetId();
}

int GWinMerge::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return HandleInput(0);
    return ProcessPressed(pad->triggered, pad->pointerX, pad->pointerY);
}

// Turns a decide press on an arrow into a step. With the pointer on the right arrow, 0x4 becomes
// 0x404, then 0x400 once the decide bit is stripped, and the count goes up by one.
int GWinMerge::ProcessPressed(uint32_t pressed, int pointerX, int pointerY)
{
    if (pressed & MERGE_DECIDE) {
        const int arrow = HitTestArrows(pointerX, pointerY);
        if (arrow == 0)
            pressed |= MERGE_LEFT;
        else if (arrow == 1)
            pressed |= MERGE_RIGHT;
    }
    pressed &= ~MERGE_DECIDE; // a decide press never confirms: the footer's "OK" does
    return HandleInput(pressed);
}

// The left arrow is tested first and wins if both areas contain the point. The area flag is only
// there because HitTest wants it.
int GWinMerge::HitTestArrows(int x, int y) const
{
    UIBaseObject* root = tacdlg::RootNamed(layout_, "SLG_WIN_COMMANDCONF");
    if (!root)
        return -1;
    bool area = false;
    if (UIBaseObject* l = tacdlg::BelowNamed(root, "CMN_ARW07_L");
        l && l->HitTest(float(x), float(y), true, &area))
        return 0;
    if (UIBaseObject* r = tacdlg::BelowNamed(root, "CMN_ARW07_R");
        r && r->HitTest(float(x), float(y), true, &area))
        return 1;
    return -1;
}

// Expects a mask of newly pressed buttons, since each call steps once. While a child holds the pad
// focus, the press is left to it and nothing here changes.
int GWinMerge::HandleInput(uint32_t pressed)
{
    if (!IsVisible())
        return -1;
    if (GetFocusChildPadId() >= 0)
        return GetId();
    // Reached through OnPCFooterCallback, as ProcessPressed strips this bit from pad presses.
    if (pressed & MERGE_DECIDE) {
        result_ = 0;
        if (event_)
            event_->setAnswer(chosen_);
        Close(0);
        tacdlg::ResumeScreenFooter(this);
        PlayDialogSound(2);
    }
    if (pressed & MERGE_CANCEL) {
        result_ = 1;
        if (event_)
            event_->setAnswer(0);
        Close(0);
        PlayDialogSound(4);
    }
    // Left and right together cancel out.
    const bool left = pressed & MERGE_LEFT, right = pressed & MERGE_RIGHT;
    if (left && right)
        return -1;
    if (left || right) {
        // Stops at the bounds: with 5..8 and 8 chosen, right stays at 8 and left gives 7. The
        // sound plays even when the count could not move.
        chosen_ = left ? std::max(bounds_.minimum, chosen_ - 1) : std::min(bounds_.maximum, chosen_ + 1);
        UpdatePreview();
        PlayDialogSound(1);
    }
    return -1;
}

// Translates the button to the matching pad mask and calls HandleInput itself, because
// ProcessPressed would remove the decide bit and OK would do nothing.
void GWinMerge::OnPCFooterCallback(void*, int, int button, int, int)
{
    if (button == 1 || button == 2) {
        const PadRecord* r = FooterButtonToPadInput(button);
        HandleInput(r ? r->triggered : 0);
    }
}

// Recomputes everything from the records and the chosen count, so it can be called after any step
// without carrying over earlier values.
void GWinMerge::UpdatePreview()
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (!layout_ || !pair_[0] || !pair_[1] || !doc)
        return;
    const ov::model::TroopRecord& giver = *pair_[0];
    const ov::model::TroopRecord& receiver = *pair_[1];
    const int countA = giver.CountMembers(), countB = receiver.CountMembers();
    // The choice is the receiver's total, not the number moved. With 4 in the receiver, 6 in the
    // giver and 7 chosen, 3 move and the giver keeps 3.
    const int moved = chosen_ - countB;
    for (int p = 0; p < 2; ++p) {
        // The panel order is the reverse of pair_: pass 0 is the receiver, which is pair_[1].
        const bool isReceiver = p == 0;
        const ov::model::TroopRecord& t = isReceiver ? receiver : giver;
        UIBaseObject* panel = tacdlg::Root(layout_, isReceiver ? PANEL_RECEIVER : PANEL_GIVER);
        if (!panel)
            continue;
        const ov::model::WeaponInfo_t* w = tacdoc::TroopWeapon(t);
        const int perMember = w ? w->strengthPerMember : 0;
        const int capacity = w ? w->GetArmsFuel(t.armamentSet) : 0;
        const int count = t.CountMembers();
        // Member cells: a unit picture and an outline per member.
        // Member cells: cell 2i the unit picture, cell 2i + 1 its outline,
        // both by the giver's unit-icon number.
        if (UIBaseObject* list = tacdlg::Below(panel, MEMBER_LIST)) {
            const int shown = isReceiver ? countB + moved : countA - moved;
            const ov::model::WeaponInfo_t* gw = tacdoc::TroopWeapon(giver);
            // Room for ten members at two cells each. If the list has fewer cells, the missing
            // ones stay null.
            UIBaseObject* cells[20] = {};
            const int n = hud::Cells(list, cells, 20);
            for (int i = 0; i < 10; ++i) {
                UIBaseObject* unit = 2 * i < n ? cells[2 * i] : nullptr;
                UIBaseObject* outline = 2 * i + 1 < n ? cells[2 * i + 1] : nullptr;
                tacdlg::Show(unit, i < shown);
                tacdlg::Show(outline, i < shown);
                if (gw)
                    hud::SetUnitPictures(unit, outline, gw->pictureNumber);
            }
        }
        tacdlg::SetText(tacdlg::Below(panel, TROOP_NAME),
                        receiver.displayName ? receiver.displayName : receiver.name.data());
        // Experience and level, now and after.
        FillProgress(tacdlg::Below(panel, EXP_NOW), EXP_TEXT, t.GetLevelProgress());
        ShowLevel(tacdlg::Below(panel, LEVEL_NOW), t.GetLevel());
        // The giver's experience does not change, as those who stay keep theirs; only the
        // receiver's is merged, by head count.
        uint32_t expAfter = t.experience;
        if (isReceiver)
            expAfter = tacdlg::MergedExperience(giver.experience, moved, receiver.experience, countB);
        // The bar and the level must use the same step, or they would disagree; troops use 500,
        // the commander below 1500.
        FillProgress(tacdlg::Below(panel, EXP_AFTER), EXP_TEXT, tacdlg::ProgressOf(expAfter, 500));
        ShowLevel(tacdlg::Below(panel, LEVEL_AFTER), tacdlg::LevelOf(expAfter, 500));
        // Strength: moved members are taken to arrive at full strength.
        const int current = t.SumMembers();
        FillGauge(tacdlg::Below(panel, STRENGTH_NOW), current, perMember * count);
        // The giver loses full strength for every member moved, so its damage stays with it. At 10
        // per member, 3 moved out of 6 members with strength 50 leave 20 of 30, while a receiver
        // of 4 with 35 rises to 65 of 70.
        if (isReceiver)
            FillGauge(tacdlg::Below(panel, STRENGTH_AFTER), current + perMember * moved,
                      perMember * (count + moved));
        else
            FillGauge(tacdlg::Below(panel, STRENGTH_AFTER), current - perMember * moved,
                      perMember * (count - moved));
        // Fuel.
        FillGauge(tacdlg::Below(panel, FUEL_NOW), t.fuel, capacity);
        // Only the receiver's fuel is projected. The cost is the value of the receiver's hex for
        // the giver's move type, as the moving members have to enter it.
        int fuelAfter = t.fuel;
        if (isReceiver) {
            const ov::model::WeaponInfo_t* gw = tacdoc::TroopWeapon(giver);
            const int cost = gw ? doc->getHexLandValue(receiver.col, receiver.row, gw->moveType) : 0;
            fuelAfter = tacdlg::MergedFuel(receiver.fuel, countB, giver.fuel, cost, moved);
        }
        FillGauge(tacdlg::Below(panel, FUEL_AFTER), fuelAfter, capacity);
        // Both groups show the present condition; the preview does not project a merged one.
        for (uint32_t key : PERCENT_GROUPS) {
            UIBaseObject* g = tacdlg::Below(panel, key);
            tacdlg::SetFill(tacdlg::Below(g, GROUP_BAR), float(t.condition) / 100.0f);
            tacdlg::SetNumber(tacdlg::Below(g, PERCENT_TEXT), t.condition);
        }
        // The commander.
        const int c = t.GetCharacterIndex();
        // A negative index means no commander: the name is then empty, the portrait hidden and the
        // aptitude bars at zero.
        const ov::model::CharacterRecord* ch = c >= 0 ? &doc->corps().getCharacterRecord(c) : nullptr;
        tacdlg::SetText(tacdlg::Below(panel, CHAR_NAME), ch ? ch->name.data() : "");
        // Portrait 0 means none. Number 7 loads UI/CHARA/CHARA_007.QVA.
        const int face = ch ? ch->GetPortraitNumber() : 0;
        tacdlg::Show(tacdlg::Below(panel, CHAR_PICTURE), face != 0);
        if (face != 0) {
            char path[48];
            std::snprintf(path, sizeof path, "UI/CHARA/CHARA_%03d.QVA", face);
            hud::SetPicture(tacdlg::Below(panel, CHAR_PICTURE), path);
        }
        const uint32_t cexp = ch ? ch->experience : 0;
        FillProgress(tacdlg::Below(panel, CHAR_EXP), CHAR_EXP_TEXT, tacdlg::ProgressOf(cexp, 1500));
        ShowLevel(tacdlg::Below(panel, CHAR_LEVEL), tacdlg::LevelOf(cexp, 1500));
        for (int k = 0; k < 3; ++k)
            tacdlg::SetFill(tacdlg::Below(panel, APTITUDES[k]),
                            ch ? float(ch->layerValueA[size_t(APTITUDE_LAYERS[k])]) / 100.0f : 0.0f);
    }
}

}  // namespace ov::tactical_windows
