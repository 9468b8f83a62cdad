/*
 * Builds and combines the vectors, matrices, colours and boxes used for 3D placement. Points are
 * row vectors: TransformCoord multiplies them from the left and the translation sits in elements
 * 12 to 14, so A.Multiply(B) applies A first and B second. Angles are in degrees and pass through
 * CVSinCos on their way into the rotation matrices. The 3x3 matrix keeps one axis per row and
 * borrows its rotations from the 4x4 builders through Upper.
 */
#include "engine/core/cv_math.h"

#include <cmath>
#include <cstring>

namespace ov::core {

float AbsFloat(float value)
{
    return std::fabs(value);
}

void CVSinCos(float degrees, float* c, float* s)
{
    float rad = degrees * CV_DEG_TO_RAD;
    float cv = std::cos(rad);
    float sv = std::sin(rad);
    // Snaps right angles to exact values. At 90 degrees the float sine rounds to 1 while the
    // cosine is a tiny nonzero number, which would leave small errors in axis-aligned rotations.
    if (AbsFloat(cv) >= 1.0f) {
        sv = 0.0f;
    }
    if (AbsFloat(sv) >= 1.0f) {
        cv = 0.0f;
    }
    *c = cv;
    *s = sv;
}

CVVector3& CVVector3::Assign(const CVVector3& other)
{
    if (&other != this) {
        x = other.x;
        y = other.y;
        z = other.z;
    }
    return *this;
}

float CVVector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

CVVector3 CVVector3::Normalized() const
{
    float len = Length();
    // A zero vector has no direction and is returned unchanged, which avoids a division by zero.
    return len > 0.0f ? Scale(1.0f / len) : *this;
}

float CVVector4::GetLength() const
{
    return std::sqrt(x * x + y * y + z * z);
}

CVVector4 CVVector4::Cross(const CVVector4& o) const
{
    CVVector4 r;
    // Only x, y and z take part in the product; w is set to 1 whatever the inputs held.
    r.Set(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x, 1.0f);
    return r;
}

// Rescales x, y and z and leaves w alone: (3, 4, 0) set to length 10 is multiplied by 2 and
// becomes (6, 8, 0). A zero vector stays zero, yet the requested length is still returned.
float CVVector4::SetLength(float length)
{
    float current = GetLength();
    if (current != 0.0f) {
        float k = length / current;
        x *= k;
        y *= k;
        z *= k;
    } else {
        x = y = z = 0.0f;
    }
    return length;
}

void CVMatrix44::InitIdentity()
{
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void CVMatrix44::Set(const float values[16])
{
    std::memcpy(m, values, sizeof m);
}

CVMatrix44& CVMatrix44::Assign(const CVMatrix44& other)
{
    // memmove allows source and destination to be the same matrix.
    std::memmove(m, other.m, sizeof m);
    return *this;
}

// A positive angle turns +Y towards +Z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
void CVMatrix44::SetRotationX(float degrees)
{
    float c, s;
    CVSinCos(degrees, &c, &s);
    InitIdentity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

// A positive angle turns +Z towards +X, which is why the signs sit opposite to those of the X and
// Z rotations.
void CVMatrix44::SetRotationY(float degrees)
{
    float c, s;
    CVSinCos(degrees, &c, &s);
    InitIdentity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

// A positive angle turns +X towards +Y.
void CVMatrix44::SetRotationZ(float degrees)
{
    float c, s;
    CVSinCos(degrees, &c, &s);
    InitIdentity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

// A point is turned about X first, then Y, then Z. ToEulerDegrees undoes the turns in the reverse
// order, so the two must change together.
void CVMatrix44::SetRotationXYZ(float x, float y, float z)
{
    *this = MakeRotationX(x).Multiply(MakeRotationY(y)).Multiply(MakeRotationZ(z));
}

void CVMatrix44::SetTranslate(float x, float y, float z)
{
    InitIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void CVMatrix44::SetScale(float sx, float sy, float sz)
{
    InitIdentity();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

void CVMatrix44::SetRotationTransposed(const CVMatrix44& other)
{
    // The copy lets a matrix be transposed into itself. Resetting to identity drops any
    // translation.
    CVMatrix44 copy = other;
    InitIdentity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            at(r, c) = copy.at(c, r);
        }
    }
}

// Depth runs from 0 at nearZ to 1 at farZ after the division by w, which receives the point's z
// through element 11. With near 1 and far 101, q is 1.01, so z = 1 gives 0 and z = 101 gives
// 102.01 - 1.01 = 101, divided by 101. A near distance below 1 is raised to 1. Equal distances or
// a zero field of view leave the matrix as it was.
void CVMatrix44::SetPerspective(float nearZ, float farZ, float fovDegrees, float xMultiplier)
{
    if (nearZ < 1.0f) {
        nearZ = 1.0f;
    }
    if (AbsFloat(farZ - nearZ) < 1e-5f) {
        return;
    }
    float half = fovDegrees * CV_DEG_TO_RAD * 0.5f;
    float s = std::sin(half);
    if (AbsFloat(s) < 1e-5f) {
        return;
    }
    // The cotangent of half the field of view: 90 degrees gives 1, and a narrower view gives a
    // larger scale.
    float h = std::cos(half) / s;
    float q = farZ / (farZ - nearZ);
    std::memset(m, 0, sizeof m);
    m[0] = h * xMultiplier;
    m[5] = h;
    m[10] = q;
    m[11] = 1.0f;
    m[14] = -q * nearZ;
}

// Every point gets the same w, so size does not shrink with distance. After the division depth is
// (z - nearZ) / (farZ - nearZ). The distances must differ and w must not be 0.
void CVMatrix44::SetDepthProjection(float nearZ, float farZ, float w, float xMultiplier)
{
    std::memset(m, 0, sizeof m);
    m[0] = xMultiplier;
    m[5] = 1.0f;
    m[10] = w / (farZ - nearZ);
    m[14] = -(nearZ * w) / (farZ - nearZ);
    m[15] = w;
}

void CVMatrix44::SetLookAt(const CVVector3& eye, const CVVector3& target, const CVVector3& up,
                           float rollDegrees)
{
    CVVector3 forward = target.Subtract(eye).Normalized();
    // An up vector parallel to the viewing direction gives a zero cross product, so right and
    // upDash would both be zero; callers must avoid that case.
    CVVector3 right = up.Cross(forward).Normalized();
    CVVector3 upDash = forward.Cross(right);
    InitIdentity();
    const CVVector3* axes[3] = {&right, &upDash, &forward};
    // The axes go into the columns, so a transformed point holds its distances along right, up and
    // forward. The last row subtracts the eye's own distances, which puts the eye at the origin.
    for (int c = 0; c < 3; ++c) {
        at(0, c) = axes[c]->x;
        at(1, c) = axes[c]->y;
        at(2, c) = axes[c]->z;
        at(3, c) = -axes[c]->Dot(eye);
    }
    if (rollDegrees != 0.0f) {
        MultiplyInPlace(MakeRotationZ(rollDegrees));
    }
}

CVMatrix44 CVMatrix44::Multiply(const CVMatrix44& other) const
{
    // The result is built in a separate matrix, so either operand may also be the destination of
    // the assignment.
    CVMatrix44 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += at(i, k) * other.at(k, j);
            }
            r.at(i, j) = sum;
        }
    }
    return r;
}

CVVector3 CVMatrix44::TransformCoord(const CVVector3& p) const
{
    float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    // For matrices whose fourth column is 0, 0, 0, 1 the divisor is 1. Under a perspective matrix
    // w is the depth, and a point with w = 0 has no finite result.
    return {x / w, y / w, z / w};
}

void CVMatrix44::InvertRigid()
{
    CVMatrix44 old = *this;
    float t[3] = {old.m[12], old.m[13], old.m[14]};
    // A transpose undoes a rotation only when the rows have unit length and are perpendicular, so
    // a scaled matrix does not qualify.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            at(r, c) = old.at(c, r);
        }
        at(r, 3) = t[r];
    }
    for (int c = 0; c < 3; ++c) {
        // The old offset is turned by the transposed rotation and negated. With no rotation, (1,
        // 2, 3) becomes (-1, -2, -3).
        at(3, c) = -(at(0, c) * t[0] + at(1, c) * t[1] + at(2, c) * t[2]);
    }
}

// Gauss-Jordan elimination on a 3 by 6 table: as the left half is reduced to identity, the right
// half becomes the inverse. The matrix is written only at the end, and its translation row and
// fourth column are not touched.
void CVMatrix44::InvertUpper3x3()
{
    float a[3][6];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            a[r][c] = at(r, c);
            a[r][c + 3] = (r == c) ? 1.0f : 0.0f;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Rows are swapped only when the pivot is exactly 0, unlike in GetInverse, which picks the
        // largest candidate each time.
        if (a[i][i] == 0.0f) {
            int swap = -1;
            for (int k = i + 1; k < 3; ++k) {
                if (a[k][i] != 0.0f) {
                    swap = k;
                    break;
                }
            }
            // No usable pivot: the matrix is singular and stays as it was.
            if (swap < 0) {
                return;
            }
            for (int c = 0; c < 6; ++c) {
                float tmp = a[i][c];
                a[i][c] = a[swap][c];
                a[swap][c] = tmp;
            }
        }
        float pivot = a[i][i];
        for (int c = 0; c < 6; ++c) {
            a[i][c] /= pivot;
        }
        for (int j = 0; j < 3; ++j) {
            if (j != i) {
                float f = a[j][i];
                for (int c = 0; c < 6; ++c) {
                    a[j][c] -= f * a[i][c];
                }
            }
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            at(r, c) = a[r][c + 3];
        }
    }
}

// Takes the length of each row, so the sign is lost: a mirroring scale of -2 is reported as 2.
CVVector3 CVMatrix44::GetScale() const
{
    auto len = [&](int r) { return CVVector3(at(r, 0), at(r, 1), at(r, 2)).Length(); };
    return {len(0), len(1), len(2)};
}

void CVMatrix44::GetRotationNormalized(CVMatrix44* out) const
{
    CVMatrix44 r;
    for (int i = 0; i < 3; ++i) {
        CVVector3 row(at(i, 0), at(i, 1), at(i, 2));
        float len = row.Length();
        for (int c = 0; c < 3; ++c) {
            // A row of zero length stays zero, which avoids dividing by 0.
            r.at(i, c) = len > 0.0f ? at(i, c) / len : 0.0f;
        }
    }
    *out = r;
}

// Applies the same row operations to a working copy and to out, which starts as identity and ends
// as the inverse. Since the copy is taken first, out may be this matrix. On a return of 0 out has
// already been overwritten and holds no usable result.
int CVMatrix44::GetInverse(CVMatrix44* out) const
{
    CVMatrix44 a = *this;
    out->InitIdentity();
    for (int i = 0; i < 4; ++i) {
        int pick = i;
        for (int r = i + 1; r < 4; ++r) {
            // The largest remaining value in the column becomes the pivot, which keeps rounding
            // errors small and finds a nonzero one if there is any.
            if (AbsFloat(a.at(r, i)) > AbsFloat(a.at(pick, i))) {
                pick = r;
            }
        }
        if (a.at(pick, i) == 0.0f) {
            return 0;
        }
        if (pick != i) {
            for (int c = 0; c < 4; ++c) {
                float t = a.at(i, c);
                a.at(i, c) = a.at(pick, c);
                a.at(pick, c) = t;
                t = out->at(i, c);
                out->at(i, c) = out->at(pick, c);
                out->at(pick, c) = t;
            }
        }
        float pivot = a.at(i, i);
        for (int c = 0; c < 4; ++c) {
            a.at(i, c) /= pivot;
            out->at(i, c) /= pivot;
        }
        for (int j = 0; j < 4; ++j) {
            if (j != i) {
                float f = a.at(j, i);
                for (int c = 0; c < 4; ++c) {
                    a.at(j, c) -= f * a.at(i, c);
                    out->at(j, c) -= f * out->at(i, c);
                }
            }
        }
    }
    return 1;
}

void CVMatrix33::InitIdentity()
{
    row[0].Set(1, 0, 0);
    row[1].Set(0, 1, 0);
    row[2].Set(0, 0, 1);
}

CVMatrix33& CVMatrix33::Assign(const CVMatrix33& other)
{
    for (int i = 0; i < 3; ++i) {
        row[i] = other.row[i];
    }
    return *this;
}

CVMatrix44 CVMatrix33::ToMatrix44() const
{
    CVMatrix44 r;
    for (int i = 0; i < 3; ++i) {
        r.at(i, 0) = row[i].x;
        r.at(i, 1) = row[i].y;
        r.at(i, 2) = row[i].z;
    }
    return r;
}

// Row 2 takes the direction, and the other rows are built perpendicular to it. Direction (0, 0, 1)
// with up (0, 1, 0) gives the identity. An up vector parallel to the direction leaves rows 0 and 1
// zero.
void CVMatrix33::SetDirection(const CVVector3& direction, const CVVector3& up)
{
    row[2] = direction.Normalized();
    row[0] = up.Cross(row[2]).Normalized();
    row[1] = row[2].Cross(row[0]);
}

void CVMatrix33::TransformBy(const CVMatrix44& matrix)
{
    for (auto& r : row) {
        // Each row is treated as a point, so a translation in the matrix is added to the axes too.
        r = matrix.TransformCoord(r);
    }
}

CVMatrix33 CVMatrix33::Multiply(const CVMatrix33& other) const
{
    CVMatrix33 r;
    for (int i = 0; i < 3; ++i) {
        const CVVector3& a = row[i];
        // Each result row is a mix of the other matrix's rows, weighted by this row's x, y and z,
        // which keeps the order rule of the 4x4 Multiply.
        r.row[i] = other.row[0].Scale(a.x).Add(other.row[1].Scale(a.y)).Add(other.row[2].Scale(a.z));
    }
    return r;
}

namespace {

CVMatrix33 Upper(const CVMatrix44& m)
{
    CVMatrix33 r;
    for (int i = 0; i < 3; ++i) {
        r.row[i].Set(m.at(i, 0), m.at(i, 1), m.at(i, 2));
    }
    return r;
}

} // namespace

// Multiplying from the left mixes the rows with each other, so the turn is about the matrix's own
// X axis.
void CVMatrix33::RotateLocalX(float degrees)
{
    *this = Upper(MakeRotationX(degrees)).Multiply(*this);
}

void CVMatrix33::RotateLocalY(float degrees)
{
    *this = Upper(MakeRotationY(degrees)).Multiply(*this);
}

// At 90 degrees row 0 takes the old row 1, and row 1 takes the old row 0 negated.
void CVMatrix33::RotateLocalZ(float degrees)
{
    *this = Upper(MakeRotationZ(degrees)).Multiply(*this);
}

// Multiplying from the right turns each row separately, about the fixed X axis and not the
// matrix's own.
void CVMatrix33::RotateX(float degrees)
{
    *this = Multiply(Upper(MakeRotationX(degrees)));
}

void CVMatrix33::RotateY(float degrees)
{
    *this = Multiply(Upper(MakeRotationY(degrees)));
}

void CVMatrix33::RotateZ(float degrees)
{
    *this = Multiply(Upper(MakeRotationZ(degrees)));
}

// Finds the Z angle from row 0, turns it away, then does the same for Y, which leaves a pure X
// rotation to read from row 2. Each step depends on the turn before it. If row 0 points along Z,
// its x and y are zero and the Z angle comes out as 0.
CVVector3 CVMatrix33::ToEulerDegrees() const
{
    constexpr float DEGREES = 57.295776f;
    CVMatrix33 m = *this;
    CVVector3 v = CVVector3(m.row[0].x, m.row[0].y, 0.0f).Normalized();
    float z = std::asin(v.y) * DEGREES;
    // asin answers only -90 to 90, so a negative x selects the other half circle: for 120 degrees
    // asin gives 60, and 180 - 60 restores 120.
    if (v.x < 0.0f)
        z = 180.0f - z;
    m.RotateZ(-z);
    v = CVVector3(m.row[0].x, 0.0f, m.row[0].z).Normalized();
    float y = -std::asin(v.z) * DEGREES;
    if (v.x < 0.0f)
        y = 180.0f - y;
    m.RotateY(-y);
    v = CVVector3(0.0f, m.row[2].y, m.row[2].z).Normalized();
    float x = -std::asin(v.y) * DEGREES;
    if (v.z < 0.0f)
        x = 180.0f - x;
    return {x, y, z};
}

CVMatrix33 CVMatrix44::GetRotation3x3() const
{
    return Upper(*this);
}

CVColor& CVColor::Assign(const CVColor& other)
{
    if (&other != this)
        Set(other.r, other.g, other.b, other.a);
    return *this;
}

CVColor CVColor::Modulate(const CVColor& o) const
{
    // A channel of 255 means full strength and leaves the other colour unchanged; 100 with 51
    // gives 20.
    return {r * o.r / 255.0f, g * o.g / 255.0f, b * o.b / 255.0f, a * o.a / 255.0f};
}

CVColor& CVColor::ModulateAssign(const CVColor& o)
{
    r = o.r / 255.0f * r;
    g = o.g / 255.0f * g;
    b = o.b / 255.0f * b;
    a = o.a / 255.0f * a;
    return *this;
}

void CVMatrix33::BlendToward(const CVMatrix33& target, float t)
{
    for (int i = 0; i < 3; ++i) {
        // Renormalising keeps each axis at unit length but does not make the axes perpendicular
        // again. Opposite rows cancel at t = 0.5 and stay zero.
        row[i] = row[i].Add(target.row[i].Subtract(row[i]).Scale(t)).Normalized();
    }
}

CVMatrix33 CVFloat3::ToMatrix33() const
{
    return Upper(MakeRotationXYZ(x, y, z));
}

CVMatrix44 MakeIdentityMatrix()
{
    return CVMatrix44();
}

CVMatrix44 MakeRotationX(float degrees)
{
    CVMatrix44 r;
    r.SetRotationX(degrees);
    return r;
}

CVMatrix44 MakeRotationY(float degrees)
{
    CVMatrix44 r;
    r.SetRotationY(degrees);
    return r;
}

CVMatrix44 MakeRotationZ(float degrees)
{
    CVMatrix44 r;
    r.SetRotationZ(degrees);
    return r;
}

CVMatrix44 MakeRotationXYZ(float x, float y, float z)
{
    CVMatrix44 r;
    r.SetRotationXYZ(x, y, z);
    return r;
}

CVMatrix44 MakeTranslateMatrix(float x, float y, float z)
{
    CVMatrix44 r;
    r.SetTranslate(x, y, z);
    return r;
}

CVMatrix44 MakeScaleMatrix(float sx, float sy, float sz)
{
    CVMatrix44 r;
    r.SetScale(sx, sy, sz);
    return r;
}

CVMatrix44 MakeTranslateMatrixB(float x, float y, float z)
{
    return MakeTranslateMatrix(x, y, z);
}

CVMatrix44 MakeScaleMatrixB(float sx, float sy, float sz)
{
    return MakeScaleMatrix(sx, sy, sz);
}

CVMatrix44 MakeMatrix16(const float values[16])
{
    CVMatrix44 r;
    r.Set(values);
    return r;
}

// The bounds start inside out, so the first accepted point becomes both minimum and maximum.
void CVBox::Reset()
{
    minX = minY = minZ = LIMIT;
    maxX = maxY = maxZ = -LIMIT;
}

void CVBox::Set(float x0, float x1, float y0, float y1, float z0, float z1)
{
    minX = x0;
    maxX = x1;
    minY = y0;
    maxY = y1;
    minZ = z0;
    maxZ = z1;
}

void CVBox::Expand(float x, float y, float z)
{
    // One coordinate at or beyond the limit discards the whole point, so the corners of a reset
    // box do not count as real points.
    if (AbsFloat(x) >= LIMIT || AbsFloat(y) >= LIMIT || AbsFloat(z) >= LIMIT) {
        return;
    }
    minX = x < minX ? x : minX;
    maxX = x > maxX ? x : maxX;
    minY = y < minY ? y : minY;
    maxY = y > maxY ? y : maxY;
    minZ = z < minZ ? z : minZ;
    maxZ = z > maxZ ? z : maxZ;
}

float CVBox::GetRadius() const
{
    // Half the diagonal: a box of 2 by 4 by 4 has diagonal 6 and radius 3.
    return CVVector3(GetWidth(), GetHeight(), GetDepth()).Length() * 0.5f;
}

CVBox CVBox::Transform(const CVMatrix44& matrix) const
{
    CVBox r;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner, so 5 takes maxX, minY and maxZ. All eight are needed
        // because a rotation can make any of them the outermost.
        CVVector3 corner((i & 1) ? maxX : minX, (i & 2) ? maxY : minY, (i & 4) ? maxZ : minZ);
        CVVector3 p = matrix.TransformCoord(corner);
        r.Expand(p.x, p.y, p.z);
    }
    return r;
}

} // namespace ov::core
