// The tactical screen's fixed pools of map objects: 1,600 units, 1,600 shadows,
// 1,600 plates and 20 effects. An entry is taken by setting its in-use flag
// and given back by clearing it; nothing is allocated while the map runs.
// The screen embeds one and publishes it with SetTacPoolsGlobal.
#pragma once

#include "tactics/action_unit.h"
#include "tactics/effects.h"

#include <memory>

namespace ov::tactics {

constexpr int OBJECT_POOL_SIZE = 1600;
constexpr int EFFECT_POOL_SIZE = 20;

struct TacObjectPools
{
    TacObjectPools();
    std::unique_ptr<GOActionUnit[]> units;
    std::unique_ptr<GOShadow[]> shadows;
    std::unique_ptr<GOShape[]> shapes;
    std::unique_ptr<GOEffect[]> effects;

    // The first free entry, marked in use (reset for a piece); null when none.
    GOActionUnit* AllocUnit();
    GOShadow* AllocShadow();
    GOShape* AllocShape();
    GOEffect* AllocEffect();
    int CountUnitsInUse() const;
};

}  // namespace ov::tactics
