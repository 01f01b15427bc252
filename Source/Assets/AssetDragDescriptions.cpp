/*
 * Builds the property objects that drags carry, and decides which files are listed and under which
 * name an import is stored. For an image, the frame layout is first taken from its proportions,
 * then adjusted by its folder, and makeImageDescription writes the result into the object. For the
 * Images page alone, addSideFileProperties runs last, so what the side file says replaces what was
 * worked out from size and folder.
 */
#include "Assets/AssetDragDescriptions.h"

#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

namespace AssetDragDescriptions
{
namespace
{
constexpr const char* sourceName = "AssetBrowser";

struct Frames
{
    juce::String kind;
    juce::String hint;
    int frameHeight = 0;
    int numFrames = 1;
};

/** The knob and meter rule: square frames as wide as the image, at least one. */
void useSquareFrames (Frames& frames, int width, int height)
{
    // Replaces any earlier frame guess. An image of 64 by 6464 gives 101 frames of height 64,
    // while 64 by 100 gives one, because the division drops the remainder. With a width of 0 the
    // frame height stays as it was, and the test below keeps a zero out of the division.
    if (width > 0)
        frames.frameHeight = width;

    const auto count = frames.frameHeight > 0 ? height / frames.frameHeight : 0;
    frames.numFrames = count < 2 ? 1 : count;
}

juce::var makeImageDescription (const Frames& frames, const juce::File& image, const juce::String& category,
                                int width, int height)
{
    // The object is reference counted: the var returned at the end takes it over, so nothing here
    // deletes it.
    auto* object = new juce::DynamicObject();
    object->setProperty (IDs::source, sourceName);
    object->setProperty (IDs::assetKind, frames.kind);
    object->setProperty (IDs::componentHint, frames.hint);
    object->setProperty (IDs::file, image.getFullPathName());
    object->setProperty (IDs::category, category);
    object->setProperty (IDs::imageWidth, width);
    object->setProperty (IDs::imageHeight, height);
    object->setProperty (IDs::frameHeight, frames.frameHeight);
    object->setProperty (IDs::numFrames, frames.numFrames);
    return juce::var (object);
}
} // namespace

juce::var forComponent (int componentAction, const juce::String& componentName)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (IDs::source, sourceName);
    object->setProperty (IDs::assetKind, "GuiComponent");
    object->setProperty (IDs::componentAction, componentAction);
    object->setProperty ("componentName", componentName);
    return juce::var (object);
}

juce::var forFont (const juce::String& fontName)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (IDs::source, sourceName);
    object->setProperty (IDs::assetKind, "Font");
    object->setProperty (IDs::fontName, fontName);
    return juce::var (object);
}

juce::var forImagesPageImage (const juce::File& image, int width, int height, const juce::File& currentFolder)
{
    Frames frames{ "StaticImage", {}, height, 1 };

    // Both sizes must be above 0 before either is used as a divisor; an image that did not decode
    // keeps one frame.
    if (width > 0 && height > 0)
    {
        // Only an exact multiple counts as a strip. 50 by 500 is ten frames stacked downwards and
        // 500 by 50 ten side by side, both with frame height 50; 50 by 510 remains a static image.
        if (height > width && height % width == 0)
            frames = { "FilmstripImage", {}, width, height / width };
        else if (width > height && width % height == 0)
            frames = { "FilmstripImage", {}, height, width / height };
    }

    const auto path = currentFolder.getFullPathName();

    // The first match wins, and the whole path is searched, so a "Knobs" folder somewhere inside
    // "Backgrounds" still gives backgrounds. Backgrounds and faders keep the frames worked out
    // from the size; knobs and meters recompute them as square frames.
    if (currentFolder.getFileName().equalsIgnoreCase ("Backgrounds") ||
        path.containsIgnoreCase ("Backgrounds"))
    {
        frames.kind = "BackgroundImage";
    }
    else if (path.containsIgnoreCase ("Knobs"))
    {
        frames.kind = "FilmstripImage";
        frames.hint = "knob";
        useSquareFrames (frames, width, height);
    }
    else if (path.containsIgnoreCase ("Faders"))
    {
        frames.kind = "FaderImage";
        frames.hint = "fader";
    }
    else if (path.containsIgnoreCase ("Meters"))
    {
        frames.kind = "MeterFilmstripImage";
        frames.hint = "vumeter";
        useSquareFrames (frames, width, height);
    }

    // makeImageDescription returns a var that holds a DynamicObject in every case, so the
    // dereference below has a target. The side file writes into that same object.
    auto description = makeImageDescription (frames, image, currentFolder.getFileName(), width, height);
    addSideFileProperties (*description.getDynamicObject(), image);
    return description;
}

juce::var forLibraryImage (const juce::File& image, int width, int height, const juce::String& folderName,
                           const juce::String& componentHint)
{
    // Unlike the Images page, a square or irregular picture is still a strip of one frame.
    Frames frames{ "FilmstripImage", componentHint, height, 1 };

    if (width > 0 && height > 0)
    {
        if (height > width && height % width == 0)
        {
            frames.frameHeight = width;
            frames.numFrames = height / width;
        }
        else if (width > height && width % height == 0)
        {
            // The frame height already equals the image height from the initialiser, so a
            // horizontal strip needs only its count.
            frames.numFrames = width / height;
        }
    }

    // Here the folder name must match as a whole, unlike the path search of forImagesPageImage.
    // The hint stays the one the caller passed.
    if (folderName.equalsIgnoreCase ("Knobs"))
    {
        useSquareFrames (frames, width, height);
    }
    else if (folderName.equalsIgnoreCase ("Faders"))
    {
        frames.kind = "FaderImage";
    }
    else if (folderName.equalsIgnoreCase ("Meters"))
    {
        frames.kind = "MeterFilmstripImage";
        useSquareFrames (frames, width, height);
    }

    return makeImageDescription (frames, image, folderName, width, height);
}

void addSideFileProperties (juce::DynamicObject& description, const juce::File& image)
{
    // "dial.png" looks for "dial.json" in the same folder.
    const auto sideFile = image.withFileExtension (".json");

    if (! sideFile.existsAsFile())
        return;

    const auto parsed = SafeReaders::parseJsonFile (sideFile);

    if (! parsed.has_value())
        return;

    // A JSON array or plain value at the top level changes nothing. From an object, a numFrames of
    // 31 replaces the computed count, and names the description lacks are added.
    if (auto* object = parsed->getDynamicObject(); object != nullptr && parsed->isObject())
        for (const auto& property : object->getProperties())
            if (property.name != IDs::source && property.name != IDs::file)
                description.setProperty (property.name, property.value);
}

bool isListedImageFile (const juce::File& file)
{
    // The extension includes its dot and is empty for a name without one, which then matches
    // nothing.
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp" ||
           extension == ".gif" || extension == ".webp";
}

juce::File freeImportTarget (const juce::File& folder, const juce::String& fileName)
{
    auto target = folder.getChildFile (fileName);

    if (! target.exists())
        return target;

    // Only the last dot separates the extension: "a.b.png" has the stem "a.b". For a name without
    // a dot, fromLastOccurrenceOf would return the whole name, hence the containsChar test.
    const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
    const auto extension =
        fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", true, false) : juce::String();
    // A taken "knob.png" leads to "knob2.png", but "knob1.png" to "knob1_2.png", since
    // "knob12.png" would read as number twelve.
    const auto prefix = juce::CharacterFunctions::isDigit (stem.getLastCharacter()) ? stem + "_" : stem;

    // Counts up until a name is free. No file is created here, so a second call returns the same
    // target until something has been written there.
    for (int number = 2;; ++number)
    {
        target = folder.getChildFile (prefix + juce::String (number) + extension);

        if (! target.exists())
            return target;
    }
}
} // namespace AssetDragDescriptions
