// What the story's script window needs of the home base without linking it:
// the window kind, the child id it lives under, the entry call made each time
// the story reaches its home command, and the notices it sends back.
#pragma once

namespace ov::app {

constexpr int KIND_HOME_SCREEN = 23;
constexpr int HOME_CHILD_ID = 8;

// The home base's notices to the script window (OnChildNotify(8, code)).
enum HomeNotice
{
    HOME_NOTICE_RESUME = 1, // "COMMAND_ID" is set: the script goes on
    HOME_NOTICE_TITLE = 2,  // back to the title
    HOME_NOTICE_STAGE = 3,  // start the stage in "Select_Stage_ID"
};

class HomeScreenPort
{
public:
    virtual ~HomeScreenPort() = default;
    // The story reached its home command (again): the screen takes the
    // entry reason, shows the facility menu and runs a page command left for it.
    virtual void Enter() = 0;
};

}  // namespace ov::app
