/*
 * Delays one or two channels in place: process reads each output sample from a ring buffer, then
 * writes the input plus a share of that echo back, and the mixer blends the result with the dry
 * block. New settings only move the targets of the glides, which process advances once per sample
 * frame. Delay times are held in ms and turned into samples with the current rate, so prepare has
 * to run before the first block and after a rate change.
 */
#include "StereoDelayStage.h"

#include <cmath>

StereoDelayStage::StereoDelayStage()
{
    bufferLeft.create (1024);
    bufferRight.create (1024);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    // The echo time is the effect and not a latency to make up for, so the dry signal is not held
    // back.
    mixer.setWetLatency (0.0f);
}

void StereoDelayStage::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    samplesPerMs = (float) (spec.sampleRate / 1000.0);

    const auto rampSteps = (int) std::floor (0.1 * spec.sampleRate);
    feedback.reset (rampSteps);
    delayLeft.reset (rampSteps);
    delayRight.reset (rampSteps);

    // The targets are in samples, so they follow the new rate.
    updateDelayTargets();
    // The update above may have started a glide from the old rate's sample count; jumping to the
    // target lets the first block begin at the set time.
    delayLeft.setCurrentAndTargetValue (delayLeft.getTargetValue());
    delayRight.setCurrentAndTargetValue (delayRight.getTargetValue());
    feedback.setCurrentAndTargetValue (feedback.getTargetValue());

    // At 48000 Hz this asks for 48 * 3500 + 1 = 168001 samples; the extra one leaves room for the
    // longest delay itself.
    const auto length = (juce::uint32) std::floor (samplesPerMs * maxDelayMs) + 1;
    bufferLeft.create (length);
    bufferRight.create (length);
    bufferLeft.flush();
    bufferRight.flush();

    mixer.prepare (spec);
}

void StereoDelayStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    const auto channels = block.getNumChannels();

    if (channels != 1 && channels != 2)
        return;

    const auto numSamples = block.getNumSamples();
    // The loops below overwrite the block, so the dry signal has to be taken first.
    mixer.pushDrySamples (block);

    if (channels == 1)
    {
        auto* data = block.getChannelPointer (0);

        for (size_t i = 0; i < numSamples; ++i)
        {
            // The read comes first because the value written contains it: at 50 % feedback, an
            // echo of 0.8 and silent input write back 0.4.
            const auto y = bufferLeft.read ((double) delayLeft.getNextValue());
            const auto f = (double) feedback.getNextValue() / 100.0;
            bufferLeft.write ((float) ((double) data[i] + f * (double) y));
            data[i] = y;
        }
    }
    else
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto yL = bufferLeft.read ((double) delayLeft.getNextValue());
            const auto yR = bufferRight.read ((double) delayRight.getNextValue());
            // Taken once per frame for both channels; a second call would make the glide run twice
            // as fast.
            const auto f = (double) feedback.getNextValue() / 100.0;
            bufferLeft.write ((float) ((double) left[i] + f * (double) yL));
            bufferRight.write ((float) ((double) right[i] + f * (double) yR));
            left[i] = yL;
            right[i] = yR;
        }
    }

    mixer.mixWetSamples (block);
}

void StereoDelayStage::reset() noexcept { mixer.reset(); }

void StereoDelayStage::setParameters (float newTimeMs, float wetMix, float feedbackPercent) noexcept
{
    // The mixer limits the proportion to 0..1 itself; limiting here only spares its assertion.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, wetMix));

    timeMs = newTimeMs;
    updateDelayTargets();

    // A loop gain of 1 or more would grow without bound.
    feedback.setTargetValue (juce::jlimit (-99.0f, 99.0f, feedbackPercent));
}

void StereoDelayStage::updateDelayTargets() noexcept
{
    // Longer times would read past the oldest sample the buffers hold.
    const auto limitedMs = juce::jlimit (0.0f, maxDelayMs / rightTimeRatio, timeMs);
    // A request of 5000 ms is cut to about 3398 ms, which puts the right channel at 3500 ms. At
    // 48000 Hz, 500 ms gives 24000 samples left and 24720 right.
    const auto left = limitedMs * samplesPerMs;
    delayLeft.setTargetValue (left);
    delayRight.setTargetValue (left * rightTimeRatio);
}
