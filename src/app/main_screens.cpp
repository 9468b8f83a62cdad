/*
 * Carries the game from start-up through the title to the story, with the save, load and layout
 * viewer screens beside them. A screen builds its children in OnCreate, advances in FrameWork and
 * leaves by requesting a switch or a push, or by finishing. The title and the story prepare their
 * data on a thread, and their FrameWork waits for a ready flag set under a lock. The title's steps
 * are free functions that work on state passed in by reference. Screen flags, the story load flag
 * and the save request value carry choices from one screen to the next.
 */
#include "app/main_screens.h"
#include "app/load_refusal.h"

#include "app/app_log.h"
#include "app/campaign_join.h"
#include "app/config_window.h"
#include "app/document_link.h"
#include "app/gdialog.h"
#include "app/key_assign_frame.h"
#include "app/layout_link.h"
#include "app/save_load_window.h"
#include "app/screen_flags.h"
#include "app/script_window.h"
#include "app/window_maker.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/script_variables.h"
#include "platform/p_capture.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "platform/p_sound_front.h"
#include "platform/p_stubs.h"
#include "platform/winmain.h"

#include <algorithm>
#include <ctime>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;

namespace ov::app {

namespace {

constexpr const char* TITLE_LAYOUT = "UI/TITLE.MNU";
constexpr const char* MENU_LAYOUT = "UI/TITLE_MAINMENU.MNU";
constexpr int TITLE_LAYER = 8, MENU_LAYER = 9;
// The title's "push start" prompt.
constexpr uint32_t TITLE_PROMPT = 0xC8FDE1C3u;
constexpr uint32_t START_MASK = 0x1000, DECIDE_MASK = 0x4, CANCEL_MASK = 0x2;
constexpr int TITLE_FADE_TICKS = 150;
constexpr int SCRIPT_CHILD = 0, FRAME_CHILD = 2;
constexpr int DIALOG_RETRY = 7, DIALOG_QUIT = 8, DIALOG_CLEAR = 9, DIALOG_BACK = 10;

// Lives outside the screen object, so an opening screen that is built again goes on from the step
// reached before.
int g_startupState = 0;
int g_saveRequestValue = 0;

// Counts just the four moving states, so a fade that has come to rest no longer holds up the title
// sequence.
bool FadeRunning()
{
    const int s = CurrentScreenFade().state;
    return s == FADE_IN_FROM_BLACK || s == FADE_OUT_TO_BLACK || s == FADE_IN_FROM_WHITE ||
           s == FADE_OUT_TO_WHITE;
}

GWinScriptBase* MakeScriptChild(GWindow* owner)
{
    GWindow* w = GWindowMaker::Create(KIND_SCRIPT_WINDOW, 0, 0, 0, 0, owner, SCRIPT_CHILD);
    if (!w)
        return nullptr;
    owner->SetChild(w, SCRIPT_CHILD);
    return AsScriptWindow(w);
}

// Links both ways, parent to child and child to parent. It serves the windows made directly with
// new; the script window comes from the factory, which is given its owner.
void AddChild(GWindow* owner, GWindow* child, int id)
{
    owner->SetChild(child, id);
    child->SetParent(owner, id);
}

} // namespace

// --- Opening

int GMainWinOpening::StartupState()
{
    return g_startupState;
}

void GMainWinOpening::ResetStartupState()
{
    g_startupState = 0;
}

GMainWinOpening::~GMainWinOpening()
{
    request_.End();
}

GWinScriptBase* GMainWinOpening::Script()
{
    return AsScriptWindow(FindChild(SCRIPT_CHILD));
}

void GMainWinOpening::OnCreate()
{
    if (GWinScriptBase* script = MakeScriptChild(this)) {
        script->SetDisplayMode(3);
        script->SetVisible(false);
    }
    SetVisible(true);
    replay_ = false;
    // For a screen built again: at 4 the load must be started anew, because the earlier object
    // ended its request when destroyed, and at 7 the title script starts at once. At 0 nothing
    // starts here and FrameWork does the work.
    if (g_startupState == 4)
        request_.StartSystemLoad();
    else if (g_startupState != 0)
        StartTitleScript();
    StartScreenFade(1, 20, 0);
}

void GMainWinOpening::StartTitleScript()
{
    if (GWinScriptBase* script = Script()) {
        script->RunScript("title\\titletk", 4, -1);
        SetFocusChild(script);
    }
}

void GMainWinOpening::FrameWork(uint32_t time)
{
    // The states run 0, 2, 4, 7, at most one change a frame. State 4 stays until the system load
    // answers, and 7 falls into the default branch, which runs the title script.
    switch (g_startupState) {
    case 0:
        g_startupState = 2;
        break;
    case 2:
        g_startupState = 4;
        request_.StartSystemLoad();
        break;
    case 4:
        // Zero means still running. Any other result moves on, so a load that fails does not stop
        // the game from starting.
        if (request_.Poll() == 0)
            break;
        request_.End();
        OptionsFromBlock();
        ApplySoundOptions();
        g_startupState = 7;
        StartTitleScript();
        break;
    default: {
        GMainWindowBase::FrameWork(time);
        GWinScriptBase* script = Script();
        // A missing script window counts as a finished script, so the start cannot get stuck here.
        // The switch test keeps the request from being made again on later frames.
        if ((!script || script->IsStopped()) && !HasSwitchRequest()) {
            if (replay_) {
                replay_ = false;
                StartTitleScript();
            } else {
                RequestSwitch(KIND_MAIN_MENU);
            }
        }
        break;
    }
    }
}

// --- Title and main menu

GMainWinMainMenu::~GMainWinMainMenu()
{
    // The worker sets ready_ under lock_ in this object, so it has to end before the members go.
    // Destroying a std::thread that is still joinable would also terminate the program.
    if (worker_.joinable())
        worker_.join();
    ReleaseWindows();
    p_bgm_play(0, -1);
    p_pad_clear_hold(0);
}

void GMainWinMainMenu::ReleaseWindows()
{
    // Both windows are children of the screen: unlinked first, so the
    // window tree never deletes them a second time.
    RemoveChild(config_);
    delete config_;
    config_ = nullptr;
    RemoveChild(saveLoad_);
    delete saveLoad_; // its destructor waits for its worker
    saveLoad_ = nullptr;
    DeleteLayout(title_);
    DeleteLayout(menu_);
}

int GMainWinMainMenu::GetState() const
{
    // The mutex is not recursive and FrameWork holds it through most of a frame, so this must not
    // be called from code that already runs under the lock.
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

bool GMainWinMainMenu::IsReady() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return ready_;
}

void GMainWinMainMenu::OnCreate()
{
    ScreenFlags& flags = GetScreenFlags();
    // A pending return to the story passes the title by: the flag is used up, and neither layouts
    // nor worker are made. That is why the destructor tests joinable before it joins.
    if (flags.toStory) {
        flags.toStory = false;
        RequestSwitch(KIND_STORY);
        return;
    }
    const UIPlayerCallback titleEvent = [](int event, UIPlayer*, uint32_t bits, void* data) {
        static_cast<GMainWinMainMenu*>(data)->OnTitleEvent(event, bits);
    };
    // The callbacks reach this screen through the data pointer, so the layouts must not outlive
    // it; ReleaseWindows deletes them from the destructor.
    const TitleLayouts made = CreateTitleLayouts(
        titleEvent, titleEvent,
        [](int event, int a, int, void* data) { static_cast<GMainWinMainMenu*>(data)->OnMenuSelect(event, a); },
        this);
    title_ = made.title;
    menu_ = made.menu;
    if (menu_)
        menu_->SetShown(false);
    p_bgm_play(0, 1);
    SetVisible(true);
    // The reset itself runs without lock_, so GetState and IsReady are not held up by it.
    // FrameWork does nothing until ready_ is set.
    worker_ = std::thread([this] {
        ResetGameForTitle();
        std::lock_guard<std::mutex> hold(lock_);
        ready_ = true;
    });
}

void TitleMenuDecided(int item)
{
    if (item == MENU_NEW_GAME) {
        // The title as it looks now becomes the thumbnail of the new game's first save.
        p_set_capture_mark();
        p_request_screen_capture(2);
    }
}

TitleLayouts CreateTitleLayouts(UIPlayerCallback titleFn, UIPlayerCallback menuFn, UIListEventFn listFn, void* data)
{
    TitleLayouts made;
    made.title = CreateLayoutOnLayer(TITLE_LAYOUT, TITLE_LAYER);
    made.menu = CreateLayoutOnLayer(MENU_LAYOUT, MENU_LAYER);
    if (made.title && titleFn)
        made.title->SetCallback(titleFn, data);
    if (made.menu) {
        if (menuFn)
            made.menu->SetCallback(menuFn, data);
        // The cast gives null when the layout has no such list or the object is of another type;
        // the menu is then set up without its list.
        if (auto* list = dynamic_cast<UIListObject*>(made.menu->GetListObject(0))) {
            list->SetListEventFn(listFn, data);
            list->SetItemCount(0, 3, 0, false);
            list->SetHoverTracking(1);
            list->SetPointerInput(1);
        }
        made.menu->SetAnimState(0);
        SetLayoutAsleep(made.menu, true);
    }
    SetLayoutAsleep(made.title, true);
    return made;
}

bool StepTitleSequence(int& state, int& countdown, UIPlayer* title)
{
    // Takes one step a call and returns true for states -1 to 6, which tells the caller that its
    // frame is done. From 7 on it returns false and leaves the state to the caller. Starting at 0,
    // three calls reach 3, the fourth starts the fade and sets 4, and the countdown begins with
    // the fifth.
    switch (state) {
    case -1:
        if (!FadeRunning())
            state = 0;
        return true;
    case 0:
    case 1:
    case 2:
        ++state;
        return true;
    case 3:
        StartScreenFade(1, TITLE_FADE_TICKS, 0);
        state = 4;
        return true;
    case 4:
        // Lowered before the test, so a countdown of 3 moves on at the third call, and one of 0 or
        // less at the first.
        if (--countdown <= 0)
            state = 5;
        return true;
    case 5:
        // Without a title layout the sequence still moves on, so a missing file does not block the
        // menu.
        if (title) {
            title->SetAnimState(0);
            SetLayoutAsleep(title, false);
        }
        state = 6;
        return true;
    case 6:
        if (!FadeRunning())
            state = 7;
        return true;
    default:
        return false;
    }
}

void ResetGameForTitle()
{
    // The new game's data is reset while the title fades in.
    ResetDocumentForNewGame();
    ClearSystemDataRecord();
    ov::model::GetGlobalScriptState().Clear();
    {
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        // A resume left over from an earlier game would make the story's loader restore the
        // campaign's state where a new game has to run its first script. The braces release the
        // flag lock before the fade starts.
        f.resume = 0;
    }
    StartScreenFade(3, 4, 0);
}

void GMainWinMainMenu::OnResume()
{
    ApplySoundOptions();
    SetTutorialMode(0);
    if (GetPreviousTutorialMode() == 1) {
        cameFromTutorial_ = true;
        StartScreenFade(3, 1, 0);
    }
    resumed_ = true;
}

void GMainWinMainMenu::OpenMenu()
{
    if (title_)
        SetUITreeVisible(title_->FindObject(TITLE_PROMPT), false, true);
    p_se_play(se::OPEN, 0);
    // OnMenuSelect ignores the list until this is set, and ProcessPad reads it to choose between
    // opening and closing.
    menuOpen_ = true;
    if (menu_) {
        menu_->SetShown(true);
        menu_->SetAnimState(0);
        SetLayoutAsleep(menu_, false);
    }
}

void GMainWinMainMenu::CloseMenu()
{
    p_se_play(se::CANCEL, 0);
    menuOpen_ = false;
    if (menu_) {
        // Input goes off at once, but the layout is not put to sleep, since that would pause it
        // during its closing animation.
        menu_->SetAnimState(4, true);
        menu_->SetInputBlocked(true);
    }
    if (title_)
        SetUITreeVisible(title_->FindObject(TITLE_PROMPT), true, true);
}

int GMainWinMainMenu::ProcessPad()
{
    // An open slot window makes the title report the pad as not taken, while the options window
    // gets it through the base class. In both cases the title's own buttons are dead.
    if (saveLoad_ || config_)
        return saveLoad_ ? -1 : GMainWindowBase::ProcessPad();
    const PadRecord* pad = p_pad_get_state(0);
    // The menu can open only at state 7, once the title has faded in. Newly pressed buttons count
    // and held ones do not, and the else keeps one call from opening and closing the menu
    // together.
    if (GetState() == 7 && !menuOpen_ && pad && (pad->triggered & (START_MASK | DECIDE_MASK)))
        OpenMenu();
    else if (GetState() == 7 && menuOpen_ && pad && (pad->triggered & CANCEL_MASK))
        CloseMenu();
    return GetId();
}

void GMainWinMainMenu::OnTitleEvent(int type, uint32_t)
{
    // The event may come after the player has opened the menu; the prompt must then stay hidden.
    if (type == UI_EVENT_OPENED && title_ && !menuOpen_)
        SetUITreeVisible(title_->FindObject(TITLE_PROMPT), true, true);
}

void GMainWinMainMenu::EnableMenu()
{
    menuDisabled_ = false;
    if (menu_)
        menu_->SetInputBlocked(false);
}

void GMainWinMainMenu::DisableMenu()
{
    // The flag backs up the input block: OnMenuSelect drops a choice that still arrives while it
    // is set.
    menuDisabled_ = true;
    if (menu_)
        menu_->SetInputBlocked(true);
}

void GMainWinMainMenu::OpenSaveLoad(int mode)
{
    saveLoad_ = OpenTitleSaveLoad(*this, menu_, mode, OnSaveLoadResult, this);
}

GWinSaveLoad* OpenTitleSaveLoad(GMainWindowBase& screen, UIPlayer* menu, int mode, SaveLoadCallback done, void* data)
{
    if (menu)
        menu->Pause();
    auto* window = new GWinSaveLoad(mode);
    // Callback, mark and parent are in place before OnCreate runs, so whatever it starts can
    // already report back. The caller keeps the returned pointer and has to take the window out of
    // the tree before deleting it.
    window->SetCallback(done, data);
    window->SetNewGameMark(mode == SAVELOAD_MODE_NEW_GAME);
    AddChild(&screen, window, 5);
    window->OnCreate();
    screen.SetFocusChild(window);
    return window;
}

bool StepTitleSlotWindow(GMainWindowBase& screen, std::unique_lock<std::mutex>& hold, GWinSaveLoad*& window,
                         bool& closePending, UIPlayer* menu, const std::function<void()>& menuBack, uint32_t time)
{
    // Called with the lock held and returns with it held. True means that the slot window is open
    // and used up this frame; after a close the result is false, so the title's own steps run on
    // in the same frame.
    if (closePending) {
        closePending = false;
        GWinSaveLoad* gone = window;
        // The caller's pointer is cleared before the lock is let go, so it no longer leads to the
        // window while that is being deleted.
        window = nullptr;
        hold.unlock();
        screen.RemoveChild(gone);
        delete gone; // waits for its worker, which may be waiting for this lock
        hold.lock();
        if (menu)
            menu->Resume();
        menuBack();
    }
    if (!window)
        return false;
    window->FrameWork(time);
    return true;
}

void LeaveTitleAfterSaveLoad(GMainWindowBase& screen, GWinSaveLoad* window, bool story)
{
    // Read before the window is deleted below. A positive result is the screen kind to go to; 0, a
    // negative one or no window at all leads to the story.
    const int kind = window ? window->GetResult() : -1;
    if (window)
        screen.RemoveChild(window);
    delete window;
    GetScreenFlags().toStory = false;
    if (story) {
        SetTutorialMode(0);
        screen.RequestSwitch(KIND_STORY);
    } else {
        screen.RequestSwitch(kind > 0 ? kind : KIND_STORY);
    }
}

void GMainWinMainMenu::OnMenuSelect(int type, int item)
{
    if (menuDisabled_ || saveLoad_ || config_ || !menuOpen_)
        return;
    if (type != UI_LIST_EVENT_DECIDE)
        return;
    TitleMenuDecided(item);
    switch (item) {
    case MENU_NEW_GAME:
        OpenSaveLoad(SAVELOAD_MODE_NEW_GAME);
        break;
    case MENU_CONTINUE:
        OpenSaveLoad(SAVELOAD_MODE_CONTINUE);
        break;
    case MENU_OPTIONS:
        // Stays paused until FrameWork sees the options window closed and resumes it.
        if (menu_)
            menu_->Pause();
        config_ = new GWinConfig();
        AddChild(this, config_, 6);
        config_->OnCreate();
        config_->Open(0);
        config_->SetCloseCallback([](int, void*) { AppLog("[callback from close config]"); }, nullptr);
        SetFocusChild(config_);
        break;
    default:
        // Nothing was opened, so the menu must stay enabled: it is turned on again only when a
        // window closes.
        return;
    }
    DisableMenu();
}

void GMainWinMainMenu::OnSaveLoadResult(int answer, void* data)
{
    auto* self = static_cast<GMainWinMainMenu*>(data);
    // Only notes the answer. FrameWork closes the window or leaves the title later, because the
    // window cannot be deleted while it is still inside its own callback.
    std::lock_guard<std::mutex> hold(self->lock_);
    TakeTitleSlotAnswer(answer, self->state_, self->closePending_);
}

void TakeTitleSlotAnswer(int answer, int& state, bool& closePending)
{
    // Answer 0 goes back to the title, 1 to the story, and 3 to the kind that the window reports,
    // with the story load flag set for the story screen's constructor to read. Other answers
    // change nothing.
    switch (answer) {
    case 0:
        state = 6; // the title again once the fade back has ended
        closePending = true;
        break;
    case 1:
        state = 8;
        break;
    case 3:
        state = 9;
        SetStoryLoadFlag(true);
        break;
    default:
        break;
    }
}

void GMainWinMainMenu::FrameWork(uint32_t time)
{
    std::unique_lock<std::mutex> hold(lock_);
    if (!ready_)
        return;
    // Once an answer has led to 8 or 9 the slot window gets no further step; the switch below
    // takes it down.
    if (state_ != 8 && state_ != 9) {
        if (StepTitleSlotWindow(*this, hold, saveLoad_, closePending_, menu_, [this] { EnableMenu(); }, time))
            return;
        if (config_) {
            config_->FrameWork(time);
            if (config_->IsClosed()) {
                // Unlinked before it is deleted, so the window tree holds no pointer to it. The
                // return further down ends the frame, and the title's steps go on with the next
                // one.
                RemoveChild(config_);
                delete config_;
                config_ = nullptr;
                if (menu_)
                    menu_->Resume();
                EnableMenu();
            }
            return;
        }
    }
    GMainWindowBase::FrameWork(time);
    if (StepTitleSequence(state_, countdown_, title_))
        return;
    switch (state_) {
    case 8:
    case 9: {
        const bool story = state_ == 8;
        GWinSaveLoad* window = saveLoad_;
        // Cleared so that ReleaseWindows does not delete the window again. The lock is dropped for
        // the same reason as in StepTitleSlotWindow: the window's destructor waits for its worker,
        // which may want the lock.
        saveLoad_ = nullptr;
        hold.unlock();
        LeaveTitleAfterSaveLoad(*this, window, story);
        hold.lock();
        // No step handles 10, so the switch is requested once and the title then stands still
        // until it is replaced.
        state_ = 10;
        break;
    }
    default:
        break;
    }
}

// --- Story

GMainWinAdv::GMainWinAdv(int width, int height)
    : GMainWindowBase(width, height), startMode_(GetStoryLoadFlag() ? 2 : 3)
{
    p_bgm_play(0, -1);
    p_voice_stop();
}

GMainWinAdv::~GMainWinAdv()
{
    // The loader works on this screen and its script window, so it must end before either is
    // destroyed.
    if (loader_.joinable())
        loader_.join();
}

GWinScriptBase* GMainWinAdv::Script()
{
    return AsScriptWindow(FindChild(SCRIPT_CHILD));
}

bool GMainWinAdv::IsReady() const
{
    ScreenFlags& f = GetScreenFlags();
    // ready_ has no lock of its own and shares the one of the screen flags. Loader sets it under
    // the same lock, so whoever reads true here also sees the script as Loader left it.
    std::lock_guard<std::mutex> hold(f.lock);
    return ready_;
}

void GMainWinAdv::OnCreate()
{
    MakeScriptChild(this);
    auto* frame = new GWinLBFrame(0, 0, 0, 0);
    frame->OnCreate();
    frame->SetIntValue(2);
    frame->SetFlagAt148();
    AddChild(this, frame, FRAME_CHILD);
    // Pairs of child id and question number. Two dialogs share question 6 and are told apart by
    // their ids.
    const std::pair<int, int> dialogs[] = {
        {DIALOG_RETRY, 6}, {DIALOG_QUIT, 3}, {DIALOG_CLEAR, 11}, {DIALOG_BACK, 6}};
    for (auto [id, question] : dialogs)
        AddChild(this, new GDialog(question, -1, -1), id);
    SetDocumentStoryGame(true);
    // Started last, because Loader looks up the script window made at the top of this method.
    loader_ = std::thread([this] { Loader(); });
}

void GMainWinAdv::Loader()
{
    GWinScriptBase* script = Script();
    ScreenFlags& f = GetScreenFlags();
    bool resume;
    {
        std::lock_guard<std::mutex> hold(f.lock);
        // Read and cleared in one go, so a resume is taken up once. The lock is released before
        // the script work, since IsReady asks for it every frame.
        resume = f.resume != 0;
        f.resume = 0;
    }
    if (script) {
        if (resume)
            script->RestoreStateFromCampaign();
        else
            script->RunScript(GetStoryScriptName(GetStoryKind(), GetStoryIndex()).c_str(), 2, -1);
        // A new story starts its controller here. A loaded one has mode 2 and waits for the
        // screen's first ready frame, where FrameWork starts it.
        if (startMode_ == 3)
            script->StartController();
    }
    std::lock_guard<std::mutex> hold(f.lock);
    // Set even without a script window; FrameWork then finds no script and goes back to the main
    // menu.
    ready_ = true;
}

void GMainWinAdv::OnResume()
{
    ApplySoundOptions();
}

int GMainWinAdv::ProcessPad()
{
    // The focus child (the script window, and through it the home base) is
    // handed the pad; the screen reports it taken when that child took it.
    return started_ && GetFocusChildPadId() != -1 ? GetId() : -1;
}

void GMainWinAdv::FrameWork(uint32_t time)
{
    if (!IsReady())
        return;
    if (startMode_ == 2) {
        // A loaded game's story goes on from the screen's first frame, and
        // the flag is used up: a later story of this game starts as usual.
        SetStoryLoadFlag(false);
        if (GWinScriptBase* script = Script())
            script->StartController();
        startMode_ = 3;
    }
    if (scriptRefused_ || LeaveRefusedScript())
        return; // the switch to the title follows
    if (!started_) {
        if (GWinScriptBase* script = Script())
            SetFocusChild(script);
        SetVisible(true);
        StartScreenFade(1, 20, 0);
        started_ = true;
    }
    if (GWinScriptBase* script = Script()) {
        // A script asks for the campaign check by setting "checkcharactor" to 1.
        struct Vars : CampaignVariables
        {
            GWinScriptBase& script;
            explicit Vars(GWinScriptBase& s) : script(s) {}
            bool Get(const char* name, int* value) const override
            {
                return script.GetScriptVariable(name, value);
            }
            void Set(const char* name, int value) override { script.SetScriptVariable(name, value); }
        } vars(*script);
        // Runs before the children's step, so what the check sets is there for the script in the
        // same frame.
        RunDocumentCampaignJoinCheck(vars);
    }
    GMainWindowBase::FrameWork(time);
    GWinScriptBase* script = Script();
    // A child may have asked for another screen during its step, and the endings below must not
    // replace that request.
    if (HasSwitchRequest())
        return;
    // The test near the top catches a script refused while loading, before the screen fades in;
    // this one catches a script that failed during the step just made.
    if (LeaveRefusedScript())
        return;
    if (!script || script->IsStopped()) {
        p_bgm_play(0, -1);
        p_voice_stop();
        auto* clearDialog = dynamic_cast<GDialog*>(FindChild(DIALOG_CLEAR));
        if (script && script->GetEndKind() == 1) {
            // The script stays stopped while the question is open, so without the visibility test
            // the dialog would be opened again each frame. The answer arrives in OnChildNotify.
            if (clearDialog && !clearDialog->IsVisible())
                clearDialog->Open(0);
        } else if (script && !script->GetNextScriptName().empty()) {
            // A pending resume (a loaded game, a briefing backed out of) is
            // the story's to take up first: no stage starts meanwhile.
            bool resumePending;
            {
                ScreenFlags& f = GetScreenFlags();
                std::lock_guard<std::mutex> hold(f.lock);
                resumePending = f.resume != 0;
            }
            if (!resumePending) {
                // Stored before the stage begins, so that a stage left before its battle can
                // resume the story from here (see AbandonStageForStory).
                script->StoreStateToCampaign();
                RequestSwitch(KIND_PREPARE);
            }
        } else if (GetStoryKind() == 1) {
            StartScreenFade(3, 20, 0);
            RequestSwitch(KIND_MAIN_MENU);
        } else {
            // The survival story (kind 2) and the campaign's end lead back to the main menu.
            RequestSwitch(KIND_MAIN_MENU);
        }
    }
    if (quitPending_) {
        quitPending_ = false;
        p_post_quit_message(0);
    }
}

bool GMainWinAdv::LeaveRefusedScript()
{
    // A story script that could not be started, restored or run: the player
    // is told and goes back to the title, never onto a story screen that
    // stands still or a stage that the script did not choose.
    GWinScriptBase* script = Script();
    if (!script || !script->IsStopped())
        return false;
    const std::string refusal = script->GetRefusal();
    if (refusal.empty())
        return false;
    // FrameWork returns early from now on, so the player sees the message once.
    scriptRefused_ = true;
    p_bgm_play(0, -1);
    p_voice_stop();
    ShowLoadRefusal(refusal);
    // A screen that has not started yet has not been faded in, so it needs no fade out.
    if (started_)
        StartScreenFade(3, 20, 0);
    RequestSwitch(KIND_MAIN_MENU);
    return true;
}

void GMainWinAdv::OnChildNotify(int child, int value)
{
    GWinScriptBase* script = Script();
    switch (child) {
    case SCRIPT_CHILD:
    case 1:
        if (value == 0) {
            // Stored before the save screen is pushed, so the save holds the script's present
            // state.
            if (script)
                script->StoreStateToCampaign();
            SetSaveRequestValue(GetUserValue());
            RequestPush(KIND_SAVE);
        } else if (value == 1) {
            RequestPush(KIND_LOAD);
        } else if (value == 2) {
            // The same value means two things: from the script window it leaves the story, from
            // child 1 it just applies the sound options again.
            if (child == SCRIPT_CHILD)
                RequestSwitch(KIND_MAIN_MENU);
            else
                OnResume();
        }
        break;
    case DIALOG_QUIT:
        if (value == 0)
            quitPending_ = true;
        break;
    case DIALOG_CLEAR:
        if (value != 0) {
            RequestSwitch(KIND_MAIN_MENU);
        } else {
            if (script)
                script->StoreStateToCampaign();
            RequestPush(KIND_SAVE);
        }
        break;
    case DIALOG_BACK:
        if (value == 0)
            RequestSwitch(KIND_MAIN_MENU);
        break;
    default:
        break;
    }
}

// --- Save and load screens

void SetSaveRequestValue(int value)
{
    g_saveRequestValue = value;
}

int GetSaveRequestValue()
{
    return g_saveRequestValue;
}

GMainWinSave::~GMainWinSave()
{
    request_.End();
    // Put back to 0, so a later save that sets no value does not take over this one.
    g_saveRequestValue = 0;
}

void GMainWinSave::OnCreate()
{
    SetVisible(true);
    SystemDataRecord& record = GetSystemDataRecord();
    // Must come before SaveSystemData, which builds the data to be written. FrameWork sets it back
    // to 0 once the save has ended.
    record.SetResumeKind(g_saveRequestValue);
    const SystemDataSave save = SaveSystemData(static_cast<int64_t>(std::time(nullptr)));
    // A negative slot becomes slot 0.
    request_.StartGameSave(std::max(p_savedata_get_slot(), 0), save);
}

void GMainWinSave::FrameWork(uint32_t)
{
    // A request that is not running also ends the screen, so a save that could not start does not
    // keep the player waiting.
    if (request_.IsRunning() && request_.Poll() == 0)
        return;
    request_.End();
    GetSystemDataRecord().SetResumeKind(0);
    Finish();
}

void GMainWinLoad::OnCreate()
{
    request_.StartGameLoad(std::max(p_savedata_get_slot(), 0));
}

void GMainWinLoad::FrameWork(uint32_t)
{
    // A request that is not running counts as failed; polling for an answer that never comes would
    // hold the screen here.
    const int r = request_.IsRunning() ? request_.Poll() : SAVE_RESULT_WRITE_FAILED;
    if (r == 0)
        return;
    // The loaded data belongs to the request, so it is read before End. A result above 0 names the
    // screen to go on with; otherwise the load screen just finishes.
    const int kind =
        r == SAVE_RESULT_DONE ? LoadSystemData(request_.LoadedData(), request_.LoadedSize()) : -1;
    request_.End();
    if (kind > 0)
        RequestSwitch(kind);
    else
        Finish();
}

// --- Layout viewer

void GMainWinUIDebugPlayer::OnCreate()
{
    index_ = 0;
    FillLayoutList();
    reloadPending_ = true;
    delay_ = 5;
    colourIndex_ = 0;
    colour_ = 0xFF000000;
    SetVisible(true);
}

void GMainWinUIDebugPlayer::ReleaseLayout()
{
    DeleteLayout(layout_);
}

void GMainWinUIDebugPlayer::FrameWork(uint32_t time)
{
    GMainWindowBase::FrameWork(time);
    // Counts down only while a reload is waiting, and the layout is loaded on the fifth frame.
    // Every step through the list sets the count back to 5, so holding a direction does not load
    // each layout passed.
    if (!reloadPending_ || --delay_ > 0)
        return;
    reloadPending_ = false;
    ReleaseLayout();
    if (names_.empty())
        return;
    layout_ = CreateLayoutOnLayer(("UI/" + names_[static_cast<size_t>(index_)]).c_str(), 8);
    if (layout_) {
        layout_->SetAnimState(0);
        SetLayoutAsleep(layout_, false);
    }
}

int GMainWinUIDebugPlayer::ProcessPad()
{
    static const uint32_t colours[5] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return 1;
    const uint32_t pressed = pad->triggered, held = pad->held;
    const int count = static_cast<int>(names_.size());
    // The first matching test wins, so one call carries out one action even when several buttons
    // are down.
    if (pressed & 0x1000) {
        RequestSwitch(KIND_MAIN_MENU);
    } else if (pressed & (0x8000 | 0x4)) {
    } else if (pressed & 0x2) {
        if (layout_)
            layout_->SetAnimState(4, true);
    } else if (pressed & 0x1) {
        if (layout_) {
            SetLayoutAsleep(layout_, false);
            layout_->SetAnimState(0);
        }
    } else if (pressed & 0x40) {
        FillLayoutList();
    } else if ((pressed | held) & 0x10) {
        if (count > 0) {
            index_ = (index_ + 1) % count;
            reloadPending_ = true, delay_ = 5;
        }
    } else if ((pressed | held) & 0x20) {
        if (count > 0) {
            // Adding count first keeps the value from going below 0: with 4 layouts, stepping back
            // from 0 gives (0 + 4 - 1) % 4 = 3.
            index_ = (index_ + count - 1) % count;
            reloadPending_ = true, delay_ = 5;
        }
    } else if (pressed & 0x8) {
        colourIndex_ = (colourIndex_ + 1) % 5;
        colour_ = colours[colourIndex_];
        AppLog("change color r:%d g:%d b:%d", (colour_ >> 16) & 0xFF, (colour_ >> 8) & 0xFF, colour_ & 0xFF);
    }
    return 1;
}

}  // namespace ov::app
