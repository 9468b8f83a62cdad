// Curves, node bounds and quaternion signs, animation records, name digests
// and flag words, and the model manager.
#include "engine/gfx/cv_curve.h"
#include "engine/gfx/cv_hash.h"
#include "engine/gfx/cv_model.h"
#include "support/model_fixture.h"
#include "support/vmx2_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ov::core;
using namespace ov::gfx;

namespace {

TEST(CVCurve, EvaluationAndAddingRules)
{
    CVCurve f;
    f.SetKind(CURVE_FLOAT);
    f.AddFloatKey(0, 0, 0);
    f.AddFloatKey(10, 10, 0);
    // Linear between keys: halfway from 0 to 10 is 5. The second argument is the fallback for
    // times before the first key, so -7 comes back at -1, while time 20 holds the last key's 10.
    EXPECT_EQ(f.EvaluateFloat(5, -7), 5.0f);
    EXPECT_EQ(f.EvaluateFloat(10, -7), 10.0f);
    EXPECT_EQ(f.EvaluateFloat(20, -7), 10.0f);
    EXPECT_EQ(f.EvaluateFloat(-1, -7), -7.0f);

    // Two keys at one time with nothing after: the second, held.
    CVCurve same;
    same.SetKind(CURVE_VECTOR);
    // Pooled keys come from shared storage; without the reset, keys left by an earlier test would
    // count against its capacity.
    ResetKeyPools();
    same.AddPooledVectorKey(4, CVVector3(1, 0, 0));
    same.AddPooledVectorKey(4, CVVector3(2, 0, 0));
    EXPECT_EQ(same.EvaluateVector(4, CVVector3()).x, 2.0f);

    // Equal values collapse to the first key; a key of another kind is ignored.
    CVCurve flat;
    flat.SetKind(CURVE_FLOAT);
    flat.AddFloatKey(0, 1, 0);
    flat.AddFloatKey(1, 1, 0);
    flat.AddFloatKey(2, 1, 0);
    flat.AddVectorKey(3, CVVector3(1, 1, 1), 0);
    EXPECT_EQ(flat.GetKeyCount(), 1);

    CVCurve bytes;
    bytes.SetKind(CURVE_BYTE);
    bytes.AddByteKey(0, 0, 0);
    bytes.AddByteKey(2, 255, 0);
    // Halfway from 0 to 255 is 127.5; the fraction is cut off, not rounded up.
    EXPECT_EQ(bytes.EvaluateByte(1, 9), 127);

    CVCurve q;
    q.SetKind(CURVE_QUAT);
    q.AddQuatKey(0, CVQuaternion(1, 0, 0, 0), 0);
    q.AddQuatKey(2, CVQuaternion(0, 1, 0, 0), 0);
    CVQuaternion mid = q.EvaluateQuat(1, CVQuaternion());
    // Components are blended linearly and not brought back to unit length: a normalised midpoint
    // would hold about 0.707 in w and x.
    EXPECT_EQ(mid.w, 0.5f);
    EXPECT_EQ(mid.x, 0.5f);
}

TEST(CVCurve, PoolsDropKeysPastTheirCapacity)
{
    ResetKeyPools();
    {
        CVCurve c;
        c.SetKind(CURVE_VECTOR);
        // The <= makes one call more than the pool holds. That last key is dropped, so the curve's
        // count and the pool's count both stop at the capacity.
        for (int i = 0; i <= KEY_POOL_VECTORS; ++i)
            c.AddPooledVectorKey(float(i), CVVector3(float(i), 0, 0));
        EXPECT_EQ(c.GetKeyCount(), KEY_POOL_VECTORS);
        EXPECT_EQ(GetPooledVectorKeyCount(), KEY_POOL_VECTORS);
        CVCurve wrong;
        wrong.SetKind(CURVE_FLOAT);
        wrong.AddPooledQuatKey(0, CVQuaternion());
        EXPECT_EQ(wrong.GetKeyCount(), 0);
    }
    ResetKeyPools();
    EXPECT_EQ(GetPooledVectorKeyCount(), 0);
}

TEST(CVNode, BoundsAndQuaternionSigns)
{
    CVNode empty;
    EXPECT_EQ(empty.ComputeBounds().maxX, 0.0f);
    EXPECT_EQ(empty.ComputeRadius(), 0.0f);

    CVNode n;
    auto* s = new CVShape(&n);
    n.shapes.AddTail(s);
    // One vertex is set up first, then filled through the pointer; its position is the leading 12
    // bytes. A single point (3, 4, 0) is its own box, and its distance from the origin is sqrt(9 +
    // 16) = 5.
    s->vbuffer.SetSourceVertices(0, 1, 0);
    uint8_t* v = nullptr;
    s->vbuffer.GetSourceVertices(&v);
    const float p[3] = {3, 4, 0};
    std::memcpy(v, p, 12);
    CVBox b = n.ComputeBounds();
    EXPECT_EQ(b.minX, 3.0f);
    EXPECT_EQ(b.maxY, 4.0f);
    EXPECT_EQ(n.ComputeRadius(), 5.0f);

    ResetKeyPools();
    // Appends an animation record to the node with one rotation key for each quaternion, at frames
    // 0, 1 and so on. FixQuaternionSigns is called on the node, so it finds the records through
    // nodeAnims.
    auto keys = [&](std::initializer_list<CVQuaternion> qs) {
        auto* a = new CVNodeAnim;
        n.nodeAnims.AddTail(a);
        float t = 0;
        for (const CVQuaternion& q : qs)
            a->rotation.AddPooledQuatKey(t++, q);
        return a;
    };
    CVNodeAnim* a = keys({{1, 0, 0, 0}, {-1, 0, 0, 0}});
    CVNodeAnim* b2 = keys({{0.5f, 0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f, -0.5f}});
    n.FixQuaternionSigns();
    EXPECT_EQ(a->GetRotation(1).w, -1.0f); // vector dot 0: not flipped
    // Here the x, y, z products add up to 3 * (0.5 * -0.5) = -0.75. The sum is negative, so the
    // second key is negated to +0.5 in each component, which is the same rotation.
    EXPECT_EQ(b2->GetRotation(1).w, 0.5f);
    EXPECT_EQ(b2->GetRotation(1).x, 0.5f);
}

TEST(CVNodeAnim, DefaultsBeforeTheFirstKey)
{
    ResetKeyPools();
    CVNodeAnim a;
    // Without keys the rotation is w 0, y -1, not the identity. Scale falls back to 1 and position
    // to 0; a track starting at frame 10 still answers 0 at frame 9.
    CVQuaternion q = a.GetRotation(5);
    EXPECT_EQ(q.w, 0.0f);
    EXPECT_EQ(q.y, -1.0f);
    EXPECT_EQ(a.GetScale(0).z, 1.0f);
    a.position.AddPooledVectorKey(10, CVVector3(1, 2, 3));
    EXPECT_EQ(a.GetPosition(9).x, 0.0f);
    EXPECT_EQ(a.GetPosition(10).y, 2.0f);
    EXPECT_EQ(a.GetPosition(99).z, 3.0f);
    // No rotation key: a half turn about y, so x goes to -x.
    CVMatrix44 m = a.GetLocalMatrix(0);
    EXPECT_NEAR(m.at(0, 0), -1.0f, 1e-6);

    CVAnimState st;
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(st.animIndex[l][0], 0);
        EXPECT_EQ(st.animWeight[l][0], 1.0f);
        EXPECT_EQ(st.animWeight[l][1], 0.0f);
        EXPECT_EQ(st.animQueued[l][1], -1);
    }
}

std::string Hex(const CVHash& h)
{
    uint8_t b[16];
    h.GetBytes(b);
    char s[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(s + 2 * i, 3, "%02x", b[i]);
    return s;
}

TEST(CVHash, StandardMd5InDigestOrder)
{
    struct Case
    {
        const char* text;
        const char* md5;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 {"part #0", nullptr}};
    for (const auto& c : cases) {
        CVHash h;
        h.SetFromString(c.text);
        if (c.md5) {
            EXPECT_EQ(Hex(h), c.md5);
        } else {
            EXPECT_NE(Hex(h), "00000000000000000000000000000000");
        }
    }
    CVHash a, b, big;
    a = "hull";
    // Length 4 leaves out the terminator, so equality shows that assigning a string does not hash
    // it either.
    b.SetFromData("hull", 4);
    big = "Hull";
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(a.NotEquals(big));
    // The digest's first byte sits in the lowest byte of word 0: words are filled least
    // significant byte first.
    EXPECT_EQ(
        a.GetWord(0) & 0xFF, 0xFFu & [] {
            uint8_t d[16];
            ComputeStringDigest("hull", d);
            return d[0];
        }());
    EXPECT_EQ(a.Equals(a), 1);
    EXPECT_EQ(a.NotEquals(a), 0);

    CVFlag f;
    // Bit numbers wrap at 32: 33 addresses bit 1, hence the word 2. Bit 31 must read back as 1,
    // not as a negative number.
    f.SetBit(33, 1);
    EXPECT_EQ(f.GetWord(), 2u);
    f.SetBit(31, 1);
    EXPECT_EQ(f.GetBit(31), 1);
    f.SetBit(1, 0);
    EXPECT_EQ(f.GetWord(), 0x80000000u);
}

class ModelMgrTest : public ovtest::ModelTest
{
};

TEST_F(ModelMgrTest, ExtensionsPathsAndGroups)
{
    ovtest::Vmx2Builder b;
    b.Node("n");
    auto bytes = b.Build();
    root.Write("m/a.vmx2", bytes);
    root.Write("m/a.vpk", ovtest::KovaPack({{"m/a.vmx2", bytes}}));
    // The same valid pack under another spelling of the extension, so the empty result below comes
    // from the case-sensitive extension test.
    root.Write("m/a.Vpk", ovtest::KovaPack({{"m/a.vmx2", bytes}}));
    root.Write("m/noext", bytes);
    CVModelMgr& mgr = CVModelMgr::GetInstance();
    EXPECT_EQ(mgr.Load(CVPath("m/a.vpk"), 0)->nodes.GetCount(), 1);
    EXPECT_EQ(mgr.Load(CVPath("m/a.vmx2"), 0)->nodes.GetCount(), 1);
    // An unknown extension is reported; a name without one (an actor's own
    // empty model, the battle's "dummy_sea") is not.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mgr.Load(CVPath("m/a.Vpk"), 0)->nodes.GetCount(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("m/a.Vpk: no reader"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mgr.Load(CVPath("m/noext"), 0)->nodes.GetCount(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mgr.Load(CVPath("m/missing.vpk"), 0)->nodes.GetCount(), 0);
    CVModel* first = mgr.Load(CVPath("m/a.vpk"), 0);
    EXPECT_EQ(mgr.Load(CVPath("m/a.vpk"), 0), first);
    // Models are kept by path and group: the same path in group 1 is a separate model.
    CVModel* other = mgr.Load(CVPath("m/a.vpk"), 1);
    EXPECT_NE(other, first);
    EXPECT_STREQ(other->path.GetString(), "m/a.vpk");
    // Six entries: a.vpk in groups 0 and 1, a.vmx2, a.Vpk, noext and missing.vpk. Models that
    // stayed empty are kept as well.
    EXPECT_EQ(mgr.GetCount(), 6);
    // This releases other, which must not be used afterwards; first, in group 0, stays.
    mgr.ReleaseGroup(1);
    EXPECT_EQ(mgr.GetCount(), 5);
    EXPECT_EQ(mgr.Find(CVPath("m/a.vpk"), -1), first);
}

} // namespace
