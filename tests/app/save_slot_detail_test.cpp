// What a save slot tells the player: the description a save writes (for a
// game in progress its turn limit, phase, sides in play and side 0's funds)
// and the detail lines the save/load window shows for it.
#include "app/document_link.h"
#include "app/save_load_window.h"
#include "app/system_data.h"
#include "engine/core/data_file.h"
#include "host/base/text_code.h"
#include "model/document_parts.h"
#include "model/game_document.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ov::app;

namespace {

std::string Utf8(const std::string& sjis)
{
    std::string utf8;
    EXPECT_TRUE(ov::Cp932ToUtf8(sjis, utf8));
    return utf8;
}

} // namespace

TEST(SaveSlotDetail, AGameInProgressDescribesItsBattle)
{
    ov::core::SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    CreateGameSingletons();
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    ASSERT_NE(doc, nullptr);
    auto& header = doc->map().mapHeader();
    header.bytes[536] = 30;
    header.bytes[537] = 0;
    doc->turn().phase().SetPhase(6);
    // Sides 0 and 1 play, side 2 is out: two leading sides; side 3 does not count.
    for (int s = 0; s < 8; ++s) {
        auto& side = doc->sides().getSide(s);
        side.inPlay = s != 2;
        side.SetState(ov::model::SIDE_PLAYING);
    }
    doc->sides().getSide(0).funds = 4321;

    SystemDataRecord record;
    SaveDescription d;
    d.funds = 99;
    DescribeDocument(record, d);
    EXPECT_EQ(d.turnLimit, 0) << "no game in progress: no battle figures";
    EXPECT_EQ(d.funds, 99) << "no game in progress: the corps' funds stay";

    record.SetGameName("map01");
    DescribeDocument(record, d);
    EXPECT_EQ(d.turnLimit, 30);
    EXPECT_EQ(d.phaseValue, 6);
    EXPECT_EQ(d.sideCount, 2);
    EXPECT_EQ(d.funds, 4321);
    DeleteGameSingletons();
}

TEST(SaveSlotDetail, TheSlotShowsItsFiguresAsSaved)
{
    ov::core::SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    LoadDemoSystemTexts();
    SaveDescription d;
    EXPECT_EQ(SlotDetailText(d), "") << "an empty slot has no details";

    d.time = 1700000000;
    d.investPercent = 44;
    d.funds = 12000;
    d.classCounts = {3, 5, 2};
    d.classFactors = {1, 1, 2};
    d.characters = 9;
    const std::string corps = Utf8(SlotDetailText(d));
    EXPECT_NE(corps.find("投資 44%"), std::string::npos) << corps;
    EXPECT_NE(corps.find("資金 12000"), std::string::npos) << corps;
    EXPECT_NE(corps.find("航空 3 (x1)  陸上 5 (x1)  海上 2 (x2)  人員 9"), std::string::npos) << corps;
    EXPECT_EQ(corps.find("ターン"), std::string::npos) << "a corps between battles has no turn";

    // A game in progress leads with its map, turn, phase and sides; phase
    // values without a text show none.
    std::memcpy(d.mapName.data(), "MAP1", 4);
    d.turn = 3;
    d.turnLimit = 30;
    d.sideCount = 2;
    struct Case
    {
        uint16_t phase;
        const char* shown;
    };
    for (const Case c : {Case{6, "MAP1  ターン 3/30  作戦  勢力 2\n"}, Case{1, "MAP1  ターン 3/30  部隊準備  勢力 2\n"},
                         Case{0, "MAP1  ターン 3/30  勢力 2\n"}, Case{7, "MAP1  ターン 3/30  勢力 2\n"}}) {
        d.phaseValue = c.phase;
        const std::string game = Utf8(SlotDetailText(d));
        EXPECT_EQ(game.rfind(c.shown, 0), 0u) << game;
        EXPECT_NE(game.find("投資 44%"), std::string::npos) << game;
    }
}
