/*
 * Picks a readable title for a plug-in, passing over blank and placeholder names.
 */
#include "PluginDisplayName.h"

juce::String sanitisePluginName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed == "[]" || trimmed == "()" || trimmed == "{}" || trimmed == "-")
        return {};

    return trimmed;
}

juce::String getPluginDisplayName (const juce::PluginDescription& description, const juce::File& file)
{
    // Order is preference: a name of "[]" with the descriptive name "Synth" gives "Synth". The
    // file name is not checked for placeholders.
    for (const auto& candidate :
         { sanitisePluginName (description.name), sanitisePluginName (description.descriptiveName),
           file.getFileNameWithoutExtension() })
    {
        if (candidate.isNotEmpty())
            return candidate;
    }

    return "Unknown Plugin";
}
