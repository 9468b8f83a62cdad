/*
 * Plays dialog sound effects, noting their numbers while recording is on, and applies a notice's
 * slide to a layout.
 */
#include "app/dialog_sound.h"

#include "app/notice_slide.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "platform/p_sound_front.h"

using namespace ov::platform;
using namespace ov::ui;

namespace ov::app {

namespace {
bool g_recordSounds = false;
std::vector<int> g_sounds;
} // namespace

void PlayDialogSound(int effect)
{
    p_se_play(effect, 0);
    if (g_recordSounds)
        g_sounds.push_back(effect);
}

void RecordDialogSounds(bool on)
{
    g_recordSounds = on;
    // Stopping clears the list too, so read DialogSounds() before turning recording off.
    g_sounds.clear();
}

const std::vector<int>& DialogSounds()
{
    return g_sounds;
}

void ApplyNoticeSlide(UIPlayer* layout, const NoticeSlide& slide)
{
    if (!layout)
        return;
    layout->SetOffset(slide.x, slide.y);
    // Alpha is scaled from 0-255 to 0-1: 51 becomes 0.2.
    for (int i = 0; i < layout->GetObjectCount(); ++i)
        if (UIBaseObject* o = layout->GetObject(i); o && !o->GetParentNode())
            o->SetAlpha(float(slide.alpha) / 255.0f);
}

}  // namespace ov::app
