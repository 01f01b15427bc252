#include "ExportedPluginProcessor.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
/** The expansion's presets take the place of the built-in ones for the rest of this instance. */
void replaceBuiltInPresets (juce::ValueTree& instrument, const std::vector<juce::ValueTree>& presets)
{
    // A bundle without an instrument file still lists the expansion's presets.
    if (! instrument.isValid())
        instrument = juce::ValueTree (IDs::INSTRUMENT);

    for (int i = instrument.getNumChildren(); --i >= 0;)
        if (isPresetNode (instrument.getChild (i)))
            instrument.removeChild (i, nullptr);

    auto container = instrument.getChildWithName (IDs::PRESETS);
    if (! container.isValid())
        container = instrument.getChildWithName (IDs::Presets);

    auto& target = container.isValid() ? container : instrument;

    if (container.isValid())
        container.removeAllChildren (nullptr);

    for (const auto& preset : presets)
        target.appendChild (preset.createCopy(), nullptr);
}
} // namespace

void ExportedPluginProcessor::loadExpansion (int index)
{
    // Loading the current expansion again re-reads it without telling the listeners.
    auto* expansion = expansionManager.selectExpansion (index);
    if (expansion == nullptr)
        return;

    // One folder walk serves the list, the skin step and the first preset.
    const auto files = expansion->getPresetFiles();
    const auto presets = Expansion::loadPresetTrees (files);

    if (! presets.empty())
        replaceBuiltInPresets (instrumentState, presets);

    if (auto skin = expansion->readSkin(); skin.isValid())
        guiState = skin;

    if (presets.empty())
        return;

    // The first preset file that applies: a file that does not parse has no tree to play.
    for (int p = 0; p < files.size(); ++p)
        if (applyExpansionPresetFile (files, p))
            break;
}

bool ExportedPluginProcessor::loadExpansionPreset (int presetIndex)
{
    const auto* expansion = expansionManager.getExpansion (getCurrentExpansionIndex());

    if (expansion == nullptr || presetIndex < 0)
        return false;

    return applyExpansionPresetFile (expansion->getPresetFiles(), presetIndex);
}

bool ExportedPluginProcessor::applyExpansionPresetFile (const juce::Array<juce::File>& files, int presetIndex)
{
    if (presetIndex < 0 || presetIndex >= files.size())
        return false;

    const auto& file = files.getReference (presetIndex);
    return applyPreset (Expansion::readPresetFile (file), -1, "EXPANSION", getCurrentExpansionIndex(),
                        presetIndex, file);
}
