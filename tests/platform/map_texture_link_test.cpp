// The draw device offers its textures to the game core's map pictures
// (system/media_links.h) as soon as it is made.
#include "engine/gfx/draw_surface.h"
#include "gfx/draw_fixture.h"
#include "host/base/image_codec.h"
#include "model/map_images.h"
#include "model/model_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ov::gfx;
using namespace ov::host;

using ov::model::MapImage;

TEST(MapTextureLink, MapPictureMakesItsTextureOnFirstUseWithADrawDevice)
{
    ov::model::test::TempDataRoot root;
    std::vector<uint8_t> rgba(64 * 50 * 4, 9);
    std::vector<uint8_t> png = HostEncodePngRgba(64, 50, rgba.data());
    root.Write("P.PNG", std::string(png.begin(), png.end()));
    DrawDeviceScope scope{HostD3DBackend::Recording};
    ASSERT_TRUE(scope.ok);
    int before = scope.body->GetTextureCount();
    {
        MapImage m;
        ASSERT_TRUE(m.Load("P.PNG"));
        EXPECT_EQ(scope.body->GetTextureCount(), before) << "loading makes no texture";
        CDrawSurface* t = m.GetTexture();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetImageWidth(), 64);
        EXPECT_EQ(t->GetImageHeight(), 50);
        EXPECT_EQ(m.GetTexture(), t) << "made once";
        EXPECT_EQ(scope.body->GetTextureCount(), before + 1);
    }
    scope.body->ReleasePendingTextures(); // the frame's end
    EXPECT_EQ(scope.body->GetTextureCount(), before) << "released with the picture";
}

// The textures of a draw device go with it: a picture whose texture was made
// on an ended device makes a new one on the next device and leaves the freed
// one alone (it was read through and released twice before).
TEST(MapTextureLink, MapPictureOutlivesTheDrawDeviceOfItsTexture)
{
    ov::model::test::TempDataRoot root;
    std::vector<uint8_t> rgba(32 * 16 * 4, 7);
    std::vector<uint8_t> png = HostEncodePngRgba(32, 16, rgba.data());
    root.Write("Q.PNG", std::string(png.begin(), png.end()));
    MapImage m;
    ASSERT_TRUE(m.Load("Q.PNG"));
    {
        DrawDeviceScope first{HostD3DBackend::Recording};
        ASSERT_TRUE(first.ok);
        ASSERT_NE(m.GetTexture(), nullptr);
    }
    EXPECT_EQ(m.GetTexture(), nullptr) << "no device: no texture, the old one forgotten";
    DrawDeviceScope second{HostD3DBackend::Recording};
    ASSERT_TRUE(second.ok);
    const int before = second.body->GetTextureCount();
    CDrawSurface* t = m.GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetImageWidth(), 32);
    EXPECT_EQ(second.body->GetTextureCount(), before + 1) << "made on the device of now";
    ASSERT_TRUE(m.Load("Q.PNG")); // a reload releases the texture of now only
    second.body->ReleasePendingTextures();
    EXPECT_EQ(second.body->GetTextureCount(), before);
}
