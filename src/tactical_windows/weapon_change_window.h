// GWinWeaponChange (window kind 90, the tactical screen's child 11): the
// choice of a troop's armament pack. It shows the pack under the cursor (the
// five slots' full ammunition, fuel, range, a further value and the change
// cost) and answers the chosen pack, or the troop's own pack on a cancel.
// The arrows step over usable packs only; only the footer's "OK" confirms.
#pragma once

#include "tactical_windows/unit_dialog.h"

#include <array>

namespace ov::tactical_windows {

constexpr int KIND_WEAPON_CHANGE = 90;

class GWinWeaponChange : public TacUnitDialog
{
public:
    GWinWeaponChange(int width, int height, int x, int y);

    int ProcessPointer() override;
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override;
    void OnPCFooterCallback(void* footer, int menu, int button, int event, int item) override;

    virtual void ShowPack(int pack);
    virtual void SetTroop(ov::model::TroopRecord* troop);
    virtual int GetChosenPack() const { return chosenPack_; }
    virtual void SetEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    virtual int HandlePackPad(uint32_t pressed);
    // REQ_ARMAMENT: side code in the low, troop index in the high 16 bits.
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;

    // The pad pass: a decide press selects the pack column under the pointer.
    int ProcessPressed(uint32_t pressed, int pointerX, int pointerY);
    int CursorPack() const { return cursorPack_; }
    int PackCount() const { return packCount_; }
    // The change cost of a pack for the troop (0 without rule option 7).
    int ChangeCost(int pack) const;

private:
    std::array<bool, 4> Usable() const;
    int cursorPack_ = 0, chosenPack_ = 0;
    ov::model::TroopRecord* troop_ = nullptr;
    ov::model::zqCEvent* event_ = nullptr;
    bool closeRequest_ = false;
    int packCount_ = 0;
    bool isOpen_ = false;
};

}  // namespace ov::tactical_windows
