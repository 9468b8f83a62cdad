// The idle tactical screen waiting for a human side's orders draws most
// frames only where they differ from the shown one (troops that bob, a
// notice that fades): each such frame must show, pixel for pixel, what a
// whole draw of it shows, in the window as in the back buffer.
#include "tactics/tac_entry_fixture.h"

#include "host/d3d9/d3d9.h"
#include "harness/tactics/tactics_entry.h"
#include "tactics/screen/tactics_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::tactics;
using namespace ov::host;

namespace {

using tacentry::TacEntry;

// "" when equal, else how many pixels differ and where the first one is.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    size_t count = 0, first = 0;
    for (size_t i = 0; i + 4 <= a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 3) != 0 && count++ == 0)
            first = i / 4;
    if (!count)
        return "";
    return std::to_string(count) + " pixels, the first at (" + std::to_string(first % size_t(width)) + ", " +
           std::to_string(first / size_t(width)) + ")";
}

TEST_F(TacEntry, AFrameDrawnInPartShowsWhatAWholeDrawShows)
{
    constexpr int HUMAN_SIDE = 0;
    HostD3DSetResting(true);
    TacEntryRun run;
    run.map = "MAP3.JQM";
    run.seed = 1;
    run.trace = false;
    run.humanSide = HUMAN_SIDE;
    run.watchdogS = 60;
    int compared = 0, waited = 0;
    bool asked = false;
    std::vector<std::string> failures;
    run.eachFrame = [&](GMainWinTactics& screen) {
        if (screen.GetCurrentSide() != HUMAN_SIDE)
            return false;
        std::vector<uint8_t> part, whole;
        int w = 0, h = 0, ww = 0, wh = 0;
        if (asked && HostD3DPresentedWholePixels(&whole, &ww, &wh) && HostD3DPresentedPixels(&part, &w, &h)) {
            const std::string d = Difference(part, whole, w);
            if (!d.empty() || w != ww || h != wh)
                failures.push_back("frame " + std::to_string(waited) + ": " + d);
            ++compared;
        }
        HostD3DCaptureNextPresent(true);
        asked = true;
        // The troops bob every few frames: a handful of frames drawn in part
        // come well within this many.
        return compared >= 6 || ++waited > 900;
    };
    const uint64_t parts = HostD3DPartFrameCount();
    Run(run);
    EXPECT_GE(compared, 6) << "frames drawn in part: " << HostD3DPartFrameCount() - parts;
    EXPECT_TRUE(failures.empty()) << failures.front();
}

} // namespace
