// Scripted orders for the map command thread: one message or setting per
// line, played against the headless stage, with what the thread did printed
// after each line. The orderscript tool and the tests share it; the script
// format is described in tools/orderscript/orderscript.cpp.
#pragma once

#include "rules/mapwin/map_win_harness.h"

#include <istream>
#include <ostream>
#include <string>

namespace ov::rules {

// The document as the turn thread leaves it for a human side's command
// phase: turn 1 (unless later), phase 5 of that side, the game running and
// the document waiting for the screens. The side plays human (1); every
// other side that takes part plays computer (2).
void EnterHumanCommandPhase(KVORDocument& doc, int human);

// Plays the script. 0 when every line ran; 1 with the line and the reason in
// error for a bad line or a thread that did not settle.
int RunOrderScript(KVORDocument& doc, MapWinHarness& stage, std::istream& script, std::ostream& out,
                   std::string& error);

} // namespace ov::rules
