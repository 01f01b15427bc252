/*
 * Picks the FX chain settings out of an FX state and finds the folder their files are kept in. One
 * fixed list of property names decides what createFXChainPreset() copies, and the folder search
 * tries places near a start folder before it falls back to the user's documents.
 */
#include "FXChainPreset.h"

#include "ExpansionFolders.h"
#include "Identifiers.h"
#include "SafeReaders.h"

const std::array<juce::Identifier, numFXPresetProperties>& getFXPresetPropertyNames()
{
    // clang-format off
    static const std::array<juce::Identifier, numFXPresetProperties> names{
        IDs::driveOnOff,          IDs::drive,            IDs::filterType,          IDs::filterCutoff,
        IDs::filterSlope,         IDs::chorusMix,        IDs::chorusRate,          IDs::chorusDepth,
        IDs::phaserMix,           IDs::phaserRate,       IDs::phaserDepth,         IDs::phaserFeedback,
        IDs::phaserCenterFreq,    IDs::delayMix,         IDs::delayTimeMSec,       IDs::delayFeedbackPct,
        IDs::delaySync,           IDs::delayDivision,    IDs::reverbMix,           IDs::reverbSize,
        IDs::reverbDamping,       IDs::convReverbIR,     IDs::convReverbMix,       IDs::eqLowFc,
        IDs::eqLowGain,           IDs::eqLowQ,           IDs::eqMidFc,             IDs::eqMidGain,
        IDs::eqMidQ,              IDs::eqHighFc,         IDs::eqHighGain,          IDs::eqHighQ,
        IDs::distInputGain,       IDs::distOutputGain,   IDs::distFilterFrequency, IDs::distFilterGain,
        IDs::compressorThreshold, IDs::compressorRatio,  IDs::compressorKnee,      IDs::compressorAttack,
        IDs::compressorRelease,   IDs::compressorMakeup, IDs::compressorMix,       IDs::visualEQEnabled,
        IDs::limiterOnOff,        IDs::gain
    };
    // clang-format on

    return names;
}

bool isFXChainPresetRoot (const juce::String& tagName)
{
    // The root's case may differ, so "fx_preset" passes as well as "FX_PRESET".
    return tagName.equalsIgnoreCase (IDs::FX_PRESET.toString());
}

juce::ValueTree createFXChainPreset (const juce::ValueTree& fxState)
{
    if (! fxState.isValid())
        return {};

    juce::ValueTree preset (IDs::FX_PRESET);

    // Walks the list and not the state's own properties, so the order is fixed and a property
    // outside the list is left behind. The hasProperty() test keeps a missing setting missing;
    // copying it regardless would store an empty value.
    for (const auto& property : getFXPresetPropertyNames())
        if (fxState.hasProperty (property))
            preset.setProperty (property, fxState.getProperty (property), nullptr);

    return preset;
}

juce::File getFXPresetFolder (const juce::String& company, const juce::String& pluginName)
{
    return getFXPresetFolderFrom (company, pluginName, SafeReaders::executableFile().getParentDirectory());
}

juce::File getFXPresetFolderFrom (const juce::String& company, const juce::String& pluginName,
                                  const juce::File& startFolder)
{
    // An empty File means that no folder of the four names was found, and only then does the
    // documents folder come into play.
    if (const auto found = findFolderInOrAbove (
            startFolder, { "FX Presets", "Presets/FX Chains", "Presets/FX", "Assets/FX Presets" });
        found != juce::File())
        return found;

    return getUserDocumentsFolderFor (company, pluginName, "Presets/FX Chains");
}
