#pragma once

#include "AudioFilter.h"

namespace KDSP
{
/** The waveshaper of a TriodeClassA. */
enum TriodeShaper : int
{
    SoftClip = 0,
    ArcTangent = 1,
    AsymmetricFuzz = 2
};

/** The settings of a TriodeClassA. */
struct TriodeSettings
{
    int shaper = SoftClip; ///< a TriodeShaper
    double saturation = 1.0;
    double asymmetry = 0.0;
    double outputGain = 1.0; ///< linear
    bool invertOutput = true;
    bool highPassEnabled = true;
    bool lowShelfEnabled = false;
    double highPassFrequency = 1.0;  ///< Hz
    double lowShelfFrequency = 80.0; ///< Hz
    double lowShelfGainDb = 0.0;
};

/** One tube stage: a waveshaper, an optional inversion, a DC-blocking high-pass and a low shelf. */
class TriodeClassA : public IAudioSignalProcessor
{
public:
    TriodeClassA();

    /** Resets both output filters (they take the rate without being redesigned); returns true. */
    bool reset (double newSampleRate) override;

    /** One shaped and filtered sample. */
    double processSample (double x) override;

    /** Stores the settings and passes the filter settings on (each filter redesigns only on a change). */
    void setParameters (const TriodeSettings& newSettings);

    /** The stored settings. */
    TriodeSettings getParameters() const noexcept { return settings; }

    /** The first-order high-pass after the shaper. */
    AudioFilter& getOutputHighPass() noexcept { return outputHighPass; }

    /** The low shelf after the high-pass. */
    AudioFilter& getOutputLowShelf() noexcept { return outputLowShelf; }

private:
    void updateFilters();

    TriodeSettings settings;
    AudioFilter outputHighPass, outputLowShelf;

    JUCE_LEAK_DETECTOR (TriodeClassA)
};
} // namespace KDSP
