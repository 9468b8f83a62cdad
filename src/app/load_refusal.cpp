/*
 * Deals with a next step that does not happen: one function logs the item and tells the player,
 * the other puts the shared game state back so that the story can go on. Neither one changes the
 * screen itself.
 */
#include "app/load_refusal.h"

#include "app/screen_flags.h"
#include "host/base/log.h"
#include "host/window/dialogs.h"
#include "model/campaign_globals.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/turn_state.h"
#include "platform/main_window.h"
#include "platform/p_sound_front.h"
#include "platform/shell_services.h"

using namespace ov::platform;
using namespace ov::host;

namespace ov::app {

void ShowLoadRefusal(const std::string& what)
{
    OV_LOG_WARN("app", "%s cannot be loaded: it is damaged or missing", what.c_str());
    const std::string text = "ロードできませんでした。\n" + what + " が壊れているか、見つかりません。";
    ShellMessageBox(GetMainWindow(), text.c_str(), "ロードエラー", HOST_MB_OK);
    p_se_play(se::CANCEL, 0);
}

void AbandonStageForStory()
{
    ov::model::NextScenarioName().clear();
    if (ov::model::KVORDocument* doc = ov::model::GetGameDocument())
        doc->turn().setCampaign(false);
    ov::model::SetGameVariable("Rank", -1);
    ov::model::SetGameVariable("Select_Stage_ID", -1);
    ScreenFlags& f = GetScreenFlags();
    // Both flags change under one lock; the story screen's loader thread reads and clears resume
    // under the same lock.
    std::lock_guard<std::mutex> hold(f.lock);
    f.toStory = false;
    f.resume = 1;
}

}  // namespace ov::app
