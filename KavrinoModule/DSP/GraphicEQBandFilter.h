#pragma once

#include "AudioFilter.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Kavrino::DSP
{
/**
    One band of the graphic EQ: a peaking filter per stereo channel at a fixed centre frequency
    and q. A boost uses the constant-Q design, a cut the non-constant-Q one.
*/
struct GraphicEQBandFilter
{
    /** A 1 kHz band at 0 dB with undesigned (silent) filters. */
    GraphicEQBandFilter() = default;

    /** Stores the rate, clears both filters and designs them for it, also when unchanged. */
    void prepare (double newSampleRate);

    /** Gives both filters the band's design; a filter whose settings are unchanged is left alone. */
    void updateCoefficients();

    /** The filter settings the band's frequency, gain and q stand for. */
    KDSP::AudioFilterSettings makeFilterSettings() const noexcept;

    float frequency = 1000.0f; ///< Hz
    float gain = 0.0f;         ///< dB
    float q = 1.414f;
    std::array<KDSP::AudioFilter, 2> filters; ///< channel 0, channel 1
    double sampleRate = 44100.0;

private:
    JUCE_LEAK_DETECTOR (GraphicEQBandFilter)
};
} // namespace Kavrino::DSP
