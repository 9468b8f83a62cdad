// Golden screenshots of the application frame's 2D drawing through the real
// device: a window frame cut from nine authored cells at two sizes, and a
// scene of draw packets from one sheet (depth order, a mirrored sprite).
// Cells are counted in half-texel units and drawn with layout 1, so each cell
// must show exactly its own authored block: any bleed from a neighbour shows.
#include "app/gdraw.h"
#include "app/gimage.h"
#include "app/gwindow.h"
#include "gfx/draw_fixture.h"

#include <gtest/gtest.h>

#include "support/golden.h"

using namespace ov::app;
using namespace ov::gfx;
using namespace ov::host;


namespace {

struct Rgb
{
    uint8_t r, g, b;
};

// A sheet of 32x32-texel blocks, 4 across: block n has colour n, a dark edge,
// and a white mark in its top-left corner so that orientation shows.
std::vector<uint8_t> Sheet(int w, int h, const std::vector<Rgb>& colours, bool arrow)
{
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int n = (y / 32) * (w / 32) + x / 32;
            if (n >= static_cast<int>(colours.size()))
                continue;
            const int bx = x % 32, by = y % 32;
            Rgb c = colours[static_cast<size_t>(n)];
            uint8_t a = 255;
            if (bx < 2 || by < 2 || bx > 29 || by > 29)
                c = {20, 20, 20};
            else if (bx < 10 && by < 10)
                c = {255, 255, 255};
            if (arrow && n == 0 && !(bx >= 4 && bx < 28 && std::abs(by - 16) <= (28 - bx) / 2))
                a = 0; // sprite 0 is an arrow pointing right, on transparency
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
        }
    return HostEncodePngRgba(w, h, rgba.data());
}

class AppGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        dev = scope.device;
        BeginGoldenFrame(dev, DrawColorFromBytes(30, 40, 60, 255));
        SetGDraw(&draw);
        draw.BeginScene();
    }
    void TearDown() override
    {
        SetGDraw(nullptr);
        if (!dev)
            return;
        dev->EndScene(0);
        dev->Present();
    }
    void Load(GImage& image, const char* name, const std::vector<uint8_t>& png)
    {
        CDrawSurface* t = nullptr;
        dev->LoadTextureMemory(name, png.data(), static_cast<int>(png.size()), &t, 0);
        ASSERT_NE(t, nullptr);
        image.SetTexture(t);
    }
    void Compare(const std::string& scene)
    {
        draw.EndScene();
        const std::string problem = GoldenCompare(scene);
        EXPECT_TRUE(problem.empty()) << problem;
    }
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    CDrawDevice* dev = nullptr;
    GDraw draw{0};
};

const std::vector<Rgb> NINE = {{220, 60, 60},  {230, 150, 40},  {220, 220, 60},
                               {60, 200, 80},  {60, 200, 200},  {60, 100, 230},
                               {150, 70, 220}, {230, 100, 190}, {150, 150, 150}};

TEST_F(AppGolden, WindowFrameOfNineCellsAtTwoSizes)
{
    GImage frame;
    Load(frame, "frame9.png", Sheet(128, 128, NINE, false));
    frame.SetCellLayout(16, 16, 0, 0); // 4 x 4 cells of 16 half-texels
    draw.SetScale(0, 2.5f);            // magnified, so that 16-unit corners show their marks
    GWindow small(120, 90, 10, 10), large(250, 180, 150, 40);
    for (GWindow* w : {&small, &large}) {
        w->SetFrameImage(&frame);
        w->SetVisible(true);
        w->Draw(0);
    }
    Compare("app_window_frame");
    frame.DetachTexture(); // the device releases its textures itself
}

TEST_F(AppGolden, PacketSceneInDepthOrderWithAMirroredSprite)
{
    GImage sheet;
    Load(sheet, "sheet.png",
         Sheet(128, 64, {{230, 200, 60}, {200, 60, 60}, {60, 180, 80}, {60, 100, 220}, {200, 200, 200}},
               true));
    sheet.SetCellLayout(16, 16, 0, 0);
    // Three overlapping squares queued back to front in the wrong order:
    // depth decides (red over green over blue).
    const struct
    {
        int cell, x, y, depth;
    } squares[] = {{1, 60, 40, 300}, {3, 20, 20, 100}, {2, 40, 30, 200}};
    for (const auto& s : squares) {
        DrawPacket* p = draw.DrawNumber();
        InitDrawPacket(p, s.x, s.y, s.depth, &sheet, s.cell);
        p->width = p->height = 48;
        draw.QueuePacket(p);
    }
    // The arrow as drawn and mirrored, then a tinted, half-transparent sprite.
    for (int i = 0; i < 2; ++i) {
        DrawPacket* p = draw.DrawNumber();
        InitDrawPacket(p, 200 + i * 70, 40, 400, &sheet, 0);
        p->width = p->height = 64;
        if (i == 1)
            p->flags |= PACKET_MIRROR;
        draw.QueuePacket(p);
    }
    SpriteDesc d;
    d.image = &sheet;
    d.cell = 4;
    d.x = 360;
    d.y = 150;
    d.layer = 20;
    d.widthPercent = d.heightPercent = 300;
    d.absoluteSize = 1;
    d.alpha = 160, d.red = 255, d.green = 120, d.blue = 120;
    draw.DrawSprite(d);
    draw.DrawPackets(nullptr);
    Compare("app_packets");
    sheet.DetachTexture();
}

} // namespace
