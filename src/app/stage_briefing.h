// What the stage preparation screen asks of its stage data window (child 0,
// kind 59): the footer's clicks go to it as pad records, and once it has
// closed it tells whether the player backed out and which training was chosen.
// The window itself lives above this area (the briefing of the story).
#pragma once

#include "platform/p_pad.h"

namespace ov::app {

class AStageBriefing
{
public:
    virtual ~AStageBriefing() = default;
    // One input record (a footer button turned into its pad bits).
    virtual void HandleInput(const ov::platform::PadRecord& pad) = 0;
    // True when the player backed out (back to the home base).
    virtual bool IsCancelled() const = 0;
    // The training chosen on a training mission (list row + 1), 0 for none.
    virtual int GetChosenTraining() const { return 0; }
};

}  // namespace ov::app
