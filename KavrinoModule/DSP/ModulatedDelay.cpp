/*
 * Sweeps a delay line with an LFO, working out the delay time anew for each frame and applying it
 * to both sides. Resetting puts the LFO back to a triangle, so the settings have to be given after
 * a reset for Vibrato to get its sine.
 */
#include "ModulatedDelay.h"

namespace KDSP
{
bool ModulatedDelay::reset (double sampleRate)
{
    delay.reset (sampleRate);
    delay.createDelayBuffers (sampleRate, 100.0);
    lfo.reset (sampleRate);
    lfo.setWaveform (LFO::triangle);
    return true;
}

void ModulatedDelay::setParameters (const ModulatedDelaySettings& newSettings)
{
    settings = newSettings;

    if (lfo.getFrequency() != settings.lfoRateHz)
        lfo.setFrequency (settings.lfoRateHz);

    lfo.setWaveform (settings.algorithm == Vibrato ? LFO::sine : LFO::triangle);

    // Starts from the delay's own record so that only the feedback changes. This also restores the
    // feedback after Chorus or Vibrato has written 0 into the delay.
    auto delaySettings = delay.getParameters();
    delaySettings.feedbackPercent = settings.feedbackPercent;
    delay.setParameters (delaySettings);
}

double ModulatedDelay::processSample (double x)
{
    const float input[1] = { (float) x };
    float output[1] = { 0.0f };
    processFrame (input, output, 1, 1);
    return output[0];
}

bool ModulatedDelay::processFrame (const float* inputFrame, float* outputFrame, unsigned int inputChannels,
                                   unsigned int outputChannels)
{
    // Returns before the LFO advances, so a refused frame does not shift the sweep.
    if (inputChannels == 0 || outputChannels == 0)
        return false;

    const auto v = lfo.nextOutput().normal;
    // At 50 percent depth and an LFO value of 1, m is 0.5, giving 5.35 ms for Flanger, 32.5 ms for
    // Chorus and 5.25 ms for Vibrato. The limits below hold the sweep in range when the depth
    // exceeds 100.
    const auto m = settings.lfoDepthPercent / 100.0 * v;
    auto delaySettings = delay.getParameters();

    switch (settings.algorithm)
    {
        case Flanger:
            delaySettings.wetLevelDb = -3.0;
            delaySettings.dryLevelDb = -3.0;
            delaySettings.leftDelayMs = 0.1 + 7.0 * juce::jlimit (0.0, 1.0, 0.5 + 0.5 * m);
            break;

        case Chorus:
            delaySettings.wetLevelDb = -3.0;
            delaySettings.dryLevelDb = 0.0;
            delaySettings.feedbackPercent = 0.0;
            delaySettings.leftDelayMs = 25.0 + 15.0 * juce::jlimit (-1.0, 1.0, m);
            break;

        case Vibrato:
            delaySettings.wetLevelDb = 0.0;
            delaySettings.dryLevelDb = -96.0;
            delaySettings.feedbackPercent = 0.0;
            delaySettings.leftDelayMs = 3.5 + 3.5 * juce::jlimit (-1.0, 1.0, m);
            break;

        default:
            delaySettings.leftDelayMs = 0.0;
            break;
    }

    delaySettings.rightDelayMs = delaySettings.leftDelayMs;
    delay.setParameters (delaySettings);
    return delay.processFrame (inputFrame, outputFrame, inputChannels, outputChannels);
}
} // namespace KDSP
