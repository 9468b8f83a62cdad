/*
 * Hands out units, shadows, shapes and effects from fixed arrays allocated once, where an entry's
 * inUse flag alone decides whether it is free.
 */
#include "tactics/piece_pools.h"

namespace ov::tactics {

TacPiecePools::TacPiecePools()
    : units(new GOActionUnit[PIECE_POOL_SIZE]), shadows(new GOShadow[PIECE_POOL_SIZE]),
      shapes(new GOShape[PIECE_POOL_SIZE]), effects(new GOEffect[EFFECT_POOL_SIZE])
{
}

namespace {

// Claims the lowest free entry, or returns null when all n are taken; only the flag changes, so
// other fields keep their earlier contents.
template <typename T> T* Take(T* entries, int n)
{
    for (int i = 0; i < n; ++i)
        if (!entries[i].inUse) {
            entries[i].inUse = true;
            return &entries[i];
        }
    return nullptr;
}

} // namespace

// Unlike Take, runs Release and then Reset on the entry before claiming it.
GOActionUnit* TacPiecePools::AllocUnit()
{
    for (int i = 0; i < PIECE_POOL_SIZE; ++i)
        if (!units[i].inUse) {
            units[i].Release();
            units[i].Reset();
            units[i].inUse = true;
            return &units[i];
        }
    return nullptr;
}

GOShadow* TacPiecePools::AllocShadow()
{
    return Take(shadows.get(), PIECE_POOL_SIZE);
}

GOShape* TacPiecePools::AllocShape()
{
    return Take(shapes.get(), PIECE_POOL_SIZE);
}

GOEffect* TacPiecePools::AllocEffect()
{
    return Take(effects.get(), EFFECT_POOL_SIZE);
}

// Scans the flags afresh, so no separate counter must be kept in step.
int TacPiecePools::CountUnitsInUse() const
{
    int n = 0;
    for (int i = 0; i < PIECE_POOL_SIZE; ++i)
        n += units[i].inUse;
    return n;
}

}  // namespace ov::tactics
