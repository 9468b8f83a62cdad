/*
 * Runs a tabbed information window over the tactical screen: terrain tables, a weapon catalogue, a
 * situation report with a history chart, side 0's troops and the mandate texts. Open collects the
 * data and registers the callbacks, which reach the window through small free functions that get
 * it as their data pointer. A tab change goes through ShowCurrentTab and a sub-page step through
 * ShowSubPage, while the Build methods copy document data into the visible list cells. Closing has
 * two stages: CloseAll starts the layouts' closing state, then Close, on the frame's event 9,
 * gives the focus back and leaves the catalogue for FrameWork to free. FrameWork also steps
 * inputLock_ and chartCounter_, which hold back input and pace the chart.
 */
#include "info_windows/lists_window.h"

#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_types.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/kernel/kernel.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/map_file.h"
#include "model/scenario_state.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::tactical_windows;
using namespace ov::tactics;

using tacdlg::Below;
using tacdlg::Root;

namespace ov::info_windows {

namespace {

// The order is fixed by the index constants below: the frame, four terrain pages, the situation,
// the troops and three mandate pages. Moving an entry means changing those constants too.
constexpr const char* LS_LAYOUTS[SLGListsInfo::LAYOUTS] = {
    "UI/520_SLG_INF_WIN.MNU",
    "UI/520_SLG_INF_LANDINF.MNU",
    "UI/521_SLG_INF_LANDMOVE.MNU",
    "UI/522_SLG_INF_LANDAVOI.MNU",
    "UI/523_SLG_INF_LANDTRANSP.MNU",
    "UI/527_SLG_INF_WIN_SITUATION.MNU",
    "UI/528_SLG_INF_WIN_TROOPS.MNU",
    "UI/529_SLG_INF_WIN_MANDATE_OUTLINE.MNU",
    "UI/529_SLG_INF_WIN_MANDATEOPERA.MNU",
    "UI/529_SLG_INF_WIN_MANDATE_VOD.MNU",
};
// The pages of one tab lie next to each other, so a first index plus the sub-page gives the
// layout: LS_MANDATE0 + 2 is entry 9.
constexpr int LS_FRAME = 0, LS_LAND0 = 1, LS_SITUATION = 5, LS_TROOPS = 6, LS_MANDATE0 = 7;
// The layer whose callback draws the chart. Open registers it, and both Close and the destructor
// clear it.
constexpr int LS_CHART_LAYER = 15;
// Sub-pages by tab. A count of 0 makes StepSubPage return at once. Tab 2 has seven steps but a
// single layout, so a step there changes no layout.
constexpr int LS_SUB_COUNTS[SLGListsInfo::TABS] = {4, 0, 7, 0, 3};
constexpr uint32_t LS_TAB_KEYS[SLGListsInfo::TABS] = {0x57EB528Eu, 0x193DA2C9u, 0x45AAEFF1u, 0x23508B05u,
                                                      0x45AAEFF1u};
constexpr uint32_t LS_YES = 0x2B923750u, LS_NO = 0x72413DE6u;
// The right and sub bits both step forward in OnFrameEvent.
constexpr uint32_t LS_PAD_SUB = 0x1, LS_PAD_CANCEL = 0x2, LS_PAD_LEFT = 0x100, LS_PAD_RIGHT = 0x400;

// The mandate texts in the scenario block and their lines' width.
constexpr size_t LS_MANDATE_OFFSETS[3] = {66, 4934, 9732};
constexpr int LS_MANDATE_WIDTH = 23;
constexpr uint32_t LS_MANDATE_LINE[3] = {0xD3D5A45Cu, 0x16E5A054u, 0x1590D83Cu};
constexpr uint32_t LS_MAP_TITLE = 0x0322204Eu, LS_OPERATION_TITLE = 0xEF521072u, LS_AREA_PICTURE = 0x3D1723C4u;

// Terrain pages.
constexpr uint32_t LS_LAND_NAME = 0x4DE22849u, LS_LAND_TIP = 0x30FE0188u;
// Indices into a terrain record's moveCost and evasion arrays. Entry k belongs to entry k of the
// two key tables below, so the three tables must keep the same length and order.
constexpr int LS_MOVE_TYPES[17] = {1, 2, 3, 4, 5, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22};
constexpr uint32_t LS_COST_OBJECTS[17] = {0x57418EF2u, 0x01BD7218u, 0x458C32A7u, 0x022C4877u, 0x3F4C61C7u, 0xF02D0DA2u,
                                          0xB78D7772u, 0x8AED5EC2u, 0x98000136u, 0xDFA07BE6u, 0xE2C05256u, 0x0DE0949Fu,
                                          0x4A40EE4Fu, 0x7720C7FFu, 0x27D91C84u, 0x60796654u, 0x12C21DA8u};
constexpr uint32_t LS_EVASION_OBJECTS[17] = {0x0B64A437u, 0x97FDB3A3u, 0xAEDE21B2u, 0xE97E5B62u, 0xD41E72D2u,
                                             0x1B7F1EB7u, 0x5CDF6467u, 0x61BF4DD7u, 0xC4252BF3u, 0x83855123u,
                                             0xBEE57893u, 0x60D62267u, 0x277658B7u, 0x1A167107u, 0x4AEFAA7Cu,
                                             0x0D4FD0ACu, 0x7FF4AB50u};
// A terrain of this kind answers yes to eight questions of the fourth terrain page, seven of them
// without regard to its move costs.
constexpr int LS_KIND_PORT = 17;

// Situation page.
constexpr uint32_t LS_SIDE_MARKERS[8] = {0x20569C65u, 0x3DE18C01u, 0x503C68EAu, 0xAA335589u,
                                         0xD3EFED2Du, 0x5751ACF3u, 0x5EE7E0D8u, 0xB0E981F4u};
constexpr uint32_t LS_FACILITY_GROUPS[9] = {0x84628FCAu, 0xE838E658u, 0xD9E231F8u, 0x3B36FB7Cu, 0xB81358D1u,
                                            0x1D0FBF22u, 0x3DB4B1EAu, 0x9BF55BB2u, 0x86F2B9A0u};
// Icon file numbers, not terrain numbers: slot k counts the bases on terrain 32 + k, so slot 0
// counts terrain 32 and shows icon 031.
constexpr int LS_FACILITY_ICONS[9] = {31, 32, 33, 35, 36, 37, 38, 39, 40};
constexpr uint32_t LS_CATEGORY_GROUPS[3] = {0x7638DA3Eu, 0xB0C8E671u, 0xFBD76FE6u};
constexpr uint32_t LS_ENEMY_REMOVALS[3] = {0x2D99E550u, 0xA3919991u, 0xD496A907u};
constexpr uint32_t LS_CHART_Y_LABELS[10] = {0xCE57056Eu, 0xE57A56ADu, 0xFC6167ECu, 0xB320F12Bu, 0xAA3BC06Au,
                                            0x811693A9u, 0x980DA2E8u, 0x1F95BE27u, 0x068E8F66u, 0x8C1D2BF6u};
constexpr uint32_t LS_CHART_X_LABELS[5] = {0xCF956F59u, 0xE4B83C9Au, 0xFDA30DDBu, 0xB2E29B1Cu, 0xABF9AA5Du};
constexpr uint32_t LS_CHART_ORIGIN = 0xDFD6BCA9u, LS_CHART_RIGHT = 0x7F1B4E37u, LS_CHART_TOP = 0x21AE4154u;
// Turns the row chosen in the situation list into an index of SituationRecord::values[0]. Row 2,
// for example, plots value 4.
constexpr int LS_CHART_VALUE_INDEX[7] = {0, 1, 4, 5, 2, 3, 6};

// Troops page.
constexpr uint32_t LS_TROOP_COUNT = 0xF9D84581u;
// These keys are looked up inside one row's cell, so the same set serves every row of the troops
// list.
constexpr uint32_t LS_CELL_NUMBER = 0xB3DBA453u, LS_CELL_ICON = 0xFAB7EDB6u, LS_CELL_STATUS = 0xEFFF7C27u,
                   LS_CELL_NAME = 0x7021AB7Fu, LS_CELL_MEMBERS = 0xD864EFEDu, LS_CELL_ONE = 0xE708A17Fu,
                   LS_CELL_FUEL = 0xAA4E8FD6u, LS_CELL_FUEL_MAX = 0x4F9FE6B7u, LS_CELL_FUEL_GAUGE = 0x6D80BEEBu,
                   LS_CELL_HEX = 0xFDF10BFAu, LS_CELL_TURN = 0x42C93792u;
constexpr uint32_t LS_STATUS_IN_BASE = 0x781092B5u, LS_STATUS_CARRIED = 0xFCA57853u, LS_STATUS_ACTED = 0x12D340C1u,
                   LS_STATUS_READY = 0x50138A85u, LS_STATUS_LOST = 0x5E88F1EDu;

// The result can be null, so the methods test it before they read the document.
ov::model::KVORDocument* LsDoc()
{
    return ov::model::GetGameDocument();
}

// Gives null for a missing layout and also when the object found is not a list. Callers rely on
// this to skip a page that did not load.
UIListObject* LsList(UIPlayer* layout, int index = 0)
{
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(index)) : nullptr;
}

UIListObject* LsListByKey(UIPlayer* layout, uint32_t key)
{
    return dynamic_cast<UIListObject*>(Root(layout, key));
}

// Copies up to the first zero byte or max bytes, whichever comes first, so a fixed field that is
// full and has no terminator is not read past its end.
std::string LsBounded(const char* s, size_t max)
{
    return std::string(s, strnlen(s, max));
}

void LsYesNo(UIBaseObject* o, bool yes)
{
    tacdlg::SetText(o, hud::Text(yes ? LS_YES : LS_NO));
}

// A weapon's counting category: 0 air (layers 1, 2), 1 ground (3), 2 sea (4, 5); -1 none.
int LsCategory(int layer)
{
    if (layer == 1 || layer == 2)
        return 0;
    if (layer == 3)
        return 1;
    if (layer == 4 || layer == 5)
        return 2;
    return -1;
}

// The stored text up to its zero byte, at most the field.
std::string LsMapTitle(const ov::model::KVORDocument& doc)
{
    // The title takes bytes 538 to 579 of the map header.
    const auto& b = doc.map().mapHeader().bytes;
    constexpr size_t at = 538, field = 42;
    return LsBounded(reinterpret_cast<const char*>(&b[at]), field);
}

// The layout's input bits hold the keys that are down; the frame acts on the
// newly pressed ones, once a press.
void LsFrameEvent(int event, UIPlayer*, uint32_t bits, void* data)
{
    // The data pointer is the window given to SetCallback in Open. With bits 0x101 down and just
    // 0x100 newly pressed, the window sees 0x100.
    static_cast<SLGListsInfo*>(data)->OnFrameEvent(event, bits & GetPadTriggered());
}
void LsTabEvent(int event, int a, int, void* data)
{
    static_cast<SLGListsInfo*>(data)->OnTabEvent(event, a);
}
void LsLandButtonEvent(int event, int a, int, void* data)
{
    static_cast<SLGListsInfo*>(data)->OnLandButtonEvent(event, a);
}
void LsLandListEvent(int event, int, int, void* data)
{
    static_cast<SLGListsInfo*>(data)->OnLandListEvent(event);
}
void LsMandateListEvent(int event, int, int, void* data)
{
    static_cast<SLGListsInfo*>(data)->OnMandateListEvent(event);
}
void LsSituationListEvent(int event, int, int, void* data)
{
    static_cast<SLGListsInfo*>(data)->OnSituationListEvent(event);
}
void LsTroopsListEvent(int event, int a, int b, void* data)
{
    static_cast<SLGListsInfo*>(data)->OnTroopsListEvent(event, a, b);
}
// The layer manager holds the window's raw pointer for this call, so the registration has to be
// cleared before the window goes away.
void LsChartLayer(void* data)
{
    static_cast<SLGListsInfo*>(data)->DrawHistoryChart();
}

} // namespace

// Rounds the axes up to full steps, 5 along x and 10 along y, and never goes below one step. Seven
// values with a maximum of 34 give x = 10 and y = 40; an empty history gives 5 and 10, so later
// divisions by the extents are never by zero.
ListsChartExtent ListsChartExtents(const std::vector<int>& values)
{
    ListsChartExtent e;
    const int n = int(values.size());
    e.x = int(std::ceil(double(std::max(5, n)) / 5.0)) * 5;
    int top = 10;
    for (int v : values)
        top = std::max(top, v);
    e.y = int(std::ceil(double(top) / 10.0)) * 10;
    return e;
}

// Returns the origin followed by one point per value, so n values make n segments. With origin
// 0,0, width 200, height -100 and values 5, 10, 0 the extents are 5 and 10, and the points are
// (0,0), (40,-50), (80,-100) and (120,0).
std::vector<ListsChartPoint> ListsChartPoints(int ox, int oy, int width, int height, const std::vector<int>& values)
{
    const ListsChartExtent e = ListsChartExtents(values);
    std::vector<ListsChartPoint> p;
    p.reserve(values.size() + 1);
    p.push_back({ox, oy});
    for (size_t i = 0; i < values.size(); ++i) {
        // Multiplying before dividing keeps the fraction of a step that an early division would
        // drop, and the 64-bit product cannot overflow as an int product might.
        const int64_t dx = int64_t(i + 1) * width / e.x;
        const int64_t dy = int64_t(height) * values[i] / e.y;
        p.push_back({ox + int(dx), oy + int(dy)});
    }
    return p;
}

// Replaces the lines with the text found at the offset, wrapped to the mandate width. A null list
// is ignored.
void WrapMandateText(const std::vector<uint8_t>& block, size_t offset, StringList* lines)
{
    if (!lines)
        return;
    // An offset at or past the end means the block holds no such text. The old lines are freed so
    // that the page does not keep them.
    if (offset >= block.size()) {
        FreeStringList(lines);
        return;
    }
    // A map need not end the text with a zero byte: the block's end ends it.
    const char* at = reinterpret_cast<const char*>(block.data() + offset);
    const std::string text(at, strnlen(at, block.size() - offset));
    WrapTextToLines(lines, text.c_str(), LS_MANDATE_WIDTH);
}

// Creates the ten layouts once for the window's whole life; Open and Close merely show and hide
// them. The frame goes on layer 7 and the pages on layer 8.
SLGListsInfo::SLGListsInfo(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    for (int i = 0; i < LAYOUTS; ++i) {
        layouts_[size_t(i)] = CreateLayoutOnLayer(LS_LAYOUTS[i], i == 0 ? 7 : 8);
    }
    SetVisible(false);
    footer_ = std::make_unique<CFooterUtil>();
    const int ids[] = {1};
    footer_->Init(1, ids, this, 1, FOOTER_OWNER_WINDOW, nullptr);
    const FooterEntry switchPage[] = {tacdlg::Entry(4, "情報表示切替")};
    footer_->SetMenuEntries(0, 1, 1, switchPage);
    // The footer starts paused and without input. SelectFooter wakes it when the mandate tab is
    // shown.
    footer_->PauseCurrent();
    footer_->DisableCurrentInput();
}

// The chart callback is cleared first because it would otherwise reach this object and its layouts
// while they are being deleted.
SLGListsInfo::~SLGListsInfo()
{
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(LS_CHART_LAYER, nullptr, nullptr);
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    for (StringList& l : lines_)
        FreeStringList(&l);
    footer_.reset();
    catalogue_.reset();
}

// Undoes what Open did to the layout when it paused it and blocked its input, then sets animation
// state 0. A layout that was not created is skipped.
void SLGListsInfo::OpenLayout(int i)
{
    if (UIPlayer* l = layouts_[size_t(i)]) {
        l->SetInputBlocked(false);
        l->Resume();
        l->SetShown(true);
        l->SetAnimState(0);
    }
}

// Sets animation state 4, which ShownSubPage reads as closed. The layout is neither paused nor
// hidden here.
void SLGListsInfo::CloseLayoutAnimated(int i)
{
    if (UIPlayer* l = layouts_[size_t(i)])
        l->SetAnimState(4, true);
}

// Starts the closing state of the frame and the pages but does not close the window. Focus, footer
// and catalogue are dealt with in Close, which OnFrameEvent calls on event 9.
void SLGListsInfo::CloseAll()
{
    // A negative counter draws no chart segment, and this value keeps it negative for the next
    // 9998 FrameWork calls.
    chartCounter_ = -9999;
    for (int i = 0; i < LAYOUTS; ++i)
        CloseLayoutAnimated(i);
}

// The list's own selection comes first, and tab_ stands in when the frame has no list. Callers
// that index by tab clamp or test the result.
int SLGListsInfo::SelectedTab() const
{
    UIListObject* tabs = LsList(layouts_[LS_FRAME]);
    return tabs ? tabs->GetSelectedIndex() : tab_;
}

// Only the terrain and mandate tabs have a layout per sub-page, so other tabs give -1. The answer
// comes from the layouts' state, not from subPage_, and is -1 too when no page is open.
int SLGListsInfo::ShownSubPage(int tab) const
{
    const int first = tab == 0 ? LS_LAND0 : tab == 4 ? LS_MANDATE0 : -1;
    if (first < 0)
        return -1;
    for (int s = 0; s < subCount_[size_t(tab)]; ++s)
        if (UIPlayer* l = layouts_[size_t(first + s)]; l && !l->IsPaused() && l->GetAnimState() != 4)
            return s;
    return -1;
}

// Resets the paging state, fills the pages, and only then takes the focus from the tactical
// screen. Each call reads the troops and weapons afresh, while the mandate texts are wrapped once.
void SLGListsInfo::Open(int arg)
{
    GWindow::Open(arg);
    SetVisible(true);
    // FrameWork frees the catalogue after a Close. If the window is opened again before that, the
    // old catalogue is still here and is used again.
    if (!catalogue_) {
        catalogue_ = std::make_unique<ov::home::GDatabase>();
        catalogue_->SetListsWindow(this);
    }
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(LS_CHART_LAYER, LsChartLayer, this);
    subPage_.fill(0);
    std::copy(std::begin(LS_SUB_COUNTS), std::end(LS_SUB_COUNTS), subCount_.begin());
    // -1 differs from a real scroll row, so the first scroll event of each terrain page rebuilds
    // its cells.
    lastScroll_.fill(-1);
    // Puts each layout into the closed state before the frame and the current tab's page are
    // opened, so no page stays up from the last use.
    for (UIPlayer* l : layouts_)
        if (l) {
            l->Pause();
            l->SetAnimState(4);
            l->SetInputBlocked(true);
        }
    if (UIPlayer* frame = layouts_[LS_FRAME]) {
        frame->SetCallback(LsFrameEvent, this);
        if (UIListObject* tabs = LsList(frame)) {
            tabs->SetSideKeysOff(1);
            tabs->SetFreezeAfterDecide(1);
        }
        OpenLayout(LS_FRAME);
        if (UIListObject* tabs = LsList(frame)) {
            tabs->SetCursor(0, 0, 0, 0, true);
            tabs->SetListEventFn(LsTabEvent, this);
            tabs->SetPointerInput(1);
        }
        if (UIListObject* buttons = dynamic_cast<UIListObject*>(tacdlg::RootNamed(frame, "LIST_INF_LAND_BTN"))) {
            // Left and right step the sub-pages through the frame, once a
            // press; the buttons' own cursor would step them again on the
            // pad's repeat pulses, so it follows the sub-page instead.
            buttons->SetSideKeysOff(1);
            buttons->SetFreezeAfterDecide(1);
            buttons->SetCursor(0, 0, 0, 0, true);
            buttons->SetListEventFn(LsLandButtonEvent, this);
            buttons->SetSilent(false);
            buttons->SetPointerInput(1);
        }
    }
    tab_ = 0;
    ov::model::KVORDocument* doc = LsDoc();
    // The count includes record 0: ten records make nine rows. Without a document the rows are
    // clamped to none.
    const int lands = doc ? doc->tables().getLandCount() : 0;
    for (int s = 0; s < 4; ++s)
        if (UIListObject* list = LsList(layouts_[size_t(LS_LAND0 + s)])) {
            list->SetListEventFn(LsLandListEvent, this);
            // Terrain record 0 is never listed.
            list->SetItemCount(0, std::max(0, lands - 1), 0, true);
        }
    for (int i : {1, 2, 3, 4, LS_TROOPS})
        if (UIListObject* list = LsList(layouts_[size_t(i)]))
            list->SetPointerInput(1);
    if (UIListObject* troops = LsList(layouts_[LS_TROOPS])) {
        troops->SetFreezeAfterDecide(1);
        troops->SetCursor(0, 0, 0, 0, true);
        troops->SetListEventFn(LsTroopsListEvent, this);
    }
    lastTroopsValue_ = 0;
    if (UIListObject* s = LsList(layouts_[LS_SITUATION]))
        s->SetListEventFn(LsSituationListEvent, this);
    for (int i = 0; i < 3; ++i)
        if (UIListObject* list = LsList(layouts_[size_t(LS_MANDATE0 + i)])) {
            list->SetListEventFn(LsMandateListEvent, this);
            list->SetPointerInput(1);
        }

    // The catalogue: every weapon the document knows.
    ov::home::CatalogueList weapons;
    // Weapon numbers 0 to 5999 are tried in order. The list holds the addresses of the document's
    // own records, not copies.
    if (doc)
        for (int w = 0; w < 6000; ++w)
            if (doc->tables().isWeaponKnown(w))
                weapons.push_back(&doc->tables().getWeaponInfo(w));
    catalogue_->Prepare(1);
    catalogue_->SetWeaponList(weapons);

    // Side 0's valid troops, in its troop order.
    troops_.clear();
    // Counts side 0's log entries, which follow the valid troops as further rows of the same list.
    int logUsed = 0;
    if (doc) {
        const std::vector<uint32_t>& order = doc->sides().getTroopOrderList(0);
        const int valid = doc->sides().countValidTroops(0);
        for (int i = 0; i < valid && size_t(i) < order.size(); ++i) {
            // An order entry packs the code in its low 16 bits and the index in its high 16 bits:
            // 0x00030012 is code 18, index 3.
            const int code = int(order[size_t(i)] & 0xFFFF), index = int(order[size_t(i)] >> 16);
            // The pair is checked before the record is fetched, so a stale order entry is left out
            // of the list.
            if (!doc->sides().isTroopIndexValid(code, index))
                continue;
            ov::model::TroopRecord& t = doc->sides().getTroopChecked(code, index);
            // troops_ keeps pointers into the document, not copies. They must stay valid while the
            // window is open, as BuildTroopsPage and OnTroopsListEvent read through them.
            if (t.IsValid())
                troops_.push_back(&t);
        }
        logUsed = doc->sides().countSideLogEntries(0);
    }
    // Twelve troops and three log entries give fifteen rows: 0 to 11 are troops, 12 to 14 the log.
    // BuildTroopsPage counts rows in this same order.
    const int total = int(troops_.size()) + logUsed;
    if (UIListObject* list = LsListByKey(layouts_[LS_TROOPS], TROOPS_LIST)) {
        list->SetItemCount(0, total, 0, true);
        list->SetCursor(0, 0, 0, 0, true);
    }
    tacdlg::SetNumber(Root(layouts_[LS_TROOPS], LS_TROOP_COUNT), total);

    FillMandateTitles();
    // The wrapped lines outlive Close, so this work is done once. Without a document the flag
    // stays set and a later Open tries again.
    if (mandatePending_ && doc) {
        for (int i = 0; i < 3; ++i) {
            WrapMandateText(doc->scenario().scenarioBlock, LS_MANDATE_OFFSETS[i], &lines_[size_t(i)]);
            if (UIListObject* list = LsList(layouts_[size_t(LS_MANDATE0 + i)]))
                list->SetItemCount(0, int(lines_[size_t(i)].size()), 0, true);
        }
        mandatePending_ = false;
    }
    ShowCurrentTab();
    // Fills the pages of all tabs, not just the first, because OnTabEvent opens a page without
    // rebuilding it.
    RebuildPages(true);
    openArg_ = arg;
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance()) {
        // The focus must be saved before this window takes it, or Close would have nothing but
        // this window to restore.
        screen->SaveFocus();
        screen->SetFocusChild(this);
        screen->SuspendFooter();
    }
    SelectFooter();
    chartCounter_ = 0;
    // Cancels a catalogue release still waiting from an earlier Close; otherwise the next
    // FrameWork would destroy the catalogue just prepared.
    closeRequest_ = false;
    // Lifts the lock that ShowCurrentTab set above, so a freshly opened window takes input at
    // once.
    inputLock_ = 0;
}

// Fills the headings that depend on the selected stage. A missing game variable counts as stage
// -1, which gives a blank operation title, no picture and, if no record has that number, an empty
// scenario name.
void SLGListsInfo::FillMandateTitles()
{
    ov::model::KVORDocument* doc = LsDoc();
    int stage = -1;
    if (!ov::model::GetGameVariable("Select_Stage_ID", stage))
        stage = -1;
    stage_ = stage;
    std::string scenarioName;
    if (doc)
        for (int i = 0; i < doc->tables().getScenarioInfoCount(); ++i) {
            const ov::model::ScenarioInfoRecord& r = doc->tables().getScenarioInfo(i);
            if (r.Number() == stage) {
                // The name is limited to the record's size less two bytes, so an unterminated
                // title cannot run on without end.
                scenarioName = LsBounded(r.Title(), r.bytes.size() - 2);
                break;
            }
        }
    UIPlayer* operation = layouts_[LS_MANDATE0 + 1];
    tacdlg::SetText(Root(operation, LS_OPERATION_TITLE),
                    stage >= 0 && doc ? LsMapTitle(*doc).c_str() : " ");
    for (int i : {LS_MANDATE0, LS_MANDATE0 + 1}) {
        UIBaseObject* picture = Root(layouts_[size_t(i)], LS_AREA_PICTURE);
        bool shown = false;
        // Stage 0 gets a title but no picture. Stage 7 asks for KYOTEN_PIC_AREA007.QVA.
        if (stage > 0) {
            char path[64];
            std::snprintf(path, sizeof path, "UI/KYOTEN/AREA/KYOTEN_PIC_AREA%03d.QVA", stage);
            shown = hud::SetPicture(picture, path);
        }
        // The picture object is hidden when no picture could be set, so no earlier image is left
        // showing.
        tacdlg::Show(picture, shown);
    }
    tacdlg::SetText(Root(layouts_[LS_MANDATE0 + 2], LS_OPERATION_TITLE), scenarioName.c_str());
}

// Hides the window and hands focus and footer back to the tactical screen, undoing the end of
// Open.
void SLGListsInfo::Close(int arg)
{
    chartCounter_ = -9999;
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(LS_CHART_LAYER, nullptr, nullptr);
    GWindow::Close(arg);
    SetVisible(false);
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance()) {
        screen->RestoreFocus();
        screen->ResumeFooter();
    }
    footer_->DisableCurrentInput();
    footer_->PauseCurrent();
    // The catalogue is not destroyed here, since Close can run inside a layout callback. The next
    // FrameWork does it.
    closeRequest_ = true;
}

// Steps both counters by one per call, so input locks and chart delays are measured in calls, not
// in time.
void SLGListsInfo::FrameWork(uint32_t time)
{
    if (inputLock_ > 0)
        --inputLock_;
    ++chartCounter_;
    // The release comes before the update below, so a closed window's catalogue is not updated
    // once more.
    if (closeRequest_) {
        catalogue_.reset();
        closeRequest_ = false;
    }
    if (catalogue_)
        catalogue_->Update(int(time));
}

void SLGListsInfo::OnPCFooterCallback(void*, int, int, int, int)
{
    OutputDebugStringA("\n SLGListsInfo::OnPCFooterCallback");
    if (tab_ == 4 && subCount_[4] > 0) {
        // Steps forward and wraps: with three mandate pages, index 2 goes back to 0.
        subPage_[4] = (subPage_[4] + 1) % subCount_[4];
        ShowSubPage();
    }
}

void SLGListsInfo::PauseMainLayout()
{
    if (UIPlayer* l = layouts_[LS_FRAME])
        l->Pause();
}

void SLGListsInfo::ResumeMainLayout()
{
    if (UIPlayer* l = layouts_[LS_FRAME])
        l->Resume();
}

// Closes the pages of all five tabs, the current one included, and then opens the current tab's
// first page. The order matters, because opening first would let the loop close that page again.
void SLGListsInfo::ShowCurrentTab()
{
    for (int t = 0; t < TABS; ++t) {
        if (t == 1) {
            if (catalogue_)
                catalogue_->Hide();
        } else if (t == 0) {
            for (int i = LS_LAND0; i < LS_LAND0 + 4; ++i)
                CloseLayoutAnimated(i);
        } else if (t == 4) {
            for (int i = LS_MANDATE0; i < LS_MANDATE0 + 3; ++i)
                CloseLayoutAnimated(i);
        } else {
            CloseLayoutAnimated(t == 2 ? LS_SITUATION : LS_TROOPS);
        }
    }
    // The first page of a tab shows; its stored sub-page index stays for the
    // next step.
    static constexpr int FIRST_LAYOUT[TABS] = {LS_LAND0, -1, LS_SITUATION, LS_TROOPS, LS_MANDATE0};
    // The catalogue draws its own pages and has no layout in this window, hence the -1 in the
    // table. This branch keeps that -1 from being used as an index.
    if (tab_ == 1) {
        if (catalogue_)
            catalogue_->Show();
    } else {
        OpenLayout(FIRST_LAYOUT[tab_]);
    }
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
        screen->SetKeyAssignText(LS_TAB_KEYS[tab_]);
    // OnFrameEvent and OnTroopsListEvent ignore their events until FrameWork has counted this down
    // to 0.
    inputLock_ = INPUT_LOCK_FRAMES;
}

// Brings the layouts, the button cursor and the cells in line with subPage_. Callers store the new
// index before they call it.
void SLGListsInfo::ShowSubPage()
{
    const int tab = SelectedTab();
    const int index = tab >= 0 && tab < TABS ? subPage_[size_t(tab)] : 0;
    if (tab == 0)
        if (UIListObject* buttons = dynamic_cast<UIListObject*>(tacdlg::RootNamed(layouts_[LS_FRAME], "LIST_INF_LAND_BTN")))
            if (buttons->GetCursorColumn() != index)
                buttons->SetCursor(0, index, 0, 0, true);
    if (tab == 0 || tab == 4) {
        const int first = tab == 0 ? LS_LAND0 : LS_MANDATE0;
        // Opens the chosen page and closes its neighbours. The subPage_ index must lie below the
        // tab's count, otherwise all of them would be closed.
        for (int s = 0; s < subCount_[size_t(tab)]; ++s) {
            if (s == index)
                OpenLayout(first + s);
            else
                CloseLayoutAnimated(first + s);
        }
    } else if (tab == 3) {
        if (UIListObject* l0 = LsList(layouts_[LS_TROOPS]))
            l0->SetInputOff(index != 0);
        if (UIListObject* l1 = LsList(layouts_[LS_TROOPS], 1))
            l1->SetInputOff(index == 0);
    }
    // Refills the selected tab's cells, as the newly opened page has its own list and scroll
    // position.
    RebuildPages(false);
    // Lets the chart line grow again from its first segment.
    chartCounter_ = 0;
    inputLock_ = INPUT_LOCK_FRAMES;
}

// With all set it fills the four tabs built here, whichever is shown; otherwise just the selected
// one. The catalogue tab falls to the default, since the catalogue object looks after itself.
void SLGListsInfo::RebuildPages(bool all)
{
    if (all) {
        BuildLandPage();
        BuildSituationPage();
        BuildTroopsPage();
        BuildMandatePages();
        return;
    }
    switch (SelectedTab()) {
    case 0:
        BuildLandPage();
        break;
    case 2:
        BuildSituationPage();
        break;
    case 3:
        BuildTroopsPage();
        break;
    case 4:
        BuildMandatePages();
        break;
    default:
        break;
    }
}

void SLGListsInfo::StepSubPage(int delta)
{
    const int t = std::clamp(SelectedTab(), 0, TABS - 1);
    const int count = subCount_[size_t(t)];
    // Tabs without sub-pages leave here, which also keeps the remainder below from dividing by
    // zero.
    if (count <= 0)
        return;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. From page 0 of 4, a step of -1 gives -1, then 3.
    subPage_[size_t(t)] = ((subPage_[size_t(t)] + delta) % count + count) % count;
    ShowSubPage();
}

// Event 9 closes the window and event 11 brings the pressed keys. Of several keys pressed together
// one acts: cancel comes before left, and left before right.
void SLGListsInfo::OnFrameEvent(int event, uint32_t keys)
{
    if (inputLock_ > 0)
        return;
    if (event == 9) {
        chartCounter_ = -9999;
        Close(0);
        return;
    }
    if (event != 11)
        return;
    if (keys & LS_PAD_CANCEL) {
        CloseAll();
        return;
    }
    if (keys & LS_PAD_LEFT) {
        StepSubPage(-1);
        return;
    }
    if (keys & (LS_PAD_RIGHT | LS_PAD_SUB)) {
        StepSubPage(1);
        return;
    }
    // Paging bits 16 and 32 and the decide bit do nothing here.
}

void SLGListsInfo::OnTabEvent(int event, int value)
{
    if (event != 0 && event != 2)
        return;
    char line[32];
    std::snprintf(line, sizeof line, "[%d %d]", event, value);
    OutputDebugStringA(line);
    // The list can report the tab that is already shown. Leaving here keeps its pages from being
    // closed and opened again.
    if (value < 0 || value >= TABS || value == tab_)
        return;
    // Must be set before the calls below, since ShowCurrentTab and SelectFooter both read tab_.
    tab_ = value;
    ShowCurrentTab();
    UIPlayer* frame = layouts_[LS_FRAME];
    // The sub-page buttons belong to the terrain tab, so they and their base are hidden on the
    // others.
    for (const char* name : {"LIST_INF_LAND_BTN", "INF_LAND_BTN_BASE"})
        if (UIBaseObject* o = tacdlg::RootNamed(frame, name))
            SetUITreeVisible(o, tab_ == 0, true);
    SelectFooter();
    // The chart waits: FrameWork needs 30 calls to bring the counter to 0, where the first segment
    // appears.
    chartCounter_ = -30;
}

void SLGListsInfo::OnLandButtonEvent(int event, int value)
{
    if ((event != 0 && event != 2) || tab_ != 0)
        return;
    UIListObject* tabs = LsList(layouts_[LS_FRAME]);
    const int t = std::clamp(tabs ? tabs->GetCursorColumn() : 0, 0, TABS - 1);
    if (subCount_[size_t(t)] <= 0)
        return;
    // The value is the chosen button's column, clamped to the existing pages. With four pages a
    // value of 9 selects page 3.
    subPage_[size_t(t)] = std::clamp(value, 0, subCount_[size_t(t)] - 1);
    ShowSubPage();
}

void SLGListsInfo::OnLandListEvent(int event)
{
    if (event != 1 || tab_ != 0)
        return;
    const int s = subPage_[0];
    if (UIListObject* list = LsList(layouts_[size_t(LS_LAND0 + s)]))
        if (list->GetScrollRow() != lastScroll_[size_t(s)]) {
            lastScroll_[size_t(s)] = list->GetScrollRow();
            RebuildPages(false);
        }
}

// The cells hold the text of fixed screen rows, so they are filled again from the list's present
// scroll row.
void SLGListsInfo::OnMandateListEvent(int event)
{
    if (event == 1 || event == 2)
        BuildMandatePages();
}

// Redraws the line from the start when another kind of value may have been chosen.
// DrawHistoryChart reads the choice itself.
void SLGListsInfo::OnSituationListEvent(int event)
{
    if (event == 0 || event == 2)
        chartCounter_ = 0;
}

// The footer's one entry switches mandate pages, so it is active on tab 4 and asleep elsewhere.
void SLGListsInfo::SelectFooter()
{
    if (tab_ == 4) {
        footer_->Select(0);
        footer_->ResumeCurrent();
        footer_->EnableCurrentInput();
    } else {
        footer_->PauseCurrent();
        footer_->DisableCurrentInput();
    }
}

// Fills the visible rows of the current terrain sub-page. The four sub-pages show the same records
// with different columns.
void SLGListsInfo::BuildLandPage()
{
    ov::model::KVORDocument* doc = LsDoc();
    if (!doc)
        return;
    const int s = std::clamp(subPage_[0], 0, 3);
    UIListObject* list = LsList(layouts_[size_t(LS_LAND0 + s)]);
    if (!list)
        return;
    const int count = doc->tables().getLandCount();
    for (int i = 0; i < list->GetRowCount(); ++i) {
        // The list has no row for record 0, hence the + 1: scrolled down by 3, the top cell shows
        // record 4.
        const int number = list->GetScrollRow() + i + 1;
        UIBaseObject* cell = list->GetCell(i);
        if (!cell || number >= count)
            continue;
        const ov::model::LandRecord& R = doc->tables().getLandInfo(number);
        auto at = [&](uint32_t key) { return cell->FindById(key, false); };
        if (R.landValue7 != 0) {
            char path[64];
            std::snprintf(path, sizeof path, "/UI/ICN/HEXTIP/ICN_HEXTIP_%03d.QVA", int(R.landValue7));
            hud::SetPicture(at(LS_LAND_TIP), path);
        }
        const std::string name = LsBounded(R.name, sizeof R.name);
        tacdlg::SetText(at(LS_LAND_NAME), name.c_str());
        auto cost = [&](int type) { return int(R.moveCost[type]); };
        if (s == 0) {
            static constexpr uint32_t LAYER_VALUES[5] = {0x76314AA2u, 0xEF381B18u, 0x983F2B8Eu, 0x065BBE2Du,
                                                         0x715C8EBBu};
            tacdlg::SetNumber(at(0x1FA1153Du), R.landValue5);
            // The five columns show layers 1 to 5; the value at index 0 is not among them.
            for (int k = 0; k < 5; ++k)
                tacdlg::SetNumber(at(LAYER_VALUES[k]), R.layerValue[size_t(k + 1)]);
            tacdlg::SetNumber(at(0xEA3EA3DFu), R.landValue3);
            tacdlg::SetNumber(at(0x5ECC7A32u), R.landValue2);
            LsYesNo(at(0xA8B3494Eu), R.landValue4 != 0);
            LsYesNo(at(0xBE5B2BEDu), R.layerMask[2] != 0);
            LsYesNo(at(0xBEFD4FF9u), R.layerMask[3] != 0);
            LsYesNo(at(0x33B87C69u), R.layerMask[1] != 0);
            LsYesNo(at(0xC3AF3F2Cu), R.layerMask[0] != 0);
            static constexpr std::pair<uint32_t, uint16_t> FLAGS[7] = {
                {0x165EF430u, 1},  {0xBF2FE5B8u, 16}, {0x716E3B79u, 8},   {0x978272C4u, 4},
                {0x88F4CEECu, 32}, {0xD170F4E3u, 64}, {0x7C6B9EBBu, 128}};
            // Each bit answers one question. Flags of 17, for example, give yes to the first two
            // entries (bits 1 and 16) and no to the rest.
            for (const auto& [key, bit] : FLAGS)
                LsYesNo(at(key), (R.flags & bit) != 0);
        } else if (s == 1 || s == 2) {
            for (int k = 0; k < 17; ++k) {
                const int type = LS_MOVE_TYPES[k];
                UIBaseObject* o = at(s == 1 ? LS_COST_OBJECTS[k] : LS_EVASION_OBJECTS[k]);
                // A move cost of 0 or less means the terrain is closed to that type. The evasion
                // page asks the same question, so it shows "no" there and not the stored evasion.
                if (cost(type) > 0)
                    tacdlg::SetNumber(o, s == 1 ? cost(type) : int(R.evasion[type]));
                else
                    tacdlg::SetText(o, hud::Text(LS_NO));
            }
        } else {
            const bool port = R.kind == LS_KIND_PORT;
            // True when at least one of the move types 3, 4, 5, 9, 10 and 11 can enter the
            // terrain.
            const bool ground = cost(3) > 0 || cost(4) > 0 || cost(5) > 0 || cost(9) > 0 || cost(10) > 0 ||
                                cost(11) > 0;
            LsYesNo(at(0x394AAF16u), R.flags & 2);
            LsYesNo(at(0x829EA441u), R.flags & 8);
            LsYesNo(at(0x56242779u), ground && cost(14) > 0);
            LsYesNo(at(0xF031FE2Au), ground && cost(14) > 0);
            // Here and in the next five lines a terrain that is no port must be open to both move
            // types named. With cost 17 at 2 and cost 1 at 0 the answer is no.
            LsYesNo(at(0xB0046648u), port || (cost(17) > 0 && cost(1) > 0));
            LsYesNo(at(0x3AA4FD80u), port || (cost(17) > 0 && cost(2) > 0));
            LsYesNo(at(0x972A16BBu), port || (cost(17) > 0 && cost(14) > 0));
            LsYesNo(at(0xF03E0002u), port || (cost(18) > 0 && cost(2) > 0));
            LsYesNo(at(0x94566E4Au), port || (cost(18) > 0 && cost(14) > 0));
            LsYesNo(at(0x99240AACu), port || (cost(22) > 0 && cost(14) > 0));
            LsYesNo(at(0xF5E57E8Au), port);
        }
    }
}

// Fills all three pages at once from the lines Open wrapped. The map title needs the document, but
// the lines do not.
void SLGListsInfo::BuildMandatePages()
{
    ov::model::KVORDocument* doc = LsDoc();
    if (doc)
        tacdlg::SetText(Root(layouts_[LS_MANDATE0], LS_MAP_TITLE), LsMapTitle(*doc).c_str());
    for (int p = 0; p < 3; ++p) {
        UIListObject* list = LsList(layouts_[size_t(LS_MANDATE0 + p)]);
        if (!list)
            continue;
        const StringList& lines = lines_[size_t(p)];
        for (int i = 0; i < list->GetRowCount(); ++i) {
            const int line = list->GetScrollRow() + i;
            // Rows below the last line of a short text are passed over, which also guards the
            // index into the lines.
            if (line < 0 || size_t(line) >= lines.size())
                continue;
            if (UIBaseObject* cell = list->GetCell(i))
                tacdlg::SetText(cell->FindById(LS_MANDATE_LINE[p], false), lines[size_t(line)].c_str());
        }
    }
}

// Recounts all figures from the document at each call, so nothing is carried over from an earlier
// one.
void SLGListsInfo::BuildSituationPage()
{
    ov::model::KVORDocument* doc = LsDoc();
    UIPlayer* page = layouts_[LS_SITUATION];
    if (!doc || !page)
        return;
    auto& sides = doc->sides();
    const ov::model::SideRecord& me = sides.getSide(0);
    for (int s = 0; s < 8; ++s) {
        UIBaseObject* marker = page->FindObject(LS_SIDE_MARKERS[s]);
        // Side 0 needs no bit in its own mask. With a mask of 0x04, side 2's marker may stay,
        // provided that side is in play, and side 1's is hidden.
        const bool shown = sides.getSide(s).IsInPlayAndType1() && (s == 0 || (me.friendMask & (1u << s)));
        if (marker && !shown)
            SetUITreeVisible(marker, false, true);
    }
    ov::model::DocumentLists& lists = sides.lists();
    tacdlg::SetText(page->FindObject(0xB0640BE8u),
                    LsBounded(reinterpret_cast<const char*>(doc->corps().getCorpsInfo().block8.data()),
                              doc->corps().getCorpsInfo().block8.size())
                        .c_str());
    tacdlg::SetNumber(page->FindObject(0x2BB39206u), me.startingFunds);
    // The change since the start, negative when money was spent: 5000 at first and 4200 now shows
    // -800.
    tacdlg::SetNumber(page->FindObject(0x20B47EE2u), me.funds - me.startingFunds);
    tacdlg::SetNumber(page->FindObject(0x16F36ABCu), me.funds);
    const int limit = doc->map().mapHeader().GetTurnLimit(), turn = doc->turn().phase().GetTurn();
    tacdlg::SetNumber(page->FindObject(0x90ADFA1Fu), limit);
    tacdlg::SetNumber(page->FindObject(0x22C90F14u), turn);
    tacdlg::SetNumber(page->FindObject(0xC845DDE4u), limit - turn);

    // Facilities held by side 0 and its friends, per terrain 32-40.
    int held[9] = {}, destroyed = 0;
    for (int b = 0; b < doc->bases().getBaseCount(); ++b) {
        const ov::model::BaseRecord& base = doc->bases().getBase(b);
        if (base.IsDestroyed())
            ++destroyed;
        // owner1 counts from 1, with 0 for no owner, so owner 3 tests bit 2. The test for 0 must
        // come first, because it prevents a shift by -1.
        if (base.owner1 != 0 && (me.friendMask & (1u << (base.owner1 - 1))) && base.land >= 32 && base.land <= 40)
            ++held[base.land - 32];
    }
    for (int k = 0; k < 9; ++k) {
        UIBaseObject* g = page->FindObject(LS_FACILITY_GROUPS[k]);
        if (!g)
            continue;
        tacdlg::SetNumber(g->FindById(0xB9234724u, false), held[k]);
        char path[64];
        std::snprintf(path, sizeof path, "UI/ICN/HEXTIP/ICN_HEXTIP_%03d.QVA", LS_FACILITY_ICONS[k]);
        hud::SetPicture(g->FindById(0xEEA52FB6u, false), path);
    }
    tacdlg::SetNumber(page->FindObject(0xEDFC8C60u), destroyed);

    // Troops by category: active and lost, with the value lost.
    int active[3] = {}, total[3] = {}, lost[3] = {};
    int64_t lostValue[3] = {};
    for (int i = 0; i < sides.getTroopCount(0); ++i) {
        const ov::model::TroopRecord& t = sides.getTroop(0, i);
        // The weapon number is checked before its record is read below. Troops with no members
        // left are not counted as active.
        if (!t.IsActive() || t.CountMembers() <= 0 || !doc->tables().isWeaponKnown(t.weaponNo))
            continue;
        const int c = LsCategory(doc->tables().getWeaponInfo(t.weaponNo).GetLayerNo());
        // The total is the active troops plus the lost ones added from the log below: five active
        // and two lost show a total of 7.
        if (c >= 0)
            ++active[c], ++total[c];
    }
    auto categoryOf = [&](int weapon) {
        return doc->tables().isWeaponKnown(weapon) ? LsCategory(doc->tables().getWeaponInfo(weapon).GetLayerNo()) : -1;
    };
    const int used0 = sides.countSideLogEntries(0);
    for (int n = 0; n < used0; ++n) {
        const ov::model::SideLogEntry& e = sides.getSideLogEntry(0, n);
        const int c = categoryOf(e.weaponNo);
        if (c < 0)
            continue;
        const ov::model::WeaponInfo_t& w = doc->tables().getWeaponInfo(e.weaponNo);
        ++total[c], ++lost[c];
        // The loss is the weapon's full member count times its unit price: 4 members at 1500 add
        // 6000. The sum is kept in 64 bits and clamped when shown.
        lostValue[c] += int64_t(w.GetMemberCount()) * w.unitPrice;
    }
    for (int c = 0; c < 3; ++c) {
        UIBaseObject* g = page->FindObject(LS_CATEGORY_GROUPS[c]);
        if (!g)
            continue;
        tacdlg::SetNumber(g->FindById(0x86BF03A6u, false), active[c]);
        tacdlg::SetNumber(g->FindById(0xA088DD23u, false), total[c]);
        tacdlg::SetNumber(g->FindById(0x610602E3u, false), lost[c]);
        tacdlg::SetNumber(g->FindById(0x2632992Cu, false), int(std::clamp<int64_t>(lostValue[c], INT32_MIN, INT32_MAX)));
    }
    int removals[3] = {};
    for (int s = 1; s < 8; ++s) {
        const int used = sides.countSideLogEntries(s);
        for (int n = 0; n < used; ++n) {
            const ov::model::SideLogEntry& e = sides.getSideLogEntry(s, n);
            // Of the logs of sides 1 to 7, only entries whose kind1 is 0 count here.
            if (e.kind1 != 0)
                continue;
            if (const int c = categoryOf(e.weaponNo); c >= 0)
                ++removals[c];
        }
    }
    for (int c = 0; c < 3; ++c)
        tacdlg::SetNumber(page->FindObject(LS_ENEMY_REMOVALS[c]), removals[c]);
    int64_t destroyedMembers = 0;
    // Adds up value 2 of side 0 over the whole history, the same series the chart plots for row 4
    // of its list.
    for (const ov::model::SituationRecord& r : lists.situations)
        destroyedMembers += r.values[0][2];
    tacdlg::SetNumber(page->FindObject(0x445D76DAu),
                      int(std::clamp<int64_t>(destroyedMembers, INT32_MIN, INT32_MAX)));
}

// Fills the visible cells with troops first and log entries after them. The rows must match the
// total that Open gave the list.
void SLGListsInfo::BuildTroopsPage()
{
    ov::model::KVORDocument* doc = LsDoc();
    UIListObject* list = LsListByKey(layouts_[LS_TROOPS], TROOPS_LIST);
    if (!doc || !list)
        return;
    const int visible = list->GetRowCount();
    // The row on screen starts above the top by the scrolled amount: scrolled by 5, troop 0 is at
    // -5 and troop 5 falls in cell 0.
    int r = -list->GetScrollRow();
    for (size_t j = 0; j < troops_.size(); ++j, ++r) {
        // The loop goes on past the last visible row instead of stopping, because r must end at
        // the first log row. With 8 troops scrolled by 5, the log starts at cell 3.
        if (r < 0 || r >= visible)
            continue;
        UIBaseObject* cell = list->GetCell(r);
        if (!cell)
            continue;
        const ov::model::TroopRecord& t = *troops_[j];
        auto at = [&](uint32_t key) { return cell->FindById(key, false); };
        tacdlg::SetNumber(at(LS_CELL_NUMBER), int(j) + 1);
        int side = 0, index = 0;
        // The icon needs the troop's side and index, which are found again from the record's
        // address. The icon is left alone if the search fails.
        if (doc->sides().findTroopSide(&t, side, index))
            hud::SetTroopIcon(at(LS_CELL_ICON), side, index);
        // The first state that applies wins, so a troop in a base that has also acted is shown as
        // in the base.
        const uint32_t status = t.IsInBase()    ? LS_STATUS_IN_BASE
                                : t.IsCarried() ? LS_STATUS_CARRIED
                                : t.HasActed()  ? LS_STATUS_ACTED
                                                : LS_STATUS_READY;
        tacdlg::SetText(at(LS_CELL_STATUS), hud::Text(status));
        tacdlg::SetText(at(LS_CELL_NAME), hud::TroopName(t));
        tacdlg::SetNumber(at(LS_CELL_MEMBERS), t.CountMembers());
        tacdlg::SetNumber(at(LS_CELL_ONE), 1);
        tacdlg::SetNumber(at(LS_CELL_FUEL), t.fuel);
        const ov::model::WeaponInfoAddSkill_t* w = t.GetWeaponInfo();
        tacdlg::SetNumber(at(LS_CELL_FUEL_MAX), w ? w->GetArmsFuel(t.armamentSet) : 0);
        // The gauge takes a fraction: 75 percent becomes 0.75.
        tacdlg::SetFill(at(LS_CELL_FUEL_GAUGE), float(t.GetFuelPercent(*doc)) / 100.0f);
        char hex[24];
        std::snprintf(hex, sizeof hex, "%d,%d", int(t.col), int(t.row));
        tacdlg::SetText(at(LS_CELL_HEX), hex);
        tacdlg::SetText(at(LS_CELL_TURN), "");
        SetUITreeVisible(cell, true, true);
    }
    const int used = doc->sides().countSideLogEntries(0);
    for (int n = 0; n < used && r < visible; ++n, ++r) {
        if (r < 0)
            continue;
        UIBaseObject* cell = list->GetCell(r);
        if (!cell)
            continue;
        const ov::model::SideLogEntry& e = doc->sides().getSideLogEntry(0, n);
        auto at = [&](uint32_t key) { return cell->FindById(key, false); };
        // Numbering starts again at 1 for the log entries.
        tacdlg::SetNumber(at(LS_CELL_NUMBER), n + 1);
        hud::SetWeaponIcon(at(LS_CELL_ICON), 0, e.weaponNo);
        tacdlg::SetText(at(LS_CELL_STATUS), hud::Text(LS_STATUS_LOST));
        // An unknown weapon and a known one without a name both give an empty text. The null test
        // is needed because a std::string must not be built from a null pointer.
        const std::string name = doc->tables().isWeaponKnown(e.weaponNo)
                                     ? std::string(doc->tables().getWeaponInfo(e.weaponNo).name
                                                       ? doc->tables().getWeaponInfo(e.weaponNo).name
                                                       : "")
                                     : std::string();
        tacdlg::SetText(at(LS_CELL_NAME), name.c_str());
        tacdlg::SetText(at(LS_CELL_MEMBERS), "0");
        tacdlg::SetText(at(LS_CELL_ONE), "");
        tacdlg::SetText(at(LS_CELL_FUEL), "0");
        tacdlg::SetText(at(LS_CELL_FUEL_MAX), "0");
        tacdlg::SetFill(at(LS_CELL_FUEL_GAUGE), 0.0f);
        char hex[24];
        std::snprintf(hex, sizeof hex, "%d,%d", int(e.col), int(e.row));
        tacdlg::SetText(at(LS_CELL_HEX), hex);
        tacdlg::SetNumber(at(LS_CELL_TURN), e.turn);
        SetUITreeVisible(cell, true, true);
    }
}

// Refills the cells when the third value changes, whatever the event is. After that, event 2 with
// a value other than -1 acts as the choice of a row.
void SLGListsInfo::OnTroopsListEvent(int event, int value, int third)
{
    if (inputLock_ > 0)
        return;
    if (third != lastTroopsValue_) {
        BuildTroopsPage();
        lastTroopsValue_ = third;
    }
    if (event != 2 || value == -1)
        return;
    UIListObject* list = LsListByKey(layouts_[LS_TROOPS], TROOPS_LIST);
    if (!list)
        return;
    // The cursor row is relative to the screen, so the scroll row is added: row 2 in a list
    // scrolled by 5 is entry 7.
    const int index = list->GetScrollRow() + list->GetCursorRow();
    if (index < 0 || size_t(index) >= troops_.size())
        return; // a row of the log of troops lost
    const ov::model::TroopRecord& t = *troops_[size_t(index)];
    chartCounter_ = 0;
    if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
        if (auto* map = dynamic_cast<TacMapWindowPort*>(screen->FindChild(tacchild::MAP))) {
            map->SetCursorHex(t.col, t.row, 1);
            map->ScrollToHex(t.col, t.row, 4);
        }
    CloseAll();
}

// Runs from the layer callback and reads the history, the labels and the marker positions afresh
// at each draw.
void SLGListsInfo::DrawHistoryChart()
{
    segmentsDrawn_ = 0;
    if (SelectedTab() != 2)
        return;
    ov::model::KVORDocument* doc = LsDoc();
    UIPlayer* page = layouts_[LS_SITUATION];
    if (!doc || !page)
        return;
    UIListObject* kinds = LsList(page);
    // The list may have no valid selection, so the row is clamped to the seven entries of the
    // index table.
    const int kind = std::clamp(kinds ? kinds->GetSelectedIndex() : 0, 0, 6);
    const int valueIndex = LS_CHART_VALUE_INDEX[kind];
    std::vector<int> values;
    for (const ov::model::SituationRecord& r : doc->sides().lists().situations)
        values.push_back(r.values[0][size_t(valueIndex)]);
    const ListsChartExtent e = ListsChartExtents(values);
    for (int k = 0; k < 10; ++k)
        tacdlg::SetNumber(page->FindObject(LS_CHART_Y_LABELS[k]), (k + 1) * (e.y / 10));
    for (int k = 0; k < 5; ++k)
        tacdlg::SetNumber(page->FindObject(LS_CHART_X_LABELS[k]), (k + 1) * (e.x / 5));
    UIBaseObject* origin = page->FindObject(LS_CHART_ORIGIN);
    UIBaseObject* right = page->FindObject(LS_CHART_RIGHT);
    UIBaseObject* top = page->FindObject(LS_CHART_TOP);
    if (!origin || !right || !top)
        return;
    const UIMatrix& om = origin->GetWorldMatrix();
    const float ox = om.tx, oy = om.ty;
    // The chart's size comes from two marker objects in the layout. The height keeps its sign, so
    // it is negative when the top marker has the smaller y.
    const int width = int(right->GetWorldMatrix().tx - ox), height = int(top->GetWorldMatrix().ty - oy);
    const std::vector<ListsChartPoint> p = ListsChartPoints(int(ox), int(oy), width, height, values);
    // The line grows with the counter: at 0 one segment is drawn, at 2 three, and below 0 none. An
    // empty history has just the origin point and so no segment.
    for (int k = 0; k + 1 < int(p.size()) && k <= chartCounter_; ++k) {
        if (g_pDrawDevice)
            g_pDrawDevice->DrawLine(float(p[size_t(k)].x), float(p[size_t(k)].y), float(p[size_t(k + 1)].x),
                                    float(p[size_t(k + 1)].y), PackedColor(255, 200, 0, 0), 3);
        // Counts the segments reached in this pass, also when there is no draw device.
        ++segmentsDrawn_;
    }
}

}  // namespace ov::info_windows
