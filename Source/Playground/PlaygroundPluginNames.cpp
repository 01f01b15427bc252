/*
 * Turns plug-in descriptions and paths into names to show, bundle paths and hash values. Each
 * function works on the text of its arguments alone, with no shared state and no look at the disk,
 * so a path need not exist. The display name is put together from the cleaning and base-name
 * functions.
 */
#include "Playground/PlaygroundPluginNames.h"

#include <cstdint>

juce::String PlaygroundPluginNames::cleanPluginName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed == "[]" || trimmed == "()" || trimmed == "{}" || trimmed == "-")
        return {};

    // Empty text and a single character end here, so the substring below has a bracket to drop at
    // both ends.
    if (trimmed.length() < 2)
        return trimmed;

    const auto bracketed = (trimmed.startsWithChar ('[') && trimmed.endsWithChar (']')) ||
                           (trimmed.startsWithChar ('(') && trimmed.endsWithChar (')'));
    if (bracketed && trimmed.substring (1, trimmed.length() - 1).trim().isEmpty())
        return {};

    return trimmed;
}

juce::String PlaygroundPluginNames::fileBaseName (const juce::String& path)
{
    const auto lastElement = path.fromLastOccurrenceOf ("/", false, false);
    // Only the last dot splits: "/a/Synth.v2.vst3" gives "Synth.v2", and "/a/.vst3" gives empty
    // text.
    return lastElement.containsChar ('.') ? lastElement.upToLastOccurrenceOf (".", false, false)
                                          : lastElement;
}

juce::String PlaygroundPluginNames::pluginDisplayName (const juce::PluginDescription& description,
                                                       const juce::String& path)
{
    const auto file = description.fileOrIdentifier.isNotEmpty() ? description.fileOrIdentifier : path;
    for (const auto& candidate :
         { cleanPluginName (description.name), cleanPluginName (description.descriptiveName),
           cleanPluginName (fileBaseName (file)) })
        if (candidate.isNotEmpty())
            return candidate;

    return "Unknown Plugin";
}

juce::String PlaygroundPluginNames::resolveVST3BundlePath (const juce::String& path)
{
    auto result = path;
    auto current = path;
    while (current.isNotEmpty())
    {
        // A bundle's name has a stem: the user's folder "~/.vst3" is no bundle.
        const auto name = current.fromLastOccurrenceOf ("/", false, false);
        // The walk goes on upwards after a match, so an outer one replaces it:
        // "/p/A.vst3/x/B.vst3" ends as "/p/A.vst3".
        if (name.length() > 5 && name.endsWithIgnoreCase (".vst3"))
            result = current;

        if (! current.containsChar ('/'))
            break;

        auto parent = current.upToLastOccurrenceOf ("/", false, false);
        if (parent == current)
            break;

        current = parent;
    }

    return result;
}

juce::String PlaygroundPluginNames::normalisePluginPath (const juce::String& path) { return path; }

int PlaygroundPluginNames::pluginPathHash (const juce::String& path)
{
    // Unsigned, because signed overflow would be undefined; "ab" gives 31 * 97 + 98 = 3105.
    std::uint32_t h = 0;
    for (auto p = path.getCharPointer(); ! p.isEmpty();)
        h = 31u * h + static_cast<std::uint32_t> (p.getAndAdvance());

    return static_cast<int> (h);
}
