/*
 * Keeps a minimap picture and its view rectangle in step with the battle. The first draw loads the
 * layout, which also makes the first picture; later draws rebuild it when the base owners change.
 * A rebuild fills one of two buffers with a bitmap, makes a texture of it and hands that to the
 * layout object. The rectangle is drawn apart from this, by a callback one layer above the layout
 * that holds a raw pointer to the window. ShowThinking fills the information block and does
 * nothing until the layout is loaded.
 */
#include "tactical_windows/hq_map.h"

#include "app/game_options.h"
#include "app/layout_link.h"
#include "engine/gfx/draw_device.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/table_file.h"
#include "platform/draw/texture_front.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactical_windows/map_window.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

constexpr const char* HQ_LAYOUT = "UI/500_SLG_WIN_HQMAP.MNU";
constexpr const char* HQ_FRAME = "IMAGE/SLG/HQFRAME.QVA";
constexpr int HQ_LAYER = 4;
constexpr int HQ_HOOK_LAYER = 5;
constexpr uint32_t OBJ_MINIMAP = 0xAC829416u;
constexpr uint32_t OBJ_FRAME = 0x709B6F30u;
constexpr uint32_t OBJ_INFO = 0xCAB0CC27u;
constexpr uint32_t OBJ_TURN = 0x20CF5FFAu;
constexpr uint32_t OBJ_LIMIT = 0x82E67728u;
constexpr uint32_t OBJ_PHASE = 0x44663012u;
constexpr uint32_t OBJ_FUNDS = 0x6FDA1E93u;
constexpr uint32_t OBJ_PROGRESS = 0xD5C46DF0u;
constexpr uint32_t OBJ_PROGRESS_NUMBER = 0xAF550CAAu;
constexpr size_t HIDE_HQ_MAP_BYTE = 0; // GameOptions::extra[0], byte 236 of the block

// Phases 1 to 6 have a caption id; any other value gives 0, for which ShowThinking writes an empty
// text.
uint32_t PhaseCaption(int phase)
{
    static const uint32_t CAPTIONS[7] = {0, 0x509B3457u, 0xC99265EDu, 0xBE95557Bu,
                                         0x20F1C0D8u, 0x57F6F04Eu, 0xCEFFA1F4u};
    return phase >= 1 && phase <= 6 ? CAPTIONS[phase] : 0;
}

} // namespace




// Without an option block the map counts as shown, and SetHqMapHidden has no effect.
bool HqMapHidden()
{
    const GameOptions* o = GetGameOptions();
    return o && o->extra[HIDE_HQ_MAP_BYTE] != 0;
}

// The rectangle follows at its next draw, because ViewRect asks the option again. The frame object
// changes only when LoadLayout, Open or ShowThinking next sets its visibility.
void SetHqMapHidden(bool hidden)
{
    if (GameOptions* o = GetGameOptions())
        o->extra[HIDE_HQ_MAP_BYTE] = hidden ? 1 : 0;
}

GWinTacHQMap::GWinTacHQMap(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    if (ov::model::KVORDocument* doc = ov::model::GetGameDocument()) {
        miniW_ = doc->map().mapWidth();
        miniH_ = doc->map().mapHeight();
    }
    frame_ = p_texture_load(HQ_FRAME, 0, 1);
    // Replaces the x and y passed in. The rectangle does not depend on this position, as ViewRect
    // works from the minimap object's own matrix.
    SetPos(-500, -35);
}

GWinTacHQMap::~GWinTacHQMap()
{
    // The callback holds this window's address, so it has to be removed before the object goes
    // away.
    InstallHook(false);
    DeleteLayout(layout_);
    p_texture_release(frame_, 0);
}

void GWinTacHQMap::InstallHook(bool on)
{
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    // Repeated calls with the same state do nothing. Without a manager hooked_ stays as it was, so
    // a later call tries again.
    if (!mgr || on == hooked_)
        return;
    mgr->SetLayerCallback(HQ_HOOK_LAYER, on ? &GWinTacHQMap::DrawViewRect : nullptr, on ? this : nullptr);
    hooked_ = on;
}

// Called on each draw: returns at once when the layout exists, and tries again on the next draw if
// creating it failed.
void GWinTacHQMap::LoadLayout()
{
    if (layout_)
        return;
    layout_ = CreateLayoutOnLayer(HQ_LAYOUT, HQ_LAYER);
    // No progress to show until a computer side thinks.
    tacdlg::Show(tacdlg::Below(tacdlg::Root(layout_, OBJ_INFO), OBJ_PROGRESS), false);
    // Read before RebuildMiniMap puts in a new picture. ViewRect multiplies this size by the
    // object's matrix scale.
    if (UIBaseObject* mini = tacdlg::Root(layout_, OBJ_MINIMAP)) {
        objectW_ = int(mini->GetWidth());
        objectH_ = int(mini->GetHeight());
    }
    // The first rebuild, now that the minimap object exists.
    if (layout_)
        RebuildMiniMap();
    if (layout_ && !closed_) {
        // The panel shows the map from the start: the layout wakes with it.
        hud::WakePanel(layout_, true);
        InstallHook(true);
        tacdlg::Show(tacdlg::Root(layout_, OBJ_FRAME), !HqMapHidden());
    }
}

void GWinTacHQMap::DrawContents(uint32_t)
{
    LoadLayout();
    // A base that changed hands shows its new owner's colour.
    const uint64_t stamp = GWinMap::BaseOwnerStamp();
    if (stamp != ownerStamp_) {
        // The first stamp is only recorded, since LoadLayout has already built the picture at that
        // point.
        const bool first = ownerStamp_ == 0;
        ownerStamp_ = stamp;
        if (!first)
            RebuildMiniMap();
    }
}

void GWinTacHQMap::Open(int how)
{
    // Acts only after a Close. A new window starts with closed_ false and is woken by LoadLayout
    // instead; if it is reopened before the layout exists, LoadLayout does the waking too.
    if (!closed_)
        return;
    GWindow::Open(how);
    if (layout_) {
        hud::WakePanel(layout_, true);
        InstallHook(true);
    }
    SetVisible(true);
    tacdlg::Show(tacdlg::Root(layout_, OBJ_FRAME), !HqMapHidden());
    closed_ = false;
}

void GWinTacHQMap::Close(int how)
{
    GWindow::Close(how);
    tacdlg::CloseLayout(layout_);
    SetVisible(false);
    InstallHook(false);
    closed_ = true;
}

void GWinTacHQMap::RebuildMiniMap()
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return;
    miniW_ = doc->map().mapWidth();
    miniH_ = doc->map().mapHeight();
    // The buffers take turns, so the bytes of the previous picture stay untouched while the next
    // one is built. The first rebuild uses buffer 1, the second buffer 0.
    index_ = (index_ + 1) % 2;
    std::vector<uint8_t>& buffer = buffers_[size_t(index_)];
    // Width and height are compared separately: a buffer made for a 60 x 40 map is allocated anew
    // for 40 x 60, although the area is equal.
    if (buffer.capacity() == 0 || allocW_[size_t(index_)] < miniW_ || allocH_[size_t(index_)] < miniH_) {
        // Room for a 32-bit bitmap file of the map: grown only when the map grew.
        std::vector<uint8_t>().swap(buffer);
        // 54 bytes are the bitmap's file header (14) and info header (40), followed by four bytes
        // per pixel: a 60 x 40 map needs 54 + 9600 = 9654. Swapping with an empty vector first
        // frees the old block, so reserve has nothing to copy.
        buffer.reserve(54 + size_t(miniW_) * size_t(miniH_) * 4);
        allocW_[size_t(index_)] = miniW_;
        allocH_[size_t(index_)] = miniH_;
        ++allocations_;
    }
    ov::model::GetMapDataLoader().BuildMiniMapImage(*doc, buffer);
    // A short result keeps the picture shown so far, though index_ has already moved on.
    if (buffer.size() < 54 + size_t(miniW_) * size_t(miniH_) * 4)
        return; // no map to show
    // The loader's picture is a whole 32-bit bitmap file.
    CDrawSurface* texture = p_texture_create(miniW_, miniH_, buffer.data(), 0);
    if (!layout_ || !texture) {
        p_texture_release(texture, 0);
        return;
    }
    if (layout_->IsPaused())
        layout_->SetAnimState(0);
    UIBaseObject* mini = tacdlg::Root(layout_, OBJ_MINIMAP);
    // The object takes over a texture it accepts; one that finds no object or is refused is still
    // ours to release.
    if (!mini || !mini->ReplaceTexture(texture, true))
        p_texture_release(texture, 0);
    hud::WakePanel(layout_, false);
    InstallHook(true);
}

void GWinTacHQMap::ShowThinking(int side, int percent)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc || !layout_)
        return;
    const ov::model::PhaseRecord& ph = doc->turn().phase();
    UIBaseObject* info = tacdlg::Root(layout_, OBJ_INFO);
    // Looks inside the information block first and falls back to the whole layout, so the object
    // may sit in either place.
    auto below = [&](uint32_t key) {
        UIBaseObject* o = tacdlg::Below(info, key);
        return o ? o : tacdlg::Root(layout_, key);
    };
    tacdlg::SetNumber(below(OBJ_TURN), ph.GetTurn());
    tacdlg::SetNumber(below(OBJ_LIMIT), doc->map().mapHeader().GetTurnLimit());
    const uint32_t caption = PhaseCaption(ph.GetPhase());
    tacdlg::SetText(below(OBJ_PHASE), caption ? hud::Text(caption) : "");
    tacdlg::SetNumber(below(OBJ_FUNDS), doc->sides().getSide(0).funds);
    tacdlg::Show(tacdlg::Root(layout_, OBJ_FRAME), !HqMapHidden());
    UIBaseObject* progress = below(OBJ_PROGRESS);
    // A negative percent means nobody is thinking: the progress block is hidden and the gauges are
    // left alone. Zero still shows it, with an empty gauge.
    tacdlg::Show(progress, percent >= 0);
    if (percent < 0)
        return;
    tacdlg::SetNumber(tacdlg::Below(progress, OBJ_PROGRESS_NUMBER) ? tacdlg::Below(progress, OBJ_PROGRESS_NUMBER)
                                                                    : below(OBJ_PROGRESS_NUMBER),
                      percent);
    // Shows the gauge of the given side and hides the others; a side outside 0-7 hides them all.
    // 45 percent becomes a fill rate of 0.45.
    for (int s = 0; s < 8; ++s) {
        UIBaseObject* gauge = tacdlg::BelowNamed(progress, hud::SideGaugeName(s));
        if (!gauge)
            gauge = tacdlg::RootNamed(layout_, hud::SideGaugeName(s));
        tacdlg::Show(gauge, s == side);
        if (s == side && gauge)
            gauge->SetFillRate(float(percent) / 100.0f, false);
    }
}

// A view set with SetMapView wins. Otherwise the map window is looked up on each call and not
// stored, so no pointer to a closed one is kept.
const MapWindowView* GWinTacHQMap::View() const
{
    if (view_)
        return view_;
    GMainWinTactics* screen = GMainWinTactics::GetInstance();
    auto* map = screen ? dynamic_cast<GWinMap*>(screen->FindChild(tacchild::MAP)) : nullptr;
    return map ? &map->View() : nullptr;
}

bool GWinTacHQMap::ViewRect(int out[4]) const
{
    if (!IsVisible() || HqMapHidden() || !layout_ || miniW_ <= 0 || miniH_ <= 0)
        return false;
    UIBaseObject* mini = tacdlg::Root(layout_, OBJ_MINIMAP);
    const MapWindowView* view = View();
    if (!mini || !view)
        return false;
    const UIMatrix& m = mini->GetWorldMatrix();
    // The matrix gives scale (a, d) and translation (tx, ty); the products are cut to whole
    // pixels.
    const int W = int(float(objectW_) * m.a), H = int(float(objectH_) * m.d);
    // One minimap pixel per hex: the visible hexes are the visible area.
    const MapViewRect r = view->VisibleHexRect(miniW_ - 1, miniH_ - 1);
    // Right and bottom name the last visible hex, so one is added to take in its whole pixel. With
    // W = 180, a map 60 wide and tx = 20, columns 10 to 29 give 10 * 180 / 60 + 20 = 50 and 30 *
    // 180 / 60 + 20 = 110.
    out[0] = HqMapCorner(r.left, W, miniW_, int(m.tx));
    out[1] = HqMapCorner(r.top, H, miniH_, int(m.ty));
    out[2] = HqMapCorner(r.right + 1, W, miniW_, int(m.tx));
    out[3] = HqMapCorner(r.bottom + 1, H, miniH_, int(m.ty));
    return true;
}

void GWinTacHQMap::DrawViewRect(void* self)
{
    // The layer callback passes only the pointer InstallHook gave it, which is why this method is
    // static and casts it back.
    auto* w = static_cast<GWinTacHQMap*>(self);
    int r[4];
    if (!w || !g_pDrawDevice || !w->ViewRect(r))
        return;
    const PackedColor white(255, 255, 255, 255);
    const float l = float(r[0]), t = float(r[1]), rr = float(r[2]), b = float(r[3]);
    g_pDrawDevice->DrawLine(l, t, rr, t, white, 3);
    g_pDrawDevice->DrawLine(rr, t, rr, b, white, 3);
    g_pDrawDevice->DrawLine(rr, b, l, b, white, 3);
    g_pDrawDevice->DrawLine(l, b, l, t, white, 3);
}

}  // namespace ov::tactical_windows
