// GWinFormUnit (window kind 110, the tactical screen's child 8): the
// formation window. It lists the corps' hangar units that can sortie at a
// base hex and places the ones the player decides on as new troops of the
// side on the move, each at half its price, until the player cancels, the
// base is full or the side has no troop slot left. It reports its end to
// its parent (7 accepted, 8 cancelled); the parent closes it with
// CloseWithResult, which answers the side's controller (kind 2 a unit, 3
// none) and signals the placement request's event once.
//
// The army organisation (home/organize.h) builds the candidates. Its landed
// names stand for the organisation operations this window uses: SetView is
// the list page, CountUnits the entry count, GetUnit an entry, SelectUnit
// the choice, GetSelectedUnit the chosen entry, SetupTroopList the set-up
// from a source list.
//
// Modes: 0 a sortie at a hex; 1 and 5 the interlude's two lists, 2 the
// player's resume list, 3 production, 4 a source list. Modes 1, 2 and 5
// come without a hex, so their lists leave out the test of the hex's
// placeable layers (a placement needs a hex on the map anyway). Mode 4
// lists the shown entries of its source list.
#pragma once

#include "app/gwindow.h"
#include "home/list_scroller.h"
#include "home/organize.h"
#include "tactics/screen/tac_window_ports.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::tactics { class GPlayerBase; }
namespace ov::tactics { class GUnitGroup; }
namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIListObject; }
namespace ov::model {
class KVORDocument;
class zqCEvent;
struct CorpsUnitRecord;
} // namespace ov::model

namespace ov::tactical_windows {

constexpr int KIND_FORM_UNIT = 110;

class GWinFormUnit : public ov::app::GWindow, public ov::tactics::TacFormPort
{
public:
    // The answer record the receiver gets.
    static constexpr int ANSWER_CHOSEN = 2, ANSWER_NONE = 3;
    // The warning child and the text the parent's warning shows when the
    // side had no troop slot left ("ID_DIALOG_33").
    static constexpr int WARNING_CHILD = 27, NO_SLOT_WARNING = 32;

    GWinFormUnit(int width, int height, int x, int y);
    ~GWinFormUnit() override;
    GWinFormUnit(const GWinFormUnit&) = delete;
    GWinFormUnit& operator=(const GWinFormUnit&) = delete;

    int ProcessPointer() override { return -1; }
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override { CloseWithResult(0, mode); }
    void OnChildNotify(int, int) override {}
    void OnCreate() override;

    void SetSortie(int kindFlag, int value) override;
    void SetAnswerReceiver(ov::tactics::GPlayerBase* receiver) override { receiver_ = receiver; }
    void Setup(int mode, int col, int row) override;
    void SetDoneEvent(ov::model::zqCEvent* ev) override { event_ = ev; }
    void CloseWithResult(int accepted, int closeMode) override;

    void GetPosition(int* col, int* row) const
    {
        *col = col_;
        *row = row_;
    }
    int GetSide() const { return side_; }
    void SetUserObject(ov::tactics::GUnitGroup* group) { userObject_ = group; }
    ov::tactics::GUnitGroup* GetUserObject() const { return userObject_; }
    // Mode 4's entries (kept by the caller while the window lists them).
    void SetSourceList(std::vector<ov::home::TroopEntry>* list);
    // Brings the corps' ties between hangar units and members into order
    // before the interlude's list (mode 1).
    static void ReconcileCorpsMembers(ov::model::KVORDocument& doc);
    void Finish(int accepted);

    // The pad pass on a newly-pressed mask (ProcessPad reads pad 0).
    int HandlePressed(uint32_t pressed);
    // The row list's report (2 decided, 4 cancelled) for an item.
    void OnListEvent(int kind, int item);
    // The funds a sortie of the hangar unit costs: price x members, halved.
    static int64_t CostOf(const ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit);

    // What the tests look at.
    int State() const { return state_; }
    int Mode() const { return mode_; }
    bool Accepted() const { return accepted_ != 0; }
    int CurrentEntry() const { return current_; }
    // The names of the drawn rows, in order (the last DrawContents).
    const std::vector<std::string>& RowNames() const { return rowNames_; }
    ov::home::COrganize* Organisation() const { return organize_.get(); }
    ov::ui::UIPlayer* GetLayout() const { return layout_; }
    ov::ui::UIListObject* RowList() const;

private:
    void Refresh();
    void TryPlace();
    bool Eligible(const ov::model::CorpsUnitRecord& unit) const;
    int RowCountFor(int page) const;
    void DrawSourceRows(ov::ui::UIListObject* list);

    ov::ui::UIPlayer* layout_ = nullptr;
    bool closedBefore_ = true;
    std::unique_ptr<ov::home::COrganize> organize_;
    bool organised_ = false; // a Setup built the organisation's lists
    uint8_t mode_ = 0;
    int col_ = -1, row_ = -1, side_ = 0;
    uint8_t sortie_ = 0, kindFlag_ = 0;
    ov::tactics::GUnitGroup* userObject_ = nullptr;
    ov::tactics::GPlayerBase* receiver_ = nullptr;
    ov::model::zqCEvent* event_ = nullptr;
    std::vector<ov::home::TroopEntry>* source_ = nullptr;
    bool sourceFlag_ = false;
    ov::app::AWindow* savedFocus_ = nullptr;
    bool focusSaved_ = false;
    int current_ = -1;
    uint8_t orgPage_ = 0, listPage_ = 0;
    uint8_t armamentSet_ = 0;
    int state_ = 0;
    uint8_t accepted_ = 0, placementFailed_ = 0;
    ov::home::ListScroller scroller_, spareScroller_;
    std::vector<std::string> rowNames_;
};

// Registers kind 110 with the window factory.
void RegisterFormUnitKind();

}  // namespace ov::tactical_windows
