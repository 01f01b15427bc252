/*
 * Runs a feedback delay for one or two channels on a pair of ring buffers. Creating the buffers
 * fixes the rate and size, setParameters turns decibels and milliseconds into gains and sample
 * counts, and processing then reads the echo, writes the input plus feedback and mixes dry with
 * wet. setParameters has to follow a change of rate, because the delay times are converted there.
 */
#include "AudioDelay.h"

#include <cmath>

namespace KDSP
{
namespace
{
// Levels at or below -100 dB are silence, as everywhere in the sound engine.
double decibelsToGain (double db) noexcept { return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0; }
} // namespace

bool AudioDelay::reset (double newSampleRate)
{
    if (newSampleRate == sampleRate)
    {
        bufferLeft.flush();
        bufferRight.flush();
    }
    else
    {
        createDelayBuffers (newSampleRate, bufferLengthMs);
    }

    return true;
}

void AudioDelay::createDelayBuffers (double newSampleRate, double newBufferLengthMs)
{
    bufferLengthMs = newBufferLengthMs;
    sampleRate = newSampleRate;
    samplesPerMs = sampleRate / 1000.0;

    // A rate or length that is not a sane positive number gives the one-sample buffer.
    auto samples = bufferLengthMs * samplesPerMs;

    // The negated test also catches NaN, which a plain samples < 0.0 would let through to the
    // integer cast.
    if (! (samples >= 0.0))
        samples = 0.0;

    // The cap keeps the cast within 32 bits; 10 ms at 48 kHz gives 480 + 1 = 481.
    bufferLength = (juce::uint32) juce::jmin (samples, (double) (1u << 30)) + 1;
    bufferLeft.create (bufferLength);
    bufferRight.create (bufferLength);
}

void AudioDelay::setParameters (const AudioDelaySettings& newSettings)
{
    // Levels are compared with the old settings, so both tests must come before the assignment
    // below.
    if (newSettings.dryLevelDb != settings.dryLevelDb)
        dryGain = decibelsToGain (newSettings.dryLevelDb);

    if (newSettings.wetLevelDb != settings.wetLevelDb)
        wetGain = decibelsToGain (newSettings.wetLevelDb);

    settings = newSettings;
    updateDelayTimes();
}

void AudioDelay::updateDelayTimes() noexcept
{
    if (settings.updateType == RightAsRatio)
    {
        const auto ratio = juce::jlimit (0.0, 1.0, settings.delayRatioPercent / 100.0);
        delaySamplesLeft = samplesPerMs * settings.leftDelayMs;
        delaySamplesRight = delaySamplesLeft * ratio;
    }
    else
    {
        delaySamplesLeft = settings.leftDelayMs * samplesPerMs;
        delaySamplesRight = settings.rightDelayMs * samplesPerMs;
    }
}

double AudioDelay::processSample (double x)
{
    const auto y = bufferLeft.read (delaySamplesLeft);
    bufferLeft.write (x + settings.feedbackPercent / 100.0 * y);
    return dryGain * x + wetGain * y;
}

bool AudioDelay::processFrame (const float* inputFrame, float* outputFrame, unsigned int inputChannels,
                               unsigned int outputChannels)
{
    if (inputChannels == 0 || outputChannels == 0)
        return false;

    if (settings.algorithm != Normal && settings.algorithm != PingPong)
        return false;

    if (outputChannels == 1)
    {
        outputFrame[0] = (float) processSample (inputFrame[0]);
        return true;
    }

    const auto xL = (double) inputFrame[0];
    const auto xR = inputChannels > 1 ? (double) inputFrame[1] : xL;
    // Both echoes are read before either write, so the crossed writes of ping-pong use values of
    // the same frame.
    const auto yL = bufferLeft.read (delaySamplesLeft);
    const auto yR = bufferRight.read (delaySamplesRight);
    const auto feedback = settings.feedbackPercent / 100.0;
    const auto dL = xL + feedback * yL;
    const auto dR = xR + feedback * yR;

    if (settings.algorithm == Normal)
    {
        bufferLeft.write (dL);
        bufferRight.write (dR);
    }
    else
    {
        // A click on the left alone enters the right buffer, so it is heard on the right first and
        // then bounces back scaled by the feedback.
        bufferLeft.write (dR);
        bufferRight.write (dL);
    }

    outputFrame[0] = (float) (dryGain * xL + wetGain * yL);
    outputFrame[1] = (float) (dryGain * xR + wetGain * yR);
    return true;
}
} // namespace KDSP
