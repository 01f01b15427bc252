/*
 * Recursive walks over a ValueTree that replace stored path texts with full paths on this machine.
 * Samples are looked up through the expansion itself, images by bare file name in one folder. The
 * skin walk chains both: the image pass runs first, then each path left in the tree goes through
 * the sample lookup, which clears what it can't resolve.
 */
#include "ExpansionPathRebinding.h"

#include "Parameters/ExpansionFolders.h"
#include "Parameters/GuiImagePaths.h"
#include "Parameters/Identifiers.h"

#include <functional>

juce::String resolveExpansionSampleFile (const Expansion& expansion, const juce::String& samplePath)
{
    const auto file = expansion.findSampleFile (samplePath, true);
    return file == juce::File() ? juce::String() : file.getFullPathName();
}

void rebindExpansionSamplePaths (juce::ValueTree node, const Expansion& expansion)
{
    // An invalid tree is accepted and ignored, so callers may pass the result of a failed lookup.
    if (! node.isValid())
        return;

    if (const auto stored = node.getProperty (IDs::sampleFilePath).toString(); stored.isNotEmpty())
        node.setProperty (IDs::sampleFilePath, resolveExpansionSampleFile (expansion, stored), nullptr);

    for (auto child : node)
        rebindExpansionSamplePaths (child, expansion);
}

const juce::StringArray& getSkinPathProperties()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const juce::StringArray properties = []
    {
        juce::StringArray names;
        for (const auto& id : getGuiImagePathProperties())
            names.add (id.toString());
        names.add (IDs::sampleFilePath.toString());
        return names;
    }();
    return properties;
}

void rebindExpansionSkinPaths (juce::ValueTree node, const Expansion& expansion)
{
    const auto images = expansion.folder.getChildFile (Expansion::skinImagesFolderPath);
    rebindExpansionImagePaths (node, getSkinPathProperties(), images);

    std::function<void (juce::ValueTree)> confine = [&] (juce::ValueTree n)
    {
        for (const auto& property : getSkinPathProperties())
        {
            const juce::Identifier id (property);
            if (const auto stored = n.getProperty (id).toString(); stored.isNotEmpty())
                n.setProperty (id, resolveExpansionSampleFile (expansion, stored), nullptr);
        }

        for (auto child : n)
            confine (child);
    };

    // Must follow the image pass: this lookup clears unresolved paths, and the file name the image
    // pass needs would be gone.
    confine (node);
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

        // A stored "C:\art\knob.png" arrives here as "knob.png". A rejected name leaves the
        // property as it was; this walk doesn't clear anything.
        if (! isPlainPathName (name))
            continue;

        const auto candidate = folder.getChildFile (name);

        if (candidate.existsAsFile() && ! candidate.isSymbolicLink())
            node.setProperty (id, candidate.getFullPathName(), nullptr);
    }

    for (auto child : node)
        rebindExpansionImagePaths (child, imagePathProperties, folder);
}
