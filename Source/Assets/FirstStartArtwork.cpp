/*
 * Supplies first-start pictures from a folder of pre-made files when a manifest confirms their
 * bytes, and otherwise lets the caller paint them. A target path is first turned into a place key,
 * which is both the manifest's key and the relative path inside the artwork folder. The same list
 * of places drives the reading side, with the user's folders, and the writing side, with scratch
 * folders, so both agree on the keys. The folder provider and the cached manifest are shared by
 * the whole process.
 */
#include "Assets/FirstStartArtwork.h"

#include "Assets/FirstStartArtworkManifest.h"
#include "Assets/GuiAssetFolders.h"
#include "Assets/ProfessionalTemplateImages.h"

#include <FontData.h>
#include <GUI/CustomLookAndFeel.h>
#include <Parameters/AppDataLocation.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/FolderProvider.h>
#include <Parameters/SafeReaders.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace
{
// Built on first use, so it is ready even when another static object's constructor asks for it.
FolderProvider& artworkFolderProvider()
{
    static FolderProvider provider;
    return provider;
}

// Pairs a key prefix, written with forward slashes, with the folder on disk it stands for.
struct ArtworkPlace
{
    juce::String key;
    juce::File folder;
};

// The folders are passed in so that the writer can list its scratch copies. Changing a key here
// makes existing manifests miss, and those files are then painted.
std::vector<ArtworkPlace> artworkPlaces (const juce::File& appData, const juce::File& guiAssets)
{
    const auto assets = appData.getChildFile ("Assets");
    return { { "ProfessionalTemplates", assets.getChildFile ("ProfessionalTemplates") },
             { "ProjectTemplates", appData.getChildFile ("ProjectTemplates") },
             { "Images", assets.getChildFile ("Images") },
             { "GuiAssets/Backgrounds", guiAssets.getChildFile ("Backgrounds") },
             { "GuiAssets/Images/UI", guiAssets.getChildFile ("Images").getChildFile ("UI") } };
}

/** The file's place, or an empty string when it is in none of the artwork folders. */
juce::String placeOf (const juce::File& file)
{
    // Only the direct parent is compared: "Assets/Images/a.png" under the application data folder
    // gives "Images/a.png", while a file one folder deeper has no place.
    const auto parent = file.getParentDirectory();

    for (const auto& place : artworkPlaces (resolveApplicationDataFolder(), getUserGuiAssetsFolder()))
        if (parent == place.folder)
            return place.key + "/" + file.getFileName();

    return {};
}

// Read once per folder: a start asks for some forty files.
std::shared_ptr<const FirstStartArtworkManifest> manifestOf (const juce::File& folder)
{
    // The lock covers the cache check and the load, so concurrent callers do not read the manifest
    // twice. A caller's shared pointer keeps its manifest alive if another folder replaces the
    // cached one. A manifest rewritten in the same folder is not read again.
    static std::mutex mutex;
    static juce::File cachedFolder;
    static std::shared_ptr<const FirstStartArtworkManifest> cached;

    const std::lock_guard<std::mutex> lock (mutex);
    if (cached == nullptr || cachedFolder != folder)
    {
        cached =
            std::make_shared<const FirstStartArtworkManifest> (FirstStartArtworkManifest::readFrom (folder));
        cachedFolder = folder;
    }
    return cached;
}

/** The pre-made bytes for the target, when the manifest vouches for them. */
std::optional<juce::MemoryBlock> premadeBytesFor (const juce::File& target)
{
    const auto folder = getFirstStartArtworkFolder();
    if (folder == juce::File())
        return std::nullopt;

    const auto place = placeOf (target);
    const auto manifest = manifestOf (folder);
    // Checked before loading, so an unlisted target costs no file read.
    if (place.isEmpty() || manifest->entries.count (place) == 0)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (! folder.getChildFile (place).loadFileAsData (bytes) || ! manifest->vouchesFor (place, bytes))
        return std::nullopt;

    return bytes;
}

bool holdsManifest (const juce::File& folder)
{
    return FirstStartArtworkManifest::fileIn (folder).existsAsFile();
}
} // namespace

juce::File getFirstStartArtworkFolder()
{
    return artworkFolderProvider().get (
        []
        {
            const auto beside =
                SafeReaders::executableFile().getParentDirectory().getChildFile ("FirstStartArtwork");
            // The manifest is what counts, not the folder: one without it is passed over and the
            // search goes on.
            if (holdsManifest (beside))
                return beside;

#ifdef KAVRINO_BUILT_FIRST_START_ARTWORK_DIR
            // Runs from the build tree (tests, benchmarks) find what the build made.
            if (const juce::File built (KAVRINO_BUILT_FIRST_START_ARTWORK_DIR); holdsManifest (built))
                return built;
#endif
            return juce::File();
        });
}

void setFirstStartArtworkFolderProvider (std::function<juce::File()> provider)
{
    artworkFolderProvider().set (std::move (provider));
}

bool makeFirstStartArtwork (const juce::File& target, const std::function<bool (const juce::File&)>& make)
{
    if (const auto bytes = premadeBytesFor (target))
    {
        (void) target.getParentDirectory().createDirectory();
        // A failed copy is not final; control falls through to painting the same target.
        if (target.replaceWithData (bytes->getData(), bytes->getSize()))
            return true;
    }

    return make (target);
}

bool isFirstStartArtwork (const juce::File& file)
{
    const auto folder = getFirstStartArtworkFolder();
    if (folder == juce::File())
        return false;

    // Compares the file's bytes with the manifest entry alone, so the pre-made copy itself is not
    // opened.
    const auto place = placeOf (file);
    juce::MemoryBlock bytes;
    return place.isNotEmpty() && file.loadFileAsData (bytes) &&
           manifestOf (folder)->vouchesFor (place, bytes);
}

bool writeFirstStartArtwork (const juce::File& folder)
{
    // Only a unique path is taken from this object; folders are made beneath it, which is why the
    // tree is deleted recursively at the end.
    const juce::TemporaryFile scratch;
    const auto appData = scratch.getFile().getChildFile ("AppData");
    const auto guiAssets = scratch.getFile().getChildFile ("GuiAssets");

    // Painted as the program paints at its first start: in its look, with its embedded typeface.
    juce::CustomLookAndFeel look;
    look.setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (
        FontData::RobotoRegular_ttf, FontData::RobotoRegular_ttfSize));
    // The default is held as a pointer to a local object, so the former one must be back in place
    // before this function returns.
    auto* previousLook = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    // An empty folder makes the lookup find nothing, so the pictures are really painted instead of
    // being copied from an earlier build's artwork. Both providers must be set before the two
    // generating calls.
    setFirstStartArtworkFolderProvider ([] { return juce::File(); });
    setApplicationDataFolderProvider ([appData] { return appData; });
    generateProfessionalTemplateImages();
    writeBuiltInLibraryImages (guiAssets);
    setApplicationDataFolderProvider ({});
    // Passing an empty function brings back the built-in search; a provider installed before this
    // call is not reinstated.
    setFirstStartArtworkFolderProvider ({});
    juce::LookAndFeel::setDefaultLookAndFeel (previousLook);

    // A folder without its manifest is never used, so the manifest goes first and comes last.
    (void) FirstStartArtworkManifest::fileIn (folder).deleteFile();
    (void) folder.deleteRecursively();
    if (! folder.createDirectory())
        return false;

    FirstStartArtworkManifest manifest;
    bool allWritten = true;

    // The scratch folders are named explicitly because the application data provider has already
    // been reset. Only PNG files directly inside each place are taken.
    for (const auto& place : artworkPlaces (appData, guiAssets))
        for (const auto& file :
             SafeReaders::findChildFiles (place.folder, juce::File::findFiles, false, "*.png"))
        {
            juce::MemoryBlock bytes;
            // Has the same form as the key placeOf builds, so a later start finds the entry under
            // the user's own path.
            const auto key = place.key + "/" + file.getFileName();
            const auto target = folder.getChildFile (key);

            if (! file.loadFileAsData (bytes) || ! target.getParentDirectory().createDirectory() ||
                ! target.replaceWithData (bytes.getData(), bytes.getSize()))
            {
                // One failure does not stop the rest. The file stays out of the manifest, so a
                // start paints it, and the result is false.
                allWritten = false;
                continue;
            }

            manifest.entries[key] = { (juce::int64) bytes.getSize(),
                                      FirstStartArtworkManifest::hashOf (bytes.getData(), bytes.getSize()) };
        }

    (void) scratch.getFile().deleteRecursively();
    // The manifest is written first in this expression, so the files that did succeed are usable
    // even when the function returns false.
    return manifest.writeTo (folder) && allWritten;
}
