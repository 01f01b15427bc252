/*
 * Loads, searches, edits and prepares for packaging an expansion, which is a folder holding a
 * metadata file, presets, samples, a skin and a banner. loadFromFolder sets the folder that the
 * other members work from, and keeps the parsed metadata tree so that saveMetadata can update it
 * in place. Lookups resolve links and accept a file only when its real location lies inside the
 * expansion, so stored paths from another system are matched again by file name. Writes of XML,
 * banner and manifest go through replaceFileWith, which swaps in a finished temporary file. The
 * free functions turn typed names into file names, choose unused folder names, and copy or zip
 * content without following links found inside the expansion.
 */
#include "Expansion.h"

#include "ExpansionFolders.h"
#include "GUI/SafeImageReader.h"
#include "GuiImagePaths.h"
#include "Identifiers.h"
#include "SafeReaders.h"

#include <System/JsonEscaping.h>
#include <System/ZipPackageWriter.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

namespace
{
// These property names are part of the stored metadata format: loadFromFolder, saveMetadata and
// createExpansionFolder share them, and changing one would make existing files lose that value on
// load.
const juce::Identifier compatiblePluginIdKey{ "compatiblePluginId" };
const juce::Identifier productIdKey{ "kellsmarketProductId" };
const juce::Identifier marketplaceUrlKey{ "kellsmarketMarketplaceUrl" };

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   // Paths that differ only in case, such as "A.xml" and "a.xml", compare equal
                   // here, and std::sort may leave equal items in either order. The case-sensitive
                   // second comparison gives them a fixed one.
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
    // The visited set holds real paths, so a folder reached once directly and once through a link
    // counts as the same folder. An empty result means the location could not be resolved, and the
    // folder is skipped.
    const auto realFolder = findRealLocation (folder);
    if (realFolder == juce::File() || ! visited.insert (realFolder.getFullPathName()).second)
        return;

    juce::Array<juce::File> files, folders;
    for (const auto& entry : SafeReaders::findChildFiles (folder, juce::File::findFilesAndDirectories, false))
        (entry.isDirectory() ? folders : files).add (entry);

    sortByPathIgnoringCase (files);
    sortByPathIgnoringCase (folders);

    // Files are checked one by one as well, because a link inside an accepted folder can still
    // point outside realRoot.
    for (const auto& file : files)
        if (isInsideRealFolder (file, realRoot) && visitor (file))
        {
            // The flag is shared by reference through the whole recursion, so each calling level
            // sees it and returns without visiting its remaining sub-folders.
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
    // Without a separator both searches give -1, so the cut below starts at 0 and keeps the whole
    // text. For "C:\Skins\knob.png" the last separator is at 8 and "knob.png" remains; a path
    // ending in a separator gives an empty name.
    const int cut = juce::jmax (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\'));
    return trimmed.substring (cut + 1);
}

/** True for a plain file: not a link, a folder, a device or a pipe (reading a pipe would block).
    With followLink, a link to a plain file counts as one. */
bool isRegularFile (const juce::File& file, bool followLink = false)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    struct stat info;
    // getFullPathName returns a reference to the string held by the File, so the raw pointer stays
    // valid as long as the argument does.
    const auto path = file.getFullPathName().toRawUTF8();
    // lstat describes the link itself, so S_ISREG fails for a link, while stat describes what the
    // link points to.
    return (followLink ? stat (path, &info) : lstat (path, &info)) == 0 && S_ISREG (info.st_mode);
#else
    return file.existsAsFile() && (followLink || ! file.isSymbolicLink());
#endif
}

/** Lower-cases A-Z only: the C library's lower-casing follows the locale, and a product id must
    come out the same on every machine. */
juce::String asciiLowerCase (const juce::String& text)
{
    // Characters outside A-Z pass through unchanged, so "ÉCHO Pad" becomes "École"-style mixed
    // text only in its ASCII part: "Écho pad" keeps its capital É.
    juce::String result;
    for (auto c : text)
        result << juce::String::charToString (c >= 'A' && c <= 'Z' ? (juce::juce_wchar) (c + ('a' - 'A'))
                                                                   : c);
    return result;
}

/** Writes through a temporary file beside the target, so a link at the target is replaced rather
    than written through and a failed write keeps the old file. */
bool replaceFileWith (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    if (target.isDirectory())
        return false;

    // The temporary file is deleted when this object goes out of scope, so the early returns below
    // leave neither a partial file nor a changed target.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner block closes the stream before the temporary file is moved over the target; an
        // open file cannot be replaced on every platform.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk() || ! write (out))
            return false;

        // Up to 16384 bytes may still sit in the buffer, so a full disk can show up only at this
        // flush. The status is therefore read after it, not before.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool writeXmlFile (const juce::File& target, const juce::ValueTree& tree)
{
    // An invalid tree yields no XML, and the existing target is then left untouched.
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;

    return replaceFileWith (target,
                            [&xml] (juce::OutputStream& out)
                            {
                                // writeTo reports nothing itself, so the callback returns true and
                                // a failed write is caught by the stream status check in
                                // replaceFileWith.
                                xml->writeTo (out);
                                return true;
                            });
}

/** presetName of the preset file in a folder, or nothing when there is no readable preset. */
std::optional<juce::String> storedPresetName (const juce::File& presetFolder)
{
    // A linked preset.xml counts as unreadable here. A readable preset without a name gives an
    // empty string, which findPresetFolderFor must be able to tell apart from no readable preset.
    const auto file = presetFolder.getChildFile ("preset.xml");
    if (! isRegularFile (file))
        return std::nullopt;

    const auto tree = Expansion::readPresetFile (file);
    if (! tree.isValid())
        return std::nullopt;

    return tree.getProperty (IDs::presetName).toString();
}
} // namespace

//==============================================================================
bool Expansion::loadFromFolder (const juce::File& expansionFolder)
{
    // Cleared first so that every early return below leaves the object marked as not loaded, even
    // if an earlier load had succeeded.
    loaded = false;

    if (! expansionFolder.isDirectory())
        return false;

    // Must be set before the checks below, because containsFile measures against this member.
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

    // The whole tree is kept, not just the fields copied from it, so properties unknown to this
    // class survive a later saveMetadata.
    metadata = tree;
    // The defaults apply only when a property is missing: a file without a name shows its folder
    // name, while a stored empty name stays empty.
    name = metadata.getProperty (IDs::expansionName, folder.getFileName()).toString();
    author = metadata.getProperty (IDs::expansionAuthor, juce::String()).toString();
    version = metadata.getProperty (IDs::expansionVersion, "1.0").toString();
    description = metadata.getProperty (IDs::expansionDescription, juce::String()).toString();
    uuid = metadata.getProperty (IDs::expansionUuid, juce::String()).toString();
    compatiblePluginId = metadata.getProperty (compatiblePluginIdKey, juce::String()).toString();
    productId = metadata.getProperty (productIdKey, juce::String()).toString();
    marketplaceUrl = metadata.getProperty (marketplaceUrlKey, juce::String()).toString();

    // Reset first so that reloading an expansion whose banner has gone does not keep the old
    // picture. A missing or unreadable banner does not make the load fail.
    banner = {};
    const auto bannerFile = folder.getChildFile (bannerFileName);
    if (bannerFile.existsAsFile() && containsFile (bannerFile))
        banner = SafeImageReader::loadImageFile (bannerFile);

    loaded = true;
    return true;
}

// A skin file that is a link leading out of the expansion counts as no skin, and readSkin relies
// on this check before it reads.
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
    // The walk starts in the presets folder but is bounded by the real expansion folder, so a link
    // from there to another folder of the same expansion is still followed.
    walkFilesInside (
        presets, findRealLocation (folder), visited,
        [&files] (const juce::File& file)
        {
            if (file.getFileName().matchesWildcard ("*.xml", ! juce::File::areFileNamesCaseSensitive()))
                files.add (file);
            // Returning false keeps the walk going, since all matches are wanted and not just the
            // first.
            return false;
        },
        stopped);

    // The walk lists a folder's own files before its sub-folders, giving "b.xml" before
    // "a/preset.xml". Sorting by full path puts "a/preset.xml" first.
    sortByPathIgnoringCase (files);
    return files;
}

std::vector<juce::ValueTree> Expansion::loadPresetTrees() const { return loadPresetTrees (getPresetFiles()); }

// Files that are missing or cannot be parsed are dropped, so the result may be shorter than the
// input and its positions need not match those of the files.
std::vector<juce::ValueTree> Expansion::loadPresetTrees (const juce::Array<juce::File>& presetFiles)
{
    std::vector<juce::ValueTree> trees;

    for (const auto& file : presetFiles)
        if (file.existsAsFile())
            if (auto tree = readPresetFile (file); tree.isValid())
                trees.push_back (tree);

    return trees;
}

// Returns an invalid tree for a missing or unparsable file. It does not test whether the file
// belongs to an expansion; that is left to the callers, such as getPresetFiles and hasSkin.
juce::ValueTree Expansion::readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    if (const auto xml = SafeReaders::parseXmlFile (file))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

// Points image paths in the loaded skin at this expansion's own images folder. A stored
// "C:\Old\knob.png" becomes the full path of "knob.png" in that folder if such a file exists
// there; otherwise the stored path stays. Only the returned tree changes, not the skin file.
juce::ValueTree Expansion::readSkin() const
{
    if (! hasSkin())
        return {};

    auto skin = readPresetFile (folder.getChildFile (skinFilePath));
    if (! skin.isValid())
        return {};

    const auto images = folder.getChildFile (skinImagesFolderPath);
    // An empty File here means there is no usable images folder, and the loop below then leaves
    // every stored path as it is.
    const auto realImages =
        images.isDirectory() && containsFile (images) ? findRealLocation (images) : juce::File();

    // A std::function rather than auto, because the lambda has to call itself by name to descend
    // into the child nodes.
    std::function<void (juce::ValueTree&)> reanchor = [&] (juce::ValueTree& node)
    {
        for (const auto& property : getGuiImagePathProperties())
        {
            const auto stored = node.getProperty (property).toString();
            if (stored.isEmpty())
                continue;

            // A name such as ".." must not climb out of the images folder.
            const auto imageName = lastPathName (stored);
            if (realImages == juce::File() || ! isPlainPathName (imageName))
                continue;

            const auto candidate = images.getChildFile (imageName);
            // The limit is the images folder, not the whole expansion, so a link from it to a file
            // elsewhere is not taken.
            if (candidate.existsAsFile() && isInsideRealFolder (candidate, realImages))
                node.setProperty (property, candidate.getFullPathName(), nullptr);
        }

        // A ValueTree is a handle to shared data, so setting properties through this copy changes
        // the skin itself.
        for (auto child : node)
            reanchor (child);
    };

    reanchor (skin);
    return skin;
}

// The expansion folder is resolved as well as the file, so an expansion that is itself reached
// through a link still contains its own files.
bool Expansion::containsFile (const juce::File& file) const
{
    return folder != juce::File() && file != juce::File() &&
           isInsideRealFolder (file, findRealLocation (folder));
}

// Returns the first match in walk order. A file in the expansion folder wins over one in a
// sub-folder, and since the walk goes depth first, "A/Z/kick.wav" wins over "B/kick.wav".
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

// Tries the stored path itself, then its file name in the samples folder, then that name anywhere
// in the expansion. On Linux "D:\Kits\Snare.wav" becomes "D:/Kits/Snare.wav", which is not
// absolute there and is normally not found as a relative path, so "Snare.wav" is looked up by
// name.
juce::File Expansion::findSampleFile (const juce::String& storedPath, bool ignoreCaseInSearch) const
{
    const auto path = storedPath.trim().replaceCharacter ('\\', '/');
    if (path.isEmpty() || folder == juce::File())
        return {};

    auto inside = [this] (const juce::File& candidate)
    { return candidate.existsAsFile() && containsFile (candidate); };

    if (juce::File::isAbsolutePath (path))
    {
        // An absolute path is accepted only if it leads into this expansion. One that points
        // elsewhere falls through to the search by name, even if the file exists.
        if (const juce::File file (path); inside (file))
            return file;
    }
    else if (const auto file = folder.getChildFile (path); inside (file))
    {
        return file;
    }

    // Without a "/" the whole path is the file name. The check below keeps a name such as ".."
    // from being joined to a folder.
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    if (! isPlainPathName (fileName))
        return {};

    if (const auto file = folder.getChildFile (samplesFolderName).getChildFile (fileName); inside (file))
        return file;

    // Only this last search can be told to ignore case; the direct lookups above follow the file
    // system's own rules.
    return findFileByName (fileName, ignoreCaseInSearch);
}

bool Expansion::saveMetadata (const juce::String& newName, const juce::String& newAuthor,
                              const juce::String& newVersion, const juce::String& newDescription,
                              const juce::String& newCompatiblePluginId, const juce::String& newProductId,
                              const juce::String& newMarketplaceUrl)
{
    // The fields and the tree are updated before anything is written, so they hold the new values
    // even when the write fails and false is returned.
    name = newName;
    author = newAuthor;
    version = newVersion;
    description = newDescription;
    compatiblePluginId = newCompatiblePluginId;
    productId = newProductId;
    marketplaceUrl = newMarketplaceUrl;

    // An object that was never loaded starts a new tree here; a loaded one keeps its other
    // properties.
    if (! metadata.isValid())
        metadata = juce::ValueTree (IDs::EXPANSION);

    metadata.setProperty (IDs::expansionName, name, nullptr);
    metadata.setProperty (IDs::expansionAuthor, author, nullptr);
    metadata.setProperty (IDs::expansionVersion, version, nullptr);
    metadata.setProperty (IDs::expansionDescription, description, nullptr);
    metadata.setProperty (compatiblePluginIdKey, compatiblePluginId, nullptr);
    metadata.setProperty (productIdKey, productId, nullptr);
    metadata.setProperty (marketplaceUrlKey, marketplaceUrl, nullptr);

    // An id is made only when none is stored, so editing the metadata never changes the identity
    // of an existing expansion.
    if (metadata.getProperty (IDs::expansionUuid).toString().isEmpty())
        metadata.setProperty (IDs::expansionUuid, makeExpansionUuid(), nullptr);

    uuid = metadata.getProperty (IDs::expansionUuid).toString();
    return writeMetadataFile();
}

// Writes the tree and not the member fields, so a field changed directly reaches the file only
// after saveMetadata has copied it over.
bool Expansion::writeMetadataFile()
{
    if (! folder.isDirectory() || ! metadata.isValid())
        return false;

    return writeXmlFile (folder.getChildFile (metadataFileName), metadata);
}

// Writes the file only. The banner member keeps its old image until it is set or loadFromFolder
// runs again.
bool Expansion::writeBanner (const juce::Image& image)
{
    if (! image.isValid() || ! folder.isDirectory())
        return false;

    return replaceFileWith (folder.getChildFile (bannerFileName),
                            [&image] (juce::OutputStream& out)
                            {
                                juce::PNGImageFormat png;
                                return png.writeImageToStream (image, out);
                            });
}

// Chooses a folder without creating it. "Warm Pad.xml" gives "Warm_Pad"; if that folder holds a
// preset with another name, "Warm_Pad_2" is tried next, and so on. An empty File means the name
// cannot be used.
juce::File Expansion::findPresetFolderFor (const juce::ValueTree& preset,
                                           const juce::String& presetFileName) const
{
    auto base = presetFileName;
    if (base.endsWithIgnoreCase (".xml"))
        base = base.dropLastCharacters (4);

    if (base.trim().isEmpty())
        base = preset.getProperty (IDs::presetName, "Preset").toString();

    const auto folderName = sanitisePresetFileName (base);
    if (folder == juce::File() || ! isPlainPathName (folderName) ||
        checkExpansionFileName (folderName).isNotEmpty())
        return {};

    const auto presets = folder.getChildFile (presetsFolderName);
    const auto presetName = preset.getProperty (IDs::presetName).toString();

    // A folder is taken over only when it holds this very preset, or none yet (its samples may
    // have been copied in first); anything else keeps its folder.
    auto usable = [&presetName] (const juce::File& candidate)
    {
        // Tested before exists(), which follows links and would report a broken link as a free
        // name.
        if (candidate.isSymbolicLink())
            return false;
        if (! candidate.exists())
            return true;
        if (! candidate.isDirectory())
            return false;

        const auto presetFile = candidate.getChildFile ("preset.xml");
        // A broken link named preset.xml does not exist by the first test, so the second is needed
        // to keep the folder from being treated as empty.
        if (! presetFile.exists() && ! presetFile.isSymbolicLink())
            return true;

        // A preset that cannot be read gives no value, so its folder counts as taken and its file
        // is not overwritten.
        const auto stored = storedPresetName (candidate);
        return stored.has_value() && *stored == presetName;
    };

    auto candidate = presets.getChildFile (folderName);
    for (int n = 2; ! usable (candidate); ++n)
        candidate = presets.getChildFile (folderName + "_" + juce::String (n));

    return candidate;
}

// Writes the preset as preset.xml in a folder of its own, replacing the file when
// findPresetFolderFor returns the folder of a preset with the same name. The error pointer may be
// null and is set only on failure.
bool Expansion::addPresetFile (const juce::ValueTree& preset, const juce::String& presetFileName,
                               juce::String* error)
{
    const auto fail = [error] (const juce::String& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    if (! preset.isValid())
        return fail ("There is no preset to write.");

    if (! folder.isDirectory())
        return fail ("The expansion folder is missing.");

    const auto presets = folder.getChildFile (presetsFolderName);
    // A presets folder that does not exist yet is accepted, because creating the preset's folder
    // below also creates its parents.
    if (presets.isSymbolicLink() || (presets.exists() && ! containsFile (presets)))
        return fail ("The expansion's Presets folder leads out of the expansion.");

    const auto presetFolder = findPresetFolderFor (preset, presetFileName);
    // The specific message applies when the given file name is at fault. If the name came from the
    // preset's own property, that check can pass, and the general message is used.
    if (presetFolder == juce::File())
        return fail (checkExpansionFileName (presetFileName).isNotEmpty()
                         ? checkExpansionFileName (presetFileName)
                         : juce::String ("The preset name cannot be used as a folder name."));

    if (presetFolder.createDirectory().failed() || ! presetFolder.isDirectory())
        return fail ("Could not create the preset folder " + presetFolder.getFullPathName());

    if (! writeXmlFile (presetFolder.getChildFile ("preset.xml"), preset))
        return fail ("Could not write the preset file in " + presetFolder.getFullPathName());

    return true;
}

void Expansion::writeExpansionMarketplaceManifest (const juce::File& package) const
{
    // Every string value goes through this helper, which adds the quotes and the escaping, because
    // the JSON is assembled by hand and a quote in a description would otherwise end the string
    // early.
    const auto text = [] (const juce::String& value) { return "\"" + escapeJsonString (value) + "\""; };

    // No member field holds this value, so it is read straight from the metadata tree. It is
    // separate from productId.
    const auto pluginProductId =
        metadata.isValid() ? metadata.getProperty ("compatiblePluginProductId").toString() : juce::String();

    juce::String json;
    json << "{"
         << "\"title\": " << text (name)
         << ", \"source_product_id\": " << text (asciiLowerCase (sanitiseExpansionFileName (name)))
         << ", \"product_type\": " << text ("expansions")
         << ", \"short_description\": " << text (description.substring (0, 140))
         << ", \"description\": " << text (description) << ", \"price\": 0"
         << ", \"version\": " << text (version)
         << ", \"compatibility\": {\"kavrino_plugin_id\": " << text (compatiblePluginId)
         << ", \"kellsmarket_product_id\": " << text (pluginProductId) << "}"
         << ", \"kavrino_expansion\": {\"compatible_plugin_id\": " << text (compatiblePluginId)
         << ", \"compatible_plugin_product_id\": " << text (pluginProductId)
         << ", \"expansion_uuid\": " << text (uuid) << ", \"package_format\": " << text ("kvexp") << "}"
         << ", \"tags\": [" << text ("kavrino") << ", " << text ("expansion") << "]}"
         << "\r\n";

    const auto manifest = package.withFileExtension (".kellsmarket.json");
    // The length is given in UTF-8 bytes, since a character count would cut off the end of any
    // text containing non-ASCII characters.
    replaceFileWith (manifest, [&json] (juce::OutputStream& out)
                     { return out.write (json.toRawUTF8(), json.getNumBytesAsUTF8()); });
}

//==============================================================================
juce::String makeExpansionUuid()
{
    for (;;)
    {
        // About one in a thousand reads as a number with a huge exponent ("12e1234567890..."),
        // which the XML reader refuses, and the expansion would vanish from the list.
        const auto uuid = juce::Uuid().toString();
        // The probe places the id in an attribute, as the metadata file does, so the same parser
        // decides. The id is plain hexadecimal and needs no escaping.
        if (SafeReaders::parseXml ("<U v=\"" + uuid + "\"/>") != nullptr)
            return uuid;
    }
}

// Replaces each reserved character one for one without merging, so "Pads: Vol 1" becomes
// "Pads__Vol_1". An empty name becomes "Expansion". Results such as ".." can still come out, which
// is why createExpansionFolder also calls checkExpansionFileName.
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

juce::String sanitisePresetFileName (const juce::String& name)
{
    auto result = name.trim();
    if (result.isEmpty())
        return "Preset";

    for (const auto* reserved = " /\\:*?\"<>|"; *reserved != 0; ++reserved)
        result = result.replaceCharacter ((juce::juce_wchar) *reserved, '_');

    // One pass is not enough, because three underscores become two, and a second pass is needed to
    // reach one.
    while (result.contains ("__"))
        result = result.replace ("__", "_");

    result = result.trimCharactersAtStart ("_").trimCharactersAtEnd ("_");
    return result.isEmpty() ? juce::String ("Preset") : result.substring (0, 80);
}

// Returns an empty string for a usable name, otherwise the message to show. Both forms are checked
// because they can differ: "_~pad" passes as an expansion name, but the preset form strips the
// underscore and leaves "~pad".
juce::String checkExpansionFileName (const juce::String& typedName)
{
    // Outside Windows, JUCE treats a path starting with "~" as absolute, so getChildFile would
    // leave the parent folder, just as it would with "..".
    const auto refused = [] (const juce::String& form)
    { return form == "." || form == ".." || form.startsWithChar ('~'); };

    if (refused (sanitiseExpansionFileName (typedName)) || refused (sanitisePresetFileName (typedName)))
        return "The name \"" + typedName.trim() +
               "\" cannot be used as a file name. Choose a name that is not \".\" or \"..\" and does not "
               "start with \"~\".";

    return {};
}

juce::File createExpansionFolder (const juce::File& parent, const juce::String& name,
                                  const juce::String& author, const juce::String& version,
                                  const juce::String& description, const juce::String& compatiblePluginId,
                                  const juce::String& productId, const juce::String& marketplaceUrl)
{
    const auto base = sanitiseExpansionFileName (name);
    if (parent == juce::File() || checkExpansionFileName (name).isNotEmpty() || ! isPlainPathName (base))
        return {};

    // A taken name gets the import's numbering: an installed expansion.xml is never overwritten.
    auto folder = parent.getChildFile (base);
    // The link test catches broken links, which exists() reports as missing. If "Pads" is taken,
    // "Pads 2" is tried next.
    for (int n = 2; folder.exists() || folder.isSymbolicLink(); ++n)
        folder = parent.getChildFile (base + " " + juce::String (n));

    folder.createDirectory();
    for (const auto* sub : { Expansion::presetsFolderName, Expansion::samplesFolderName, "GUI",
                             Expansion::skinImagesFolderPath })
        folder.getChildFile (sub).createDirectory();

    juce::ValueTree tree (IDs::EXPANSION);
    // The name is stored as typed; only the folder uses the sanitised form.
    tree.setProperty (IDs::expansionName, name, nullptr);
    tree.setProperty (IDs::expansionAuthor, author, nullptr);
    tree.setProperty (IDs::expansionVersion, version, nullptr);
    tree.setProperty (IDs::expansionDescription, description, nullptr);
    tree.setProperty (IDs::expansionUuid, makeExpansionUuid(), nullptr);
    tree.setProperty (compatiblePluginIdKey, compatiblePluginId, nullptr);
    tree.setProperty (productIdKey, productId, nullptr);
    tree.setProperty (marketplaceUrlKey, marketplaceUrl, nullptr);

    writeXmlFile (folder.getChildFile (Expansion::metadataFileName), tree);
    return folder;
}

// If "kick.wav" is taken by different content, "kick_2.wav" is tried next, and an identical file
// found on the way is returned without copying. The caller must use the returned name, which may
// differ from the source's. An empty File means nothing was copied.
juce::File copyIntoFolderReusingIdentical (const juce::File& source, const juce::File& folder)
{
    // The source may be a link to a plain file, as its content is what gets copied; the candidates
    // below may not be links.
    if (! isRegularFile (source, true) || ! folder.isDirectory() || ! isPlainPathName (source.getFileName()))
        return {};

    const auto stem = source.getFileNameWithoutExtension();
    const auto extension = source.getFileExtension();

    for (int n = 1;; ++n)
    {
        const auto candidate =
            folder.getChildFile (n == 1 ? source.getFileName() : stem + "_" + juce::String (n) + extension);

        if (! candidate.exists() && ! candidate.isSymbolicLink())
        {
            if (source.copyFileTo (candidate))
                return candidate;

            // Removes whatever a failed copy left behind, so that a later call does not find a
            // partial file under this name.
            SafeReaders::deleteRecursively (candidate);
            return {};
        }

        // A link is never reused nor written through: it could lead anywhere.
        if (isRegularFile (candidate) && candidate.getSize() == source.getSize() &&
            candidate.hasIdenticalContentTo (source))
            return candidate;
    }
}

// The root stays the same through the recursion while current descends, so entry names keep their
// full relative path: "Presets/a.xml" under rootName "Pads" is stored as "Pads/Presets/a.xml".
// Folders without files leave no entry.
void addFolderToZip (ZipPackageWriter& zip, const juce::File& root, const juce::File& current,
                     const juce::String& rootName)
{
    juce::Array<juce::File> files, folders;
    for (const auto& entry :
         SafeReaders::findChildFiles (current, juce::File::findFilesAndDirectories, false))
    {
        // Skipping links keeps outside files out of the package and stops the recursion from
        // looping.
        if (entry.isSymbolicLink())
            continue;
        if (entry.isDirectory())
            folders.add (entry);
        else if (isRegularFile (entry))
            files.add (entry);
    }

    // Sorting makes the order of entries independent of the order in which the file system lists
    // them.
    sortByPathIgnoringCase (files);
    sortByPathIgnoringCase (folders);

    for (const auto& file : files)
        zip.addFile (file, 9, rootName + "/" + file.getRelativePathFrom (root).replaceCharacter ('\\', '/'));

    for (const auto& sub : folders)
        addFolderToZip (zip, root, sub, rootName);
}

// Accepts both a package with its files at the top and one with a single enclosing folder, as
// addFolderToZip makes. It looks one level down and no deeper, and returns an empty File if no
// metadata file is found.
juce::File findExpansionRoot (const juce::File& unpackedFolder)
{
    if (unpackedFolder.getChildFile (Expansion::metadataFileName).existsAsFile())
        return unpackedFolder;

    for (const auto& child : SafeReaders::findChildFiles (unpackedFolder, juce::File::findDirectories, false))
        if (child.getChildFile (Expansion::metadataFileName).existsAsFile())
            return child;

    return {};
}

// Only picks a free path and creates nothing, so the caller should create the folder before asking
// for another. "Deep Pads" gives "Deep_Pads", then "Deep_Pads 2" if that is taken.
juce::File makeUniqueExpansionFolder (const juce::File& expansionsFolder, const Expansion& expansion)
{
    const auto base = sanitiseExpansionFileName (expansion);
    auto candidate = expansionsFolder.getChildFile (base);

    for (int n = 2; candidate.exists() || candidate.isSymbolicLink(); ++n)
        candidate = expansionsFolder.getChildFile (base + " " + juce::String (n));

    return candidate;
}
