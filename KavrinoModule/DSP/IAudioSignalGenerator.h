#pragma once

namespace KDSP
{
/** One output of a signal generator: the waveform in four phases. */
struct SignalGeneratorOutput
{
    double normal = 0.0;             ///< the waveform
    double inverted = 0.0;           ///< -normal
    double quadrature = 0.0;         ///< the waveform a quarter cycle later
    double invertedQuadrature = 0.0; ///< -quadrature
};

/**
    Abstract base of the per-sample signal generators (LFOs and the like): they take no
    input and give one output record per sample.
*/
class IAudioSignalGenerator
{
public:
    virtual ~IAudioSignalGenerator() = default;

    /** Prepares for a sample rate and restarts; returns true when the generator can run. */
    virtual bool setSampleRate (double sampleRate) = 0;

    /** Renders the next sample and advances. */
    virtual SignalGeneratorOutput nextOutput() = 0;
};
} // namespace KDSP
