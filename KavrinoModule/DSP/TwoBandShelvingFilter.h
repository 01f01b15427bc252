#pragma once

#include "AudioFilter.h"

namespace KDSP
{
/** The settings of a TwoBandShelvingFilter; all 0 at construction. */
struct TwoBandShelvingSettings
{
    double lowShelfFrequency = 0.0;
    double lowShelfGainDb = 0.0;
    double highShelfFrequency = 0.0;
    double highShelfGainDb = 0.0;
};

/** A low shelf followed by a high shelf. Both start designed as flat shelves at 100 Hz. */
class TwoBandShelvingFilter : public IAudioSignalProcessor
{
public:
    TwoBandShelvingFilter();

    /** Resets both shelves (they take the rate without recalculating); returns true. */
    bool reset (double sampleRate) override;

    /** highShelf (lowShelf (x)). */
    double processSample (double x) override;

    /** Stores the settings and gives each shelf its frequency and gain; type and q stay. */
    void setParameters (const TwoBandShelvingSettings& newSettings);

    TwoBandShelvingSettings getParameters() const noexcept { return settings; }

    AudioFilter& getLowShelf() noexcept { return lowShelf; }
    AudioFilter& getHighShelf() noexcept { return highShelf; }

private:
    TwoBandShelvingSettings settings;
    AudioFilter lowShelf, highShelf;

    JUCE_LEAK_DETECTOR (TwoBandShelvingFilter)
};
} // namespace KDSP
