#pragma once

#include "TriodeClassA.h"
#include "TwoBandShelvingFilter.h"

#include <array>

namespace KDSP
{
/** The settings of a ClassATubePre; all 0 at construction. */
struct TubePreampSettings
{
    double inputLevelDb = 0.0;
    double saturation = 0.0;
    double asymmetry = 0.0;
    double outputLevelDb = 0.0;
    double lowShelfFrequency = 0.0;
    double lowShelfGainDb = 0.0;
    double highShelfFrequency = 0.0;
    double highShelfGainDb = 0.0;
};

/** Four tube stages with a two-band shelf between the third and the fourth, and input and output levels. */
class ClassATubePre : public IAudioSignalProcessor
{
public:
    /** The number of triode stages. */
    static constexpr int numTriodes = 4;

    ClassATubePre() = default;

    /** Restores the triode template, clears every state and designs every filter for the rate; returns true.
     */
    bool reset (double newSampleRate) override;

    /** One sample through the four stages and the shelf. */
    double processSample (double x) override;

    /** Stores the settings: levels, shelf, and the saturation and asymmetry of every triode. */
    void setParameters (const TubePreampSettings& newSettings);

    /** The stored settings. */
    TubePreampSettings getParameters() const noexcept { return settings; }

    /** One of the four triode stages (index 0..3). */
    TriodeClassA& getTriode (int index) noexcept;

    /** The two-band shelf between the third and the fourth stage. */
    TwoBandShelvingFilter& getShelving() noexcept { return shelving; }

    /** The linear input level. */
    double getInputLevel() const noexcept { return inputLevel; }

    /** The linear output level. */
    double getOutputLevel() const noexcept { return outputLevel; }

private:
    TubePreampSettings settings;
    std::array<TriodeClassA, numTriodes> triodes;
    TwoBandShelvingFilter shelving;
    double inputLevel = 1.0;
    double outputLevel = 1.0;

    JUCE_LEAK_DETECTOR (ClassATubePre)
};
} // namespace KDSP
