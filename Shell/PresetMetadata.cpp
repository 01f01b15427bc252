/*
 * Reads one preset file into the values a browser row shows, starting from fallbacks so that both
 * early returns still hand back a named entry.
 */
#include "PresetMetadata.h"

#include "Parameters/Identifiers.h"
#include "Parameters/SafeReaders.h"
#include "Parameters/TreeValues.h"

PresetMetadata readPresetMetadata (const juce::File& file)
{
    PresetMetadata metadata;
    metadata.name = file.getFileNameWithoutExtension();

    if (! file.existsAsFile())
        return metadata;

    const auto xml = SafeReaders::parseXmlFile (file);
    const auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();

    if (! tree.isValid())
        return metadata;

    auto preset = tree;

    if (! isPresetNode (tree))
    {
        for (const auto& child : tree)
        {
            if (isPresetNode (child))
            {
                preset = child;
                break;
            }
        }
    }

    // The file name set above is the default here, so it stays when the node has no presetName.
    metadata.name = preset.getProperty (IDs::presetName, metadata.name).toString();
    metadata.tags = parsePresetTags (preset.getProperty (IDs::presetTags).toString());
    metadata.favourite = (bool) preset.getProperty (IDs::presetFavorite, false);
    // A stored 9 is read as 5 and a stored -2 as 0.
    metadata.rating = juce::jlimit (0, 5, (int) preset.getProperty (IDs::presetRating, 0));
    return metadata;
}
