/*
 * Creates the four pools once and hands out entries by scanning for the first one whose in-use
 * flag is clear. A full pool gives null, which callers must expect.
 */
#include "tactics/map_object_pools.h"

namespace ov::tactics {

TacObjectPools::TacObjectPools()
    : units(new GOActionUnit[OBJECT_POOL_SIZE]), shadows(new GOShadow[OBJECT_POOL_SIZE]),
      shapes(new GOShape[OBJECT_POOL_SIZE]), effects(new GOEffect[EFFECT_POOL_SIZE])
{
}

namespace {

template <typename T> T* Take(T* entries, int n)
{
    // Only the flag is set here: the entry keeps whatever its last holder left, so the caller has
    // to attach it anew.
    for (int i = 0; i < n; ++i)
        if (!entries[i].inUse) {
            entries[i].inUse = true;
            return &entries[i];
        }
    return nullptr;
}

} // namespace

GOActionUnit* TacObjectPools::AllocUnit()
{
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i)
        if (!units[i].inUse) {
            // Release comes before Reset because it needs the shadow, plate and effect pointers
            // that Reset nulls.
            units[i].Release();
            units[i].Reset();
            units[i].inUse = true;
            return &units[i];
        }
    return nullptr;
}

GOShadow* TacObjectPools::AllocShadow()
{
    return Take(shadows.get(), OBJECT_POOL_SIZE);
}

GOShape* TacObjectPools::AllocShape()
{
    return Take(shapes.get(), OBJECT_POOL_SIZE);
}

GOEffect* TacObjectPools::AllocEffect()
{
    return Take(effects.get(), EFFECT_POOL_SIZE);
}

int TacObjectPools::CountUnitsInUse() const
{
    int n = 0;
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i)
        n += units[i].inUse;
    return n;
}

}  // namespace ov::tactics
