// The window-size choice and file, and the name entry.
#include "platform/startup_dialogs.h"

#include "host/window/dialogs.h"
#include "host/window/win32_window.h"

#include <cstdio>
#include <cstring>

#include "shell_fixture.h"

#include <gtest/gtest.h>

using namespace ov::platform;
using namespace ov::host;

namespace {

// An exact match with the stored size wins even when a larger size is available: 1280x720 on a
// 1920x1080 monitor gives 2, not 0. The scan for a size at least as large runs only for a stored
// size with no such match, as with 1000x600.
TEST(WindowSizeChoice, PreselectionFollowsTheMonitors)
{
    struct Case
    {
        std::vector<WindowSize> monitors;
        WindowSize stored;
        // Index into the six offered sizes, which run from 1920x1080 at 0 down to 800x450 at 5.
        // The last case expects 1 because a size need fit only one of the monitors.
        int want;
    };
    std::vector<Case> cases = {
        {{{1920, 1080}}, {1920, 1080}, 0},
        {{{1920, 1080}}, {1000, 600}, 0}, // first available at least as large
        {{{1920, 1080}}, {1280, 720}, 2},
        {{{1366, 768}}, {1920, 1080}, 5}, // stored size too large for every monitor
        {{{1366, 768}}, {1024, 576}, 3},
        {{}, {1920, 1080}, 5}, // no monitor: only 800x450
        {{{1280, 720}, {2560, 1440}}, {1600, 900}, 1},
    };
    for (const Case& c : cases) {
        // Left uninitialised on purpose of the check below: PreselectWindowSize has to fill it.
        bool available[6];
        EXPECT_EQ(PreselectWindowSize(c.monitors, c.stored, available), c.want)
            << c.stored.width << "x" << c.stored.height;
        EXPECT_TRUE(available[5]);
    }
}

// Kept outside the test so that the captureless chooser can read it.
int g_choice = 0;
TEST(WindowSizeFile, WrittenAsEightLittleEndianBytesAndReadBackWithChecks)
{
    // Must come before the first read, which expects to find no file and get the default size.
    shelltest::TempProgramDir dir;
    EXPECT_EQ(ReadWindowSize().width, 1920); // no file
    SetWindowSizeChooser([](const bool*, int) { return g_choice; });
    WindowSize out{};
    g_choice = 5; // always offered
    ShowWindowSizeDialog(nullptr, {1920, 1080}, &out);
    EXPECT_EQ(out.width, 800);
    EXPECT_EQ(out.height, 450);
    // The chooser outlives this test, so it is removed before other tests open the dialog.
    SetWindowSizeChooser(nullptr);
    ASSERT_TRUE(WriteWindowSize(1280, 720));
    // 1280 is 0x500 and 720 is 0x2D0, each stored as four bytes with the lowest first.
    EXPECT_EQ(shelltest::ReadAll(dir.Save("SCREENSIZE.DAT")),
              (std::vector<uint8_t>{0x00, 0x05, 0x00, 0x00, 0xD0, 0x02, 0x00, 0x00}));
    EXPECT_EQ(ReadWindowSize().height, 720);

    struct Bad
    {
        std::vector<uint8_t> bytes;
    };
    for (const Bad& b : {Bad{{0x00, 0x05, 0x00, 0x00}},                               // short
                         Bad{{0x00, 0x05, 0x00, 0x00, 0xD0, 0x02, 0x00, 0x00, 0x01}}, // long
                         Bad{{0x00, 0x00, 0x00, 0x80, 0xD0, 0x02, 0x00, 0x00}},       // negative
                         Bad{{0x00, 0x00, 0x10, 0x00, 0xD0, 0x02, 0x00, 0x00}}}) {    // 1 Mi wide
        shelltest::WriteAll(dir.Save("SCREENSIZE.DAT"), b.bytes);
        WindowSize s = ReadWindowSize();
        // One bad field or a wrong length rejects the whole file: the last two cases hold a valid
        // height of 720, yet 1080 comes back.
        EXPECT_EQ(s.width, 1920);
        EXPECT_EQ(s.height, 1080);
    }
}

TEST(WindowSizeFile, HeadlessDialogKeepsTheStoredSize)
{
    if (HostHasDisplay())
        GTEST_SKIP() << "a display is attached";
    WindowSize out{};
    ShowWindowSizeDialog(nullptr, {1024, 576}, &out);
    EXPECT_EQ(out.width, 1024);
    EXPECT_EQ(out.height, 576);
}

TEST(ShiftJisCount, TwoByteCharactersCountOnce)
{
    std::string kana = HostUtf8ToSjis("アイウ"); // three two-byte characters
    std::string mixed = "AB" + kana;
    EXPECT_EQ(SjisCharCount(mixed.data(), static_cast<int>(mixed.size())), 5);
    // Seven bytes hold A, B, two whole kana and a lone lead byte, which is not counted.
    EXPECT_EQ(SjisCharCount(mixed.data(), static_cast<int>(mixed.size()) - 1), 4); // last one cut
    EXPECT_EQ(SjisBytesOfChars(mixed.data(), static_cast<int>(mixed.size()), 3), 4);
    // Four characters would need six bytes, so the count ends after A, B and one kana.
    EXPECT_EQ(SjisBytesOfChars(mixed.data(), 5, 4), 4); // stops before a cut character
    EXPECT_EQ(SjisCutToChars(mixed, 4), "AB" + kana.substr(0, 4));
    EXPECT_EQ(SjisCutToChars("ABC", 4), "ABC");
}

std::string g_typed;
bool g_ok = true;
TEST(NameEntry, TypedUtf8ComesBackAsShiftJisCutToTheMaximum)
{
    // The provider works in UTF-8 while the caller passes and receives Shift-JIS, so the dialog
    // converts both ways.
    SetNameEntryProvider([](const std::string& initial, std::string* typed) {
        EXPECT_EQ(initial, "ナ");
        *typed = g_typed;
        return g_ok;
    });
    char out[256] = "unchanged";
    std::string initial = HostUtf8ToSjis("ナ");
    g_typed = "隊長アイウ";
    // The maximum of 4 counts characters, not bytes: five are typed and eight bytes are kept.
    ASSERT_TRUE(ShowNameEntryDialog(nullptr, nullptr, initial.c_str(), "", out, 4));
    EXPECT_EQ(std::string(out), HostUtf8ToSjis("隊長アイ"));
    g_ok = false;
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(ShowNameEntryDialog(nullptr, nullptr, initial.c_str(), "", out, 4));
    EXPECT_STREQ(out, "unchanged");
    g_ok = true;
    // The headless test below needs the provider gone, or its queued keys would not be read.
    SetNameEntryProvider(nullptr);
}

void Type(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // snprintf cuts text that exceeds the event's fixed array and still terminates it.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
}

// Without a display the name entry takes the keys already queued.
TEST(NameEntry, HeadlessTypesTheQueuedKeys)
{
    if (HostHasDisplay())
        GTEST_SKIP() << "a display is attached";
    char out[256] = "";
    ASSERT_TRUE(ShowNameEntryDialog(nullptr, nullptr, "Old", "", out, 8));
    EXPECT_STREQ(out, "Old") << "nothing typed: the initial text, as OK";

    Type("Ab");
    Type("cd");
    // Backspace takes one character off the joined text, so "Abcd" becomes "Abc".
    shelltest::InjectKey(SDLK_BACKSPACE, true);
    shelltest::InjectKey(SDLK_RETURN, true);
    Type("zz"); // typed after Enter: left for the next entry
    ASSERT_TRUE(ShowNameEntryDialog(nullptr, nullptr, "", "", out, 8));
    EXPECT_STREQ(out, "Abc");

    // The "zz" left over is queued ahead of this Escape, so cancelling also discards text already
    // typed.
    shelltest::InjectKey(SDLK_ESCAPE, true);
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(ShowNameEntryDialog(nullptr, nullptr, "", "", out, 8)) << "Escape cancels";
    EXPECT_STREQ(out, "unchanged");
    // The SDL queue is shared by the process, so leftovers would reach later tests.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace
