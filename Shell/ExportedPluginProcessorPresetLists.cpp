/*
 * Lists the built-in presets and leads each way of picking one into applyPreset. Names and trees
 * share one index, so getPresetNames has to walk the instrument tree in the order getPresetTree
 * does. Built-in choices pass their index and "SYSTEM"; a user file passes -1 and its path, which
 * leaves no built-in preset selected.
 */
#include "ExportedPluginProcessor.h"

#include "Parameters/Identifiers.h"
#include "Parameters/SafeReaders.h"
#include "Parameters/TreeValues.h"

namespace
{

const char* const noPresetsFound = "No Presets Found";

juce::ValueTree findPresetsContainer (const juce::ValueTree& instrument)
{
    auto container = instrument.getChildWithName (IDs::PRESETS);
    return container.isValid() ? container : instrument.getChildWithName (IDs::Presets);
}

juce::String listedName (const juce::ValueTree& preset, int position)
{
    return preset.hasProperty (IDs::presetName) ? preset.getProperty (IDs::presetName).toString()
                                                : "Preset " + juce::String (position + 1);
}
} // namespace

juce::StringArray ExportedPluginProcessor::getPresetNames() const
{
    juce::StringArray names;

    if (instrumentState.isValid())
    {
        const auto container = findPresetsContainer (instrumentState);

        // Every child of a filled container is listed, whatever its type, because getPresetTree
        // indexes the container the same way; skipping one here would shift the later names off
        // their presets.
        if (container.isValid() && container.getNumChildren() > 0)
        {
            for (int i = 0; i < container.getNumChildren(); ++i)
                names.add (listedName (container.getChild (i), i));
        }
        else
        {
            // The position counts preset nodes only, so an unnamed preset that follows two other
            // children is still "Preset 1".
            for (const auto& child : instrumentState)
                if (isPresetNode (child))
                    names.add (listedName (child, names.size()));
        }
    }

    if (names.isEmpty())
        names.add (noPresetsFound);

    return names;
}

juce::StringArray ExportedPluginProcessor::getPresetNamesForMenu() const
{
    auto names = getPresetNames();

    if (names.size() == 1 && names[0] == noPresetsFound)
        return {};

    return names;
}

void ExportedPluginProcessor::loadPreset (int index)
{
    if (index < 0)
        return;

    const auto tree = getPresetTree (index);

    if (tree.isValid())
        applyPreset (tree, index, "SYSTEM", -1, -1, {});
}

bool ExportedPluginProcessor::selectPreset (int index)
{
    const auto tree = getPresetTree (index);
    return tree.isValid() && applyPreset (tree, index, "SYSTEM", -1, -1, {});
}

void ExportedPluginProcessor::loadUserPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    // A file that does not parse or yields no tree ends the call with the current preset
    // untouched.
    const auto xml = SafeReaders::parseXmlFile (file);

    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);

    if (tree.isValid())
        applyPreset (tree, -1, "USER", -1, -1, file);
}

void ExportedPluginProcessor::loadPresetFile (const juce::File& file) { loadUserPresetFile (file); }

juce::ValueTree ExportedPluginProcessor::getActivePresetState() const
{
    if (workingPreset.isValid())
        return workingPreset;

    // Reached only without a working copy: the first built-in preset stands in, else whatever
    // resolvePresetTree makes of the instrument itself.
    if (currentPresetIndex < 0)
    {
        const auto first = getPresetTree (0);
        return first.isValid() ? first : resolvePresetTree (instrumentState);
    }

    return getPresetTree (currentPresetIndex);
}
