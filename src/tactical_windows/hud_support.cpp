/*
 * Turns game data into texts and pictures for the heads-up windows, keeping no state of its own.
 * Pictures come in two ways: as a cell of the battle screen's icon sheet, with the column chosen
 * by unit type, or as a separate file whose path is built from a number. The first needs a running
 * battle screen; the second loads a texture that the object either takes over or that is released
 * again.
 */
#include "tactical_windows/hud_support.h"

#include <cstdio>

#include "app/layout_link.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_pict_object.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "platform/draw/texture_front.h"
#include "tactics/screen/tactics_screen.h"

#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace hud {

namespace {

constexpr int ICON_SIZE = 24;
constexpr int ICON_ROWS = 10;

bool SetIconCell(UIBaseObject* object, int column, int row)
{
    GMainWinTactics* screen = GMainWinTactics::GetInstance();
    // The cast also turns a null object into a null picture, so callers need not check it.
    auto* pict = dynamic_cast<UIPictObject*>(object);
    if (!pict || !screen || !screen->IconTexture())
        return false;
    row = row < 0 ? 0 : row >= ICON_ROWS ? ICON_ROWS - 1 : row;
    UISpriteCell cell;
    cell.texture = screen->IconTexture();
    // Column 3, row 2 gives the cell from (72, 48) to (96, 72). The row was limited to 0-9 above;
    // the column is used as it comes.
    cell.left = column * ICON_SIZE;
    cell.top = row * ICON_SIZE;
    cell.right = cell.left + ICON_SIZE;
    cell.bottom = cell.top + ICON_SIZE;
    return pict->SetTextureRect(cell, false);
}

} // namespace

const char* Text(uint32_t id)
{
    // A missing table or text becomes an empty string, so callers can pass the result on without a
    // null check.
    const TextDataMgr* texts = GetTextDataMgr();
    const char* t = texts ? texts->GetText(id) : nullptr;
    return t ? t : "";
}

// The names are used to look objects up in the layout, so they must match it letter for letter.
const char* SideGaugeName(int side)
{
    static const char* const NAMES[8] = {"BLUE_GAUGE",   "RED_GAUGE",  "GREEN_GAUGE",  "YELLOW_GAUGE",
                                         "PURPLE_GAUGE", "CYAN_GAUGE", "ORAMGE_GAUGE", "MAGENTA_GAUGE"};
    return side >= 0 && side < 8 ? NAMES[side] : nullptr;
}

bool SetPicture(UIBaseObject* object, const char* path)
{
    if (!object || !path)
        return false;
    CDrawSurface* texture = p_texture_load(path, 0, 1);
    if (!texture)
        return false;
    if (object->ReplaceTexture(texture, true))
        return true;
    p_texture_release(texture, 0);
    return false;
}

bool SetTroopIcon(UIBaseObject* object, int sideCode, int troop)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return false;
    const ov::model::TroopRecord& t = doc->sides().getTroopChecked(sideCode, troop);
    const int column = ov::model::WeaponInfo_t::GetIconColumn(doc->tables().getWeaponInfo(t.weaponNo).unitType);
    // The hundreds of a side code do not matter: 3 and 103 both pick row 4. Remainders of 8 and
    // above all end on the last row, 9.
    return SetIconCell(object, column, (sideCode % 100) + 1);
}

bool SetArmamentIcon(UIBaseObject* object, int weapon, int slot)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc || !object)
        return false;
    const ov::model::WeaponInfo_t& w = doc->tables().getWeaponInfo(weapon);
    // A weapon has slots 0 to 4; the range is tested first, so IsSlotUsed is not asked about any
    // other.
    if (slot < 0 || slot > 4 || !w.IsSlotUsed(slot))
        return false;
    const int kind = w.GetSlotArmsKind(*doc, slot);
    if (kind < 0)
        return false;
    char path[48];
    // Kinds count from 0 and the files from 1: kind 6 loads ICN_ARM_007.QVA.
    std::snprintf(path, sizeof path, "/UI/ICN/ARM/ICN_ARM_%03d.QVA", kind + 1);
    return SetPicture(object, path);
}

// Either object may be null and is then skipped. A picture that cannot be loaded leaves the
// object's present one in place. Number 42 gives UNIT_00042.QVA and UNIT_LINE_00042.QVA.
void SetUnitPictures(UIBaseObject* unit, UIBaseObject* outline, int iconNumber)
{
    char path[48];
    if (unit) {
        std::snprintf(path, sizeof path, "UI/ICN/WEP_SLG/UNIT_%05d.QVA", iconNumber);
        SetPicture(unit, path);
    }
    if (outline) {
        std::snprintf(path, sizeof path, "UI/ICN/WEP_SLG/UNIT_LINE_%05d.QVA", iconNumber);
        SetPicture(outline, path);
    }
}

bool SetWeaponIcon(UIBaseObject* object, int row, int weapon)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return false;
    const int column = ov::model::WeaponInfo_t::GetIconColumn(doc->tables().getWeaponInfo(weapon).unitType);
    return SetIconCell(object, column, row + 1);
}

void WakePanel(UIPlayer* layout, bool fromClosed)
{
    if (!layout)
        return;
    SetLayoutAsleep(layout, false);
    // The panels only show: their lists never take the input a dialog's wait for.
    layout->SetInputBlocked(true);
    if (fromClosed)
        layout->SetAnimState(0);
}

int Cells(UIBaseObject* list, UIBaseObject** cells, int max)
{
    // The tree keeps the newest child first: the layout's order is the reverse.
    std::vector<UIBaseObject*> all;
    for (UIBaseObject* c = list ? list->FirstChildObject() : nullptr; c; c = c->NextSiblingObject())
        all.push_back(c);
    // Children made in the order A, B, C are met as C, B, A and returned as A, B, C; with max 2
    // the result is A, B. Entries past the returned count are not written, and a null list gives
    // 0.
    int n = 0;
    for (auto it = all.rbegin(); it != all.rend() && n < max; ++it)
        cells[n++] = *it;
    return n;
}

// The result points at the troop's own data and must not outlive the record.
const char* TroopName(const ov::model::TroopRecord& troop)
{
    return troop.displayName ? troop.displayName : troop.name.data();
}

} // namespace hud

}  // namespace ov::tactical_windows
