#include "AssetsLocation.h"

#include "AppDataLocation.h"
#include "ExpansionFolders.h"
#include "FolderProvider.h"
#include "SafeReaders.h"

#include <mutex>

namespace
{
FolderProvider& assetsFolderProvider()
{
    static FolderProvider provider;
    return provider;
}

struct StartFiles
{
    // Guards both files below; setGuiAssetsStartFiles and getGuiAssetsFolder hold it while they
    // touch them.
    std::mutex mutex;
    juce::File module, executable;
};

StartFiles& standInStartFiles()
{
    static StartFiles files;
    return files;
}

// The rule walks X and seven of its ancestors.
constexpr int assetsSearchDepth = 8;

const char* const markerFiles[] = { "default_knob.png", "default_vertfader.png", "default_onButton.png",
                                    "default_bg.png" };

bool holdsMarkerFile (const juce::File& folder)
{
    for (const auto* marker : markerFiles)
        if (folder.getChildFile (marker).existsAsFile())
            return true;

    return false;
}

bool holdsAnyFile (const juce::File& folder)
{
    return folder.isDirectory() && SafeReaders::holdsAnyChildFile (folder);
}

juce::File qualifyingNear (const juce::File& start)
{
    // An unset or missing start gives an empty File, which getGuiAssetsFolder reads as "nothing
    // near here" and moves on to its next starting point.
    if (start == juce::File() || ! start.exists())
        return {};

    const auto found = findAssetsFolderNear (start);
    return found.exists() ? found : juce::File();
}

} // namespace

void setGuiAssetsFolderProvider (std::function<juce::File()> provider)
{
    assetsFolderProvider().set (std::move (provider));
}

void setGuiAssetsStartFiles (const juce::File& moduleFile, const juce::File& executableFile)
{
    // Both files change under one lock, so a reader gets the old pair or the new pair and not one
    // file of each.
    auto& files = standInStartFiles();
    const std::lock_guard<std::mutex> lock (files.mutex);
    files.module = moduleFile;
    files.executable = executableFile;
}

bool isUsableAssetsFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    if (holdsMarkerFile (folder))
        return true;

    if (const auto images = folder.getChildFile ("Images"); images.isDirectory() && holdsMarkerFile (images))
        return true;

    // Sub-folders do not count: an empty library layout is no assets folder.
    return holdsAnyFile (folder.getChildFile ("Backgrounds")) ||
           holdsAnyFile (folder.getChildFile ("Images").getChildFile ("Backgrounds"));
}

juce::File findAssetsFolderNear (const juce::File& start)
{
    if (start == juce::File())
        return {};

    // A file starts the climb at the folder that holds it. For N.vst3/Contents/x86_64-linux/N.so,
    // level 0 is x86_64-linux and level 1 is Contents, where the Resources/Assets candidate gives
    // N.vst3/Contents/Resources/Assets.
    auto folder = start.isDirectory() ? start : start.getParentDirectory();

    for (int level = 0; level < assetsSearchDepth; ++level)
    {
        if (! folder.exists())
            return {};

        // The four layouts are tested in this order at each level before climbing, so a nearer
        // folder beats a higher one, and at the same level Assets beats Resources/Assets.
        for (const auto& candidate :
             { folder.getChildFile ("Assets"), folder.getChildFile ("Resources").getChildFile ("Assets"),
               folder.getChildFile ("KavrinoPCFinal").getChildFile ("Resources").getChildFile ("Assets"),
               folder.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("Assets") })
            if (isUsableAssetsFolder (candidate))
                return candidate;

        const auto parent = folder.getParentDirectory();
        // At the root of the file system the parent is the folder itself, so the climb ends there
        // instead of testing the root again.
        if (parent == folder)
            return {};

        folder = parent;
    }

    return {};
}

juce::File getGuiAssetsFolder()
{
    return assetsFolderProvider().get (
        []
        {
            juce::File module, executable;

            {
                auto& files = standInStartFiles();
                // The lock covers just the two copies and is released at the end of this block, so
                // the disk search below does not hold up a thread that is setting the start files.
                const std::lock_guard<std::mutex> lock (files.mutex);
                module = files.module;
                executable = files.executable;
            }

            // In a plug-in the module is the shell's own .so; in the program, the program.
            if (executable == juce::File())
                executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

            if (module == juce::File())
                module = SafeReaders::executableFile();

            // The climb needs a real file to start from, so a module path that names none is
            // replaced by the executable.
            if (! module.existsAsFile())
                module = executable;

            if (auto found = qualifyingNear (module); found != juce::File())
                return found;

            if (executable.existsAsFile())
                if (auto found = qualifyingNear (executable); found != juce::File())
                    return found;

            const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
            const auto commonData =
                juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
            const auto kavrino = userData.getChildFile ("Kavrino");
            const auto firm = userData.getChildFile ("Halvorquinte").getChildFile ("Kavrino");

            // The order is the priority: the first usable folder is returned and the later ones
            // are not looked at.
            for (const auto& candidate :
                 { kavrino.getChildFile ("Assets"),
                   commonData.getChildFile ("Application Support/Kavrino/Resources/Assets"),
                   commonData.getChildFile ("Kavrino/Resources/Assets"),
                   commonData.getChildFile ("Application Support/Kavrino/Assets"),
                   commonData.getChildFile ("Kavrino/Assets"), kavrino.getChildFile ("GuiAssets"),
                   firm.getChildFile ("Assets"), firm.getChildFile ("Resources/Assets") })
                if (isUsableAssetsFolder (candidate))
                    return candidate;

            // If GuiAssets is a folder here, it has already been refused as unusable above, so the
            // result is just a place to look. Callers have to test it before reading, as
            // resolveAssetFile and getGuiImagesFolder do with isDirectory.
            const auto userLibrary = kavrino.getChildFile ("GuiAssets");
            return userLibrary.isDirectory() ? userLibrary : kavrino.getChildFile ("Assets");
        });
}

juce::String getStoredFileName (const juce::String& storedPath)
{
    // Cuts at the last backslash, then at the last slash of what is left, so mixed separators
    // work: "Packs/Knobs\big.png" gives "big.png". A string with neither separator comes back
    // whole, and one that ends in a separator gives an empty name.
    return storedPath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
}

juce::File getGuiImagesFolder()
{
    const auto assets = getGuiAssetsFolder();
    const auto images = assets.getChildFile ("Images");

    if (images.isDirectory())
        return images;

    // Reached when there is no "Images" sub-folder. The name test keeps a missing assets folder
    // that is itself called "Images" from becoming "Images/Images".
    if (assets.isDirectory() || assets.getFileName() == "Images")
        return assets;

    return images;
}

juce::File findPlainNamedFile (const juce::File& folder, const juce::String& fileName)
{
    // The name is checked before a path is built from it, so a refused name does not reach the
    // disk.
    if (! isPlainPathName (fileName))
        return {};

    const auto file = folder.getChildFile (fileName);
    return file.existsAsFile() ? file : juce::File();
}

juce::File findFileByNameInFolder (const juce::File& folder, const juce::String& fileName,
                                   FileNameMatch match)
{
    if (fileName.isEmpty() || ! folder.isDirectory())
        return {};

    // Names are compared, not used as wildcards, so "*" or ";" in a name matches only itself;
    // a symbolic link back up the tree is not followed round.
    for (const auto& file : SafeReaders::findChildFiles (folder, juce::File::findFiles, true))
    {
        const auto name = file.getFileName();

        // The first match ends the search, so when several sub-folders hold the same name the
        // order of findChildFiles decides which file is returned.
        if (match == FileNameMatch::exact ? name == fileName : name.equalsIgnoreCase (fileName))
            return file;
    }

    return {};
}

juce::File resolveAssetFile (const juce::String& storedPath, FileNameMatch match)
{
    if (storedPath.isEmpty())
        return {};

    const auto fileName = getStoredFileName (storedPath);
    const auto assets = getGuiAssetsFolder();

    // The most exact test comes first: "Knobs\a.png" is tried as "Knobs/a.png", then as "a.png"
    // directly in the folder, then by a search below it. Searching first could return a file of
    // the same name from another sub-folder.
    if (assets.isDirectory())
    {
        // A relative path from a project stays inside the folder ("../" cannot climb out).
        if (! juce::File::isAbsolutePath (storedPath))
            if (auto relative = assets.getChildFile (storedPath.replaceCharacter ('\\', '/'));
                relative.existsAsFile() && relative.isAChildOf (assets))
                return relative;

        if (fileName.isNotEmpty())
            if (auto child = assets.getChildFile (fileName); child.existsAsFile())
                return child;

        if (auto found = findFileByNameInFolder (assets, fileName, match); found.existsAsFile())
            return found;
    }

    // This search runs even when the GUI assets folder does not exist. It goes before the stored
    // absolute path, so a copy in the application data folder is preferred to the original
    // location.
    const auto userAssets = resolveApplicationDataFolder().getChildFile ("Assets");

    if (auto found = findFileByNameInFolder (userAssets, fileName, match); found.existsAsFile())
        return found;

    // Only an absolute path names a file by itself; a relative one would depend on the working folder.
    if (juce::File::isAbsolutePath (storedPath))
        if (const juce::File stored (storedPath); stored.existsAsFile())
            return stored;

    return {};
}
