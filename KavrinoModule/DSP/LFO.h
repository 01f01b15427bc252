#pragma once

#include "IAudioSignalGenerator.h"

#include <juce_core/juce_core.h>

namespace KDSP
{
/**
    A low-frequency oscillator with triangle, sine and saw outputs in four phases (normal,
    inverted, quadrature and inverted quadrature), as used by the modulated delays.

    The sine is a parabolic approximation, cheap enough to run per sample.
*/
class LFO : public IAudioSignalGenerator
{
public:
    /** Waveforms; any other value gives silence. */
    enum Waveform
    {
        triangle = 0,
        sine = 1,
        saw = 2
    };

    LFO();
    ~LFO() override = default;

    /** Stores the rate, recomputes the increment and restarts both phases; returns true. */
    bool setSampleRate (double newSampleRate) override;

    /** Renders the next output record and advances the phase. */
    SignalGeneratorOutput nextOutput() override;

    /** Same as setSampleRate: the delays reset their LFO with the new rate. */
    bool reset (double newSampleRate) { return setSampleRate (newSampleRate); }

    /** Sets the waveform (0 triangle, 1 sine, 2 saw; other values are silent). */
    void setWaveform (int newWaveform) noexcept { waveform = newWaveform; }

    /** The waveform in use. */
    int getWaveform() const noexcept { return waveform; }

    /** Sets the frequency in Hz and recomputes the phase increment. */
    void setFrequency (double newFrequencyHz) noexcept;

    /** The frequency in Hz. */
    double getFrequency() const noexcept { return frequency; }

    /** The running phase, 0..1. */
    double getPhase() const noexcept { return phase; }

    /** Sets the running phase (wrapped into 0..1 at the next output). */
    void setPhase (double newPhase) noexcept { phase = newPhase; }

    /** Cycles per sample. */
    double getPhaseIncrement() const noexcept { return phaseIncrement; }

private:
    double valueAt (double p) const noexcept;
    void updateIncrement() noexcept;

    int waveform = triangle;
    double frequency = 0.0;
    double sampleRate = 0.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double quadraturePhase = 0.25;

    // Parabolic sine: y = B x + C x |x|, then refined with P.
    static constexpr double B = 4.0 / juce::MathConstants<double>::pi;
    static constexpr double C = -4.0 / (juce::MathConstants<double>::pi * juce::MathConstants<double>::pi);
    static constexpr double P = 0.225;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};
} // namespace KDSP
