/*
 * Runs a float block through one double-precision peak limiter per channel, in place. prepare
 * gives the limiters their rate and fixed settings, and process then feeds them sample by sample,
 * with no reset between blocks.
 */
#include "LimiterStage.h"

LimiterStage::LimiterStage()
{
    for (auto& limiter : limiters)
        limiter.reset (sampleRate);
}

void LimiterStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = spec.sampleRate;

    for (auto& limiter : limiters)
    {
        limiter.reset (sampleRate);
        limiter.setThresholdDb (-10.0);
        limiter.setMakeUpGainDb (0.0);
    }
}

void LimiterStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    // Channels past the second go by unlimited: of six channels, 0 and 1 are processed.
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) maxChannels);
    const auto numSamples = block.getNumSamples();

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        auto& limiter = limiters[ch];

        for (size_t i = 0; i < numSamples; ++i)
            data[i] = (float) limiter.processSample ((double) data[i]);
    }
}

const KDSP::PeakLimiter& LimiterStage::getLimiter (int channel) const noexcept
{
    // Out-of-range channels are clamped: -1 gives 0 and 5 gives 1.
    return limiters[(size_t) juce::jlimit (0, maxChannels - 1, channel)];
}
