/*
 * Describes a hex on one of three pages of a layout: its terrain, its values and, on a base, the
 * troops in it. ShowHex does this in one pass: it settles the terrain number, looks up a base,
 * pillbox or bridge, picks the page by what side 0 has scouted and fills that page's objects. It
 * closes the panel itself when there is nothing to describe, but leaves opening to its caller.
 * Open and Close share closed_, which tells a fresh opening from a repeated one.
 */
#include "info_windows/land_info_window.h"

#include "app/layout_link.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_layers.h"
#include "model/troop_record.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;

namespace ov::info_windows {

namespace {

constexpr const char* LI_LAND_LAYOUT = "UI/500_SLG_WIN_LANDINF.MNU";
constexpr int LI_LAND_LAYER = 3;
constexpr uint32_t LI_OCCUPANT_LIST = 0x38AC17C6u;
constexpr uint32_t LI_CELL_ICON = 0xA3646335u;
constexpr uint32_t LI_CELL_NAME = 0xFFCB8FBBu;
constexpr uint32_t LI_TERRAIN_NAME = 0x225206F5u;
constexpr uint32_t LI_HEXTIP_ICON = 0xBC54C4D1u;
constexpr uint32_t LI_GROUP_DURABILITY = 0x173EAE78u;
constexpr uint32_t LI_GROUP_OCCUPATION = 0x8E37FFC2u;
constexpr uint32_t LI_VALUE_NOW = 0xB7D5F535u;
constexpr uint32_t LI_VALUE_MAX = 0xBA4E0838u;
constexpr uint32_t LI_TEXT_ROAD = 0x05EC76F7u;
constexpr uint32_t LI_TEXT_NONE = 0x8908FCACu;
constexpr int LI_KIND_PILLBOX = 7, LI_KIND_BRIDGE = 10;
constexpr uint32_t LI_PAGE_NONE = 0;

// The cells of a list object: its direct children in order.

void LI_SetPair(UIBaseObject* group, const char* now, const char* max)
{
    // The durability and occupation groups use the same two ids for their values, so the search
    // has to start at the group and not at the page.
    tacdlg::SetText(tacdlg::Below(group, LI_VALUE_NOW), now);
    tacdlg::SetText(tacdlg::Below(group, LI_VALUE_MAX), max);
}

void LI_SetNumbers(UIBaseObject* group, int now, int max)
{
    tacdlg::SetNumber(tacdlg::Below(group, LI_VALUE_NOW), now);
    tacdlg::SetNumber(tacdlg::Below(group, LI_VALUE_MAX), max);
}

} // namespace

SLGLandInfo::SLGLandInfo() : GWindow(0, 0, 0, 0)
{
    layout_ = CreateLayoutOnLayer(LI_LAND_LAYOUT, LI_LAND_LAYER);
}

SLGLandInfo::~SLGLandInfo()
{
    DeleteLayout(layout_);
}

void SLGLandInfo::Open(int arg)
{
    GWindow::Open(arg);
    // closed_ is read here and in the count below before it is cleared, so an Open on a panel that
    // is already open does not add to opens_.
    hud::WakePanel(layout_, closed_);
    lastArg_ = arg;
    if (closed_)
        ++opens_;
    closed_ = false;
}

void SLGLandInfo::Close(int arg)
{
    GWindow::Close(arg);
    tacdlg::CloseLayout(layout_);
    closed_ = true;
}

void SLGLandInfo::ShowHex(int col, int row)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    // Land 0 stands for nothing to show, and a missing document or a hex off the map is folded
    // into the same case.
    int T = doc && doc->map().isInsideMap(col, row) ? doc->map().getHex(col, row).land : 0;
    if (!doc || T == 0) {
        page_ = 0;
        Close(0);
        return;
    }
    // The hex shown before may have used another page, so all three are hidden before one is
    // chosen.
    for (uint32_t p : {PAGE_BASE, PAGE_FACILITY, PAGE_TERRAIN})
        tacdlg::Show(tacdlg::Root(layout_, p), false);
    const ov::model::HexRecord& hex = doc->map().getHex(col, row);
    // An extra on the hex replaces its land for everything looked up in L below: state 1 gives
    // terrain 15, state 2 gives 26 and other states 14.
    if (hex.GetExtraKind() != 0) {
        const int state = hex.GetExtraState();
        T = state == 1 ? 15 : state == 2 ? 26 : 14;
    }
    terrain_ = T;
    const ov::model::LandRecord& L = doc->tables().getLandInfo(T);
    const int baseNo = doc->map().getHexBaseNo(col, row);
    const ov::model::BaseRecord* base = baseNo > 0 ? &doc->bases().getBase(baseNo - 1) : nullptr;
    const int pillbox = doc->map().findPillboxAt(col, row);
    const int bridge = doc->map().findBridgeAt(col, row);
    // A pillbox's or makeshift bridge's two durability bytes.
    bool facility = false;
    int facilityNow = 0, facilityMax = 0;
    // Both the terrain's kind and a record are required; a record on terrain of another kind does
    // not count as a facility.
    if (L.kind == LI_KIND_PILLBOX && pillbox >= 0 && doc->map().getPillbox(pillbox)) {
        facility = true;
        facilityNow = doc->map().getPillbox(pillbox)->value1;
        facilityMax = doc->map().getPillbox(pillbox)->value2;
    } else if (L.kind == LI_KIND_BRIDGE && bridge >= 0 && doc->map().getBridge(bridge)) {
        facility = true;
        facilityNow = doc->map().getBridge(bridge)->value1;
        facilityMax = doc->map().getBridge(bridge)->value2;
    }

    // The page: the plain terrain unless side 0 has scouted the hex.
    uint32_t chosen = LI_PAGE_NONE;
    // A scouted base gets the base page if it has an occupant or a free slot, so an empty base
    // with room shows an empty list. One with neither uses the facility page.
    if (doc->mapLayers().scouted.isHexScouted(0, col, row)) {
        if (!base)
            chosen = facility ? PAGE_FACILITY : LI_PAGE_NONE;
        else if (base->CountOccupants() == 0 && !base->HasFreeSlot(L))
            chosen = PAGE_FACILITY;
        else
            chosen = PAGE_BASE;
    }
    if (chosen == LI_PAGE_NONE)
        chosen = PAGE_TERRAIN;
    page_ = chosen;
    UIBaseObject* page = tacdlg::Root(layout_, chosen);
    tacdlg::Show(page, true);
    if (chosen == PAGE_BASE) {
        // The filled occupant slots in order, one cell each.
        UIBaseObject* list = tacdlg::Below(page, LI_OCCUPANT_LIST);
        UIBaseObject* cells[6] = {};
        // The layout may hold fewer than six cells, so n limits both loops. All cells are hidden
        // first, as the hex shown before may have filled more of them.
        const int n = hud::Cells(list, cells, 6);
        for (int i = 0; i < n; ++i)
            tacdlg::Show(cells[i], false);
        int next = 0;
        // Slots and cells are counted apart to leave no gaps: with only slots 1 and 4 filled,
        // cells 0 and 1 are used.
        for (int slot = 0; slot < 6 && next < n; ++slot) {
            const ov::model::BaseOccupant& o = base->occupants[size_t(slot)];
            // side1 is the side plus one, with 0 for an empty slot, so a value of 3 means side 2.
            if (o.side1 == 0)
                continue;
            UIBaseObject* cell = cells[next++];
            tacdlg::Show(cell, true);
            hud::SetTroopIcon(tacdlg::Below(cell, LI_CELL_ICON), o.side1 - 1, o.index);
            tacdlg::SetText(tacdlg::Below(cell, LI_CELL_NAME),
                            hud::TroopName(doc->sides().getTroopChecked(o.side1 - 1, o.index)));
        }
    }

    // Copied with a bounded length, as the name may fill its array; the copy also lets the road
    // text be added without changing the table.
    std::string name(L.name, strnlen(L.name, sizeof L.name));
    if (hex.road != 0)
        name += hud::Text(LI_TEXT_ROAD);
    tacdlg::SetText(tacdlg::Below(page, LI_TERRAIN_NAME), name.c_str());
    char path[64];
    std::snprintf(path, sizeof path, "/UI/ICN/HEXTIP/ICN_HEXTIP_%03d.QVA", int(L.landValue7));
    hud::SetPicture(tacdlg::Below(page, LI_HEXTIP_ICON), path);

    UIBaseObject* durability = tacdlg::Below(page, LI_GROUP_DURABILITY);
    UIBaseObject* occupation = tacdlg::Below(page, LI_GROUP_OCCUPATION);
    // A base pairs its values as the command result does: landValue3 against the land's for
    // occupation, count against its own landValue1 for durability. With neither base nor facility
    // no numbers are written.
    if (base) {
        LI_SetNumbers(occupation, base->landValue3, L.landValue3);
        LI_SetNumbers(durability, base->count, base->landValue1);
    } else if (facility) {
        LI_SetPair(durability, hud::Text(LI_TEXT_NONE), hud::Text(LI_TEXT_NONE));
        LI_SetNumbers(occupation, facilityNow, facilityMax);
    }
}

}  // namespace ov::info_windows
