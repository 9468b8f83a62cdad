// The system texts from the document's start-up to the text-data manager:
// the manager registers itself as the document's sink for them while it
// exists (system/media_links.h).
#include "engine/ui/text_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/model_fixtures.h"
#include "model/turn_state.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::model;
using namespace ov::model::test;
using namespace ov::ui;

namespace {

// The text-data manager of the process, made and dropped around each test.
struct TextManager
{
    TextManager() { CreateTextDataMgr(); }
    ~TextManager() { DestroyTextDataMgr(); }
};

TEST(SystemMessages, InitializeHandsSysDatToTheTextManager)
{
    TextManager texts;
    std::string previous = GetModelDataRoot();
    SetModelDataRoot(DemoRoot());
    KVORDocument doc;
    doc.map().pointList(0).push_back({1, 2});
    doc.turn().handOver().running = 1;
    EXPECT_TRUE(doc.initialize());
    SetModelDataRoot(previous);
    // The start-up state around the tables.
    EXPECT_TRUE(doc.map().pointList(0).empty());
    EXPECT_EQ(doc.turn().handOver().running, 0);
    EXPECT_EQ(doc.map().characterTableValues()[7], 0xFFFF);
    EXPECT_EQ(doc.map().displaySettings().overlayMaskB, 7);
    EXPECT_EQ(doc.turn().ruleOptions()[0], 2);
    const char* hello = GetTextDataMgr()->GetText(1);
    ASSERT_NE(hello, nullptr);
    EXPECT_STREQ(hello, "Hello, Ostrevan!");
    ASSERT_NE(GetTextDataMgr()->GetHead(), nullptr);
    EXPECT_STREQ(GetTextDataMgr()->GetHead()->GetName(), "MES/SYS.DAT");
}

TEST(SystemMessages, AMissingOrBadFileLeavesTheRestLoaded)
{
    TextManager texts;
    TempDataRoot root;
    root.CopyTables(DemoRoot());
    KVORDocument doc;
    EXPECT_TRUE(doc.initialize()); // no MES/SYS.DAT: logged, start-up goes on
    EXPECT_GT(doc.tables().getWeaponCount(), 0);
    EXPECT_FALSE(doc.loadSystemMessages());
    EXPECT_EQ(GetTextDataMgr()->GetText(1), nullptr);

    root.Write("MES/SYS.DAT", "not a text table");
    EXPECT_FALSE(doc.loadSystemMessages());
    EXPECT_EQ(GetTextDataMgr()->GetText(1), nullptr);

    DestroyTextDataMgr(); // no manager at all
    EXPECT_FALSE(doc.loadSystemMessages());
}

} // namespace
