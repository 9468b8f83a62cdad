/*
 * Manages a corps's units and members for the organisation screens: it lists them, moves members
 * between units, places troops on a hex, and equips or sells items. Setup stores the mode, side
 * and hex and tidies the corps; SetView then fills group_ or the production list, and FilterView
 * marks what is shown. Unit actions take an index into the shown rows, and several also need
 * selected_, so SelectUnit comes before them. group_ holds pointers to corps records or to
 * temporary copies in tempUnits_. A weaponless record without a member, freeSlot_, receives
 * members who have no weapon, and code that fills it makes a new one.
 */
#include "home/organize.h"

#include "host/base/log.h"
#include "model/campaign_globals.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/sjis_strings.h"
#include "model/skill_bonus.h"
#include "model/troop_create.h"
#include "model/troop_record.h"
#include "rules/corps/corps_funds.h"

#include <algorithm>

namespace ov::home {

using model::CharacterRecord;
using model::CorpsUnitRecord;
using model::TroopRecord;
using model::WeaponInfo_t;

namespace {

constexpr const char* kLog = "organize";
// Character numbers below 500 are individuals with a roster record to maintain. DismissMember just
// clears higher numbers from the unit, without touching the roster.
constexpr int kIndividualLimit = 500;
// BuildProductionList lists a weapon, or its alternative, only when this bit is set in the
// weapon's flags.
constexpr uint16_t kProducibleFlag = 0x800;
constexpr int kItemRecords = 255;
// Indexed by route: entry 1 for route 1, entry 0 for any other value. Deploy removes a corps unit
// with this weapon, rather than keeping it, when its member leaves for the map in a story game.
constexpr int kRouteStarter[2] = {3801, 3840};

// Shared by every COrganize object, since it is not part of the class.
TacticalTurnQuery g_turnQuery = nullptr;

// Clamps before narrowing: 260 becomes 255 and -3 becomes 0, where a plain cast to uint8_t would
// wrap 260 round to 4.
uint8_t ClampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

} // namespace

void SetTacticalTurnQuery(TacticalTurnQuery query)
{
    g_turnQuery = query;
}

// Gives -1 while no query has been set, so callers need no check of their own.
int GetTacticalTurn()
{
    return g_turnQuery ? g_turnQuery() : -1;
}

COrganize::COrganize(model::KVORDocument& doc) : doc_(doc)
{
    // group_ keeps pointers into this vector, so it must not reallocate while it fills. The
    // reserve matches the limit of 301 in AddTempUnit, and clearing the vector keeps its capacity.
    tempUnits_.reserve(301);
}

// ---------------------------------------------------------------- set-up

void COrganize::Setup(int mode, int side, int col, int row)
{
    selected_ = freeSlot_ = nullptr;
    placedTroop_ = nullptr;
    entries_ = nullptr;
    corps_ = &doc_.corps().getCorpsInfo();
    mode_ = mode;
    side_ = side;
    col_ = col;
    row_ = row;
    selectedMember_ = -1;
    deploySet_ = 0;
    viewFlag_ = 0;
    group_.Clear();
    tempUnits_.clear();
    production_.clear();
    shownProduction_.clear();
    InitMyCorps();
    // No view is chosen yet; the lists stay empty until SetView is called.
    view_ = -1;
    detail_ = UnitDetailRecord();
}

// Prepares for a list of troop entries owned by the caller, which must outlive its use here.
// Unlike Setup it leaves the corps records as they are. Mode 5 matches no case in CollectUnits, so
// the entries are reached through view 5 of FilterView and the entry queries.
void COrganize::SetupTroopList(int side, std::vector<TroopEntry>* entries)
{
    selected_ = freeSlot_ = nullptr;
    placedTroop_ = nullptr;
    corps_ = &doc_.corps().getCorpsInfo();
    side_ = side;
    mode_ = 5;
    view_ = 1;
    entries_ = entries;
    group_.Clear();
}

void COrganize::LogCorps() const
{
    for (int i = 0; i < model::kCorpsUnitCapacity; ++i) {
        const CorpsUnitRecord& u = corps_->units[size_t(i)];
        // GetName can return null, and %s needs a real string, hence the empty fallback.
        if (u.inUse)
            OV_LOG_DEBUG(kLog, "%d %u %d %s %d", i, u.key, u.weaponNo, u.GetName() ? u.GetName() : "",
                         u.GetCharacterIndex());
    }
}

// The definition of a free slot: a record in use that has neither a weapon nor a member. Giving it
// a member is enough to end that state, which is why each Tie to freeSlot_ is followed by
// MakeFreeSlot.
bool COrganize::IsFreeSlot(const CorpsUnitRecord* u) const
{
    return u && u->inUse && u->weaponNo == kWeaponless && !u->HasMember();
}

// Takes the first match in record order, or leaves freeSlot_ null when there is none.
void COrganize::FindFreeSlot()
{
    freeSlot_ = nullptr;
    for (CorpsUnitRecord& u : corps_->units)
        if (IsFreeSlot(&u)) {
            freeSlot_ = &u;
            return;
        }
}

// Adds a weaponless record and then searches from the start, so the result may be an older free
// slot with a lower index. It is null if the record could not be added and no other slot is free.
CorpsUnitRecord* COrganize::MakeFreeSlot()
{
    corps_->AddUnit(doc_, kWeaponless, -1, -1);
    FindFreeSlot();
    return freeSlot_;
}

void COrganize::RemoveUnit(CorpsUnitRecord* u)
{
    if (!u)
        return;
    // The index comes from pointer arithmetic, so u must point into corps_->units and not to a
    // temporary record from tempUnits_.
    const int index = int(u - corps_->units.data());
    corps_->ClearHangarUnit(index);
    // The cleared record may be reused for another unit, so neither pointer may go on referring to
    // it.
    if (freeSlot_ == u)
        freeSlot_ = nullptr;
    if (selected_ == u)
        selected_ = nullptr;
}

void COrganize::Tie(CorpsUnitRecord& u, int member)
{
    u.AssignCharacter(doc_, member);
}

// Null has two meanings here: the unit has no member, or the corps has no character record for the
// member's number. Callers that must tell them apart also ask HasMember.
CharacterRecord* COrganize::MemberOf(const CorpsUnitRecord* u) const
{
    return u && u->HasMember() ? corps_->GetCharacter(u->GetCharacterIndex()) : nullptr;
}

// Brings the records into a consistent state in a fixed order: broken units are reset, leftover
// free slots are cleared, riders are marked aboard, and enlisted members without a unit then get a
// weaponless one. The last step relies on the aboard marks of the one before it, or a rider would
// receive a second record.
void COrganize::InitMyCorps()
{
    OV_LOG_DEBUG(kLog, "COrganize::InitMyCorps Before");
    LogCorps();
    for (CorpsUnitRecord& u : corps_->units)
        if (u.inUse && (u.weaponNo == 0 || !u.GetName()))
            corps_->ResetUnitByKey(u.key);
    for (int i = 0; i < model::kCorpsUnitCapacity; ++i) {
        CorpsUnitRecord& u = corps_->units[size_t(i)];
        if (IsFreeSlot(&u)) {
            // Items go back to stock before the record is cleared; the other way round they would
            // be lost with it.
            UnequipUnit(&u);
            corps_->ClearHangarUnit(i);
            OV_LOG_DEBUG(kLog, "Del %d", i);
        }
    }
    for (CorpsUnitRecord& u : corps_->units)
        if (u.inUse && u.HasMember() && u.GetCharacterIndex() < kIndividualLimit)
            if (CharacterRecord* c = corps_->GetCharacter(u.GetCharacterIndex()))
                c->SetAboard();
    for (int i = 0; i < kIndividualLimit; ++i) {
        CharacterRecord& c = corps_->characters[size_t(i)];
        if (!c.HasName() || c.number >= kIndividualLimit || !c.IsEnlisted())
            continue;
        OV_LOG_DEBUG(kLog, "[%3d] ride %d dead %d sally %d %s", i, c.IsAboard(), c.IsDead(), c.IsSortied(),
                     c.name.data());
        // Someone aboard already has a unit, and the dead and fallen get none.
        if (c.IsAboard() || c.IsDead() || c.IsFallen())
            continue;
        const uint16_t none[8] = {};
        // The mark follows only a successful add. With no record left, the member stays off board
        // and is tried again at the next Setup.
        if (corps_->AddUnitWithValues(doc_, kWeaponless, i, none) >= 0)
            c.SetAboard();
    }
    freeSlot_ = nullptr;
    // These modes work with a free slot. In the others freeSlot_ stays null, so CollectUnits adds
    // no such row.
    if (mode_ == 2 || mode_ == 4 || mode_ == 6)
        MakeFreeSlot();
    OV_LOG_DEBUG(kLog, "COrganize::InitMyCorps After");
}

// ---------------------------------------------------------------- views

int COrganize::UnitLayer(const CorpsUnitRecord* u) const
{
    return u ? doc_.tables().getWeaponInfo(u->weaponNo).layer : -1;
}

// A restriction of 0 means none; otherwise it is the permitted unit type plus one, so a value of 3
// admits only type 2. Without a character there is nothing to restrict, and the answer is true.
bool COrganize::MemberAllows(const CharacterRecord* c, int layer, int unitType) const
{
    if (!c)
        return true;
    const int restriction = c->GetTypeRestriction();
    return c->CanUseLayer(layer) && (restriction == 0 || restriction == unitType + 1);
}

bool COrganize::QualifiesForHex(const CorpsUnitRecord& u) const
{
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(u.weaponNo);
    const int land = doc_.getHexLandId(col_, row_);
    // In a story game this land type skips the movement tests: every weapon qualifies except those
    // of layers 4 and 5.
    if (doc_.turn().isStory() && land == 42)
        return w.layer != 4 && w.layer != 5;
    // As in RemoveUnit, u must be one of the corps's own records for this index to be right.
    const int index = int(&u - corps_->units.data());
    if (model::CanCorpsUnitEnterLand(doc_, index, col_, row_, doc_.tables().getLandInfo(land).layerMask[2]))
        return true;
    // A unit that cannot enter the hex itself still qualifies if it can move onto at least one of
    // the six neighbours. A move cost of 0 means the land is closed to that move type.
    for (int d = 0; d < 6; ++d) {
        const model::HexPos n = doc_.map().neighbour(col_, row_, d);
        if (n.col < 0 || !doc_.map().isInsideMap(n.col, n.row))
            continue;
        const model::LandRecord& l = doc_.tables().getLandInfo(doc_.getHexLandId(n.col, n.row));
        if (w.moveType < model::kMoveTypeCount && l.moveCost[w.moveType] != 0)
            return true;
    }
    return false;
}

bool COrganize::AddTempUnit(const CorpsUnitRecord& u)
{
    // Refusing the 302nd record keeps the vector within its reserved capacity, so the pointers
    // already in group_ stay valid.
    if (tempUnits_.size() >= 301)
        return false;
    tempUnits_.push_back(u);
    return group_.Add(&tempUnits_.back());
}

// Rebuilds group_ from the corps units, then adds temporary records for the two lists that do not
// come from corps units: troops placed this turn and weapons in stock. Indices and temporary
// pointers from an earlier call no longer hold afterwards.
void COrganize::CollectUnits()
{
    group_.Clear();
    tempUnits_.clear();
    const bool flag = viewFlag_ != 0;
    const int turn = GetTacticalTurn();
    for (CorpsUnitRecord& u : corps_->units) {
        // The free slot is left out here and added after sorting, so that it stands last.
        if (!u.inUse || &u == freeSlot_)
            continue;
        const bool member = u.HasMember();
        const bool weaponless = IsWeaponless(&u);
        const CharacterRecord* c = MemberOf(&u);
        // A protected member may not be released. A member whose number has no character record
        // counts as releasable.
        const bool releasable = member && !(c && c->IsProtected());
        bool add = false;
        switch (mode_) {
        // Units with a member that can enter the target hex or one of its neighbours.
        case 0:
            add = member && QualifiesForHex(u);
            break;
        // Stricter than mode 0: the member needs a character record, must not have sortied this
        // turn, and the weapon must be able to move on the target hex itself.
        case 1: {
            const WeaponInfo_t& w = doc_.tables().getWeaponInfo(u.weaponNo);
            const model::LandRecord& land = doc_.tables().getLandInfo(doc_.getHexLandId(col_, row_));
            add = member && c && c->GetLastSortieTurn() != turn && w.moveType < model::kMoveTypeCount &&
                  land.moveCost[w.moveType] != 0;
            break;
        }
        // With the flag set, the list narrows to what can be given up: releasable members in view
        // 0, armed units in view 1. Without it, view 1 still hides weaponless units while the
        // other views take everything.
        case 2:
            if (flag)
                add = (view_ == 0 && releasable) || (view_ == 1 && !weaponless);
            else
                add = view_ == 1 ? !weaponless : true;
            break;
        case 3:
            add = !flag && ((view_ == 0 && weaponless && member) || (view_ == 1 && !weaponless));
            break;
        // View 1 offers members who have no weapon, and view 0 those who may be released. View 2
        // gets its rows from the troop loop further down.
        case 4:
            add = (view_ == 1 && weaponless && member) || (view_ == 0 && releasable);
            break;
        case 6:
            add = flag && view_ == 3 && !weaponless;
            break;
        default:
            break;
        }
        if (add)
            group_.Add(&u);
    }
    if (mode_ == 4 && view_ == 2) {
        // The side's troops placed this turn in the base at the target hex.
        for (int i = 0; i < doc_.sides().getTroopCount(side_); ++i) {
            TroopRecord& t = doc_.sides().getTroop(side_, i);
            if (!t.IsValid() || !(t.flags & model::TROOP_PLACED_THIS_TURN) || !t.IsInBase() ||
                t.col != col_ || t.row != row_)
                continue;
            // A troop is not a corps unit, so its values are copied into a temporary record that
            // the list can show. Changing this record does not change the troop.
            CorpsUnitRecord r;
            r.key = t.unitDefNo1; // the troop's number finds it again
            r.inUse = 1;
            r.nameKind = 2;
            model::CopySjisTruncated(r.ownName.data(), 128, t.name.data());
            r.weaponNo = t.weaponNo;
            r.armamentSet = t.armamentSet;
            r.ammo = t.ammo;
            r.fuel = t.fuel;
            r.characterIndex1 = t.characterNo1;
            r.equipment = t.equipment;
            r.members = t.members;
            r.memberSlots = t.memberSlots;
            AddTempUnit(r);
        }
    }
    // Stock weapons are only numbers, so each one gets a temporary record to stand for it. Entries
    // of 0 are empty places.
    if (mode_ == 6 && !flag) {
        const int cat = stockCategory_;
        bool freeAdded = false;
        for (int32_t number : corps_->ownedWeapons.categoryList[size_t(cat)]) {
            if (number == 0) {
                // The free slot stands once for the empty entries.
                if (freeSlot_ && !freeAdded)
                    group_.Add(freeSlot_);
                freeAdded = true;
                continue;
            }
            const WeaponInfo_t& w = doc_.tables().getWeaponInfo(number);
            CorpsUnitRecord r;
            r.key = uint32_t(number);
            r.inUse = 1;
            r.TakeWeapon(doc_, w, -1);
            // Set after TakeWeapon so that these values stand whatever that call wrote.
            r.nameKind = 3;
            r.weaponNo = uint16_t(number);
            AddTempUnit(r);
        }
    }
    group_.SortByType(doc_);
    if (view_ == 0)
        group_.SortByMember();
    // Added after both sorts to keep it at the end. View 3 is excluded because the stock loop may
    // already have added the slot.
    if (view_ != 3 && freeSlot_ && !flag)
        group_.Add(freeSlot_);
    FilterView(6);
}

void COrganize::SetView(int view, int flag)
{
    view_ = view;
    viewFlag_ = flag;
    if (view == 4)
        BuildProductionList();
    else if (view == 5)
        FilterView(6);
    else if (view >= 0 && view <= 3)
        CollectUnits();
}

// Changes which rows are shown, not which are collected, so it can be called again with another
// layer. Layer 6 means no layer limit; otherwise the weapon's layer must match exactly.
void COrganize::FilterView(int layer)
{
    auto layerOk = [&](int l) { return layer == 6 || layer == l; };
    // Outside mode 0 the selected unit's member limits the weapons on offer in views 1 and 4. With
    // nobody selected this is null, and MemberAllows then accepts everything.
    const CharacterRecord* restrict = (mode_ != 0 && selected_) ? MemberOf(selected_) : nullptr;
    switch (view_) {
    case 0:
        for (int i = 0; i < group_.Count(); ++i) {
            const CorpsUnitRecord* u = group_.At(i);
            group_.SetShown(i, u->HasMember() || IsWeaponless(u));
        }
        break;
    case 1:
        for (int i = 0; i < group_.Count(); ++i) {
            const CorpsUnitRecord* u = group_.At(i);
            const WeaponInfo_t& w = doc_.tables().getWeaponInfo(u->weaponNo);
            group_.SetShown(i, MemberAllows(restrict, w.layer, w.unitType) && layerOk(w.layer));
        }
        break;
    case 2:
        for (int i = 0; i < group_.Count(); ++i) {
            const CorpsUnitRecord* u = group_.At(i);
            // The free slot has no member and would fail the second test, so it is let through
            // first.
            group_.SetShown(i, IsFreeSlot(u) || (u->HasMember() && layerOk(UnitLayer(u))));
        }
        break;
    case 3:
        for (int i = 0; i < group_.Count(); ++i) {
            const CorpsUnitRecord* u = group_.At(i);
            group_.SetShown(i, IsFreeSlot(u) || doc_.tables().getWeaponInfo(u->weaponNo).GetLayerGroup() ==
                                                    stockCategory_);
        }
        break;
    case 4:
        shownProduction_.clear();
        for (uint16_t number : production_) {
            const WeaponInfo_t& w = doc_.tables().getWeaponInfo(number);
            // Mode 2 lists weapons without regard to the selected member; only the layer counts
            // there.
            if ((mode_ == 2 || MemberAllows(restrict, w.layer, w.unitType)) && layerOk(w.layer))
                shownProduction_.push_back(number);
        }
        break;
    case 5:
        if (!entries_)
            break;
        for (TroopEntry& e : *entries_) {
            e.shown = 0;
            const CharacterRecord* c = e.member >= 0 ? corps_->GetCharacter(e.member) : nullptr;
            // A protected member whose weapon was taken by RemoveEntry stays in the list but is
            // hidden.
            const bool keptAside = c && c->IsProtected() && e.weapon == kWeaponless;
            if (!e.removed && !keptAside && layerOk(doc_.tables().getWeaponInfo(e.weapon).layer))
                e.shown = 1;
        }
        break;
    default:
        break;
    }
}

// Gathers the weapons that can be produced, each followed by its alternative if that qualifies,
// then sorts by unit type. A story game reads the corps's own weapon table, other games the table
// of the side.
void COrganize::BuildProductionList()
{
    production_.clear();
    const bool corpsGame = doc_.turn().isStory();
    const model::SideWeaponTable& table =
        corpsGame ? corps_->ownedWeapons : doc_.sides().getSideWeaponTable(side_);
    // One bit per layer: a weapon of layer 2 needs bit value 4. Mode 4 takes the mask from the
    // target hex, while 0x3F admits layers 0 to 5.
    const int allowed = mode_ == 4 ? doc_.getPlaceableLayerMask(col_, row_, side_, true) : 0x3F;
    auto usable = [&](int number) {
        if (!doc_.tables().isWeaponKnown(number))
            return false;
        const WeaponInfo_t& w = doc_.tables().getWeaponInfo(number);
        return (w.flags & kProducibleFlag) && (allowed & (1 << w.layer));
    };
    for (int number = 0; number <= 9999 && int(production_.size()) < kProductionListLimit; ++number) {
        if (!table.IsOffered(number) || !doc_.tables().isWeaponKnown(number))
            continue;
        // In a story game being offered is not enough: the corps must also have the weapon's bit
        // set and own the weapon.
        if (corpsGame && !(corps_->TestWeaponBit(number) && corps_->HasOwnedWeapon(doc_, number)))
            continue;
        if (!usable(number))
            continue;
        production_.push_back(uint16_t(number));
        const WeaponInfo_t& w = doc_.tables().getWeaponInfo(number);
        // The target is stored plus one, so 121 refers to weapon 120. A stored 0 gives -1, and the
        // test below rejects it as no alternative. The list limit is tested again there because
        // the weapon itself has just taken a place.
        const int alt = int(w.upgradeTarget) - 1;
        // The alternative only needs the production flag: it is the same unit changed.
        if (alt > 0 && doc_.tables().isWeaponKnown(alt) &&
            (doc_.tables().getWeaponInfo(alt).flags & kProducibleFlag) &&
            int(production_.size()) < kProductionListLimit &&
            doc_.tables().getWeaponInfo(alt).sets[0].moveRange <= w.sets[0].moveRange)
            production_.push_back(uint16_t(alt));
    }
    // A stable sort keeps the order of gathering within a unit type, so an alternative of the same
    // type stays behind its weapon.
    std::stable_sort(production_.begin(), production_.end(), [&](uint16_t a, uint16_t b) {
        return doc_.tables().getWeaponInfo(a).unitType < doc_.tables().getWeaponInfo(b).unitType;
    });
    FilterView(6);
}

// ---------------------------------------------------------------- queries

const WeaponInfo_t* COrganize::GetUnitWeapon(int n) const
{
    const CorpsUnitRecord* u = group_.ShownAt(n);
    return u && doc_.tables().isWeaponKnown(u->weaponNo) ? &doc_.tables().getWeaponInfo(u->weaponNo)
                                                         : nullptr;
}

// Here n counts shown rows, not positions in group_, so the result changes with the filter. -1
// means there is no such row.
int COrganize::GetUnitWeaponNumber(int n) const
{
    const CorpsUnitRecord* u = group_.ShownAt(n);
    return u ? u->weaponNo : -1;
}

bool COrganize::HasRealWeapon(int n) const
{
    const CorpsUnitRecord* u = group_.ShownAt(n);
    return u && !IsWeaponless(u);
}

int COrganize::GetListWeaponNumber(int n) const
{
    return n >= 0 && n < int(shownProduction_.size()) ? shownProduction_[size_t(n)] : -1;
}

const WeaponInfo_t* COrganize::GetListWeapon(int n) const
{
    const int number = GetListWeaponNumber(n);
    return number >= 0 ? &doc_.tables().getWeaponInfo(number) : nullptr;
}

int COrganize::GetFunds() const
{
    // Modes 2 and 6 spend the corps's money, the other known modes the side's. Before the first
    // set-up corps_ may be null, which counts as no funds.
    if (mode_ == 2 || mode_ == 6)
        return corps_ ? corps_->funds : 0;
    if (mode_ >= 0 && mode_ <= 5)
        return doc_.sides().getSide(side_).funds;
    return 0;
}

bool COrganize::IsMemberReleasable(const CorpsUnitRecord* u) const
{
    const CharacterRecord* c = MemberOf(u);
    return u && u->HasMember() && !(c && c->IsProtected());
}

int COrganize::CountTroopEntries(bool shownOnly) const
{
    if (!entries_)
        return 0;
    int n = 0;
    for (const TroopEntry& e : *entries_)
        n += !e.removed && (!shownOnly || e.shown);
    return n;
}

// Leaves out entries without a weapon, such as a protected member stripped by RemoveEntry;
// CountTroopEntries still counts those.
int COrganize::CountLiveEntries() const
{
    if (!entries_)
        return 0;
    int n = 0;
    for (const TroopEntry& e : *entries_)
        n += !e.removed && e.weapon != kWeaponless;
    return n;
}

// Unlike the unit queries, n is the position in the whole list, with hidden and removed entries
// included.
TroopEntry* COrganize::GetTroopEntry(int n) const
{
    return entries_ && n >= 0 && n < int(entries_->size()) ? &(*entries_)[size_t(n)] : nullptr;
}

const WeaponInfo_t* COrganize::GetEntryWeapon(int n) const
{
    const TroopEntry* e = GetTroopEntry(n);
    return e && doc_.tables().isWeaponKnown(e->weapon) ? &doc_.tables().getWeaponInfo(e->weapon) : nullptr;
}

int COrganize::GetEntryWeaponNumber(int n) const
{
    const TroopEntry* e = GetTroopEntry(n);
    return e ? e->weapon : -1;
}

int COrganize::GetEntryMember(int n) const
{
    const TroopEntry* e = GetTroopEntry(n);
    return e ? e->member : -1;
}

// ---------------------------------------------------------------- selection

bool COrganize::SelectUnit(int n)
{
    // An index outside the shown rows clears the selection and returns false.
    selected_ = group_.ShownAt(n);
    selectedMember_ = selected_ && selected_->HasMember() ? selected_->GetCharacterIndex() : -1;
    return selected_ != nullptr;
}

bool COrganize::SetUnitArmamentSet(int n, int set)
{
    CorpsUnitRecord* u = group_.ShownAt(n);
    if (!u || IsWeaponless(u) || set < 0 || set >= model::kArmamentSets ||
        !doc_.tables().isWeaponKnown(u->weaponNo))
        return false;
    u->armamentSet = uint8_t(set);
    return true;
}

bool COrganize::SetStockCategory(int category)
{
    if (category < 0 || category > 2)
        return false;
    stockCategory_ = category;
    return true;
}

void COrganize::ClearSelection()
{
    selected_ = nullptr;
    selectedMember_ = -1;
}

// ---------------------------------------------------------------- members

bool COrganize::CanArmFreeSlot() const
{
    // Arming the free slot adds an armed unit and needs a record for the next
    // free slot; when neither is left the action is refused before anything changes.
    return freeSlot_ && corps_->CountUnits() + 1 < model::kCorpsUnitCapacity &&
           corps_->FindFreeHangarSlot() >= 0;
}

bool COrganize::GiveGenericCrew(int weapon)
{
    (void)weapon; // the crew takes the starter weapon
    if (!CanArmFreeSlot())
        return false;
    // With a crew the slot is no longer free, so a new one is made at once. CanArmFreeSlot has
    // checked beforehand that there is room for it.
    Tie(*freeSlot_, kGenericCrew);
    MakeFreeSlot();
    // The funds are capped again, and negative funds become 0.
    ov::rules::StoreCorpsFunds(*corps_, std::max<int64_t>(0, corps_->funds));
    return true;
}

// Moves source's member to target. Two armed units swap members. If source is weaponless its
// record is dropped, and a displaced member gets the free slot: with 12 on a weaponless source and
// 30 on an armed target, the target ends up with 12 and 30 has a weaponless record of its own.
bool COrganize::MoveMember(CorpsUnitRecord* target, CorpsUnitRecord* source)
{
    if (!target || !source)
        return false;
    // A free slot has no member to move. Choosing it as the source stands for hiring a generic
    // crew, which is refused while funds are negative.
    if (IsFreeSlot(source)) {
        if (corps_->funds < 0)
            return false;
        if (!GiveGenericCrew(target->weaponNo))
            return false;
        selectedMember_ = target->HasMember() ? target->GetCharacterIndex() : -1;
        return true;
    }
    if (target == source)
        return true;
    if (!source->HasMember())
        return false;
    const int moving = source->GetCharacterIndex();
    int displaced = -1;
    // Checked before any change, so that a refusal leaves both units as they were.
    if (IsFreeSlot(target) && !CanArmFreeSlot())
        return false;
    if (IsFreeSlot(target)) {
        Tie(*target, moving);
        MakeFreeSlot();
    } else {
        displaced = target->HasMember() ? target->GetCharacterIndex() : -1;
        Tie(*target, moving);
    }
    // Clearing the member turns a weaponless source into a free slot, which the next test picks
    // up. Its items return to stock before the record goes.
    source->ClearMember();
    if (IsFreeSlot(source)) {
        UnequipUnit(source);
        // If source was selected, this also clears selected_. selectedMember_, set below, then
        // still names the member who moved.
        RemoveUnit(source);
    } else if (displaced >= 0) {
        Tie(*source, displaced);
        // Marks the displaced member as placed, so that the last step does not give him a second
        // record.
        displaced = -1;
    }
    selectedMember_ = target->GetCharacterIndex();
    if (!freeSlot_)
        MakeFreeSlot();
    // Reached with a displaced member only when source's record was removed, so a weaponless
    // record has to take him.
    if (displaced >= 0 && freeSlot_) {
        Tie(*freeSlot_, displaced);
        MakeFreeSlot();
    }
    return true;
}

// The selected unit is the source and row n the target, so the selected member moves to the row
// that was picked.
bool COrganize::ApplyEntry(int n)
{
    if (!selected_)
        return false;
    LogCorps();
    return MoveMember(group_.ShownAt(n), selected_);
}

bool COrganize::MoveMemberToFreeSlot(int n)
{
    CorpsUnitRecord* u = group_.ShownAt(n);
    if (!u || !u->HasMember() || IsWeaponless(u) || !CanArmFreeSlot())
        return false;
    // MakeFreeSlot changes freeSlot_, so the slot that receives the member is remembered here and
    // becomes the selection.
    CorpsUnitRecord* slot = freeSlot_;
    Tie(*slot, u->GetCharacterIndex());
    selected_ = slot;
    selectedMember_ = slot->GetCharacterIndex();
    u->ClearMember();
    // The unit keeps its weapon and goes back to the first armament set.
    u->armamentSet = 0;
    MakeFreeSlot();
    return true;
}

bool COrganize::DisbandUnit(int n)
{
    CorpsUnitRecord* u = group_.ShownAt(n);
    // A free slot holds nothing to disband.
    if (!u || IsFreeSlot(u))
        return false;
    const int member = u->HasMember() ? u->GetCharacterIndex() : -1;
    // A weaponless record of an individual is that person's place in the corps and cannot be
    // disbanded; DismissMember handles that case.
    if (IsWeaponless(u) && member >= 0 && member < kIndividualLimit)
        return false;
    // RemoveUnit clears selected_, so this has to be noted beforehand. The price below is also
    // read before the record is cleared.
    const bool wasSelected = selected_ == u;
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(u->weaponNo);
    // A full unit's worth, whatever strength is left.
    const int value = int(float(w.members) * float(w.unitPrice) * 0.6f);
    u->ClearMember();
    UnequipUnit(u);
    RemoveUnit(u);
    ov::rules::AddCorpsFunds(*corps_, value);
    if (!freeSlot_)
        MakeFreeSlot();
    if (wasSelected)
        selected_ = freeSlot_;
    if (member >= 0 && member < kIndividualLimit) {
        // An individual survives the loss of the weapon and moves to a weaponless record.
        if (freeSlot_) {
            Tie(*freeSlot_, member);
            MakeFreeSlot();
        }
    } else if (freeSlot_) {
        RemoveUnit(freeSlot_);
        MakeFreeSlot();
    }
    return true;
}

bool COrganize::DismissMember(int n)
{
    CorpsUnitRecord* u = group_.ShownAt(n);
    // Also covers a missing row, since IsMemberReleasable is false for null.
    if (!IsMemberReleasable(u))
        return false;
    const int member = u->GetCharacterIndex();
    if (member >= kIndividualLimit) {
        u->ClearMember();
    } else {
        // Released from the corps: off the roster and every unit, off board,
        // no longer enlisted.
        corps_->ReleaseCharacter(member);
        if (CharacterRecord* c = corps_->GetCharacter(member)) {
            c->flags &= uint8_t(~(model::CHARACTER_ABOARD | model::CHARACTER_IN_SORTIE));
            c->joined = 0;
        }
    }
    // A weaponless unit without its member is now a spare free slot and is removed. An armed unit
    // stays in the corps without a member.
    if (IsFreeSlot(u)) {
        UnequipUnit(u);
        RemoveUnit(u);
    }
    if (!freeSlot_)
        MakeFreeSlot();
    return true;
}

// ---------------------------------------------------------------- placement

int COrganize::CheckLimits() const
{
    // Counts armed units in group_, not in the corps, so the answer depends on the list collected
    // last.
    if (mode_ == 2) {
        int armed = 0;
        for (int i = 0; i < group_.Count(); ++i)
            armed += !IsWeaponless(group_.At(i));
        return armed >= kArmedUnitLimit ? ORGANIZE_HANGAR_FULL : ORGANIZE_OK;
    }
    if (doc_.sides().countValidTroops(side_) >= doc_.sides().getTroopCapacity(side_))
        return ORGANIZE_TROOP_CAPACITY;
    const model::SideRecord& s = doc_.sides().getSide(side_);
    if (doc_.turn().getRuleOption(ov::model::kOption6ProductionLimit) &&
        s.productionCount >= s.productionLimit)
        return ORGANIZE_COUNT_LIMIT;
    if (!doc_.turn().getRuleOption(ov::model::kOption17Stowing))
        return ORGANIZE_OK;
    // Base numbers start at 1 and 0 means no base, hence base - 1 as the index: base 3 is read at
    // index 2.
    const int base = doc_.map().getHexBaseNo(col_, row_);
    if (base > 0) {
        int used = 0;
        // An occupant entry with a side of 0 is empty. The base is full when the used entries
        // reach the land's landValue4, so with a value of 4 the fifth troop is refused.
        for (const model::BaseOccupant& o : doc_.bases().getBase(base - 1).occupants)
            used += o.side1 != 0;
        if (used >= doc_.tables().getLandInfo(doc_.getHexLandId(col_, row_)).landValue4)
            return ORGANIZE_HEX_FULL;
    }
    return ORGANIZE_OK;
}

int COrganize::CheckDeploy(int index, int weapon) const
{
    const int limits = CheckLimits();
    if (limits != ORGANIZE_OK)
        return limits;
    // A negative weapon means "take the one at this row of the shown list". If that fails too, the
    // result is the same code as for missing funds.
    if (weapon < 0)
        weapon = index >= 0 && index < int(shownProduction_.size()) ? shownProduction_[size_t(index)] : -1;
    if (weapon < 0)
        return ORGANIZE_NO_FUNDS;
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(weapon);
    const model::SideRecord& s = doc_.sides().getSide(side_);
    int64_t cost = w.CalcCost(doc_, s.costPercent, w.members, w.members);
    // A member's own cost is added until the first sortie, matching the payment in Deploy.
    if (const CharacterRecord* c = MemberOf(selected_))
        if (!c->IsSortied())
            cost += c->cost;
    const int64_t funds = mode_ == 2 ? corps_->funds : s.funds;
    if (funds < cost)
        return ORGANIZE_NO_FUNDS;
    if (mode_ == 2)
        return ORGANIZE_OK;
    // With stowing on, the base's capacity decides, and the test for a troop already in the same
    // layer is skipped.
    if (doc_.turn().getRuleOption(ov::model::kOption17Stowing))
        return CheckLimits();
    model::TroopRef ref;
    if (const_cast<model::KVORDocument&>(doc_).getHexTroop(col_, row_, w.layer, ref))
        return ORGANIZE_HEX_FULL;
    return ORGANIZE_OK;
}

// Creates the troop, hands it the selected member and settles what becomes of the corps unit left
// behind. CheckDeploy is run again here, so a list that has gone stale since the last check cannot
// get past the limits.
bool COrganize::Deploy(int index, int weapon)
{
    if (weapon < 0)
        weapon = index >= 0 && index < int(shownProduction_.size()) ? shownProduction_[size_t(index)] : -1;
    if (weapon < 0 || CheckDeploy(index, weapon) != ORGANIZE_OK)
        return false;
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(weapon);
    const int t = model::CreateTroop(doc_, col_, row_, side_, weapon, w.members,
                                     doc_.turn().getRuleOption(ov::model::kOption17Stowing) != 0);
    if (t < 0)
        return false;
    TroopRecord& troop = doc_.sides().getTroop(side_, t);
    troop.armamentSet = uint8_t(deploySet_);
    // A troop that was created with a character keeps it, and the selected member stays in the
    // corps.
    if (!troop.HasCharacter()) {
        CharacterRecord* c = MemberOf(selected_);
        if (selected_ && c) {
            const int member = selected_->GetCharacterIndex();
            troop.SetMemberIndex(member);
            const bool weaponless = IsWeaponless(selected_);
            const int route = doc_.turn().getRoute() == 1 ? 1 : 0;
            if (!weaponless)
                selected_->ClearMember();
            // The corps unit is removed if it had no weapon, or if an individual rode the route's
            // starter weapon in a story game. Otherwise it stays, with a generic crew in the
            // member's place. Removal clears selected_, so c and member were read earlier.
            if (weaponless || (doc_.turn().isStory() && member < kIndividualLimit &&
                               selected_->weaponNo == kRouteStarter[route])) {
                RemoveUnit(selected_);
            } else {
                Tie(*selected_, kGenericCrew);
            }
            c->SetAboard();
            if (member < kIndividualLimit)
                c->SetLastSortieTurn(GetTacticalTurn());
            // The member's cost is paid once; the sortied mark set here keeps later deployments
            // free of it.
            if (!c->IsSortied()) {
                doc_.paySideFunds(side_, c->cost);
                c->SetSortied();
            }
        } else {
            troop.SetMemberIndex(kGenericCrew);
            selectedMember_ = kGenericCrew;
        }
    }
    // CollectUnits looks for this flag to list the troops that UndoDeploy can take back.
    troop.flags |= model::TROOP_PLACED_THIS_TURN;
    placedTroop_ = &troop;
    return true;
}

// The result is reversed from the other actions: false means the troop was taken off, true that
// nothing changed. The latter covers a missing row, a troop not found, and a character who has
// sortied or is aboard.
bool COrganize::UndoDeploy(int n)
{
    const CorpsUnitRecord* r = group_.ShownAt(n);
    if (!r)
        return true;
    // The temporary record carries the troop's number: find that troop.
    for (int i = 0; i < doc_.sides().getTroopCount(side_); ++i) {
        TroopRecord& t = doc_.sides().getTroop(side_, i);
        if (!t.IsValid() || t.unitDefNo1 != r->key)
            continue;
        if (const CharacterRecord* c =
                t.HasCharacter() ? corps_->GetCharacter(t.GetCharacterIndex()) : nullptr)
            if (c->IsSortied() || c->IsAboard())
                return true;
        t.ClearPresence();
        group_.RemoveAt(group_.IndexOfShown(n));
        return false;
    }
    return true;
}

bool COrganize::RemoveEntry(int n)
{
    // Entries are found by their index in the list.
    if (!entries_ || n < 0 || n >= int(entries_->size()))
        return false;
    TroopEntry& e = (*entries_)[size_t(n)];
    const CharacterRecord* c = e.member >= 0 ? corps_->GetCharacter(e.member) : nullptr;
    // An entry with a protected member may not disappear. It loses its weapon instead and is
    // marked as changed, which makes LoadEntryDetail ignore its items. If the weapon is already
    // gone nothing happens, and the result is still true.
    if (!c || !c->IsProtected()) {
        e.removed = 1;
    } else if (e.weapon != kWeaponless) {
        e.weapon = kWeaponless;
        e.changed = 1;
    }
    return true;
}

// ---------------------------------------------------------------- items

void COrganize::SetItemList(const std::vector<uint16_t>& items)
{
    items_.assign(items.begin(), items.begin() + std::ptrdiff_t(std::min<size_t>(items.size(), 255)));
}

// Adds an item's bonuses, or takes them off when on is false. The caller keeps slot and stock in
// step.
void COrganize::ApplyItemToUnit(CorpsUnitRecord& u, int item, bool on)
{
    const model::EquipmentRecord& e = doc_.sides().getEquipment(item);
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(u.weaponNo);
    const int sign = on ? 1 : -1;
    u.fuel = uint16_t(std::clamp(int(u.fuel) + sign * e.fuelBonus, 0, 65535));
    for (uint8_t& s : u.members)
        if (s)
            s = ClampByte(s + sign * e.strengthBonus);
    const int set = u.armamentSet < model::kArmamentSets ? u.armamentSet : 0;
    for (int i = 0; i < model::kWeaponSlots; ++i) {
        // Ammunition is worked out from the weapon table, not from the current count: a base of 20
        // with a bonus of 5 gives 25, and removal restores 20. A slot with a base of 0 gets no
        // bonus.
        const int base = w.sets[set].ammo[i];
        if (!on)
            u.ammo[size_t(i)] = uint8_t(base);
        else if (base != 0)
            u.ammo[size_t(i)] = ClampByte(base + e.ammoBonus);
    }
}

bool COrganize::EquipUnitItem(CorpsUnitRecord* unit, int slot, int item)
{
    if (!unit || !unit->inUse || slot < 0 || slot > 7 || unit->GetItem(slot) == item)
        return false;
    // The old item is taken off and returned to stock before the new one is applied, so the
    // bonuses of both do not add up in this slot.
    if (const int old = unit->GetItem(slot)) {
        ApplyItemToUnit(*unit, old, false);
        corps_->AddWeaponStock(old);
    }
    ApplyItemToUnit(*unit, item, true);
    unit->SetItem(slot, item);
    corps_->TakeWeaponStock(item);
    return true;
}

// Returns the number of the removed item, or -1 for an empty slot or a null unit. SellSlotItem
// uses the number to find the price.
int COrganize::UnequipUnitSlot(CorpsUnitRecord* unit, int slot)
{
    const int item = unit ? unit->GetItem(slot) : 0;
    if (item == 0)
        return -1;
    ApplyItemToUnit(*unit, item, false);
    corps_->AddWeaponStock(item);
    unit->ClearItem(slot);
    return item;
}

bool COrganize::UnequipUnit(CorpsUnitRecord* unit)
{
    bool any = false;
    // The call stands to the left of ||, so the loop goes on emptying slots after the first
    // success.
    for (int s = 0; s < 6; ++s)
        any = UnequipUnitSlot(unit, s) >= 0 || any;
    return any;
}

void COrganize::ApplyItemToTroop(TroopRecord& t, int item, bool on)
{
    const model::EquipmentRecord& e = doc_.sides().getEquipment(item);
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(t.weaponNo);
    const int sign = on ? 1 : -1;
    t.fuel = uint16_t(std::clamp(int(t.fuel) + sign * e.fuelBonus, 0, 65535));
    for (uint8_t& m : t.members)
        if (m)
            m = ClampByte(m + sign * e.strengthBonus);
    // Unlike a corps unit, a troop has its current count adjusted, so ammunition already used is
    // not refilled. Slots without a weapon are passed over.
    for (int i = 0; i < model::kWeaponSlots; ++i)
        if (w.slots[i].armsNumber != 0)
            t.ammo[size_t(i)] = ClampByte(t.ammo[size_t(i)] + sign * e.ammoBonus);
}

bool COrganize::EquipTroopItem(TroopRecord* troop, int slot, int item)
{
    if (!troop || !troop->IsValid() || slot < 0 || slot > 7 || troop->GetItem(slot) == item)
        return false;
    if (const int old = troop->GetItem(slot)) {
        ApplyItemToTroop(*troop, old, false);
        corps_->AddWeaponStock(old);
    }
    ApplyItemToTroop(*troop, item, true);
    troop->SetItem(slot, item);
    corps_->TakeWeaponStock(item);
    return true;
}

int COrganize::UnequipTroopSlot(TroopRecord* troop, int slot)
{
    const int item = troop ? troop->GetItem(slot) : 0;
    if (item == 0)
        return -1;
    ApplyItemToTroop(*troop, item, false);
    corps_->AddWeaponStock(item);
    troop->ClearItem(slot);
    return item;
}

bool COrganize::UnequipTroop(TroopRecord* troop)
{
    bool any = false;
    for (int s = 0; s < 6; ++s)
        any = UnequipTroopSlot(troop, s) >= 0 || any;
    return any;
}

void COrganize::UnequipGroup()
{
    for (int i = 0; i < group_.Count(); ++i)
        UnequipUnit(group_.At(i));
}

int COrganize::GetItemStock(int n) const
{
    const int item = GetItemNumber(n);
    return item < 0 ? 0 : corps_->GetWeaponStock(item);
}

// The document holds item records 0-254; other numbers have none.
const model::EquipmentRecord* COrganize::ItemRecord(int item) const
{
    return item >= 0 && item < kItemRecords ? &doc_.sides().getEquipment(item) : nullptr;
}

const model::EquipmentRecord* COrganize::GetItemRecord(int n) const
{
    return ItemRecord(GetItemNumber(n));
}

const model::EquipmentRecord* COrganize::GetSlotItemRecord(int slot) const
{
    return ItemRecord(GetSlotItem(slot));
}

bool COrganize::EquipItem(int slot, int entry)
{
    const int item = GetItemNumber(entry);
    // Item number 0 stands for an empty slot, so it cannot be equipped.
    if (item <= 0)
        return false;
    return OnTroop() ? EquipTroopItem(placedTroop_, slot, item) : EquipUnitItem(selected_, slot, item);
}

bool COrganize::UnequipAll()
{
    return OnTroop() ? UnequipTroop(placedTroop_) : UnequipUnit(selected_);
}

int COrganize::UnequipSlot(int slot)
{
    return OnTroop() ? UnequipTroopSlot(placedTroop_, slot) : UnequipUnitSlot(selected_, slot);
}

namespace {

// An item's price, at most the funds' cap (the table's field is unsigned 64-bit).
int64_t ItemPrice(const model::KVORDocument& doc, int item)
{
    // The cap is applied while the value is still unsigned; a very large price converted first
    // could turn negative.
    return int64_t(std::min<uint64_t>(doc.sides().getEquipment(item).price, uint64_t(ov::rules::kCorpsFundsCap)));
}

} // namespace

bool COrganize::SellItem(int n)
{
    const int item = GetItemNumber(n);
    // Taking the item from stock comes first, and money is added only if that worked.
    if (item < 0 || !corps_->TakeWeaponStock(item))
        return false;
    ov::rules::AddCorpsFunds(*corps_, ItemPrice(doc_, item));
    return true;
}

bool COrganize::SellSlotItem(int slot)
{
    // Unequipping puts the item into stock, and the sale then takes it from there. This works on
    // the selected corps unit even when a placed troop is being equipped.
    const int item = UnequipUnitSlot(selected_, slot);
    if (item < 0)
        return false;
    if (corps_->GetWeaponStock(item) > 0 && corps_->TakeWeaponStock(item))
        ov::rules::AddCorpsFunds(*corps_, ItemPrice(doc_, item));
    return true;
}

// Adds bonuses without taking old ones off, so fuel and strengths must be at their plain values
// beforehand, or the bonuses count twice. Ammunition is rebuilt from the weapon table.
void COrganize::ReapplyItems()
{
    for (CorpsUnitRecord& u : corps_->units)
        if (u.inUse)
            for (int s = 0; s < 6; ++s)
                if (const int item = u.GetItem(s))
                    ApplyItemToUnit(u, item, true);
}

int COrganize::GetItemSlotCount() const
{
    const int weapon = OnTroop() ? placedTroop_->weaponNo : selected_ ? selected_->weaponNo : -1;
    return weapon < 0 ? 0 : std::min<int>(doc_.tables().getWeaponInfo(weapon).equipmentSlotCount, 8);
}

int COrganize::GetSlotItem(int slot) const
{
    // Turns the stored 0 for an empty slot into -1, which HasFreeItemSlot and ItemRecord rely on.
    const int item = OnTroop() ? placedTroop_->GetItem(slot) : selected_ ? selected_->GetItem(slot) : 0;
    return item ? item : -1;
}

bool COrganize::HasFreeItemSlot() const
{
    for (int s = 0; s < GetItemSlotCount(); ++s)
        if (GetSlotItem(s) < 0)
            return true;
    return false;
}

bool COrganize::HasAnyItem() const
{
    return OnTroop() ? placedTroop_->HasAnyItem() : selected_ && selected_->HasAnyItem();
}

// ---------------------------------------------------------------- detail

void COrganize::BuildEntryWeapon(int weapon, int member1, const std::array<uint16_t, 8>& items,
                                 model::WeaponInfoAddSkill_t& record)
{
    // A throwaway unit carries the member and items, so that ApplyBonuses can work out the values
    // for a weapon no corps unit needs to have.
    CorpsUnitRecord rider;
    rider.characterIndex1 = uint16_t(member1);
    rider.equipment = items;
    rider.ApplyBonuses(doc_, weapon, record);
}

// The member is passed plus one: 0 means nobody, and character 12 arrives as 13. The caller resets
// detail_ first, because the alternate pointer is written only when there is one.
void COrganize::FillDetail(int weapon, int set, int member1, const std::array<uint16_t, 8>& items)
{
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(weapon);
    detail_.weapon = uint16_t(weapon);
    detail_.set = uint8_t(set);
    for (int i = 0; i < model::kWeaponSlots; ++i)
        detail_.ammo[size_t(i)] = ClampByte(w.GetSlotAmmoAny(doc_, set, i));
    detail_.fuel = uint16_t(w.GetArmsFuel(set));
    detail_.member1 = uint16_t(member1);
    detail_.items = items;
    BuildEntryWeapon(weapon, member1, items, detail_.skilled);
    const int alt = int(w.upgradeTarget) - 1;
    if (alt > 0 && doc_.tables().isWeaponKnown(alt)) {
        BuildEntryWeapon(alt, member1, items, detailAlternate_);
        // Points to a field of this object, so the next FillDetail overwrites what an older copy
        // of the record refers to.
        detail_.alternate = &detailAlternate_;
    }
}

void COrganize::LoadDetail(const CorpsUnitRecord* unit, int set)
{
    detail_ = UnitDetailRecord();
    if (!unit)
        return;
    // A set outside the valid range means the unit's own; the remainder keeps a stored value
    // within the table.
    const int s = set < 0 || set >= model::kArmamentSets ? unit->armamentSet % model::kArmamentSets : set;
    FillDetail(unit->weaponNo, s, unit->characterIndex1, unit->equipment);
    detail_.strengths = unit->members;
    detail_.memberCount = unit->memberSlots;
    detail_.value = unit->hangarSlot1;
    detail_.key = unit->key;
    detail_.name = unit->GetName();
}

void COrganize::LoadEntryDetail(const TroopEntry* entry, int set)
{
    detail_ = UnitDetailRecord();
    if (!entry || entry->weapon <= 0)
        return;
    const WeaponInfo_t& w = doc_.tables().getWeaponInfo(entry->weapon);
    const int s = set < 0 || set >= model::kArmamentSets ? w.defaultSet % model::kArmamentSets : set;
    // A changed entry lost its weapon and with it its items.
    FillDetail(entry->weapon, s, entry->member < 0 ? 0 : entry->member + 1,
               entry->changed ? std::array<uint16_t, 8>{} : entry->items);
    // At most ten members are filled in, so a weapon with twelve shows ten. An entry holds no
    // strengths here, so each member gets the weapon's full value.
    const int count = std::min<int>(w.members, 10);
    for (int m = 0; m < count; ++m)
        detail_.strengths[size_t(m)] = w.strengthPerMember;
    detail_.memberCount = uint8_t(count);
    detail_.name = w.name;
}

} // namespace ov::home
