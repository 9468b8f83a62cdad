// CVRect: an integer rectangle (left, top, right, bottom).
#pragma once

#include <cstdint>

namespace ov::core {

struct CVRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    CVRect& Set(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
};

} // namespace ov::core
