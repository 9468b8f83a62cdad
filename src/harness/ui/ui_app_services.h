// The engine frame's steps of the UI layer on top of the graphics layer's:
// the text queue, the menus and the sprites, each also released at exit.
#pragma once

#include "engine/gfx/cv_screen.h"

namespace ov::ui {

class CVUIAppServices : public ov::gfx::CVGfxAppServices
{
public:
    void ClearFontQueues() override;
    void UpdateMenus() override;
    void AdvanceSprites(float seconds) override;
    void DrawMenus() override;
    void DrawFontQueues() override;
    void ReleaseMenus() override;
    void ReleaseSprites() override;
    void ReleaseFonts() override;
};

// The one instance the engine frame uses.
CVUIAppServices& GetUIAppServices();

}  // namespace ov::ui
