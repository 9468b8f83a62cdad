// GWinResultList: a list of the units a battle leaves to the player, made
// from a side's troops and, in a story game, from the corps: its captured
// troops, hangar units in use and free members. Variant weapons show as
// their base model, and member-only entries as the first stand-in weapon
// the corps owns. Two pairs of lists (entries and their 16-bit marks) are
// kept; the mode flag picks the pair the mark operations work on, and marked
// entries move to the taken list. Nothing on screen builds this window.
// A list placed under the results screen hands its cursor requests to that
// screen (its owner); the list's own cursor position is read by GetCursorPosition.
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

namespace ov::tactical_windows {

// Takes a result list's cursor requests: the position n of the list's entries.
class ResultListOwner
{
public:
    virtual void SetCursorPosition(int n) = 0;

protected:
    ~ResultListOwner() = default;
};

class GWinResultList : public ov::app::GWinClipping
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

    GWinResultList(int width, int height, int x, int y) : ov::app::GWinClipping(width, height, x, y) {}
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
    // The cursor position (-1 none), the getter list windows share.
    virtual int GetCursorPosition() const { return cursor_; }
    virtual bool GetMode() const { return secondMode_; }
    virtual void SetMarks();
    virtual void ClearMarks();
    virtual void MoveMarked();
    // Hands the request to the owner's cursor position; nothing without an owner.
    virtual void ForwardCursorPosition(int n);

    // The owner; made without one, the list takes a parent that is an owner
    // when it is created.
    void SetOwner(ResultListOwner* owner) { owner_ = owner; }
    ResultListOwner* GetOwner() const { return owner_; }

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
    ResultListOwner* owner_ = nullptr;
};

}  // namespace ov::tactical_windows
