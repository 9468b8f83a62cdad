// GPlayer: the side controller the tactical screen makes for every side. It
// takes the screen's input records (command code and three values) and keeps
// the map command's result and result flag that the messages of the map
// command thread set. The human command input that turns records into
// orders lands with the map command thread's interface; until then a record
// is only kept.
#pragma once

#include "tactics/player_base.h"

#include <cstdint>
#include <vector>

class GWindow;

// An input record: kind (command code), two values and a sub-kind.
struct TacInputRecord
{
    int32_t kind = 0, first = 0, second = 0, sub = 0;
};

// The windows a controller works with (any may be null).
struct GPlayerLinks
{
    GWindow* commandMenu = nullptr; // child 2
    GWindow* stackPopup = nullptr;  // child 5
    GWindow* formPanel = nullptr;   // child 8
    GWindow* child3 = nullptr;
    GWindow* dialog39 = nullptr;
    GWindow* dialog40 = nullptr;
    GWindow* warning = nullptr; // child 50
};

class GPlayer : public GPlayerBase
{
public:
    GPlayer(GUnitGroup* master, GMap* map);
    void SetLinks(const GPlayerLinks& links) { links_ = links; }
    const GPlayerLinks& Links() const { return links_; }
    // Hands the controller an input record.
    void Input(const TacInputRecord& record);
    void SetCommandResult(int result) { commandResult_ = result; }
    int GetCommandResult() const { return commandResult_; }
    void SetResultFlag(bool on) { resultFlag_ = on; }
    bool GetResultFlag() const { return resultFlag_; }
    // The records handed so far (the newest 64).
    const std::vector<TacInputRecord>& Inputs() const { return inputs_; }

private:
    GPlayerLinks links_;
    int commandResult_ = 0;
    bool resultFlag_ = false;
    std::vector<TacInputRecord> inputs_;
};
