// GWinResultList: a list of the units a battle leaves to the player, made
// from a side's troops and, in a story game, from the corps: its captured
// troops, hangar units in use and free members. Variant weapons show as
// their base model, and member-only entries as the first stand-in weapon
// the corps owns. Two pairs of lists (entries and their 16-bit marks) are
// kept; the mode flag picks the pair the mark operations work on, and marked
// entries move to the taken list. Nothing on screen builds this window.
#pragma once

#include "app/small_windows.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ov::model {
class KVORDocument;
}

class GWinResultList : public GWinClipping
{
public:
    struct Entry
    {
        int32_t weaponNo = 0;
        int32_t key = -1; // the member's index, -1 none
        std::array<uint8_t, 3> flags{1, 0, 0};
        std::array<uint16_t, 8> values{};
        int32_t armamentSet = 0;
    };
    static constexpr uint16_t kMarkTaken = 0x8000;
    static constexpr uint16_t kMarkSecondFlag = 32769;
    static constexpr int kMemberOnlyWeapon = 9999;

    GWinResultList(int width, int height, int x, int y) : GWinClipping(width, height, x, y) {}
    ~GWinResultList() override = default;

    int ProcessPointer() override { return -1; }
    void Draw(uint32_t time) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override;

    virtual void Refresh() { OnRefresh(); }
    virtual void OnRefresh() {}
    virtual void OnCursorReset() {}
    virtual void ResetCursor();
    virtual void SetCursorPosition(int n) { cursor_ = cursorBase_ + n; }
    virtual void Build(ov::model::KVORDocument& doc, int side, bool corps);
    virtual void MarkEntries();
    virtual void ClearLists();
    virtual bool GetMode() const { return secondMode_; }
    virtual void SetMarks();
    virtual void ClearMarks();
    virtual void MoveMarked();

    void SetMode(bool second) { secondMode_ = second; }
    int GetCursor() const { return cursor_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::vector<uint16_t>& Marks() const { return marks_; }
    const std::vector<Entry>& SecondEntries() const { return secondEntries_; }
    const std::vector<uint16_t>& SecondMarks() const { return secondMarks_; }
    const std::vector<Entry>& TakenEntries() const { return taken_; }
    // Adds an entry to the second pair (mark 1), as a list of another source would.
    void AddSecondEntry(const Entry& e);

    // The variant weapons and the base models they show as.
    static std::span<const std::pair<int, int>> WeaponPairs();
    static int BaseWeapon(int weaponNo);

private:
    std::vector<Entry>& CurrentEntries() { return secondMode_ ? secondEntries_ : entries_; }
    std::vector<uint16_t>& CurrentMarks() { return secondMode_ ? secondMarks_ : marks_; }

    int cursorBase_ = 0;
    int cursor_ = -1;
    uint8_t flag_ = 0;
    std::vector<Entry> entries_;
    std::vector<uint16_t> marks_;
    std::vector<Entry> secondEntries_;
    std::vector<uint16_t> secondMarks_;
    std::vector<Entry> taken_;
    bool secondMode_ = false;
};
