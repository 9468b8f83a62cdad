// The interlude screen: its menu, the item windows and the way out.
#include "tactics/screen/interlude_screen.h"

#include "app/window_maker.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "platform/p_system.h"
#include "tactics/unit_images.h"

using namespace ov::platform;
using namespace ov::app;

namespace ov::tactics {

namespace {

// The children by id and the window kind each is made of.
constexpr int ITEM_KINDS[] = {110, 110, 141, 142, 40};
constexpr int ITEM_CHILDREN = 5;
// Pad bits of the menu.
constexpr uint32_t PAD_CONFIRM = 0x4, PAD_CANCEL = 0x2;
constexpr uint32_t PAD_UP = 0x800, PAD_DOWN = 0x200, PAD_TO_LEFT = 0x100, PAD_TO_RIGHT = 0x400;
// The menu's two halves slide in from the left and from below.
constexpr int MENU_AWAY_X = -960, MENU_AWAY_Y = 540;

int CorpsHangarCount()
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    return doc ? doc->corps().getCorpsInfo().CountUnits() : 0;
}

} // namespace

GWinScriptInter::GWinScriptInter(int width, int height) : GMainWinTacticsBase(width, height)
{
    hangarCount_ = CorpsHangarCount;
}

GWinScriptInter::~GWinScriptInter()
{
    if (imagesLoaded_)
        ReleaseUnitImages();
}

void GWinScriptInter::OnCreate()
{
    GMainWinTacticsBase::OnCreate();
}

void GWinScriptInter::PlaySound(int effect)
{
    sounds_.push_back(effect);
    p_se_play(effect, 0);
}

void GWinScriptInter::MenuIn()
{
    tweens_[0].Start(MENU_AWAY_X, 0, 0, 0, TWEEN_FRAMES, 0);
    tweens_[1].Start(0, MENU_AWAY_Y, 0, 0, TWEEN_FRAMES, 0);
}

void GWinScriptInter::MenuOut()
{
    tweens_[0].Start(0, 0, MENU_AWAY_X, 0, TWEEN_FRAMES, 0);
    tweens_[1].Start(0, 0, 0, MENU_AWAY_Y, TWEEN_FRAMES, 0);
}

void GWinScriptInter::Open(int mode)
{
    GMainWinTacticsBase::Open(mode);
    MenuIn();
    for (int id = 0; id < ITEM_CHILDREN; ++id) {
        if (FindChild(id))
            continue;
        if (GWindow* w = GWindowMaker::Create(ITEM_KINDS[id], 0, 0, 0, 0, this, id)) {
            if (!FindChild(id))
                SetChild(w, id);
        }
    }
    if (AWindow* form = FindChild(FORM_CHILD))
        form->Open(1);
    for (int id : {0, 1, 3})
        if (AWindow* w = FindChild(id))
            w->SetVisible(false);
    if (hangarCount_() < HANGAR_LIMIT) {
        PlaySound(se::MENU_OPEN);
        state_ = OPENING;
        return;
    }
    // A full hangar: straight to the formation window.
    imagesLoaded_ = LoadUnitImages() || imagesLoaded_;
    if (AWindow* form = FindChild(FORM_CHILD)) {
        form->Open(1);
        form->SetVisible(true);
    }
    state_ = CHILD_OPEN;
}

void GWinScriptInter::Start(const char* dataName)
{
    dataName_ = dataName ? dataName : "INTER/dmy.dat";
    SetVisible(true);
    RequestWindowChange(9, 0);
    p_bgm_play(30, 2);
}

int GWinScriptInter::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return -1;
    const uint32_t t = pad->triggered;
    if (state_ == MENU) {
        if (t & PAD_CONFIRM) {
            if (cursor_ >= 0 && cursor_ <= 3) {
                MenuOut();
                PlaySound(se::DECIDE);
                state_ = CHOSEN;
            }
            return GetId();
        }
        if (t & PAD_CANCEL) {
            PlaySound(se::DECIDE);
            leaveChoice_ = 0;
            state_ = LEAVE_QUESTION;
            return GetId();
        }
        int column = cursor_ % 2, row = cursor_ / 2;
        if (t & PAD_TO_LEFT)
            column = 0;
        else if (t & PAD_TO_RIGHT)
            column = 1;
        if (t & PAD_UP)
            row = 0;
        else if (t & PAD_DOWN)
            row = 1;
        if (column + 2 * row != cursor_) {
            cursor_ = column + 2 * row;
            PlaySound(se::MENU_CURSOR);
            cursorMoved_ = false;
        }
        return GetId();
    }
    if (state_ == LEAVE_QUESTION) {
        if (t & PAD_CONFIRM) {
            countdown_ = LEAVE_FRAMES;
            PlaySound(se::DECIDE);
            state_ = LEAVING;
        } else if (t & PAD_CANCEL) {
            PlaySound(se::CANCEL);
            state_ = MENU;
        }
        return GetId();
    }
    return -1;
}

bool GWinScriptInter::OpenItem(int item)
{
    switch (item) {
    case 0:
    case 1: {
        AWindow* form = FindChild(item);
        if (!form)
            return false;
        imagesLoaded_ = LoadUnitImages() || imagesLoaded_;
        form->Open(item == 0 ? 1 : 5);
        form->SetVisible(true);
        return true;
    }
    case 2:
        if (imagesLoaded_) {
            ReleaseUnitImages();
            imagesLoaded_ = false;
        }
        if (AWindow* w = FindChild(WORLD_MAP_CHILD)) {
            w->SetVisible(true);
            return true;
        }
        return false;
    case 3: {
        AWindow* w = FindChild(INVEST_CHILD);
        if (!w)
            return false;
        imagesLoaded_ = LoadUnitImages() || imagesLoaded_;
        w->Open(0);
        w->SetVisible(true);
        return true;
    }
    default:
        return false;
    }
}

void GWinScriptInter::BringMenuBack()
{
    MenuIn();
    PlaySound(se::MENU_OPEN);
    state_ = OPENING;
    StartScreenFade(1, 20, 0);
}

void GWinScriptInter::FrameWork(uint32_t time)
{
    GMainWinTacticsBase::FrameWork(time);
    const PSystem* sys = GetPSystem();
    bg_.Step(sys && sys->frameRate > 0 ? sys->frameRate : 30);
    if (state_ == OPENING || state_ == CHOSEN) {
        tweens_[0].Step();
        tweens_[1].Step();
    }
    switch (state_) {
    case OPENING:
        if (!TweensRunning())
            state_ = MENU;
        break;
    case CHOSEN:
        if (!TweensRunning()) {
            state_ = CHILD_OPEN;
            // An item without its window would leave the screen waiting for
            // a notice that never comes: the menu comes back instead.
            if (!OpenItem(cursor_))
                BringMenuBack();
        }
        break;
    case LEAVING:
        if (--countdown_ <= 0) {
            state_ = leaveChoice_ <= 1 ? LEFT : LEFT_STORY;
            if (AWindow* parent = GetParent())
                parent->OnChildNotify(GetId(), leaveChoice_);
        }
        break;
    default:
        break;
    }
}

void GWinScriptInter::OnChildNotify(int id, int code)
{
    if (id >= 0 && state_ != CHILD_OPEN)
        GMainWinTacticsBase::OnChildNotify(id, code);
    if ((id == 0 || id == 1) && code == 7) {
        RequestWindowChange(11, id);
        return;
    }
    if ((id == 0 || id == 1) && code == 8) {
        if (AWindow* w = FindChild(id))
            w->Close(0);
        return;
    }
    if (id == -1) {
        state_ = MENU;
        return;
    }
    if (id >= 0 && id <= 3)
        BringMenuBack();
}

void RegisterInterludeWindowKind()
{
    GWindowMaker::Register(KIND_INTERLUDE, [](int, int width, int height, int, int) -> GWindow* {
        return new GWinScriptInter(width, height);
    });
}

}  // namespace ov::tactics
