/*
 * Runs a sample through three triode stages, a two-band shelf and a fourth triode, with linear
 * gains before and after. The stages share one set of settings, taken from stage 0. The fixed part
 * of it comes from reset and the saturation and asymmetry from setParameters, so a reset must be
 * followed by setParameters before the user's values sound again.
 */
#include "ClassATubePre.h"

#include <cmath>

namespace KDSP
{
bool ClassATubePre::reset (double newSampleRate)
{
    // Each stage starts from the fuzz template with its cathode shelf; setParameters puts
    // the user's saturation and asymmetry back.
    auto triodeTemplate = triodes[0].getParameters();
    triodeTemplate.shaper = AsymmetricFuzz;
    triodeTemplate.saturation = 1.0;
    triodeTemplate.asymmetry = 0.0;
    triodeTemplate.outputGain = 1.0;
    triodeTemplate.invertOutput = true;
    triodeTemplate.highPassEnabled = true;
    triodeTemplate.lowShelfEnabled = true;
    triodeTemplate.lowShelfFrequency = 88.0;
    triodeTemplate.lowShelfGainDb = -12.0;

    for (auto& triode : triodes)
    {
        triode.reset (newSampleRate);
        triode.setParameters (triodeTemplate);
    }

    shelving.reset (newSampleRate);

    // The filters only take the rate on reset; design each one for it even if its settings are unchanged.
    for (auto& triode : triodes)
    {
        triode.getOutputHighPass().setSampleRate (newSampleRate);
        triode.getOutputLowShelf().setSampleRate (newSampleRate);
    }

    shelving.getLowShelf().setSampleRate (newSampleRate);
    shelving.getHighShelf().setSampleRate (newSampleRate);
    return true;
}

void ClassATubePre::setParameters (const TubePreampSettings& newSettings)
{
    // The power is computed only when the dB value moves. The initial 0 dB matches the initial
    // factor of 1, so the first comparison already holds; 6 dB gives about 1.995.
    if (newSettings.inputLevelDb != settings.inputLevelDb)
        inputLevel = std::pow (10.0, newSettings.inputLevelDb / 20.0);

    if (newSettings.outputLevelDb != settings.outputLevelDb)
        outputLevel = std::pow (10.0, newSettings.outputLevelDb / 20.0);

    settings = newSettings;

    TwoBandShelvingSettings shelf;
    shelf.lowShelfFrequency = settings.lowShelfFrequency;
    shelf.lowShelfGainDb = settings.lowShelfGainDb;
    shelf.highShelfFrequency = settings.highShelfFrequency;
    shelf.highShelfGainDb = settings.highShelfGainDb;
    shelving.setParameters (shelf);

    // Starting from stage 0's current settings keeps the filter setup made by reset. Whatever was
    // set on a single stage through getTriode is overwritten here with stage 0's values.
    auto triodeSettings = triodes[0].getParameters();
    triodeSettings.saturation = settings.saturation;
    triodeSettings.asymmetry = settings.asymmetry;

    for (auto& triode : triodes)
        triode.setParameters (triodeSettings);
}

double ClassATubePre::processSample (double x)
{
    auto y = triodes[0].processSample (x * inputLevel);
    y = triodes[1].processSample (y);
    y = triodes[2].processSample (y);
    y = shelving.processSample (y);
    y = triodes[3].processSample (y) * outputLevel;
    return std::abs (y) < 1.175494351e-38 ? 0.0 : y;
}

TriodeClassA& ClassATubePre::getTriode (int index) noexcept
{
    jassert (index >= 0 && index < numTriodes);
    // The clamp still holds where the assertion is compiled out: index 7 gives the last stage.
    return triodes[(size_t) juce::jlimit (0, numTriodes - 1, index)];
}
} // namespace KDSP
