/*
 * Unlocks platform achievements for the home pages and builds their footer bars. A footer names
 * its page as owner, and the shared callback casts that owner back to the page and passes the
 * press on.
 */
#include "home/page_services.h"

#include "app/footer_util.h"
#include "app/script_window.h"
#include "home/home_page.h"
#include "home/home_screen.h"
#include "platform/p_achievement.h"

using namespace ov::platform;
using namespace ov::app;

namespace ov::home {

namespace {

constexpr int kPageFooterLayout = 2;
constexpr int kPageFooterLayer = 19;

void PageFooterCallback(void* owner, int menu, int command, int event, int item, int extra)
{
    if (owner)
        static_cast<GHomeBase*>(owner)->OnPCFooterCallback(menu, command, event, item, extra);
}

} // namespace

void UnlockHomeAchievement(GMainWinHome* home, int number)
{
    p_achievement_unlock(number, 1);
    // The achievement is unlocked in any case; only the notice needs a home screen whose parent is
    // a script window.
    if (home)
        if (GWinScriptBase* script = AsScriptWindow(home->GetParent()))
            script->SetAchievementNotice();
}

CFooterUtil* MakePageDecideFooter(GHomeBase* page)
{
    return MakePageFooter(page, {{1, "ID_KYOTEN_FOOT_DECIDE"}});
}

CFooterUtil* MakePageFooter(GHomeBase* page, std::initializer_list<std::pair<int, const char*>> buttons)
{
    // The same function is registered each time; which page a press belongs to comes from the page
    // pointer given to InitSingleMenu.
    SetFooterOwnerCallback(FOOTER_OWNER_HOME_PAGE, PageFooterCallback);
    auto* footer = new CFooterUtil();
    footer->InitSingleMenu(kPageFooterLayout, page, FOOTER_OWNER_HOME_PAGE, kPageFooterLayer, buttons);
    return footer;
}

} // namespace ov::home
