#include "script/story_window.h"

#include "app/back_log.h"
#include "app/home_port.h"
#include "app/system_data.h"
#include "app/warning_window.h"
#include "app/window_maker.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "model/campaign_globals.h"
#include "model/game_document.h"
#include "model/script_variables.h"
#include "platform/p_pad.h"
#include "script/briefing_window.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/voice_play.h"

#include <cstring>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::script {

namespace {

template <class W> GWindow* StoryMake(int, int width, int height, int x, int y)
{
    return new W(width, height, x, y);
}

// A child of the factory's kind, or one made here when the kind makes
// another class (a tool that registered nothing).
template <class W> W* StoryChild(GWindow* parent, int kind, int id)
{
    GWindow* made = GWindowMaker::Create(kind, 0, 0, 1920, 1080, parent, id);
    W* w = dynamic_cast<W*>(made);
    if (!w) {
        if (made)
            made->Release();
        w = new W(1920, 1080, 0, 0);
        w->SetParent(parent, id);
        w->OnCreate();
    }
    parent->SetChild(w, id);
    return w;
}

// The story window whose output draws in layer callback 16. One callback
// serves the layer: the window that runs a script takes it, and a window
// clears it only while it is its own.
GWinScript* g_drawOwner = nullptr;

constexpr int OUTPUT_LAYER = 16;
constexpr int EMPTY_LAYER = 19;

void DrawOutputLayer(void* data)
{
    static_cast<GWinScript*>(data)->DrawOutput();
}

void EmptyLayer(void*) {}

} // namespace

void RegisterScriptWindowKinds()
{
    GWindowMaker::Register(GWinMessage::KIND, StoryMake<GWinMessage>);
    GWindowMaker::Register(GWinSCSelect::KIND, StoryMake<GWinSCSelect>);
    GWindowMaker::Register(KIND_SCRIPT_WINDOW, StoryMake<GWinScript>);
    RegisterBriefingWindowKind();
}

GWinScript::GWinScript(int width, int height, int x, int y) : GWinScriptBase(width, height, x, y)
{
    controller_ = std::make_unique<GScriptController>();
    output_ = std::make_unique<GScriptOutput>();
    controller_->SetOutput(output_.get());
    controller_->SetOwner(this);
}

GWinScript::~GWinScript()
{
    if (g_drawOwner == this) {
        g_drawOwner = nullptr;
        if (UIPlayerMgr* mgr = GetUIPlayerMgr()) {
            mgr->SetLayerCallback(OUTPUT_LAYER, nullptr, nullptr);
            mgr->SetLayerCallback(EMPTY_LAYER, nullptr, nullptr);
        }
    }
    controller_.reset();
    output_.reset();
}

void GWinScript::OnCreate()
{
    message_ = StoryChild<GWinMessage>(this, GWinMessage::KIND, MESSAGE_CHILD);
    choice_ = StoryChild<GWinSCSelect>(this, GWinSCSelect::KIND, CHOICE_CHILD);
    if (GWindow* log = GWindowMaker::Create(30, 0, 0, 1920, 1080, this, BACK_LOG_CHILD)) {
        SetChild(log, BACK_LOG_CHILD);
        log->SetVisible(false);
        backLog_ = log;
    }
    output_->SetWindows(message_, choice_);
    // The warning dialog is made hidden with its message number; the focus
    // stays with the child that held it, so the hidden dialog takes no pad.
    AWindow* focus = GetFocusChild();
    auto* warning = new ov::app::GWinWarning(WARNING_WIDTH, WARNING_HEIGHT, 0, 0);
    warning->OnCreate();
    warning->SetMessageNumber(WARNING_MESSAGE, 0);
    warning->SetVisible(false);
    SetChild(warning, WARNING_CHILD);
    SetFocusChild(focus);
    warning_ = warning;
    // The story's game commands (units, funds, corps slots) act on the game's
    // document when there is one.
    if (!controller_->Document())
        controller_->SetDocument(model::GetGameDocument());
    TakeDrawLayer();
}

void GWinScript::OpenHome(int)
{
    if (!home_) {
        GWindow* made = GWindowMaker::Create(KIND_HOME_SCREEN, 0, 0, 1920, 1080, this, HOME_CHILD);
        if (made && !dynamic_cast<HomeScreenPort*>(made)) {
            delete made; // a plain screen: the kind has no home base here
            made = nullptr;
        }
        if (!made) {
            // A program without a home base: the story ends there, as a
            // return to the title would end it (after this frame's step).
            LogText(LogLevel::Warning, "script", "home command: no home base; the story ends");
            endAtHome_ = true;
            return;
        }
        SetChild(made, HOME_CHILD);
        home_ = made;
    }
    // The story's last message, its hint and any choice belong to the story,
    // not to the home base drawn from now on (nor to one entered from a load).
    if (message_) {
        output_->ClearMessage();
        message_->Show(false);
    }
    if (choice_)
        choice_->ClearChoices();
    home_->SetVisible(true);
    SetFocusChild(home_);
    dynamic_cast<HomeScreenPort*>(home_)->Enter();
}

void GWinScript::OnChildNotify(int child, int code)
{
    if (child != HOME_CHILD) {
        GWinScriptBase::OnChildNotify(child, code);
        return;
    }
    if (homeHook_)
        homeHook_(code);
    switch (code) {
    case HOME_NOTICE_RESUME:
        choiceResult_ = 1;
        break;
    case HOME_NOTICE_TITLE:
        if (AWindow* parent = GetParent())
            parent->OnChildNotify(GetId(), code);
        else
            endAtHome_ = true; // no screen to return to: the story ends
        break;
    case HOME_NOTICE_STAGE: {
        int stage = -1;
        if (controller_->GetVariable("Select_Stage_ID", &stage) && stage >= 0)
            choiceResult_ = 1;
        break;
    }
    default:
        break;
    }
}

void GWinScript::TakeDrawLayer()
{
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    if (!mgr || g_drawOwner == this)
        return;
    mgr->SetLayerCallback(OUTPUT_LAYER, DrawOutputLayer, this);
    mgr->SetLayerCallback(EMPTY_LAYER, EmptyLayer, nullptr);
    g_drawOwner = this;
}

int GWinScript::ProcessPointer()
{
    // The base runs the focus child's own pointer handling; a shown focus
    // child (the back-log) keeps the wheel, a hidden one takes nothing.
    const int id = GWinScriptBase::ProcessPointer();
    AWindow* focus = GetFocusChild();
    if (!IsActive() || output_->IsBusy() || (focus && focus->IsVisible()))
        return id;
    if (const PadRecord* pad = p_pad_get_state(0))
        HandlePointer(pad->wheel, pad->mousePressed[1] != 0, pad->pointerX, pad->pointerY);
    return id;
}

void GWinScript::HandlePointer(int wheel, bool rightClick, int x, int y)
{
    if (wheel < 0) {
        RequestSkip();
        if (message_ && message_->IsShown() && message_->ContainsPoint(x, y))
            output_->SetMessageHold(true);
    }
    if (!rightClick || !message_ || !message_->AllowsHiding())
        return;
    if (message_->IsShown()) {
        message_->Show(false);
        messageHiddenByClick_ = true;
    } else if (messageHiddenByClick_) {
        message_->Show(true);
        messageHiddenByClick_ = false;
    }
}

bool GWinScript::BackLogOpen() const
{
    return backLog_ && backLog_->IsVisible();
}

void GWinScript::FrameWork(uint32_t time)
{
    if (held_ || BackLogOpen())
        return;
    if (choice_ && choice_->IsChosen()) {
        choiceResult_ = choice_->GetChosenValue() + 1;
        choice_->ClearChoices();
    }
    if (controller_->IsRunning())
        TakeDrawLayer();
    output_->UpdateMovie();
    const bool transition = output_->Update(time);
    if (!transition && controller_->IsRunning()) {
        controller_->SetInput(skipRequest_, choiceResult_);
        skipRequest_ = choiceResult_ = 0;
        if (controller_->Step(time) == 1)
            OnScriptEnd();
    }
    if (endAtHome_) {
        // Cleaned up as an ended script, and stopped where it waited.
        endAtHome_ = false;
        if (controller_->IsRunning()) {
            OnScriptEnd();
            controller_->SetState(SCRIPT_STOPPED);
        }
    }
    GWinScriptBase::FrameWork(time);
    output_->SetMessageHold(false);
}

void GWinScript::OnScriptEnd()
{
    ++endCount_;
    if (endHook_)
        endHook_(*controller_);
    if (message_) {
        output_->ClearMessage();
        message_->Show(false);
    }
    output_->Reset();
    output_->PrepareMessage();
    controller_->UnloadScript();
    ov::script::StopVoice();
}

void GWinScript::DrawOutput()
{
    // A screen's loader may be starting or restoring the script meanwhile:
    // that frame draws nothing rather than a half-built page.
    std::unique_lock<std::recursive_mutex> hold(loadLock_, std::try_to_lock);
    if (hold)
        output_->Draw();
}

bool GWinScript::StartScript(const char* name, int value, int entry)
{
    std::lock_guard<std::recursive_mutex> hold(loadLock_);
    refusal_.clear();
    if (!controller_->Start(name, value)) {
        refusal_ = std::string("スクリプト ") + (name ? name : "");
        return false;
    }
    if (entry != -1)
        controller_->JumpToLabel(entry);
    startValue_ = value;
    output_->SetAttached(true);
    output_->SetStageValue(stage_);
    output_->Init();
    return true;
}

void GWinScript::StopScript()
{
    if (controller_->IsRunning())
        OnScriptEnd();
}

void GWinScript::StopVoice()
{
    ov::script::StopVoice();
}

int GWinScript::GetVariableValue(const char* name) const
{
    int v = 0;
    return controller_->GetVariable(name, &v) ? v : 0;
}

void GWinScript::SetMessageOpacity(int value)
{
    if (message_)
        message_->SetOpacity(value);
}

void GWinScript::SetStageValue(int v)
{
    stage_ = v;
    controller_->SetStageValue(v);
}

void GWinScript::SetAutoWait(int v)
{
    autoWait_ = MessageAutoWait(v);
}

void GWinScript::SetTextSpeed(int v)
{
    textSpeed_ = MessageTextSpeed(v);
}

void GWinScript::FillSaveRecord(uint8_t* record, bool snapshotNow)
{
    using namespace script_record;
    StoreI32(record + START_VALUE, startValue_);
    StoreI32(record + STAGE_VALUE, stage_);
    StoreI32(record + POSITION_1, position1_);
    StoreI32(record + POSITION_2, position2_);
    StoreI32(record + CONTROLLER_MARK, -1);
    StoreI32(record + GLOBAL_VALUE, GetIntValue());
    StoreI32(record + FURTHER_VALUE, further_);
    std::memcpy(record + SAVE_BYTES, saveBytes_, SAVE_BYTES_SIZE);
    if (snapshotNow) {
        output_->SaveDisplayState();
        controller_->TakeSnapshot();
    }
    output_->CopyDisplayState(record + DISPLAY);
    controller_->CopySnapshot(record + SNAPSHOT);
    if (auto* log = dynamic_cast<GWinBackLog*>(backLog_))
        log->SaveLog(record + BACK_LOG);
}

static_assert(script_record::SIZE <= sysrec::CAMPAIGN_SIZE, "the script record fits the campaign state");
static_assert(sysrec::CAMPAIGN + script_record::SNAPSHOT == sysrec::SCRIPT_VARIABLES,
              "the record's script table is the system data's");

void GWinScript::StoreStateToCampaign()
{
    SystemDataRecord& record = GetSystemDataRecord();
    FillSaveRecord(record.Campaign(), true);
    // The save writes the global script state over the record's table: keep
    // the two one, so the snapshot just taken is what the save holds.
    model::ScriptVariableTable table;
    if (table.Read(record.ScriptVariables(), model::kScriptTableSize))
        model::GetGlobalScriptState() = table;
}

void GWinScript::RestoreStateFromCampaign()
{
    // The campaign's variables are the global state (a save writes it over
    // the record's table the same way); a state that never held a script
    // leaves the record's own table.
    SystemDataRecord& record = GetSystemDataRecord();
    if (!model::GetGlobalScriptState().GetScriptName().empty())
        model::GetGlobalScriptState().Write(record.ScriptVariables());
    RestoreFromSave(record.Campaign(), script_record::SIZE);
}

std::string GWinScript::GetNextScriptName() const
{
    return model::NextScenarioName();
}

std::string GWinScript::GetRefusal() const
{
    std::lock_guard<std::recursive_mutex> hold(loadLock_);
    if (!refusal_.empty())
        return refusal_;
    if (controller_->HasError())
        return "スクリプト " + controller_->Live().GetScriptName();
    return std::string();
}

bool GWinScript::RestoreFromSave(const uint8_t* record, size_t size)
{
    std::lock_guard<std::recursive_mutex> hold(loadLock_);
    using namespace script_record;
    refusal_ = "ストーリーの記録";
    if (!record || size < SIZE) {
        LogText(LogLevel::Error, "script", "script save record refused: too short");
        return false;
    }
    model::ScriptVariableTable table;
    if (!table.Read(record + SNAPSHOT, SNAPSHOT_SIZE)) {
        LogText(LogLevel::Error, "script", "script save record refused: unreadable script state");
        return false;
    }
    if (table.GetScriptName().empty())
        return StartScript(firstStory_.c_str(), 0, -1);
    refusal_ = "ストーリーの記録 (スクリプト " + table.GetScriptName() + ")";
    std::string error;
    if (!GScriptOutput::CheckDisplayState(record + DISPLAY, DISPLAY_STATE_SIZE, &error)) {
        Log(LogLevel::Error, "script", "script save record refused: %s", error.c_str());
        return false;
    }
    if (!controller_->RestoreState(table)) {
        Log(LogLevel::Error, "script", "script save record refused: %s", controller_->GetError().c_str());
        return false;
    }
    refusal_.clear();
    startValue_ = LoadI32(record + START_VALUE);
    further_ = LoadI32(record + FURTHER_VALUE);
    std::memcpy(saveBytes_, record + SAVE_BYTES, SAVE_BYTES_SIZE);
    output_->SetStageValue(LoadI32(record + STAGE_VALUE));
    output_->RestoreDisplayState(record + DISPLAY, DISPLAY_STATE_SIZE);
    output_->SetAttached(true);
    if (auto* log = dynamic_cast<GWinBackLog*>(backLog_))
        log->LoadLog(record + BACK_LOG);
    SetStageValue(LoadI32(record + STAGE_VALUE));
    SetPositionValues(LoadI32(record + POSITION_1), LoadI32(record + POSITION_2));
    return true;
}

} // namespace ov::script
