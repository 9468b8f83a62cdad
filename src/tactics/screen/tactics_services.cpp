// What the tactical screen offers the windows over the map: hiding and
// showing its children around a window of their own, the key-assignment
// frame, the map cursor, and the notifications of the command menu, the
// cursor window and the unit dialogs that become input of the human side.
#include "tactics/screen/tactics_screen.h"
#include "tactics/screen/tac_end_ports.h"
#include "tactics/screen/tac_window_ports.h"

#include "app/app_log.h"
#include "app/footer_util.h"
#include "app/gdialog.h"
#include "app/key_assign_frame.h"
#include "app/screen_flags.h"
#include "app/script_window.h"
#include "app/system_data.h"
#include "app/window_maker.h"
#include "engine/core/named_thread.h"
#include "model/document_lock.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/side_record.h"
#include "platform/p_capture.h"
#include "rules/framework/engine_window.h"
#include "rules/framework/zq_framework.h"
#include "rules/mapwin/map_orders.h"
#include "system/p_message.h"
#include "tactics/effects.h"
#include "tactics/screen/tac_human_port.h"
#include "tactics/screen/tac_map_thread.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_document.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::app;
using namespace ov::core;

namespace ov::tactics {

namespace {

constexpr int HIDEABLE_CHILDREN = 75; // ids 0-74
constexpr int kSaveQuestion = 8;       // "save?", the question of child 41

} // namespace

void GMainWinTactics::HideChildWindows()
{
    hiddenBits_.fill(0);
    for (int id = 0; id < HIDEABLE_CHILDREN; ++id)
        if (AWindow* w = FindChild(id); w && w->IsVisible()) {
            w->SetVisible(false);
            hiddenBits_[size_t(id / 8)] |= uint8_t(1u << (id % 8));
        }
    childrenHidden_ = true;
}

void GMainWinTactics::RestoreChildWindows()
{
    for (int id = 0; id < HIDEABLE_CHILDREN; ++id)
        if (hiddenBits_[size_t(id / 8)] & (1u << (id % 8)))
            if (AWindow* w = FindChild(id))
                w->SetVisible(true);
    childrenHidden_ = false;
}

int GMainWinTactics::HideChildrenToList()
{
    hiddenList_.clear();
    for (int id = 0; id < HIDEABLE_CHILDREN; ++id)
        if (AWindow* w = FindChild(id); w && w->IsVisible()) {
            w->SetVisible(false);
            hiddenList_.push_back(id);
        }
    return int(hiddenList_.size());
}

void GMainWinTactics::RestoreChildrenFromList()
{
    for (int id : hiddenList_)
        if (AWindow* w = FindChild(id))
            w->SetVisible(true);
}

void GMainWinTactics::ShowKeyAssignFrame(bool show)
{
    if (show != keyAssignHidden_)
        return; // already so
    keyAssignHidden_ = !show;
    if (AWindow* frame = FindChild(tacchild::KEY_ASSIGN)) {
        if (show)
            frame->Open(0);
        else
            frame->Close(0);
    }
}

void GMainWinTactics::SetKeyAssignText(uint32_t textId)
{
    // The set-up makes no key-assignment frame, so this normally does
    // nothing; a frame attached as the child gets the text of the id.
    AWindow* frame = FindChild(tacchild::KEY_ASSIGN);
    if (!frame)
        return;
    keyAssignText_ = textId;
    if (auto* lb = dynamic_cast<ov::app::GWinLBFrame*>(frame))
        lb->SetKeyAssignTextId(textId);
}

bool GMainWinTactics::IsStartMenuVisible()
{
    AWindow* menu = FindChild(tacchild::START_MENU);
    return menu && menu->IsVisible();
}

void GMainWinTactics::IgnoreMapPointer()
{
    if (TacMapWindowPort* map = MapWindow())
        map->IgnorePointerFrames(5);
}

void GMainWinTactics::BlockMapInput()
{
    if (TacMapWindowPort* map = MapWindow())
        map->SuppressMenuRequests();
}

bool GMainWinTactics::GetCursorHex(int* col, int* row)
{
    TacMapWindowPort* map = MapWindow();
    if (!map)
        return false;
    map->GetCursorHex(col, row);
    return true;
}

void GMainWinTactics::SetCursorHex(int col, int row)
{
    MoveCursorTo(col, row, 0);
}

bool GMainWinTactics::IsCurrentSideInPlay() const
{
    return doc_ && doc_->sides().isSideInPlay(currentSide_);
}

void GMainWinTactics::OnCommandMenuNotify(int item)
{
    GPlayer* p = CurrentPlayer();
    if (!p)
        return;
    // Commands that work on the route's end let the map command thread
    // set its marks there first.
    if (item == 3 || item == 5 || item == 10 || item == 14) {
        ov::model::DocumentUnheld unheld; // the map thread's handlers take it after the lock
        std::lock_guard guard(MapCommandHandlerLock());
        ov::rules::SendMapOrder(MapCommandValue(), ov::rules::MarksOrder{ov::rules::MarksAction::SAVE});
    }
    const int code = CommandOfMenuItem(item);
    p->Input({code >= 0 ? code : tacinput::RESULT, 0, 0, tacinput::PLAIN});
}

void GMainWinTactics::OnCursorWindowNotify(int value)
{
    int col = -1, row = -1;
    if (value != 0 || !GetCursorHex(&col, &row))
        return;
    if (GPlayer* p = CurrentPlayer())
        p->Input({tacinput::HEX_CLICK, col, row, tacinput::PLAIN});
}

void GMainWinTactics::PostDialogAnswer(int value)
{
    if (GPlayer* p = CurrentPlayer())
        p->Input({tacinput::DIALOG_ANSWER, value, 0, value});
}

void GMainWinTactics::SetCommandLetterOfItem(int item)
{
    // Item n is letter 100 + n; without a usable item the route letter.
    SetCommandLetter(item >= 0 && item < 20 ? 100 + item : 100);
}

void GMainWinTactics::SetCommandLetter(int letter)
{
    // The map command thread reads the letter as its current command; while
    // it exists the letter lives where it reads it.
    if (mapThread_ && mapThread_->Active())
        mapThread_->SetCommandLetter(letter);
    commandLetter_.store(letter);
}

int GMainWinTactics::CommandLetter() const
{
    if (mapThread_ && mapThread_->Active())
        return mapThread_->CommandLetter();
    return commandLetter_.load();
}

void GMainWinTactics::RefreshCommandMenu()
{
    if (auto* panel = dynamic_cast<TacCommandPanelPort*>(FindChild(tacchild::COMMAND_MENU))) {
        panel->Reset();
        panel->RefreshCommand();
        panel->Reset();
    }
}

void GMainWinTactics::ShowHudWindows(bool show)
{
    if (show != hudHidden_)
        return; // already so
    hudHidden_ = !show;
    AWindow* panel = FindChild(tacchild::PANEL);
    AWindow* inner = panel ? panel->FindChild(tacchild::PANEL_HQ_MAP) : nullptr;
    if (!show) {
        for (int id : {tacchild::LAND_INFO, tacchild::OPERATOR, tacchild::SELECTING})
            if (AWindow* w = FindChild(id))
                w->Close(0);
        if (inner)
            inner->Close(0);
        return;
    }
    for (int id : {tacchild::LAND_INFO, tacchild::SELECTING})
        if (AWindow* w = FindChild(id))
            w->Open(0);
    if (inner)
        inner->Open(0);
}

void GMainWinTactics::OnTurnEndNotify(int value)
{
    if (value == 1)
        ResumeFooter();
    if (value != 0 || !doc_)
        return;
    // The game ends by withdrawal: the interrupt byte of the phase record
    // and the side's result words say so, then the turn ends.
    doc_->turn().phase().bytes[9] = 3;
    doc_->sides().getSide(currentSide_ & 7).SetWords58(3, -1);
    RequestTurnEnd();
    RequestTurnEnd();
}

void GMainWinTactics::SuspendFooter()
{
    if (!footer_)
        return;
    footer_->PauseCurrent();
    footer_->DisableCurrentInput();
}

void GMainWinTactics::ResumeFooter()
{
    if (!footer_)
        return;
    footer_->ResumeCurrent();
    footer_->EnableCurrentInput();
}

bool GMainWinTactics::IsFooterItemEnabled() const
{
    return footer_ && footer_->GetCurrentMenu() >= 0 && footer_->IsCurrentInputEnabled();
}

void GMainWinTactics::OnPCFooterCallback(void*, int menu, int command, int, int)
{
    bool inGame = false;
    {
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        inGame = f.second != 0;
    }
    if (!inGame || menu != 0)
        return;
    if (command == 0) {
        // The system menu: its save takes a picture of the map first.
        p_request_screen_capture(2);
        OpenStartMenu(2);
    } else if (command == 2) {
        OpenStartMenu(0);
    }
}

int GMainWinTactics::OpenStartMenu(int mode)
{
    if (GPlayer* p = CurrentPlayer();
        p && p->GetState() != GPlayerBase::kIdle && p->GetState() != GPlayerBase::kDeployment)
        return p->GetState();
    // The document refuses the menu while a map command runs.
    if (tacdoc::isMapCommandBusy())
        return -1;
    SuspendFooter();
    startMenuForm_ = mode == 2 ? 1 : 0;
    AWindow* menu = FindChild(tacchild::START_MENU);
    if (auto* port = dynamic_cast<TacStartMenuPort*>(menu))
        port->SetMenuMode(startMenuForm_);
    if (menu)
        menu->Open(0);
    return 0;
}

bool GMainWinTactics::IsLoadIdle() const
{
    return GetLoadState() == TAC_LOAD_NONE;
}

bool GMainWinTactics::IsTutorialRunning()
{
    GWinScriptBase* script = AsScriptWindow(FindChild(tacchild::SCRIPT));
    int status = 0;
    return script && script->GetScriptVariable("tutorial_status", &status) && status > 0;
}

void GMainWinTactics::OnMapWindowNotify(int value)
{
    if (value == 0 || value == 2) {
        if (value == 2)
            p_request_screen_capture(2);
        OpenStartMenu(value);
        return;
    }
    if (value != 1)
        return;
    const int code = CommandLetter();
    if (code == 100) {
        SuspendFooter();
        if (AWindow* w = FindChild(tacchild::CURSOR_WINDOW))
            w->Open(2);
        return;
    }
    if (code < 100 || code > 110 || code == 102 || code == 104 || code == 107 || code == 108) {
        ov::rules::PostMapOrder(MapCommandValue(), ov::rules::PrepareOrder{code});
        std::this_thread::sleep_for(std::chrono::milliseconds(35));
        return;
    }
    int col = -1, row = -1;
    if (GetCursorHex(&col, &row))
        if (GPlayer* p = CurrentPlayer())
            p->Input({tacinput::HEX_CLICK, col, row, tacinput::PLAIN});
}

void GMainWinTactics::OnPanelNotify(int value)
{
    if (value == 28) {
        // Forwarded to the results window, which has nothing to do with it.
        if (auto* results = dynamic_cast<TacResultPort*>(FindChild(tacchild::RESULTS)))
            results->OnScreenRequest(value);
        return;
    }
    if (value == 7 || value == 8) {
        AWindow* panel = FindChild(tacchild::FORM_PANEL);
        if (auto* form = dynamic_cast<TacFormPort*>(panel))
            form->CloseWithResult(value == 7 ? 1 : 0, 0);
        else if (panel)
            panel->SetVisible(value == 7);
        if (value == 7 && messageFlag_)
            if (ov::rules::KVORMainWindow* app = ov::rules::GetAppMainWin())
                app->sendMessage(ov::MSG_MESSAGE_DIALOG, 0, 0);
    }
    redraw_ = true;
}

void GMainWinTactics::OnConfirmNotify(int value)
{
    if (value != 0) {
        ResumeFooter();
        return;
    }
    SetLoadState(TAC_LOAD_NONE);
    AWindow* menu = FindChild(tacchild::START_MENU);
    if (auto* port = dynamic_cast<TacStartMenuPort*>(menu))
        port->BeginReturnToMainMenu(); // the menu is closed by now
    else if (menu)
        menu->Close(0);
}

void GMainWinTactics::OnGameOverNotify(int value)
{
    gameOver_ = value != 0 ? 1 : 0;
    if (!gameOver_ || !doc_)
        return;
    if (doc_->corps().getCorpsSlot() == 1) {
        // No game in progress any more: the results close the campaign.
        GetSystemDataRecord().SetGameName("");
        doc_->turn().setCampaign(false);
        OnChildNotify(tacchild::RESULTS, 1);
    } else if (GWindowMaker::IsRegistered(KIND_TACTICS_RESULT)) {
        // The game-over screen decides where the game goes from here.
        SetGameOverFlag(true);
        RequestSwitch(KIND_TACTICS_RESULT);
    } else {
        RequestSwitch(2);
    }
}

namespace {
std::atomic<bool> g_gameOverFlag{false};
} // namespace

void SetGameOverFlag(bool on)
{
    g_gameOverFlag = on;
}

bool IsGameOverFlagSet()
{
    return g_gameOverFlag.load();
}

void GMainWinTactics::OnSystemMenuNotify(int value)
{
    switch (value) {
    case 0:
        // Asked first, as the command menu's save is; the question slides in.
        if (AWindow* w = FindChild(tacchild::SAVE_QUESTION)) {
            if (auto* question = dynamic_cast<GDialog*>(w))
                question->SetQuestion(kSaveQuestion);
            saveAsked_ = true;
            w->Open(2);
        }
        break;
    case 1:
        RequestPush(4); // the load screen
        break;
    case 2:
        OnResume();
        break;
    case 5:
        if (AWindow* w = FindChild(tacchild::CONFIRM_DIALOG))
            w->Open(2);
        break;
    default:
        break;
    }
}

void GMainWinTactics::OnSaveQuestionNotify(int value)
{
    const bool asked = saveAsked_;
    saveAsked_ = false;
    // A no leaves the system menu where it was: the question gives it its focus back.
    if (asked && value == 0)
        RequestSaveScreen();
}

void RunTacticsWorker(std::function<void()> callback)
{
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
        screen->StartEffectWorker(std::move(callback));
    else if (callback)
        callback();
}

void ReleaseEffectImages()
{
    if (GMainWinTactics::GetInstance())
        DestroyEffectImages();
}

void GMainWinTactics::StartEffectWorker(std::function<void()> callback)
{
    {
        // One worker at a time: a second request waits for the first, whose
        // callback runs before the second worker starts.
        std::unique_lock<std::mutex> hold(workerLock_);
        workerDone_.wait(hold, [this] { return !workerRunning_; });
    }
    RunFinishedWorkerCallback();
    {
        std::lock_guard<std::mutex> hold(workerLock_);
        workerRunning_ = true;
        workerFinished_ = false;
        workerCallback_ = std::move(callback);
        workerFields_ = {1, 1};
    }
    StartNamedThread(TacticsWorkerBody, "Tacumlt", this);
}

void GMainWinTactics::TacticsWorkerBody(void* arg)
{
    auto* self = static_cast<GMainWinTactics*>(arg);
    if (!LoadEffectImages())
        AppLog("effect worker: the effect images did not load");
    {
        std::lock_guard<std::mutex> hold(self->workerLock_);
        self->workerFields_ = {0, 0};
        self->workerFinished_ = true;
        self->workerRunning_ = false;
        self->workerDone_.notify_all();
    }
    // The screen may be gone from here on: only the registry is touched.
    ReleaseNamedThread("Tacumlt");
}

bool GMainWinTactics::EffectWorkerRunning() const
{
    std::lock_guard<std::mutex> hold(workerLock_);
    return workerRunning_;
}

void GMainWinTactics::RunFinishedWorkerCallback()
{
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> hold(workerLock_);
        if (!workerFinished_)
            return;
        workerFinished_ = false;
        callback = std::move(workerCallback_);
        workerCallback_ = nullptr;
    }
    if (callback)
        callback();
}

void GMainWinTactics::BeginEffectReload()
{
    reloadFlag_ = true;
    DestroyEffectImages();
}

void GMainWinTactics::ReloadEffectsInWorker()
{
    RunTacticsWorker([this] { FinishEffectReload(); });
}

void GMainWinTactics::FinishEffectReload()
{
    if (AWindow* forecast = FindChild(tacchild::FORECAST))
        forecast->Close(0);
    reloadFlag_ = false;
}

}  // namespace ov::tactics
