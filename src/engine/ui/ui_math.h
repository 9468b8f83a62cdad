// 2D points and affine transforms of the UI node tree (row-vector convention:
// a point [x y 1] is multiplied from the left).
#pragma once

#include <cmath>
#include <cstdint>

namespace ov::ui {

struct UIPoint
{
    float x = 0.0f;
    float y = 0.0f;

    UIPoint() = default;
    UIPoint(float px, float py) : x(px), y(py) {}
    UIPoint operator-(const UIPoint& o) const { return {x - o.x, y - o.y}; }
    UIPoint operator+(const UIPoint& o) const { return {x + o.x, y + o.y}; }
    UIPoint& operator+=(const UIPoint& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
};

struct UIMatrix
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    void Set(float na, float nb, float nc, float nd, float ntx, float nty)
    {
        a = na;
        b = nb;
        c = nc;
        d = nd;
        tx = ntx;
        ty = nty;
    }
    void SetIdentity() { Set(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f); }
    void SetRotation(float r)
    {
        const float cs = std::cos(r), sn = std::sin(r);
        Set(cs, sn, -sn, cs, 0.0f, 0.0f);
    }
    // this * n: apply this transform first, then n.
    UIMatrix operator*(const UIMatrix& n) const
    {
        UIMatrix p;
        p.a = a * n.a + b * n.c;
        p.b = a * n.b + b * n.d;
        p.c = c * n.a + d * n.c;
        p.d = c * n.b + d * n.d;
        p.tx = tx * n.a + ty * n.c + n.tx;
        p.ty = tx * n.b + ty * n.d + n.ty;
        return p;
    }
    UIPoint Transform(const UIPoint& p) const { return {p.x * a + p.y * c + tx, p.x * b + p.y * d + ty}; }
};

// Truncation toward zero of a float from layout data, held inside the int
// range (NaN gives 0) so that damaged values cannot overflow the conversion.
inline int UITruncate(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483520.0f)
        return -2147483520;
    return static_cast<int>(v);
}

// Alpha 0..1 as the byte of a packed colour (truncated, held in 0..255).
inline uint32_t UIAlphaByte(float alpha)
{
    const int a = UITruncate(alpha * 255.0f);
    return static_cast<uint32_t>(a < 0 ? 0 : a > 255 ? 255 : a);
}

}  // namespace ov::ui
