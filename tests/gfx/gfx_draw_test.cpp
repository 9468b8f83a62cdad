// Screen scaling, the mesh queue, effect parameters, texture surfaces and the
// image readers, over the recording backend where a device is needed.
#include "gfx/draw_fixture.h"

#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_vbuffer.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/vx_shader.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/d3d9/d3dx9.h"

#include <gtest/gtest.h>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

TEST(ScreenSize, WindowToVirtual)
{
    SetWindowSize(1280, 720);
    EXPECT_EQ(WindowToVirtualX(640), 960);
    EXPECT_EQ(WindowToVirtualY(-1), -1); // truncation toward zero
    EXPECT_EQ(VirtualToWindowX(960), 640);
    SetScreenFullScreenFlag(true); // full-screen reference size 1920x1080
    EXPECT_EQ(WindowToVirtualX(640), 640);
    SetScreenFullScreenFlag(false);
    SetWindowSize(0, 0); // no division by zero
    EXPECT_EQ(WindowToVirtualX(100), 100);
    SetWindowSize(1920, 1080);
}

class MeshQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMeshQueues();
        SetQueueOverlay(0);
        SetQueueTargetMode(0, 0);
        SetQueueTexture(reinterpret_cast<CDrawSurface*>(&texture));
        SetShaderParamSlot(1, 1, 1, 1, 10);
    }
    void TearDown() override
    {
        SetQueueTexture(nullptr);
        ResetMeshQueues();
    }
    int texture = 0;
    VXVBuffer vb;
};

TEST_F(MeshQueueTest, ColourModulation)
{
    SetShaderParamSlot(1, 0.5f, 0, 1, 10);
    QueueMeshDraw(&vb, 3, nullptr, DrawColorFromBytes(128, 64, 255, 200), 0, 0);
    MeshQueueEntryView e{};
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    uint8_t c[4];
    DrawColorBytes(e.color, c);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{128, 32, 0, 200}));

    SetShaderParamSlot(0.5f, 0.5f, 0.5f, 1, 11);
    QueueMeshDraw(&vb, 3, nullptr, DrawColorFromBytes(1, 2, 3, 99), 0, 5);
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 0, &e));
    DrawColorBytes(e.color, c);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{127, 127, 127, 99}));
}

// The extra stages are read when the list is drawn, after the drawer has
// put its own back: each entry keeps the stages it was queued with.
TEST_F(MeshQueueTest, EntriesKeepTheExtraStagesTheyWereQueuedWith)
{
    int maps[2] = {};
    auto* first = reinterpret_cast<CDrawSurface*>(&maps[0]);
    auto* second = reinterpret_cast<CDrawSurface*>(&maps[1]);
    SetQueueExtraTexture(0, first);
    SetQueueExtraTexture(1, second);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 7);
    SetQueueExtraTexture(0, nullptr);
    SetQueueExtraTexture(1, nullptr);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 7);
    MeshQueueEntryView e{};
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    EXPECT_EQ(e.extra[0], first);
    EXPECT_EQ(e.extra[1], second);
    EXPECT_EQ(e.extra[2], nullptr);
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 2, &e));
    EXPECT_EQ(e.extra[0], nullptr);
}

// Effect parameters 8 to 11 (the effect's own textures) go to the shader
// set's slots 1 to 4 and leave the draw texture as parameter 7 gave it;
// none clears a slot.
TEST_F(MeshQueueTest, EffectTexturesKeepTheirSlotsApartFromTheDrawTexture)
{
    int surfaces[5] = {};
    auto* own = reinterpret_cast<CDrawSurface*>(&surfaces[0]);
    CVShader sh;
    sh.SetTexture(7, own);
    CShader& set = CShader::GetInstance();
    for (int param = 8; param <= 11; ++param) {
        auto* t = reinterpret_cast<CDrawSurface*>(&surfaces[param - 7]);
        sh.SetTexture(param, t);
        EXPECT_EQ(set.GetTexture(param - 7), t) << "parameter " << param;
    }
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 0);
    MeshQueueEntryView e{};
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    EXPECT_EQ(e.texture, own);
    for (int param = 8; param <= 11; ++param) {
        sh.SetTexture(param, static_cast<const CVTexture*>(nullptr));
        EXPECT_EQ(set.GetTexture(param - 7), nullptr) << "parameter " << param;
    }
}

// A list grows past its first 500 entries instead of dropping draws; entry 0
// stays kept for draw type 5, and a flush empties the grown list whole.
TEST_F(MeshQueueTest, FullListGrowsAndKeepsEntryZeroForType5)
{
    for (int i = 0; i < 1200; ++i)
        QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 0);
    MeshQueueEntryView e{};
    EXPECT_EQ(MeshQueueEnd(MESH_LIST_MAIN), 1201);
    EXPECT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 499, &e));
    EXPECT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1200, &e));
    EXPECT_FALSE(GetMeshQueueEntry(MESH_LIST_MAIN, 1201, &e));
    EXPECT_FALSE(GetMeshQueueEntry(MESH_LIST_MAIN, 0, &e));
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 5);
    EXPECT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 0, &e));
    // A second type 5 while entry 0 is taken goes to the end.
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 5);
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1201, &e));
    EXPECT_EQ(e.drawType, 5);
    const unsigned generation = MeshQueueGeneration();
    FlushMeshQueue(MESH_LIST_MAIN); // no device: nothing drawn, the list stays
    ClearMeshQueues();
    EXPECT_NE(MeshQueueGeneration(), generation);
    EXPECT_FALSE(HasQueuedMeshes(MESH_LIST_MAIN));
    EXPECT_EQ(MeshQueueEnd(MESH_LIST_MAIN), 1);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 0);
    EXPECT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    // Without a current texture nothing is queued; the overlay switch routes.
    ResetMeshQueues();
    SetQueueTexture(nullptr);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 0);
    EXPECT_FALSE(HasQueuedMeshes(MESH_LIST_MAIN));
    SetQueueTexture(reinterpret_cast<CDrawSurface*>(&texture));
    SetQueueOverlay(1);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 0);
    EXPECT_TRUE(HasQueuedMeshes(MESH_LIST_OVERLAY));
    EXPECT_FALSE(HasQueuedMeshes(MESH_LIST_MAIN));
}

TEST_F(MeshQueueTest, SlotsOutOfRange)
{
    float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    SetMeshMatrixSlot(m, 5);
    float out[16];
    GetMeshMatrixSlot(out, 5);
    EXPECT_EQ(out[0], 1.0f);
    SetShaderParamSlot(9, 9, 9, 9, 12);
    EXPECT_EQ(GetShaderParamSlot(12), nullptr);
}

// Every type but the skinned buffer's (1) is drawn: the sky (4) and the
// third buffers (2, 3) too, with their own texture when their stage is empty;
// the sky without culling. The list is emptied.
TEST(MeshQueueFlush, DrawsEveryTypeButTheSkinnedBufferAndEmptiesTheList)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    ResetMeshQueues();
    CDrawSurface tex;
    SetQueueTexture(&tex);
    SetShaderParamSlot(1, 1, 1, 1, 10);
    VXVBuffer vb;
    ASSERT_TRUE(vb.CreateVertices(0, 3, 0, true, false));
    ASSERT_TRUE(vb.CreateIndices(3));
    FlushMeshQueue(MESH_LIST_OVERLAY); // nothing queued: no device calls
    EXPECT_TRUE(HostD3DLog().empty());
    for (int type : {1, 3, 2, 0, 4})
        QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, type);
    SetQueueTexture(nullptr);
    FlushMeshQueue(MESH_LIST_MAIN);
    EXPECT_EQ(CallsNamed("DrawIndexedPrimitive").size(), 4u);
    EXPECT_EQ(LastRenderState(D3DRS_CULLMODE), D3DCULL_NONE); // the sky came last
    EXPECT_FALSE(HasQueuedMeshes(MESH_LIST_MAIN));
}

TEST(MeshQueueFlush, FogSwitchByDrawType)
{
    const std::pair<int, int> cases[] = {{0, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 0}, {6, -1}, {7, 1}};
    for (auto [type, fog] : cases)
        EXPECT_EQ(MeshFogSwitch(type), fog) << "type " << type;
}

// While shading is on, an entry keeps the main light's direction (slot 0)
// and ambient share (slot 9), the sky excepted; a water surface (type 7
// with both extra stages) keeps the eye, the two scrolls, the deep colour
// and the fog length of its queueing.
TEST_F(MeshQueueTest, EntriesKeepTheShadingAndWaterOfTheirQueueing)
{
    SetShaderParamSlot(0.1f, -0.9f, 0.2f, 0, 0);
    SetShaderParamSlot(0.5f, 0.6f, 0.7f, 1, 9);
    SetShaderParamSlot(10, 20, 30, 0, 1);
    SetShaderParamSlot(0.25f, 0.5f, 0, 1, 2);
    SetShaderParamSlot(-0.75f, 1.5f, 0, 1, 3);
    SetShaderParamSlot(0.08f, 0.08f, 0.2f, 1, 7);
    SetShaderParamSlot(700, 0, 0, 0, 8);
    int maps[2] = {};
    SetQueueExtraTexture(0, reinterpret_cast<CDrawSurface*>(&maps[0]));
    SetQueueExtraTexture(1, reinterpret_cast<CDrawSurface*>(&maps[1]));
    SetQueueShading(1);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 0); // entry 1
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 4); // 2: the sky
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 7); // 3: water
    SetQueueShading(0);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 0); // 4
    SetQueueExtraTexture(1, nullptr);
    QueueMeshDraw(&vb, 3, nullptr, PackedColor(), 0, 7); // 5: one map only
    SetQueueExtraTexture(0, nullptr);

    MeshQueueEntryView e{};
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    EXPECT_TRUE(e.extras.shade);
    EXPECT_FALSE(e.extras.water);
    EXPECT_EQ((std::vector<float>(e.extras.lightDir, e.extras.lightDir + 3)), (std::vector<float>{0.1f, -0.9f, 0.2f}));
    EXPECT_EQ((std::vector<float>(e.extras.ambient, e.extras.ambient + 3)), (std::vector<float>{0.5f, 0.6f, 0.7f}));
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 2, &e));
    EXPECT_FALSE(e.extras.shade);
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 3, &e));
    EXPECT_TRUE(e.extras.shade);
    ASSERT_TRUE(e.extras.water);
    EXPECT_EQ((std::vector<float>(e.extras.eye, e.extras.eye + 3)), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ((std::vector<float>(e.extras.scroll, e.extras.scroll + 4)),
              (std::vector<float>{0.25f, 0.5f, -0.75f, 1.5f}));
    EXPECT_EQ((std::vector<float>(e.extras.deep, e.extras.deep + 3)), (std::vector<float>{0.08f, 0.08f, 0.2f}));
    EXPECT_EQ(e.extras.fogLength, 700.0f);
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 4, &e));
    EXPECT_FALSE(e.extras.shade);
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 5, &e));
    EXPECT_FALSE(e.extras.water);
}

// The ambient colour reaches the shading as its share of the diffuse one
// (slot 9); a diffuse channel of 0 leaves that channel unshaded.
TEST(ShaderWrapper, AmbientIsItsShareOfTheDiffuseColour)
{
    CVShader sh;
    sh.SetColor(21, 200, 100, 0, 255);
    sh.SetColor(22, 100, 150, 50, 255);
    const float* s = GetShaderParamSlot(9);
    EXPECT_FLOAT_EQ(s[0], 0.5f);
    EXPECT_FLOAT_EQ(s[1], 1.0f); // above the diffuse: kept at 1
    EXPECT_FLOAT_EQ(s[2], 1.0f);
    // The sea's deep colour is the third of the colours of parameter 19.
    const float colours[12] = {1, 2, 3, 255, 4, 5, 6, 255, 51, 102, 255, 255};
    sh.SetColorArray(19, colours);
    EXPECT_FLOAT_EQ(GetShaderParamSlot(7)[0], 0.2f);
    EXPECT_FLOAT_EQ(GetShaderParamSlot(7)[2], 1.0f);
}

TEST(Effects, ParametersFollowTheirEffect)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    vxShader* mesh = vxRendererDefault::GetInstance().GetMeshShader();
    vxShader* skin = vxRendererDefault::GetInstance().GetSkinShader();
    ASSERT_NE(mesh->GetEffect(), nullptr);
    EXPECT_STREQ(mesh->GetName(), "sys_rend_default");
    EXPECT_FALSE(mesh->HasParam(VXP_mSkin));
    EXPECT_FALSE(skin->HasParam(VXP_fog_color));
    EXPECT_TRUE(skin->HasParam(VXP_mSkin));
    mesh->SetColor(VXP_colDiffuse, DrawColorFromBytes(0, 0, 255, 128));
    std::vector<float> v;
    ASSERT_TRUE(mesh->GetEffect()->GetFloats("colDiffuse", &v));
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    EXPECT_NEAR(v[3], 0.502f, 0.001f);
    // Beginning a pass of another effect ends the open one.
    mesh->Begin(0);
    EXPECT_EQ(vxShaderMgr::GetInstance().GetCurrent(), mesh);
    skin->Begin(2);
    EXPECT_EQ(vxShaderMgr::GetInstance().GetCurrent(), skin);
    skin->End();
    EXPECT_EQ(vxShaderMgr::GetInstance().GetCurrent(), nullptr);
    // A broken effect text leaves the shader without effect or name.
    vxShader* bad = vxShaderMgr::GetInstance().CreateFromText("@param nonsense x\n", "bad", false);
    EXPECT_EQ(bad->GetEffect(), nullptr);
    EXPECT_STREQ(bad->GetName(), "");
}

// The built-in effects are built at their first use, not with the device: a
// screen that draws no mesh (the title) holds no GL program of theirs.
TEST(Effects, BuiltInEffectIsBuiltAtItsFirstUse)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    EXPECT_EQ(vxShaderMgr::GetInstance().FindByName("sys_rend_default_sprite"), nullptr);
    vxShader* sprite = vxRendererDefault::GetInstance().GetSpriteShader();
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(sprite->GetEffect(), nullptr);
    EXPECT_EQ(vxShaderMgr::GetInstance().FindByName("sys_rend_default_sprite"), sprite);
    EXPECT_EQ(vxRendererDefault::GetInstance().GetSpriteShader(), sprite);
}

// A QVA file: 32-byte header (width, height at 4 and 8, flag at 20, length at 24) + PNG.
std::vector<uint8_t> Qva(int flag, int w, int h, const std::vector<uint8_t>& png)
{
    std::vector<uint8_t> q(32, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(&q[at], &v, 4); };
    put(4, w);
    put(8, h);
    put(20, flag);
    put(24, 32);
    if (flag != 1)
        return png;
    q.insert(q.end(), png.begin(), png.end());
    return q;
}

TEST(DrawSurface, QvaHeaderAndSizes)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    auto png = MakePng(100, 50, 9, 9, 9, 255);
    struct Case
    {
        const char* name;
        int flag;
        int imageW, imageH;
    } cases[] = {
        {"X.QVA", 1, 90, 40},  // header: image size from the header
        {"X.QVA", 0, 100, 50}, // no header: the image file whole
        {"x.qva", 1, 0, 0},    // lower case: never examined, so the header bytes are no image
    };
    for (const auto& c : cases) {
        auto data = Qva(c.flag, 90, 40, png);
        CDrawSurface s;
        s.LoadMemory(CDrawSurface::KIND_TEXTURE, c.name, data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(s.GetImageWidth(), c.imageW) << c.name << " flag " << c.flag;
        EXPECT_EQ(s.GetImageHeight(), c.imageH) << c.name << " flag " << c.flag;
        if (c.imageW) {
            EXPECT_EQ(s.GetTextureWidth(), 128);
            EXPECT_EQ(s.GetTextureHeight(), 64);
        }
    }
    CDrawSurface s;
    s.DropRef();
    EXPECT_EQ(s.GetRefCount(), 0);
}

TEST(ImageCodec, ReadsTheGamesBitmapAndRefusesCorruptFiles)
{
    // 2x2 32-bit top-down BMP: first row red, green.
    std::vector<uint8_t> bmp(54 + 16, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B', bmp[1] = 'M';
    put(10, 54), put(14, 40), put(18, 2), put(22, -2);
    bmp[26] = 1, bmp[28] = 32;
    const uint8_t px[16] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 9, 9, 9, 0};
    std::memcpy(&bmp[54], px, 16);
    HostImage img;
    ASSERT_TRUE(HostImageDecode(bmp.data(), bmp.size(), &img));
    EXPECT_EQ(img.bgra[2], 255); // top-left red
    EXPECT_EQ(img.bgra[3], 255); // no alpha in a bitmap
    EXPECT_EQ(img.bgra[5], 255); // top-right green

    auto png = MakePng(4, 4, 1, 2, 3, 4);
    std::vector<std::vector<uint8_t>> corrupt = {
        {},
        std::vector<uint8_t>(png.begin(), png.begin() + 40), // truncated PNG
        std::vector<uint8_t>(bmp.begin(), bmp.end() - 8),    // pixels cut short
        {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < corrupt.size(); ++i) {
        HostImage out;
        EXPECT_FALSE(HostImageDecode(corrupt[i].data(), corrupt[i].size(), &out)) << "case " << i;
    }
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(png.data(), static_cast<UINT>(png.size()), &info), D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
}

} // namespace

namespace {

TEST(CVVBuffer, BuildExpandsAlongTheIndicesAndSwapsOnce)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    CVVBuffer b;
    float verts[3][10] = {};
    for (int i = 0; i < 3; ++i)
        verts[i][0] = static_cast<float>(i + 1);
    b.SetPlainVertices(verts, 3);
    const uint16_t idx[3] = {2, 0, 1};
    ASSERT_TRUE(b.Build(idx, 3));
    ASSERT_NE(b.GetFirstBuffer(), nullptr);
    uint8_t* v = nullptr;
    ASSERT_TRUE(b.GetFirstBuffer()->LockVertices(reinterpret_cast<void**>(&v)));
    float x[3];
    uint32_t colour;
    for (int i = 0; i < 3; ++i)
        std::memcpy(&x[i], v + i * 36, 4);
    std::memcpy(&colour, v + 32, 4);
    EXPECT_EQ((std::vector<float>{x[0], x[1], x[2]}), (std::vector<float>{3, 1, 2}));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    uint16_t* ix = nullptr;
    ASSERT_TRUE(b.GetFirstBuffer()->LockIndices(reinterpret_cast<void**>(&ix), 0, 6));
    EXPECT_EQ((std::vector<int>{ix[0], ix[1], ix[2]}), (std::vector<int>{0, 1, 2}));
    // An index past the vertices is refused.
    CVVBuffer c;
    c.SetPlainVertices(verts, 3);
    const uint16_t badIdx[3] = {0, 1, 3};
    EXPECT_FALSE(c.Build(badIdx, 3));

    CVVBuffer s;
    s.SetSourceVertices(1, 1, 0);
    uint8_t* src = nullptr;
    s.GetSourceVertices(&src);
    for (int i = 0; i < 60; ++i)
        src[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(s.SwapSourceVertices());
    ASSERT_TRUE(s.SwapSourceVertices()); // the second call changes nothing
    EXPECT_EQ(src[0], 3);
    EXPECT_EQ(src[28], 28); // the blend-index bytes stay as they are
    CVVBuffer bad;
    bad.SetSourceVertices(7, 1, 0);
    EXPECT_FALSE(bad.SwapSourceVertices());

    // A strip of count 4 draws four triangles.
    HostD3DClearLog();
    b.GetFirstBuffer()->Draw(2, 4);
    auto draws = CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[0].args[4], 4);
}

// The 48-byte records (the underwater plane's) keep position, normal, their
// first texture coordinate and their diffuse colour in the drawn buffer; the
// specular colour and the second coordinate are not drawn.
TEST(CVVBuffer, ThirdRecordsKeepTheirColourAndFirstCoordinate)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    struct Record
    {
        float pos[3], normal[3];
        uint32_t diffuse, specular;
        float uv[2], uv2[2];
    };
    static_assert(sizeof(Record) == 48);
    const Record table[] = {
        {{0, 0, 0}, {0, 1, 0}, 0xFF000000u, 0xFFFFFFFFu, {0.0f, 0.0f}, {9, 9}},
        {{320, 0, 0}, {0, 1, 0}, 0xFF7F7F7Fu, 0xFFFFFFFFu, {0.32f, 0.0f}, {8, 8}},
        {{-640, 0, 640}, {0, 1, 0}, 0xFFFFFFFFu, 0xFFFFFFFFu, {-0.64f, 0.64f}, {7, 7}},
        {{5, -2, 7}, {1, 0, 0}, 0x80102030u, 0x00000000u, {0.25f, 0.75f}, {6, 6}},
    };
    CVVBuffer b;
    b.SetThirdVertices(table, 4);
    const uint16_t idx[6] = {3, 2, 1, 0, 1, 3};
    ASSERT_TRUE(b.Build(idx, 6));
    ASSERT_NE(b.GetThirdBuffer(), nullptr);
    EXPECT_EQ(b.GetFirstBuffer(), nullptr);
    uint8_t* v = nullptr;
    ASSERT_TRUE(b.GetThirdBuffer()->LockVertices(reinterpret_cast<void**>(&v)));
    ASSERT_EQ(b.GetThirdBuffer()->GetStride(), 36);
    for (int i = 0; i < 6; ++i) {
        const Record& want = table[idx[i]];
        const uint8_t* d = v + i * 36;
        float head[6], uv[2];
        uint32_t colour = 0;
        std::memcpy(head, d, sizeof head);
        std::memcpy(uv, d + 24, sizeof uv);
        std::memcpy(&colour, d + 32, 4);
        EXPECT_EQ((std::vector<float>(head, head + 6)),
                  (std::vector<float>{want.pos[0], want.pos[1], want.pos[2], want.normal[0], want.normal[1],
                                      want.normal[2]}))
            << "vertex " << i;
        EXPECT_EQ((std::vector<float>{uv[0], uv[1]}), (std::vector<float>{want.uv[0], want.uv[1]})) << "vertex " << i;
        EXPECT_EQ(colour, want.diffuse) << "vertex " << i;
    }
}

TEST(CVShader, ColourFeedsTheQueueModulation)
{
    CVShader sh;
    sh.SetColor(21, 100, 200, 255, 128);
    const float* s = GetShaderParamSlot(10);
    EXPECT_NEAR(s[0], 0.784f, 0.001f);
    EXPECT_FLOAT_EQ(s[1], 1.0f);
    EXPECT_FLOAT_EQ(s[2], 1.0f);
    EXPECT_NEAR(s[3], 0.502f, 0.001f);
    EXPECT_EQ(sh.LoadFile("fx/shaders/Toon.fx"), 1);
    EXPECT_STREQ(sh.GetName(), "Toon");
}

} // namespace
