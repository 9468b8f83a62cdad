// The troop organisation page through playrun from the real entry: a crew
// moved from the fighter to the story's tank, the fighter's armament set
// changed through the apply dialog (the members' share of the cost paid, the
// unit refilled) and the tank renamed through the name dialog.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The position of `what` in `out` at or after `from`; fails the test when absent.
size_t OrganiseFind(const std::string& out, const std::string& what, size_t from)
{
    const size_t at = out.find(what, from);
    EXPECT_NE(at, std::string::npos) << what << "\n" << out;
    return at == std::string::npos ? from : at;
}

TEST(OrganisePlayrun, ACrewMovesASetChangeIsPaidAndAUnitIsRenamed)
{
    int status = -1;
    const std::string out = ov::test::RunBuiltTool(
        "playrun " + std::string(OSTREVAN_SOURCE_DIR) + "/tests/home/data/organise.play", status, false);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("06.ogg"), std::string::npos) << "the adjutant says line 6 as the page opens";
    size_t at = OrganiseFind(out, "organise mode=0", 0);
    at = OrganiseFind(out, "weapon=2001 set=0 crew=7 members=3", at);
    at = OrganiseFind(out, "organise mode=3", at);
    // The character chosen for the tank leaves the fighter.
    at = OrganiseFind(out, "organise mode=0", at);
    at = OrganiseFind(out, "weapon=3854 set=0 crew=7", at);
    at = OrganiseFind(out, "weapon=2001 set=0 crew=-1 members=3", at);
    // Three of four members pay three quarters of set 1's 80.
    at = OrganiseFind(out, "check=1", at);
    at = OrganiseFind(out, "set=1 cost=60", at);
    at = OrganiseFind(out, "pending changes=1 total=60", at);
    at = OrganiseFind(out, "pending changes=0 total=0", at);
    at = OrganiseFind(out, "weapon=2001 set=1 crew=-1 members=4", at);
    at = OrganiseFind(out, "funds 99940", at);
    at = OrganiseFind(out, "organise mode=2", at);
    OrganiseFind(out, "weapon=3854 set=0 crew=7 members=10 name=Hawk", at);
}

} // namespace
