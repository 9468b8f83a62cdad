// GWinStackPopup (window kind 129, the tactical screen's child 5): lists the
// units standing together on one hex, in the open and housed in a base,
// and below each carrier the units it carries, down to four levels. The
// player walks down into a carrier's cargo and back, switches between the
// open and the housed units, and decides on a unit, asks for the detail of
// the listed units or cancels. Each way out hands the controller of the
// side on the move an input record, then closes the popup, which stores the
// answer word in the requester's event and signals it once.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_window_ports.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ov::app { class CFooterUtil; }
namespace ov::tactics { class GOUnit; }
namespace ov::tactics { class GUnitGroup; }
namespace ov::tactics { struct TacInputRecord; }
namespace ov::ui { class UIListObject; }
namespace ov::ui { class UIPlayer; }
namespace ov::platform { struct PadRecord; }

namespace ov::tactical_windows {

class GWinMap;

constexpr int KIND_STACK_POPUP = 129;

// A node of the popup's tree: the root has no unit; the top level is depth 1.
// An entry owns its children, kept in insertion order; the first child and
// the following sibling are the front of `children` and the next element of
// the parent's `children`.
struct StackEntry
{
    static constexpr uint16_t ACTED = 0x10, NO_COUNT = 0x20, NO_BOARDING = 0x40, SPECIAL = 0x100;
    uint16_t flags = 0;
    uint8_t depth = 0;
    uint8_t sibling = 0;
    ov::tactics::GOUnit* piece = nullptr;
    StackEntry* parent = nullptr;
    std::vector<std::unique_ptr<StackEntry>> children;

    // Zeroes the entry: no flags, depth, sibling index, unit or parent, and
    // no children (they are deleted). Returns the entry.
    StackEntry& Clear();
    // Deletes the entry's children and the siblings that follow it under its
    // parent, each with everything below it; the entry itself stays, as the
    // last child of its parent. On the root this deletes the whole tree.
    void DeleteChildren();
};

// A value in a chain of nodes; each node owns the rest of its chain.
struct StackListNode
{
    int32_t value = 0;
    std::unique_ptr<StackListNode> next;

    StackListNode() = default;
    StackListNode(const StackListNode&) = delete;
    StackListNode& operator=(const StackListNode&) = delete;
    // Deleting a node deletes the rest of its chain.
    ~StackListNode() { DeleteNext(); }
    // Value 0 and no next node (the chain that followed is deleted). Returns the node.
    StackListNode& Reset();
    // Deletes the node that follows and with it the rest of the chain, one
    // node at a time, so a long chain does not run deep.
    void DeleteNext();
};

class GWinStackPopup : public ov::app::GWindow, public ov::tactics::TacStackPopupPort
{
public:
    // The deepest level the popup shows (and the cargo it follows).
    static constexpr int MAX_DEPTH = 4;

    GWinStackPopup();
    ~GWinStackPopup() override;
    GWinStackPopup(const GWinStackPopup&) = delete;
    GWinStackPopup& operator=(const GWinStackPopup&) = delete;

    int ProcessPointer() override { return -1; }
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override {}
    void OnPCFooterCallback(void* menu, int result, int action, int first, int second) override;

    // What the screen asks (REQ_LIST, MSG_STACK_POPUP_OPTION).
    void TakeChoice(const ov::tactics::TacChoiceRequest& request, const ov::tactics::TacStackChoice& choice, ov::tactics::GPlayerBase* receiver,
                    ov::model::zqCEvent* ev) override;
    void SetCallerFlag(uint8_t flag) override { callerFlag_ = flag; }

    int HandleInput(uint32_t pressed);
    void AddEntry(ov::tactics::GOUnit* piece);
    void Reset();
    void SetHex(int col, int row) { col_ = col, row_ = row; }
    void SetUnitGroup(ov::tactics::GUnitGroup* group) { group_ = group; }
    void SetAnswerReceiver(ov::tactics::GPlayerBase* p) { receiver_ = p; }
    void SetAnswerEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    void SetRequestCode(int32_t code) { requestCode_ = code; }
    void SetMode(int mode);
    bool IsMode(int mode) const { return mode_ == mode; }
    // The list events of the level lists and of the arrow list.
    void OnListEvent(int event, int row);
    void OnArrowListEvent(int event, int row);

    // What the tests look at.
    const StackEntry* Root() const { return root_.get(); }
    const StackEntry* Current() const { return current_; }
    int Depth() const { return depth_; }
    int Toggle() const { return toggle_; }
    bool IsHidden() const { return hidden_; }
    int Mode() const { return mode_; }
    int RequestCode() const { return requestCode_; }
    uint32_t PendingAction() const { return pending_; }
    // The troops the last detail request listed (side, index).
    const std::vector<std::pair<int, int>>& LastDetailList() const { return lastDetailList_; }
    // The n-th listed unit of the current level (null when fewer).
    StackEntry* EntryAt(int n) const;
    // For each listed unit of the current level, in order: whether it carries
    // units (a descend arrow stands beside it).
    std::vector<bool> ArrowColumn() const;

private:
    void ExpandCargo(StackEntry& entry);
    StackEntry* MakeEntry(StackEntry& parent, ov::tactics::GOUnit* piece, bool top);
    bool Shown(const StackEntry& e) const; // listed at its level (the category at the top)
    void Answer(const ov::tactics::TacInputRecord& record, int result);
    void HideForClose();
    void StackSwitch();
    void Refresh();
    void UpdateArrowColumn();
    ov::ui::UIListObject* ArrowList() const;
    ov::ui::UIListObject* DepthArrowList() const;
    void UpdateHeaderMarks();
    void ShowOnSelectionPanel(const StackEntry& e);
    void SetupLists();
    void SelectFooterMenu();
    void CountCategories();
    int CursorRow() const;

    std::unique_ptr<StackEntry> root_;
    StackEntry* current_ = nullptr;
    uint32_t pending_ = 0;
    int depth_ = 0;
    int col_ = -1, row_ = -1;
    // The troop last handed to the selection panel, (side, index); -1 none.
    int shownSide_ = -1, shownTroop_ = -1;
    ov::tactics::GUnitGroup* group_ = nullptr;
    ov::tactics::GPlayerBase* receiver_ = nullptr;
    ov::model::zqCEvent* event_ = nullptr;
    int32_t mode_ = 6, requestCode_ = 27;
    uint8_t callerFlag_ = 0;
    int toggle_ = 1, openCount_ = 0, housedCount_ = 0;
    int32_t result_ = -1;
    bool hidden_ = true, handedBack_ = false;
    int switchGuard_ = 0;
    ov::ui::UIPlayer* layout_ = nullptr;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    std::vector<std::pair<int, int>> lastDetailList_;
};

// Registers kind 129 with the window factory.
void RegisterStackPopupKind();

}  // namespace ov::tactical_windows
