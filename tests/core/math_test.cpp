/*
 * Checks the vector, matrix, box and colour types against values worked out by hand or by a second
 * route through the same library. Matrices are 16 floats row by row and act on row vectors, so the
 * translation sits in elements 12 to 14 and the left factor of a product is applied first. Results
 * that must be exact use EXPECT_EQ; those that pass through trigonometry or division mostly get a
 * tolerance.
 */
#include "engine/core/cv_math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ov::core;

namespace {

// The tolerance is absolute, for each element, so it suits matrices whose entries are near 1 in
// size.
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
    // Each row is the image of one axis: a Y rotation of 90 sends x to (0, 0, -1). In float
    // radians the cosine of 90 degrees comes out near -4e-8, so a plain cosine would fail the
    // exact comparison below.
    const Case cases[] = {
        {MakeRotationY(90), {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {MakeRotationX(90), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {MakeRotationZ(-90), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {MakeRotationZ(180), {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // Exact: the snapped entries carry no rounding residue.
        for (int i = 0; i < 16; ++i) {
            // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of a zero entry is free.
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
    // Clears the fourth column, which is 0, 0, 0 in the full inverse, so that only rotation and
    // translation are compared.
    rigid.m[3] = rigid.m[7] = rigid.m[11] = 0.0f;
    ExpectMatrix(rigid, inv.m);

    // The scale makes the rows no longer unit vectors, so a mere transpose would not pass as the
    // inverse.
    CVMatrix44 upper = MakeRotationY(30).Multiply(MakeScaleMatrix(2, 4, 8));
    CVMatrix44 upperInv = upper;
    upperInv.InvertUpper3x3();
    ExpectMatrix(upper.Multiply(upperInv), MakeIdentityMatrix().m);

    // A zero column makes the matrix singular.
    const float zeroColumn[16] = {1, 0, 3, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(MakeMatrix16(zeroColumn).GetInverse(&inv), 0);
    CVMatrix44 singular = MakeMatrix16(zeroColumn);
    // With no inverse to give, the matrix must stay as it was.
    singular.InvertUpper3x3();
    ExpectMatrix(singular, zeroColumn);

    // A zero leading pivot is swapped with a later row.
    const float swapped[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    // The 3x3 part swaps x and y and so is its own inverse. The 7, 8, 9 in the last row must come
    // through untouched.
    CVMatrix44 perm = MakeMatrix16(swapped);
    perm.InvertUpper3x3();
    ExpectMatrix(perm, swapped);
}

TEST(CVMath, Projections)
{
    CVMatrix44 m;
    // The near plane of 0.5 is raised to 1, so q = 101 / (101 - 1) = 1.01; without that it would
    // be 101 / 100.5. At 90 degrees the y scale is 1, and x takes the ratio 0.75.
    m.SetPerspective(0.5f, 101.0f, 90.0f, 0.75f);
    float q = 101.0f / 100.0f;
    const float expected[16] = {0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    ExpectMatrix(m, expected);

    CVMatrix44 unchanged = MakeTranslateMatrix(1, 2, 3);
    CVMatrix44 kept = unchanged;
    kept.SetPerspective(0.5f, 1.0f, 60.0f, 1.0f); // near raised to 1 = far
    ExpectMatrix(kept, unchanged.m);
    // A field of view of 0 is refused too and leaves the matrix unchanged.
    kept.SetPerspective(1.0f, 100.0f, 0.0f, 1.0f);
    ExpectMatrix(kept, unchanged.m);

    CVMatrix44 view;
    // The eye is 10 behind the origin looking along +z, so the origin lands at view z = +10 and
    // world +x stays to the right.
    view.SetLookAt(CVVector3(0, 0, -10), CVVector3(0, 0, 0), CVVector3(0, 1, 0), 0.0f);
    CVVector3 origin = view.TransformCoord(CVVector3(0, 0, 0));
    EXPECT_NEAR(origin.z, 10.0f, 1e-5f);
    CVVector3 right = view.TransformCoord(CVVector3(1, 0, 0));
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
}

TEST(CVMath, Boxes)
{
    CVBox box;
    // An empty box has its minimum above its maximum, so the first point sets both and the width
    // becomes 0.
    EXPECT_LT(box.GetWidth(), 0.0f);
    box.Expand(1, 2, 3);
    box.Expand(700000, 0, 0); // beyond the limit: ignored
    EXPECT_EQ(box.GetWidth(), 0.0f);
    box.Expand(-1, -2, -3);
    EXPECT_EQ(box.GetWidth(), 2.0f);
    EXPECT_EQ(box.GetDepth(), 6.0f);
    // The extents are 2, 4 and 6, so the radius is half the diagonal: sqrt(56) / 2, about 3.74.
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
    // The x, y and z parts are all 0: the call still answers the 3 asked for, and x stays 0.
    EXPECT_EQ(w.SetLength(3), 3.0f);
    EXPECT_EQ(w.x, 0.0f);

    CVMatrix33 basis;
    basis.SetDirection(CVVector3(0, 5, 0), CVVector3(0, 1, 0));
    EXPECT_EQ(basis.row[0].Length(), 0.0f); // parallel to up: zero right row
    // A direction of length 2 must still give unit rows; right is up x direction, (0,1,0) x
    // (0,0,1) = (1,0,0).
    basis.SetDirection(CVVector3(0, 0, 2), CVVector3(0, 1, 0));
    EXPECT_FLOAT_EQ(basis.row[0].x, 1.0f);
    EXPECT_FLOAT_EQ(basis.row[1].y, 1.0f);

    // Local rotations turn the basis in its own frame, world ones about the axes.
    CVMatrix33 local, world;
    // Both start from the identity, where the basis's own axes are the world's, so this first turn
    // must agree.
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

TEST(CVMath, AssigningVectorOperations)
{
    CVVector3 v(6, 9, 12);
    // (6,9,12) - (3,3,3) = (3,6,9), then / 3 = (1,2,3). Each call returns v itself, so the chain
    // changes v and no copy.
    CVVector3& same = v.SubtractAssign(CVVector3(3, 3, 3)).DivideAssign(3);
    EXPECT_EQ(&same, &v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    // No guard against 0: the division gives infinities.
    v.DivideAssign(0.0f);
    EXPECT_TRUE(std::isinf(v.x));
    CVVector3 zero;
    EXPECT_EQ(zero.Normalized().x, 0.0f);
    EXPECT_EQ(zero.Normalized().y, 0.0f);
    EXPECT_EQ(zero.Normalized().z, 0.0f);

    CVVector4 p;
    p.Set(4, 5, 6, 7);
    p.InitZeroPoint();
    EXPECT_EQ(p.x + p.y + p.z, 0.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(AbsFloat(-2.5f), 2.5f);
    EXPECT_EQ(AbsFloat(-0.0f), 0.0f);
    // The comparison above passes for -0.0 as well; only the sign bit shows that it was cleared.
    EXPECT_FALSE(std::signbit(AbsFloat(-0.0f)));
}

TEST(CVMath, ColourOperations)
{
    CVColor white;
    white.Set(255, 255, 255, 255);
    CVColor half = white.Scale(0.5f);
    EXPECT_EQ(half.r, 127.5f);
    EXPECT_EQ(half.b, 127.5f);
    CVColor seeThrough;
    seeThrough.Set(10, 20, 30, 40);
    EXPECT_EQ(seeThrough.Scale(2).a, 255.0f); // alpha is always opaque

    CVColor c, by;
    c.Set(200, 100, 50, 255);
    by.Set(255, 128, 0, 255);
    // Channels multiply on a 0 to 255 scale: green is 100 * 128 / 255 = 50.196, kept as a
    // fraction.
    CVColor m = c.Modulate(by);
    EXPECT_FLOAT_EQ(m.r, 200.0f);
    EXPECT_NEAR(m.g, 50.196f, 1e-3f);
    EXPECT_EQ(m.b, 0.0f);
    EXPECT_FLOAT_EQ(m.a, 255.0f);
    EXPECT_EQ(c.r, 200.0f); // a value operation

    CVColor& back = c.ModulateAssign(by);
    EXPECT_EQ(&back, &c);
    EXPECT_FLOAT_EQ(c.g, m.g);
    EXPECT_EQ(c.b, 0.0f);

    CVColor copy;
    copy.Assign(seeThrough);
    copy.Assign(copy);
    EXPECT_EQ(copy.g, 20.0f);
    // Assign keeps the alpha of 40, unlike Scale, which sets 255.
    EXPECT_EQ(copy.a, 40.0f);
}

TEST(CVMath, RotationPartAndEulerAngles)
{
    CVMatrix44 turned = MakeRotationXYZ(10, 20, 30).Multiply(MakeTranslateMatrix(7, 8, 9));
    CVMatrix33 part = turned.GetRotation3x3();
    CVMatrix44 back = part.ToMatrix44();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.at(r, c), turned.at(r, c));
    EXPECT_EQ(back.at(3, 0), 0.0f); // the translation is not part of it
    EXPECT_EQ(back.at(3, 3), 1.0f);

    CVVector3 none = CVMatrix33().ToEulerDegrees();
    EXPECT_NEAR(none.x, 0.0f, 1e-4f);
    EXPECT_NEAR(none.y, 0.0f, 1e-4f);
    EXPECT_NEAR(none.z, 0.0f, 1e-4f);

    // Negating the first two rows of the identity is a half turn about z; it must read as +180,
    // not -180.
    CVMatrix33 backwards;
    backwards.row[0].Set(-1, 0, 0);
    backwards.row[1].Set(0, -1, 0);
    EXPECT_NEAR(backwards.ToEulerDegrees().z, 180.0f, 1e-4f);

    // The angles rebuild the rotation they came from.
    const float angles[][3] = {{10, 20, 30}, {-45, 60, -120}, {170, -80, 5}, {0, 0, 135}};
    // Compares the rebuilt matrices rather than the angles, since different angle triples can
    // describe the same rotation.
    for (const auto& a : angles) {
        CVVector3 e = MakeRotationXYZ(a[0], a[1], a[2]).GetRotation3x3().ToEulerDegrees();
        CVMatrix44 again = MakeRotationXYZ(e.x, e.y, e.z);
        CVMatrix44 want = MakeRotationXYZ(a[0], a[1], a[2]);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(again.m[i], want.m[i], 1e-4f) << a[0] << " " << a[1] << " " << a[2] << " element " << i;
    }
}

} // namespace
