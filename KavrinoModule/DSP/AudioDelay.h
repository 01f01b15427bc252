#pragma once

#include "IAudioSignalProcessor.h"
#include "RingDelayBuffer.h"

#include <juce_core/juce_core.h>

namespace KDSP
{
/** How the two channels of AudioDelay feed back. */
enum DelayAlgorithm : int
{
    Normal = 0,  ///< each channel feeds itself
    PingPong = 1 ///< each channel's echo is written into the other side
};

/** How the right delay time is given. */
enum DelayUpdate : int
{
    SeparateTimes = 0, ///< left and right times given
    RightAsRatio = 1   ///< right time = left time x delayRatioPercent / 100 (at most the left time)
};

/** The parameters of one AudioDelay. */
struct AudioDelaySettings
{
    int algorithm = Normal; ///< a DelayAlgorithm
    double wetLevelDb = -3.0;
    double dryLevelDb = -3.0;
    double feedbackPercent = 0.0;
    int updateType = SeparateTimes; ///< a DelayUpdate
    double leftDelayMs = 0.0;
    double rightDelayMs = 0.0;
    double delayRatioPercent = 100.0;
};

/**
    A stereo feedback delay with normal and ping-pong routing, on two double-precision ring
    buffers with interpolated reads.

    Must be reset (or given buffers through createDelayBuffers) before it processes; until then
    it outputs only the dry signal.
*/
class AudioDelay : public IAudioSignalProcessor
{
public:
    AudioDelay() = default;

    /** With an unchanged rate only clears the audio; otherwise re-creates both buffers for the
        rate with the current buffer length in ms. Returns true. */
    bool reset (double sampleRate) override;

    /** Stores the rate and creates both buffers for ms milliseconds (+1 sample). Allocates. */
    void createDelayBuffers (double sampleRate, double bufferLengthMs);

    /** Stores new settings: gains are recomputed only when their level changed, delay times always. */
    void setParameters (const AudioDelaySettings& newSettings);

    /** The stored settings. */
    AudioDelaySettings getParameters() const noexcept { return settings; }

    /** Left channel only: dry x plus the wet echo, feeding the left buffer. */
    double processSample (double x) override;

    /** True: the delay handles whole frames. */
    bool canProcessFrame() override { return true; }

    /** One stereo (or mono) frame; false for zero channels or an unknown algorithm, and then
        nothing is written. */
    bool processFrame (const float* inputFrame, float* outputFrame, unsigned int inputChannels,
                       unsigned int outputChannels) override;

    /** The linear wet gain. */
    double getWetGain() const noexcept { return wetGain; }

    /** The linear dry gain. */
    double getDryGain() const noexcept { return dryGain; }

    /** The left delay in (fractional) samples. */
    double getDelaySamplesLeft() const noexcept { return delaySamplesLeft; }

    /** The right delay in (fractional) samples. */
    double getDelaySamplesRight() const noexcept { return delaySamplesRight; }

    /** The requested buffer length in samples (before rounding up to a power of two). */
    juce::uint32 getBufferLength() const noexcept { return bufferLength; }

    /** The buffer length in ms last given to createDelayBuffers. */
    double getBufferLengthMs() const noexcept { return bufferLengthMs; }

    /** The sample rate last stored. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Samples per millisecond at the stored rate. */
    double getSamplesPerMs() const noexcept { return samplesPerMs; }

    /** The left ring buffer. */
    const RingDelayBuffer<double>& getLeftBuffer() const noexcept { return bufferLeft; }

    /** The right ring buffer. */
    const RingDelayBuffer<double>& getRightBuffer() const noexcept { return bufferRight; }

private:
    void updateDelayTimes() noexcept;

    AudioDelaySettings settings;
    double sampleRate = 0.0;
    double samplesPerMs = 0.0;
    double delaySamplesLeft = 0.0;
    double delaySamplesRight = 0.0;
    double bufferLengthMs = 0.0;
    juce::uint32 bufferLength = 0;
    double wetGain = 0.707;
    double dryGain = 0.707;
    RingDelayBuffer<double> bufferLeft;
    RingDelayBuffer<double> bufferRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDelay)
};
} // namespace KDSP
