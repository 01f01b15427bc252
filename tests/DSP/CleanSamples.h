#pragma once

#include <cmath>

/** The smallest normal float: the processors flush anything smaller to 0. */
inline constexpr double smallestNormalFloat = 1.175494351e-38;

/** True for 0 and for finite values of at least the smallest normal float. */
inline bool isCleanSample (double v)
{
    return std::isfinite (v) && (v == 0.0 || std::abs (v) >= smallestNormalFloat);
}
