#include "App/ProjectVersionSnapshots.h"

#include "Parameters/ExpansionFolders.h"

namespace
{
constexpr const char* versionsFolderName = "Kavrino Versions";
constexpr const char* readmeName = "README.txt";
constexpr const char* readmeText =
    "Kavrino project versions are automatic snapshots created before a project file is "
    "overwritten.\nOpen any .kvrno file in this folder to recover that saved state.\n";

// Far more saves with one reason than fit into one second; past it the snapshot is
// skipped rather than searching on without end.
constexpr int maximumNameNumber = 10000;

/** The first name in the folder that nothing uses yet: "<base>.kvrno", then with 2, 3, ...
    appended (after an underscore when the base ends in a digit). */
juce::File firstFreeSnapshotFile (const juce::File& folder, const juce::String& base)
{
    auto candidate = folder.getChildFile (base + ".kvrno");

    if (! candidate.exists())
        return candidate;

    const auto separator = juce::CharacterFunctions::isDigit (base.getLastCharacter()) ? "_" : "";

    for (int number = 2; number <= maximumNameNumber; ++number)
    {
        candidate = folder.getChildFile (base + separator + juce::String (number) + ".kvrno");

        if (! candidate.exists())
            return candidate;
    }

    return {};
}
} // namespace

juce::String filterSnapshotReason (const juce::String& reason)
{
    const auto kept =
        reason.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    return kept.isEmpty() ? juce::String ("save") : kept;
}

juce::File getProjectVersionsFolder (const juce::File& projectFile)
{
    const auto name = projectFile.getFileNameWithoutExtension();

    if (! isPlainPathName (name))
        return {};

    return projectFile.getParentDirectory().getChildFile (versionsFolderName).getChildFile (name);
}

juce::File createVersionSnapshotAt (const juce::File& projectFile, const juce::String& reason,
                                    juce::Time time)
{
    if (! projectFile.existsAsFile())
        return {};

    const auto folder = getProjectVersionsFolder (projectFile);

    if (folder == juce::File() || ! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return {};

    const auto base = time.formatted ("%Y%m%d-%H%M%S") + "-" + filterSnapshotReason (reason);
    auto snapshot = firstFreeSnapshotFile (folder, base);

    // The target is a new name in the versions folder, so a failed copy (which removes its
    // own partial output) can only lose this snapshot.
    if (snapshot != juce::File() && snapshot.getParentDirectory() == folder && ! snapshot.exists())
    {
        if (! projectFile.copyFileTo (snapshot))
            snapshot = juce::File();
    }
    else
    {
        snapshot = juce::File();
    }

    const auto readme = folder.getChildFile (readmeName);

    if (! readme.existsAsFile())
        readme.replaceWithText (readmeText, false, false, "\r\n");

    return snapshot;
}

void createVersionSnapshot (const juce::File& projectFile, const juce::String& reason)
{
    createVersionSnapshotAt (projectFile, reason, juce::Time::getCurrentTime());
}
