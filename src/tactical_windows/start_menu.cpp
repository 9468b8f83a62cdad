/*
 * Runs the battle screen's start menu, whose command and system faces share one cursor, and
 * registers it along with question dialogs and result windows. A decision in a list is stored in
 * cursor_ and followed by a close request; ProcessPad counts the delay down and calls Close, which
 * then performs the row for the face in mode_. Changing faces takes the same path with no row
 * chosen, and an event of the closing layout opens the other face. The save dialog is a third
 * layout that outlives the closed menu and answers through its own callback.
 */
#include "tactical_windows/start_menu.h"
#include "tactical_windows/game_over_screen.h"
#include "tactical_windows/question_dialogs.h"

#include "app/config_window.h"
#include "app/footer_util.h"
#include "app/game_options.h"
#include "app/gdialog.h"
#include "app/layout_link.h"
#include "app/system_data.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/game_document.h"
#include "model/game_messages.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "platform/p_capture.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "platform/p_sound_front.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/result_window.h"
#include "tactical_windows/scenario_end.h"
#include "app/window_maker.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_document.h"

#include <cstring>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

using tacdlg::Root;

namespace {

constexpr const char* MENU_LAYOUTS[3] = {"UI/502_SLG_COMMANDMENU.MNU", "UI/230_SYSTEM_MENU.MNU",
                                         "UI/100_KYOTEN_DIALOG.MNU"};
// Parallel to MENU_LAYOUTS: layout i is created on layer i of this table. kCommand, kSystem and
// kMenuDialogLayout index both tables and layouts_, so the order of the entries is tied to the
// mode values.
constexpr int MENU_LAYERS[3] = {9, 9, 15};
constexpr int kMenuDialogLayout = 2;

constexpr uint32_t CAPTION_PLAIN_END = 0xAD645C35u;
constexpr uint32_t CAPTION_OTHER_END = 0x31CA6938u;
constexpr uint32_t FIGHT_MARK_2 = 0xA627B5FEu;
constexpr uint32_t FIGHT_MARK_0 = 0xF5FE983Cu;
constexpr uint32_t FIGHT_MARK_1 = 0xA05D7B3Fu;
constexpr uint32_t DIALOG_HIDDEN_A = 0x02F675A7u;
constexpr uint32_t DIALOG_HIDDEN_B = 0xE59CE213u;
constexpr uint32_t DIALOG_QUESTION = 0xACF0B48Au;
constexpr uint32_t SAVE_QUESTION_TEXT = 0xFC4EF770u;

constexpr uint32_t KEYS_COMMAND = 0x20D75D82u;
constexpr uint32_t KEYS_SYSTEM = 0x0AFA7D65u;
constexpr uint32_t KEYS_SAVE_DIALOG = 0x8C2E97D0u;

constexpr uint32_t MENU_PAD_DECIDE = 0x4, MENU_PAD_CANCEL = 0x2;
// The row count on which StepCursor and SkipDisabledEntry wrap; they do not ask the list for it,
// so it has to follow the command layout.
constexpr int kEntries = 5;
constexpr int kActionPhase = 5;
constexpr int kQuestionPlainEnd = 12, kQuestionActionEnd = 36;
constexpr int kMenuCodeEntry3 = 34;
constexpr int kMainMenuKind = 2;

// The data pointer is the window itself, handed over in the constructor; the destructor deletes
// the layouts together with the window they point back to.
void MenuCommandListEvent(int event, int a, int b, void* data)
{
    static_cast<GWinTacStartMenu*>(data)->OnCommandListEvent(event, a, b);
}

void MenuSystemListEvent(int event, int a, int b, void* data)
{
    static_cast<GWinTacStartMenu*>(data)->OnSystemListEvent(event, a, b);
}

void MenuLayoutEventFn(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GWinTacStartMenu*>(data)->OnLayoutEvent(event);
}

void MenuSaveDialogEvent(int event, UIPlayer*, uint32_t bits, void* data)
{
    static_cast<GWinTacStartMenu*>(data)->OnDialogEvent(event, bits);
}

// Null when there is no layout or its first list object is of another type, so callers test the
// result and a failed layout leaves the menu without a list.
UIListObject* MenuFirstList(UIPlayer* layout)
{
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(0)) : nullptr;
}

// The layer the cursor row of the command list is drawn on once more, over
// the windows of the battle screen.
constexpr int kCommandRowLayer = 12;

// Sets the pass on an object, its following siblings and everything below them. The pass is set
// even where nothing is drawn, and the walk continues below a hidden parent, whose children are
// judged by their own flags.
void DrawRowObjects(UIBaseObject* o, uint8_t pass)
{
    for (; o; o = o->NextSiblingObject()) {
        o->SetDrawPass(pass);
        if (o->IsVisible() && o->IsDrawEnabled())
            o->Draw();
        DrawRowObjects(o->FirstChildObject(), pass);
    }
}

// Over the battle the system menu's panel stands where the command menu's
// does, below the HQ overview map: its layout, which the home base shows as
// it is, puts the panel over the map's lower half.
void PlaceSystemMenuUnderTheHQMap(UIPlayer* system, UIPlayer* command)
{
    UIBaseObject* root = tacdlg::RootNamed(system, "SM_ROOT");
    UIBaseObject* panel = tacdlg::RootNamed(system, "SM_ROOT_PANEL");
    UIBaseObject* place = tacdlg::RootNamed(command, "CM_ROOT_PANEL");
    if (!root || !panel || !place)
        return;
    // The root moves by the distance between the two panels. With the root at (0, 0), its panel at
    // (40, 300) and the command panel at (40, 100), the root goes to (0, -200).
    const UIPoint to = place->GetPos() - panel->GetPos() + root->GetPos();
    root->SetPos(to.x, to.y, true);
}

} // namespace

GWinTacStartMenu::GWinTacStartMenu(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    for (size_t i = 0; i < layouts_.size(); ++i)
        layouts_[i] = CreateLayoutOnLayer(MENU_LAYOUTS[i], MENU_LAYERS[i]);
    // Needs both menu layouts, so it follows the loop; when one of the named objects is not found,
    // the system menu keeps the place its layout gives it.
    PlaceSystemMenuUnderTheHQMap(layouts_[kSystem], layouts_[kCommand]);
    if (UIListObject* list = MenuFirstList(layouts_[kCommand])) {
        list->SetListEventFn(MenuCommandListEvent, this);
        list->SetCursor(0, 0, 0, initialCursor_, true);
        list->SetPointerInput(1);
    }
    if (UIListObject* list = MenuFirstList(layouts_[kSystem])) {
        list->SetListEventFn(MenuSystemListEvent, this);
        list->SetPointerInput(1);
    }
    if (UIPlayer* dialog = layouts_[kMenuDialogLayout]) {
        tacdlg::Show(Root(dialog, DIALOG_HIDDEN_A), false);
        tacdlg::Show(Root(dialog, DIALOG_HIDDEN_B), false);
        if (const TextDataMgr* texts = GetTextDataMgr())
            tacdlg::SetText(Root(dialog, DIALOG_QUESTION), texts->GetText(SAVE_QUESTION_TEXT));
        dialog->SetCallback(MenuSaveDialogEvent, this);
    }
    // Two footer menus with one entry each, both on button 4: menu 0 for the switch off, menu 1
    // for on. They start paused and without input; RefreshFooter picks one and wakes it when the
    // command face opens.
    footer_ = std::make_unique<CFooterUtil>();
    const int ids[] = {1};
    footer_->Init(1, ids, this, 2, FOOTER_OWNER_WINDOW, nullptr);
    const FooterEntry off[] = {tacdlg::Entry(4, "RF無し")};
    const FooterEntry on[] = {tacdlg::Entry(4, "RF有り")};
    footer_->SetMenuEntries(0, 1, 1, off);
    footer_->SetMenuEntries(1, 1, 1, on);
    footer_->PauseCurrent();
    footer_->DisableCurrentInput();
}

GWinTacStartMenu::~GWinTacStartMenu()
{
    // The layer callback holds a pointer to this window, so it is taken back before the layouts it
    // draws from are deleted.
    SetRowLayerHook(false);
    for (UIPlayer*& layout : layouts_)
        DeleteLayout(layout);
}

void GWinTacStartMenu::OnCreate()
{
    // The settings window of the menu's own: made hidden, never opened here.
    auto* config = new GWinConfig();
    config->OnCreate();
    config->SetSize(GetWidth(), GetHeight());
    config->SetVisible(false);
    SetChild(config, 0);
    returnState_ = 0;
}

GMainWinTactics* GWinTacStartMenu::Screen() const
{
    return dynamic_cast<GMainWinTactics*>(GetParent());
}

// Gives 0 without a document, which is not kActionPhase, so entry 3 then counts as disabled.
int GWinTacStartMenu::Phase() const
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc ? doc->turn().phase().GetPhase() : 0;
}

int GWinTacStartMenu::TutorialStatus() const
{
    GMainWinTactics* screen = Screen();
    return screen ? screen->Events().GetScriptVariable("tutorial_status") : 0;
}

// Chooses the face that the next Open shows. The system face also starts a countdown during which
// FrameWork keeps its layout's input blocked, so the press that led here does not have to reach
// its list.
void GWinTacStartMenu::SetMenuMode(int mode)
{
    mode_ = mode;
    systemDelay_ = mode == kSystem ? kSystemInputDelay : 0;
}

// Of the command face, entry 3 alone can be disabled: it needs phase 5 and no tutorial running
// when the menu was opened. Rows of the system face are not restricted here.
bool GWinTacStartMenu::IsEntryEnabled(int entry) const
{
    if (mode_ != kCommand)
        return true;
    if (entry == 3)
        return Phase() == kActionPhase && !tutorialLock_;
    return true;
}

// Moves the cursor by d, wraps at both ends and passes over entry 3 outside the action phase and
// entry 4 while the tutorial status is set. Open calls it with 0 to check the row it starts on.
void GWinTacStartMenu::StepCursor(int d)
{
    // Bounded: a step that would skip every row ends after one round.
    for (int guard = 0; guard < kEntries + 1; ++guard) {
        cursor_ += d;
        if (d < 0) {
            if (cursor_ < 0)
                cursor_ = kEntries - 1;
        } else if (cursor_ >= kEntries) {
            cursor_ = 0;
            d = 1;
        }
        if (UIListObject* list = MenuFirstList(layouts_[kCommand]))
            list->SetCursor(0, 0, 0, cursor_, true);
        // The skipping rules belong to the command face; for any other mode one step is enough.
        if (mode_ != kCommand)
            return;
        const bool skipTutorial = TutorialStatus() != 0 && cursor_ == 4;
        const bool skipAction = Phase() != kActionPhase && cursor_ == 3;
        if (!skipTutorial && !skipAction)
            return;
        // A check in place has to start moving once its row is refused. Outside phase 5 with the
        // tutorial status set, a start on row 3 goes to 4, is refused again, wraps from 5 to 0 and
        // stops there.
        if (d == 0)
            d = 1;
    }
}

// Called after the list has already moved its cursor to a row that may be disabled; finds an
// enabled one and writes it back to the list.
void GWinTacStartMenu::SkipDisabledEntry(int oldRow)
{
    if (IsEntryEnabled(cursor_))
        return;
    const int diff = cursor_ - oldRow;
    // A single step goes on in its own direction: from 2 to 3 ends on 4, from 4 to 3 on 2. A
    // larger jump down is searched backwards, so 0 to 3 ends on 2; no movement, or a larger jump
    // up, is searched forwards.
    const int dir = diff == 1 || diff == -1 ? diff : diff > 0 ? -1 : 1;
    int row = cursor_;
    bool found = false;
    for (int i = 0; i < kEntries; ++i) {
        // The second remainder keeps the row in 0 to 4 when going up: row 0 with direction -1
        // gives -1, then 4.
        row = ((row + dir) % kEntries + kEntries) % kEntries;
        if (IsEntryEnabled(row)) {
            found = true;
            break;
        }
    }
    cursor_ = found ? row : oldRow;
    if (UIListObject* list = MenuFirstList(layouts_[kCommand]))
        list->SetCursor(0, 0, 0, cursor_, true);
}

// Only marks the close; ProcessPad carries it out. The delay depends on closeReason_, so that has
// to be set before the call: -1 closes without waiting, any other value waits kDecisionDelay.
void GWinTacStartMenu::RequestClose()
{
    closing_ = 1;
    closeDelay_ = closeReason_ != -1 ? kDecisionDelay : 0;
}

// Starts a change of face. The cursor of -1 keeps Close from performing a row, and mode_ holds the
// transitional value until OnLayoutEvent turns it into the real one.
void GWinTacStartMenu::SwitchFaces(int to)
{
    closeReason_ = -1;
    cursor_ = -1;
    mode_ = to;
    RequestClose();
    p_se_play(se::CANCEL, 0);
    RefreshFooter();
}

void GWinTacStartMenu::OnCommandListEvent(int event, int a, int)
{
    switch (event) {
    case 4: // cancel
        closeReason_ = -1;
        cursor_ = -1;
        RequestClose();
        p_se_play(se::CANCEL, 0);
        if (layouts_[kCommand])
            layouts_[kCommand]->ResetInput();
        if (GMainWinTactics* screen = Screen())
            screen->ResumeFooter();
        break;
    case 1: {
        // The old row is kept because SkipDisabledEntry reads the direction of movement from it.
        const int old = cursor_;
        cursor_ = a;
        if (mode_ == kCommand)
            SkipDisabledEntry(old);
        break;
    }
    case 5:
        if (mode_ == kCommand)
            ToggleZezoZovev();
        break;
    case 20:
        if (mode_ == kSystem)
            SwitchFaces(kToCommand);
        break;
    case 21:
        if (mode_ == kCommand)
            SwitchFaces(kToSystem);
        break;
    case 2:
        // A decision can come on a row the cursor would have skipped, so it is tested here again
        // and ignored when disabled.
        if (!IsEntryEnabled(a))
            break;
        cursor_ = a;
        if (mode_ == kSystem && a == 0) {
            if (layouts_[kSystem])
                layouts_[kSystem]->Pause();
            OpenSaveDialog();
            break;
        }
        closeReason_ = initialCursor_;
        RequestClose();
        p_se_play(se::DECIDE, 0);
        break;
    default:
        break;
    }
}

// The decided row is the second argument here, while the command list's handler takes it from the
// first.
void GWinTacStartMenu::OnSystemListEvent(int event, int, int b)
{
    if (event == 2) {
        cursor_ = b;
        if (b == 0) {
            // The dialog goes up before the menu closes. Close animates the two menu layouts but
            // not the dialog, which therefore stays on the screen and reports through
            // OnDialogEvent.
            OpenSaveDialog();
            RequestClose();
            p_set_capture_mark();
        } else if (b >= 1 && b <= 3) {
            RequestClose();
        }
    } else if (event == 4) {
        cursor_ = -1;
        RequestClose();
        if (layouts_[kCommand])
            layouts_[kCommand]->ResetInput();
        if (GMainWinTactics* screen = Screen()) {
            screen->BlockMapInput();
            screen->ResumeFooter();
        }
    }
}

// At most one mark is visible, the one whose number equals the battle display mode; run again
// after each change made through the toggle.
void GWinTacStartMenu::ShowFightIndicators()
{
    UIPlayer* layout = layouts_[kCommand];
    const int mode = GetBattleDisplayMode();
    tacdlg::Show(Root(layout, FIGHT_MARK_2), mode == 2);
    tacdlg::Show(Root(layout, FIGHT_MARK_0), mode == 0);
    tacdlg::Show(Root(layout, FIGHT_MARK_1), mode == 1);
}

void GWinTacStartMenu::Open(int how)
{
    const int index = mode_ == kSystem ? kSystem : kCommand;
    UIPlayer* layout = layouts_[size_t(index)];
    // firstOpen_ is cleared below and set again by Close, so a second Open without a Close between
    // them does not restart the animation.
    if (layout && firstOpen_) {
        // The opening animation: the menu's lists take input once it has run.
        layout->SetInputBlocked(false);
        layout->SetAnimState(0);
        layout->Resume();
        layout->SetShown(true);
    }
    for (int i : {kCommand, kSystem})
        if (layouts_[size_t(i)])
            layouts_[size_t(i)]->SetCallback(MenuLayoutEventFn, this);
    GMainWinTactics* screen = Screen();
    if (mode_ == kCommand) {
        UIListObject* list = MenuFirstList(layouts_[kCommand]);
        cursor_ = list ? list->GetCursorRow() : 0;
        ShowCaption(screen ? screen->IsPlainPhaseEnd() : true);
        if (screen)
            screen->SetKeyAssignText(KEYS_COMMAND);
        ShowFightIndicators();
        SetRowLayerHook(true);
    } else {
        UIListObject* list = MenuFirstList(layouts_[kSystem]);
        cursor_ = list ? list->GetCursorRow() : 0;
        if (screen)
            screen->SetKeyAssignText(KEYS_SYSTEM);
    }
    // Taken once per opening: a tutorial that starts or ends while the menu is up does not change
    // entry 3 until the next Open.
    tutorialLock_ = screen && screen->IsTutorialRunning() ? 1 : 0;
    StepCursor(0);
    firstOpen_ = 0;
    if (AWindow* parent = GetParent()) {
        // Saves the focus only when another child has it; otherwise a repeated Open would record
        // the menu itself as the window to go back to.
        if (parent->GetFocusChild() != this)
            parent->SaveFocus();
        parent->SetFocusChild(this);
    }
    GWindow::Open(how);
    SetVisible(true);
    // Clears what an earlier close left behind. A decision in the save dialog can request a close
    // when the window is already hidden, and ProcessPad does not consume that; left set, it would
    // shut the newly opened menu at once.
    closeReason_ = -1;
    closing_ = 0;
    closeDelay_ = 0;
    RefreshFooter();
    p_se_play(se::OPEN, 0);
}

void GWinTacStartMenu::ShowCaption(bool plain)
{
    plainCaption_ = plain;
    tacdlg::Show(Root(layouts_[kCommand], CAPTION_PLAIN_END), plain);
    tacdlg::Show(Root(layouts_[kCommand], CAPTION_OTHER_END), !plain);
}

void GWinTacStartMenu::FocusMapWindow()
{
    if (AWindow* parent = GetParent())
        if (AWindow* map = parent->FindChild(tacchild::MAP))
            parent->SetFocusChild(map);
}

// Hides the window, starts the closing animation and then performs the chosen row. A cancel or a
// change of face arrives with cursor_ at -1 and ends before the row is performed.
void GWinTacStartMenu::Close(int how)
{
    if (mode_ == kClosed)
        return; // already closed: nothing to perform again
    GWindow::Close(how);
    SetVisible(false);
    footer_->Withdraw(); // leaves with the menu: a paused bar still draws
    const bool switching = mode_ == kToCommand || mode_ == kToSystem;
    // A change of face closes both layouts; a plain close touches just the one that belongs to the
    // current mode.
    for (int i : {kCommand, kSystem}) {
        UIPlayer* layout = layouts_[size_t(i)];
        if (layout && (switching || i == mode_))
            layout->SetAnimState(4, true);
    }
    firstOpen_ = 1;
    // During a change of face the focus stays off the map, since this same window opens again when
    // the animation has run.
    if (!IsVisible() && !switching)
        FocusMapWindow();
    if (cursor_ < 0)
        return;
    const int entry = cursor_;
    const int mode = mode_;
    // Set before the row is performed, with the old mode kept in a local: a further Close made
    // while the row runs returns at its first test. SetMenuMode has to give a real mode again
    // before the next Open.
    mode_ = kClosed;
    if (mode == kCommand)
        RunCommandEntry(entry);
    else if (mode == kSystem)
        RunSystemEntry(entry);
}

void GWinTacStartMenu::RunCommandEntry(int entry)
{
    GMainWinTactics* screen = Screen();
    if (!screen)
        return;
    // Gives a child dialog its question before opening it; a child that is not a GDialog is opened
    // without one, and an absent child is passed over.
    auto question = [screen](int id, int q, int how) {
        AWindow* w = screen->FindChild(id);
        if (auto* dialog = dynamic_cast<GDialog*>(w))
            dialog->SetQuestion(q);
        if (w)
            w->Open(how);
    };
    switch (entry) {
    case 0: {
        // With showTurnEnd set the turn end is requested directly; otherwise child 38 asks first,
        // with question 12 for a plain phase end and 36 for the other kind.
        const GameOptions* o = GetGameOptions();
        if (o && o->showTurnEnd != 0)
            screen->RequestTurnEnd();
        else
            question(38, screen->IsPlainPhaseEnd() ? kQuestionPlainEnd : kQuestionActionEnd, 0);
        break;
    }
    case 1:
        if (TacMapWindowPort* map = screen->MapWindow())
            map->OpenUnitList();
        break;
    case 2:
        screen->OnMessage(0, ov::MSG_LISTS_WINDOW, 0, 0);
        break;
    case 3:
        // The input code goes to the player of the side on the move only while the engine waits
        // for the UI, no map command is busy and the list switch is 0. In any other state the row
        // requests the turn end instead.
        if (tacdoc::isWaitingForUi() && !tacdoc::isMapCommandBusy() && tacdoc::getListSwitch() == 0) {
            if (GPlayer* p = screen->Player(screen->GetCurrentSide()))
                p->Input({kMenuCodeEntry3, 0, 0, 0});
        } else {
            screen->RequestTurnEnd();
        }
        break;
    case 4:
        if (AWindow* w = screen->FindChild(tacchild::TURN_END_DIALOG))
            w->Open(0);
        break;
    default:
        if (AWindow* w = screen->FindChild(tacchild::CONFIRM_DIALOG))
            w->Open(2);
        break;
    }
}

void GWinTacStartMenu::RunSystemEntry(int entry)
{
    GMainWinTactics* screen = Screen();
    switch (entry) {
    case 0:
        savePending_ = 1; // the dialog is already up
        break;
    case 1:
    case 2:
        // The window ids run against the order of the rows: row 1 opens child 70 and row 2 opens
        // child 69.
        if (AWindow* w = screen ? screen->FindChild(entry == 1 ? 70 : 69) : nullptr)
            w->Open(0);
        break;
    default:
        if (AWindow* w = screen ? screen->FindChild(tacchild::CONFIRM_DIALOG) : nullptr)
            w->Open(2);
        break;
    }
}

// Used while the menu is still open or about to close. saveDialogOpen_ is what lets OnDialogEvent
// accept an answer and makes ProcessPad leave most presses alone.
void GWinTacStartMenu::OpenSaveDialog()
{
    UIPlayer* dialog = layouts_[kMenuDialogLayout];
    if (dialog) {
        dialog->Resume();
        dialog->SetShown(true);
        dialog->SetInputBlocked(false);
        dialog->SetAnimState(0);
        dialog->ResetInput();
    }
    saveDialogOpen_ = true;
    if (GMainWinTactics* screen = Screen()) {
        screen->BlockMapInput();
        screen->SetKeyAssignText(KEYS_SAVE_DIALOG);
    }
    p_se_play(se::OPEN, 0);
}

void GWinTacStartMenu::CloseSaveDialog()
{
    if (UIPlayer* dialog = layouts_[kMenuDialogLayout])
        dialog->SetAnimState(4, true);
    saveDialogOpen_ = false;
    if (GMainWinTactics* screen = Screen()) {
        screen->ResumeFooter();
        screen->SetKeyAssignText(KEYS_SYSTEM);
    }
    p_se_play(se::CANCEL, 0);
}

void GWinTacStartMenu::OnDialogEvent(int event, uint32_t bits)
{
    // CloseSaveDialog clears the flag at the first answer, so further events from the layout while
    // it animates out are ignored.
    if (event != 11 || !saveDialogOpen_)
        return;
    // Decide is tested first and wins when both bits arrive together. Both answers give the focus
    // to the map and clear savePending_; just this one asks the screen for the save screen.
    if (bits & MENU_PAD_DECIDE) {
        CloseSaveDialog();
        RequestSaveScreen();
        RequestClose();
        if (GMainWinTactics* screen = Screen())
            screen->ResumeFooter();
        FocusMapWindow();
        savePending_ = 0;
    } else if (bits & MENU_PAD_CANCEL) {
        CloseSaveDialog();
        if (layouts_[kCommand])
            layouts_[kCommand]->ResetInput();
        if (GMainWinTactics* screen = Screen()) {
            screen->BlockMapInput();
            screen->ResumeFooter();
        }
        FocusMapWindow();
        savePending_ = 0;
    }
}

void GWinTacStartMenu::RequestSaveScreen()
{
    if (GMainWinTactics* screen = Screen())
        screen->RequestSaveScreen();
}

// Completes a change of face. Both layouts animate out and both report here, but the first event 9
// replaces the transitional mode, so the second finds nothing to do and the face opens once.
void GWinTacStartMenu::OnLayoutEvent(int event)
{
    if (event != 9 || (mode_ != kToCommand && mode_ != kToSystem))
        return;
    // Relies on each transitional mode lying exactly 2 above the face it leads to; the mode
    // constants cannot be renumbered without changing this.
    mode_ -= 2;
    if (mode_ == kCommand)
        SetRowLayerHook(false);
    SetMenuMode(mode_);
    Open(0);
}

// Taking the hook off touches the manager only if this window had set it, so a callback that
// another owner placed on the layer is not erased.
void GWinTacStartMenu::SetRowLayerHook(bool on)
{
    if (UIPlayerMgr* mgr = GetUIPlayerMgr()) {
        if (on)
            mgr->SetLayerCallback(kCommandRowLayer, DrawCommandRows, this);
        else if (rowHook_)
            mgr->SetLayerCallback(kCommandRowLayer, nullptr, nullptr);
    }
    rowHook_ = on;
}

// Called by the layer on its own schedule, so it checks the layout's state itself: the hook can
// still be set while the command face is away.
void GWinTacStartMenu::DrawCommandRows(void* data)
{
    auto* self = static_cast<GWinTacStartMenu*>(data);
    UIPlayer* layout = self->layouts_[kCommand];
    UIListObject* list = MenuFirstList(layout);
    // A closed menu (its closing animation over) shows no rows here.
    if (!list || !layout->IsShown() || layout->IsPaused())
        return;
    const int cursor = list->GetCursorRow();
    for (int row = 0; row < list->GetRowCount(); ++row) {
        UIBaseObject* cell = list->GetRowCell(row);
        if (!cell || !cell->IsVisible())
            continue;
        // Only the cursor row (not row 0) leaves the list's own pass and is drawn here.
        DrawRowObjects(cell->FirstChildObject(), row == cursor && row != 0 ? 1 : 0);
    }
}

void GWinTacStartMenu::ToggleZezoZovev()
{
    // The display mode can be changed from rows 0, 1 and 4 only; on the others the button does
    // nothing.
    if (cursor_ != 0 && cursor_ != 1 && cursor_ != 4)
        return;
    NextBattleDisplayMode();
    ShowFightIndicators();
}

void GWinTacStartMenu::RefreshFooter()
{
    if (mode_ != kCommand) {
        footer_->Withdraw(); // the system menu has no RF switch
        return;
    }
    // The footer knows two states for three display modes: mode 1 selects the second menu, modes 0
    // and 2 both select the first.
    footer_->Select(GetBattleDisplayMode() == 1 ? 1 : 0);
    footer_->ResumeCurrent();
    footer_->EnableCurrentInput();
}

void GWinTacStartMenu::OnPCFooterCallback(void*, int, int button, int, int)
{
    if (mode_ == kCommand && button == 4) {
        ToggleZezoZovev();
        RefreshFooter();
    }
}

void GWinTacStartMenu::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    // Input opens in the frame that brings the count to 0. A count of 3 would leave 2 and 1
    // blocked and unblock on the third frame, overriding the unblocking done in Open.
    if (systemDelay_ > 0) {
        --systemDelay_;
        if (mode_ == kSystem && layouts_[kSystem])
            layouts_[kSystem]->SetInputBlocked(systemDelay_ > 0);
    }
    // A sequence spread over frames: 100 starts the load, 101 polls until the update returns
    // something other than 0, and 102 ends the save data work before the screen is told to switch,
    // then goes back to 0.
    switch (returnState_) {
    case 100:
        // The system data as last saved: the battle's own state is left behind.
        p_savedata_init_load(SAVE_MODE_LOAD, SAVE_KIND_SYSTEM);
        returnState_ = 101;
        break;
    case 101:
        if (p_savedata_update() != 0)
            returnState_ = 102;
        break;
    case 102:
        p_savedata_end();
        if (GMainWinTactics* screen = Screen())
            screen->SwitchAfterFade(kMainMenuKind);
        returnState_ = 0;
        break;
    default:
        break;
    }
}

// Returns the window's id when the menu keeps the pad to itself and 0 when it is hidden.
int GWinTacStartMenu::ProcessPad()
{
    // A child that has the pad (the settings window, when shown) takes it.
    if (AWindow* child = GetFocusChild(); child && child->IsVisible() && GetFocusChildPadId() != -1)
        return GetId();
    if (!IsVisible())
        return 0;
    // Comes before the save dialog test, so the menu can finish closing while the dialog is up. A
    // delay of 2 uses two calls to count down and closes on the third.
    if (closing_) {
        if (closeDelay_ > 0) {
            --closeDelay_;
            return GetId();
        }
        closing_ = 0;
        Close(0);
        return GetId();
    }
    const PadRecord* pad = p_pad_get_state(0);
    const uint32_t pressed = pad ? pad->triggered : 0;
    if (saveDialogOpen_ && !(pressed & MENU_PAD_DECIDE))
        return GetId();
    if ((pressed & MENU_PAD_DECIDE) && mode_ == kSystem) {
        // Takes the row under the pointer as the cursor. With the tutorial status set this happens
        // only if the cursor already stands on row 3.
        if (TutorialStatus() == 0 || cursor_ == 3)
            if (UIListObject* list = MenuFirstList(layouts_[kSystem]))
                cursor_ = list->GetPointedIndex(1);
    }
    return GetId();
}

void RegisterCommandMenuKinds()
{
    GWindowMaker::Register(KIND_SLG_OVER, [](int, int w, int h, int x, int y) -> GWindow* {
        return new GWinSlgOver(w, h, x, y);
    });
    GWindowMaker::Register(KIND_RESULT_GAME_OVER, [](int, int w, int h, int x, int y) -> GWindow* {
        return new GWinResultGameOver(w, h, x, y);
    });
    RegisterResultKind();
    RegisterGameOverScreen();
    SetTacticsChildCreator(tacchild::START_MENU, [](int) -> GWindow* { return new GWinTacStartMenu(0, 0, 0, 0); });
    // The screen's question dialogs, each with its question; the engine's
    // threads ask them through the screen's messages.
    static constexpr int QUESTIONS[][2] = {
        {tacchild::CONFIRM_DIALOG, 6}, {tacchild::GAME_OVER_DIALOG, 9}, {tacchild::TURN_END_DIALOG, 10},
        {tacchild::END_TURN_DIALOG, 12}, {tacchild::DIALOG_16, 16},     {tacchild::DIALOG_13, 13},
        {tacchild::SAVE_QUESTION, 8},    {tacchild::DIALOG_14, 14},     {tacchild::CURSOR_WINDOW, 26},
        {tacchild::DIALOG_33, 33},       {tacchild::MESSAGE_DIALOG, 34}};
    // The creator captures nothing, so it looks its question up again by the id it is called with:
    // TURN_END_DIALOG, for instance, finds 10. SAVE_QUESTION gets its own dialog class, and an id
    // outside the table gives null.
    for (const auto& [id, question] : QUESTIONS)
        SetTacticsChildCreator(id, [](int childId) -> GWindow* {
            for (const auto& [i, q] : QUESTIONS)
                if (i == childId)
                    return i == tacchild::SAVE_QUESTION ? new TacSaveQuestion(q, -1, -1) : new TacQuestionDialog(q, -1, -1);
            return nullptr;
        });
}

}  // namespace ov::tactical_windows
