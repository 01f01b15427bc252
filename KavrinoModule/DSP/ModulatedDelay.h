#pragma once

#include "AudioDelay.h"
#include "IAudioSignalProcessor.h"
#include "LFO.h"

#include <juce_core/juce_core.h>

namespace KDSP
{
/** The sounds of ModulatedDelay. */
enum ModulationAlgorithm : int
{
    Flanger = 0,
    Chorus = 1,
    Vibrato = 2
};

/** The parameters of one ModulatedDelay. */
struct ModulatedDelaySettings
{
    int algorithm = Flanger; ///< a ModulationAlgorithm
    double lfoRateHz = 0.0;
    double lfoDepthPercent = 0.0;
    double feedbackPercent = 0.0;
};

/**
    An AudioDelay swept by an LFO: a flanger (0.1 to 7.1 ms, with feedback), a chorus (10 to
    40 ms) or a vibrato (0 to 7 ms, wet only).

    The delay's levels, feedback and time are set afresh from the LFO on every frame.
*/
class ModulatedDelay : public IAudioSignalProcessor
{
public:
    ModulatedDelay() = default;

    /** Clears the delay, gives it 100 ms buffers for the rate and restarts the LFO (triangle,
        frequency unchanged). Allocates. Returns true. */
    bool reset (double sampleRate) override;

    /** Stores the settings: the LFO takes the rate (its increment recalculated only when the rate
        changed) and the waveform (sine for Vibrato, triangle otherwise); the delay takes the feedback. */
    void setParameters (const ModulatedDelaySettings& newSettings);

    /** The stored settings. */
    ModulatedDelaySettings getParameters() const noexcept { return settings; }

    /** One mono sample through processFrame. */
    double processSample (double x) override;

    /** True: handles whole frames. */
    bool canProcessFrame() override { return true; }

    /** Advances the LFO, sets the delay for this frame and runs it; false for zero channels. */
    bool processFrame (const float* inputFrame, float* outputFrame, unsigned int inputChannels,
                       unsigned int outputChannels) override;

    /** The swept delay. */
    AudioDelay& getDelay() noexcept { return delay; }

    /** The sweeping LFO. */
    LFO& getLFO() noexcept { return lfo; }

private:
    ModulatedDelaySettings settings;
    AudioDelay delay;
    LFO lfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatedDelay)
};
} // namespace KDSP
