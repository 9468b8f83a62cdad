#include "tactics/tac_standins.h"

namespace tac_standin {

bool isCommandAvailable(int, int, int, int, int, bool, int)
{
    return false;
}
bool canAttackAlongRoute(int, int, int, int, int, bool)
{
    return false;
}
int EstimateAttackDamage(int, int, int, int, int, int, int)
{
    return 0;
}
bool IsFeatureOnForLevel(int, int)
{
    return false;
}
bool canEnterBaseAt(int, int, int, int)
{
    return false;
}

} // namespace tac_standin
