/*
 * Maps sample categories to folders on disk, picks out files by extension and copies them into the
 * library. The root path is the only state, so each query looks at the disk or the path anew.
 * copyInto is the main way in: a plain file gets a free name, while an SFZ goes through
 * copySfzWithSamples, which collects its samples, finds their common folder and rebuilds that
 * layout in a new one. A copy that fails part way is deleted again.
 */
#include "Mapping/SampleLibrary.h"

#include "Mapping/SfzParser.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/SafeReaders.h>

namespace
{
bool sampleLibraryHasExtension (const juce::File& file, std::initializer_list<const char*> extensions)
{
    // The extension comes with its dot, so the candidates need theirs too. Only the part from the
    // last dot counts: "kick.wav.bak" gives ".bak" and matches none of the audio types.
    const auto extension = file.getFileExtension();

    for (const auto* candidate : extensions)
        if (extension.equalsIgnoreCase (candidate))
            return true;

    return false;
}

/** The existing audio files the SFZ's regions name by relative paths, each once, in order. */
juce::Array<juce::File> sampleLibrarySfzSamples (const juce::File& sfz)
{
    const auto data = parseSfzText (sfz);
    const auto defaultPath = findFirstOpcode (data.control, { "default_path" });
    // This cleaned form serves only the absolute path test below: "Kits\Wav" becomes "Kits/Wav/".
    // resolveSfzSamplePath gets the opcode's text unchanged.
    auto prefix = defaultPath.trim().replaceCharacter ('\\', '/');
    if (prefix.isNotEmpty() && ! prefix.endsWithChar ('/'))
        prefix << "/";

    juce::Array<juce::File> samples;
    for (const auto& region : data.regions)
    {
        const auto value = findFirstOpcode (region, { "sample" });

        // A sample named by an absolute path is found from the copy as well.
        if (juce::File::isAbsolutePath (prefix + value.trim().replaceCharacter ('\\', '/')))
            continue;

        const auto file = resolveSfzSamplePath (sfz, defaultPath, value);
        // Regions often share one sample, so duplicates are dropped; a second copy to the same
        // target would make copySfzWithSamples fail.
        if (file.existsAsFile() && SampleLibrary::isAudioSampleFile (file))
            samples.addIfNotAlreadyThere (file);
    }

    return samples;
}
} // namespace

juce::File SampleLibrary::getDefaultRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("GuiAssets")
        .getChildFile ("Samples");
}

SampleLibrary::SampleLibrary (const juce::File& rootToUse)
    : root (rootToUse)
{
}

void SampleLibrary::createFolders() const
{
    // createDirectory succeeds on a folder that is already there, so repeated calls leave existing
    // content alone.
    root.createDirectory();

    for (const auto& name : getCategoryFolderNames())
        root.getChildFile (name).createDirectory();
}

const juce::StringArray& SampleLibrary::getCategoryFolderNames()
{
    // The position here is not the category number: "One Shots" comes first but is category 4. The
    // spelling must match the names in getCategoryFolder and getCategoryOfFolder.
    static const juce::StringArray names{ "One Shots", "Loops", "Effects", "Foley", "Drums", "Instruments" };
    return names;
}

juce::File SampleLibrary::getCategoryFolder (int category) const
{
    switch (category)
    {
        case 1:
            return root.getChildFile ("Drums");
        case 2:
            return root.getChildFile ("Instruments");
        case 3:
            return root.getChildFile ("Loops");
        case 4:
            return root.getChildFile ("One Shots");
        case 5:
            return root.getChildFile ("Foley");
        case 6:
            return root.getChildFile ("Effects");
        default:
            return root;
    }
}

// Not the inverse of getCategoryFolder: "Drums" and "Instruments" give 0. Only the exact folder
// matches, so a folder inside "Loops" gives 0 as well.
int SampleLibrary::getCategoryOfFolder (const juce::File& folder) const
{
    if (folder == root.getChildFile ("One Shots"))
        return 4;
    if (folder == root.getChildFile ("Loops"))
        return 3;
    if (folder == root.getChildFile ("Foley"))
        return 5;
    if (folder == root.getChildFile ("Effects"))
        return 6;
    return 0;
}

// Compares paths only, so the item need not exist.
bool SampleLibrary::contains (const juce::File& item) const { return item == root || item.isAChildOf (root); }

bool SampleLibrary::isAudioSampleFile (const juce::File& file)
{
    return sampleLibraryHasExtension (file, { ".wav", ".wave", ".mp3", ".flac", ".ogg", ".aiff", ".aif" });
}

bool SampleLibrary::isSupportedSampleFile (const juce::File& file)
{
    return isAudioSampleFile (file) || sampleLibraryHasExtension (file, { ".sfz", ".sf2", ".sf3" });
}

juce::Array<juce::File> SampleLibrary::findSupportedFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;

    if (! folder.isDirectory())
        return found;

    // Names the system hands over are read through the safe reader, which skips those that are
    // not valid UTF-8.
    auto children = SafeReaders::findChildFiles (folder, juce::File::findFiles, false, "*");
    // The comparison goes character by character, so "kick10.wav" comes before "kick2.wav".
    std::sort (children.begin(), children.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    for (const auto& child : children)
        if (child.existsAsFile() && isSupportedSampleFile (child))
            found.add (child);

    return found;
}

juce::Array<juce::File> SampleLibrary::copyInto (const juce::Array<juce::File>& files,
                                                 const juce::File& destination)
{
    juce::Array<juce::File> copies;
    destination.createDirectory();

    for (const auto& file : files)
    {
        if (! file.existsAsFile() || ! isSupportedSampleFile (file))
            continue;

        if (sampleLibraryHasExtension (file, { ".sfz" }))
        {
            const auto copy = copySfzWithSamples (file, destination);
            // An empty File means no copy was made, whether no sample was found or a copy failed.
            // The original then stands in, so an entry of the result can lie outside the
            // destination.
            copies.add (copy != juce::File() ? copy : file);
            continue;
        }

        // Picked right before each copy, so two sources called "kick.wav" in one call become
        // "kick.wav" and "kick2.wav".
        const auto copy = destination.getNonexistentChildFile (file.getFileNameWithoutExtension(),
                                                               file.getFileExtension(), false);

        if (file.copyFileTo (copy))
            copies.add (copy);
    }

    return copies;
}

juce::File SampleLibrary::copySfzWithSamples (const juce::File& sfz, const juce::File& destination)
{
    const auto samples = sampleLibrarySfzSamples (sfz);
    if (samples.isEmpty())
        return {};

    // The nearest folder that holds the SFZ and all its samples; below it the layout is kept.
    auto base = sfz.getParentDirectory();
    // With Kit/Sfz/a.sfz and Kit/Wav/k.wav, base climbs from Kit/Sfz to Kit. It only moves up, so
    // samples already checked stay below it, and it stops at the file system's root, whose parent
    // is itself.
    for (const auto& sample : samples)
        while (! sample.isAChildOf (base) && base.getParentDirectory() != base)
            base = base.getParentDirectory();

    const auto folder = destination.getNonexistentChildFile (sfz.getFileNameWithoutExtension(), {}, false);
    const auto copyBelow = [&] (const juce::File& file)
    {
        const auto target = folder.getChildFile (file.getRelativePathFrom (base));
        // The order matters: the target must lie inside the new folder before any directory is
        // made for it. The exists test is needed because copyFileTo replaces a file already there.
        return target.isAChildOf (folder) && target.getParentDirectory().createDirectory().wasOk() &&
               ! target.exists() && file.copyFileTo (target);
    };

    // Once one step fails, copied stays false and the remaining copies are skipped.
    bool copied = folder.createDirectory().wasOk();
    for (const auto& sample : samples)
        copied = copied && copyBelow (sample);
    copied = copied && copyBelow (sfz);

    if (! copied)
    {
        // The folder's name was free when chosen above, so this removes the partial copy and not
        // an earlier import.
        deleteWithoutFollowingLinks (folder);
        return {};
    }

    // The SFZ keeps its place below base, so it may sit in a subfolder: Sfz/a.sfz in the example
    // above.
    return folder.getChildFile (sfz.getRelativePathFrom (base));
}

bool SampleLibrary::isAcceptableName (const juce::String& name) { return isPlainPathName (name); }

// The text is fixed and not derived from the check in isAcceptableName, so a change to the
// accepted names has to be made here too.
juce::String SampleLibrary::getRefusedNameMessage()
{
    return "That name cannot be used. A name must not be empty, \".\" or \"..\", start with \"~\", "
           "or contain \"/\" or \"\\\".";
}

// exists() follows links and is false for one whose target is gone, hence the second test.
bool SampleLibrary::isTaken (const juce::File& path) { return path.exists() || path.isSymbolicLink(); }

bool SampleLibrary::deleteWithoutFollowingLinks (const juce::File& item)
{
    // Links are removed as links, and names inside that are not valid UTF-8 go too.
    return SafeReaders::deleteRecursively (item);
}
