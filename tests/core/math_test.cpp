#include "engine/core/cv_math.h"

#include <gtest/gtest.h>

namespace {

void ExpectMatrix(const CVMatrix44& m, const float expected[16], float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.m[i], expected[i], tolerance) << "element " << i;
    }
}

TEST(CVMath, RotationsSnapAtRightAngles)
{
    struct Case
    {
        CVMatrix44 m;
        float expected[16];
    };
    const Case cases[] = {
        {MakeRotationY(90), {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {MakeRotationX(90), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {MakeRotationZ(-90), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {MakeRotationZ(180), {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // Exact: the snapped entries carry no rounding residue.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(c.m.m[i], c.expected[i]) << "element " << i;
        }
    }
}

TEST(CVMath, ProductAndTransformFollowRowVectors)
{
    // Rotate first, then translate: (1,0,0) -> z rotation 90 -> (0,1,0) -> +(5,0,0).
    CVMatrix44 m = MakeRotationZ(90).Multiply(MakeTranslateMatrix(5, 0, 0));
    CVVector3 p = m.TransformCoord(CVVector3(1, 0, 0));
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 0);
    // X is applied first in the combined rotation.
    CVMatrix44 xyz = MakeRotationXYZ(90, 0, 90);
    CVMatrix44 manual = MakeRotationX(90).Multiply(MakeRotationZ(90));
    ExpectMatrix(xyz, manual.m);
}

TEST(CVMath, Inverses)
{
    CVMatrix44 m = MakeRotationXYZ(30, 45, 60).Multiply(MakeTranslateMatrix(1, 2, 3));
    CVMatrix44 inv;
    ASSERT_EQ(m.GetInverse(&inv), 1);
    ExpectMatrix(m.Multiply(inv), MakeIdentityMatrix().m);

    CVMatrix44 rigid = m;
    rigid.InvertRigid();
    rigid.m[3] = rigid.m[7] = rigid.m[11] = 0.0f;
    ExpectMatrix(rigid, inv.m);

    CVMatrix44 upper = MakeRotationY(30).Multiply(MakeScaleMatrix(2, 4, 8));
    CVMatrix44 upperInv = upper;
    upperInv.InvertUpper3x3();
    ExpectMatrix(upper.Multiply(upperInv), MakeIdentityMatrix().m);

    // A zero column makes the matrix singular.
    const float zeroColumn[16] = {1, 0, 3, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(MakeMatrix16(zeroColumn).GetInverse(&inv), 0);
    CVMatrix44 singular = MakeMatrix16(zeroColumn);
    singular.InvertUpper3x3();
    ExpectMatrix(singular, zeroColumn);

    // A zero leading pivot is swapped with a later row.
    const float swapped[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    CVMatrix44 perm = MakeMatrix16(swapped);
    perm.InvertUpper3x3();
    ExpectMatrix(perm, swapped);
}

TEST(CVMath, Projections)
{
    CVMatrix44 m;
    m.SetPerspective(0.5f, 101.0f, 90.0f, 0.75f);
    float q = 101.0f / 100.0f;
    const float expected[16] = {0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    ExpectMatrix(m, expected);

    CVMatrix44 unchanged = MakeTranslateMatrix(1, 2, 3);
    CVMatrix44 kept = unchanged;
    kept.SetPerspective(0.5f, 1.0f, 60.0f, 1.0f); // near raised to 1 = far
    ExpectMatrix(kept, unchanged.m);
    kept.SetPerspective(1.0f, 100.0f, 0.0f, 1.0f);
    ExpectMatrix(kept, unchanged.m);

    CVMatrix44 view;
    view.SetLookAt(CVVector3(0, 0, -10), CVVector3(0, 0, 0), CVVector3(0, 1, 0), 0.0f);
    CVVector3 origin = view.TransformCoord(CVVector3(0, 0, 0));
    EXPECT_NEAR(origin.z, 10.0f, 1e-5f);
    CVVector3 right = view.TransformCoord(CVVector3(1, 0, 0));
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
}

TEST(CVMath, Boxes)
{
    CVBox box;
    EXPECT_LT(box.GetWidth(), 0.0f);
    box.Expand(1, 2, 3);
    box.Expand(700000, 0, 0); // beyond the limit: ignored
    EXPECT_EQ(box.GetWidth(), 0.0f);
    box.Expand(-1, -2, -3);
    EXPECT_EQ(box.GetWidth(), 2.0f);
    EXPECT_EQ(box.GetDepth(), 6.0f);
    EXPECT_FLOAT_EQ(box.GetRadius(), CVVector3(2, 4, 6).Length() * 0.5f);
    CVBox moved = box.Transform(MakeTranslateMatrix(10, 0, 0));
    EXPECT_FLOAT_EQ(moved.minX, 9.0f);
    EXPECT_FLOAT_EQ(moved.maxX, 11.0f);
}

TEST(CVMath, VectorsAndBases)
{
    EXPECT_EQ(CVVector3().Normalized().Length(), 0.0f);
    CVVector3 v(3, 4, 0);
    v.Assign(v);
    EXPECT_EQ(v.Length(), 5.0f);
    CVVector4 w;
    w.Set(0, 0, 0, 1);
    EXPECT_EQ(w.SetLength(3), 3.0f);
    EXPECT_EQ(w.x, 0.0f);

    CVMatrix33 basis;
    basis.SetDirection(CVVector3(0, 5, 0), CVVector3(0, 1, 0));
    EXPECT_EQ(basis.row[0].Length(), 0.0f); // parallel to up: zero right row
    basis.SetDirection(CVVector3(0, 0, 2), CVVector3(0, 1, 0));
    EXPECT_FLOAT_EQ(basis.row[0].x, 1.0f);
    EXPECT_FLOAT_EQ(basis.row[1].y, 1.0f);

    // Local rotations turn the basis in its own frame, world ones about the axes.
    CVMatrix33 local, world;
    local.RotateLocalY(90);
    world.RotateY(90);
    CVFloat3 angles;
    angles.Set(0, 90, 0);
    CVMatrix33 fromAngles = angles.ToMatrix33();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(local.row[i].x, world.row[i].x);
        EXPECT_FLOAT_EQ(fromAngles.row[i].z, world.row[i].z);
    }
}

} // namespace
