/*
 * Drives up to two channels in place, each through its own preamp, sample by sample. One settings
 * record is kept here and copied to both preamps whenever it changes and again after each reset in
 * prepare, so settings may be given before or after preparation.
 */
#include "TubeDriveStage.h"

TubeDriveStage::TubeDriveStage()
{
    settings.inputLevelDb = 0.0;
    settings.saturation = 1.0;

    for (auto& preamp : preamps)
        preamp.setParameters (settings);
}

void TubeDriveStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = (float) spec.sampleRate;

    for (auto& preamp : preamps)
    {
        preamp.reset (spec.sampleRate);
        preamp.setParameters (settings);
    }
}

void TubeDriveStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    // In a block of four channels the first two are driven and the others stay as they are.
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) maxChannels);
    const auto numSamples = block.getNumSamples();

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        auto& preamp = preamps[ch];

        for (size_t i = 0; i < numSamples; ++i)
            data[i] = (float) preamp.processSample ((double) data[i]);
    }
}

void TubeDriveStage::setParameters (const KDSP::TubePreampSettings& newSettings) noexcept
{
    settings = newSettings;

    for (auto& preamp : preamps)
        preamp.setParameters (settings);
}

const KDSP::ClassATubePre& TubeDriveStage::getPreamp (int channel) const noexcept
{
    // An index out of range is limited to the nearest channel: -1 gives the first preamp, 5 the
    // second.
    return preamps[(size_t) juce::jlimit (0, maxChannels - 1, channel)];
}
