// Golden picture of the formation window at side 0's city on MAP6 (a story
// game with the demo hangar), from the program's real entry with the map's
// clock pinned: the one hangar unit that may sortie, over the map.
#include "tactical_windows/form_sortie.h"
#include "tactical_windows/form_unit_window.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_entry_shot.h"
#include "tactics/tac_shared.h"
#include "tactics/unit_group.h"
#include "tactics/map_unit.h"

#include "support/golden.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

struct FormGolden : tacentry::FormSortie
{
    void SetUp() override
    {
        FormSortie::SetUp();
        SetTacTickSource([] { return 12345u; });
    }
    void TearDown() override
    {
        SetTacTickSource(nullptr);
        FormSortie::TearDown();
    }
};

TEST_F(FormGolden, TheSortieListAtSideZerosCity)
{
    run.trace = false;
    tacentry::Shot shot;
    int shown = 0;
    bool taken = false;
    const int status = Play(std::string(tacentry::TO_THE_CITY) + "frames 400\nquit\n", [&](GMainWinTactics& screen) {
        for (int i = 0; screen.UnitGroup() && i < screen.UnitGroup()->GetCount(); ++i)
            if (GOUnit* piece = screen.UnitGroup()->At(i))
                piece->RestartAnimation();
        auto* form = dynamic_cast<GWinFormUnit*>(screen.FindChild(tacchild::FORM_PANEL));
        if (taken || !form || !form->IsVisible() || form->RowNames().empty())
            return;
        if (++shown >= 60)
            taken = shot.Take("form_unit_map6_city");
    });
    EXPECT_EQ(status, 0) << log;
    ASSERT_TRUE(taken) << log;
    for (const auto& [golden, problem] : shot.problems)
        EXPECT_EQ(problem, "") << golden;
}

} // namespace
