#pragma once

#include "DSP/ClassATubePre.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The chain's tube drive: one tube preamp per channel for up to two channels, sharing one settings record.
 */
class TubeDriveStage
{
public:
    /** The number of channels the stage holds preamps for. */
    static constexpr int maxChannels = 2;

    /** Both preamps get input 0 dB, saturation 1 and every other setting 0. */
    TubeDriveStage();

    /** Resets each preamp for the rate (which designs its filters for it) and gives it the settings last
     * pushed. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Each channel through its preamp; a bypassed context is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Does nothing: the preamps keep their state. */
    void reset() noexcept {}

    /** Stores the settings and gives them to every channel's preamp. */
    void setParameters (const KDSP::TubePreampSettings& newSettings) noexcept;

    /** The settings last pushed. */
    const KDSP::TubePreampSettings& getParameters() const noexcept { return settings; }

    /** One channel's preamp. */
    const KDSP::ClassATubePre& getPreamp (int channel) const noexcept;

    /** The sample rate of the last preparation. */
    float getSampleRate() const noexcept { return sampleRate; }

private:
    juce::uint32 numChannels = 2;
    float sampleRate = 44100.0f;
    std::array<KDSP::ClassATubePre, maxChannels> preamps;
    KDSP::TubePreampSettings settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubeDriveStage)
};
