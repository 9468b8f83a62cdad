// GWinMap: the view, the drawing and the frame work (input: map_window_input.cpp).
#include "tactical_windows/map_window.h"

#include "app/gdraw.h"
#include "app/layout_link.h"
#include "app/window_maker.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "model/rule_options.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/base_table.h"
#include "model/map_layers.h"
#include "model/rule_options.h"
#include "platform/draw/draw_device_body.h"
#include "tactics/map_unit.h"
#include "tactics/player_base.h"
#include "tactics/screen/tac_hud_ports.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_com_manager.h"
#include "tactics/tac_document.h"
#include "tactics/static_objects.h"
#include "tactics/tactical_map.h"
#include "tactics/hex_geometry.h"

#include <algorithm>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

constexpr const char* UNIT_LIST_LAYOUT = "UI/502_SLG_WIN_SIMPLE_UNIT_LIST.MNU";
constexpr int UNIT_LIST_LAYER = 10;
constexpr uint32_t UNIT_LIST_KEY = 0x74E66CC2;
constexpr int FOG_GRID = 128; // the fog table's side: larger maps are drawn up to it
constexpr int CHILD_3D_VIEW = 146;

void OnUnitListThunk(int event, int, int, void* data)
{
    static_cast<GWinMap*>(data)->OnUnitListEvent(event);
}

} // namespace

GWinMap::GWinMap() : GWindow(MapWindowView::WIDTH, MapWindowView::HEIGHT, 0, 0)
{
    SetSize(MapWindowView::WIDTH, MapWindowView::HEIGHT);
    listLayout_ = CreateLayoutOnLayer(UNIT_LIST_LAYOUT, UNIT_LIST_LAYER);
    if (UIBaseObject* list = ListObject()) {
        if (auto* l = dynamic_cast<UIListObject*>(list))
            l->SetListEventFn(OnUnitListThunk, this);
        list->SetPointerInput(1);
    }
    view_.RecomputeVisibleCounts();
}

GWinMap::~GWinMap()
{
    DeleteLayout(listLayout_);
}

UIBaseObject* GWinMap::ListObject() const
{
    if (!listLayout_)
        return nullptr;
    UIBaseObject* o = listLayout_->FindObject(UNIT_LIST_KEY);
    return o && o != GetNullUIObject() ? o : nullptr;
}

GMainWinTactics* GWinMap::Screen() const
{
    return dynamic_cast<GMainWinTactics*>(const_cast<GWinMap*>(this)->GetParent());
}

void GWinMap::AttachScene(TacticalMapScene* scene)
{
    scene_ = scene;
    // The windows it works with: the command strip and the forecast.
    if (GMainWinTactics* screen = Screen()) {
        if (!commandPanel_)
            commandPanel_ = dynamic_cast<GWindow*>(screen->FindChild(tacchild::COMMAND_MENU));
        if (!forecast_)
            forecast_ = dynamic_cast<GWindow*>(screen->FindChild(tacchild::FORECAST));
    }
    if (scene_) {
        scene_->isHexHidden = [this](int col, int row) { return IsHexHidden(col, row); };
        view_.SetMapSize(scene_->map.GetWidth(), scene_->map.GetHeight());
    }
    view_.RecomputeVisibleCounts();
    view_.ClampScroll();
}

void GWinMap::UpdatePlayerBusy()
{
    if (player_ && !view_.IsZooming() && !view_.IsScrolling())
        playerBusy_ = player_->IsBusy();
}

void GWinMap::GetCursorHex(int* col, int* row) const
{
    if (!scene_) {
        *col = *row = -1;
        return;
    }
    const HexPos p = scene_->map.GetCursor();
    *col = p.col;
    *row = p.row;
}

void GWinMap::SetCursorHex(int col, int row, int flag)
{
    if (scene_) {
        scene_->map.SetCursorVisible((flag & 0xFF) != 0);
        scene_->map.SetCursor(col, row);
    }
}

bool GWinMap::HexScreenPoint(int col, int row, int* x, int* y) const
{
    if (!scene_ || !scene_->map.IsInside(col, row))
        return false;
    // The hex's middle: its drawn corner and half a hex on the virtual screen.
    GetHexScreenPos(col, row, x, y);
    *x += 32;
    *y += 24;
    return true;
}

void GWinMap::GetHexScreenPos(int col, int row, int* x, int* y) const
{
    if (!Screen()) {
        *x = *y = 0;
        return;
    }
    view_.GetHexScreenPos(col, row, x, y);
}

void GWinMap::GetScalePercentXY(float* x, float* y)
{
    GMainWinTactics* screen = GMainWinTactics::GetInstance();
    auto* map = screen ? dynamic_cast<GWinMap*>(screen->FindChild(tacchild::MAP)) : nullptr;
    const float f = map ? float(map->view_.Zoom()) / 100.0f : 1.0f;
    *x = f;
    *y = f;
}

bool GWinMap::IsHexHidden(int col, int row) const
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (!doc || doc->turn().getRuleOption(ov::model::kOption31Scouting) != 1)
        return false;
    const int viewer = tacdoc::ViewSide();
    if (viewer >= 8 || viewer < 0)
        return true;
    return !doc->mapLayers().scouted.isHexScouted(viewer, col, row);
}

void GWinMap::AddMissingUnitPieces()
{
    if (scene_)
        scene_->AddPiecesFromDocument(); // a full pool skips the troop
}

void GWinMap::FrameWork(uint32_t time)
{
    if (!IsMapUpdateEnabled())
        return;
    GWindow::FrameWork(time);
    view_.StepZoomAndScroll();
    if (!scene_)
        return;
    scene_->Step();
    scene_->ReleaseFinishedPieces(player_);
    // A base that changed hands (taken, destroyed, built) shows its new
    // owner's colour from the next frame on.
    const uint64_t stamp = BaseOwnerStamp();
    if (stamp != ownerStamp_) {
        ownerStamp_ = stamp;
        RecolourAllTacObjects();
    }
}

uint64_t GWinMap::BaseOwnerStamp()
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return 0;
    uint64_t h = 1469598103934665603ull;
    const int n = doc->bases().getBaseCount();
    for (int i = 0; i < n; ++i) {
        const ov::model::BaseRecord* b = doc->bases().getBaseChecked(i);
        h = (h ^ uint64_t(b ? b->owner1 + 1 : 0)) * 1099511628211ull;
    }
    return (h ^ uint64_t(n)) * 1099511628211ull;
}

bool GWinMap::RecolourObject(ov::tactics::GTacObjectGroup& group, int i)
{
    ov::tactics::GTacObject* o = group.At(i);
    if (!o)
        return false;
    const auto p = o->GetHexPos();
    if (tacdoc::HexPicture(p.col, p.row, 6) < 0) {
        group.RemoveAt(i); // the hex lost its object (a destroyed town)
        return false;
    }
    const int base = tacdoc::HexBase(p.col, p.row);
    o->SetOwner(base >= 0 ? tacdoc::BaseOwner(base) : 8);
    return true;
}

void GWinMap::RecolourTacObjectsAt(int col, int row)
{
    if (!scene_)
        return;
    ov::tactics::GTacObjectGroup& group = scene_->objects;
    int looked = 0;
    for (int i = 0; i < group.GetCount() && looked < 10;) {
        ov::tactics::GTacObject* o = group.At(i);
        const auto p = o->GetHexPos();
        if (p.col != col || p.row != row) {
            ++i;
            continue;
        }
        ++looked;
        if (RecolourObject(group, i))
            ++i;
    }
}

void GWinMap::RecolourAllTacObjects()
{
    if (!scene_)
        return;
    ov::tactics::GTacObjectGroup& group = scene_->objects;
    for (int i = 0; i < group.GetCount();)
        if (RecolourObject(group, i))
            ++i;
}

void GWinMap::DrawContents(uint32_t)
{
    GMainWinTactics* screen = Screen();
    if (screen) {
        if (AWindow* battle = screen->FindChild(CHILD_3D_VIEW); battle && battle->IsVisible())
            return; // the 3D battle covers the map
    }
    // The thinking display: everything under the map goes black, and from its
    // second frame on the map itself is hidden (unless the start menu is up);
    // leaving the display shows the map again.
    if (IsThinkingDisplayOn()) {
        if (g_pDrawDeviceBody)
            g_pDrawDeviceBody->Clear(1, PackedColor(255, 0, 0, 0));
        if (thinkingHidden_ && !(screen && screen->IsStartMenuVisible()))
            SetVisible(false);
        thinkingHidden_ = true;
    } else {
        thinkingHidden_ = false;
    }
    GDraw* draw = GetGDraw();
    if (!draw || !scene_)
        return;
    MapPassView v;
    v.scrollX = view_.ScrollX();
    v.scrollY = view_.ScrollY();
    v.zoom = view_.Zoom();
    // The pass draws from the view's origin, so that a hex (terrain, troop)
    // is drawn where the pointer finds it (ScreenToHex).
    int originX = 0, originY = 0;
    view_.DrawOrigin(&originX, &originY);
    v.screenX = originX - v.scrollX;
    v.screenY = originY - v.scrollY;
    // The rectangle the pass draws: the visible hexes, bounded to the fog table.
    const MapViewRect r = view_.VisibleHexRect(std::min(scene_->map.GetWidth(), FOG_GRID) - 1,
                                               std::min(scene_->map.GetHeight(), FOG_GRID) - 1);
    v.width = (r.right + 2) * 32 - v.scrollX;
    v.height = (r.bottom + 2) * 18 + 48 - v.scrollY;
    DrawPaintedMap(*draw, v);
    scene_->DrawFrame(*draw, v);
}

void GWinMap::DrawPaintedMap(GDraw& draw, const MapPassView& v)
{
    // A story game's painted map (child 71) lies under the hexes, its top
    // left on the map's first hex, in the same scroll and zoom as the map pass.
    GMainWinTactics* screen = Screen();
    auto* painted = screen ? dynamic_cast<TacVisualMapPort*>(screen->FindChild(tacchild::VISUAL_MAP)) : nullptr;
    const bool under = painted && painted->HasTiles();
    scene_->map.SetPaintedMapUnder(under);
    if (!under)
        return;
    draw.SetPairValue(-(v.screenX + v.scrollX), -(v.screenY + v.scrollY));
    draw.SetScale(0, float(v.zoom) / 100.0f);
    int x = 0, y = 0;
    HexToPixelXY(0, 0, &x, &y);
    painted->DrawTiles(draw, x, y, 1.0f, 1.0f);
    draw.SetScale(0, 1.0f);
    draw.SetPairValue(0, 0);
}

void GWinMap::DrawOverlay(uint32_t)
{
    if (overlayFn_)
        overlayFn_(overlayContext_);
}

void RegisterMapWindowKind()
{
    GWindowMaker::Register(KIND_MAP_WINDOW, [](int, int, int, int, int) -> GWindow* { return new GWinMap; });
}

}  // namespace ov::tactical_windows
