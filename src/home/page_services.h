// Services the home pages share: achievements unlocked on a page (the
// platform unlocks it once and the story's script window is told, so that
// its message window's next key press shows the notice), and the footer
// bars that pages own (a footer button reaches the page's footer callback).
#pragma once

#include <initializer_list>
#include <utility>

namespace ov::app { class CFooterUtil; }

namespace ov::home {

class GMainWinHome;
class GHomeBase;

void UnlockHomeAchievement(GMainWinHome* home, int number);
// A footer of one menu with footer button 1 labelled "決定" on layer 19,
// whose button presses go to the page's OnPCFooterCallback.
ov::app::CFooterUtil* MakePageDecideFooter(GHomeBase* page);
// The same with the given buttons (footer button, text key name).
ov::app::CFooterUtil* MakePageFooter(GHomeBase* page, std::initializer_list<std::pair<int, const char*>> buttons);

} // namespace ov::home
