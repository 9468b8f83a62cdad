/*
 * Keeps an ordered list of piece pointers with a fixed capacity, and answers searches, counts,
 * collections and bulk actions over it. Beside the list, a table per side maps a troop index to
 * the piece's position, so FindByTroop needs no scan; adding, removing and clearing keep list and
 * tables in step. Allocate and SizeSideTables have to run before pieces are added, since a full
 * list refuses a piece and a table that is too short leaves it out. The Collect methods fill a
 * second group with the same pointers, and that group relies on its own tables for cargo lookups.
 * The cursor remembers where stepping through the actable pieces stands.
 */
#include "tactics/unit_group.h"

#include "model/side_record.h"
#include "tactics/action_unit.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "tactics/tac_standins.h"
#include "host/base/log.h"

#include <cstdio>

using namespace ov::app;

namespace ov::tactics {

// Drops the earlier list, but leaves the side tables as they are. A capacity below 1 is refused
// and changes nothing.
bool GUnitGroup::Allocate(int capacity)
{
    if (capacity < 1)
        return false;
    pieces_.assign(size_t(capacity), nullptr);
    capacity_ = capacity;
    count_ = 0;
    return true;
}

void GUnitGroup::Release()
{
    capacity_ = count_ = 0;
    pieces_.clear();
}

void GUnitGroup::SetSideTableLength(int side, int length)
{
    // Every entry is reset to -1 (no piece), even at an unchanged length, so sizing after pieces
    // were added loses their entries.
    if (side >= 0 && side < 8)
        sideTables_[side].assign(size_t(length > 0 ? length : 0), -1);
}

void GUnitGroup::SizeSideTables()
{
    for (int s = 0; s < 8; ++s) {
        int length = 0;
        // A side that takes no part gets an empty table, and lookups for it find nothing.
        if (tacdoc::IsSideTakingPart(s))
            length = tacdoc::TroopTableLength(s);
        SetSideTableLength(s, length);
    }
}

// Gives the position in the list, or -1 both for a troop without a piece and for arguments out of
// range. Unlike FindByTroop it logs nothing.
int GUnitGroup::SideTableEntry(int side, int troopIndex) const
{
    if (side < 0 || side > 7 || troopIndex < 0 || troopIndex >= int(sideTables_[side].size()))
        return -1;
    return sideTables_[side][size_t(troopIndex)];
}

// Refuses a null or removed piece, one with a negative column or row, and any piece once the list
// is full. It doesn't look for duplicates; callers that need that ask IndexOf first.
bool GUnitGroup::Add(GOUnit* p)
{
    if (count_ >= capacity_ || !p || p->IsRemoved())
        return false;
    const HexPos at = p->GetHexPos();
    if (at.col < 0 || at.row < 0)
        return false;
    const int position = count_;
    pieces_[size_t(count_++)] = p;
    // Pieces of the second troop arrays (side codes 100-107) are kept out of
    // the side tables, so side 0's lookups never answer one of them.
    const int side = p->GetSide(), index = p->GetTroopIndex();
    // A piece that fits no table still joins the list: scans find it, FindByTroop doesn't.
    if (side >= 0 && side < 8 && index >= 0 && index < int(sideTables_[side].size()))
        sideTables_[side][size_t(index)] = int16_t(position);
    // The index handed over is the troop index, not the position, so RemoveAt can shift pieces
    // without renumbering them.
    p->SetGroupIndex(index);
    p->SetGroup(this);
    return true;
}

namespace {

// Cargo entry: carried troop index + 1 in the low 15 bits (0: empty), bit 15
// for a troop of side 8.
int CargoTroopIndex(uint16_t entry)
{
    // For example, 0x0003 gives troop 2, 0x8003 also gives 2 but with the side bit set, and 0
    // gives -1.
    return int(entry & 0x7FFF) - 1;
}

} // namespace

// Adds the piece and then, recursively, what it carries, looked up through the side tables of
// source. The result tells only whether the piece itself went in; cargo that finds no room is
// passed over.
bool GUnitGroup::AddWithCargo(GOUnit* piece, const GUnitGroup& source)
{
    // The IndexOf test also ends the recursion if cargo entries lead back to a piece already
    // added.
    if (!piece || IndexOf(piece) >= 0 || !Add(piece))
        return false;
    for (const uint16_t entry : piece->GetSnapshot().cargo) {
        if (CargoTroopIndex(entry) < 0)
            continue;
        // FindByTroop answers null for side 8, so an entry with bit 15 set adds nothing here.
        const int side = (entry & 0x8000) ? 8 : piece->GetSide();
        if (GOUnit* carried = source.FindByTroop(side, CargoTroopIndex(entry)))
            AddWithCargo(carried, source);
    }
    return true;
}

GOUnit* GUnitGroup::FindCargo(const GOUnit* piece, int n) const
{
    if (!piece || n < 0 || n > 7 || !piece->GetSnapshot().CarriesTroops())
        return nullptr;
    const uint16_t entry = piece->GetSnapshot().cargo[size_t(n)];
    if (CargoTroopIndex(entry) < 0 || (entry & 0x8000))
        return nullptr;
    return FindByTroop(piece->GetSide(), CargoTroopIndex(entry));
}

GOUnit* GUnitGroup::FindAt(int col, int row, int layer) const
{
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        const HexPos at = p ? p->GetHexPos() : HexPos{};
        if (p && !p->IsRemoved() && at.col == col && at.row == row && p->GetLayer() == layer)
            return p;
    }
    return nullptr;
}

// Appends to out without clearing it; out must have been allocated, and pieces beyond its capacity
// are dropped silently.
void GUnitGroup::CollectAt(GUnitGroup& out, int col, int row) const
{
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        if (p && !p->IsRemoved() && p->GetColumn() == col && p->GetRow() == row)
            out.Add(p);
    }
}

void GUnitGroup::CollectAtHex(GUnitGroup& out, const HexPos& hex) const
{
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        if (p && !p->IsRemoved() && p->GetHexPos() == hex)
            out.Add(p);
    }
}

GOUnit* GUnitGroup::NthOnMap(int n) const
{
    // The count in n goes down only at pieces on the map, because the tests before it
    // short-circuit; n = 0 gives the first of them.
    for (int i = 0; i < count_; ++i)
        if (pieces_[size_t(i)] && pieces_[size_t(i)]->IsOnMap() && n-- == 0)
            return pieces_[size_t(i)];
    return nullptr;
}

// Picks the piece with the lowest layer on the hex, passing over those whose valueD isn't 0.
GOUnit* GUnitGroup::PickAtHex(const HexPos& hex) const
{
    GOUnit* best = nullptr;
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        const HexPos at = p ? p->GetHexPos() : HexPos{};
        if (!p || p->IsRemoved() || at.col != hex.col || at.row != hex.row || p->GetSnapshot().valueD != 0)
            continue;
        if (!best || p->GetLayer() <= best->GetLayer())
            best = p; // ties go to the later piece
    }
    return best;
}

GOUnit* GUnitGroup::FindByTroop(int side, int troopIndex) const
{
    if (side < 0 || side > 7)
        return nullptr;
    if (troopIndex < 0 || troopIndex >= int(sideTables_[side].size())) {
        OV_LOG_WARN("tactics", "no piece for troop %d of side %d", troopIndex, side);
        return nullptr;
    }
    return At(sideTables_[side][size_t(troopIndex)]);
}

GOUnit* GUnitGroup::FindById(int id) const
{
    for (int i = 0; i < count_; ++i)
        if (pieces_[size_t(i)] && pieces_[size_t(i)]->GetUnitId() == id)
            return pieces_[size_t(i)];
    return nullptr;
}

int GUnitGroup::IndexOf(const GOUnit* piece) const
{
    for (int i = 0; i < count_; ++i)
        if (pieces_[size_t(i)] == piece)
            return i;
    return -1;
}

GOUnit* GUnitGroup::PickRandom() const
{
    // The test for an empty group also keeps the modulo from dividing by zero.
    return count_ ? At(TacRand() % count_) : nullptr;
}

void GUnitGroup::Remove(GOUnit* piece)
{
    // Runs from the end because RemoveAt moves the later pieces down: the positions still to be
    // visited stay valid, and a piece listed twice goes completely.
    for (int i = count_ - 1; i >= 0; --i)
        if (pieces_[size_t(i)] == piece)
            RemoveAt(i, false);
}

void GUnitGroup::RemoveAt(int i, bool release)
{
    if (i < 0 || i >= count_)
        return;
    // Has to come before the shift, which overwrites this slot.
    if (release && pieces_[size_t(i)])
        pieces_[size_t(i)]->ReleaseFromPool();
    for (int k = i; k + 1 < count_; ++k)
        pieces_[size_t(k)] = pieces_[size_t(k) + 1];
    pieces_[size_t(--count_)] = nullptr;
    // The tables hold positions, so they follow the shift. Removing position 2 turns an entry of 2
    // into -1 and 5 into 4, while 1 and -1 stay.
    for (auto& table : sideTables_)
        for (int16_t& e : table) {
            if (e == i)
                e = -1;
            else if (e > i)
                --e;
        }
}

// Scans the list instead of the side table, so it also reaches pieces that have no table entry.
// Only the first match goes.
void GUnitGroup::RemoveByTroop(int side, int troopIndex)
{
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        if (p && p->GetSide() == side && p->GetTroopIndex() == troopIndex) {
            RemoveAt(i, false);
            return;
        }
    }
}

// Capacity and table lengths stay, so the group can be filled again without Allocate or
// SizeSideTables.
void GUnitGroup::Clear()
{
    std::fill(pieces_.begin(), pieces_.end(), nullptr);
    count_ = 0;
    for (auto& table : sideTables_)
        std::fill(table.begin(), table.end(), int16_t(-1));
}

bool GUnitGroup::AnyOtherAnimating(const GOUnit* except) const
{
    for (int i = 0; i < count_; ++i) {
        const GOUnit* p = pieces_[size_t(i)];
        if (p && p != except && p->IsAnimating())
            return true;
    }
    return false;
}

GOUnit* GUnitGroup::NextActable(int side)
{
    // Starts behind the cursor and comes to the cursor's own piece last: with 4 pieces and the
    // cursor at 2 the order is 3, 0, 1, 2. The modulo also copes with a cursor left past the end
    // by removals.
    for (int k = 1; k <= count_; ++k) {
        const int i = (cursor_ + k) % count_;
        GOUnit* p = pieces_[size_t(i < 0 ? i + count_ : i)];
        if (p && p->GetSide() == side && p->CanAct()) {
            cursor_ = IndexOf(p);
            return p;
        }
    }
    return nullptr;
}

GOUnit* GUnitGroup::PrevActable(int side)
{
    for (int k = 1; k <= count_; ++k) {
        // An unset (negative) cursor counts as one past the end, so the search begins at the last
        // piece. With 4 pieces and the cursor at 0, k = 1 gives -1, which wraps to 3.
        int i = ((cursor_ < 0 ? count_ : cursor_) - k) % count_;
        if (i < 0)
            i += count_;
        GOUnit* p = pieces_[size_t(i)];
        if (p && p->GetSide() == side && p->CanAct()) {
            cursor_ = i;
            return p;
        }
    }
    return nullptr;
}

int GUnitGroup::SetCursorTo(const GOUnit* piece)
{
    const int i = IndexOf(piece);
    if (i >= 0)
        cursor_ = i;
    return i;
}

void GUnitGroup::CollectSide(GUnitGroup& out, int side) const
{
    // Unlike CollectAt, this replaces what out held; out keeps its own capacity, and the first
    // refused Add ends the collection.
    out.Clear();
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        if (p && p->GetSide() == side && !p->IsRemoved() && !out.Add(p))
            return;
    }
}

// Fills out with the pieces on a hex that take accepts, each carrier followed by its cargo. Cargo
// comes along without being asked about by take.
template <typename Take> void GUnitGroup::CollectTakenAt(GUnitGroup& out, int col, int row, Take take) const
{
    GUnitGroup here;
    // Needed before CollectAt: AddWithCargo finds carried pieces through these tables, and so only
    // those on the same hex.
    here.SizeSideTables();
    if (count_ < 1 || !here.Allocate(count_) || !out.Allocate(count_))
        return;
    CollectAt(here, col, row);
    for (int i = 0; i < here.GetCount(); ++i) {
        GOUnit* p = here.At(i);
        if (!p || p->IsRemoved())
            break;
        // A piece that already came in as cargo of an earlier carrier isn't added twice.
        if (!take(*p) || out.IndexOf(p) >= 0)
            continue;
        if (p->GetSnapshot().CarriesTroops())
            out.AddWithCargo(p, here);
        else
            out.Add(p);
    }
}

void GUnitGroup::CollectBasedAt(GUnitGroup& out, int col, int row) const
{
    CollectTakenAt(out, col, row, [](const GOUnit& p) { return (p.GetSnapshot().flags & 0x8) != 0; });
}

void GUnitGroup::CollectEnterableAt(GUnitGroup& out, int col, int row) const
{
    CollectTakenAt(out, col, row, [col, row](const GOUnit& p) {
        return tac_standin::canEnterBaseAt(p.GetSide(), p.GetTroopIndex(), col, row);
    });
}

int GUnitGroup::CountSide(int side) const
{
    int n = 0;
    for (int i = 0; i < count_; ++i)
        n += pieces_[size_t(i)] && pieces_[size_t(i)]->GetSide() == side && !pieces_[size_t(i)]->IsRemoved();
    return n;
}

int GUnitGroup::CountOnMap(int side) const
{
    int n = 0;
    for (int i = 0; i < count_; ++i) {
        const GOUnit* p = pieces_[size_t(i)];
        n += p && !p->IsRemoved() && p->IsOnMap() && (side == -1 || p->GetSide() == side);
    }
    return n;
}

int GUnitGroup::CountIncluded(int side) const
{
    int n = 0;
    for (int i = 0; i < count_; ++i) {
        const GOUnit* p = pieces_[size_t(i)];
        n += p && !p->IsRemoved() && !p->IsExcluded() && (side == -1 || p->GetSide() == side);
    }
    return n;
}

// Gives the position of the n-th included piece after start. With matches at 3, 5 and 8, n = 2
// gives 5 and n = 7 gives the last, 8; without a match the answer is 0.
int GUnitGroup::FindIncludedAfter(int start, int n, int side) const
{
    int last = 0, seen = 0;
    for (int i = start + 1; i < count_; ++i) {
        const GOUnit* p = pieces_[size_t(i < 0 ? 0 : i)];
        if (i < 0 || !p || p->IsRemoved() || p->IsExcluded() || (side != -1 && p->GetSide() != side))
            continue;
        last = i;
        if (++seen == n)
            return i;
    }
    return last;
}

void GUnitGroup::ApplyFilter(const UnitFilter& f)
{
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        if (!p)
            continue;
        const int layer = p->GetLayer();
        // Layers 1 to 5 map to bits 0 to 4, so layer 3 tests the value 4; other layers are
        // excluded.
        bool included = layer >= 1 && layer <= 5 && (f.layers & (1 << (layer - 1)));
        // A type mask that isn't zero replaces the layer decision rather than narrowing it. Types
        // from 48 up are then excluded.
        if (f.unitTypes) {
            const int type = p->GetSnapshot().weapon.unitType;
            included = type < 48 && (f.unitTypes >> type & 1);
        }
        p->SetExcluded(!included);
    }
}

void GUnitGroup::EndActionsOnMap(int side)
{
    for (int i = 0; i < count_; ++i) {
        GOUnit* p = pieces_[size_t(i)];
        if (p && p->IsOnMap() && (side == -1 || p->GetSide() == side))
            p->EndAction();
    }
}

void GUnitGroup::ReleaseAll()
{
    for (int i = 0; i < count_; ++i)
        if (pieces_[size_t(i)])
            pieces_[size_t(i)]->ReleaseFromPool();
    Clear();
}

void GUnitGroup::MirrorAll()
{
    for (int i = 0; i < count_; ++i)
        if (pieces_[size_t(i)] && pieces_[size_t(i)]->IsPlacedOnMap(true))
            pieces_[size_t(i)]->MirrorPlacement();
}

bool GUnitGroup::IsShown(const GOUnit* p, const uint8_t* visibility) const
{
    if (!p || !p->IsPlacedOnMap(true) || !p->IsHexTop() || p->IsRemoved() || !p->IsOnMap())
        return false;
    const HexPos at = p->GetHexPos();
    // The map is stored row by row, and the cell must be exactly 16: 17, with bit 0 set as well,
    // doesn't count. Without a map, or off the grid, only the viewing side's pieces are shown.
    const bool visible = visibility && at.col >= 0 && at.col < TAC_GRID && at.row >= 0 && at.row < TAC_GRID &&
                         visibility[at.row * TAC_GRID + at.col] == 16;
    return visible || p->GetSide() == tacdoc::ViewSide();
}

void GUnitGroup::DrawVisibleUnits(GDraw* draw, const uint8_t* visibility) const
{
    for (int i = 0; i < count_; ++i)
        if (IsShown(pieces_[size_t(i)], visibility))
            pieces_[size_t(i)]->Draw(draw, false);
}

// Uses the same test as DrawVisibleUnits, so given the same visibility map, names go with the
// pieces drawn.
void GUnitGroup::DrawVisibleUnitNames(void (*drawText)(float, float, const char*, void*), void* context,
                                      const uint8_t* visibility) const
{
    for (int i = 0; i < count_; ++i)
        if (IsShown(pieces_[size_t(i)], visibility))
            pieces_[size_t(i)]->DrawName(drawText, context);
}

}  // namespace ov::tactics
