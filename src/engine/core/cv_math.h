// The engine's 3D math, in Direct3D 9 conventions: row vectors, 4x4 matrices
// stored row by row (element (r, c) at 4r + c, translation in the fourth
// row), A x B applies A first, left-handed view space, angles in degrees.
// Sine/cosine pairs are snapped so multiples of 90 degrees give exact 0 and
// +-1 entries.
#pragma once

#include <cstdint>

namespace ov::core {

constexpr float CV_DEG_TO_RAD = 0.017453292f;

float AbsFloat(float value);
// Cosine and sine of an angle in degrees, snapped: |c| >= 1 makes s 0, then
// |s| >= 1 makes c 0.
void CVSinCos(float degrees, float* c, float* s);

struct CVVector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    CVVector3() = default;
    CVVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    void SetZero() { x = y = z = 0.0f; }
    void Set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    CVVector3& Assign(const CVVector3& other);
    CVVector3 Add(const CVVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    CVVector3 Subtract(const CVVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    CVVector3& SubtractAssign(const CVVector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // Componentwise division; a divisor of 0 is the caller's to avoid.
    CVVector3& DivideAssign(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    CVVector3 Scale(float s) const { return {x * s, y * s, z * s}; }
    float Dot(const CVVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    CVVector3 Negated() const { return {-x, -y, -z}; }
    CVVector3 Cross(const CVVector3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float Length() const;
    // A copy of unit length; a zero vector is returned unchanged.
    CVVector3 Normalized() const;
};

struct CVFloat3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    void SetZero() { x = y = z = 0.0f; }
    void Set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    CVFloat3 Scale(float s) const { return {x * s, y * s, z * s}; }
    CVFloat3 Add(const CVFloat3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    // The identity turned by X, then Y, then Z (angles in degrees).
    struct CVMatrix33 ToMatrix33() const;
};

struct CVFloat4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    void SetZero() { x = y = z = w = 0.0f; }
};

struct CVVector4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    void Init() { Set(0.0f, 0.0f, 0.0f, 1.0f); }
    void InitZeroPoint() { Init(); }
    void Set(float ax, float ay, float az, float aw)
    {
        x = ax;
        y = ay;
        z = az;
        w = aw;
    }
    float GetLength() const;
    // Cross product of the x, y, z parts, w = 1.
    CVVector4 Cross(const CVVector4& o) const;
    // Scales x, y, z to the length (all 0 when the vector is 0); returns length.
    float SetLength(float length);
};

struct CVColor
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 255.0f;
    void InitDefault() { Set(0.0f, 0.0f, 0.0f, 255.0f); }
    void Set(float ar, float ag, float ab, float aa)
    {
        r = ar;
        g = ag;
        b = ab;
        a = aa;
    }
    void SetZero() { Set(0.0f, 0.0f, 0.0f, 0.0f); }
    CVColor& Assign(const CVColor& other);
    // Each component times the other's / 255 (colours in 0..255).
    CVColor Modulate(const CVColor& other) const;
    CVColor& ModulateAssign(const CVColor& other);
    // r, g and b scaled; alpha always 255.
    CVColor Scale(float s) const { return {r * s, g * s, b * s, 255.0f}; }
};

struct CVVectorKey
{
    int32_t key = 0;
    CVVector3 value;
    void SetZero()
    {
        key = 0;
        value.SetZero();
    }
    void Set(int32_t k, float x, float y, float z)
    {
        key = k;
        value.Set(x, y, z);
    }
};

struct CVMatrix44
{
    float m[16];

    CVMatrix44() { InitIdentity(); }
    float& at(int r, int c) { return m[4 * r + c]; }
    float at(int r, int c) const { return m[4 * r + c]; }

    void InitIdentity();
    void SetIdentity() { InitIdentity(); }
    void Set(const float values[16]);
    CVMatrix44& Assign(const CVMatrix44& other);
    void SetRotationX(float degrees);
    void SetRotationY(float degrees);
    void SetRotationZ(float degrees);
    // RotationX(x) x RotationY(y) x RotationZ(z): X is applied first.
    void SetRotationXYZ(float x, float y, float z);
    void SetTranslate(float x, float y, float z);
    void SetScale(float sx, float sy, float sz);
    // Identity with the transposed upper 3x3 of the given matrix.
    void SetRotationTransposed(const CVMatrix44& other);
    // Left-handed perspective; near below 1 is raised to 1; the matrix is left
    // as it was when far equals near or the field of view is 0.
    void SetPerspective(float nearZ, float farZ, float fovDegrees, float xMultiplier);
    void SetDepthProjection(float nearZ, float farZ, float w, float xMultiplier);
    // Camera record: eye, target, up, roll in degrees.
    void SetLookAt(const CVVector3& eye, const CVVector3& target, const CVVector3& up, float rollDegrees);

    CVMatrix44 Multiply(const CVMatrix44& other) const;
    void MultiplyBy(const CVMatrix44& other) { *this = Multiply(other); }
    void MultiplyInPlace(const CVMatrix44& other) { *this = Multiply(other); }
    void MultiplyTo(const CVMatrix44& other, CVMatrix44* out) const { *out = Multiply(other); }
    CVVector3 TransformCoord(const CVVector3& point) const;

    // Inverse of a rotation plus translation, in place (elements 3, 7 and 11
    // receive the old translation; callers clear them when they need to).
    void InvertRigid();
    // Gauss-Jordan on the upper 3x3 only; a singular 3x3 is left unchanged.
    void InvertUpper3x3();
    CVVector3 GetTranslation() const { return {m[12], m[13], m[14]}; }
    CVVector3 GetScale() const;
    void GetRotationNormalized(CVMatrix44* out) const;
    // The upper-left 3x3.
    struct CVMatrix33 GetRotation3x3() const;
    // Gauss-Jordan with partial pivoting; 0 (out partial) when singular.
    int GetInverse(CVMatrix44* out) const;
};

struct CVMatrix33
{
    CVVector3 row[3];

    CVMatrix33() { InitIdentity(); }
    void InitIdentity();
    CVMatrix33& Assign(const CVMatrix33& other);
    CVMatrix44 ToMatrix44() const;
    // Row 2 forward, row 0 right, row 1 up; a direction parallel to up gives a
    // zero right row.
    void SetDirection(const CVVector3& direction, const CVVector3& up);
    void TransformBy(const CVMatrix44& matrix);
    void RotateLocalX(float degrees);
    void RotateLocalY(float degrees);
    void RotateLocalZ(float degrees);
    void RotateX(float degrees);
    void RotateY(float degrees);
    void RotateZ(float degrees);
    void BlendToward(const CVMatrix33& target, float t);
    CVMatrix33 Multiply(const CVMatrix33& other) const;
    // Angles (X, Y, Z) in degrees that SetRotationXYZ turns back into this
    // rotation: Z from the first row, then Y, then X from the third row.
    CVVector3 ToEulerDegrees() const;
};

CVMatrix44 MakeIdentityMatrix();
CVMatrix44 MakeRotationX(float degrees);
CVMatrix44 MakeRotationY(float degrees);
CVMatrix44 MakeRotationZ(float degrees);
CVMatrix44 MakeRotationXYZ(float x, float y, float z);
CVMatrix44 MakeTranslateMatrix(float x, float y, float z);
CVMatrix44 MakeScaleMatrix(float sx, float sy, float sz);
CVMatrix44 MakeTranslateMatrixB(float x, float y, float z);
CVMatrix44 MakeScaleMatrixB(float sx, float sy, float sz);
CVMatrix44 MakeMatrix16(const float values[16]);

// Axis-aligned box: min/max per axis. A reset box is empty (min 655360, max
// -655360) and any point widens it; coordinates of magnitude 655360 or more
// are ignored.
struct CVBox
{
    static constexpr float LIMIT = 655360.0f;
    float minX, maxX, minY, maxY, minZ, maxZ;

    CVBox() { Reset(); }
    void Reset();
    void Set(float x0, float x1, float y0, float y1, float z0, float z1);
    void Expand(float x, float y, float z);
    float GetWidth() const { return maxX - minX; }
    float GetHeight() const { return maxY - minY; }
    float GetDepth() const { return maxZ - minZ; }
    // Half the diagonal: the largest distance from the centre to a corner.
    float GetRadius() const;
    CVBox Transform(const CVMatrix44& matrix) const;
};

// The screen's projection settings.
struct CVProjection
{
    CVMatrix44 view;
    CVMatrix44 projection;
    float fovDegrees = 50.0f;
    float xMultiplier = 0.75f;
    float nearZ = 1.0f;
    float farZ = 1000.0f;
};

} // namespace ov::core
