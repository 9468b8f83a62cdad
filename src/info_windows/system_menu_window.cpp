// The self-animated system menu: a state machine over eleven tweens. The
// states: 10 waiting to open, 20/21 sliding in, 30 taking input, 40/41
// sliding out, 50/51/60/70/71 the settings window and the way back from it,
// 80/90 waiting for the screen's restore, 100-102 reading the system data
// before the main menu.
#include "info_windows/system_menu_window.h"

#include "app/config_window.h"
#include "app/loading_screen.h"
#include "app/main_screens.h"
#include "app/screen_flags.h"
#include "model/document_event.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "tactics/screen/tactics_screen.h"

#include <memory>
#include <vector>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::info_windows {

namespace {

// These masks are tested against the pad's triggered bits in the order decide, cancel, up or down,
// so one frame acts on at most one of them.
constexpr uint32_t kPadDecide = 0x4, kPadCancel = 0x2, kPadUp = 0x800, kPadDown = 0x200;
// The opening highlight takes 12 frames, the 8 of the slide plus the 4 of the delay, so it starts
// with the panel and arrives with the delayed entries.
constexpr int kSlideFrames = 8, kSlideDelay = 4, kOpenHighlightFrames = 12, kStepHighlightFrames = 2;
constexpr int kOffX = -240; // where the panel and its entries wait outside the screen
constexpr int kSettingsX = -160; // the panel's place while the settings window shows
constexpr int kTitleY = 20;

int EntryY(int entry)
{
    // Entry 0 lies at y 57 and entry 5 at 5 * 24 + 57 = 177.
    return entry * GWinSystemMenu::kRowHeight + GWinSystemMenu::kFirstRowY;
}

// Over the tactical screen: its children hide and come back; its effect
// pictures, put away while a screen of their own shows, must be back.
class TacticsMenuOwner final : public SystemMenuOwner
{
public:
    void HideWindows() override
    {
        // The screen is looked up on each call, not kept, so this owner does nothing when no
        // tactical screen exists.
        if (GMainWinTactics* s = GMainWinTactics::GetInstance())
            s->HideChildWindows();
    }
    void RestoreWindows() override
    {
        if (GMainWinTactics* s = GMainWinTactics::GetInstance())
            s->RestoreChildWindows();
    }
    bool WindowsHidden() const override
    {
        const GMainWinTactics* s = GMainWinTactics::GetInstance();
        return s && s->ChildrenHidden();
    }
    bool RestoreFinished() const override
    {
        const GMainWinTactics* s = GMainWinTactics::GetInstance();
        // Without a screen there is nothing to wait for. Answering true lets state 80 go on
        // instead of holding the menu open.
        return !s || !s->EffectReloadPending();
    }
    void ReturnToMainMenu() override
    {
        if (GMainWinTactics* s = GMainWinTactics::GetInstance())
            s->SwitchAfterFade(KIND_MAIN_MENU);
    }
};

// Over the story screen: the screen's other visible children hide and come
// back, and the loading screen shows while the parent acts on an entry.
class StoryMenuOwner final : public SystemMenuOwner
{
public:
    explicit StoryMenuOwner(AWindow& menu) : menu_(menu) {}
    void HideWindows() override
    {
        hidden_.clear();
        AWindow* parent = menu_.GetParent();
        for (int i = 0; parent && i < parent->GetChildCount(); ++i) {
            AWindow* w = parent->GetChildAt(i);
            // Only windows that are visible now are recorded, so RestoreWindows does not show one
            // that was already hidden. The list holds plain pointers: the windows must live until
            // they are restored.
            if (w && w != &menu_ && w->IsVisible()) {
                w->SetVisible(false);
                hidden_.push_back(w);
            }
        }
        // Set even when no window was found, so WindowsHidden tells that the hiding was done, not
        // that the list has members.
        isHidden_ = true;
    }
    void RestoreWindows() override
    {
        for (AWindow* w : hidden_)
            w->SetVisible(true);
        hidden_.clear();
        isHidden_ = false;
    }
    bool WindowsHidden() const override { return isHidden_; }
    bool RestoreFinished() const override { return true; }
    void BeginLoading() override
    {
        if (LoadingScreen* l = GetLoadingScreen())
            l->Begin(0);
    }
    void EndLoading() override
    {
        // Cancelling reaches this call even if no entry started the loading screen, hence the test
        // for an active one.
        if (LoadingScreen* l = GetLoadingScreen(); l && l->IsActive())
            l->End();
    }
    void ReturnToMainMenu() override
    {
        if (auto* screen = dynamic_cast<GMainWindowBase*>(menu_.GetParent()))
            screen->SwitchAfterFade(KIND_MAIN_MENU);
    }

private:
    AWindow& menu_;
    std::vector<AWindow*> hidden_;
    bool isHidden_ = false;
};

} // namespace

GWinSystemMenu::~GWinSystemMenu()
{
    // Covers a menu destroyed without Close, so whoever waits on the event is still released.
    // Close clears event_, which rules out a second signal.
    if (event_)
        event_->signal();
}

void GWinSystemMenu::OnCreate()
{
    auto* config = new GWinConfig();
    config->SetSize(GetWidth(), GetHeight());
    SetChild(config, kSettingsChild);
    config->SetParent(this, kSettingsChild);
    config->OnCreate();
    config->SetVisible(false);
    // The settings window tells its closing through its callback.
    config->SetCloseCallback([](int, void* data) { static_cast<GWinSystemMenu*>(data)->OnChildNotify(0, 0); },
                             this);
    SetVisible(false);
    PutTweensAtStart();
}

GWinConfig* GWinSystemMenu::Settings() const
{
    // Null until OnCreate has attached the window. The const_cast is there only because this const
    // method calls FindChild on a non-const menu.
    return dynamic_cast<GWinConfig*>(const_cast<GWinSystemMenu*>(this)->FindChild(kSettingsChild));
}

SystemMenuOwner* GWinSystemMenu::Owner()
{
    // An owner given through SetOwner wins. Otherwise one is built on first use and replaced when
    // the owner kind changes, which also drops the story owner's list of hidden windows, so the
    // kind should change only while nothing is hidden.
    if (owner_)
        return owner_;
    if (!fallback_ || fallbackKind_ != ownerKind_) {
        if (ownerKind_ == kOwnerStory)
            fallback_ = std::make_unique<StoryMenuOwner>(*this);
        else
            fallback_ = std::make_unique<TacticsMenuOwner>();
        fallbackKind_ = ownerKind_;
    }
    return fallback_.get();
}

void GWinSystemMenu::PutTweensAtStart()
{
    tweens_[kPanel].SetValue(kOffX, 0);
    // The colour tween uses only its first value, which runs from 0 to 255 on opening and back on
    // closing.
    tweens_[kPanelColour].SetValue(0, 0);
    tweens_[kTitle].SetValue(kOffX, kTitleY);
    tweens_[kHighlight].SetValue(kOffX, EntryY(0));
    for (int i = 0; i < kEntries; ++i)
        tweens_[size_t(kEntry0 + i)].SetValue(kOffX, EntryY(i));
    tweens_[kFrame].SetValue(kOffX, 0);
}

bool GWinSystemMenu::AnyTweenRunning() const
{
    for (const PairTween& t : tweens_)
        if (t.IsRunning())
            return true;
    return false;
}

void GWinSystemMenu::MoveHighlight(int frames)
{
    // With cursor 2 the highlight goes to (0, 105), entry 2 to x 28 and the other entries to x 13.
    // Rows never change, only the indent does.
    tweens_[kHighlight].MoveTo(0, EntryY(cursor_), frames, 0);
    for (int i = 0; i < kEntries; ++i)
        tweens_[size_t(kEntry0 + i)].MoveTo(i == cursor_ ? kCursorEntryX : kEntryX, EntryY(i), frames, 0);
}

void GWinSystemMenu::OpenWithOwner(int how, int ownerKind)
{
    AWindow* parent = GetParent();
    // The menu never records itself as the former focus, so opening it again while it has the
    // focus does not make Close hand the focus back to the menu.
    if (parent && parent->GetFocusChild() != this)
        formerFocus_ = parent->GetFocusChild();
    GWindow::Open(how);
    ownerKind_ = ownerKind;
    // One bit per entry: 0x3 bars entries 0 and 1, 0x7 bars entry 2 as well. Both conditions may
    // hold, and the bits are then joined.
    disabled_ = 0;
    if (GetStoryKind() == 1)
        disabled_ |= 0x3u;
    if (GMainWinTactics* s = GMainWinTactics::GetInstance(); s && !s->IsCurrentSideInPlay())
        disabled_ |= 0x7u;
    openFlag_ = 0;
    state_ = 10;
    cursor_ = 0;
    chosen_ = -1;
    PutTweensAtStart();
    if (parent)
        parent->SetFocusChild(this);
}

void GWinSystemMenu::Close(int how)
{
    GWindow::Close(how);
    openFlag_ = 0;
    // The member is cleared before the signal, so the event fires once and a new event set in
    // response is not lost.
    if (event_) {
        ov::model::zqCEvent* ev = event_;
        event_ = nullptr;
        ev->signal();
    }
    if (AWindow* parent = GetParent())
        parent->SetFocusChild(formerFocus_);
    formerFocus_ = nullptr;
}

void GWinSystemMenu::OnChildNotify(int child, int value)
{
    // The settings window's close callback sends exactly (0, 0); other notifications are ignored.
    // The parent is told in whatever state the menu is, but only state 60 starts the slide back.
    if (child != 0 || value != 0)
        return;
    if (AWindow* parent = GetParent())
        parent->OnChildNotify(GetId(), GetId());
    if (state_ == 60) {
        SetFocusChild(nullptr);
        state_ = 70;
    }
}

int GWinSystemMenu::ProcessPad()
{
    // A visible menu returns its id even while it ignores the buttons during a slide; -1 comes
    // only from a hidden one.
    if (!IsVisible())
        return -1;
    if (state_ == 60)
    {
        AWindow::ProcessPad(); // the settings window has the pad
        return GetId();
    }
    // Only the panel's tween is tested. A cursor step moves just the highlight and entries, so the
    // next press need not wait for them.
    if (state_ != 30 || tweens_[kPanel].IsRunning())
        return GetId();
    const PadRecord* pad = p_pad_get_state(0);
    const uint32_t pressed = pad ? pad->triggered : 0;
    if (pressed & kPadDecide) {
        Decide();
    } else if (pressed & kPadCancel) {
        Cancel();
    } else if (pressed & (kPadUp | kPadDown)) {
        // Up adds 5 modulo 6, so 0 goes to 5, and down takes 5 to 0. The cursor may rest on a
        // disabled entry; Decide refuses it. Up wins if both are pressed.
        cursor_ = (cursor_ + ((pressed & kPadUp) ? kEntries - 1 : 1)) % kEntries;
        MoveHighlight(kStepHighlightFrames);
    }
    return GetId();
}

void GWinSystemMenu::Decide()
{
    if (IsEntryDisabled(cursor_))
        return;
    chosen_ = cursor_;
    switch (cursor_) {
    case 0:
    case 1:
        if (!Owner()->WindowsHidden()) {
            Owner()->HideWindows();
            // Keeps the menu itself on show in case the owner hid it with the rest.
            SetVisible(true);
        }
        // Loading begins before the parent is notified, so it already shows while the parent acts.
        // The state stays 30; state 90 ends the loading.
        if (ownerKind_ == kOwnerStory)
            Owner()->BeginLoading();
        if (AWindow* parent = GetParent())
            parent->OnChildNotify(GetId(), cursor_);
        break;
    case 2:
        state_ = 50;
        break;
    case 3:
        break; // only recorded
    case 4:
        if (AWindow* w = FindChild(kEntry4Child))
            w->Open(0);
        break;
    default:
        if (AWindow* parent = GetParent())
            parent->OnChildNotify(GetId(), cursor_);
        break;
    }
}

void GWinSystemMenu::Cancel()
{
    // State 21 normally leaves the windows hidden, so cancelling usually goes through 80 or 90,
    // which lead to 40 once the owner reports it is finished.
    if (Owner()->WindowsHidden())
        state_ = ownerKind_ == kOwnerStory ? 90 : 80;
    else
        state_ = 40;
}

void GWinSystemMenu::FrameWork(uint32_t time)
{
    // The way back to the main menu runs whether the menu shows or not.
    switch (state_) {
    case 100:
        p_savedata_init_load(SAVE_MODE_LOAD, SAVE_KIND_SYSTEM);
        state_ = 101;
        return;
    case 101:
        // Polled once a frame; any result other than 0 counts as the end of the read.
        if (p_savedata_update() != 0)
            state_ = 102;
        return;
    case 102:
        p_savedata_end();
        Owner()->ReturnToMainMenu();
        state_ = 0;
        return;
    default:
        break;
    }
    // A hidden menu stands still: neither its tweens nor the states below advance.
    if (!IsVisible())
        return;
    GWindow::FrameWork(time);
    // Tweens step before the state is looked at, so a move started below takes its first step in
    // the next frame.
    for (PairTween& t : tweens_)
        t.Step();
    switch (state_) {
    case 10:
        // The open flag: the menu has been through one frame shown.
        if (openFlag_)
            state_ = 20;
        openFlag_ = 1;
        break;
    case 20:
        tweens_[kPanel].MoveTo(0, 0, kSlideFrames, 0);
        tweens_[kPanelColour].MoveTo(255, 0, kSlideFrames, 0);
        tweens_[kFrame].MoveTo(0, 0, kSlideFrames, kSlideDelay);
        tweens_[kTitle].MoveTo(kEntryX, kTitleY, kSlideFrames, kSlideDelay);
        for (int i = 0; i < kEntries; ++i)
            tweens_[size_t(kEntry0 + i)].MoveTo(i == cursor_ ? kCursorEntryX : kEntryX, EntryY(i), kSlideFrames,
                                                kSlideDelay);
        tweens_[kHighlight].MoveTo(0, EntryY(cursor_), kOpenHighlightFrames, 0);
        state_ = 21;
        break;
    case 21:
        if (!AnyTweenRunning()) {
            // The screen's windows stay visible until the menu has fully slid in, and only then
            // are they put away.
            if (!Owner()->WindowsHidden()) {
                Owner()->HideWindows();
                SetVisible(true); // the menu is not among what it hides
            }
            SetActive(true);
            state_ = 30;
        }
        break;
    case 40:
        // The windows come back before the slide out starts, so they are there behind the leaving
        // menu.
        if (Owner()->WindowsHidden())
            Owner()->RestoreWindows();
        tweens_[kPanel].MoveTo(kOffX, 0, kSlideFrames, 0);
        tweens_[kPanelColour].MoveTo(0, 0, kSlideFrames, 0);
        tweens_[kFrame].MoveTo(kOffX, 0, kSlideFrames, 0);
        tweens_[kTitle].MoveTo(kOffX, kTitleY, kSlideFrames, 0);
        tweens_[kHighlight].MoveTo(kOffX, EntryY(cursor_), kSlideFrames, 0);
        for (int i = 0; i < kEntries; ++i)
            tweens_[size_t(kEntry0 + i)].MoveTo(kOffX, EntryY(i), kSlideFrames, 0);
        state_ = 41;
        break;
    case 41:
        if (!AnyTweenRunning()) {
            // Close gives back the focus and signals the event, so it waits for the last tween. It
            // leaves state_ alone, which is why the state is reset here.
            Close(0);
            state_ = 0;
        }
        break;
    case 50:
        // The colour tween is left out, so the panel keeps its full value. All entries go to x
        // -160 + 13 = -147, the cursor's entry losing its extra indent.
        tweens_[kPanel].MoveTo(kSettingsX, 0, kSlideFrames, 0);
        tweens_[kFrame].MoveTo(kSettingsX, 0, kSlideFrames, 0);
        tweens_[kTitle].MoveTo(kSettingsX + kEntryX, kTitleY, kSlideFrames, 0);
        tweens_[kHighlight].MoveTo(kSettingsX, EntryY(cursor_), kSlideFrames, 0);
        for (int i = 0; i < kEntries; ++i)
            tweens_[size_t(kEntry0 + i)].MoveTo(kSettingsX + kEntryX, EntryY(i), kSlideFrames, 0);
        state_ = 51;
        break;
    case 51:
        if (!AnyTweenRunning()) {
            if (GWinConfig* config = Settings()) {
                config->Open(0);
                config->SetVisible(true);
                // The focus is what lets the base ProcessPad called in state 60 reach the settings
                // window; OnChildNotify takes it away again.
                SetFocusChild(config);
            }
            state_ = 60;
        }
        break;
    case 70:
        tweens_[kPanel].MoveTo(0, 0, kSlideFrames, 0);
        tweens_[kFrame].MoveTo(0, 0, kSlideFrames, 0);
        tweens_[kTitle].MoveTo(kEntryX, kTitleY, kSlideFrames, 0);
        // Also gives the cursor's entry its indent back, here over 8 frames instead of the 2 of a
        // cursor step.
        MoveHighlight(kSlideFrames);
        state_ = 71;
        break;
    case 71:
        if (!AnyTweenRunning())
            state_ = 30;
        break;
    case 80:
    case 90:
        // Both states do the same; for the tactical owner EndLoading is the empty default. The
        // test is repeated each frame until it succeeds.
        if (Owner()->RestoreFinished()) {
            Owner()->EndLoading();
            state_ = 40;
        }
        break;
    default:
        break;
    }
}

}  // namespace ov::info_windows
