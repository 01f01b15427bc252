/*
 * Checks plug-in names, clears the output folder for an export, and installs a finished VST3
 * bundle into the first folder that takes it. A zip is unpacked into a temporary folder, and the
 * bundle found there goes through the same folder install as a bundle on disk. An installed bundle
 * is replaced only when its identity record equals the source's, whereas the output folder's
 * earlier items are removed by name alone. Failures come back as false with a text in the error or
 * report parameter.
 */
#include "Export/PluginInstaller.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/KMemoryLog.h>
#include <Parameters/KavrinoPluginInfo.h>
#include <Parameters/SafeReaders.h>
#include <Parameters/SafeZipUnpacker.h>

namespace
{
constexpr const char* cannotReplaceText = "Close any DAW/plugin scanner using it, delete it manually, or "
                                          "choose a different plugin name/folder:\n";

juce::String badNameMessage (const juce::String& name)
{
    return "The plugin name cannot be used as a file or folder name (no slashes, not \".\" or \"..\"): " +
           name;
}

bool isSameIdentity (const KavrinoPluginInfo::Data& a, const KavrinoPluginInfo::Data& b)
{
    // All four fields must agree, so a bundle of the same name from another company, or with
    // another code, counts as a different plug-in.
    return a.name == b.name && a.company == b.company && a.firstCode == b.firstCode &&
           a.secondCode == b.secondCode;
}

juce::File findBundleIn (const juce::File& folder, const juce::String& bundleName)
{
    const auto direct = folder.getChildFile (bundleName);

    if (direct.isDirectory())
        return direct;

    // Matched by hand: the wildcard search is case-sensitive on Linux.
    juce::Array<juce::File> bundles;

    for (const auto& candidate : SafeReaders::findChildFiles (folder, juce::File::findDirectories, true))
        if (candidate.getFileName().endsWithIgnoreCase (".vst3") && ! candidate.isSymbolicLink())
            bundles.add (candidate);

    // Sorted so that the choice below does not depend on the order in which the file system lists
    // the folders.
    bundles.sort();

    for (const auto& bundle : bundles)
        if (bundle.getFileName().equalsIgnoreCase (bundleName))
            return bundle;

    // Without a match by name the first bundle is taken. The caller installs it under the
    // requested name, so a package whose bundle is named differently still installs.
    return bundles.isEmpty() ? juce::File() : bundles.getFirst();
}
} // namespace

juce::String getPluginNameProblem (const juce::String& pluginName)
{
    const auto name = pluginName.trim();

    if (name.isEmpty())
        return "Plugin name is empty. Please enter a plugin name before exporting.";

    // An empty result means that the name can be used.
    return canNameFiles (name) ? juce::String() : badNameMessage (name);
}

bool readBundleIdentity (const juce::File& bundle, KavrinoPluginInfo::Data& info)
{
    const auto file =
        bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("PluginInfo.dat");

    // A real block is a few hundred bytes at most; anything huge is not one of ours.
    if (! file.existsAsFile() || file.getSize() < 20 || file.getSize() > 65536)
        return false;

    juce::MemoryBlock block;

    if (! file.loadFileAsData (block))
        return false;

    return KavrinoPluginInfo::decode (block, info);
}

void appendReportLine (juce::String& report, const juce::String& text)
{
    const auto line = text.trim();

    if (line.isEmpty())
        return;

    // Closes a last line that was left open, so the new text starts its own line: "a" plus " b "
    // becomes "a", newline, "b", newline.
    if (report.isNotEmpty() && ! report.endsWithChar ('\n'))
        report << "\n";

    report << line << "\n";
}

bool removeExistingDestination (const juce::File& path, const juce::String& displayName, juce::String& error)
{
    // A link whose target is gone does not count as existing, yet it still occupies the name,
    // hence the second test.
    if (! path.exists() && ! path.isSymbolicLink())
        return true;

    // A link to a folder is deleted as a single file, so that the link goes and the contents of
    // its target stay.
    const auto deleted = path.isDirectory() && ! path.isSymbolicLink() ? SafeReaders::deleteRecursively (path)
                                                                       : path.deleteFile();

    // What counts is that the path is gone: a delete that reports failure is still accepted when
    // nothing is left there.
    if (deleted || (! path.exists() && ! path.isSymbolicLink()))
        return true;

    error = "Destination already contains " + displayName + " and Kavrino could not replace it. " +
            cannotReplaceText + path.getFullPathName();
    return false;
}

bool isUnderProgramFiles (const juce::String& path, BundlePlatform platform)
{
    if (platform != BundlePlatform::Windows)
        return false;

    // Brings both sides to one form, as Windows paths ignore case and accept either slash:
    // "C:/Program Files/" becomes "c:\program files".
    const auto normalise = [] (juce::String text)
    {
        text = text.replaceCharacter ('/', '\\');

        while (text.endsWithChar ('\\'))
            text = text.dropLastCharacters (1);

        return text.toLowerCase();
    };

    const auto normalisedPath = normalise (path);

    for (const auto* variable :
         { "ProgramFiles", "ProgramFiles(x86)", "CommonProgramFiles", "CommonProgramFiles(x86)" })
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

        // An unset variable must be skipped: its empty text would make each path that starts with
        // a backslash, such as a network share, look like a match.
        if (value.isEmpty())
            continue;

        const auto folder = normalise (value);

        // The added separator keeps the match to whole folder names: "c:\program files\x" is
        // inside "c:\program files", but "c:\program files extra" is not.
        if (normalisedPath == folder || normalisedPath.startsWith (folder + "\\"))
            return true;
    }

    return false;
}

juce::StringArray getVst3InstallFolders (BundlePlatform platform)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The order matters, because the install stops at the first folder that works. On Linux the
    // user's own folder comes before the system ones; on Windows the common folder comes before
    // the one below LOCALAPPDATA.
    switch (platform)
    {
        case BundlePlatform::Linux:
            return { home.getChildFile (".vst3").getFullPathName(), "/usr/local/lib/vst3", "/usr/lib/vst3" };

        case BundlePlatform::MacOS:
            return { home.getChildFile ("Library/Audio/Plug-Ins/VST3").getFullPathName() };

        case BundlePlatform::Windows:
            break;
    }

    juce::StringArray folders{ "C:\\Program Files\\Common Files\\VST3" };
    const auto localAppData = juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {});

    if (localAppData.isNotEmpty())
        folders.add (localAppData + "\\Programs\\Common\\VST3");

    return folders;
}

bool prepareOutputFolder (const juce::String& pluginName, juce::File& outputFolder, bool macTarget,
                          bool windowsTarget, juce::String& error, KMemoryLog* exportLog,
                          BundlePlatform platform)
{
    const auto name = pluginName.trim();
    // Checked before any path is built, because the name decides which items are deleted further
    // down.
    const auto nameProblem = getPluginNameProblem (name);

    if (nameProblem.isNotEmpty())
    {
        error = nameProblem;
        return false;
    }

    // An empty File would put the plug-in's folder at the root of the file system.
    if (outputFolder.getFullPathName().isEmpty())
    {
        error = "No export folder was chosen.";
        return false;
    }

    // The files and folders carry the name's stem; the name itself stays the plug-in's.
    const auto stem = makeNameFileStem (name);
    // A folder already named after the plug-in is used as it is. With the stem "Foo", "/out"
    // becomes "/out/Foo" and "/out/Foo" stays, so passing the result in again does not nest it.
    const auto folder = outputFolder.getFileName() == stem ? outputFolder : outputFolder.getChildFile (stem);
    // The caller's folder is changed here, before the remaining checks, so it holds the adjusted
    // path even when a later step fails.
    outputFolder = folder;

    // Refused before anything is created or deleted.
    if (isUnderProgramFiles (folder.getFullPathName(), platform))
    {
        error =
            "The selected export folder is inside Program Files/Common Files, which Windows usually blocks "
            "for normal app writes:\n" +
            folder.getFullPathName() +
            "\n\nChoose a writable folder such as Desktop/KavrinoExports. Kavrino will still create the "
            "VST3 zip and will auto-install to the DAW VST3 folder when permissions allow.";
        return false;
    }

    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();

        if (created.failed() || ! folder.isDirectory())
        {
            error = "Could not create destination folder:\n" + folder.getFullPathName() + "\n" +
                    created.getErrorMessage();
            return false;
        }
    }

    // Only these names are cleared; other files in the folder stay. The component and the zip are
    // added just for the targets that produce them.
    juce::StringArray items{ stem + ".vst3", stem + "_Data", stem + ".rom" };

    if (macTarget)
        items.add (stem + ".component");

    if (windowsTarget)
        items.add (stem + "_VST3.zip");

    for (const auto& item : items)
    {
        const auto path = folder.getChildFile (item);

        // Stops at the first item that cannot be removed; items before it in the list are already
        // gone by then.
        if (! removeExistingDestination (path, item, error))
            return false;

        if (path.exists() && exportLog != nullptr)
            KMemoryLog::writeTagged (*exportLog, "Export",
                                     "Destination item could not be removed: " + path.getFullPathName());
    }

    return true;
}

bool installVST3IntoFolders (const juce::File& source, const juce::String& destinationName,
                             const juce::StringArray& folders, juce::File& installed, juce::String& report)
{
    // The name is joined to each folder below, and getChildFile resolves separators and "..", so
    // such a name could lead out of the install folder.
    if (! isPlainPathName (destinationName))
    {
        report = badNameMessage (destinationName);
        return false;
    }

    if (! source.exists())
    {
        report = "Source bundle missing: " + source.getFullPathName();
        return false;
    }

    KavrinoPluginInfo::Data sourceIdentity;
    // A source without a readable identity, which includes a single file, can only be installed
    // where its name is still free.
    const auto sourceHasIdentity = source.isDirectory() && readBundleIdentity (source, sourceIdentity);

    // Each folder that fails adds its reason to the report and the next one is tried. The report
    // is not cleared on success, so it can then hold lines about earlier folders.
    for (const auto& folderPath : folders)
    {
        if (folderPath.isEmpty())
            continue;

        // A folder of another platform's layout cannot be made here.
        if (! juce::File::isAbsolutePath (folderPath))
        {
            appendReportLine (report, "Could not create " + folderPath);
            continue;
        }

        const juce::File folder (folderPath);

        if (! folder.isDirectory() && (folder.createDirectory().failed() || ! folder.isDirectory()))
        {
            appendReportLine (report, "Could not create " + folderPath);
            continue;
        }

        const auto destination = folder.getChildFile (destinationName);
        const auto replacing = destination.exists() || destination.isSymbolicLink();

        if (replacing)
        {
            KavrinoPluginInfo::Data existing;

            // A link is never replaced, and neither is a bundle whose identity is unreadable or
            // different. That folder is passed over with its contents untouched.
            if (! sourceHasIdentity || destination.isSymbolicLink() ||
                ! readBundleIdentity (destination, existing) || ! isSameIdentity (existing, sourceIdentity))
            {
                appendReportLine (report,
                                  "Destination already contains " + destination.getFileName() +
                                      ", which is not an earlier export of this plugin, so Kavrino left "
                                      "it alone. Remove or rename it, or choose a different plugin name:\n" +
                                      destination.getFullPathName());
                continue;
            }
        }

        // Copied beside the destination first, so a failed copy leaves the installed bundle whole.
        const auto staging =
            folder.getNonexistentChildFile ("." + destinationName + "-installing", {}, false);
        const auto copied =
            source.isDirectory() ? SafeReaders::copyFolder (source, staging) : source.copyFileTo (staging);

        if (! copied)
        {
            // A failed copy may have left part of the bundle behind.
            SafeReaders::deleteRecursively (staging);
            appendReportLine (report, "Could not copy to " + destination.getFullPathName());
            continue;
        }

        juce::File previous;

        if (replacing)
        {
            // The old bundle is set aside instead of deleted, so it can be put back if the new one
            // cannot take its place.
            previous = folder.getNonexistentChildFile ("." + destinationName + "-replaced", {}, false);

            if (! destination.moveFileTo (previous))
            {
                SafeReaders::deleteRecursively (staging);
                appendReportLine (report, "Destination already contains " + destination.getFileName() +
                                              " and Kavrino could not replace it. " + cannotReplaceText +
                                              destination.getFullPathName());
                continue;
            }
        }

        if (! staging.moveFileTo (destination))
        {
            // Set only when a bundle was moved aside; with a free destination there is nothing to
            // restore.
            if (previous != juce::File())
                previous.moveFileTo (destination);

            SafeReaders::deleteRecursively (staging);
            appendReportLine (report, "Could not copy to " + destination.getFullPathName());
            continue;
        }

        // The old bundle is deleted only now that the new one is in place. The result is not
        // checked, so a leftover does not turn the install into a failure.
        if (previous != juce::File())
            SafeReaders::deleteRecursively (previous);

        installed = destination;
        return true;
    }

    // Text in the report already explains the failure. It is blank when the list was empty or held
    // only empty entries, and then the general message is set.
    if (report.trim().isNotEmpty())
        return false;

    report = "No DAW VST3 install folder was available.";
    return false;
}

bool installVST3ToDawFolders (const juce::File& source, const juce::String& destinationName,
                              juce::File& installed, juce::String& report, BundlePlatform platform)
{
    return installVST3IntoFolders (source, destinationName, getVst3InstallFolders (platform), installed,
                                   report);
}

bool installVST3FromZipIntoFolders (const juce::File& zip, const juce::String& pluginName,
                                    const juce::StringArray& folders, juce::File& installed,
                                    juce::String& report)
{
    if (! canNameFiles (pluginName))
    {
        report = badNameMessage (pluginName);
        return false;
    }

    if (! zip.existsAsFile())
    {
        report = "VST3 zip missing: " + zip.getFullPathName();
        return false;
    }

    // A name that does not exist yet, so the unpacked files do not mix with those of another
    // install and the folder can be deleted whole afterwards.
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("KavrinoVST3Install", {}, true);

    if (temporary.createDirectory().failed() || ! temporary.isDirectory())
    {
        report = "Could not create temporary install folder: " + temporary.getFullPathName();
        return false;
    }

    auto result = false;

    if (SafeZipUnpacker::unpack (zip, temporary).failed())
    {
        report = "Could not unpack VST3 package for auto-install.";
    }
    else
    {
        // The installed name comes from the plug-in's name, not from the package, and uses the
        // same stem as prepareOutputFolder.
        const auto bundleName = makeNameFileStem (pluginName) + ".vst3";
        const auto bundle = findBundleIn (temporary, bundleName);

        if (bundle.isDirectory())
            result = installVST3IntoFolders (bundle, bundleName, folders, installed, report);
        else
            report = "Could not find a .vst3 bundle inside the package.";
    }

    // Reached after success and failure alike, so nothing above may return once the folder exists.
    // The bundle has been copied out by now, and installed points to that copy.
    SafeReaders::deleteRecursively (temporary);
    return result;
}

bool installVST3FromZip (const juce::File& zip, const juce::String& pluginName, juce::File& installed,
                         juce::String& report, BundlePlatform platform)
{
    return installVST3FromZipIntoFolders (zip, pluginName, getVst3InstallFolders (platform), installed,
                                          report);
}
