// The demo menu through the data root: the system text table loads, the
// menu layout builds its list, texts and scroll bar, and injected pad and
// wheel input move through the eight items with the view following.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

TEST(DemoMenu, LoadsAndScrollsWithInput)
{
    RecordingDevice dev;
    SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    CreateTextDataMgr();
    ASSERT_TRUE(LoadTextTableFile("/MES/SYS.DAT", "MES/SYS.DAT"));
    RegisterUIFonts();

    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(0, GetDataFileSize("/UI/990_MENU.MNU"))));
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(ReadDataFile("/UI/990_MENU.MNU", bytes.data(), 0, 0), static_cast<int32_t>(bytes.size()));
    UIPlayer player;
    ASSERT_TRUE(player.Load(bytes.data(), bytes.size()));

    // Texts: from the table by id, the help ticker from the built-in line.
    auto* title = static_cast<UITextObject*>(player.FindObject(CalcNameHash("MENU_TITLE")));
    ASSERT_EQ(title->GetKind(), UI_KIND_TEXT);
    EXPECT_STREQ(title->GetText(), GetTextDataMgr()->GetText(4096));
    EXPECT_EQ(title->GetFont(), FindFontByName("FONT_BIG"));
    auto* help = static_cast<UITextObject*>(player.FindObject(CalcNameHash("TXT_HELP")));
    EXPECT_TRUE(help->IsTicker());
    EXPECT_EQ(std::strncmp(help->GetText(), "   <ICN0>", 9), 0);

    auto* list = static_cast<UIListObject*>(player.GetListObject(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRowCount(), 5);
    EXPECT_GT(list->GetBarTrackLength(), 264); // the track runs to the bottom of BACK_B
    list->SetItemCount(0, 8, 0, false);
    list->SetWheelAxis(1);
    list->SetHoverTracking(0);
    SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    player.Update(1.0f, false);
    player.Update(1.0f, false);
    list->SetInputDelay(0);
    auto frame = [&](uint32_t pad, int wheel) {
        SetUIInputState(pad, pad, pad, 0, 0, 0, 0, 0, wheel, 0);
        player.Update(1.0f, false);
        SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        player.Update(1.0f, false);
    };
    for (int i = 0; i < 6; ++i)
        frame(UI_PAD_DOWN, 0);
    EXPECT_EQ(list->GetCursorRow(), 4);
    EXPECT_EQ(list->GetScrollRow(), 2);
    frame(0, 120);
    EXPECT_EQ(list->GetCursorRow(), 3);
    // Every text draws through the font sheets.
    dev.draws.clear();
    player.SetShown(true);
    player.Draw();
    EXPECT_FALSE(dev.draws.empty());

    ReleaseUIFonts();
    DestroyTextDataMgr();
}
