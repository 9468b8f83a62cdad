// Deployment of the corps' hangar units during a battle: what the deployment
// tells the screens. The KVORDocument operations themselves are declared with
// the document (deployHangarUnit, payHangarUnitDeployment, canDeployAt...).
#pragma once

#include <cstdint>
#include <functional>

namespace ov::model {

// App commands sent to the main window when a hangar unit's sortie is paid.
inline constexpr int kAppCommandSortiePaid = 1176;    // (0, 0)
inline constexpr int kAppCommandTroopsChanged = 1180; // (0, &TroopChangeNotice)

// The record sent with app command 1180: side, value, side again.
struct TroopChangeNotice
{
    int32_t side = 0;
    int32_t value = 0;
    int32_t side2 = 0;
};

// Sends an app command to the main window and waits until it has run (so a
// pointer to a record on the caller's stack may go along). The application
// installs the sender; until then the commands go nowhere.
using AppCommandSender = std::function<void(int command, uintptr_t first, uintptr_t second)>;
void SetCorpsAppCommandSender(AppCommandSender sender);
void SendCorpsAppCommand(int command, uintptr_t first, uintptr_t second);

} // namespace ov::model
