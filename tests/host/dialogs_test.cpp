// The host's message box hands SDL its texts in UTF-8, whether the game gave
// them in Shift-JIS (its own texts) or in UTF-8 (ours).
#include "host/base/text_code.h"
#include "host/window/dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ov::host;

namespace {

std::string g_title, g_message, g_buttonTexts;
int g_buttons = 0;

int CaptureBox(const SDL_MessageBoxData* data, int* answer)
{
    g_title = data->title ? data->title : "";
    g_message = data->message ? data->message : "";
    g_buttons = data->numbuttons;
    g_buttonTexts.clear();
    for (int i = 0; i < data->numbuttons; ++i)
        g_buttonTexts += std::string(i ? "/" : "") + data->buttons[i].text;
    *answer = HOST_IDCANCEL;
    return 0;
}

std::string Sjis(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(ov::Utf8ToCp932(utf8, out));
    return out;
}

TEST(HostMessageBox, JapaneseTitleAndTextReachSdlAsUtf8)
{
    // The stand-in is the player here: the test environment's default answers are off.
    const char* defaults = std::getenv(HOST_DIALOG_DEFAULTS_ENV);
    const std::string saved = defaults ? defaults : "";
    unsetenv(HOST_DIALOG_DEFAULTS_ENV);
    HostSetMessageBoxShower(CaptureBox);
    const struct
    {
        std::string text, caption;
        const char* wantText;
        const char* wantCaption;
    } cases[] = {
        {Sjis("ゲームを終了しますか？"), Sjis("終了確認"), "ゲームを終了しますか？", "終了確認"},
        {Sjis("既に起動しています"), Sjis("二重起動"), "既に起動しています", "二重起動"},
        {"ゲームを終了しますか？", "終了確認", "ゲームを終了しますか？", "終了確認"}, // already UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostSdlMessageBox(nullptr, c.text.c_str(), c.caption.c_str(), HOST_MB_OKCANCEL), HOST_IDCANCEL);
        EXPECT_TRUE(HostIsValidUtf8(g_title) && HostIsValidUtf8(g_message)) << c.wantText;
        EXPECT_EQ(g_message, c.wantText);
        EXPECT_EQ(g_title, c.wantCaption);
        EXPECT_EQ(g_buttons, 2);
        EXPECT_EQ(g_buttonTexts, "OK/キャンセル"); // the buttons speak the game's language
    }
    HostSetMessageBoxShower(nullptr);
    if (defaults)
        setenv(HOST_DIALOG_DEFAULTS_ENV, saved.c_str(), 1);
}

} // namespace
