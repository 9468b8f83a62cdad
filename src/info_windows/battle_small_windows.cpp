/*
 * Gives the tactical screen four small child windows and registers a creator for each under its
 * child id. The load, settings and notice windows take the parent's focus when they open and hand
 * it to the map child when they close. The load and settings windows host an inner window: they
 * build it in Open, step it from their own FrameWork and close once it reports that it has
 * finished. The load answer and the level-up hex may be written from another thread, so both pass
 * through atomics that FrameWork reads.
 */
#include "info_windows/battle_small_windows.h"

#include "app/config_window.h"
#include "app/layout_link.h"
#include "app/save_load_window.h"
#include "app/screen_flags.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/troop_record.h"
#include "platform/p_pad.h"
#include "tactical_windows/map_window.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace ov::info_windows {

namespace {

constexpr uint32_t KEYS_BACK = 0x24018F53u;
constexpr const char* NOTICE_LAYOUT = "UI/100_KYOTEN_DIALOG.MNU";
constexpr int NOTICE_LAYER = 6;
constexpr uint32_t NOTICE_TEXT_OBJECT = 0xACF0B48Au;
constexpr uint32_t NOTICE_TEXT = 0x7E773FD6u;
constexpr uint32_t NOTICE_HIDDEN_A = 0x02F675A7u, NOTICE_HIDDEN_B = 0xE59CE213u;
constexpr const char* LEVEL_UP_LAYOUT = "UI/531_SLG_LVUP_EFTXT.MNU";
constexpr int LEVEL_UP_LAYER = 3;
constexpr uint32_t PAD_CANCEL_BIT = 0x2;

// The level-up effect of the running tactical screen: the troop rules' level
// mark reaches it from the rules' thread.
std::atomic<SLGLevelUpEffect*> g_levelUpEffect{nullptr};

// Null for a null window, for one without a parent and for a parent of another class, so callers
// must test the result.
GMainWinTactics* SmallScreenOf(AWindow* w)
{
    return dynamic_cast<GMainWinTactics*>(w ? w->GetParent() : nullptr);
}

// The window takes the screen's focus (saving it unless it already had it)
// and sets the key help.
void SmallTakeFocus(AWindow* w)
{
    AWindow* parent = w->GetParent();
    if (!parent)
        return;
    // The old focus has to be saved before SetFocusChild replaces it.
    if (parent->GetFocusChild() != w)
        parent->SaveFocus();
    parent->SetFocusChild(w);
    if (GMainWinTactics* screen = SmallScreenOf(w))
        screen->SetKeyAssignText(KEYS_BACK);
}

// Focus goes to the map child whichever window had it before; without a parent or a map child
// nothing changes.
void SmallFocusMap(AWindow* w)
{
    if (AWindow* parent = w->GetParent())
        if (AWindow* map = parent->FindChild(tacchild::MAP))
            parent->SetFocusChild(map);
}

// A failed lookup can give null or the shared null object; both become nullptr, so one test is
// enough for callers.
UIBaseObject* SmallFound(UIPlayer* layout, uint32_t key)
{
    UIBaseObject* o = layout ? layout->FindObject(key) : nullptr;
    return o && o != GetNullUIObject() ? o : nullptr;
}

} // namespace

SLGLoadWindow::~SLGLoadWindow()
{
    delete saveLoad_;
}

void SLGLoadWindow::Open(int how)
{
    GWindow::Open(how);
    SetVisible(true);
    if (!saveLoad_) {
        saveLoad_ = new GWinSaveLoad(SAVELOAD_MODE_LOAD);
        // The answer may come on the save/load window's worker: it is only
        // noted there, and the window closes on the next frame.
        saveLoad_->SetCallback([](int answer, void* data) { static_cast<SLGLoadWindow*>(data)->answer_ = answer; },
                               this);
    }
    // An answer left from an earlier opening would make the next FrameWork close the window at
    // once.
    answer_ = -1;
    saveLoad_->OnCreate();
    saveLoad_->Open(0);
    SmallTakeFocus(this);
    // Cancels the release a Close may have left since the last frame; otherwise the next FrameWork
    // would delete the save/load window just reopened.
    releasePending_ = 0;
}

void SLGLoadWindow::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    // The release comes before the step, so a closed save/load window is not run again.
    if (releasePending_) {
        delete saveLoad_;
        saveLoad_ = nullptr;
        releasePending_ = 0;
    }
    if (saveLoad_)
        saveLoad_->FrameWork(0);
    // The exchange takes the answer and resets it in one step, so one answer closes the window
    // once. Zero counts as an answer; only negative values mean none.
    if (saveLoad_ && answer_.exchange(-1) >= 0)
        Close(0);
}

void SLGLoadWindow::Close(int how)
{
    GWindow::Close(how);
    SetVisible(false);
    // Read now, because the next frame deletes the object that holds the result.
    lastResult_ = saveLoad_ ? saveLoad_->GetResult() : 0;
    SetStoryLoadFlag(false);
    if (GMainWinTactics* screen = SmallScreenOf(this)) {
        screen->ResumeFooter();
        // A loaded save names the screen that takes it over from the battle
        // (the load screen, which applies it once the battle has gone).
        if (lastResult_ > 0)
            screen->RequestSwitch(lastResult_);
    }
    SmallFocusMap(this);
    // Deleted on the next frame, not from inside its own done call.
    releasePending_ = 1;
}

SLGConfig::~SLGConfig()
{
    delete config_;
}

void SLGConfig::Open(int how)
{
    GWindow::Open(how);
    SetVisible(true);
    // Opening again while the settings are up keeps the same inner window and only takes the focus
    // back.
    if (!config_) {
        config_ = new GWinConfig();
        config_->OnCreate();
        config_->Open(0);
        ++made_;
    }
    SmallTakeFocus(this);
}

void SLGConfig::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!config_)
        return;
    config_->FrameWork(0);
    // Close deletes config_, so nothing after this call may use it.
    if (config_->IsClosed())
        Close(0);
}

void SLGConfig::Close(int how)
{
    GWindow::Close(how);
    SetVisible(false);
    // FrameWork calls Close after the inner FrameWork has returned, so the delete need not wait a
    // frame as in SLGLoadWindow.
    delete config_;
    config_ = nullptr;
    SmallFocusMap(this);
}

SLGDialog::SLGDialog(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(NOTICE_LAYOUT, NOTICE_LAYER);
    // If the layout, the text object, the text table or the entry is absent, the layout keeps the
    // text it came with.
    if (UIBaseObject* text = SmallFound(layout_, NOTICE_TEXT_OBJECT))
        if (const TextDataMgr* texts = GetTextDataMgr())
            if (const char* t = texts->GetText(NOTICE_TEXT))
                text->SetText(t);
    for (uint32_t key : {NOTICE_HIDDEN_A, NOTICE_HIDDEN_B})
        if (UIBaseObject* o = SmallFound(layout_, key))
            SetUITreeVisible(o, false, true);
}

SLGDialog::~SLGDialog()
{
    DeleteLayout(layout_);
}

void SLGDialog::Open(int how)
{
    GWindow::Open(how);
    SetVisible(true);
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        // Close leaves the layout in state 4, so each opening must put it back to 0.
        layout_->SetAnimState(0);
    }
    SmallTakeFocus(this);
}

int SLGDialog::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    if (pad && (pad->triggered & PAD_CANCEL_BIT))
        Close(0);
    return -1;
}

void SLGDialog::Close(int how)
{
    GWindow::Close(how);
    SetVisible(false);
    if (layout_)
        layout_->SetAnimState(4, true);
    SmallFocusMap(this);
}

SLGLevelUpEffect::SLGLevelUpEffect(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(LEVEL_UP_LAYOUT, LEVEL_UP_LAYER);
    // A troop of side 0 whose level rose marks its hex here; the effect
    // plays once the battle's result has closed.
    g_levelUpEffect.store(this);
    // The hook captures nothing and finds the effect through the global, so marks made after the
    // destructor has cleared it are dropped.
    ov::model::GetTroopNotices().levelUpMark = [](int col, int row) {
        if (SLGLevelUpEffect* effect = g_levelUpEffect.load())
            effect->SetHex(col, row);
    };
}

SLGLevelUpEffect::~SLGLevelUpEffect()
{
    SLGLevelUpEffect* self = this;
    // Clears the global only if it still names this object; an effect created later keeps
    // receiving marks.
    g_levelUpEffect.compare_exchange_strong(self, nullptr);
    DeleteLayout(layout_);
}

void SLGLevelUpEffect::SetHex(int col, int row)
{
    // One store keeps column, row and flag together, so a reader cannot mix two marks. Column 5,
    // row 7 gives 0x8000000500000007. The column is cut to 31 bits to keep a negative one out of
    // the flag bit.
    packed_.store(uint64_t(1) << 63 | uint64_t(uint32_t(col) & 0x7FFFFFFFu) << 32 | uint32_t(row));
}

void SLGLevelUpEffect::GetHex(int* col, int* row) const
{
    const uint64_t p = packed_.load();
    *col = int(uint32_t(p >> 32) & 0x7FFFFFFFu);
    *row = int(uint32_t(p));
}

void SLGLevelUpEffect::Play()
{
    Open(0);
    SetVisible(true);
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        layout_->SetAnimState(0);
    }
    // Only the pending bit goes; the hex stays, because FrameWork still needs it during the
    // countdown.
    packed_.fetch_and(~(uint64_t(1) << 63));
    countdown_ = kCountdown;
}

// At scale 2 the offset is the point itself, and each 1.0 of scale away from that shifts it by 15.
// With x = 100, scale 1 gives 85 and scale 3 gives 115.
void SLGLevelUpEffect::OffsetFor(int x, int y, float sx, float sy, int* ox, int* oy)
{
    *ox = int(float(x) + 15.0f * (sx - 2.0f));
    *oy = int(float(y) + 15.0f * (sy - 2.0f));
}

void SLGLevelUpEffect::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!Pending() && countdown_ <= 0)
        return;
    AWindow* parent = GetParent();
    if (auto* map = dynamic_cast<GWinMap*>(parent ? parent->FindChild(tacchild::MAP) : nullptr)) {
        int col = 0, row = 0, x = 0, y = 0;
        GetHex(&col, &row);
        // Asked again on each active frame, so the text stays on its hex while the map scrolls or
        // zooms.
        map->GetHexScreenPos(col, row, &x, &y);
        float sx = 1, sy = 1;
        GWinMap::GetScalePercentXY(&sx, &sy);
        int ox = 0, oy = 0;
        OffsetFor(x, y, sx, sy, &ox, &oy);
        if (layout_)
            layout_->SetOffset(ox, oy);
    }
    // Drops by 2 a frame, so the 30 set by Play lasts 15 frames. Reaching 0 ends the tracking but
    // does not close the window.
    countdown_ = countdown_ > 2 ? countdown_ - 2 : 0;
}

void RegisterBattleInfoKinds()
{
    SetTacticsChildCreator(70, [](int) -> GWindow* { return new SLGLoadWindow(0, 0, 0, 0); });
    SetTacticsChildCreator(69, [](int) -> GWindow* { return new SLGConfig(0, 0, 0, 0); });
    SetTacticsChildCreator(68, [](int) -> GWindow* { return new SLGDialog(0, 0, 0, 0); });
    SetTacticsChildCreator(74, [](int) -> GWindow* { return new SLGLevelUpEffect(0, 0, 0, 0); });
}

}  // namespace ov::info_windows
