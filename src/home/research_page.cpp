/*
 * Runs the laboratory's research page: a weapon list with class tabs and a detail panel, and a
 * dialog that sets the current level beside the next one and buys it. Callbacks on the layouts and
 * the weapon list pass events to the page's handlers. The cursor is turned into a weapon number
 * through weapons_, so that list and the rows must be rebuilt together, which RebuildWeaponList
 * does before it redraws rows and details. The list is paused while the dialog is open and resumed
 * after going back or buying. Level, cost and purchase are asked of the research functions each
 * time.
 */
#include "home/research_page.h"

#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/page_objects.h"
#include "home/weapon_research.h"
#include "host/base/text_code.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/weapon_info.h"
#include "platform/draw/texture_front.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "script/voice_play.h"

#include <cstdio>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;

namespace ov::home {

namespace {

// Positions in layouts_.
enum
{
    STUDY_LIST = 0,
    STUDY_DIALOG = 1,
    STUDY_SET_DIALOG = 2,
};
// Indexed by level, 0 to 3. The texts are UTF-8 and go through StudySjis before they reach a
// layout.
constexpr const char* kLevelMarks[4] = {"☆☆☆", "★☆☆", "★★☆", "★★★"};

std::string StudySjis(const char* utf8)
{
    std::string out;
    // A text that cannot be converted becomes empty, so no partly converted bytes reach the
    // screen.
    return ov::Utf8ToCp932(utf8, out) ? out : std::string();
}

UIListObject* StudyList(UIPlayer* layout, int i)
{
    // Gives null for a missing layout and for an object that is not a list; callers test for it.
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(i)) : nullptr;
}

void StudyText(UIPlayer* layout, const char* name, const std::string& text)
{
    if (UIBaseObject* o = FindPageObject(layout, name))
        o->SetText(text.c_str());
}

void StudyPicture(UIBaseObject* o, const char* format, int n)
{
    if (!o)
        return;
    char path[96];
    // n is the one argument, so the format must hold exactly one integer conversion. A picture
    // that fails to load leaves the old one in place, and a texture the object refuses is released
    // here.
    std::snprintf(path, sizeof path, format, n);
    if (CDrawSurface* t = p_texture_load(path, 0, 1); t && !o->ReplaceTexture(t, true))
        p_texture_release(t, 0);
}

// A value with the bonus of a level; a value of 0 stays 0.
int StudyBonus(int base, int bonus)
{
    return base ? base + bonus : 0;
}

model::KVORDocument* StudyDoc()
{
    return model::GetGameDocument();
}

void ListLayoutCallback(int event, UIPlayer*, uint32_t bits, void* data)
{
    static_cast<GHomeLaboResearch*>(data)->OnListLayoutEvent(event, PressedKeys(bits));
}
void DialogCallback(int event, UIPlayer*, uint32_t bits, void* data)
{
    // PressedKeys keeps an accept key that is still held from the list from acting again in the
    // dialog it opened.
    static_cast<GHomeLaboResearch*>(data)->OnResearchDialogEvent(event, PressedKeys(bits));
}
void SetDialogCallback(int event, UIPlayer*, uint32_t bits, void* data)
{
    static_cast<GHomeLaboResearch*>(data)->OnSetDialogEvent(event, PressedKeys(bits));
}
void WeaponListCallback(int event, int, int, void* data)
{
    static_cast<GHomeLaboResearch*>(data)->OnListEvent(event);
}
// The set list's own events are ignored; sets are changed by the key bits handled in
// OnListLayoutEvent.
void SetListCallback(int, int, int, void*) {}

} // namespace

GHomeLaboResearch::~GHomeLaboResearch()
{
    Close();
}

void GHomeLaboResearch::Open()
{
    BuildUI();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_LABORATORY, 0).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_DATABASE");
    }
}

void GHomeLaboResearch::Close()
{
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    // The handlers test home_, so a closed page no longer reaches the home screen.
    home_ = nullptr;
    finished_ = true;
}

void GHomeLaboResearch::BuildUI()
{
    layouts_[STUDY_LIST] = CreateLayoutOnLayer(kResearchListFile, 8);
    layouts_[STUDY_DIALOG] = CreateLayoutOnLayer(kResearchDialogFile, 19);
    // Both dialogs are made from the same file and so hold the same objects; their callbacks tell
    // them apart.
    layouts_[STUDY_SET_DIALOG] = CreateLayoutOnLayer(kResearchDialogFile, 19);
    if (UIPlayer* list = layouts_[STUDY_LIST]) {
        list->SetCallback(ListLayoutCallback, this);
        if (UIListObject* weapons = StudyList(list, 0)) {
            weapons->SetListEventFn(WeaponListCallback, this);
            weapons->SetPointerInput(1);
        }
        if (UIListObject* sets = StudyList(list, 1)) {
            sets->SetListEventFn(SetListCallback, this);
            // Placed before the first rebuild, because RefreshDetail reads this row as the set to
            // show.
            sets->SetCursor(0, 0, 0, 0, true);
        }
        for (const char* arrow : {"KYO_TAB_L", "KYO_TAB_R"})
            if (UIBaseObject* o = FindPageObject(list, arrow))
                SetUITreeVisible(o, false, true);
    }
    if (UIPlayer* d = layouts_[STUDY_DIALOG])
        d->SetCallback(DialogCallback, this);
    if (UIPlayer* d = layouts_[STUDY_SET_DIALOG])
        d->SetCallback(SetDialogCallback, this);
    // Row 0 counts as already tapped, so a decide on the first weapon opens the dialog at once.
    tappedRow_ = 0;
    RebuildWeaponList(true);
    OpenPageLayout(layouts_[STUDY_LIST]);
    ready_ = 1;
    if (model::KVORDocument* doc = StudyDoc())
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 11);
}

int GHomeLaboResearch::Cursor() const
{
    UIListObject* list = StudyList(layouts_[STUDY_LIST], 0);
    // The cursor row counts within the visible rows: row 3 with scroll row 10 is entry 13. Without
    // a list this gives 0, so callers still have to check the result against the size of weapons_.
    return list ? list->GetCursorRow() + list->GetScrollRow() : 0;
}

int GHomeLaboResearch::SetRow() const
{
    UIListObject* sets = StudyList(layouts_[STUDY_LIST], 1);
    // The row serves directly as the armament set number: row 1 reads set 1.
    return sets ? sets->GetCursorRow() : 0;
}

bool GHomeLaboResearch::DialogOpen() const
{
    UIPlayer* d = layouts_[STUDY_DIALOG];
    // The layout exists from BuildUI on, so its being open is told from its not being paused.
    return d && !d->IsPaused();
}

void GHomeLaboResearch::RebuildWeaponList(bool resetCursor)
{
    model::KVORDocument* doc = StudyDoc();
    for (int t = 0; t < 4; ++t)
        if (UIBaseObject* mark = FindPageObject(layouts_[STUDY_LIST], ("KYO_TAB_MARK_" + std::to_string(t)).c_str()))
            SetUITreeVisible(mark, t == classTab_, true);
    // Without a document the list becomes empty, and the range checks on weapons_ then stop the
    // other methods.
    weapons_ = doc ? ResearchListWeapons(*doc, classTab_) : std::vector<int>();
    if (UIListObject* list = StudyList(layouts_[STUDY_LIST], 0))
        list->SetItemCount(0, int(weapons_.size()), resetCursor ? 0 : 2, false);
    // Comes last, because it reads both the new weapons_ and the list's scroll row.
    RefreshRows();
}

void GHomeLaboResearch::RefreshRows()
{
    model::KVORDocument* doc = StudyDoc();
    if (UIListObject* list = StudyList(layouts_[STUDY_LIST], 0); list && doc) {
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount(); ++row) {
            UIBaseObject* cell = list->GetRowCell(row);
            const int at = scroll + row;
            // Rows past the end are blanked, not skipped, as their cells may still show an earlier
            // tab or scroll position. With 12 weapons and scroll row 10, row 1 shows entry 11 and
            // row 2 is blank.
            const bool used = at < int(weapons_.size());
            const int level = used ? ResearchStepOf(*doc, weapons_[size_t(at)]).level : 0;
            if (UIBaseObject* name = FindRowObject(cell, "STUDY_NAME_TXT"))
                name->SetText(used ? doc->tables().getWeaponInfo(weapons_[size_t(at)]).name : "");
            // A level below 0 is drawn as level 0, since as an index it would read in front of the
            // marks.
            if (UIBaseObject* mark = FindRowObject(cell, "STUDY_LV_TXT"))
                mark->SetText(used ? StudySjis(kLevelMarks[level < 0 ? 0 : level]).c_str() : "");
            if (UIBaseObject* done = FindRowObject(cell, "STUDY_DONE"))
                SetUITreeVisible(done, used && level == 3, true);
        }
    }
    RefreshDetail();
}

void GHomeLaboResearch::RefreshDetail()
{
    model::KVORDocument* doc = StudyDoc();
    const int at = Cursor();
    // With no weapon under the cursor the panel is left as it is.
    if (!doc || at < 0 || at >= int(weapons_.size()))
        return;
    UIPlayer* L = layouts_[STUDY_LIST];
    const int number = weapons_[size_t(at)];
    const model::WeaponInfo_t& w = doc->tables().getWeaponInfo(number);
    const int s = SetRow();
    StudyText(L, "STUDY_WEAPON_NAME", w.name ? w.name : "");
    StudyPicture(FindPageObject(L, "WEAPON"), "/UI/WEAPON/WEAPON_%05d.QVA", number);
    StudyPicture(FindPageObject(L, "STUDY_ICN_TYPE"), "/UI/ICN/TYPE/ICN_TYPE_ARM_%02d.QVA", w.unitType);
    UIBaseObject* board = FindPageObject(L, "STUDY_ICN_BOARD");
    // An index of -1 stands for no icon: the object is hidden and no picture is loaded.
    const int b = WeaponBoardIconIndex(w.flags);
    if (board)
        SetUITreeVisible(board, b != -1, true);
    if (b != -1)
        StudyPicture(board, "/UI/ICN/TYPE/ICN_TYPE_BOARD_%02d.QVA", b);
    StudyPicture(FindPageObject(L, "STUDY_ICN_MOVE"), "/UI/ICN/TYPE/ICN_TYPE_MOVE_%02d.QVA", w.moveType);
    const int units = doc->corps().getCorpsInfo().CountUnitsOfWeapon(number);
    StudyText(L, "STUDY_UNITS", std::to_string(units));
    StudyText(L, "STUDY_UNITS2", std::to_string(units));

    // Usable sets: up to the first one that is not.
    int sets = 0;
    // Stopping at the first gap keeps list row and set number equal: if set 0 is usable and set 1
    // is not, one row is listed, whatever follows.
    while (sets < model::kArmamentSets && w.HasLoadoutSet(sets))
        ++sets;
    if (UIListObject* setList = StudyList(L, 1))
        setList->SetItemCount(0, sets, 2, true);

    const ResearchStep step = ResearchStepOf(*doc, number);
    const int level = step.level < 0 ? 0 : step.level;
    StudyText(L, "STUDY_LV_NOW", StudySjis(kLevelMarks[level]));
    // Level 3 is the last, so there is no next mark to index and a dash stands in for the points.
    StudyText(L, "STUDY_LV_NEXT", level < 3 ? StudySjis(kLevelMarks[level + 1]) : std::string());
    StudyText(L, "STUDY_POINTS", level < 3 ? std::to_string(step.Span()) : StudySjis("－"));
    // The kind picks the value it is added to: 0 ammunition, 1 the move figure, 3 and 4 the two
    // figures after it. Kind 2, for fuel, is used in the dialog alone.
    auto bonus = [&](int kind) { return doc->sumResearchBonus(number, kind, level); };
    StudyText(L, "STUDY_MEMBERS", std::to_string(w.GetMemberCount()));
    StudyText(L, "STUDY_MOVE", std::to_string(StudyBonus(w.GetArmsParam0(s), bonus(1))));
    StudyText(L, "STUDY_VALUE6", std::to_string(StudyBonus(w.GetWord72(6), bonus(3))));
    StudyText(L, "STUDY_BYTE8", std::to_string(StudyBonus(w.GetArmsParam3(s), bonus(4))));
    for (int i = 0; i < model::kWeaponSlots; ++i) {
        UIBaseObject* row = FindPageObject(L, ("STUDY_SLOT_" + std::to_string(i)).c_str());
        // An armament number of 0 means an empty slot, which is not looked up in the table.
        const model::ArmamentRecord* a =
            w.slots[i].armsNumber ? doc->tables().getArmament(w.slots[i].armsNumber) : nullptr;
        // Set both ways, because the row may still be hidden or shown for the weapon displayed
        // before.
        if (row)
            SetUITreeVisible(row, a != nullptr, true);
        if (!a || !row)
            continue;
        // The icon files are numbered one above the kind: kind 0 loads ICN_ARM_001.
        StudyPicture(FindRowObject(row, "STUDY_SLOT_ICN"), "/UI/ICN/ARM/ICN_ARM_%03d.QVA", a->kind + 1);
        if (UIBaseObject* name = FindRowObject(row, "STUDY_SLOT_NAME"))
            name->SetText(a->name);
        // A slot without ammunition in this set stays at 0 at each level, as StudyBonus adds
        // nothing to 0.
        if (UIBaseObject* ammo = FindRowObject(row, "STUDY_SLOT_AMMO"))
            ammo->SetText(std::to_string(StudyBonus(w.GetSetAmmo(s, i), bonus(0))).c_str());
    }
}

void GHomeLaboResearch::FillResearchDialog()
{
    model::KVORDocument* doc = StudyDoc();
    const int at = Cursor();
    if (!doc || at < 0 || at >= int(weapons_.size()))
        return;
    UIPlayer* D = layouts_[STUDY_DIALOG];
    const int number = weapons_[size_t(at)];
    const model::WeaponInfo_t& w = doc->tables().getWeaponInfo(number);
    const int s = SetRow();
    const ResearchStep step = ResearchStepOf(*doc, number);
    const int level = step.level < 0 ? 0 : step.level;
    for (int c = 0; c < 2; ++c) {
        // Column 0 shows the current level and column 1 the next: level 1 fills them with 1 and 2.
        // The limit of 3 keeps the index inside the four marks.
        const int l = level + c > 3 ? 3 : level + c;
        auto bonus = [&](int kind) { return doc->sumResearchBonus(number, kind, l); };
        const std::string col = std::to_string(c);
        StudyText(D, ("STUDY_DLG_LV_" + col).c_str(), StudySjis(kLevelMarks[l]));
        StudyText(D, ("STUDY_DLG_AMMO_" + col).c_str(), std::to_string(StudyBonus(w.GetSetAmmo(s, 0), bonus(0))));
        StudyText(D, ("STUDY_DLG_MOVE_" + col).c_str(), std::to_string(StudyBonus(w.GetArmsParam0(s), bonus(1))));
        // The fuel bonus is a percentage, while the others are added as they are. A fuel of 25
        // with a bonus of 10 gives 27.5, and the cast to int below shows 27.
        const float fuel = float(w.GetArmsFuel(s)) + float(w.GetArmsFuel(s)) * float(bonus(2)) / 100.0f;
        StudyText(D, ("STUDY_DLG_FUEL_" + col).c_str(), std::to_string(int(fuel)));
        StudyText(D, ("STUDY_DLG_VALUE6_" + col).c_str(), std::to_string(StudyBonus(w.GetWord72(6), bonus(3))));
        StudyText(D, ("STUDY_DLG_BYTE8_" + col).c_str(), std::to_string(StudyBonus(w.GetArmsParam3(s), bonus(4))));
    }
    const int rate = ResearchCostRate(*doc);
    const uint64_t cost = ResearchCost(rate, step.Span());
    char text[64];
    StudyText(D, "STUDY_DLG_NAME", w.name ? w.name : "");
    StudyText(D, "STUDY_DLG_SPAN", std::to_string(step.Span()));
    // The rate is held in hundredths: 125 is shown as 1.25.
    std::snprintf(text, sizeof text, "%.2f", double(rate) / 100.0);
    StudyText(D, "STUDY_DLG_RATE", text);
    StudyText(D, "STUDY_DLG_COST", std::to_string(cost));
    // Both sides are made signed before subtracting, so funds of 100 against a cost of 150 show
    // -50 and not a huge unsigned number.
    StudyText(D, "STUDY_DLG_FUNDS", std::to_string(int64_t(doc->corps().getCorpsInfo().funds) - int64_t(cost)));
}

void GHomeLaboResearch::OnListEvent(int event)
{
    model::KVORDocument* doc = StudyDoc();
    UIListObject* sets = StudyList(layouts_[STUDY_LIST], 1);
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
        // The new weapon may have fewer sets, so the set goes back to row 0 before RefreshDetail
        // reads it.
        if (sets)
            sets->SetCursor(0, 0, 0, 0, true);
        // Moving onto a row counts as the first tap, so the next decide there opens the dialog.
        tappedRow_ = Cursor();
        RefreshDetail();
        break;
    case UI_LIST_EVENT_DECIDE: {
        const int at = Cursor();
        if (at < 0 || at >= int(weapons_.size()) || !doc)
            break;
        // A decide on another row than the tapped one just selects it. With tappedRow_ at 2, a
        // decide on entry 5 shows that weapon, and a second decide there opens the dialog.
        if (at == tappedRow_) {
            // At level 3 nothing is left to buy, so the decide is ignored without a sound.
            if (ResearchStepOf(*doc, weapons_[size_t(at)]).level > 2)
                break;
            OpenPageLayout(layouts_[STUDY_DIALOG]);
            FillResearchDialog();
            p_se_play(se::DECIDE, 0);
            if (UIPlayer* d = layouts_[STUDY_DIALOG])
                d->ResetInput();
            // Paused so that keys meant for the dialog do not move the list behind it.
            if (UIPlayer* list = layouts_[STUDY_LIST])
                list->Pause();
        } else {
            if (sets)
                sets->SetCursor(0, 0, 0, 0, true);
            tappedRow_ = at;
            RefreshDetail();
        }
        break;
    }
    case UI_LIST_EVENT_CANCEL:
        p_se_play(se::CANCEL, 0);
        // If closing does not start, the closed event is handled here directly; the main menu is
        // restored and the page marked finished only in that branch.
        if (!ClosePageLayout(layouts_[STUDY_LIST]))
            OnListLayoutEvent(UI_EVENT_CLOSED, 0);
        break;
    default:
        break;
    }
}

void GHomeLaboResearch::OnListLayoutEvent(int event, uint32_t triggered)
{
    model::KVORDocument* doc = StudyDoc();
    // Tested before the document, so the page can end even when there is none.
    if (event == UI_EVENT_CLOSED) {
        if (home_)
            home_->RestoreMainMenu();
        finished_ = true;
        return;
    }
    if (event != UI_EVENT_INPUT || !doc)
        return;
    // Accept (a click sets it too) on the current class tab steps to the next
    // tab; on the set list's current row, to the next set.
    if (const PadRecord* pad = p_pad_get_state(0); pad && (triggered & kResearchAccept)) {
        const float x = float(pad->pointerX), y = float(pad->pointerY);
        UIPlayer* list = layouts_[STUDY_LIST];
        bool onTab = false;
        // The name and the mark both count as the tab, and a hidden one does not react.
        for (const char* part : {"KYO_TAB_NAME_", "KYO_TAB_MARK_"})
            if (UIBaseObject* o = FindPageObject(list, (part + std::to_string(classTab_)).c_str()))
                onTab = onTab || (o->IsVisible() && o->HitTest(x, y, true, nullptr));
        UIListObject* sets = StudyList(list, 1);
        UIBaseObject* row = sets ? sets->GetRowCell(SetRow()) : nullptr;
        // A click is turned into the bit of the matching key, so the blocks below serve both. The
        // tab is asked first and wins where the two areas overlap.
        if (onTab)
            triggered |= kResearchNextTab;
        else if (row && row->IsVisible() && row->HitTest(x, y, true, nullptr))
            triggered |= kResearchSetForward;
    }
    // A tab step returns before the set step is looked at, so one event never does both. If both
    // tab bits are set, the step goes back.
    if (triggered & (kResearchPreviousTab | kResearchNextTab)) {
        classTab_ = StepClassTab(*doc, classTab_, (triggered & kResearchPreviousTab) ? -1 : +1);
        p_se_play(se::SWITCH, 0);
        RebuildWeaponList(true);
        if (UIListObject* sets = StudyList(layouts_[STUDY_LIST], 1))
            sets->SetCursor(0, 0, 0, 0, true);
        tappedRow_ = 0;
        return;
    }
    if (triggered & (kResearchSetForward | kResearchSetBack)) {
        UIListObject* sets = StudyList(layouts_[STUDY_LIST], 1);
        const int count = sets ? sets->GetRowItemCount() : 0;
        // Besides the case of no sets, this keeps the remainder below from dividing by zero.
        if (count < 1)
            return;
        const int now = SetRow();
        // Wraps at both ends: with 3 sets, forward from 2 gives 0 and back from 0 gives 2. Adding
        // count before subtracting 1 keeps the value from going negative.
        const int next = (triggered & kResearchSetForward) ? (now + 1) % count : (now + count - 1) % count;
        sets->SetCursor(0, 0, 0, next, true);
        p_se_play(se::SWITCH, 0);
        // The rebuild ends in RefreshDetail, which reads the set row just placed and shows its
        // figures.
        RebuildWeaponList(false);
    }
}

void GHomeLaboResearch::CloseDialog(int i)
{
    if (UIPlayer* d = layouts_[size_t(i)]) {
        // Blocked first, so that another accept cannot buy a second level while the dialog is
        // going away.
        d->SetInputBlocked(true);
        d->SetAnimState(4, true);
    }
}

void GHomeLaboResearch::OnResearchDialogEvent(int event, uint32_t triggered)
{
    model::KVORDocument* doc = StudyDoc();
    if (event != UI_EVENT_INPUT || !doc)
        return;
    // Back is tested before accept, so nothing is bought when both arrive in the same event.
    if (triggered & kResearchBack) {
        p_se_play(se::CANCEL, 0);
        CloseDialog(STUDY_DIALOG);
        if (UIPlayer* list = layouts_[STUDY_LIST])
            list->Resume();
        return;
    }
    if (!(triggered & kResearchAccept))
        return;
    const int at = Cursor();
    if (at < 0 || at >= int(weapons_.size()))
        return;
    // The rate is asked again here, not kept from the time the dialog was filled.
    const ResearchPurchase p = BuyResearchLevel(*doc, weapons_[size_t(at)], ResearchCostRate(*doc), weapons_);
    // A refused purchase leaves the dialog open and the list paused, without a sound.
    if (!p.bought)
        return;
    p_se_play(se::DECIDE, 0);
    CloseDialog(STUDY_DIALOG);
    // Redraws the level marks and the detail panel with the level just bought; the list and its
    // cursor stay as they are.
    RefreshRows();
    if (home_)
        home_->RefreshInfoPanel();
    script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 11);
    if (UIPlayer* list = layouts_[STUDY_LIST])
        list->Resume();
}

void GHomeLaboResearch::OnSetDialogEvent(int event, uint32_t triggered)
{
    if (event == UI_EVENT_INPUT && (triggered & (kResearchAccept | kResearchBack))) {
        p_se_play(se::CANCEL, 0);
        CloseDialog(STUDY_SET_DIALOG);
    }
}

} // namespace ov::home
