// GWinMerge (the tactical screen's child 45): the confirmation of a merge.
// The giver hands members to the receiver on the target hex; the player
// picks the receiver's member count after the merge between the bounds and
// sees both troops as they are and as they will be. The answer is that count
// (0 on cancel); only the footer's "OK" confirms.
#pragma once

#include "tactical_windows/dialog_rules.h"
#include "tactical_windows/unit_dialog.h"

namespace ov::tactical_windows {

constexpr int TAC_CHILD_MERGE = 45;

class GWinMerge : public TacUnitDialog
{
public:
    GWinMerge(int width, int height, int x, int y);

    int ProcessPointer() override;
    int ProcessPad() override;
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override { SetPos(0, 0); }
    void OnPCFooterCallback(void* footer, int menu, int button, int event, int item) override;

    // The giver (element 0) and the receiver (element 1); owned by the requester.
    virtual void SetTroopPair(ov::model::TroopRecord* const* pair);
    virtual void SetReplyEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    // REQ_MERGE_DIALOG: the request names both troops as four int16 (side code and
    // index of the giver, then of the receiver).
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;

    // The pad pass on a record's newly-pressed mask; the pointer position
    // makes a decide press on an arrow a step.
    int HandleInput(uint32_t pressed);
    int ProcessPressed(uint32_t pressed, int pointerX, int pointerY);
    // 0 left arrow, 1 right arrow, -1 neither.
    int HitTestArrows(int x, int y) const;
    void UpdatePreview();

    int ChosenTotal() const { return chosen_; }
    int MinimumTotal() const { return bounds_.minimum; }
    int MaximumTotal() const { return bounds_.maximum; }
    int Result() const { return result_; }

private:
    ov::model::TroopRecord* pair_[2] = {};
    ov::model::zqCEvent* event_ = nullptr;
    int chosen_ = 0;
    tacdlg::MergeBounds bounds_;
    int result_ = 0;
};

}  // namespace ov::tactical_windows
