#include "ExpansionPathRebinding.h"

#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"

juce::String resolveExpansionSampleFile (const Expansion& expansion, const juce::String& samplePath)
{
    const auto path = samplePath.trim().replaceCharacter ('\\', '/');
    if (path.isEmpty())
        return {};

    // A path that works here already is the user's own file and is kept.
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        return juce::File (path).getFullPathName();

    const auto file = expansion.findSampleFile (path, true);
    return file == juce::File() ? juce::String() : file.getFullPathName();
}

void rebindExpansionSamplePaths (juce::ValueTree node, const Expansion& expansion)
{
    if (! node.isValid())
        return;

    if (const auto stored = node.getProperty (IDs::sampleFilePath).toString(); stored.isNotEmpty())
        if (const auto resolved = resolveExpansionSampleFile (expansion, stored); resolved.isNotEmpty())
            node.setProperty (IDs::sampleFilePath, resolved, nullptr);

    for (auto child : node)
        rebindExpansionSamplePaths (child, expansion);
}

void rebindExpansionImagePaths (juce::ValueTree node, const juce::StringArray& imagePathProperties,
                                const juce::File& folder)
{
    if (! node.isValid())
        return;

    for (const auto& property : imagePathProperties)
    {
        const juce::Identifier id (property);
        const auto stored = node.getProperty (id).toString();

        if (stored.isEmpty())
            continue;

        // Paths written on any system: the name is what follows the last separator.
        const auto name = stored.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);

        if (! isPlainPathName (name))
            continue;

        const auto candidate = folder.getChildFile (name);

        if (candidate.existsAsFile() && ! candidate.isSymbolicLink())
            node.setProperty (id, candidate.getFullPathName(), nullptr);
    }

    for (auto child : node)
        rebindExpansionImagePaths (child, imagePathProperties, folder);
}
