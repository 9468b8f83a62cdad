// Pictures, movies and links.
#include <gtest/gtest.h>

#include "engine/ui/ui_input.h"
#include "engine/ui/ui_link_object.h"
#include "engine/ui/ui_movie_object.h"
#include "engine/ui/ui_pict_object.h"
#include "engine/ui/ui_player.h"
#include "layout_builder.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

// One update is run here because a player draws nothing before its first. The byte buffer dies on
// return while the player lives on, so the player must not read from it after Load. EXPECT is used
// since ASSERT cannot return from a function with a result.
std::unique_ptr<UIPlayer> Load(const LayoutBuilder& b)
{
    std::vector<uint8_t> bytes = b.Bytes();
    auto p = std::make_unique<UIPlayer>();
    EXPECT_TRUE(p->Load(bytes.data(), bytes.size()));
    p->Update(1.0f, true);
    return p;
}

// The cast is unchecked, so the name must belong to a picture record in the loaded layout.
UIPictObject* Pict(UIPlayer& p, const char* name)
{
    return static_cast<UIPictObject*>(p.FindObject(CalcNameHash(name)));
}

TEST(UIPict, MouseAreaNames)
{
    struct Case
    {
        const char* name;
        bool area;
    };
    // The comparison ignores case but covers the whole name: an added suffix or a missing last
    // letter fails.
    for (Case c : {Case{"MOUSE_AREA", true}, Case{"mouse_area", true}, Case{"Mouse_Area", true},
                   Case{"MOUSE_AREA_2", false}, Case{"MOUSE_ARE", false}, Case{"AREA", false}}) {
        UIPictObject o;
        UILayoutRecord r;
        r.name = c.name;
        o.LoadLayout(r);
        EXPECT_EQ(o.IsMouseArea(), c.area) << c.name;
    }
}

TEST(UIPict, HitTestBoxEdgesAndNesting)
{
    // The device is not passed to the player. It has to exist before Load, which already requests
    // textures, and being declared first it also outlives the player.
    RecordingDevice dev;
    // The hit box uses the image size, not the texture size: 100 * 2 = 200 wide, where the texture
    // would give 256.
    dev.Size("IMG", 128, 64, 100, 50); // image 100 x 50 in a 128 x 64 texture
    LayoutBuilder b;
    UILayoutRecord& parent = b.Add(UI_LAYOUT_GROUP, "PARENT");
    parent.posX = 200;
    parent.posY = 100;
    parent.pivotX = 20;
    parent.scaleX = -2; // mirrored: the box is swapped back into order
    parent.scaleY = 1;
    UILayoutRecord& pic = b.Add(UI_LAYOUT_PICT, "PIC", "PARENT");
    pic.path = "IMG";
    pic.posX = 10;
    pic.pivotX = 0;
    auto p = Load(b);
    UIPictObject* o = Pict(*p, "PIC");
    // P = 10 + (200 - 20) = 190, |S.x| = 2: x in [190, 390), y in [100, 150).
    struct Case
    {
        float x, y;
        bool hit;
    };
    // The box is half open: its left and top edges hit, while x = 390 and y = 150 already miss.
    for (Case c : {Case{190, 100, true}, Case{389.9f, 149.9f, true}, Case{390, 120, false},
                   Case{200, 150, false}, Case{189.9f, 120, false}}) {
        EXPECT_EQ(o->HitTest(c.x, c.y, true, nullptr), c.hit) << c.x << "," << c.y;
    }
    EXPECT_TRUE(p->FindObject(CalcNameHash("PARENT"))->HitTest(200, 120, true, nullptr)); // through the child
    // The point is still inside the box, so the miss comes from the visibility alone.
    o->SetVisible(false);
    EXPECT_FALSE(o->HitTest(200, 120, true, nullptr));
}

TEST(UIPict, GaugeLoopLimitAndStencilReferences)
{
    RecordingDevice dev;
    dev.Size("BAR", 64, 16);
    LayoutBuilder b;
    b.Add(UI_LAYOUT_PICT, "BAR").path = "BAR";
    auto p = Load(b);
    UIPictObject* o = Pict(*p, "BAR");
    o->SetFillRate(0.5f, false);
    o->Draw();
    ASSERT_EQ(dev.draws.size(), 1u);
    EXPECT_FLOAT_EQ(dev.draws[0].m.a, 0.5f); // half width, from the pivot side
    EXPECT_FLOAT_EQ(dev.draws[0].m.d, 1.0f);

    dev.draws.clear();
    // A limit of 0 suppresses drawing altogether, and -1 lifts the limit again, which the masked
    // draws below depend on.
    o->SetLoopLimit(0);
    o->Draw();
    EXPECT_TRUE(dev.draws.empty());
    o->SetLoopLimit(-1);

    // The reference counter is static and shared by the pictures, so earlier masked draws would
    // shift the numbers unless it is reset.
    UIPictObject::ResetStencilReference();
    o->SetMaskRect(true, 0, 0, 10, 10);
    std::vector<int> refs;
    // References run from 10 to 99, which is 90 values. Draw 90 (index 89) therefore gets 99 and
    // draw 91 starts again at 10.
    for (int i = 0; i < 91; ++i) {
        dev.draws.clear();
        o->Draw();
        // A masked draw begins by recording its stencil setup, which carries the reference in
        // v[1].
        ASSERT_EQ(dev.draws[0].op, "stencil");
        refs.push_back(static_cast<int>(dev.draws[0].v[1]));
        EXPECT_EQ(dev.draws.back().op, "stencil"); // stencil off after the masked draw
    }
    EXPECT_EQ(refs.front(), 10);
    EXPECT_EQ(refs[89], 99);
    EXPECT_EQ(refs[90], 10);
}

TEST(UIPict, SourceRectGaugeKeepsTheStoredRectangle)
{
    RecordingDevice dev;
    dev.Size("SHEET", 256, 256);
    LayoutBuilder b;
    b.Add(UI_LAYOUT_PICT, "CELL").path = "SHEET";
    auto p = Load(b);
    UIPictObject* o = Pict(*p, "CELL");
    UISpriteCell cell{o->GetTexture(), 0, 0, 128, 64};
    EXPECT_FALSE(o->SetTextureRect(cell, true)); // same texture
    o->SetFillRate(0.5f, false);
    // One frame would not be enough: a gauge that wrote its shortened rectangle back would draw
    // 64, then 32, then 16 wide.
    for (int frame = 0; frame < 3; ++frame)
        o->Draw();
    ASSERT_EQ(dev.draws.size(), 3u);
    for (const RecordedDraw& d : dev.draws) {
        EXPECT_EQ(d.op, "quad");
        EXPECT_FLOAT_EQ(d.v[2], 64.0f / 256.0f); // right edge: half of 128, every frame
        EXPECT_FLOAT_EQ(d.v[6], 64.0f);
        EXPECT_FLOAT_EQ(d.v[7], 64.0f);
    }
    // x = 127 lies in the half that the gauge leaves undrawn, and it still hits.
    EXPECT_FLOAT_EQ(o->HitTest(127, 10, true, nullptr), true); // hit box keeps the whole cell
}

TEST(UIMovie, FrameNamesMissingFramesAndTracks)
{
    RecordingDevice dev;
    // A missing frame does not fail the load. It is still requested, so its name stays in the
    // expected list.
    dev.missing.insert("UI/ANM/SPIN03.QVA");
    LayoutBuilder b;
    UILayoutRecord& m = b.Add(UI_LAYOUT_MOVIE, "SPIN");
    m.path = "UI/ANM/SPIN00.QVA";
    m.frameCount = 12;
    SetStates(m, {{0, 0, 0}, {0, 12, 0}});
    // The last key is 11.9, not 12, so that truncation can never yield frame 12, which does not
    // exist. Time 11 gives 11 * 11.9 / 12 = 10.9, so frame 10.
    m.tracks.push_back({UI_CH_MOVIE_FRAME, {{0, 0.0f}, {12, 11.9f}}});
    std::vector<uint8_t> bytes = b.Bytes();
    UIPlayer p;
    ASSERT_TRUE(p.Load(bytes.data(), bytes.size()));
    std::vector<std::string> names;
    // The record's path names frame 0, and its two digits are counted up with the leading zero
    // kept.
    for (int i = 0; i < 12; ++i)
        names.push_back("UI/ANM/SPIN" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".QVA");
    EXPECT_EQ(dev.loads, names);
    // Loading the same bytes again gives the same names: the data is untouched.
    dev.loads.clear();
    UIPlayer again;
    ASSERT_TRUE(again.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(dev.loads, names);

    auto* movie = static_cast<UIMovieObject*>(p.FindObject(CalcNameHash("SPIN")));
    movie->SetMovieFrame(5);
    // Frames run from 0 to 11, so -1 and 12 are both ignored and frame 5 stays.
    movie->SetMovieFrame(-1);
    movie->SetMovieFrame(12);
    EXPECT_EQ(movie->GetCurrentFrame(), 5);

    // The track's value is truncated: frame 11 only at the end of the range.
    movie->SetState(1, true);
    std::vector<int> shown;
    for (int i = 0; i < 12; ++i) {
        p.Update(1.0f, true);
        shown.push_back(movie->GetCurrentFrame());
    }
    EXPECT_EQ(shown[10], 10);
    EXPECT_EQ(shown[11], 0); // time 12 wraps to 0 in the idle loop: frame 0 again
    // Setting the time and applying the tracks directly bypasses Update, whose idle wrap would
    // turn time 12 into 0 before the track is read.
    movie->SetTime(12);
    movie->ApplyTracks();
    EXPECT_EQ(movie->GetCurrentFrame(), 11);

    // A missing frame draws nothing rather than an untextured quad.
    movie->SetMovieFrame(3);
    dev.draws.clear();
    movie->Draw();
    EXPECT_TRUE(dev.draws.empty());
    // The list was not cleared since the draw of frame 3, so a single entry also confirms that the
    // earlier draw added none.
    movie->SetMovieFrame(4);
    movie->Draw();
    EXPECT_EQ(dev.DrawnTextures(), (std::vector<std::string>{"UI/ANM/SPIN04.QVA"}));
}

// A link with a one-row or nine-piece frame around a text called TXT.
std::unique_ptr<UIPlayer> LinkLayout(RecordingDevice& dev, const std::string& linkString, bool grid)
{
    // These widths feed the expected positions: a cap is 16 wide, and the centre is scaled in
    // units of 8.
    dev.Size("CAP", 16, 32);
    dev.Size("MID", 8, 32);
    LayoutBuilder b;
    b.Add(UI_LAYOUT_LINK, "PLATE").path = linkString;
    const std::vector<std::string> suffixes =
        grid ? std::vector<std::string>{"_LT", "_CT", "_RT", "_LC", "_CC", "_RC", "_LB", "_CB", "_RB"}
             : std::vector<std::string>{"_L", "_C", "_R"};
    // Only the letter after the underscore, the column, picks the image: _CT gets MID, while _LC
    // is a left piece and gets CAP.
    for (const std::string& s : suffixes)
        b.Add(UI_LAYOUT_PICT, "PLATE" + s, "PLATE").path = s[1] == 'C' ? "MID" : "CAP";
    b.Add(UI_LAYOUT_TEXT, "TXT", "PLATE").posX = 100;
    // INNER is a child that is not one of the nine pieces, added to check where the grid places
    // other content.
    if (grid)
        b.Add(UI_LAYOUT_PICT, "INNER", "PLATE").path = "MID";
    return Load(b);
}

TEST(UILink, LinkStrings)
{
    struct Case
    {
        const char* s;
        bool active, centred;
        int left, right;
    };
    // The form is an optional C, then LINK_, two numbers and the target's name. A number may have
    // up to five digits, so 12345 passes and 123456 is refused. The prefix must start the string,
    // which rules out BLINK.
    const Case cases[] = {
        {"LINK_8_8_TXT", true, false, 8, 8},         {"CLINK_8_8_TXT", true, true, 8, 8},
        {"LINK_12345_0_TXT", true, false, 12345, 0}, {"LINK_123456_8_TXT", false, false, 0, 0},
        {"LINK_8_TXT", false, false, 0, 0},          {"LINK_", false, false, 0, 0},
        {"BLINK_8_8_TXT", false, false, 0, 0}};
    for (const Case& c : cases) {
        // Without a player only the string is parsed, and that is enough to make the link active
        // here. The pieces matter once a whole layout is loaded.
        UILinkObject l;
        UILayoutRecord r;
        r.path = c.s;
        l.LoadLayout(r);
        EXPECT_EQ(l.IsActive(), c.active) << c.s;
        if (!c.active)
            continue;
        EXPECT_EQ(l.IsCentred(), c.centred) << c.s;
        EXPECT_EQ(l.GetInsetLeft(), c.left) << c.s;
        EXPECT_EQ(l.GetInsetRight(), c.right) << c.s;
        EXPECT_EQ(l.GetTargetKey(), CalcNameHash("TXT"));
    }
}

TEST(UILink, PlacesThePiecesAroundTheText)
{
    struct Case
    {
        const char* s;
        bool grid;
        int width, align;
        float left, centre, scale, right;
    };
    // In the third row the text spans -100 to 100: left cap -100 + 8 - 16 = -108, centre -92,
    // right cap 100 - 8 = 92. In the grid row the width 90 is raised to 160, so the scale is 160 /
    // 8 = 20 and the right cap sits at 100 + 160 = 260.
    const Case cases[] = {
        // Width 200 at x 100: left cap at 108 - 16, centre at 108 scaled 192 / 8, right cap at 292.
        {"LINK_8_8_TXT", false, 200, 2, 92, 108, 24, 292},
        {"CLINK_8_8_TXT", false, 200, 2, -8, 8, 24, 192},   // x becomes 0 first
        {"LINK_8_8_TXT", false, 200, 1, -108, -92, 24, 92}, // right-aligned text ends at its x
        {"LINK_0_0_TXT", true, 90, 2, 84, 100, 20, 260},    // the grid is at least 160 wide
    };
    for (const Case& c : cases) {
        RecordingDevice dev;
        auto p = LinkLayout(dev, c.s, c.grid);
        auto* link = static_cast<UILinkObject*>(p->FindObject(CalcNameHash("PLATE")));
        ASSERT_TRUE(link->IsActive()) << c.s;
        ASSERT_NE(link->GetTarget(), nullptr);
        EXPECT_EQ(link->GetTarget()->GetLinkObject(), link);
        // The width is handed in directly, so the expected numbers do not depend on how the text
        // is measured.
        link->OnLinkedChange(link->GetTarget(), 0, c.width, c.align);
        const int rows = c.grid ? 3 : 1;
        // Pieces are indexed row by row as left, centre, right, so the centre of the middle row is
        // 1 * 3 + 1 = 4.
        for (int r = 0; r < rows; ++r) {
            EXPECT_FLOAT_EQ(link->GetPiece(r * 3)->GetPos().x, c.left) << c.s;
            EXPECT_FLOAT_EQ(link->GetPiece(r * 3 + 1)->GetPos().x, c.centre) << c.s;
            EXPECT_FLOAT_EQ(link->GetPiece(r * 3 + 1)->GetScale().x, c.scale) << c.s;
            EXPECT_FLOAT_EQ(link->GetPiece(r * 3 + 2)->GetPos().x, c.right) << c.s;
        }
        if (c.grid) {
            EXPECT_FLOAT_EQ(p->FindObject(CalcNameHash("INNER"))->GetPos().x, 100.0f); // scroll-masked to x
        }
    }
}

TEST(UILink, MissingPieceLeavesTheLinkInactive)
{
    RecordingDevice dev;
    LayoutBuilder b;
    // The string itself is well formed, but the layout holds neither a PLATE_C nor a TXT.
    b.Add(UI_LAYOUT_LINK, "PLATE").path = "LINK_8_8_TXT";
    b.Add(UI_LAYOUT_PICT, "PLATE_L", "PLATE");
    b.Add(UI_LAYOUT_PICT, "PLATE_R", "PLATE").posX = 7;
    auto p = Load(b);
    auto* link = static_cast<UILinkObject*>(p->FindObject(CalcNameHash("PLATE")));
    EXPECT_FALSE(link->IsActive());
    // An inactive link must ignore the notification. PLATE_R starts at 7 so that any placement
    // would show.
    link->OnLinkedChange(link, 0, 100, 0);
    EXPECT_FLOAT_EQ(p->FindObject(CalcNameHash("PLATE_R"))->GetPos().x, 7.0f);
}

} // namespace

namespace {

TEST(UIPict, PointerOverNeedsTheMessageThisFrame)
{
    RecordingDevice dev;
    dev.Size("BTN", 100, 40);
    LayoutBuilder b;
    UILayoutRecord& btn = b.Add(UI_LAYOUT_PICT, "BTN");
    btn.path = "BTN";
    btn.posX = 50;
    btn.posY = 60;
    auto p = Load(b);
    struct Case
    {
        uint32_t recorded, asked;
        int x, y;
        bool over;
    };
    // The button covers x in [50, 150) and y in [60, 100). 150 is the first column outside and
    // (149, 99) the last point inside. The third case has the pointer over the button but asks for
    // a message that was not recorded.
    const Case cases[] = {{UI_WM_LBUTTONDOWN, UI_WM_LBUTTONDOWN, 60, 70, true},
                          {UI_WM_LBUTTONDOWN, UI_WM_LBUTTONDOWN, 150, 70, false},
                          {UI_WM_LBUTTONDOWN, UI_WM_RBUTTONDOWN, 60, 70, false},
                          {UI_WM_RBUTTONDOWN, UI_WM_RBUTTONDOWN, 149, 99, true}};
    for (const Case& c : cases) {
        // Recorded messages stay until they are cleared, so a left press from one case would
        // otherwise still count in the next.
        UIClearMouseMessages();
        UIRecordMouseMessage(c.recorded, c.x, c.y);
        EXPECT_EQ(p->IsPointerOver(c.asked), c.over) << c.x << "," << c.y;
        // The position packs x into the low 16 bits and y above them: (60, 70) gives 70 * 65536 +
        // 60 = 4587580. It is kept whether or not a picture was hit.
        EXPECT_EQ(UILastMouseMessagePosition(), static_cast<uint32_t>(c.x | (c.y << 16)));
    }
    UIClearMouseMessages();
}

} // namespace
