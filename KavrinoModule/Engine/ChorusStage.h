#pragma once

#include "DSP/EnsembleChorus.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

/** The chain's chorus: the ensemble's first voice pair over one or two channels, mixed with the dry signal.
 */
class ChorusStage
{
public:
    /** Mix 0, 0.6 Hz, depth 0.3, an ensemble built for 44100 Hz. */
    ChorusStage();

    /** Stores the rate, rebuilds the ensemble's voices for it with only the first pair running, and
        prepares the mixer.
    */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Runs the ensemble over one or two channels and mixes it with the dry signal; any other channel
        count, or a bypassed context, leaves the block as it is.
    */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Resets the mixer. */
    void reset() noexcept;

    /** Stores the wet proportion, the sweep rate in Hz and the depth (0..1) as given; they take
        effect with the next block.
    */
    void setParameters (float newMix, float newRateHz, float newDepth) noexcept;

    /** The wet proportion last set. */
    float getMix() const noexcept { return mix; }

    /** The sweep rate last set, in Hz. */
    float getRateHz() const noexcept { return rateHz; }

    /** The depth last set. */
    float getDepth() const noexcept { return depth; }

    /** The sample rate of the last preparation. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The ensemble. */
    const EnsembleChorus& getEnsemble() const noexcept { return *ensemble; }

private:
    float mix = 0.0f;
    float rateHz = 0.6f;
    float depth = 0.3f;
    double sampleRate = 44100.0;
    juce::dsp::DryWetMixer<float> mixer{ 0 };
    std::unique_ptr<EnsembleChorus> ensemble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusStage)
};
