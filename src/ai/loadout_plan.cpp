/*
 * Matches a troop's armament sets to the layers where the target side's troops are. The
 * constructor takes the counts once, and every later question reads them, so a plan describes the
 * moment it was built. chooseSet first rules out cases where no switch is possible or needed, then
 * draws from preferredSets; isCurrentSetPreferred only looks the current set up in that list.
 */
#include "ai/loadout_plan.h"

#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"

namespace ov::ai {

using namespace ov::rules;

int SetBestLayer(const KVORDocument& doc, const WeaponInfo_t& w, int set)
{
    if (!WeaponInfo_t::ValidSet(set))
        return 3;
    for (int slot = 0; slot < ov::model::kWeaponSlots; ++slot) {
        if (!w.IsSlotAvailable(doc, slot) || w.GetSlotAmmoAny(doc, set, slot) <= 0)
            continue;
        // The comparison is strict from 0, so powers 0, 4, 7, 7, 0, 0 give layer 2, and a slot
        // without power in any layer gives 3.
        int best = 0, at = 3;
        for (int layer = 0; layer < 6; ++layer)
            if (w.GetSlotAttackAny(doc, slot, layer) > best)
                best = w.GetSlotAttackAny(doc, slot, layer), at = layer;
        return at;
    }
    return 3;
}

KVORLoadoutPlan::KVORLoadoutPlan(KVORDocument& doc, int side, int troop, int base)
    : doc_(doc), side_(side), troop_(troop), base_(base)
{
    // Without a valid target side all counters stay 0, so no set is preferred and chooseSet
    // returns -1.
    const int target = SideTargetSide(doc, SideOfCode(side));
    if (target < 0 || target > 7)
        return;
    for (int i = 0; i < TroopCount(doc, target); ++i) {
        const WeaponInfo_t* w = TroopWeapon(doc, target, i);
        if (w && Troop(doc, target, i).IsActive() && w->GetLayer() >= 0 && w->GetLayer() < 6)
            ++counters_[size_t(w->GetLayer())];
    }
}

std::vector<int> KVORLoadoutPlan::preferredSets()
{
    std::vector<int> sets;
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    if (!w)
        return sets;
    for (int s = 0; s < ov::model::kArmamentSets; ++s)
        if (w->HasLoadoutSet(s) && counters_[size_t(SetBestLayer(doc_, *w, s))] > 0)
            sets.push_back(s);
    if (!sets.empty())
        return sets;
    // Fallback when no set's best layer has targets: accept sets that can attack some occupied
    // layer at all.
    for (int s = 0; s < ov::model::kArmamentSets; ++s) {
        if (!w->HasLoadoutSet(s))
            continue;
        for (int layer = 0; layer < 6; ++layer)
            if (counters_[size_t(layer)] > 0 && w->CanSetAttackLayer(doc_, s, layer)) {
                sets.push_back(s);
                // One entry per set, otherwise a set reaching several layers would be drawn more
                // often.
                break;
            }
    }
    return sets;
}

int KVORLoadoutPlan::chooseSet()
{
    if (base_ <= 0 && base_ != -1)
        return -1;
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    if (!w || !w->HasSeveralLoadoutSets())
        return -1;
    // The range test must come first, because base_ - 1 is used as an index.
    if (base_ != -1 && (base_ > BaseCount(doc_) ||
                        !doc_.baseCanProduceLayer(base_ - 1, SideOfCode(side_), w->GetMoveClass())))
        return -1;
    const int current = Troop(doc_, side_, troop_).armamentSet;
    // SetBestLayer answers 0 to 5 even for an invalid set, so the index stays in range.
    if (counters_[size_t(SetBestLayer(doc_, *w, current))] > 0)
        return -1;
    const std::vector<int> sets = preferredSets();
    if (sets.empty())
        return -1;
    return sets[size_t(GetRandom(doc_, 0, int(sets.size()) - 1))];
}

bool KVORLoadoutPlan::isCurrentSetPreferred()
{
    const std::vector<int> sets = preferredSets();
    const int current = Troop(doc_, side_, troop_).armamentSet;
    if (sets.empty())
        return true;
    for (int s : sets)
        if (s == current)
            return true;
    return false;
}

} // namespace ov::ai
