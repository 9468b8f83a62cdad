/*
 * Ties four window kinds to their classes so that GWindowMaker can build them by number. It has to
 * run before an information panel is created, because the panel's OnCreate makes its children
 * through these kinds.
 */
#include "tactical_windows/hud_kinds.h"

#include "app/window_maker.h"
#include "tactical_windows/hq_map.h"
#include "tactical_windows/info_panel.h"
#include "tactical_windows/thinking_window.h"

using namespace ov::app;

namespace ov::tactical_windows {

namespace {

template <class W> GWindow* MakeHud(int, int width, int height, int x, int y)
{
    return new W(width, height, x, y);
}

} // namespace

void RegisterHudWindowKinds()
{
    GWindowMaker::Register(KIND_INFO_PANEL, MakeHud<GWinTacInfoPanel>);
    GWindowMaker::Register(KIND_HQ_MAP, MakeHud<GWinTacHQMap>);
    GWindowMaker::Register(KIND_UNIT_TABLE, MakeHud<GWinTacInfopanelUnitTable>);
    GWindowMaker::Register(KIND_THINKING, MakeHud<GWinThinking>);
}

}  // namespace ov::tactical_windows
