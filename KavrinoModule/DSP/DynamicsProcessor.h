#pragma once

#include "AudioDetector.h"

namespace KDSP
{
/** What a DynamicsProcessor does with levels beyond its threshold. */
enum DynamicsMode : int
{
    Compressor = 0,
    DownwardExpander = 1
};

/** The settings of a DynamicsProcessor, with its metering outputs. */
struct DynamicsSettings
{
    double ratio = 50.0; ///< compression ratio, or expansion ratio in expander mode
    double thresholdDb = -10.0;
    double kneeWidthDb = 10.0;    ///< a width of 0 or less behaves as a hard knee
    bool hardLimitOrGate = false; ///< limiter in compressor mode, gate in expander mode
    bool softKnee = true;
    bool sidechainEnabled = false;
    int mode = Compressor; ///< a DynamicsMode
    double attackMs = 0.0;
    double releaseMs = 0.0;
    double outputGainDb = 0.0;
    double gainReduction = 1.0;   ///< output: the last computed gain, linear
    double gainReductionDb = 0.0; ///< output: the last computed gain in dB
};

/**
    A compressor, limiter, downward expander or gate with a soft knee, driven by a dB
    detector on the input or on the sidechain.
*/
class DynamicsProcessor : public IAudioSignalProcessor
{
public:
    DynamicsProcessor() = default;

    /** Clears the sidechain and the detector and switches the detector to unclamped dB output; returns true.
     */
    bool reset (double newSampleRate) override;

    /** Returns x with the computed gain and the output gain applied. */
    double processSample (double x) override;

    /** Switches between detecting the input and detecting the sidechain. */
    void setSidechainEnabled (bool enabled) override;

    /** Stores the sidechain sample for the next processSample; returns it unchanged. */
    double processSidechainSample (double x) override;

    /** Stores the settings and gives the detector the attack and release times. */
    void setParameters (const DynamicsSettings& newSettings);

    /** The settings, with the gain of the last computed sample. */
    DynamicsSettings getParameters() const noexcept { return settings; }

    /** The linear gain for a detected level in dB; also updates the metering outputs. */
    double computeGain (double detectedDb);

    /** The level detector. */
    AudioDetector& getDetector() noexcept { return detector; }

private:
    double outputLevelDb (double d) const noexcept;

    DynamicsSettings settings;
    AudioDetector detector;
    double sidechainSample = 0.0;

    JUCE_LEAK_DETECTOR (DynamicsProcessor)
};
} // namespace KDSP
