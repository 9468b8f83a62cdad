// 2D points and affine transforms of the UI node tree (row-vector convention:
// a point [x y 1] is multiplied from the left).
#pragma once

#include <cmath>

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
