#pragma once

namespace KDSP
{
/**
    The common interface of the per-sample signal objects: each processes one channel in
    double precision. Objects that can handle a whole frame (all channels of one sample
    position) say so through canProcessFrame.
*/
class IAudioSignalProcessor
{
public:
    virtual ~IAudioSignalProcessor() = default;

    /** Clears the running state and stores the sample rate; returns true when it can run. */
    virtual bool reset (double sampleRate) = 0;

    /** Processes one sample. */
    virtual double processSample (double x) = 0;

    /** True when processFrame is implemented. */
    virtual bool canProcessFrame() { return false; }

    /** Tells the object the sample rate without clearing its state. */
    virtual void setSampleRate (double /*sampleRate*/) {}

    /** Switches the sidechain input on or off. */
    virtual void setSidechainEnabled (bool /*enabled*/) {}

    /** Feeds one sidechain sample; returns it unchanged. */
    virtual double processSidechainSample (double x) { return x; }

    /** Processes one frame; returns false when the object does not handle frames. */
    virtual bool processFrame (const float* /*inputFrame*/, float* /*outputFrame*/,
                               unsigned int /*inputChannels*/, unsigned int /*outputChannels*/)
    {
        return false;
    }
};
} // namespace KDSP
