// Every yes/no question the program can ask has its text in the demo's
// system texts: the battle screen's question dialogs (as the screen makes
// them) and the questions set on them or asked elsewhere before an open.
#include "app/gdialog.h"
#include "app/layout_link.h"
#include "app/window_maker.h"
#include "tactical_windows/start_menu.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/standin/tac_child_windows.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

std::string QuestionKey(int question)
{
    char key[32];
    std::snprintf(key, sizeof key, "ID_QDIALOG_%02d", question + 1);
    return key;
}

TEST(QuestionTexts, EveryQuestionTheProgramAsksHasItsText)
{
    PrepareDemoScreen();
    ov::app::GWindowMaker::ResetRegistrations();
    ov::tactics::ResetTacticsChildCreators();
    ov::tactical_windows::RegisterTacticalWindowKinds();
    ov::tactical_windows::RegisterCommandMenuKinds();
    // Questions given to a dialog just before it opens, and those of the
    // screens outside the battle: the end of the phase (plain and action
    // phase), the save question, the story screen's retry, quit and clear
    // questions, the investment window's confirmation.
    std::set<int> questions = {12, 36, 8, 6, 3, 11, 0};
    // The battle screen's question dialogs as it makes them.
    int dialogs = 0;
    for (int id = 0; id < 160; ++id) {
        std::unique_ptr<ov::app::GWindow> w(ov::tactics::MakeTacticsChild(id));
        if (auto* d = dynamic_cast<ov::app::GDialog*>(w.get())) {
            questions.insert(d->GetQuestion());
            ++dialogs;
        }
    }
    EXPECT_GE(dialogs, 11);
    for (int q : questions) {
        const std::string key = QuestionKey(q);
        EXPECT_STRNE(ov::app::TextForKeyName(key.c_str()), "") << key << " (question " << q << ")";
    }
    ov::tactics::ResetTacticsChildCreators();
    ov::app::GWindowMaker::ResetRegistrations();
}

} // namespace
