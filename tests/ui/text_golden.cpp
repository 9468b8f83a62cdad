// Golden screenshots of text through the real draw device: Japanese and ASCII
// in both fonts, inline tags, alignment, wrapping before the punctuation 、。
// and the demo menu with its cursor at several rows. Read back, box-filtered
// and compared as tests/support/golden.h describes; goldens are
// tests/golden/text_<scene>.png and menu_<row>.png.
#include "gfx/draw_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/window/dialogs.h"
#include "layout_builder.h"
#include "support/golden.h"

using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

struct TextSpec
{
    const char* utf8;
    float x, y, size;
    int alignH, alignV;
    int wrap;
    float r, g, b;
};

class TextGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
        CreateTextDataMgr();
        CreateUIPlayerMgr();
        RegisterUIFonts();
        ASSERT_NE(FindFontByName("FONT"), nullptr);
        ASSERT_NE(FindFontByName("FONT_BIG"), nullptr);
    }
    void TearDown() override
    {
        DestroyUIPlayerMgr();
        ReleaseUIFonts();
        DestroyTextDataMgr();
    }

    UIPlayer* Start(const std::vector<uint8_t>& bytes)
    {
        UIPlayer* p = GetUIPlayerMgr()->CreatePlayer(bytes.data(), bytes.size(), 0);
        if (!p || !p->IsLoaded())
            return nullptr;
        p->Resume();
        p->SetShown(true);
        p->SetAnimState(0);
        return p;
    }

    void DrawAndCompare(const std::string& scene)
    {
        CDrawDevice* dev = scope.device;
        BeginGoldenFrame(dev, PackedColor(255, 0, 0, 0));
        GetUIPlayerMgr()->Draw();
        const std::string err = GoldenCompare(scene);
        EXPECT_EQ(err, "");
        dev->EndScene(0);
        dev->Present();
    }

    // One layout of text objects (Shift-JIS from UTF-8), drawn after a few frames.
    void Scene(const std::string& scene, std::initializer_list<TextSpec> texts)
    {
        LayoutBuilder b;
        int i = 0;
        for (const TextSpec& t : texts) {
            UILayoutRecord& r = b.Add(UI_LAYOUT_TEXT, "TXT_" + std::to_string(i++));
            r.path = HostUtf8ToSjis(t.utf8);
            r.posX = t.x;
            r.posY = t.y;
            r.fontSize = t.size;
            r.alignH = t.alignH;
            r.alignV = t.alignV;
            r.textRed = t.r, r.textGreen = t.g, r.textBlue = t.b;
        }
        UIPlayer* p = Start(b.Bytes());
        ASSERT_NE(p, nullptr);
        i = 0;
        for (const TextSpec& t : texts) {
            auto* o = static_cast<UITextObject*>(
                p->FindObject(CalcNameHash(("TXT_" + std::to_string(i++)).c_str())));
            ASSERT_NE(o, nullptr);
            if (t.wrap > 0)
                o->SetWrapLength(t.wrap);
        }
        for (int f = 0; f < 4; ++f)
            GetUIPlayerMgr()->Update(1.0f);
        DrawAndCompare(scene);
    }

    DrawDeviceScope scope{HostD3DBackend::OpenGL};
};

// ASCII and Japanese (kana, kanji, full-width and half-width forms) in the
// small and the big font.
TEST_F(TextGolden, BothFonts)
{
    Scene("text_fonts", {
                            {"ABCxyz 0123 !?#%&()", 100, 100, 16, 0, 0, 0, 1, 1, 1},
                            {"ひらがな カタカナ 漢字表示", 100, 160, 16, 0, 0, 0, 1, 1, 1},
                            {"ｶﾀｶﾅ ＡＢＣ１２３", 100, 220, 16, 0, 0, 0, 1, 1, 0.5f},
                            {"ABCxyz 0123 !?#%&()", 100, 400, 24, 0, 0, 0, 1, 1, 1},
                            {"ひらがな カタカナ 漢字表示", 100, 480, 24, 0, 0, 0, 1, 1, 1},
                            {"ｶﾀｶﾅ ＡＢＣ１２３", 100, 560, 24, 0, 0, 0, 0.5f, 1, 1},
                        });
}

// Key icon, colour change and line breaks inside one text.
TEST_F(TextGolden, Tags)
{
    Scene("text_tags", {
                           {"<ICN0>決定 <ICN1>戻る", 100, 120, 16, 0, 0, 0, 1, 1, 1},
                           {"通常<C02>色変え<C00>通常", 100, 220, 24, 0, 0, 0, 1, 1, 1},
                           {"一行目<BR>二行目<BR>third line", 100, 340, 24, 0, 0, 0, 1, 1, 1},
                       });
}

// Left, right and centred texts against the same x, and vertical anchors.
TEST_F(TextGolden, Alignment)
{
    Scene("text_align", {
                            {"左寄せ Left", 960, 150, 24, 0, 0, 0, 1, 1, 1},
                            {"右寄せ Right", 960, 250, 24, 1, 0, 0, 1, 1, 1},
                            {"中央 Centre", 960, 350, 24, 2, 0, 0, 1, 1, 1},
                            {"上<BR>二行", 400, 700, 24, 0, 0, 0, 1, 1, 1},
                            {"中<BR>二行", 600, 700, 24, 0, 1, 0, 1, 1, 1},
                            {"下<BR>二行", 800, 700, 24, 0, 2, 0, 1, 1, 1},
                        });
}

// Wrapping at a character count: 、 and 。 stay on the line they close.
TEST_F(TextGolden, WrapWithPunctuation)
{
    Scene("text_wrap", {
                           {"これは長い文章です、折り返しの確認をします。次の行へ続きます。", 100, 100, 24, 0,
                            0, 9, 1, 1, 1},
                           {"あいうえおかきく、けこさしすせそたち。つてと", 1000, 100, 16, 0, 0, 8, 1, 1, 1},
                       });
}

// The demo menu with the cursor moved down by the pad: the first rows, then
// past the fifth row where the view scrolls.
TEST_F(TextGolden, DemoMenuCursor)
{
    ASSERT_TRUE(LoadTextTableFile("/MES/SYS.DAT", "MES/SYS.DAT"));
    const int32_t size = GetDataFileSize("/UI/990_MENU.MNU");
    ASSERT_GT(size, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ASSERT_EQ(ReadDataFile("/UI/990_MENU.MNU", bytes.data(), 0, 0), size);
    UIPlayer* p = Start(bytes);
    ASSERT_NE(p, nullptr);
    auto* list = static_cast<UIListObject*>(p->GetListObject(0));
    ASSERT_NE(list, nullptr);
    list->SetItemCount(0, 8, 0, false);
    list->SetHoverTracking(0);
    SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    mgr->Update(1.0f);
    mgr->Update(1.0f);
    list->SetInputDelay(0);
    int moved = 0;
    for (int target : {0, 2, 6}) {
        for (; moved < target; ++moved) {
            SetUIInputState(UI_PAD_DOWN, UI_PAD_DOWN, UI_PAD_DOWN, 0, 0, 0, 0, 0, 0, 0);
            mgr->Update(1.0f);
            SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            mgr->Update(1.0f);
        }
        for (int f = 0; f < 30; ++f)
            mgr->Update(1.0f);
        EXPECT_EQ(list->GetScrollRow() + list->GetCursorRow(), target);
        DrawAndCompare("menu_" + std::to_string(target));
    }
}

} // namespace
