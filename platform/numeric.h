#pragma once
// The program's one conversion of a real number to a 32-bit integer, and the explicit rounding
// helpers. Every real-to-integer step goes through to_int32 so that behaviour is the same everywhere.
#include <cmath>
#include <cstdint>
#include <limits>

namespace plat {

// Truncates toward zero. Saturates at the 32-bit limits and maps NaN to 0, so no cast is undefined.
inline int32_t to_int32(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

inline double Floor(double x) { return std::floor(x); }
inline double Ceil(double x) { return std::ceil(x); }

} // namespace plat
