#pragma once

#include "DSP/AudioFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/**
    The chain's 3-band EQ: a low shelf, a peak and a high shelf in series, one filter set per
    channel for up to two channels. The band settings are shared by both channels.
*/
class ThreeBandEQStage
{
public:
    /** The band indexes of getBandSettings. */
    enum Band
    {
        lowBand = 0,
        midBand = 1,
        highBand = 2,
        numBands = 3
    };

    /** The number of channels the stage holds filters for. */
    static constexpr int maxChannels = 2;

    /** Low shelf at 125 Hz, constant-Q peak at 1000 Hz, high shelf at 8000 Hz, all Q 0.707 and 0 dB. */
    ThreeBandEQStage();

    /** Resets every filter for the rate and designs it with the band settings last given. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Each channel through its low, mid and high filter; a bypassed context is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Does nothing: the filters keep their state. */
    void reset() noexcept {}

    /** Builds the three bands from the values as given (the peak is constant-Q for a boost, non-constant-Q
        for a cut) and pushes them to every channel's filters, which redesign only what changed.
    */
    void setParameters (float lowHz, float lowDb, float lowQ, float midHz, float midDb, float midQ,
                        float highHz, float highDb, float highQ) noexcept;

    /** The settings last given to one band (a Band index). */
    KDSP::AudioFilterSettings getBandSettings (int band) const noexcept;

    /** One channel's filter of one band. */
    const KDSP::AudioFilter& getFilter (int band, int channel) const noexcept;

    /** The sample rate of the last preparation. */
    float getSampleRate() const noexcept { return sampleRate; }

private:
    std::array<KDSP::AudioFilter, maxChannels>& bandFilters (int band) noexcept;
    void pushSettings() noexcept;

    juce::uint32 numChannels = 2;
    float sampleRate = 44100.0f;
    std::array<KDSP::AudioFilter, maxChannels> low, mid, high;
    std::array<KDSP::AudioFilterSettings, numBands> bands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeBandEQStage)
};
