/*
 * Wraps the layout manager for the window code, so that callers may pass on a null layout without
 * testing it first. A loaded layout starts asleep, and waking it shows it and turns its input on.
 * The object functions find their object by name key and treat the shared null object as not
 * found.
 */
#include "app/layout_link.h"

#include "app/app_log.h"
#include "engine/core/name_hash.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;

namespace ov::app {

UIPlayer* CreateLayoutOnLayer(const char* file, int layer)
{
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    if (!mgr)
        return nullptr;
    char path[300];
    std::snprintf(path, sizeof(path), "%s/%s", "", file);
    void* data = nullptr;
    const long size = PSystem::LoadFileEx(path, &data);
    if (size <= 0 || !data) {
        AppLog("layout %s: missing", path);
        return nullptr;
    }
    UIPlayer* player = mgr->CreatePlayer(static_cast<const uint8_t*>(data), static_cast<size_t>(size), layer);
    ShellFree(data);
    SetLayoutAsleep(player, true);
    return player;
}

void DeleteLayout(UIPlayer*& player)
{
    if (player && GetUIPlayerMgr())
        GetUIPlayerMgr()->DeletePlayer(player);
    player = nullptr;
}

void SetLayoutAsleep(UIPlayer* player, bool asleep)
{
    if (!player)
        return;
    // Sleeping does not hide the layout; a caller that wants it off the screen must also call
    // SetShown(false).
    if (asleep) {
        player->Pause();
    } else {
        player->Resume();
        player->SetShown(true);
    }
    player->SetInputBlocked(asleep);
}

bool SetLayoutTextByKey(UIPlayer* player, uint32_t key, const char* text)
{
    if (!player)
        return false;
    UIBaseObject* object = player->FindObject(key);
    if (!object || object == GetNullUIObject())
        return false;
    object->SetText(text ? text : "");
    return true;
}

bool LayoutObjectHit(UIPlayer* player, uint32_t key, float x, float y, float dx, float dy, float width,
                     float height)
{
    if (!player)
        return false;
    UIBaseObject* object = player->FindObject(key);
    if (!object || object == GetNullUIObject() || !object->IsVisible())
        return false;
    UIPoint p = object->GetPos();
    // Walks up the parents, adding each one's position less its pivot: an object at 5 under a
    // parent at 100 with pivot 20 ends at 85. One hidden ancestor makes the whole test fail.
    for (UIBaseObject* a = object->ParentObject(); a; a = a->ParentObject()) {
        if (!a->IsVisible())
            return false;
        p += a->GetPos() - a->GetPivot();
    }
    const float left = p.x + dx, top = p.y + dy;
    // The left and top edges count as inside, the right and bottom ones do not, so two boxes side
    // by side cannot both be hit.
    return x >= left && x < left + width && y >= top && y < top + height;
}

const char* TextForKeyName(const char* keyName)
{
    const TextDataMgr* texts = GetTextDataMgr();
    const char* text = texts ? texts->GetText(CalcNameHash(keyName)) : nullptr;
    return text ? text : "";
}

}  // namespace ov::app
