// The map window and the stack popup on the real screen: MAP6 from the
// program's entry, input played through the real pad path.
#include "tactical_windows/pad_entry.h"

#include "engine/core/name_hash.h"
#include "info_windows/selecting_window.h"
#include "tactical_windows/map_window.h"
#include "tactical_windows/stack_popup.h"
#include "tactics/map_unit.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_document.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

using namespace ov::core;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

using MapWindowEntry = tacentry::PadEntry;

const std::string LIST = MapWindowEntry::N(ov::REQ_LIST);
// Side 0's command phase, the pointer on the transport's hex, a click: the
// map command thread asks the stack popup.
const std::string OPEN_POPUP = "wait phase 0 5\n"
                               "hex 4 4\n"
                               "frames 5\n"
                               "click left\n"
                               "wait open 5\n"
                               "frames 3\n";
// The popup's rows follow the pointer: take it off the popup before the pad
// picks a row.
const std::string OFF_POPUP = "move 5 5\n"
                              "frames 3\n";

TEST_F(MapWindowEntry, TheTransportsHexAsksTheStackPopupAndCancelAnswersOnce)
{
    const int status = Play(OPEN_POPUP + "click right\n"
                                         "wait answer " + LIST + "\n"
                                         "frames 5\n"
                                         "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count("answer " + LIST + " word 8 signals 1"), 1) << log;
    EXPECT_GE(Count("open 5 "), 1) << log;
    EXPECT_GE(Count("closed 5 "), 1) << log;
}

TEST_F(MapWindowEntry, ALoadedTroopDecidedAtTheSecondLevelAnswersItsWord)
{
    const int status = Play(OPEN_POPUP + OFF_POPUP + "pad 1024\n" // right: into the carrier's cargo
                                         "frames 3\n"
                                         "row 1\n"
                                         "wait answer " + LIST + "\n"
                                         "frames 5\n"
                                         "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // The carrier's second passenger: troop 4 of side 0.
    EXPECT_EQ(Count("answer " + LIST + " word " + std::to_string(4 * 65536) + " signals 1"), 1) << log;
}

TEST_F(MapWindowEntry, CancelBelowTheTopAscendsAndAtTheTopAnswersEightOnce)
{
    const int status = Play(OPEN_POPUP + OFF_POPUP + "pad 1024\n"
                                         "frames 3\n"
                                         "click right\n" // up a level: still open
                                         "frames 5\n"
                                         "wait open 5\n"
                                         "click right\n"
                                         "wait answer " + LIST + "\n"
                                         "frames 5\n"
                                         "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count("answer " + LIST + " "), 1) << log;
    EXPECT_EQ(Count("answer " + LIST + " word 8 signals 1"), 1) << log;
    EXPECT_EQ(Count("closed 5 "), 1) << log;
}

// The arrow column beside the popup's rows: the carrier's descend arrow at
// the top; a click on it shows the cargo, where the column holds a depth
// arrow beside the carrier's header and no descend arrow (the infantry carry
// nothing); a row there answers its troop.
TEST_F(MapWindowEntry, TheCarriersArrowDescendsIntoItsCargo)
{
    const std::string top = (dir.path / "top.txt").string(), cargo = (dir.path / "cargo.txt").string();
    const int status = Play(OPEN_POPUP + "frames 12\n" // the lists take the pointer once the popup has opened
                            "dump " + top + "\n" +
                            "click left 1260 244\n" // the first row's arrow
                            "frames 3\n"
                            "dump " + cargo + "\n" + OFF_POPUP + "row 1\n"
                            "wait answer " + LIST + "\n"
                            "frames 5\n"
                            "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count("answer " + LIST + " word " + std::to_string(4 * 65536) + " signals 1"), 1) << log;
    const auto shown = [](const std::string& file, const char* name) {
        char key[16];
        std::snprintf(key, sizeof key, "0x%08X", CalcNameHash(name));
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.find(std::string("key ") + key) != std::string::npos)
                return true;
        return false;
    };
    struct Seen
    {
        const char* part;
        bool top, cargo;
    } const parts[] = {
        {"SP_ARW_0_MARK", true, false},   // the carrier's arrow; below, the header's row
        {"SP_ARW_1_MARK", false, false},  // the infantry carry nothing
        {"SP_ARW_2_MARK", false, false},
        {"SP_DEPTH_0_MARK", false, true}, // one level above the cargo
        {"SP_DEPTH_1_MARK", false, false},
    };
    for (const Seen& p : parts) {
        EXPECT_EQ(shown(top, p.part), p.top) << p.part;
        EXPECT_EQ(shown(cargo, p.part), p.cargo) << p.part;
    }
}

// The troop the popup highlights is the one on the selection panel: the
// carrier at the top, then each of its passengers as the cursor steps down.
TEST_F(MapWindowEntry, ThePopupsHighlightedTroopIsShownOnTheSelectionPanel)
{
    std::vector<int> highlighted; // the popup's troops in the order highlighted
    std::vector<bool> onPanel;    // whether the panel showed each
    const int status = Play(OPEN_POPUP + OFF_POPUP + "frames 5\n"
                                         "pad 1024\n" // into the carrier's cargo
                                         "frames 5\n"
                                         "pad 512\n" // the second passenger
                                         "frames 5\n"
                                         "click right\n"
                                         "frames 3\n"
                                         "click right\n"
                                         "wait answer " + LIST + "\n"
                                         "frames 5\n"
                                         "quit\n",
                            [&](GMainWinTactics& screen) {
                                auto* popup = dynamic_cast<GWinStackPopup*>(screen.FindChild(tacchild::STACK_POPUP));
                                auto* sel = dynamic_cast<ov::info_windows::SLGSelectingInfo*>(screen.FindChild(65));
                                if (!popup || !sel || !popup->IsVisible() || popup->IsHidden() || !popup->Current() ||
                                    !popup->Current()->piece)
                                    return;
                                const GOUnit* piece = popup->Current()->piece;
                                const int troop = piece->GetTroopIndex();
                                if (highlighted.empty() || highlighted.back() != troop) {
                                    highlighted.push_back(troop);
                                    onPanel.push_back(false);
                                }
                                if (!sel->IsClosed() && sel->LastSide() == piece->GetSide() && sel->LastTroop() == troop)
                                    onPanel.back() = true;
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    // The carrier, its first passenger, then troop 4 (the second), on the
    // way down and again on the way up.
    ASSERT_GE(highlighted.size(), 3u) << log;
    EXPECT_EQ(highlighted[2], 4);
    for (size_t i = 0; i < highlighted.size(); ++i)
        EXPECT_TRUE(onPanel[i]) << "highlight " << i << ": troop " << highlighted[i];
}

TEST_F(MapWindowEntry, RightClicksOnTheMapAskForTheMenuOnce)
{
    const int status = Play("wait phase 0 5\n"
                            "hex 6 6\n"
                            "wheel 1\n"
                            "frames 3\n"
                            "click right\n"
                            "frames 3\n"
                            "click right\n"
                            "frames 10\n"
                            "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(Count("open 59 "), 1) << log;
}

// What the real map window showed at a frame.
struct MapSeen
{
    int col = -1, row = -1, zoom = 0, scrollX = 0, scrollY = 0;
    float scaleX = 0, scaleY = 0;
    bool dragging = false;
};

// The pointer over a hex puts the cursor there; each wheel step away from
// the user raises the zoom by 5; a drag of the zoomed-in map scrolls it by
// half the pointer's way in map units, and only while the button is held.
TEST_F(MapWindowEntry, HoverWheelAndDragMoveTheCursorZoomAndScroll)
{
    std::vector<MapSeen> seen;
    std::string wheels;
    for (int i = 0; i < 10; ++i)
        wheels += "wheel 1\n";
    // The drag: 60 and 30 pixels at zoom 150 are 40 and 20 map units.
    const int status = Play("wait phase 0 5\n"
                            "hex 8 1\n"
                            "frames 3\n"
                            "hex 9 2\n"
                            "frames 3\n" +
                                wheels + "frames 3\n"
                                         "move 1200 400\n"
                                         "frames 3\n"
                                         "hold left\n"
                                         "frames 2\n"
                                         "move 1140 370\n"
                                         "frames 3\n"
                                         "release left\n"
                                         "frames 2\n"
                                         "move 1200 400\n"
                                         "frames 3\n"
                                         "quit\n",
                            [&seen](GMainWinTactics& screen) {
                                auto* map = dynamic_cast<GWinMap*>(screen.FindChild(tacchild::MAP));
                                if (!map || !tacdoc::isWaitingForUi())
                                    return;
                                MapSeen s;
                                map->GetCursorHex(&s.col, &s.row);
                                s.zoom = map->View().Zoom();
                                s.scrollX = map->View().ScrollX();
                                s.scrollY = map->View().ScrollY();
                                GWinMap::GetScalePercentXY(&s.scaleX, &s.scaleY);
                                s.dragging = map->IsDragging();
                                seen.push_back(s);
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    ASSERT_FALSE(seen.empty()) << log;
    auto first = [&seen](const std::function<bool(const MapSeen&)>& f) {
        for (size_t i = 0; i < seen.size(); ++i)
            if (f(seen[i]))
                return int(i);
        return -1;
    };
    const int hover1 = first([](const MapSeen& s) { return s.col == 8 && s.row == 1; });
    const int hover2 = first([](const MapSeen& s) { return s.col == 9 && s.row == 2; });
    EXPECT_GE(hover1, 0) << log;
    EXPECT_GT(hover2, hover1) << log;

    std::vector<int> zooms;
    for (const MapSeen& s : seen)
        if (zooms.empty() || zooms.back() != s.zoom)
            zooms.push_back(s.zoom);
    EXPECT_EQ(zooms, (std::vector<int>{100, 105, 110, 115, 120, 125, 130, 135, 140, 145, 150}));
    EXPECT_FLOAT_EQ(seen.back().scaleX, 1.5f);
    EXPECT_FLOAT_EQ(seen.back().scaleY, 1.5f);

    const int dragFrom = first([](const MapSeen& s) { return s.dragging; });
    ASSERT_GT(dragFrom, 0) << log;
    int dragTo = dragFrom;
    while (dragTo + 1 < int(seen.size()) && seen[size_t(dragTo) + 1].dragging)
        ++dragTo;
    const MapSeen before = seen[size_t(dragFrom) - 1], held = seen[size_t(dragTo)];
    EXPECT_EQ(held.scrollX - before.scrollX, 20);
    EXPECT_EQ(held.scrollY, std::min(before.scrollY + 10, -85)); // the range's end at zoom 150
    // Released, the pointer moves without scrolling; the same screen point
    // now shows the next hex along the row.
    for (size_t i = size_t(dragTo) + 1; i < seen.size(); ++i) {
        EXPECT_FALSE(seen[i].dragging) << i;
        EXPECT_EQ(seen[i].scrollX, held.scrollX) << i;
        EXPECT_EQ(seen[i].scrollY, held.scrollY) << i;
    }
    EXPECT_EQ(before.row, seen.back().row) << log;
    EXPECT_EQ(before.col + 1, seen.back().col) << log;
}

TEST_F(MapWindowEntry, ARequestLeftOpenAtTheEndIsUnsignalled)
{
    Play("wait phase 0 5\n"
         "hex 4 4\n"
         "frames 5\n"
         "click left\n"
         "wait open 5\n"
         "quit\n");
    EXPECT_EQ(run.unanswered, 1) << log;
    EXPECT_EQ(Count("unsignalled " + LIST), 1) << log;
}

} // namespace
