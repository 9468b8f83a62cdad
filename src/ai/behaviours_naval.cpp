#include "ai/behaviours_naval.h"

#include "ai/think_state.h"
#include "ai/transport_searches.h"
#include "model/game_document.h"
#include "rules/capital_maps.h"

#include <vector>

namespace ov::ai {

using namespace ov::rules;

bool KVORThinkTroop_InroadSea::tryInPlace()
{
    const TroopRecord& t = troop();
    const ThinkTask k = GetThinkTask(t);
    return k.task == 13 && !(t.col == k.key && t.row == k.d);
}

bool KVORThinkTroop_InroadSea::searchPlan()
{
    TroopRecord& t = troop();
    std::vector<int> sides;
    listWarSides(sides);
    const int own = SideOfCode(side_);
    for (int enemy : sides) {
        // Ports held by the enemy or by us, and beaches our ships reach.
        std::vector<HexPos> coast;
        for (int row = 0; row < MapHeight(doc_); ++row)
            for (int col = 0; col < MapWidth(doc_); ++col) {
                const int kind = Land(doc_, HexLandId(doc_, col, row)).kind;
                const int b = HexBaseNo(doc_, col, row);
                if (kind == 17 && b > 0) {
                    const int owner = Base(doc_, b - 1).owner1 - 1;
                    if (owner == enemy || owner == own)
                        coast.push_back({col, row});
                } else if (kind == 5 && b == 0 && getCapitalRouteCost(doc_, own, 9, col, row) >= 0) {
                    coast.push_back({col, row});
                }
            }
        HexPos goal{-1, -1};
        if (!coast.empty()) {
            const HexPos c = coast[size_t(GetRandom(doc_, 0, int(coast.size()) - 1))];
            goal = pickStagingHex(*fullMap(), c.col, c.row, enemy);
        }
        if (goal.col < 0) {
            // No coast to make for: towards the enemy capital by sea.
            KVORHexRangeMinEnemyCaptial_MoveArea near(doc_, enemy, 1, *fullMap());
            near.run(t.col, t.row, 10);
            if (near.result().col >= 0) {
                KVORHexRangeRandomMoveArea2 around(doc_, *fullMap());
                around.run(near.result().col, near.result().row, 3);
                goal = around.result();
            }
        }
        if (goal.col >= 0) {
            SetThinkTask(t, 13, goal.col, goal.row, goal.col, goal.row);
            return true;
        }
    }
    return false;
}

void KVORThinkTroop_InroadSea::carryOut()
{
    AttackChoice c;
    if (searchAttackTarget(c)) {
        attackTarget(c);
        return;
    }
    const ThinkTask k = GetThinkTask(troop());
    moveToward(k.key, k.d, 1, 0, 0);
}

} // namespace ov::ai
