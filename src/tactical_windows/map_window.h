// GWinMap (window kind 34, the tactical screen's child 0): the window that
// shows the hex map and through which the player points at hexes and units.
// It owns the view (scroll, zoom and their animations, MapWindowView), draws
// the scene's map, objects and pieces each frame, runs the pieces' frame
// work, turns each frame's pointer, buttons and wheel into one input record
// for the controller of the side on the move, and keeps the simple unit
// list of that side.
//
// Names: the input record is TacInputRecord {kind, column, row, flag}; the
// map view and unit group are those of the screen's TacticalMapScene.
#pragma once

#include "app/gwindow.h"
#include "tactical_windows/map_window_view.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tac_window_ports.h"

#include <cstdint>
#include <vector>

namespace ov::platform { struct PadRecord; }
namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }
namespace ov::tactics { class GMainWinTactics; }
namespace ov::app { class GDraw; }
namespace ov::tactics { struct MapPassView; }
namespace ov::tactics { class GTacObjectGroup; }

namespace ov::tactical_windows {

constexpr int KIND_MAP_WINDOW = 34;
constexpr uint32_t UNIT_LIST_KEY_TEXT = 0xC329F466;

class GWinMap : public ov::app::GWindow, public ov::tactics::TacMapWindowPort
{
public:
    GWinMap();
    ~GWinMap() override;
    GWinMap(const GWinMap&) = delete;
    GWinMap& operator=(const GWinMap&) = delete;

    // AWindow / GWindow
    int ProcessPointer() override;
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override;
    void OnCreate() override {}
    void DrawOverlay(uint32_t time) override;

    // What the screen asks of a map window.
    void AttachScene(ov::tactics::TacticalMapScene* scene) override;
    void SetPlayer(ov::tactics::GPlayerBase* player) override { player_ = player; }
    ov::tactics::GPlayerBase* GetPlayer() const override { return player_; }
    void UpdatePlayerBusy() override;
    bool IsPlayerIdle() const override { return !player_ || !playerBusy_; }
    void GetCursorHex(int* col, int* row) const override;
    void SetCursorHex(int col, int row, int flag) override;
    void ScrollToHex(int col, int row, int frames) override { view_.ScrollToHex(col, row, frames); }
    void RefreshWeather() override {}
    void SuppressMenuRequests() override { menuSuppress_ = 20; }
    void IgnorePointerFrames(int frames) override { pointerIgnore_ = frames; }
    void OpenUnitList() override;
    bool HexScreenPoint(int col, int row, int* x, int* y) const override;

    MapWindowView& View() { return view_; }
    const MapWindowView& View() const { return view_; }
    bool ScreenToHex(int x, int y, int* col, int* row) const { return view_.ScreenToHex(x, y, col, row); }
    void GetHexScreenPos(int col, int row, int* x, int* y) const;
    static void GetScalePercentXY(float* x, float* y);
    void SetCommandPanel(ov::app::GWindow* w) { commandPanel_ = w; }
    void SetForecastWindow(ov::app::GWindow* w) { forecast_ = w; }
    // Whether the forecast window holds the pointer (then the map takes no buttons).
    using PointerFlagFn = bool (*)(ov::app::GWindow* forecast);
    static void SetForecastPointerFlag(PointerFlagFn fn);
    void SetOverlayCallback(void (*fn)(void* context), void* context)
    {
        overlayFn_ = fn;
        overlayContext_ = context;
    }
    bool HasOverlayCallback() const { return overlayFn_ != nullptr; }
    bool WasCursorMovedByPad() const { return movedByPad_; }
    bool IsThinkingHidden() const { return thinkingHidden_; }
    bool IsDragging() const { return dragging_; }
    int MenuSuppressCount() const { return menuSuppress_; }
    int PointerIgnoreCount() const { return pointerIgnore_; }
    // Hidden from the viewing side (fog of war, rule option 31).
    bool IsHexHidden(int col, int row) const;
    void AddMissingUnitPieces();
    // The map objects on a hex, or all of them, take the colour of the
    // owner of the base on their hex (none: 8); an object whose hex lost its
    // object picture leaves the group.
    void RecolourTacObjectsAt(int col, int row);
    void RecolourAllTacObjects();
    // A value that changes whenever a base changes its owner or bases come or go.
    static uint64_t BaseOwnerStamp();
    ov::tactics::TacticalMapScene* Scene() const { return scene_; }

    // The input of one frame (pad record of the platform).
    bool EvaluateMapInput(ov::tactics::TacInputRecord& record, const ov::platform::PadRecord& pad);
    void StickZoom(const ov::platform::PadRecord& pad);
    void EdgeAndDragScroll(const ov::platform::PadRecord& pad);
    void WheelZoom(const ov::platform::PadRecord& pad);

    // The simple unit list.
    bool IsUnitListOpen() const { return listOpen_; }
    void CloseUnitList();
    void FillUnitList(int sel);
    void OnUnitListEvent(int event);
    const std::vector<uint32_t>& UnitListKeys() const { return listKeys_; }
    int UnitListCurrent() const { return listCurrent_; }
    // The records handed to the controller (tests): the newest 64.
    const std::vector<ov::tactics::TacInputRecord>& Records() const { return records_; }

private:
    ov::tactics::GMainWinTactics* Screen() const;
    bool CommonGateClosed() const;
    // The shown command strip lies under the point (its clicks are its own).
    bool StripHoldsPointer(int x, int y) const;
    void HandToPlayer(const ov::tactics::TacInputRecord& record);
    void DrawPaintedMap(ov::app::GDraw& draw, const ov::tactics::MapPassView& v);
    ov::ui::UIBaseObject* ListObject() const;

    MapWindowView view_;
    ov::tactics::TacticalMapScene* scene_ = nullptr;
    ov::tactics::GPlayerBase* player_ = nullptr;
    ov::app::GWindow* commandPanel_ = nullptr;
    ov::app::GWindow* forecast_ = nullptr;
    bool playerBusy_ = false, movedByPad_ = false, thinkingHidden_ = false;
    int directionHeld_ = 0;
    int menuSuppress_ = 0;
    int lastPointerX_ = -1, lastPointerY_ = -1; // the pointer seen last (the footer test)
    int seenPointerX_ = -1, seenPointerY_ = -1; // the pointer of the previous pointer pass
    int pointerIgnore_ = 0;
    int dragAnchorX_ = 0, dragAnchorY_ = 0, dragRestX_ = 0, dragRestY_ = 0;
    bool dragging_ = false;
    int dragLock_ = 0;
    void (*overlayFn_)(void*) = nullptr;
    void* overlayContext_ = nullptr;
    // The unit list.
    bool listOpen_ = false;
    int listTop_ = 0, listCurrent_ = 0;
    std::vector<uint32_t> listKeys_;
    ov::ui::UIPlayer* listLayout_ = nullptr;
    std::vector<ov::tactics::TacInputRecord> records_;
    uint64_t ownerStamp_ = 0;
    // Recolours object i; false when it left the group.
    bool RecolourObject(ov::tactics::GTacObjectGroup& group, int i);
};

// Registers kind 34 with the window factory.
void RegisterMapWindowKind();

}  // namespace ov::tactical_windows
