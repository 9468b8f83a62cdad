#include "app/kit_kinds.h"

#include "app/back_log.h"
#include "app/key_assign_frame.h"
#include "app/small_windows.h"
#include "app/window_maker.h"

namespace {

constexpr int KIND_BACK_LOG = 30;
constexpr int KIND_IMAGE = 45;
constexpr int KIND_LB_FRAME = 138;

template <class W> GWindow* MakeWindow(int, int width, int height, int x, int y)
{
    return new W(width, height, x, y);
}

} // namespace

void RegisterKitWindowKinds()
{
    GWindowMaker::Register(KIND_BACK_LOG, MakeWindow<GWinBackLog>);
    GWindowMaker::Register(KIND_IMAGE, MakeWindow<GWinImage>);
    GWindowMaker::Register(KIND_LB_FRAME, MakeWindow<GWinLBFrame>);
}
