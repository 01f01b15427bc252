#pragma once

#include <cmath>

namespace KDSP
{
/** The smallest normal float: anything smaller would only run through subnormal values on its
    way to 0, which costs far more time than it is worth. */
inline constexpr double smallestNormalFloat = 1.175494351e-38;

/** v, or 0 when its magnitude is below the smallest normal float. */
inline double flushBelowNormal (double v) noexcept { return std::abs (v) < smallestNormalFloat ? 0.0 : v; }
} // namespace KDSP
