// The engine's idle 2D layer: the text queue, sprites, menu controls, menu
// documents and the menu manager, on menus built in code and from documents.
#include "gfx/draw_fixture.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_texture.h"
#include "engine/ui/cv_font.h"
#include "engine/ui/cv_menu_mgr.h"
#include "engine/ui/cv_sprite.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// One call of the text callback. The string is copied into a std::string, so the record does not
// depend on how long the engine keeps the pointer it passes; scales, colours and the final int are
// dropped.
struct TextSeen
{
    std::string text;
    float x, y;
};
// Filled only while SeeText is installed. Tests install it themselves, since a set callback takes
// text away from the font queue.
std::vector<TextSeen> g_texts;
void SeeText(const char* text, float x, float y, float, float, float, float, int)
{
    g_texts.push_back({text, x, y});
}

// One quad handed to the texture draw hook: screen position and size, then the texture origin and
// extent as fractions of the texture. The texture itself is not recorded.
struct DrawSeen
{
    float x, y, w, h, u, v, uw, vh;
};
std::vector<DrawSeen> g_draws;
void SeeDraw(const CVTexture*, float x, float y, float w, float h, float u, float v, float uw, float vh, int)
{
    g_draws.push_back({x, y, w, h, u, v, uw, vh});
}

// Keys that Released reports as let go. The set is not emptied by being read, so a key stays
// reported on every later update until the test assigns or clears the set.
std::set<int> g_released;
int Released(int key)
{
    return g_released.count(key) ? 1 : 0;
}

// The menu, font, sprite and texture managers are singletons that outlive a test, so both ends of
// the fixture put them in a known state. The members are built before the constructor body and
// destroyed after the destructor body, so the recording device exists during both cleanups.
class EngineMenuTest : public ovtest::ModelTest
{
protected:
    EngineMenuTest()
    {
        g_texts.clear(), g_draws.clear(), g_released.clear();
        CVMenuMgr::SetKeyReader(Released);
        CVTexture::SetDrawHook(SeeDraw);
        // Several expectations rest on this window size: the default font's width of 8 and the
        // clip rectangle's right edge of 1920.
        CVScreen::GetInstance().width = 1920, CVScreen::GetInstance().height = 1080;
        mgr.ReleaseAll();
        mgr.ClearDepthLimit();
        mgr.active = 0, mgr.mode = 1;
    }
    ~EngineMenuTest() override
    {
        // Menus, fonts and sprites are released here, in the body, because scope takes the draw
        // device down right afterwards. The hooks go back to null so that later tests do not write
        // into this file's records.
        mgr.ReleaseAll();
        mgr.ClearDepthLimit();
        CVMenuMgr::SetKeyReader(nullptr);
        CVTexture::SetDrawHook(nullptr);
        CVFontMgr::SetTextCallback(nullptr);
        CVFontMgr::GetInstance().ReleaseGroup(-1);
        CVSpriteMgr::GetInstance().RemoveAll();
    }
    // A texture of w x h texels the sprites can measure.
    CVTexture* Texture(int w, int h)
    {
        auto png = MakePng(w, h, 255, 255, 255, 255);
        return CVTextureMgr::GetInstance().AddFromMemory(png.data(), png.size(), "sheet.png", 1);
    }
    // A 100 x 40 button. Its id is what the manager reports in resultId when the focus lands on
    // it.
    CVMenuBtn* Button(CVMenuBase* parent, int id, float x, float y)
    {
        return mgr.CreateButton(parent, id, "", CVVector3(x, y, 0), CVColor{255, 255, 255, 255}, 100, 40, 1,
                                1, 0, 0, 0, 100, 40, 0, 1, 0, "");
    }
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    DrawDeviceScope scope{HostD3DBackend::Recording};
};

// Covers text without a font, text with a font but no device font, and text with a callback. The
// callback case comes last because it bypasses the queue.
TEST_F(EngineMenuTest, TextQueue)
{
    CVFontMgr& fonts = CVFontMgr::GetInstance();
    EXPECT_EQ(fonts.GetFont(0), nullptr);
    fonts.AddText(0, "lost", 1, 2, CVColor{}, 0);
    fonts.DrawAll();
    fonts.ClearAll();
    CVFont* font = fonts.CreateDefaultFont();
    EXPECT_EQ(font->fontW, 8); // the 1920 x 1080 window over the virtual screen: scale 1
    font->AddText("queued", 3, 4, CVColor{}, 0);
    EXPECT_EQ(font->texts.GetCount(), 1);
    fonts.DrawAll(); // no device font: discarded without output
    EXPECT_EQ(font->texts.GetCount(), 0);
    CVFontMgr::SetTextCallback(SeeText);
    fonts.AddText(0, "seen", 5, 6, CVColor{}, 0);
    // With a callback set, AddText delivers at once: nothing is queued, and the record is there
    // before any DrawAll.
    EXPECT_EQ(font->texts.GetCount(), 0);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].text, "seen");
}

TEST_F(EngineMenuTest, SpriteCellsAnimationsAndVisibility)
{
    CVSprite s;
    CVSpriteSetup setup;
    // A 400 x 100 sprite in 4 columns draws cells 100 wide. Frame 5 is column 5 % 4 = 1 and row 5
    // / 4 = 1, hence u = 1/4 and v = 1/2.
    setup.width = 400, setup.height = 100, setup.columns = 4, setup.rows = 2;
    setup.srcWidth = 256, setup.srcHeight = 128, setup.loadImage = 0;
    s.Setup(setup);
    s.SetTexture(Texture(256, 128));
    ASSERT_GT(s.texture->GetWidth(), 0);
    s.SetFrame(5);
    s.Draw(0, false, false, false);
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_FLOAT_EQ(g_draws[0].u, 0.25f); // column 1
    EXPECT_FLOAT_EQ(g_draws[0].v, 0.5f);  // row 1
    EXPECT_FLOAT_EQ(g_draws[0].w, 100.0f);
    s.SetFrame(8); // outside the grid: ignored
    EXPECT_EQ(s.frame, 5);
    // Alpha 0 skips the quad while 0.001 still draws it, so two more Draw calls raise the count
    // from 1 to 2 only.
    s.colours[0].a = 0.0f;
    s.Draw(0, false, false, false);
    s.colours[0].a = 0.001f;
    s.Draw(0, false, false, false);
    EXPECT_EQ(g_draws.size(), 2u);

    // Three updates a frame, 0..3 twice, then the last frame held.
    s.AddAnim(0, 4, 2, 2, -1);
    s.PlayAnim(0, 0, 0);
    std::string frames;
    // The frame is noted after each update, so the opening frame 0 shows twice: the third update
    // already moves to 1. A pass takes 12 updates. At the twelfth (i == 11) the sprite is back on
    // frame 0 with ended set, although a second pass follows; the 24th holds frame 3 and clears
    // animIndex.
    for (int i = 0; i < 24; ++i) {
        s.Update(1, true);
        frames += std::to_string(s.frame);
        if (i == 11) {
            EXPECT_EQ(s.ended, 1);
        }
    }
    EXPECT_EQ(frames, "001112223330001112223333");
    EXPECT_EQ(s.animIndex, -1);

    // A delay of 3: started on the third advancing update.
    s.PlayAnim(0, 3, 0);
    s.Update(1, true);
    s.Update(1, true);
    EXPECT_FALSE(s.IsStarted());
    s.Update(1, true);
    EXPECT_TRUE(s.IsStarted());
}

TEST_F(EngineMenuTest, ControlCases)
{
    auto* r = new CVMenuWindow;
    mgr.AddRoot(r);
    CVMenuWindow* win =
        mgr.CreateWindow(r, "", CVVector3(), CVColor{}, 100, 100, 1, 1, 0, 0, 0, 1, 1, 0, 1, "");
    Button(win, 1, 0, 0);
    CVMenuBtn* second = Button(win, 2, 0, 50);
    // The path gives each node's kind and its index among its siblings, not its id: the button
    // with id 2 is Btn 1.
    EXPECT_STREQ(second->PrintTree().GetString(), "Root 0/Win 0/Btn 1");

    // Raising ids must touch ids alone. The button goes from 2 to 2 + 2 = 4, while its state frame
    // and its link keep their values.
    second->stateFrames[4] = 9;
    second->links[0] = win;
    win->AddIdOffset(2);
    EXPECT_EQ(second->id, 4);
    EXPECT_EQ(second->stateFrames[4], 9);
    EXPECT_EQ(second->links[0], win);

    CVFontMgr::SetTextCallback(SeeText);
    CVFontMgr::GetInstance().CreateDefaultFont();
    CVMenuText* clock = mgr.CreateText(r, 0, 24, 0, "12:30", CVVector3(10, 0, 0), 0, 0, 0, 0, 0, 0, 1, "");
    clock->digitSprite->SetTexture(Texture(144, 12));
    clock->UpdateMatrix(true);
    clock->Draw();
    ASSERT_EQ(g_draws.size(), 5u);
    // Strip cells for "12:30": each digit uses the cell of its own value and the colon uses cell
    // 10.
    const float wantU[5] = {1, 2, 10, 3, 0};
    for (int i = 0; i < 5; ++i) {
        // Cells of 12 texels (a strip 6 x size wide) on the texture's width.
        EXPECT_NEAR(g_draws[i].u, wantU[i] * 12.0f / float(clock->digitSprite->texture->GetWidth()), 1e-6)
            << i;
        EXPECT_FLOAT_EQ(g_draws[i].x, 10.0f + 12.0f * float(i)) << i;
    }
    // A text with a minus sign is not drawn from the digit strip; it reaches the font as one
    // string, which is why the default font and the callback were set up above.
    clock->text = "-5";
    clock->Draw();
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].text, "-5");

    CVMenuText* note = mgr.CreateText(r, 0, 20, 4, "", CVVector3(), 0, 0, 0, 0, 0, 0, 0, "");
    // The backslash breaks the line. Height is two lines of 20 plus the 4 passed after the size,
    // 44; width is 50, five characters of 10, so the backslash is counted too.
    note->SetText("ab\\cd");
    EXPECT_FLOAT_EQ(note->nodeSize.x, 50.0f);
    EXPECT_FLOAT_EQ(note->nodeSize.y, 44.0f);

    // A progress bar of maximum 10 and width 200, the pointer 100 in: value 5.
    CVMenuPBar* bar = mgr.CreateProgressBar(r, CVVector3());
    Button(bar, 10, 0, 0);
    Button(bar, 11, 0, 0);
    CVMenuWindow* track =
        mgr.CreateWindow(bar, "", CVVector3(300, 0, 0), CVColor{}, 200, 20, 1, 1, 0, 0, 0, 1, 1, 0, 1, "");
    // The track's world position is read just below, so the tree has to be reset and its matrices
    // computed first.
    r->ResetTree(0, 0, 0);
    mgr.UpdateMatrices();
    bar->UpdateInput(int(track->GetWorldPosition().x) + 100, int(track->GetWorldPosition().y) + 5, 0);
    EXPECT_EQ(bar->barValue, 5);
}

TEST_F(EngineMenuTest, ManagerCases)
{
    auto* r = new CVMenuWindow;
    mgr.AddRoot(r);
    CVMenuBtn* a = Button(r, 5, 0, 0);
    CVMenuBtn* right = Button(r, 6, 200, 0);
    CVMenuBtn* down = Button(r, 7, 0, 200);
    // The steps below build on each other: the links need the reset tree, and each key press
    // starts from the focus the previous step left.
    r->ResetTree(0, 0, 0);
    mgr.BuildLinks(r, nullptr, 0.5f, 0.5f);
    EXPECT_EQ(a->links[1], right);
    EXPECT_EQ(a->links[3], down);
    mgr.active = 1;
    mgr.SetFocus(a);
    g_released = {80, 82}; // RIGHT and DOWN at once: RIGHT only
    mgr.Update();
    EXPECT_EQ(mgr.focus, right);
    // Moving the focus reports the new button's id as the result but decides nothing.
    EXPECT_EQ(mgr.resultId, 6);
    EXPECT_EQ(mgr.decidedId, -1);

    // Decide on a disabled focus: no result, the cursor value instead.
    right->flags.SetBit(MENU_BIT_ENABLED, 0);
    g_released = {39};
    mgr.Update();
    EXPECT_EQ(mgr.resultId, -1);
    EXPECT_EQ(mgr.decidedId, -1);

    // ESC with no focus: result 1, decided.
    mgr.SetFocus(nullptr);
    g_released = {85};
    mgr.Update();
    // No button here has id 1, so this result can only come from the ESC key.
    EXPECT_EQ(mgr.resultId, 1);
    EXPECT_EQ(mgr.decidedId, 1);

    // A second draw entry for one node is discarded.
    g_released.clear();
    mgr.Update();
    int entries = mgr.GetDrawList().GetCount();
    auto* again = new CVPtrList;
    again->m_ptr = a;
    mgr.AddToDrawList(again);
    EXPECT_EQ(mgr.GetDrawList().GetCount(), entries);

    // The arguments are x, y, width and height. The right edge, -10 + 5000 = 4990, is cut to the
    // window's 1920 and the left to 0; the bottom is 20 + 50 = 70.
    mgr.SetClipRect(-10, 20, 5000, 50);
    EXPECT_EQ(mgr.clipLeft, 0);
    EXPECT_EQ(mgr.clipTop, 20);
    EXPECT_EQ(mgr.clipRight, 1920);
    EXPECT_EQ(mgr.clipBottom, 70);
}

// Drawing obeys the limit's switch, but focus compares with the kept value even when the switch is
// off. The same tree is built twice so that only the switch differs; calls to the text callback
// stand for drawing.
TEST_F(EngineMenuTest, DepthLimitForDrawingAndFocus)
{
    auto* r = new CVMenuWindow;
    mgr.AddRoot(r);
    CVMenuBtn* b = Button(r, 1, 0, 0);
    b->position.z = 2.0f; // its position through its world matrix: depth 4.5
    r->position.z = 0.5f;
    r->ResetTree(0, 0, 0);
    CVFontMgr::SetTextCallback(SeeText);
    CVFontMgr::GetInstance().CreateDefaultFont();
    mgr.SetDepthLimit(5);
    mgr.Update();
    mgr.Draw();
    EXPECT_FALSE(b->IsFocusable());
    size_t drawn = g_texts.size();
    mgr.Reset(); // switch off, value kept; the menus go
    EXPECT_EQ(mgr.depthLimit, 5);
    // Reset released the first tree, so r and b must be pointed at new nodes before they are used
    // again.
    r = new CVMenuWindow;
    mgr.AddRoot(r);
    b = Button(r, 1, 0, 0);
    b->position.z = 2.0f;
    r->position.z = 0.5f;
    r->ResetTree(0, 0, 0);
    mgr.Update();
    mgr.Draw();
    EXPECT_GT(g_texts.size(), drawn);
    EXPECT_FALSE(b->IsFocusable());
}

// Runs menus through the document reader instead of building them in code.
class MenuDocTest : public EngineMenuTest
{
protected:
    // Rewrites the same file on every call and releases nothing itself; a test that loads again
    // after a document that left menus calls ReleaseAll in between.
    void Load(const std::string& text)
    {
        root.Write("menu.txt", text);
        mgr.LoadMenuDocument(CVPath("menu.txt"), nullptr);
    }
};

TEST_F(MenuDocTest, WalkStopsAtTheFirstMissingIndex)
{
    Load(":Group#1/pos 1, 1, 0\n");
    EXPECT_EQ(mgr.CountNodes(-1), 0);
    // Btn#1 is absent, so the walk ends after Btn#0 and never reaches Btn#2: one button, not two.
    Load(":Group#0/pos 1, 2, 0\n:Group#0/Btn#0/pos 0, 0, 0\n:Group#0/Btn#2/pos 0, 0, 0\n");
    ASSERT_EQ(mgr.CountMenus(-1), 1);
    EXPECT_EQ(mgr.GetFirstMenu()->CountChildren(MENU_BUTTON), 1);
    EXPECT_FLOAT_EQ(mgr.GetFirstMenu()->FirstChild()->position.z, 1.0f); // a child's z of 0 becomes 1
}

TEST_F(MenuDocTest, KeysAndDefaults)
{
    // Sprite 3 is 64 x 32 in 2 columns and 1 row, so the window that uses it is 64 / 2 = 32 wide.
    // The document states neither the text size of 12 nor the limit of 5 characters, the length of
    // "hello".
    Load(":SpriteLocal/#3 \"pic.png\", 64, 32, 2, 1\n"
         ":Group#0/pos 0, 0, 0\n"
         ":Group#0/Window#0/pos 0, 0, 0\n:Group#0/Window#0/sprite 0, 3, 2\n"
         ":Group#0/Text#0/pos 0, 0, 0\n:Group#0/Text#0/text \"hello\", 0\n"
         ":Group#0/Btn#0/pos 0, 0, 0\n:Group#0/Btn#0/link 0\n:Group#0/Btn#0/id 4\n"
         ":Group#0/Btn#1/pos 0, 100, 0\n:Group#0/Btn#1/id 5\n"
         ":Group#0/Copy#0 0\n:Group#0/Copy#1 0\n");
    CVMenuBase* g = mgr.GetFirstMenu();
    ASSERT_NE(g, nullptr);
    auto* w = static_cast<CVMenuWindow*>(g->GetChild(MENU_WINDOW, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->imageName.GetString(), "pic.png");
    EXPECT_FLOAT_EQ(w->nodeSize.x, 32.0f);
    EXPECT_EQ(w->displayState, 0); // windows keep no display state
    auto* t = static_cast<CVMenuText*>(g->GetChild(MENU_TEXT, 0));
    EXPECT_EQ(t->textSize, 12);
    EXPECT_EQ(t->maxChars, 5);
    // Copies of the first child (the first button, in kind order... the
    // window comes first) with ids raised by 1 and 2.
    EXPECT_EQ(g->CountChildren(MENU_WINDOW), 3);
    auto* b0 = static_cast<CVMenuBtn*>(g->GetChild(MENU_BUTTON, 0));
    // "link 0" takes the button out of linking: it gets no link down although Btn#1 lies 100 below
    // it, and BuildLinks does not give it the focus.
    EXPECT_TRUE(b0->flags.GetBit(MENU_BIT_NOT_LINKABLE));
    g->ResetTree(0, 0, 0);
    mgr.BuildLinks(g, nullptr, 0.5f, 0.5f);
    EXPECT_EQ(b0->links[3], nullptr);
    EXPECT_NE(mgr.focus, b0);
}

// Copy#n raises the ids inside the copied window by n + 1, so button 3 becomes 4 in the first copy
// and 5 in the second.
TEST_F(MenuDocTest, CopiesRaiseButtonIds)
{
    Load(":Group#0/pos 0, 0, 0\n:Group#0/Window#0/pos 0, 0, 0\n:Group#0/Window#0/Btn#0/pos 0, 0, 0\n"
         ":Group#0/Window#0/Btn#0/id 3\n:Group#0/Copy#0 0\n:Group#0/Copy#1 0\n");
    CVMenuBase* g = mgr.GetFirstMenu();
    ASSERT_EQ(g->CountChildren(MENU_WINDOW), 3);
    EXPECT_EQ(static_cast<CVMenuBtn*>(g->GetChild(MENU_WINDOW, 1)->FirstChild())->id, 4);
    EXPECT_EQ(static_cast<CVMenuBtn*>(g->GetChild(MENU_WINDOW, 2)->FirstChild())->id, 5);
}

TEST_F(MenuDocTest, LimitsAreNeverPassed)
{
    // 20 nested buttons: the first 19 levels are read, the 20th is not.
    std::string doc, path;
    // Each pass nests one level deeper and gives that level its own line, so no index is missing
    // on the way and only the depth limit can stop the walk.
    for (int i = 0; i < 20; ++i) {
        path += (i ? "/" : "") + std::string("Btn#0");
        doc += ":" + path + "/pos 0, 0, 0\n";
    }
    Load(doc);
    EXPECT_EQ(mgr.CountNodes(-1), 19);
    mgr.ReleaseAll();
    // A long text is cut to 255 characters.
    Load(":Group#0/pos 0, 0, 0\n:Group#0/Text#0/pos 0, 0, 0\n:Group#0/Text#0/text \"" +
         std::string(400, 'x') + "\", 0\n");
    auto* t = static_cast<CVMenuText*>(mgr.GetFirstMenu()->GetChild(MENU_TEXT, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->text.GetLength(), 255u);
}

} // namespace
