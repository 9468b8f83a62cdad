/*
 * Ties the map, its static objects and the pieces into one scene and draws them. Attach sizes the
 * map from the document and fills the group with pieces taken from the pools; it must succeed
 * before frames show anything of a battle. Step then advances the animation, ReleaseFinishedPieces
 * returns removed pieces to the pools, and DrawFrame paints terrain, overlays, objects, pieces and
 * names in that order. The hex flags computed at the start of a frame are shared by its later
 * passes.
 */
#include "tactics/tactical_map.h"
#include "tactics/action_unit.h"
#include "tactics/tac_com_manager.h"
#include "tactics/player_base.h"

#include "app/gdraw.h"
#include "model/troop_record.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "tactics/unit_images.h"

#include <algorithm>

using namespace ov::app;

namespace ov::tactics {

TacticalMapScene::TacticalMapScene() : hexFlags(size_t(TAC_GRID) * TAC_GRID, 0)
{
    SetMapViewGlobal(&map);
    SetTacPoolsGlobal(&pools);
    group.Allocate(OBJECT_POOL_SIZE);
}

TacticalMapScene::~TacticalMapScene()
{
    // The globals are cleared only if they still point at this scene, so a scene registered later
    // keeps its own.
    if (GetMapViewGlobal() == &map)
        SetMapViewGlobal(nullptr);
    if (GetTacPools() == &pools)
        SetTacPoolsGlobal(nullptr);
}

bool TacticalMapScene::Attach()
{
    const int w = tacdoc::MapWidth(), h = tacdoc::MapHeight();
    if (w < 1 || h < 1)
        return false;
    map.SetMapSize(w, h);
    LoadUnitImages();
    map.BuildTileList();
    map.SetHasMapWindow(true);
    map.SetWindowSide(tacdoc::ViewSide());
    objects.Build();
    map.LoadNameTextures();
    // Old pieces go before new ones are added, because AddPiecesFromDocument skips a troop that
    // the group already finds.
    group.ReleaseAll();
    group.SizeSideTables();
    AddPiecesFromDocument();
    stepClock_ = 0; // the bob counts from the pieces' arrival
    return true;
}

int TacticalMapScene::AddPiecesFromDocument()
{
    int added = 0;
    for (int side = 0; side < 8; ++side) {
        if (!tacdoc::IsSideTakingPart(side))
            continue;
        for (int j = 0; j < tacdoc::TroopCount(side); ++j) {
            ov::model::TroopRecord* t = tacdoc::Troop(side, j);
            if (!t || !t->IsValid() || group.FindByTroop(side, j))
                continue;
            GOActionUnit* piece = pools.AllocUnit();
            if (!piece)
                return added;
            if (!piece->Attach(t, side, j) || !group.Add(piece)) {
                piece->Release();
                piece->ReleaseFromPool();
                continue;
            }
            // Side 3, troop 12 gets id 3012; ids stay distinct while a side has at most 1000
            // troops.
            piece->SetUnitId(side * 1000 + j);
            ++added;
        }
    }
    for (int i = 0; i < group.GetCount(); ++i)
        group.At(i)->Refresh();
    return added;
}

void TacticalMapScene::Step()
{
    map.AdvanceAnimation(0);
    // The pieces bob by the scene's frame count, so they all step together.
    ++stepClock_;
    for (int i = 0; i < group.GetCount(); ++i)
        group.At(i)->Animate(stepClock_);
}

void TacticalMapScene::ReleaseFinishedPieces(GPlayerBase* player)
{
    // Walking down from the end means that a removal cannot shift a piece that is still to be
    // visited.
    for (int i = group.GetCount() - 1; i >= 0; --i) {
        auto* piece = static_cast<GOActionUnit*>(group.At(i));
        if (!piece || !piece->IsRemoved())
            continue;
        // The player and the waiting commands let go of the piece before it returns to the pool;
        // otherwise a queued command could act on a piece already reused for another troop.
        if (player)
            player->OnUnitRemoved(piece);
        if (GTComManager* m = GTComManager::Instance())
            m->CancelUnit(piece);
        group.RemoveAt(i, false);
        piece->ReleaseFromPool();
    }
}

void TacticalMapScene::VisibleRect(const MapPassView& v, int rect[4]) const
{
    // A zoom of zero or less counts as 100. At zoom 50 a view 800 wide spans 1600 map pixels. The
    // rectangle is left, top, right, bottom, inclusive, with a margin of one hex cut off at the
    // map's edges.
    const int zoom = v.zoom > 0 ? v.zoom : 100;
    const int spanX = v.width * 100 / zoom, spanY = v.height * 100 / zoom;
    rect[0] = std::max(0, v.scrollX / HEX_WIDTH - 1);
    rect[1] = std::max(0, (v.scrollY + 48) / HEX_ROW_STEP - 1);
    rect[2] = std::min(map.GetWidth() - 1, (v.scrollX + spanX) / HEX_WIDTH + 1);
    rect[3] = std::min(map.GetHeight() - 1, (v.scrollY + 48 + spanY) / HEX_ROW_STEP + 1);
}

void TacticalMapScene::DrawFrame(GDraw& draw, const MapPassView& v, TacTextDrawer text, void* context)
{
    draw.SetPairValue(-(v.screenX + v.scrollX), -(v.screenY + v.scrollY));
    draw.SetScale(0, float(v.zoom) / 100.0f);
    int rect[4];
    VisibleRect(v, rect);
    std::fill(hexFlags.begin(), hexFlags.end(), uint8_t(0));
    // Hexes in view get 16, or 17 when the callback reports them hidden; the rest stay 0. Rows are
    // TAC_GRID apart whatever the map's width.
    for (int r = rect[1]; r <= rect[3]; ++r)
        for (int c = rect[0]; c <= rect[2]; ++c)
            hexFlags[size_t(r) * TAC_GRID + size_t(c)] =
                uint8_t(16 + (isHexHidden && isHexHidden(c, r) ? 1 : 0));
    map.DrawTerrain(&draw, rect, hexFlags.data());
    map.AdvanceFrameCounter();
    // The zones the rules keep up to date are shown from a published copy,
    // refreshed every 15th (interception) and 16th (ECM) frame.
    if (++interceptFrames_ % 15 == 0)
        tacdoc::PublishZones(tacdoc::ZoneLayer::Intercept);
    // The different periods spread the copying: with both counters starting at 0, the two layers
    // fall on the same frame only every 240th.
    if (++ecmFrames_ % 16 == 0)
        tacdoc::PublishZones(tacdoc::ZoneLayer::Ecm);
    for (int r = rect[3]; r >= rect[1]; --r)
        for (int c = rect[0]; c <= rect[2]; ++c)
            map.DrawHexOverlay(&draw, c, r, hexFlags[size_t(r) * TAC_GRID + size_t(c)] & 1);
    objects.DrawAll(&draw, hexFlags.data());
    group.DrawVisibleUnits(&draw, hexFlags.data());
    draw.DrawPackets(nullptr);
    // Names go to the given drawer, or in the name textures' glyphs to the
    // draw list, drawn over everything else.
    MapTextTarget glyphs{&map, &draw};
    if (!text && map.GetNameSlotCount() > 0) {
        text = &GMap::DrawTextToList;
        context = &glyphs;
    }
    if (text) {
        for (int r = rect[3]; r >= rect[1]; --r)
            for (int c = rect[0]; c <= rect[2]; ++c)
                map.DrawPlaceName(text, context, c, r);
        group.DrawVisibleUnitNames(text, context, hexFlags.data());
        // Glyphs were queued after the first flush, so they need a second one; a caller's own
        // drawer does not.
        if (context == &glyphs)
            draw.DrawPackets(nullptr);
    }
    // Scale and offset go back to neutral so that later drawing is not shifted or zoomed with the
    // map.
    draw.SetScale(0, 1.0f);
    draw.SetPairValue(0, 0);
}

}  // namespace ov::tactics
