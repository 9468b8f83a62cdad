// The labels a player reads on the home base's, the options' and the battle
// screen's layouts: no text object of theirs may show a numbered stand-in
// ("値3", "設定２") instead of a real label. The built layouts are read as
// the screens read them, their texts resolved from the system texts.
#include "app/layout_link.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::app;

namespace {

// Shift-JIS 値 and 設定 followed by a half-width or full-width digit.
bool HasNumberedStandIn(const char* text)
{
    static const std::string kValue = "\x92\x6c", kSetting = "\x90\xdd\x92\xe8";
    const std::string s = text;
    for (const std::string& word : {kValue, kSetting}) {
        for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + 1)) {
            const size_t next = at + word.size();
            if (next < s.size() && s[next] >= '0' && s[next] <= '9')
                return true;
            if (next + 1 < s.size() && static_cast<uint8_t>(s[next]) == 0x82 &&
                static_cast<uint8_t>(s[next + 1]) >= 0x4F && static_cast<uint8_t>(s[next + 1]) <= 0x58)
                return true;
        }
    }
    return false;
}

// The built layouts of the home base and its pages (1xx, 2xx), the common
// header and footer (000), the options window (01x) and the battle screen's
// windows and dialogs (5xx).
std::vector<std::string> ShownLayouts()
{
    std::vector<std::string> names;
    const std::filesystem::path ui = std::filesystem::path(OSTREVAN_BINARY_DIR) / "windowsroot" / "UI";
    for (const auto& entry : std::filesystem::directory_iterator(ui)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".MNU")
            continue;
        if (name.rfind("000_", 0) == 0 || name.rfind("01", 0) == 0 || name[0] == '1' || name[0] == '2' ||
            name[0] == '5')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ShownLabels, TheStandInCheckCatchesNumberedWords)
{
    const struct
    {
        const char* text;
        bool standIn;
    } cases[] = {
        {"\x92\x6c" "3", true},                  // 値3
        {"\x90\xdd\x92\xe8\x82\x51", true},      // 設定２
        {"\x90\xed\x93\xac\x90\xdd\x92\xe8\x82\x51", true}, // 戦闘設定２
        {"\x91\x95\x94\xf5\x92\x6c", false},     // 装備値
        {"\x90\xdd\x92\xe8\x8a\xae\x97\xb9", false}, // 設定完了
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasNumberedStandIn(c.text), c.standIn) << c.text;
}

TEST(ShownLabels, HomeOptionsAndBattleLayoutsShowRealLabels)
{
    PrepareDemoScreen();
    const std::vector<std::string> names = ShownLayouts();
    ASSERT_GT(names.size(), 20u) << "the demo data's layouts are not built";
    ASSERT_NE(std::find(names.begin(), names.end(), "012_OPT_BATTLE.MNU"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "101_KYOTEN_MENU.MNU"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "510_SLG_UNIT_DETAIL.MNU"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "520_SLG_INF_LANDINF.MNU"), names.end());
    int texts = 0;
    for (const std::string& name : names) {
        UIPlayer* player = CreateLayoutOnLayer(("UI/" + name).c_str(), 8);
        ASSERT_NE(player, nullptr) << name;
        for (int i = 0; i < player->GetObjectCount(); ++i) {
            const UIBaseObject* o = player->GetObject(i);
            const char* text = o ? o->GetText() : nullptr;
            if (!text || !text[0])
                continue;
            ++texts;
            EXPECT_FALSE(HasNumberedStandIn(text)) << name << " shows a numbered stand-in label";
        }
        DeleteLayout(player);
    }
    EXPECT_GT(texts, 100);
    DestroyUIPlayerMgr();
}
