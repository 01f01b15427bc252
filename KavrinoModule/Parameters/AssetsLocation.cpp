#include "AssetsLocation.h"

#include "AppDataLocation.h"
#include "ExpansionFolders.h"
#include "FolderProvider.h"
#include "SafeReaders.h"

namespace
{
FolderProvider& assetsFolderProvider()
{
    static FolderProvider provider;
    return provider;
}
} // namespace

void setGuiAssetsFolderProvider (std::function<juce::File()> provider)
{
    assetsFolderProvider().set (std::move (provider));
}

juce::File getGuiAssetsFolder()
{
    return assetsFolderProvider().get (
        []
        {
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                .getChildFile ("Kavrino")
                .getChildFile ("Assets");
        });
}

juce::String getStoredFileName (const juce::String& storedPath)
{
    return storedPath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
}

juce::File getGuiImagesFolder()
{
    const auto assets = getGuiAssetsFolder();
    const auto images = assets.getChildFile ("Images");

    if (images.isDirectory())
        return images;

    if (assets.isDirectory() || assets.getFileName() == "Images")
        return assets;

    return images;
}

juce::File findPlainNamedFile (const juce::File& folder, const juce::String& fileName)
{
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

    const auto userAssets = resolveApplicationDataFolder().getChildFile ("Assets");

    if (auto found = findFileByNameInFolder (userAssets, fileName, match); found.existsAsFile())
        return found;

    // Only an absolute path names a file by itself; a relative one would depend on the working folder.
    if (juce::File::isAbsolutePath (storedPath))
        if (const juce::File stored (storedPath); stored.existsAsFile())
            return stored;

    return {};
}
