#include "Expansion.h"

#include "ExpansionFolders.h"
#include "GUI/SafeImageReader.h"
#include "Identifiers.h"
#include "SafeReaders.h"

#include <algorithm>
#include <functional>
#include <set>

namespace
{
const juce::Identifier compatiblePluginIdKey{ "compatiblePluginId" };
const juce::Identifier productIdKey{ "kellsmarketProductId" };
const juce::Identifier marketplaceUrlKey{ "kellsmarketMarketplaceUrl" };

const juce::Identifier* const skinImagePathProperties[] = { &IDs::bgImagePath,     &IDs::stripImagePath,
                                                            &IDs::staticImagePath, &IDs::onImagePath,
                                                            &IDs::offImagePath,    &IDs::faderImagePath,
                                                            &IDs::drumImagePath };

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
                   return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
               });
}

/** Lists the files below a folder (the files of each folder before its sub-folders, both sorted),
    stopping when the visitor returns true. Sub-folders are entered only when their real location
    lies inside realRoot, and each real folder once, so a link can neither lead out nor loop. */
void walkFilesInside (const juce::File& folder, const juce::File& realRoot, std::set<juce::String>& visited,
                      const std::function<bool (const juce::File&)>& visitor, bool& stopped)
{
    const auto realFolder = findRealLocation (folder);
    if (realFolder == juce::File() || ! visited.insert (realFolder.getFullPathName()).second)
        return;

    juce::Array<juce::File> files, folders;
    for (const auto& entry : SafeReaders::findChildFiles (folder, juce::File::findFilesAndDirectories, false))
        (entry.isDirectory() ? folders : files).add (entry);

    sortByPathIgnoringCase (files);
    sortByPathIgnoringCase (folders);

    for (const auto& file : files)
        if (isInsideRealFolder (file, realRoot) && visitor (file))
        {
            stopped = true;
            return;
        }

    for (const auto& sub : folders)
    {
        if (! isInsideRealFolder (sub, realRoot))
            continue;

        walkFilesInside (sub, realRoot, visited, visitor, stopped);
        if (stopped)
            return;
    }
}

/** The last name of a stored path, with either kind of separator (skins and presets made on
    another system keep that system's paths). */
juce::String lastPathName (const juce::String& path)
{
    const auto trimmed = path.trim();
    const int cut = juce::jmax (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\'));
    return trimmed.substring (cut + 1);
}
} // namespace

//==============================================================================
bool Expansion::loadFromFolder (const juce::File& expansionFolder)
{
    loaded = false;

    if (! expansionFolder.isDirectory())
        return false;

    folder = expansionFolder;

    const auto metadataFile = folder.getChildFile (metadataFileName);
    if (! metadataFile.existsAsFile() || ! containsFile (metadataFile))
        return false;

    const auto xml = SafeReaders::parseXmlFile (metadataFile);
    if (xml == nullptr)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    metadata = tree;
    name = metadata.getProperty (IDs::expansionName, folder.getFileName()).toString();
    author = metadata.getProperty (IDs::expansionAuthor, juce::String()).toString();
    version = metadata.getProperty (IDs::expansionVersion, "1.0").toString();
    description = metadata.getProperty (IDs::expansionDescription, juce::String()).toString();
    uuid = metadata.getProperty (IDs::expansionUuid, juce::String()).toString();
    compatiblePluginId = metadata.getProperty (compatiblePluginIdKey, juce::String()).toString();
    productId = metadata.getProperty (productIdKey, juce::String()).toString();
    marketplaceUrl = metadata.getProperty (marketplaceUrlKey, juce::String()).toString();

    banner = {};
    const auto bannerFile = folder.getChildFile (bannerFileName);
    if (bannerFile.existsAsFile() && containsFile (bannerFile))
        banner = SafeImageReader::loadImageFile (bannerFile);

    loaded = true;
    return true;
}

bool Expansion::hasSkin() const
{
    const auto skin = folder.getChildFile (skinFilePath);
    return folder != juce::File() && skin.existsAsFile() && containsFile (skin);
}

juce::Array<juce::File> Expansion::getPresetFiles() const
{
    juce::Array<juce::File> files;
    const auto presets = folder.getChildFile (presetsFolderName);

    if (folder == juce::File() || ! presets.isDirectory() || ! containsFile (presets))
        return files;

    std::set<juce::String> visited;
    bool stopped = false;
    walkFilesInside (
        presets, findRealLocation (folder), visited,
        [&files] (const juce::File& file)
        {
            if (file.getFileName().matchesWildcard ("*.xml", ! juce::File::areFileNamesCaseSensitive()))
                files.add (file);
            return false;
        },
        stopped);

    sortByPathIgnoringCase (files);
    return files;
}

std::vector<juce::ValueTree> Expansion::loadPresetTrees() const { return loadPresetTrees (getPresetFiles()); }

std::vector<juce::ValueTree> Expansion::loadPresetTrees (const juce::Array<juce::File>& presetFiles)
{
    std::vector<juce::ValueTree> trees;

    for (const auto& file : presetFiles)
        if (file.existsAsFile())
            if (auto tree = readPresetFile (file); tree.isValid())
                trees.push_back (tree);

    return trees;
}

juce::ValueTree Expansion::readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    if (const auto xml = SafeReaders::parseXmlFile (file))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

juce::ValueTree Expansion::readSkin() const
{
    if (! hasSkin())
        return {};

    auto skin = readPresetFile (folder.getChildFile (skinFilePath));
    if (! skin.isValid())
        return {};

    const auto images = folder.getChildFile (skinImagesFolderPath);
    const auto realImages =
        images.isDirectory() && containsFile (images) ? findRealLocation (images) : juce::File();

    std::function<void (juce::ValueTree&)> reanchor = [&] (juce::ValueTree& node)
    {
        for (const auto* property : skinImagePathProperties)
        {
            const auto stored = node.getProperty (*property).toString();
            if (stored.isEmpty())
                continue;

            // A name such as ".." must not climb out of the images folder.
            const auto imageName = lastPathName (stored);
            if (realImages == juce::File() || ! isPlainPathName (imageName))
                continue;

            const auto candidate = images.getChildFile (imageName);
            if (candidate.existsAsFile() && isInsideRealFolder (candidate, realImages))
                node.setProperty (*property, candidate.getFullPathName(), nullptr);
        }

        for (auto child : node)
            reanchor (child);
    };

    reanchor (skin);
    return skin;
}

bool Expansion::containsFile (const juce::File& file) const
{
    return folder != juce::File() && file != juce::File() &&
           isInsideRealFolder (file, findRealLocation (folder));
}

juce::File Expansion::findFileByName (const juce::String& fileName, bool ignoreCase) const
{
    if (fileName.isEmpty() || ! folder.isDirectory())
        return {};

    juce::File found;
    std::set<juce::String> visited;
    bool stopped = false;
    walkFilesInside (
        folder, findRealLocation (folder), visited,
        [&] (const juce::File& file)
        {
            const bool matches =
                ignoreCase ? file.getFileName().equalsIgnoreCase (fileName) : file.getFileName() == fileName;
            if (! matches || ! file.existsAsFile())
                return false;

            found = file;
            return true;
        },
        stopped);

    return found;
}

juce::File Expansion::findSampleFile (const juce::String& storedPath, bool ignoreCaseInSearch) const
{
    const auto path = storedPath.trim().replaceCharacter ('\\', '/');
    if (path.isEmpty() || folder == juce::File())
        return {};

    auto inside = [this] (const juce::File& candidate)
    { return candidate.existsAsFile() && containsFile (candidate); };

    if (juce::File::isAbsolutePath (path))
    {
        if (const juce::File file (path); inside (file))
            return file;
    }
    else if (const auto file = folder.getChildFile (path); inside (file))
    {
        return file;
    }

    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    if (! isPlainPathName (fileName))
        return {};

    if (const auto file = folder.getChildFile (samplesFolderName).getChildFile (fileName); inside (file))
        return file;

    return findFileByName (fileName, ignoreCaseInSearch);
}

//==============================================================================
juce::String sanitiseExpansionFileName (const juce::String& name)
{
    auto result = name.trim();

    for (const auto* reserved = " /\\:*?\"<>|"; *reserved != 0; ++reserved)
        result = result.replaceCharacter ((juce::juce_wchar) *reserved, '_');

    return result.isEmpty() ? juce::String ("Expansion") : result;
}

juce::String sanitiseExpansionFileName (const Expansion& expansion)
{
    return sanitiseExpansionFileName (expansion.name);
}

juce::File findExpansionRoot (const juce::File& unpackedFolder)
{
    if (unpackedFolder.getChildFile (Expansion::metadataFileName).existsAsFile())
        return unpackedFolder;

    for (const auto& child : SafeReaders::findChildFiles (unpackedFolder, juce::File::findDirectories, false))
        if (child.getChildFile (Expansion::metadataFileName).existsAsFile())
            return child;

    return {};
}

juce::File makeUniqueExpansionFolder (const juce::File& expansionsFolder, const Expansion& expansion)
{
    const auto base = sanitiseExpansionFileName (expansion);
    auto candidate = expansionsFolder.getChildFile (base);

    for (int n = 2; candidate.exists() || candidate.isSymbolicLink(); ++n)
        candidate = expansionsFolder.getChildFile (base + " " + juce::String (n));

    return candidate;
}
