/*
 * Builds drum sounds from formulas instead of recordings. For each sample, a function of time and
 * pad number picks a recipe of decaying sines and hash noise; the public function runs it over the
 * left channel, copies that to the right and scales both. It keeps no state, so equal arguments
 * give an equal buffer.
 */
#include "FallbackDrums.h"

#include <cmath>

namespace
{
// A cheap hash noise: the same pad always makes the same sound.
double hashNoise (int i, int pad) noexcept
{
    // Subtracting the floor leaves a fraction from 0 up to 1 even for negative v, which the next
    // line spreads over -1..+1.
    const double v = std::sin ((double) i * 12.9898 + (double) pad * 78.233) * 43758.5453;
    return 2.0 * (v - std::floor (v)) - 1.0;
}

double fallbackSample (int i, double x, double sampleRate, int pad) noexcept
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    switch (pad)
    {
        case 0:
        {
            // The pitch starts at 78 + 42 = 120 Hz and settles at 42 Hz as the exponential dies
            // away.
            double value =
                std::sin (twoPi * x * (78.0 * std::exp (-34.0 * x) + 42.0)) * std::exp (-8.5 * x) * 0.95;
            const int clickLength = (int) (sampleRate * 0.004);
            if (i < clickLength)
            {
                const double divisor = clickLength < 2 ? 1.0 : (double) clickLength;
                value += (1.0 - (double) i / divisor) * hashNoise (i, pad) * 0.25;
            }
            return value;
        }
        case 1:
        case 2:
        case 3:
        {
            const double tone = pad == 1 ? 185.0 : 220.0;
            return std::sin (twoPi * tone * x) * std::exp (-15.0 * x) * 0.35 +
                   std::exp (-18.0 * x) * hashNoise (i, pad) * 0.55;
        }
        case 4:
        case 11:
        {
            const double decay = std::exp ((pad == 4 ? -58.0 : -34.0) * x);
            // Subtracting the previous noise value thins out the low end; at i = 0 it simply
            // hashes index -1.
            return decay * hashNoise (i, pad) * 0.45 - decay * hashNoise (i - 1, pad) * 0.32;
        }
        case 5:
        case 6:
        case 7:
        {
            const double base = pad == 5 ? 118.0 : (pad == 6 ? 158.0 : 210.0);
            return std::sin (twoPi * x * (30.0 * std::exp (-20.0 * x) + base)) * std::exp (-7.0 * x) * 0.75;
        }
        default:
            // The pitch follows the pad number: pad 8 rings at 37 * 8 + 320 = 616 Hz.
            return std::sin (twoPi * (37.0 * pad + 320.0) * x) * std::exp (-18.0 * x) * 0.28 +
                   std::exp (-24.0 * x) * hashNoise (i, pad) * 0.32;
    }
}
} // namespace

juce::AudioBuffer<float> synthesiseFallbackDrum (int numSamples, double sampleRate, int pad)
{
    const int n = juce::jmax (0, numSamples);
    // A zero or negative rate would break the division i / rate below.
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    juce::AudioBuffer<float> buffer (2, n + 4);
    buffer.clear();

    auto* left = buffer.getWritePointer (0);
    for (int i = 0; i < n; ++i)
        left[i] = (float) fallbackSample (i, (double) i / rate, rate, pad);

    buffer.copyFrom (1, 0, buffer, 0, 0, n + 4);
    buffer.applyGain (0.72f);
    return buffer;
}
