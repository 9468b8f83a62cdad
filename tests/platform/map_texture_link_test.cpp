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

// A map picture outlives the draw device (the map loader keeps its pictures
// while a device is made again): the texture went with the old device, so
// the picture makes a new one on the new device and never touches the old.
TEST(MapTextureLink, APictureKeptPastItsDeviceMakesItsTextureAgainOnTheNextDevice)
{
    ov::model::test::TempDataRoot root;
    std::vector<uint8_t> rgba(32 * 32 * 4, 7);
    std::vector<uint8_t> png = HostEncodePngRgba(32, 32, rgba.data());
    root.Write("Q.PNG", std::string(png.begin(), png.end()));
    MapImage m;
    ASSERT_TRUE(m.Load("Q.PNG"));
    {
        DrawDeviceScope first{HostD3DBackend::Recording};
        ASSERT_TRUE(first.ok);
        ASSERT_NE(m.GetTexture(), nullptr);
    }
    EXPECT_EQ(m.GetTexture(), nullptr) << "no device, no texture";
    DrawDeviceScope second{HostD3DBackend::Recording};
    ASSERT_TRUE(second.ok);
    const int before = second.body->GetTextureCount();
    CDrawSurface* t = m.GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(second.body->IsInTextureList(t)) << "made on the device now current";
    EXPECT_EQ(second.body->GetTextureCount(), before + 1);
    ASSERT_TRUE(m.Load("Q.PNG")); // a reload releases the current texture
    second.body->ReleasePendingTextures();
    EXPECT_EQ(second.body->GetTextureCount(), before);
}
