/*
 * Adds chorus to a block in place and blends the result with the untouched input. prepare must run
 * before process, since it sizes the mixer and rebuilds the voices for the real sample rate.
 * setParameters only stores plain floats; process hands them to the ensemble and the mixer once
 * per block, so callers must not run the two at the same time.
 */
#include "ChorusStage.h"

// The class declares sampleRate before ensemble, so it already holds 44100 here; swapping them
// would pass an uninitialised rate.
ChorusStage::ChorusStage()
    : ensemble (std::make_unique<EnsembleChorus> (sampleRate))
{
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetLatency (0.0f);
    mixer.setWetMixProportion (mix);
}

void ChorusStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    ensemble->rebuildVoices (sampleRate);
    ensemble->setPairAEnabled (true);
    ensemble->setPairBEnabled (false);

    // Set before preparing, so the mixer starts at the stored mix instead of gliding to it.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
    mixer.prepare (spec);
}

void ChorusStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    const auto channels = block.getNumChannels();

    // Leaves before the dry push, because each pushDrySamples needs its matching mixWetSamples.
    if (channels != 1 && channels != 2)
        return;

    const auto numSamples = block.getNumSamples();
    // The voices overwrite the block, so the dry signal has to be copied first.
    mixer.pushDrySamples (block);

    ensemble->setRateAndDepth (rateHz, depth);
    // The mixer limits the proportion to 0..1 itself; limiting here only spares its assertion.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));

    if (channels == 1)
    {
        auto* data = block.getChannelPointer (0);

        for (size_t i = 0; i < numSamples; ++i)
            data[i] = ensemble->processMono (data[i]);
    }
    else
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        for (size_t i = 0; i < numSamples; ++i)
            ensemble->processStereo (left[i], right[i]);
    }

    mixer.mixWetSamples (block);
}

void ChorusStage::reset() noexcept { mixer.reset(); }

void ChorusStage::setParameters (float newMix, float newRateHz, float newDepth) noexcept
{
    mix = newMix;
    rateHz = newRateHz;
    depth = newDepth;
}
