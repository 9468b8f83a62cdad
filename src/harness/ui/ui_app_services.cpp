// The UI layer's engine-frame steps.
#include "harness/ui/ui_app_services.h"

#include "engine/ui/cv_font.h"
#include "engine/ui/cv_menu_mgr.h"
#include "engine/ui/cv_sprite.h"

namespace ov::ui {

void CVUIAppServices::ClearFontQueues()
{
    // The font manager is shared, so this empties the text queue for the whole program.
    CVFontMgr::GetInstance().ClearAll();
}

void CVUIAppServices::UpdateMenus()
{
    CVMenuMgr::GetInstance().Update();
}

void CVUIAppServices::AdvanceSprites(float seconds)
{
    // The elapsed seconds are passed on unchanged, so the caller sets the pace of the sprites.
    CVSpriteMgr::GetInstance().UpdateAll(seconds);
}

void CVUIAppServices::DrawMenus()
{
    CVMenuMgr::GetInstance().Draw();
}

void CVUIAppServices::DrawFontQueues()
{
    CVFontMgr::GetInstance().DrawAll();
}

void CVUIAppServices::ReleaseMenus()
{
    CVMenuMgr::GetInstance().ReleaseAll();
}

void CVUIAppServices::ReleaseSprites()
{
    CVSpriteMgr::GetInstance().RemoveAll();
}

void CVUIAppServices::ReleaseFonts()
{
    CVFontMgr::GetInstance().ReleaseGroup(-1);
}

CVUIAppServices& GetUIAppServices()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static CVUIAppServices services;
    return services;
}

}  // namespace ov::ui
