// GWinFormUnit: the formation window (see form_unit_window.h).
#include "tactical_windows/form_unit_window.h"

#include "app/layout_link.h"
#include "app/warning_window.h"
#include "app/window_maker.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "model/base_record.h"
#include "model/corps_record.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_events.h"
#include "model/game_messages.h"
#include "model/hex_map.h"
#include "model/side_record.h"
#include "model/troop_create.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "rules/corps/corps_funds.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tac_hud_ports.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"

#include <algorithm>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

using ov::home::COrganize;
using ov::model::CharacterRecord;
using ov::model::CorpsUnitRecord;
using ov::model::KVORDocument;

namespace ov::tactical_windows {

namespace {

constexpr const char* FORM_LAYOUT = "UI/501_SLG_WIN_ARRANGEMENT_UNIT_LIST.MNU";
constexpr int FORM_LAYER = 6;
constexpr uint32_t FU_DECIDE = 0x4, FU_CANCEL = 0x2;
constexpr uint32_t ROW_LIST = 0xE4F9A7B4, ROW_NAME = 0xF2EFD94A, ROW_ICON = 0xA3646335;
constexpr uint32_t ROW_HIDDEN[2] = {0xB9742304, 0xE025A5C3};
constexpr uint32_t NEVER_SHOWN[6] = {0x680BE432, 0x8605851E, 0x186110BD, 0x7DF0F60E, 0x0AF7C698, 0x9493533B};
constexpr const char* ARROWS[2] = {"LIST_SLG_ICN_STACK_ARW_R", "LIST_SLG_ICN_STACK_ARW_R2"};
constexpr uint32_t KEY_HELP_TEXT = 0x6D962C84;
constexpr int SELECTING_CHILD = 65;
constexpr int OPERATOR_LINE_PLACED = 35;
// The scroller's rows: base, step and slide frames.
constexpr int SCROLL_BASE = -24, SCROLL_STEP = 6, SCROLL_FRAMES = 4;
// Organisation kinds by window mode, and the pages (organisation, window).
constexpr int MODE_KIND[6] = {0, 2, 3, 4, 5, 6};
// Both tables are indexed by window mode but serve different calls: this one feeds SetView, the
// next one RowCountFor. Mode 2, for example, views organisation page 0 while its rows are counted
// as window page 2.
constexpr uint8_t MODE_ORG_PAGE[6] = {1, 2, 0, 4, 5, 3};
constexpr uint8_t MODE_WINDOW_PAGE[6] = {0, 2, 2, 0, 0, 3};
constexpr int GROWTH_ROUNDS = 100;
constexpr int MEMBER_TABLE = 800, NAMED_MEMBERS = 500;

using tacdlg::Show;

// The list hands back the pointer registered with SetListEventFn, so the data must be a living
// GWinFormUnit.
void OnRowListEvent(int event, int a, int, void* data)
{
    static_cast<GWinFormUnit*>(data)->OnListEvent(event, a);
}

KVORDocument* Doc()
{
    return ov::model::GetGameDocument();
}

} // namespace

// A layout that can't be created leaves layout_ null and the window alive; the other methods test
// for that. The event function set here is only the starting state, since Open sets or removes it
// by mode.
GWinFormUnit::GWinFormUnit(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(FORM_LAYOUT, FORM_LAYER);
    if (!layout_)
        return;
    if (UIListObject* list = RowList()) {
        list->SetPointerInput(1);
        list->SetSilent(false);
        list->SetListEventFn(OnRowListEvent, this);
    }
    for (const char* name : ARROWS)
        if (UIBaseObject* arrow = tacdlg::RootNamed(layout_, name)) {
            arrow->SetSilent(true);
            arrow->SetVisible(false);
        }
    for (uint32_t key : NEVER_SHOWN)
        Show(tacdlg::Root(layout_, key), false);
}

GWinFormUnit::~GWinFormUnit()
{
    DeleteLayout(layout_);
}

UIListObject* GWinFormUnit::RowList() const
{
    return layout_ ? dynamic_cast<UIListObject*>(tacdlg::Root(layout_, ROW_LIST)) : nullptr;
}

void GWinFormUnit::OnCreate()
{
    if (KVORDocument* doc = Doc())
        organize_ = std::make_unique<COrganize>(*doc);
    current_ = -1;
    col_ = row_ = -1;
    sortie_ = kindFlag_ = 0;
    if (GWindow* warning = GWindowMaker::Create(KIND_WARNING, 0, 0, 0, 0, this, WARNING_CHILD)) {
        warning->SetVisible(false);
        // Attaches the warning by hand only when no child is found under WARNING_CHILD yet, so it
        // isn't set twice.
        if (!FindChild(WARNING_CHILD))
            SetChild(warning, WARNING_CHILD);
    }
    SetFocusChild(nullptr); // the warning does not hold the focus
}

// Call this before Setup, which reads kindFlag_ to pick the organisation kind in mode 0. Without
// sortie_ the window can list units, but TryPlace places nothing and closing sends no answer.
void GWinFormUnit::SetSortie(int kindFlag, int)
{
    sortie_ = 1;
    kindFlag_ = uint8_t(kindFlag != 0);
}

// Keeps the pointer, not a copy, and must come before a Setup in mode 4, which gives up without a
// list. The flag makes the next close notify the parent once.
void GWinFormUnit::SetSourceList(std::vector<ov::home::TroopEntry>* list)
{
    source_ = list;
    sourceFlag_ = true;
}

void GWinFormUnit::Setup(int mode, int col, int row)
{
    col_ = col;
    row_ = row;
    mode_ = uint8_t(mode);
    KVORDocument* doc = Doc();
    side_ = doc ? doc->turn().phase().GetCurrentSide() : 0;
    if (!doc || !organize_)
        return;
    // Has to run before the organisation is set up below, so the list is built from ties already
    // put in order.
    if (mode == 1)
        ReconcileCorpsMembers(*doc);
    // Stays false on an unknown mode or a missing source list, and turns true only at the end of
    // the set-up. Refresh, DrawContents and TryPlace do nothing while it is false.
    organised_ = false;
    if (mode < 0 || mode > 5)
        return;
    COrganize& o = *organize_;
    if (mode == 4) {
        if (!source_)
            return;
        o.SetupTroopList(side_, source_);
    } else if (mode == 5) {
        o.SetStockCategory(0);
        o.Setup(MODE_KIND[mode], side_, col, row);
        ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
        // Each round grows every category that still can by one step, so the three advance side by
        // side. The loop ends at the first round without growth, or after GROWTH_ROUNDS if one
        // could go on growing.
        for (int round = 0; round < GROWTH_ROUNDS; ++round) {
            bool grown = false;
            for (int c = 0; c < 3; ++c)
                if (corps.CanGrowCategory(*doc, c)) {
                    corps.GrowCategory(c);
                    grown = true;
                }
            if (!grown)
                break;
        }
    } else {
        // The kind flag counts in mode 0 only, where it turns kind 0 into kind 1; mode 3 gives
        // kind 4 either way.
        o.Setup(mode == 0 && kindFlag_ ? 1 : MODE_KIND[mode], side_, col, row);
    }
    orgPage_ = MODE_ORG_PAGE[mode];
    o.SetView(orgPage_, 0);
    organised_ = true;
}

void GWinFormUnit::ReconcileCorpsMembers(KVORDocument& doc)
{
    ov::model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    // Filled in before the passes below, because the first pass releases any unit whose member has
    // no name, and that would hit a unit tied to an empty member 0.
    CharacterRecord& first = corps.characters[0];
    if (!first.HasName()) {
        first = doc.tables().getCharacterTemplate(0);
        first.joined = 1;
    }
    // Maps a member's number to the one unit that keeps him, -1 for none. If units 3 and 7 both
    // name member 12, entry 12 becomes 3 and unit 7 is cleared. The second pass reads the table by
    // character index, so a member's number has to equal his index.
    std::vector<int> unitOf(MEMBER_TABLE, -1);
    for (int i = 0; i < ov::model::kCorpsUnitCapacity; ++i) {
        CorpsUnitRecord& u = corps.units[size_t(i)];
        if (!u.inUse || !u.HasMember())
            continue;
        const CharacterRecord* c = corps.GetCharacter(u.GetCharacterIndex());
        if (!c || !c->HasName()) {
            u.ClearMember();
            continue;
        }
        if (c->number >= NAMED_MEMBERS)
            continue;
        if (unitOf[c->number] < 0)
            unitOf[c->number] = i;
        else
            u.ClearMember(); // one unit per member
    }
    // Makes the unit tie and the aboard flag agree. A member who is dead or not enlisted loses his
    // unit, one without a unit loses the flag, and one with a unit but no flag loses the unit: the
    // flag is trusted over the tie.
    for (int i = 0; i < MEMBER_TABLE; ++i) {
        CharacterRecord& c = corps.characters[size_t(i)];
        if (!c.HasName())
            continue;
        const int unit = unitOf[size_t(i)];
        if (!c.IsEnlisted() || c.IsDead()) {
            if (unit >= 0)
                corps.units[size_t(unit)].ClearMember();
        } else if (unit < 0) {
            c.flags &= uint8_t(~ov::model::CHARACTER_ABOARD);
        } else if (!c.IsAboard()) {
            corps.units[size_t(unit)].ClearMember();
        }
    }
}

int64_t GWinFormUnit::CostOf(const KVORDocument& doc, const CorpsUnitRecord& unit)
{
    return ov::rules::SortieCostOf(doc, unit);
}

// Uses organize_ unchecked, so the caller tests it first. The same page counts different things by
// mode: page 0 is units in mode 0, weapons in modes 1 to 3 and source entries in mode 4. Page 1
// drops one entry in modes 1 and 2, so 5 units give 4 and none give 0.
int GWinFormUnit::RowCountFor(int page) const
{
    const COrganize& o = *organize_;
    const int sourceCount = source_ ? int(source_->size()) : 0;
    switch (page) {
    case 0:
        if (mode_ == 0)
            return o.CountUnits(false);
        if (mode_ <= 3)
            return o.GetWeaponCount(false);
        return mode_ == 4 ? sourceCount : 0;
    case 1: {
        const int n = o.CountUnits(true);
        return (mode_ == 1 || mode_ == 2) && n > 0 ? n - 1 : n;
    }
    case 2:
        if (mode_ <= 3)
            return o.CountUnits(true);
        return mode_ == 4 ? sourceCount : 0;
    case 3:
        return o.CountUnits(true);
    default:
        return 0;
    }
}

// Builds the scroller anew from the current row count; Open needs it, and so does each placement,
// which changes the units listed. Mode 4 keeps the view that Setup gave it.
void GWinFormUnit::Refresh()
{
    if (!organize_ || !organised_)
        return;
    COrganize& o = *organize_;
    if (mode_ != 4)
        o.SetView(orgPage_, 0);
    const int rows = RowCountFor(listPage_);
    scroller_.Release();
    scroller_.Setup(rows, SCROLL_BASE, SCROLL_STEP, SCROLL_FRAMES);
    scroller_.Reset(rows, 0, false);
    // The chosen unit is matched by address, not by content, and the scroller moves to its entry
    // so the choice survives the rebuild.
    if (const CorpsUnitRecord* chosen = o.GetSelectedUnit())
        for (int i = 0; i < o.CountUnits(true); ++i)
            if (o.GetUnit(i, true) == chosen) {
                scroller_.ScrollTo(i, false);
                break;
            }
    // Remembers the armament set of the unit in the current slot; CloseWithResult writes it to the
    // chosen unit when accepted. With no unit there, the earlier value stays.
    if (listPage_ != 1)
        if (const CorpsUnitRecord* u = o.GetUnit(scroller_.GetItemIndex(scroller_.GetCurrentSlot()), false))
            armamentSet_ = u->armamentSet;
}

void GWinFormUnit::Open(int mode)
{
    GWindow::Open(mode);
    SetVisible(true);
    if (layout_) {
        layout_->SetInputBlocked(false);
        layout_->Resume();
        layout_->SetShown(true);
        // Closing leaves the layout in animation state 4, so a window that was closed starts again
        // from state 0. A second Open without a close leaves the animation alone.
        if (closedBefore_)
            layout_->SetAnimState(0);
    }
    closedBefore_ = false;
    accepted_ = 0;
    placementFailed_ = 0;
    state_ = 10;
    listPage_ = mode_ <= 5 ? MODE_WINDOW_PAGE[mode_] : 0;
    Refresh();
    AWindow* parent = GetParent();
    // The guard keeps a repeated Open from saving this window as its own previous focus, which
    // would make closing hand the focus back to itself.
    if (parent && !focusSaved_) {
        focusSaved_ = true;
        savedFocus_ = parent->GetFocusChild();
        parent->SetFocusChild(this);
        GWindow::Open(mode);
    }
    if (auto* screen = dynamic_cast<GMainWinTactics*>(parent)) {
        screen->SetKeyAssignText(KEY_HELP_TEXT);
        screen->SuspendFooter();
    }
    UIListObject* list = RowList();
    if (list)
        list->SetPointerInput(1);
    // Mode 0 is driven by the list's events and the other modes by the pad in HandlePressed, so
    // one decision isn't handled twice.
    const bool sortie = mode_ == 0;
    if (list) {
        list->SetSilent(!sortie);
        list->SetListEventFn(sortie ? OnRowListEvent : nullptr, sortie ? this : nullptr);
    }
    for (const char* name : ARROWS)
        if (UIBaseObject* arrow = layout_ ? tacdlg::RootNamed(layout_, name) : nullptr) {
            arrow->SetSilent(sortie);
            arrow->SetVisible(!sortie);
        }
}

bool GWinFormUnit::Eligible(const CorpsUnitRecord& u) const
{
    KVORDocument* doc = Doc();
    if (!doc || !u.inUse || !u.HasMember())
        return false;
    // Modes without a hex list the corps as it stands (see the header).
    if (mode_ != 1 && mode_ != 2 && mode_ != 5) {
        // The layer is a bit number in the hex's mask: layer 3 tests bit value 8. The range test
        // keeps the shift valid, and the map test comes before the mask is asked for, so a
        // position of -1 makes the unit ineligible.
        const int layer = doc->tables().getWeaponInfo(u.weaponNo).layer;
        if (layer < 0 || layer > 15 || !doc->map().isInsideMap(col_, row_) ||
            !(doc->getPlaceableLayerMask(col_, row_, side_, true) & (1 << layer)))
            return false;
    }
    const CharacterRecord* c = doc->corps().getCorpsInfo().GetCharacter(u.GetCharacterIndex());
    return c && c->conditionValue < 100 && c->treatment == 0;
}

void GWinFormUnit::DrawSourceRows(UIListObject* list)
{
    KVORDocument* doc = Doc();
    const int visible = list->GetRowCount();
    // Starting at minus the scroll row lets r be the cell number directly: scrolled by 2, the
    // first two listed entries get -2 and -1 and the third lands in cell 0. n counts the listed
    // entries off screen too, for the list's item count.
    int r = -list->GetScrollRow(), n = 0;
    for (const ov::home::TroopEntry& e : *source_) {
        if (!e.shown || e.member < 0 || !doc)
            continue;
        if (r >= 0 && r < visible)
            if (UIBaseObject* cell = list->GetCell(r)) {
                cell->SetVisible(true);
                const char* name = doc->tables().getWeaponInfo(e.weapon).name;
                name = name ? name : "";
                if (UIBaseObject* text = tacdlg::Below(cell, ROW_NAME))
                    text->SetText(name);
                rowNames_.emplace_back(name);
                hud::SetWeaponIcon(tacdlg::Below(cell, ROW_ICON), side_, e.weapon);
                for (uint32_t key : ROW_HIDDEN)
                    Show(tacdlg::Below(cell, key), false);
            }
        ++r;
        ++n;
    }
    list->SetItemCount(0, n, 2, true);
    for (int i = n; i < visible; ++i)
        Show(list->GetCell(i), false);
}

void GWinFormUnit::DrawContents(uint32_t)
{
    rowNames_.clear();
    UIListObject* list = RowList();
    if (!list || !organize_ || !organised_ || !IsVisible())
        return;
    if (mode_ == 4) {
        if (source_)
            DrawSourceRows(list);
        return;
    }
    COrganize& o = *organize_;
    ov::model::MyCorpsInfo_t& corps = Doc()->corps().getCorpsInfo();
    const int visible = list->GetRowCount();
    const int cursor = list->GetCursorRow();
    int r = -list->GetScrollRow(), n = 0;
    // Found afresh at each draw, so TryPlace does nothing when the cursor is on no drawn row. It
    // holds the organisation's entry number, not the row: unscrolled, with only entries 0, 2 and 5
    // eligible, cursor row 1 gives 2.
    current_ = -1;
    for (int i = 0; i < o.CountUnits(false); ++i) {
        o.Group().SetShown(i, false);
        const CorpsUnitRecord* u = o.GetUnit(i, false);
        if (!scroller_.IsRowValid(i) || !u || !Eligible(*u))
            continue;
        if (r >= 0 && r < visible) {
            o.Group().SetShown(i, true);
            if (UIBaseObject* cell = list->GetCell(r)) {
                cell->SetVisible(true);
                const char* name = u->GetName();
                if (UIBaseObject* text = tacdlg::Below(cell, ROW_NAME); text && name)
                    text->SetText(name);
                rowNames_.emplace_back(name ? name : "");
                hud::SetWeaponIcon(tacdlg::Below(cell, ROW_ICON), side_, u->weaponNo);
                for (uint32_t key : ROW_HIDDEN)
                    Show(tacdlg::Below(cell, key), false);
            }
            if (r == cursor) {
                current_ = i;
                // The subtraction gives the unit's index in the corps and is valid only because
                // the organisation's entries point into corps.units.
                if (auto* screen = dynamic_cast<GMainWinTactics*>(GetParent()))
                    if (auto* sel = dynamic_cast<TacSelectingPort*>(screen->FindChild(SELECTING_CHILD)))
                        sel->ShowCorpsUnit(0, int(u - corps.units.data()));
            }
        }
        ++r;
        ++n;
    }
    list->SetItemCount(0, n, 2, true);
    for (int i = n; i < visible; ++i)
        Show(list->GetCell(i), false);
}

// The item less the scroll row sets the organisation's choice, which Refresh and CloseWithResult
// use. TryPlace goes by current_ instead, the entry under the cursor at the last draw.
void GWinFormUnit::OnListEvent(int kind, int item)
{
    if (kind == 2) {
        if (organize_ && organised_) {
            const UIListObject* list = RowList();
            organize_->SelectUnit(item - (list ? list->GetScrollRow() : 0));
        }
        TryPlace();
    } else if (kind == 4) {
        Finish(0);
    }
}

int GWinFormUnit::ProcessPad()
{
    if (!IsVisible())
        return -1;
    if (AWindow* warning = FindChild(WARNING_CHILD); warning && warning->IsVisible())
        return -1;
    const PadRecord* pad = p_pad_get_state(0);
    return HandlePressed(pad ? pad->triggered : 0);
}

// Repeats ProcessPad's tests because it can be called directly. While the warning is visible, no
// key reaches the list behind it.
int GWinFormUnit::HandlePressed(uint32_t pressed)
{
    if (!IsVisible())
        return -1;
    if (AWindow* warning = FindChild(WARNING_CHILD); warning && warning->IsVisible())
        return -1;
    if (mode_ >= 1 && mode_ <= 5) {
        if (pressed & FU_DECIDE) {
            if (organize_ && organised_)
                organize_->SelectUnit(scroller_.GetItemIndex(scroller_.GetCurrentSlot()));
            TryPlace();
        } else if (pressed & FU_CANCEL) {
            Finish(0);
        }
    }
    return GetId();
}

// All tests come before the placement and the payment after it, so a refused placement costs
// nothing. The cost is worked out beforehand, while the unit is still in the hangar list.
void GWinFormUnit::TryPlace()
{
    KVORDocument* doc = Doc();
    if (!doc || !organize_ || !organised_ || current_ < 0 || mode_ == 4)
        return;
    const CorpsUnitRecord* u = organize_->GetUnit(current_, false);
    if (!u)
        return;
    // Funds in signed 64 bits: negative funds buy nothing.
    ov::model::SideRecord& side = doc->sides().getSide(side_);
    const int64_t cost = CostOf(*doc, *u);
    if (!ov::rules::CanPaySortie(side.funds, cost))
        return;
    if (!sortie_ || !receiver_)
        return;
    if (UIListObject* list = RowList())
        list->ClearHover();
    // An index of 0 or more is the new troop. -1 leaves the window open with nothing changed here,
    // and -2 or less ends it and has CloseWithResult show the warning.
    const int index = ov::model::PlaceCorpsUnit(*doc, u->key, col_, row_);
    if (index <= -2) {
        Finish(0);
        placementFailed_ = 1;
        return;
    }
    if (index < 0)
        return;
    Refresh();
    ov::rules::PaySortie(*doc, side_, cost);
    doc->events().notifyTacticsPanel64(OPERATOR_LINE_PLACED);
    // The new troop's piece goes on the map.
    if (AWindow* parent = GetParent()) {
        // The record lives on the stack, so the parent has to read it during the call and must not
        // keep the address.
        const int16_t record[3] = {int16_t(side_), int16_t(index), int16_t(side_)};
        parent->OnMessage(0, ov::MSG_TROOP_ADDED, reinterpret_cast<uintptr_t>(record), 0);
    }
    // Base numbers on the map count from 1, with 0 for no base, so number 3 is getBase(2). The
    // window stays open for further placements until the base has no free slot.
    const int base = doc->map().isInsideMap(col_, row_) ? doc->map().getHexBaseNo(col_, row_) : 0;
    if (base > 0 &&
        !doc->bases().getBase(base - 1).HasFreeSlot(doc->tables().getLandInfo(doc->getHexLandId(col_, row_))))
        Finish(0);
}

// Only marks the end; the parent hears of it from the next FrameWork, not from inside a list event
// or the pad pass.
void GWinFormUnit::Finish(int accepted)
{
    accepted_ = uint8_t(accepted != 0);
    state_ = 40;
}

void GWinFormUnit::FrameWork(uint32_t time)
{
    if (state_ == 10) {
        state_ = 11;
    } else if (state_ == 40) {
        // Cleared before the parent is told, so the end is reported once and a state set by the
        // parent during the call isn't overwritten.
        state_ = 0;
        if (AWindow* parent = GetParent())
            parent->OnChildNotify(GetId(), accepted_ ? 7 : 8);
    }
    FrameWorkChildren(time);
}

void GWinFormUnit::CloseWithResult(int accepted, int closeMode)
{
    GWindow::Close(closeMode);
    SetVisible(false);
    if (layout_)
        layout_->SetAnimState(4, true);
    closedBefore_ = true;
    GWindow::SetMapUpdateFlag(true);
    // The answer starts as none and becomes a choice only when accepted with a chosen unit that
    // has a member. The armament set is written first, so the receiver finds it on the unit.
    if (receiver_ && sortie_) {
        TacInputRecord answer{ANSWER_NONE, col_, row_, 0};
        CorpsUnitRecord* chosen = organize_ && organised_ ? organize_->GetSelectedUnit() : nullptr;
        if (accepted && chosen && chosen->HasMember()) {
            chosen->armamentSet = armamentSet_;
            answer = {ANSWER_CHOSEN, col_, row_, int32_t(chosen->key)};
        }
        if (auto* player = dynamic_cast<GPlayer*>(receiver_))
            player->Input(answer);
    }
    GWindow::Close(closeMode);
    // Signalled after the answer has gone out, so the waiting thread finds it there. The pointer
    // is dropped first, so a second close signals nothing.
    if (ov::model::zqCEvent* ev = event_) {
        event_ = nullptr;
        ev->signal();
    }
    sortie_ = 0;
    receiver_ = nullptr;
    organised_ = false;
    // Cleared only now because the chosen unit for the answer was taken from the organisation
    // above.
    if (organize_)
        organize_->Group().Clear();
    scroller_.Release();
    spareScroller_.Release();
    AWindow* parent = GetParent();
    if (parent) {
        if (focusSaved_)
            parent->SetFocusChild(savedFocus_);
        focusSaved_ = false;
        savedFocus_ = nullptr;
        // The parent's warning is used because this window is already hidden, and the flag is
        // reset so that the text shows once per failure.
        if (placementFailed_) {
            if (auto* warning = dynamic_cast<GWinWarning*>(parent->FindChild(tacchild::WARNING)))
                warning->Show(0, NO_SLOT_WARNING, 0);
            placementFailed_ = 0;
        }
    }
    if (sourceFlag_) {
        sourceFlag_ = false;
        if (parent)
            parent->OnChildNotify(GetId(), 28);
    }
    // Pairs with SuspendFooter in Open.
    if (auto* screen = dynamic_cast<GMainWinTactics*>(parent))
        screen->ResumeFooter();
}

// Has to run before the factory is asked for KIND_FORM_UNIT. The maker returns a plain new window,
// so whoever receives it takes over its lifetime.
void RegisterFormUnitKind()
{
    GWindowMaker::Register(KIND_FORM_UNIT, [](int, int width, int height, int x, int y) -> GWindow* {
        return new GWinFormUnit(width, height, x, y);
    });
}

}  // namespace ov::tactical_windows
