/*
 * Locates, creates and fills the per-user asset library, and serves images and icons from the
 * asset folders. At start-up ensureBundledGuiLibraryAssets creates the target folders, copies the
 * installed PNG files and then has writeBuiltInLibraryImages add the compiled-in ones. File sizes
 * decide what is replaced, so repeated runs leave finished files alone. The remaining functions
 * pick the folder to browse and turn SVG icons into tinted images.
 */
#include "Assets/GuiAssetFolders.h"

#include "Assets/FirstStartArtwork.h"

#include <GUI/SafeImageReader.h>
#include <KavrinoImages.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/SafeReaders.h>

namespace
{
// A generated image smaller than this is taken as a failed earlier write and made again.
constexpr juce::int64 minimumGeneratedImageBytes = 1024;

juce::File userApplicationData()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

// Only builds the path. getUserGuiAssetsFolder is the variant that also creates the folder.
juce::File userGuiAssetsFolder()
{
    return userApplicationData().getChildFile ("Kavrino").getChildFile ("GuiAssets");
}

// Falls back to the resource identifier when the table has no original file name. Identifiers
// cannot contain a dot, so the suffix is turned back into an extension: "panel_png" loses four
// characters and becomes "panel.png".
juce::String builtInImageFileName (int index)
{
    juce::String fileName (BinaryData::resourceFilenames[index]);

    if (fileName.isEmpty())
    {
        fileName = BinaryData::namedResourceList[index];

        if (fileName.endsWithIgnoreCase ("_png"))
            fileName = fileName.dropLastCharacters (4) + ".png";
    }

    return fileName;
}

/** Where the start-up step writes a built-in image, or an empty File for images it leaves alone. */
juce::File builtInImageTarget (const juce::File& library, const juce::String& fileName)
{
    if (fileName.startsWithIgnoreCase ("kavrino_background_") ||
        fileName.equalsIgnoreCase ("kavrino_eq_showcase_bg.png"))
        return library.getChildFile ("Backgrounds").getChildFile (fileName);

    if (fileName.startsWithIgnoreCase ("kavrino_panel_overlay_"))
        return library.getChildFile ("Images").getChildFile ("UI").getChildFile (fileName);

    // The caller compares the target with an empty File to skip every image that matches neither
    // group.
    return {};
}

bool writePng (const juce::Image& image, const juce::File& target)
{
    target.getParentDirectory().createDirectory();

    // The stream does not create missing folders, hence the createDirectory call before it.
    juce::FileOutputStream stream (target, 16384);
    if (! stream.openedOk())
        return false;

    // Replaces whatever the file held before.
    stream.setPosition (0);
    // Truncation cuts at the current position, so the seek to 0 has to come first; otherwise the
    // old bytes would stay in front of the new PNG.
    stream.truncate();
    return juce::PNGImageFormat().writeImageToStream (image, stream);
}

// A file of 1023 bytes is written again, one of 1024 bytes is kept.
bool needsWriting (const juce::File& target)
{
    return ! target.existsAsFile() || target.getSize() < minimumGeneratedImageBytes;
}

} // namespace

juce::File getUserGuiAssetsFolder()
{
    const auto folder = userGuiAssetsFolder();
    folder.createDirectory();
    return folder;
}

juce::File getUserGuiImagesFolder() { return userGuiAssetsFolder().getChildFile ("Images"); }

// The empty path stands for the library folder itself. Creating a folder that already exists
// changes nothing, so this can run at every start.
void createGuiAssetsFolderLayout()
{
    const auto library = userGuiAssetsFolder();

    for (const auto* path :
         { "", "Images", "Images/UI", "Images/Knobs", "Images/Faders", "Images/Meters", "Images/Buttons",
           "Images/Backgrounds", "Backgrounds", "Backgrounds/Abstract", "Backgrounds/Textures",
           "Backgrounds/Studio", "Backgrounds/User", "Text", "User" })
        library.getChildFile (path).createDirectory();
}

// Equal sizes also count as up to date: with a 5000-byte source, a 5000-byte target is kept and a
// 4000-byte one is replaced. The target folder is not created here, so callers must do that first.
void copyPngFilesToFolder (const juce::File& sourceFolder, const juce::File& targetFolder)
{
    if (! sourceFolder.isDirectory())
        return;

    for (const auto& source :
         SafeReaders::findChildFiles (sourceFolder, juce::File::findFiles, false, "*.png"))
    {
        const auto target = targetFolder.getChildFile (source.getFileName());

        // A larger file of that name is taken as the user's own and kept.
        if (target.existsAsFile() && target.getSize() >= source.getSize())
            continue;

        source.copyFileTo (target);
    }
}

void ensureBundledGuiLibraryAssets()
{
    const auto library = getUserGuiAssetsFolder();
    const auto images = library.getChildFile ("Images");

    // These folders must exist before the steps below, because neither copyPngFilesToFolder nor
    // the copy into "Images"/"Backgrounds" creates its destination.
    for (const auto& folder : { library.getChildFile ("Backgrounds"), images.getChildFile ("Backgrounds"),
                                images.getChildFile ("UI"), images.getChildFile ("Knobs"),
                                images.getChildFile ("Faders"), images.getChildFile ("Meters") })
        folder.createDirectory();

    const auto installed = getGuiAssetsFolder().getChildFile ("Images");

    for (const auto* kind : { "Knobs", "Faders", "Meters" })
        copyPngFilesToFolder (installed.getChildFile (kind), images.getChildFile (kind));

    writeBuiltInLibraryImages (library);
}

// Walks the whole compiled-in table and lets the file name decide whether and where an image is
// written. A failed image is passed over and, as its target is still missing or too small, tried
// again on the next run.
void writeBuiltInLibraryImages (const juce::File& library)
{
    const auto images = library.getChildFile ("Images");

    for (int index = 0; index < BinaryData::namedResourceListSize; ++index)
    {
        const auto fileName = builtInImageFileName (index);

        if (! fileName.endsWithIgnoreCase (".png"))
            continue;

        const auto target = builtInImageTarget (library, fileName);

        // An existing image stays as it is, even when it is not the built-in one.
        if (target == juce::File() || ! needsWriting (target))
            continue;

        // The build's re-encoded copy is taken when it is there; the bytes are the same.
        const auto written = makeFirstStartArtwork (
            target,
            [index] (const juce::File& file)
            {
                // The data is looked up by resource identifier, not by the file name worked out
                // above. Returning false reports that no image was produced.
                int numBytes = 0;
                const auto* data =
                    BinaryData::getNamedResource (BinaryData::namedResourceList[index], numBytes);

                if (data == nullptr || numBytes <= 0)
                    return false;

                const auto image = SafeImageReader::loadImage (data, (size_t) numBytes);
                return image.isValid() && writePng (image, file);
            });

        // Only backgrounds get the second copy; overlays have "Images"/"UI" as their parent and
        // fail this test. The copy is made only after a successful write, so an existing
        // background does not cause its duplicate to be refreshed.
        if (written && target.getParentDirectory() == library.getChildFile ("Backgrounds"))
            target.copyFileTo (images.getChildFile ("Backgrounds").getChildFile (fileName));
    }
}

// Looks at direct children only and stops at the first match. Extensions are lowercased before the
// lookup, so "Photo.JPG" counts.
bool folderHasImageFiles (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    static const juce::StringArray imageExtensions{ ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp" };

    for (const auto& file : SafeReaders::findChildFiles (folder, juce::File::findFiles, false))
        if (imageExtensions.contains (file.getFileExtension().toLowerCase()))
            return true;

    return false;
}

// The library is created by the first call, so the last fallback names a folder that the program
// has tried to make. Images lying in deeper subfolders, such as "Images"/"Knobs", do not count
// here.
juce::File chooseImagesBrowserBase()
{
    const auto library = getUserGuiAssetsFolder();

    for (const auto* path : { "Backgrounds", "Images/Backgrounds", "Images" })
        if (folderHasImageFiles (library.getChildFile (path)))
            return library;

    const auto installed = getGuiAssetsFolder();
    return installed.isDirectory() ? installed : library;
}

juce::File getResourceIconsFolder()
{
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("Resources")
                            .getChildFile ("icons");

    if (beside.isDirectory())
        return beside;

#ifdef KAVRINO_SOURCE_ICONS_DIR
    // Runs from the build tree find the icons of the source tree.
    if (const juce::File inSources (KAVRINO_SOURCE_ICONS_DIR); inSources.isDirectory())
        return inSources;
#endif

    // Returned even though it does not exist; loadToolIcon then finds no file in it and gives a
    // null image.
    return beside;
}

juce::Image loadToolIcon (const juce::String& name, juce::Colour colour, int size)
{
    if (size <= 0 || name.isEmpty())
        return {};

    const auto file = getResourceIconsFolder().getChildFile (name);
    if (! file.existsAsFile())
        return {};

    const auto xml = SafeReaders::parseXmlFile (file);
    if (xml == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable == nullptr)
        return {};

    // Only exact black and white are recoloured; other colours in the SVG stay as drawn.
    drawable->replaceColour (juce::Colours::black, colour);
    drawable->replaceColour (juce::Colours::white, colour);
    drawable->replaceColour (juce::Colours::black, colour);
    drawable->replaceColour (juce::Colours::white, colour);

    // The final argument clears the image, so the area around the icon stays transparent. A 24 x
    // 24 icon is shrunk for size 16, but for size 32 it keeps its 24 pixels and is centred.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    return image;
}
