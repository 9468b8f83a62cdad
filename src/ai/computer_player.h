// Registration of the computer player with the turn thread: call once at
// program or tool start.
#pragma once

namespace ov::ai {

void RegisterComputerPlayer();

} // namespace ov::ai
