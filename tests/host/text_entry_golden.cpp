// The name-entry window as the player sees it: the prompt, the typed name
// with its caret in the edit box, OK and Cancel (OK held down).
#include "host/window/text_entry_view.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::host;

namespace {

TEST(TextEntryGolden, PromptTypedNameCaretAndButtons)
{
    ASSERT_TRUE(HostTextEntryHasFont()) << "the Japanese Gothic font (fonts-ipafont-gothic) is missing";
    HostTextEntryView view;
    view.prompt = "名前を入力してください";
    view.text = "Kestrel 第一中隊";
    view.caretShown = true;
    view.pressed = HostTextEntryButton::Ok;
    const std::vector<uint8_t> dialog = HostDrawTextEntry(view);
    ASSERT_EQ(dialog.size(), size_t(HOST_TEXT_ENTRY_WIDTH) * HOST_TEXT_ENTRY_HEIGHT * 4);

    // Placed on a 1920 x 1080 picture, as the window would sit on the screen.
    std::vector<uint8_t> screen(size_t(GOLDEN_WIDTH) * GOLDEN_HEIGHT * 4, 0);
    for (size_t i = 3; i < screen.size(); i += 4)
        screen[i] = 255;
    const int left = (GOLDEN_WIDTH - HOST_TEXT_ENTRY_WIDTH) / 2, top = (GOLDEN_HEIGHT - HOST_TEXT_ENTRY_HEIGHT) / 2;
    for (int y = 0; y < HOST_TEXT_ENTRY_HEIGHT; ++y)
        std::memcpy(&screen[(size_t(top + y) * GOLDEN_WIDTH + size_t(left)) * 4],
                    &dialog[size_t(y) * HOST_TEXT_ENTRY_WIDTH * 4], size_t(HOST_TEXT_ENTRY_WIDTH) * 4);
    EXPECT_EQ(GoldenCompareImage("name_entry_dialog", screen), "");

    // The typed text changes the picture: the edit box is where it shows.
    view.text = "Kestrel";
    EXPECT_NE(HostDrawTextEntry(view), dialog);
}

TEST(TextEntryGolden, ButtonsAnswerWhereTheyAreDrawn)
{
    const struct
    {
        int x, y;
        HostTextEntryButton want;
    } cases[] = {{82, 356, HostTextEntryButton::Ok},       {223, 396, HostTextEntryButton::Ok},
                 {224, 380, HostTextEntryButton::None},    {552, 356, HostTextEntryButton::Cancel},
                 {693, 396, HostTextEntryButton::Cancel},  {300, 210, HostTextEntryButton::None},
                 {-1, -1, HostTextEntryButton::None}};
    for (const auto& c : cases)
        EXPECT_EQ(HostTextEntryButtonAt(c.x, c.y), c.want) << c.x << "," << c.y;
}

} // namespace
