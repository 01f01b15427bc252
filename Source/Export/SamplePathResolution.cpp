/*
 * Turns the path stored for a sample into a file that exists on this machine, and can gather a
 * project's sample files in one folder. resolveSampleFile works through a fixed list of places and
 * returns the first hit, drawing on the folder functions below it and on the search through
 * expansions. Names taken from the project pass through plainChild or the checks in
 * getUserSamplesFolder before they are joined to a folder. An empty File stands for "no such
 * place" throughout and can be passed on from one step to the next. The one piece of shared state
 * is the override of the executable folder.
 */
#include "Export/SamplePathResolution.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/SafeReaders.h>
#include <Parameters/SampleFileLocation.h>
#include <Parameters/SampleParameters.h>

namespace
{
// Returned by reference so that the setter at the end can assign to it. No lock guards it, so it
// should be set before searches run on other threads.
juce::File& executableFolderOverride()
{
    static juce::File folder;
    return folder;
}

juce::File executableFolder()
{
    // An empty File means that no override is set.
    if (executableFolderOverride() != juce::File())
        return executableFolderOverride();

    return SafeReaders::executableFile().getParentDirectory();
}

juce::File userApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

/** folder/name, or an empty File when there is no folder or the name could leave it. */
juce::File plainChild (const juce::File& folder, const juce::String& name)
{
    // Passing an empty folder through as empty lets calls be nested: once one part of a path is
    // refused, the whole result is empty.
    if (folder.getFullPathName().isEmpty() || ! isPlainPathName (name))
        return {};

    return folder.getChildFile (name);
}

bool isSamplesFolder (const juce::File& folder) { return folder.getFileName().equalsIgnoreCase ("Samples"); }

/** The first file below the folder whose name matches the pattern and that the
    predicate accepts. Names are matched one by one rather than through JUCE's
    wildcard lists, which would split a name at commas and semicolons.
*/
template <typename Accept>
juce::File findFirstMatchingFile (const juce::File& folder, const juce::String& pattern, Accept&& accept)
{
    if (pattern.isEmpty())
        return {};

    // Follows the platform's file names: where case does not matter, "Kick.WAV" is found for
    // "kick.wav".
    const auto ignoreCase = ! juce::File::areFileNamesCaseSensitive();

    for (const auto& file : SafeReaders::findChildFiles (folder, juce::File::findFiles, true))
    {
        // The predicate runs only for files whose name already matches.
        if (file.getFileName().matchesWildcard (pattern, ignoreCase) && accept (file))
            return file;
    }

    return {};
}

// "kick.wav" becomes "kick_cpy.wav" and "a.b.wav" becomes "a.b_cpy.wav"; "kick" without a dot
// becomes "kick_cpykick". The result must match the name the copy was given, or the copy is not
// found.
juce::String copiedSampleName (const juce::String& name)
{
    // Without a dot both halves are the whole name, as the copy was written.
    return name.upToLastOccurrenceOf (".", false, false) + "_cpy" +
           name.fromLastOccurrenceOf (".", true, false);
}
} // namespace

juce::File resolveSampleFile (SampleParameters& sample)
{
    const auto& state = sample.getState();
    const auto name = state.getProperty (IDs::sampleName).toString();
    const auto stored = sampleFileFromStoredPath (state.getProperty (IDs::sampleFilePath).toString());
    const auto fileName = stored.getFileName();
    const auto companyName = getCompanyNameFromTree (sample);
    const auto pluginName = getInstrumentNameFromTree (sample);

    // Comes before the stored path, because the original may still exist next to the copy and the
    // copy is the one to use.
    if (static_cast<bool> (state.getProperty (IDs::hasBeenCopied, false)))
    {
        const auto copy =
            plainChild (getUserSamplesFolder (companyName, pluginName), copiedSampleName (name));

        if (copy.exists())
            return copy;
    }

    if (stored.existsAsFile())
        return stored;

    const auto inExpansions = findSampleInExpansions (stored, sample);

    if (inExpansions.existsAsFile())
        return inExpansions;

    const auto programSamples = findProgramSamplesFolder();

    // findProgramSamplesFolder may return a fallback folder that was not checked, so its existence
    // is tested here.
    if (programSamples.exists())
    {
        const auto direct = plainChild (programSamples, fileName);

        if (direct.existsAsFile())
            return direct;

        // The recursive search has to list the whole folder tree, so it runs only after the direct
        // lookup has failed. Any file with a matching name will do.
        const auto found =
            findFirstMatchingFile (programSamples, fileName, [] (const juce::File&) { return true; });

        if (found != juce::File())
            return found;
    }

    const auto perUser = plainChild (getUserSamplesFolder (companyName, pluginName), fileName);

    if (perUser.existsAsFile())
        return perUser;

    const auto besideProgram = plainChild (executableFolder(), fileName);

    if (besideProgram.existsAsFile())
        return besideProgram;

    return stored;
}

juce::File getUserSamplesFolder (const juce::String& companyName, const juce::String& pluginName)
{
    // Both names come from the project: neither may lead out of the data folder. The folders
    // carry their file stems, as the export's data folder does.
    const auto isAcceptable = [] (const juce::String& n) { return n.isEmpty() || canNameFiles (n); };

    // Empty names pass this test and go on to makeNameFileStem; a refused name returns before any
    // folder is created.
    if (! isAcceptable (companyName) || ! isAcceptable (pluginName))
        return {};

    const auto pluginFolder = userApplicationDataFolder()
                                  .getChildFile (makeNameFileStem (companyName))
                                  .getChildFile (makeNameFileStem (pluginName));

    // This also happens on a mere lookup: resolveSampleFile can create the plug-in folder while it
    // searches.
    if (! pluginFolder.isDirectory())
        pluginFolder.createDirectory();

    return pluginFolder.getChildFile ("Samples");
}

juce::File findProgramSamplesFolder()
{
    const auto nearProgram =
        findFolderInOrAbove (executableFolder(), { "Samples", "Assets/Samples", "Resources/Assets/Samples" });

    if (nearProgram != juce::File())
        return nearProgram;

    return userApplicationDataFolder()
        .getChildFile ("Halvorquinte")
        .getChildFile ("Kavrino")
        .getChildFile ("Samples");
}

juce::File findSampleInExpansions (const juce::File& storedFile, SampleParameters& sample)
{
    const auto fileName = storedFile.getFileName();

    if (fileName.isEmpty())
        return {};

    const auto parent = storedFile.getParentDirectory();
    // For a stored path ending in "Pads/Samples/kick.wav" this is "Pads". For "Drums/kick.wav" it
    // is empty, and then a match in any expansion is accepted.
    const auto expansionName =
        isSamplesFolder (parent) ? parent.getParentDirectory().getFileName() : juce::String();

    const auto companyName = getCompanyNameFromTree (sample);
    const auto pluginName = getInstrumentNameFromTree (sample);

    const auto root = getExpansionsFolderFrom (executableFolder(), companyName, pluginName);
    const auto inRoot = findSampleUnderExpansionRoot (root, expansionName, fileName);

    if (inRoot.existsAsFile())
        return inRoot;

    const auto userFolder = getUserExpansionsFolder (companyName, pluginName);

    // Both functions may give the same folder, which need not be searched twice.
    if (userFolder != root)
    {
        const auto inUserFolder = findSampleUnderExpansionRoot (userFolder, expansionName, fileName);

        if (inUserFolder.existsAsFile())
            return inUserFolder;
    }

    return {};
}

juce::File findSampleUnderExpansionRoot (const juce::File& root, const juce::String& expansionName,
                                         const juce::String& fileName)
{
    if (! root.isDirectory())
        return {};

    if (expansionName.isNotEmpty())
    {
        // If any of the three names is refused, the result is an empty File and the search below
        // takes over.
        const auto direct = plainChild (plainChild (plainChild (root, expansionName), "Samples"), fileName);

        if (direct.existsAsFile())
            return direct;
    }

    // With expansionName "Pads", "Pads/samples/kick.wav" is accepted, but
    // "Pads/Samples/Old/kick.wav" is not, since the file's own folder must be the samples folder.
    // The depth of the expansion below the root does not matter.
    const auto isInExpansionSamplesFolder = [&expansionName] (const juce::File& file)
    {
        const auto folder = file.getParentDirectory();

        if (! isSamplesFolder (folder))
            return false;

        return expansionName.isEmpty() || folder.getParentDirectory().getFileName() == expansionName;
    };

    return findFirstMatchingFile (root, fileName, isInExpansionSamplesFolder);
}

void copySampleFiles (const juce::ValueTree& tree, const juce::File& destination)
{
    if (destination.getFullPathName().isEmpty())
        return;

    const auto source = sampleFileFromStoredPath (tree.getProperty (IDs::sampleFilePath).toString());

    // A node whose file is missing is passed over, but its children are still visited.
    if (source.existsAsFile())
        source.copyFileTo (destination.getChildFile (source.getFileName()));

    for (const auto& child : tree)
        copySampleFiles (child, destination);
}

void installSampleFileResolver()
{
    // The lambda captures nothing, so the installed resolver keeps no project or sample alive.
    setSampleFileResolver ([] (SampleParameters& sample) { return resolveSampleFile (sample); });
}

void setSampleSearchExecutableFolderForTesting (const juce::File& folder)
{
    // Takes effect with the next search, since executableFolder reads the override on each call.
    executableFolderOverride() = folder;
}
