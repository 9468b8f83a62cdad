#include "model/scenario_state.h"

namespace ov::model {

ScenarioState& GetScenarioState()
{
    static ScenarioState state;
    return state;
}

} // namespace ov::model
