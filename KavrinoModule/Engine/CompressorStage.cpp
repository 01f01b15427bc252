/*
 * Compresses up to two channels in place, each through its own dynamics processor, so one
 * channel's level never drives the other's gain. The stage keeps the settings in its own fields,
 * and applySettings copies them into both processors after a change and after preparation. process
 * reads the mix directly, since blending happens here and not in the processors.
 */
#include "CompressorStage.h"

CompressorStage::CompressorStage()
{
    for (auto& processor : processors)
        processor.reset (sampleRate);
}

void CompressorStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = spec.sampleRate;

    for (auto& processor : processors)
        processor.reset (sampleRate);

    // Follows the resets, so both processors start the first block with the stored settings.
    applySettings();
}

void CompressorStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    // Channels beyond the second have no processor and pass through unchanged.
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) maxChannels);
    const auto numSamples = block.getNumSamples();
    const auto m = (double) mixPercent / 100.0;

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        auto& processor = processors[ch];

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto x = (double) data[i];
            // Runs even at mix 0, so the processor keeps following the signal and raising the mix
            // later does not start from stale state.
            const auto w = processor.processSample (x);
            // At 25 % m is 0.25, so x = 0.8 and w = 0.4 give 0.6 + 0.1 = 0.7. From 100 % up w is
            // taken alone, which keeps the dry weight from going negative.
            data[i] = (float) (m >= 1.0 ? w : x * (1.0 - m) + w * m);
        }
    }
}

void CompressorStage::reset() noexcept
{
    for (auto& processor : processors)
        processor.reset (sampleRate);
}

void CompressorStage::setParameters (float newThresholdDb, float newRatio, float newKneeDb, float newAttackMs,
                                     float newReleaseMs, float newMakeupDb, float newMixPercent) noexcept
{
    thresholdDb = newThresholdDb;
    ratio = newRatio;
    kneeDb = newKneeDb;
    attackMs = newAttackMs;
    releaseMs = newReleaseMs;
    makeupDb = newMakeupDb;
    mixPercent = newMixPercent;
    applySettings();
}

const KDSP::DynamicsProcessor& CompressorStage::getProcessor (int channel) const noexcept
{
    // Out-of-range channels are clamped, so -1 gives the first processor and 5 the second.
    return processors[(size_t) juce::jlimit (0, maxChannels - 1, channel)];
}

void CompressorStage::applySettings() noexcept
{
    for (auto& processor : processors)
    {
        // The flags, the mode and the metering outputs stay as they are: a soft-knee compressor
        // without sidechain.
        auto s = processor.getParameters();
        s.ratio = ratio;
        s.thresholdDb = thresholdDb;
        s.kneeWidthDb = kneeDb;
        s.attackMs = attackMs;
        s.releaseMs = releaseMs;
        s.outputGainDb = makeupDb;
        processor.setParameters (s);
    }
}
