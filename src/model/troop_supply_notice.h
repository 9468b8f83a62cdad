// The supply notice: when a troop cannot be resupplied because its side
// cannot pay, the turn thread asks the application's main window to show
// system message 24 (window message 1198, first parameter 24, second the
// answer event) and waits until the window answers by signalling the event.
//
// The application names its main window here (SetSupplyNoticeWindow) once it
// answers message 1198, and clears it before that window goes away. With no
// window named nothing is sent and nobody waits, so a headless run or a test
// never hangs on a notice that no one will answer.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/win32_types.h"

#include "model/document_event.h"
#include "model/game_messages.h"

namespace ov::model {

class KVORDocument;

inline constexpr int SYSTEM_MESSAGE_NO_FUNDS_FOR_SUPPLY = 24;
// The turn thread looks for the answer in slices of this many milliseconds.
inline constexpr int kSupplyNoticeSliceMs = 34;

// The window (number of the message emulation) that answers the notice; 0 = none.
void SetSupplyNoticeWindow(int window);
int GetSupplyNoticeWindow();

// Sends the notice and waits for the answer. True when the window answered;
// false at once when no window is named, and false as soon as the window is
// no longer named or the game stops (turn thread stopped, end requested)
// while waiting. On the thread that named the window (the main thread) the
// send runs the window at once and there is no wait: only an answer given
// during the send counts.
bool SendSupplyNotice(KVORDocument& doc);

} // namespace ov::model
