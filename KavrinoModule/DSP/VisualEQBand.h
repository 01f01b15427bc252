#pragma once

#include "AudioFilter.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Kavrino::DSP
{
/** One parametric band as the EQ and its editors exchange it. */
struct EQBandParameters
{
    bool enabled = true;
    int type =
        0; ///< 0 Bell, 1 Low Shelf, 2 High Shelf, 3 Low Pass, 4 High Pass, 5 Notch, 6 Band Pass, 7 Tilt
    float frequency = 1000.0f; ///< Hz
    float gain = 0.0f;         ///< dB
    float q = 1.0f;
};

/**
    One band of the visual EQ: its parameters and one filter per stereo channel, both always
    carrying the same design. A band fresh from construction outputs silence until
    prepareFilters designs it.
*/
struct VisualEQBand
{
    /** Default parameters, undesigned (silent) filters and a 44.1 kHz rate. */
    VisualEQBand() = default;

    /** Stores the rate, clears both filters and designs them for it, also when the settings are unchanged. */
    void prepareFilters (double newSampleRate);

    /** Gives both filters the band's design; a filter whose settings are unchanged is left alone. */
    void updateCoefficients();

    /** The AudioFilterType a band type and gain select; unknown band types give LowPass1. */
    static int filterTypeFor (const EQBandParameters& bandParameters) noexcept;

    /** Runs one sample of channel 0 or 1 through that channel's filter; other channels pass unchanged. */
    double processSample (int channel, double x);

    EQBandParameters parameters;
    std::array<KDSP::AudioFilter, 2> filters;
    double sampleRate = 44100.0;

private:
    KDSP::AudioFilterSettings makeFilterSettings() const noexcept;

    JUCE_LEAK_DETECTOR (VisualEQBand)
};
} // namespace Kavrino::DSP
