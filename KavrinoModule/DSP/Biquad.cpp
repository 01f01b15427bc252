/*
 * Computes one second-order section a sample at a time, by any of four equivalent difference
 * equations. The four state members mean different things in each form and setForm leaves them
 * alone, so call reset when changing form with signal in the filter.
 */
#include "Biquad.h"
#include "Denormals.h"

#include <cmath>

namespace KDSP
{
bool Biquad::reset (double /*sampleRate*/)
{
    xz1 = xz2 = yz1 = yz2 = 0.0;
    return true;
}

double Biquad::processSample (double x)
{
    const auto a0 = coefficients[coeffA0];
    const auto a1 = coefficients[coeffA1];
    const auto a2 = coefficients[coeffA2];
    const auto b1 = coefficients[coeffB1];
    const auto b2 = coefficients[coeffB2];

    switch (form)
    {
        case Direct:
        {
            // The flushed y is also what feeds back through yz1, so a decaying tail reaches exact
            // 0.
            const auto y = flushBelowNormal (a0 * x + a1 * xz1 + a2 * xz2 - b1 * yz1 - b2 * yz2);
            xz2 = xz1;
            xz1 = x;
            yz2 = yz1;
            yz1 = y;
            return y;
        }

        case Canonical:
        {
            const auto w = x - b1 * xz1 - b2 * xz2;
            const auto y = flushBelowNormal (a0 * w + a1 * xz1 + a2 * xz2);
            xz2 = xz1;
            xz1 = w;
            return y;
        }

        case TransposedDirect:
        {
            const auto w = x + yz1;
            const auto y = flushBelowNormal (a0 * w + xz1);
            // Each first state takes the old second state, so it must be written before yz2 or xz2
            // is overwritten.
            yz1 = yz2 - b1 * w;
            yz2 = -b2 * w;
            xz1 = xz2 + a1 * w;
            xz2 = a2 * w;
            return y;
        }

        case TransposedCanonical:
        {
            const auto y = flushBelowNormal (a0 * x + xz1);
            xz1 = a1 * x - b1 * y + xz2;
            xz2 = a2 * x - b2 * y;
            return y;
        }

        default:
            return x;
    }
}
} // namespace KDSP
