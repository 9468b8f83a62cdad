// The side controller of the tactical screen.
#include "tactics/screen/gplayer.h"

GPlayer::GPlayer(GUnitGroup* master, GMap* map) : GPlayerBase(master, map) {}

void GPlayer::Input(const TacInputRecord& record)
{
    if (inputs_.size() >= 64)
        inputs_.erase(inputs_.begin());
    inputs_.push_back(record);
}
