#include "LFO.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace KDSP
{
LFO::LFO() { std::srand ((unsigned int) std::time (nullptr)); }

bool LFO::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    updateIncrement();
    phase = 0.0;
    quadraturePhase = 0.25;
    return true;
}

void LFO::setFrequency (double newFrequencyHz) noexcept
{
    frequency = newFrequencyHz;
    updateIncrement();
}

void LFO::updateIncrement() noexcept
{
    // Before a rate is known the LFO stands still rather than dividing by zero.
    const auto increment = sampleRate > 0.0 ? frequency / sampleRate : 0.0;
    phaseIncrement = std::isfinite (increment) ? increment : 0.0;
}

double LFO::valueAt (double p) const noexcept
{
    switch (waveform)
    {
        case sine:
        {
            const auto x = -(juce::MathConstants<double>::twoPi * p - juce::MathConstants<double>::pi);
            const auto y = B * x + C * x * std::abs (x);
            return P * (y * std::abs (y) - y) + y;
        }
        case triangle:
            return 2.0 * std::abs (2.0 * p - 1.0) - 1.0;
        case saw:
            return 2.0 * p - 1.0;
        default:
            return 0.0;
    }
}

SignalGeneratorOutput LFO::nextOutput()
{
    if (phaseIncrement > 0.0 && phase >= 1.0)
        phase -= 1.0;
    else if (phaseIncrement < 0.0 && phase <= 0.0)
        phase += 1.0;

    // An increment of a cycle or more per sample (or a phase set from outside) can leave the
    // phase outside 0..1 after one step; keep it there so the outputs stay in range.
    if (phase < 0.0 || phase > 1.0 || ! std::isfinite (phase))
        phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;

    quadraturePhase = phase + 0.25;
    if (quadraturePhase >= 1.0)
        quadraturePhase -= 1.0;

    SignalGeneratorOutput output;
    output.normal = valueAt (phase);
    output.quadrature = valueAt (quadraturePhase);
    output.inverted = -output.normal;
    output.invertedQuadrature = -output.quadrature;

    phase += phaseIncrement;
    return output;
}
} // namespace KDSP
